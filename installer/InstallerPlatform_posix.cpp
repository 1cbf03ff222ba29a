// The Linux side of the installer's platform: the simulated Windows folder of
// PosixInstallerPlatform.h on POSIX files, with errno translated into system error codes.
#include "installer/PosixInstallerPlatform.h"

#include "installer/DeviceTree.h"
#include "installer/InfReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <time.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as the sort key in FindFirst, so it works on a copy and leaves the caller's name as it
// was. The cast to unsigned char matters because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

// '*' any run of characters, '?' any one, the rest without regard to case.
bool WildcardMatch(const char* mask, const char* name) {
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        // Tested before the literal comparison, so that a '*' in the mask acts as a wildcard even
        // when the name itself holds a '*' at this position.
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
            continue;
        }
        if (*mask &&
            (*mask == '?' || std::tolower((unsigned char)*mask) == std::tolower((unsigned char)*name))) {
            ++mask;
            ++name;
            continue;
        }
        if (!starMask)
            return false;
        // On a mismatch after a star, the star swallows one more character of the name and the
        // rest of the mask starts over from there. Going back to an earlier star is not needed,
        // since the latest one can absorb whatever an earlier one could.
        mask = starMask;
        name = ++starName;
    }
    // The name is used up; stars left in the mask match the empty rest, while any other character
    // left means the name was too short.
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// Works on the text alone: "a.inf" gives ".", "/a.inf" gives "/", and "/w/inf/a.inf" gives
// "/w/inf". FailFromErrno uses it to tell a missing file from a missing folder.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reports failure through error as an errno value and leaves the last error alone, so that each
// caller decides how to translate it. After a failed read, bytes may hold the part read so far;
// error is written only on failure.
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    // Opening a folder for reading succeeds on Linux, so it is caught here and reported as EISDIR,
    // which FailFromErrno turns into ERROR_ACCESS_DENIED.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return false;
    }
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Taken before close(), which may overwrite errno.
            error = errno;
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buf, size_t(got));
    }
    ::close(fd);
    return true;
}

// The names of a folder's entries, without "." and "..".
bool ListFolder(const std::string& folder, std::vector<std::string>& names, int& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    names.clear();
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

// Only the owner's write bit counts, whoever the caller is: 0444 is read-only and 0644 is not.
// SetAttributes sets and clears the attribute to agree with this test.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & S_IWUSR) == 0;
}

// What the system refuses to delete or to replace: a folder, or a read-only file.
bool IsProtected(const struct stat& st) {
    // Expects the result of lstat, so that a symbolic link is judged as the link itself. The mode
    // of a link says nothing about the file behind it, so links are exempt from the read-only
    // test.
    return S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st));
}

// Walks a list that FindFirst has already matched and sorted. Files created or deleted during the
// walk therefore do not change it, and a caller may delete each file as its name comes out.
class PosixFileSearch : public FileSearch {
public:
    PosixFileSearch(PosixInstallerPlatform& platform, std::vector<std::string> names)
        : m_platform(platform), m_names(std::move(names)) {}
    BOOL Next(std::string& name) override {
        if (m_next >= m_names.size()) {
            m_platform.SetLastErrorCode(ERROR_NO_MORE_FILES);
            return FALSE;
        }
        name = m_names[m_next++];
        return TRUE;
    }

private:
    PosixInstallerPlatform& m_platform;
    std::vector<std::string> m_names;
    size_t m_next = 1; // the first name went out with the search's start
};

// Holds the whole parsed document, so the file on disk is not read again after OpenInfFile. An
// InfContext is just a pair of indexes into that document and means nothing in another one.
class PosixInfFile : public InfFile {
public:
    PosixInfFile(PosixInstallerPlatform& platform, InfDocument doc)
        : m_platform(platform), m_doc(std::move(doc)) {}
    BOOL FindFirstLine(const std::string& section, InfContext& context) override {
        const int s = m_doc.FindSection(section);
        if (m_doc.LineCount(s) == 0)
            return Fail(ERROR_LINE_NOT_FOUND);
        context = InfContext{s, 0};
        return TRUE;
    }
    BOOL FindNextLine(InfContext& context) override {
        // In a section of three lines the last index is 2, so from there 2 + 1 >= 3 ends the walk.
        // The context then still points at the last line.
        if (context.line + 1 >= m_doc.LineCount(context.section))
            return Fail(ERROR_LINE_NOT_FOUND);
        ++context.line;
        return TRUE;
    }
    BOOL GetLineText(const InfContext& context, std::string& text, DWORD bufferChars) override {
        if (context.line < 0 || context.line >= m_doc.LineCount(context.section))
            return Fail(ERROR_LINE_NOT_FOUND);
        std::string line = m_doc.LineText(context.section, context.line);
        // The closing zero counts towards the size: a text of 10 characters needs bufferChars of
        // 11 or more. The caller's text is replaced only once the line fits.
        if (line.size() + 1 > bufferChars)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        text = std::move(line);
        return TRUE;
    }

private:
    BOOL Fail(DWORD code) {
        m_platform.SetLastErrorCode(code);
        return FALSE;
    }
    PosixInstallerPlatform& m_platform;
    InfDocument m_doc;
};

// A device passes through two numberings: DeviceInfoData.index counts the members of this set, and
// m_members maps it to a position in m_tree.devices. If the tree holds an absent device 0 and
// present devices 1 and 2, a present-only set has the members {1, 2}, and index 0 means tree
// device 1. Changes go to this set's own tree and, through Store, to the file.
class PosixDeviceInfoSet : public DeviceInfoSet {
public:
    PosixDeviceInfoSet(PosixInstallerPlatform& platform, std::string path, DeviceTree tree, bool presentOnly)
        : m_platform(platform), m_path(std::move(path)), m_tree(std::move(tree)) {
        for (size_t i = 0; i < m_tree.devices.size(); ++i)
            if (!presentOnly || m_tree.devices[i].IsPresent())
                m_members.push_back(i);
    }

    BOOL EnumDeviceInfo(DWORD index, DeviceInfoData& device) override {
        // A simulated enumeration error, switched off by a negative failEnumIndex. It is tested
        // before the end of the list, so it can also take the place of ERROR_NO_MORE_ITEMS.
        if (m_tree.failEnumIndex >= 0 && index == DWORD(m_tree.failEnumIndex))
            return Fail(m_tree.failEnumCode);
        if (index >= m_members.size())
            return Fail(ERROR_NO_MORE_ITEMS);
        device.index = index;
        return TRUE;
    }

    BOOL GetDeviceRegistryProperty(const DeviceInfoData& device, DWORD property, unsigned char* buffer,
                                   DWORD size, DWORD* requiredSize) override {
        SimulatedDevice* d = Device(device);
        if (!d)
            return Fail(ERROR_NO_SUCH_DEVINST);
        if (d->failProperty)
            return Fail(d->failProperty);
        if (property != SPDRP_HARDWAREID || d->hardwareIds.empty())
            return Fail(ERROR_INVALID_DATA);
        // Builds the multi-string: each id with its closing zero, then one more zero for the end
        // of the list. The ids "A" and "BC" give 2 + 3 + 1 = 6 bytes.
        std::string bytes;
        for (const std::string& id : d->hardwareIds) {
            bytes += id;
            bytes += '\0';
        }
        bytes += '\0';
        // Set before the size check, so that a caller can ask with a null buffer first, read the
        // size from the failed call and come back with a buffer large enough.
        if (requiredSize)
            *requiredSize = DWORD(bytes.size());
        if (!buffer || size < bytes.size())
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(buffer, bytes.data(), bytes.size());
        return TRUE;
    }

    BOOL SetClassInstallParams(const DeviceInfoData& device, const PropChangeParams& params) override {
        if (!Device(device))
            return Fail(ERROR_NO_SUCH_DEVINST);
        // Only stored here; nothing changes until CallClassInstaller runs with DIF_PROPERTYCHANGE
        // for the same device. A second call for the device replaces the first one's parameters.
        m_params[device.index] = params;
        return TRUE;
    }

    // A property change needs SetClassInstallParams for this device beforehand, while DIF_REMOVE
    // needs no parameters. Simulated failures are returned before the state is touched, so they
    // leave both the tree and the file as they were.
    BOOL CallClassInstaller(DWORD installFunction, const DeviceInfoData& device) override {
        SimulatedDevice* d = Device(device);
        if (!d)
            return Fail(ERROR_NO_SUCH_DEVINST);
        if (installFunction == DIF_PROPERTYCHANGE) {
            const auto params = m_params.find(device.index);
            if (params == m_params.end() || params->second.installFunction != DIF_PROPERTYCHANGE)
                return Fail(ERROR_INVALID_PARAMETER);
            // Despite its name, failDisable stops enabling as well, since it is tested before the
            // kind of change is looked at.
            if (d->failDisable)
                return Fail(d->failDisable);
            if (params->second.stateChange == DICS_DISABLE)
                d->state = SimulatedDevice::Disabled;
            else if (params->second.stateChange == DICS_ENABLE)
                d->state = SimulatedDevice::Started;
            else
                return Fail(ERROR_INVALID_PARAMETER);
            return Store(*d);
        }
        if (installFunction == DIF_REMOVE) {
            if (d->failRemove)
                return Fail(d->failRemove);
            d->state = SimulatedDevice::Removed;
            return Store(*d);
        }
        return Fail(ERROR_INVALID_PARAMETER);
    }

    BOOL GetDeviceInstallParams(const DeviceInfoData& device, DWORD& flags) override {
        SimulatedDevice* d = Device(device);
        if (!d)
            return Fail(ERROR_NO_SUCH_DEVINST);
        if (d->failInstallParams)
            return Fail(d->failInstallParams);
        // A device asks for a restart only once a change to it has been made.
        flags = d->state == SimulatedDevice::Started ? 0 : d->needsReboot;
        return TRUE;
    }

private:
    // Translates a set index into the tree's device, null when the index is out of range. The
    // pointer leads into m_tree, so it holds only as long as the device list is not resized;
    // nothing in this class resizes it after construction.
    SimulatedDevice* Device(const DeviceInfoData& device) {
        if (device.index >= m_members.size())
            return nullptr;
        return &m_tree.devices[m_members[device.index]];
    }
    // Each change reaches the file at once, as a system's does, at the cost of that change alone.
    BOOL Store(const SimulatedDevice& device) {
        // Appends this device's state instead of saving the whole tree, so the other devices of
        // this snapshot, which may be out of date by now, do not overwrite what the file says
        // about them.
        const DWORD error = DeviceTree::AppendState(m_path, device);
        if (error)
            return Fail(error);
        m_platform.SetLastErrorCode(ERROR_SUCCESS);
        return TRUE;
    }
    BOOL Fail(DWORD code) {
        m_platform.SetLastErrorCode(code);
        return FALSE;
    }

    PosixInstallerPlatform& m_platform;
    std::string m_path;
    DeviceTree m_tree;
    std::vector<size_t> m_members;
    // Keyed by the index in the set, as in DeviceInfoData, not by the position in the tree.
    std::map<DWORD, PropChangeParams> m_params;
};

struct MessageEntry {
    DWORD code;
    const char* text;
};

// The texts our system gives for the codes it reports.
const MessageEntry kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The file cannot be found."},
    {ERROR_PATH_NOT_FOUND, "The path cannot be found."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory is available for this operation."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The file is being used by another process."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, "The environment option entered cannot be found."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_EXPECTED_SECTION_NAME, "A line of the INF file comes before any section name."},
    {ERROR_BAD_SECTION_NAME_LINE, "A section name line of the INF file is malformed."},
    {ERROR_SECTION_NAME_TOO_LONG, "A section name of the INF file is too long."},
    {ERROR_GENERAL_SYNTAX, "The syntax of the INF file is invalid."},
    {ERROR_WRONG_INF_STYLE, "The style of the INF file is different than what was asked for."},
    {ERROR_SECTION_NOT_FOUND, "The section cannot be found in the INF file."},
    {ERROR_LINE_NOT_FOUND, "The line cannot be found in the INF file."},
    {ERROR_CLASS_MISMATCH, "The class of the INF file does not match the class asked for."},
    {ERROR_NO_SUCH_DEVINST, "The device instance does not exist."},
    {ERROR_INVALID_CLASS_INSTALLER, "The class installer is not valid."},
};

} // namespace

// The searches, INF files and device sets that the platform hands out keep a reference to it for
// setting the last error, so it must outlive them.
std::unique_ptr<InstallerPlatform> CreateInstallerPlatform() {
    return std::make_unique<PosixInstallerPlatform>();
}

// Returns the failing BOOL, so callers can return its result directly. The path matters only for
// ENOENT; callers pass errno straight in or save it first, because the stat() below can change it.
BOOL PosixInstallerPlatform::FailFromErrno(int error, const std::string& path) {
    switch (error) {
    // POSIX has one code where Windows has two, so the parent folder decides. For "/w/inf/a.inf",
    // an existing "/w/inf" gives ERROR_FILE_NOT_FOUND, and a missing one gives
    // ERROR_PATH_NOT_FOUND.
    case ENOENT: {
        struct stat st {};
        const std::string parent = ParentOf(path);
        return Fail(::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                            : ERROR_PATH_NOT_FOUND);
    }
    case ENOTDIR:
        return Fail(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
        return Fail(ERROR_ACCESS_DENIED);
    case ENOSPC:
    case EDQUOT:
        return Fail(ERROR_DISK_FULL);
    case EEXIST:
        return Fail(ERROR_FILE_EXISTS);
    case ENAMETOOLONG:
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    case EBUSY:
    case ETXTBSY:
        return Fail(ERROR_SHARING_VIOLATION);
    case EROFS:
        return Fail(ERROR_WRITE_PROTECT);
    case ENOTEMPTY:
        return Fail(ERROR_DIR_NOT_EMPTY);
    case ENOMEM:
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    case EINVAL:
        return Fail(ERROR_INVALID_PARAMETER);
    case EIO:
        return Fail(ERROR_IO_DEVICE);
    // Catches what has no closer counterpart, such as EXDEV from a rename across file systems.
    default:
        return Fail(ERROR_GEN_FAILURE);
    }
}

std::string PosixInstallerPlatform::SystemMessage(DWORD code) {
    for (const MessageEntry& m : kMessages)
        if (m.code == code)
            return m.text;
    return {};
}

BOOL PosixInstallerPlatform::Environment(const std::string& name, std::string& value) {
    const char* v = std::getenv(name.c_str());
    // Windows keeps no empty variables: setting one to nothing removes it.
    if (!v || !*v)
        return Fail(ERROR_ENVVAR_NOT_FOUND);
    value = v;
    return TRUE;
}

BOOL PosixInstallerPlatform::CurrentFolder(std::string& folder, DWORD maxChars) {
    // With a null buffer and size 0, glibc allocates a buffer of the length needed, which the
    // caller must free. The caller's limit is therefore checked afterwards, closing zero included.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return FailFromErrno(errno, ".");
    std::string text(cwd);
    std::free(cwd);
    if (text.size() + 1 > maxChars)
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    folder = text;
    return TRUE;
}

BOOL PosixInstallerPlatform::SetCurrentFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0)
        return FailFromErrno(errno, folder);
    return TRUE;
}

std::tm PosixInstallerPlatform::LocalTime() {
    const time_t now = ::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return tm;
}

void PosixInstallerPlatform::Sleep(DWORD ms) {
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, so the
    // loop sleeps only for the rest and not for the full time again.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void PosixInstallerPlatform::DebugOutput(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// Prints the title, an empty line and the text, then returns without waiting for an answer. The
// style has no effect here.
void PosixInstallerPlatform::ShowMessage(const std::string& text, const std::string& title, unsigned style) {
    std::printf("%s\n\n%s\n", title.c_str(), text.c_str());
    std::fflush(stdout);
}

FILE* PosixInstallerPlatform::OpenAppend(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "a+");
    if (!file)
        FailFromErrno(errno, path);
    return file;
}

std::unique_ptr<FileSearch> PosixInstallerPlatform::FindFirst(const std::string& pattern, std::string& name) {
    const size_t slash = pattern.find_last_of('/');
    // Splits at the last slash: "/w/inf/oem*.inf" gives the folder "/w/inf" and the mask
    // "oem*.inf", while a pattern without a slash searches the current folder. Wildcards are
    // accepted in the last part only.
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (folder.find_first_of("*?") != std::string::npos) {
        Fail(ERROR_INVALID_NAME);
        return nullptr;
    }
    std::vector<std::string> all;
    int error = 0;
    if (!ListFolder(folder, all, error)) {
        // Here the missing thing is the folder itself. FailFromErrno would look at the folder's
        // parent and, finding it, report a missing file, so the code is set directly.
        if (error == ENOENT || error == ENOTDIR)
            Fail(ERROR_PATH_NOT_FOUND);
        else
            FailFromErrno(error, folder);
        return nullptr;
    }
    std::vector<std::string> names;
    // An empty mask, from a pattern that ends in a slash, matches nothing and ends in
    // ERROR_FILE_NOT_FOUND.
    for (const std::string& n : all)
        if (!mask.empty() && WildcardMatch(mask.c_str(), n.c_str()))
            names.push_back(n);
    if (names.empty()) {
        Fail(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // readdir gives names in no particular order, so they are sorted without regard to case to
    // make the result repeatable. Names that differ only in case, which can both exist here, are
    // ordered by their bytes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a), ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    // Copied out before the list is moved into the search, whose Next() goes on from the second
    // name.
    name = names.front();
    m_lastError = ERROR_SUCCESS;
    return std::make_unique<PosixFileSearch>(*this, std::move(names));
}

BOOL PosixInstallerPlatform::RemoveFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return FailFromErrno(errno, path);
    // unlink() asks for write permission on the folder, not on the file, so it would delete a
    // read-only file. This check makes the caller clear the attribute with SetAttributes first.
    if (IsProtected(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(path.c_str()) != 0)
        return FailFromErrno(errno, path);
    return TRUE;
}

BOOL PosixInstallerPlatform::SetAttributes(const std::string& path, DWORD attributes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return FailFromErrno(errno, path);
    // Only the read-only attribute has an effect; other bits are accepted and ignored. Setting it
    // turns 0664 into 0444, and clearing it gives 0644, since only the owner's write bit comes
    // back.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        mode |= S_IWUSR;
    if (::chmod(path.c_str(), mode) != 0)
        return FailFromErrno(errno, path);
    return TRUE;
}

DWORD PosixInstallerPlatform::Attributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FailFromErrno(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnly(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands for "no other attribute", so it is returned only alone and the
    // result is not 0.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL PosixInstallerPlatform::CopyFileTo(const std::string& source, const std::string& target,
                                        BOOL failIfExists) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailFromErrno(errno, source);
    struct stat from {};
    // A folder can be opened for reading, so it is refused here, before the target is touched.
    if (::fstat(in, &from) != 0 || S_ISDIR(from.st_mode)) {
        ::close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // All checks on the target come before it is opened, because O_TRUNC empties it at once. A
    // target that stat() cannot find skips them and is created.
    struct stat to {};
    if (::stat(target.c_str(), &to) == 0) {
        // The same device and inode mean the same file, even under another name or through a link.
        // Truncating the target would then destroy the source before it was read.
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
            ::close(in);
            return Fail(ERROR_SHARING_VIOLATION);
        }
        if (failIfExists) {
            ::close(in);
            return Fail(ERROR_FILE_EXISTS);
        }
        if (S_ISDIR(to.st_mode) || IsReadOnly(to)) {
            ::close(in);
            return Fail(ERROR_ACCESS_DENIED);
        }
    }
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // Saved because close() may change errno before it is translated.
        const int error = errno;
        ::close(in);
        return FailFromErrno(error, target);
    }
    int error = 0;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(in, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        // write() may take fewer bytes than it was given: if it accepts 40000 of 65536, the next
        // round writes the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buf + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        // The break on a write error leaves only the inner loop, so this one stops the reading.
        if (error)
            break;
    }
    ::close(in);
    if (!error) {
        // The times are set after the last write, which would otherwise move the modification
        // time. The mode also comes last; a read-only source causes no trouble, since the
        // descriptor is already open for writing. Failing to set the times is tolerated, failing
        // to set the mode is not.
        const timespec times[2] = {from.st_atim, from.st_mtim};
        ::futimens(out, times);
        if (::fchmod(out, from.st_mode & 07777) != 0)
            error = errno;
    }
    // Some write errors are reported only by close(), so its result decides too, unless an earlier
    // error is already held.
    if (::close(out) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(target.c_str());
        return FailFromErrno(error, target);
    }
    return TRUE;
}

BOOL PosixInstallerPlatform::MoveFileOver(const std::string& source, const std::string& target) {
    struct stat st {};
    // Checked first so that a missing source is reported against its own path; an error of
    // rename() below is translated with the target's path.
    if (::lstat(source.c_str(), &st) != 0)
        return FailFromErrno(errno, source);
    // rename() itself would replace a read-only file; the system this folder stands for refuses to.
    if (::lstat(target.c_str(), &st) == 0 && IsProtected(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (::rename(source.c_str(), target.c_str()) != 0)
        return FailFromErrno(errno, target);
    return TRUE;
}

namespace {

// Accepts each of the three signatures without regard to case. Both OpenInfFile and CopyOemInf
// depend on it, so a file refused by one for its signature is refused by the other.
bool IsWin4Signature(const InfDocument& doc) {
    const std::string signature = doc.Value("Version", "Signature");
    return EqualsNoCase(signature, "$Windows NT$") || EqualsNoCase(signature, "$Chicago$") ||
           EqualsNoCase(signature, "$Windows 95$");
}

} // namespace

std::unique_ptr<InfFile> PosixInstallerPlatform::OpenInfFile(const std::string& path,
                                                             const std::string& className, DWORD style) {
    std::string bytes;
    int error = 0;
    if (!ReadWholeFile(path, bytes, error)) {
        FailFromErrno(error, path);
        return nullptr;
    }
    InfDocument doc;
    // The checks run from the general to the specific: a syntax error hides a wrong style, and a
    // wrong style hides a class mismatch. An empty className accepts an INF of any class.
    if (const DWORD code = doc.Parse(bytes)) {
        Fail(code);
        return nullptr;
    }
    if ((style & INF_STYLE_WIN4) == 0 || !IsWin4Signature(doc)) {
        Fail(ERROR_WRONG_INF_STYLE);
        return nullptr;
    }
    if (!className.empty() && !EqualsNoCase(doc.Value("Version", "Class"), className)) {
        Fail(ERROR_CLASS_MISMATCH);
        return nullptr;
    }
    m_lastError = ERROR_SUCCESS;
    return std::make_unique<PosixInfFile>(*this, std::move(doc));
}

BOOL PosixInstallerPlatform::CopyOemInf(const std::string& source, DWORD mediaType, std::string& destination,
                                        DWORD destinationChars) {
    std::string windows;
    if (!Environment("WINDIR", windows))
        return FALSE;
    if (mediaType != SPOST_PATH)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string bytes;
    int error = 0;
    // The source is read, parsed and checked for its signature before the INF folder is looked at,
    // so a bad package leaves no trace there.
    if (!ReadWholeFile(source, bytes, error))
        return FailFromErrno(error, source);
    InfDocument doc;
    if (const DWORD code = doc.Parse(bytes))
        return Fail(code);
    if (!IsWin4Signature(doc))
        return Fail(ERROR_WRONG_INF_STYLE);

    const std::string infFolder = windows + "/inf";
    std::vector<std::string> names;
    if (!ListFolder(infFolder, names, error))
        return FailFromErrno(error, infFolder + "/x");

    // The same package pre-installed before keeps its name rather than taking a second one.
    for (const std::string& name : names) {
        if (!WildcardMatch("oem*.inf", name.c_str()))
            continue;
        std::string existing;
        int ignored = 0;
        // The same package means the same bytes. An installed file that cannot be read is passed
        // over and does not fail the call.
        if (ReadWholeFile(infFolder + "/" + name, existing, ignored) && existing == bytes) {
            const std::string found = infFolder + "/" + name;
            if (found.size() + 1 > destinationChars)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            destination = found;
            m_lastError = ERROR_SUCCESS;
            return TRUE;
        }
    }
    int number = 0;
    // Compares without regard to case, so an existing "OEM3.INF" blocks number 3 although the file
    // system would allow both names. The lowest free number wins: with 0, 1 and 3 taken, the new
    // file is oem2.inf.
    auto taken = [&](int n) {
        const std::string candidate = "oem" + std::to_string(n) + ".inf";
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return EqualsNoCase(name, candidate); });
    };
    while (taken(number))
        ++number;
    const std::string base = infFolder + "/oem" + std::to_string(number);
    // The 5 covers ".inf" and the closing zero: "/w/inf/oem0" has 11 characters and needs
    // destinationChars of 16. Checking before the copy keeps a call with too small a buffer from
    // leaving a file behind.
    if (base.size() + 5 > destinationChars)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // With failIfExists set, a file found under this name after the folder was listed makes the
    // call fail instead of being replaced. CopyFileTo has then already set the last error.
    if (!CopyFileTo(source, base + ".inf", TRUE))
        return FALSE;
    // The precompiled companion only caches the INF and where it came from; the system rebuilds it
    // when it is missing, so a failure to write it does not fail the pre-installation.
    if (FILE* pnf = std::fopen((base + ".pnf").c_str(), "wb")) {
        std::fprintf(pnf, "Precompiled setup information\nSource=%s\n", source.c_str());
        std::fclose(pnf);
    }
    destination = base + ".inf";
    m_lastError = ERROR_SUCCESS;
    return TRUE;
}

// Returns an empty path when WINDIR is unset or empty and leaves the last error alone, as the
// device node calls report through their CONFIGRET and GetClassDevs sets the code itself.
std::string PosixInstallerPlatform::DeviceTreePath() {
    const char* windows = std::getenv("WINDIR");
    if (!windows || !*windows)
        return {};
    return std::string(windows) + "/DeviceTree.ini";
}

std::unique_ptr<DeviceInfoSet> PosixInstallerPlatform::GetClassDevs(DWORD flags) {
    const std::string path = DeviceTreePath();
    if (path.empty()) {
        Fail(ERROR_ENVVAR_NOT_FOUND);
        return nullptr;
    }
    // Without a class to list, only a set of every class makes sense.
    if ((flags & DIGCF_ALLCLASSES) == 0) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DeviceTree tree;
    if (const DWORD error = tree.Load(path)) {
        Fail(error);
        return nullptr;
    }
    // A simulated failure of the call itself, read from the tree and therefore possible only after
    // a successful load.
    if (tree.failClassDevs) {
        Fail(tree.failClassDevs);
        return nullptr;
    }
    m_lastError = ERROR_SUCCESS;
    // The set takes over the loaded tree as its snapshot and a copy of the path, to which it
    // appends its changes. A set created earlier does not see what a later one does.
    return std::make_unique<PosixDeviceInfoSet>(*this, path, std::move(tree), (flags & DIGCF_PRESENT) != 0);
}

namespace {
// The handle that LocateDevNode gives out and the only one that ReenumerateDevNode accepts.
constexpr DEVINST kRootNode = 1;
}

CONFIGRET PosixInstallerPlatform::LocateDevNode(DEVINST& node, const char* deviceId, ULONG flags) {
    const std::string path = DeviceTreePath();
    DeviceTree tree;
    // The tree is loaded only to learn whether this call should fail; the root's handle does not
    // depend on its content.
    if (path.empty() || tree.Load(path) != ERROR_SUCCESS)
        return CR_FAILURE;
    if (tree.failLocate)
        return tree.failLocate;
    // Only the root is ever asked for; the simulated devices have no nodes of their own.
    if (deviceId && *deviceId)
        return CR_NO_SUCH_DEVNODE;
    node = kRootNode;
    return CR_SUCCESS;
}

CONFIGRET PosixInstallerPlatform::ReenumerateDevNode(DEVINST node, ULONG flags) {
    if (node != kRootNode)
        return CR_INVALID_DEVNODE;
    const std::string path = DeviceTreePath();
    // Loaded afresh, so removals that a device set has stored in the file are seen here. Sets that
    // are already open keep their old states; the caller needs a new GetClassDevs to see the
    // devices started again.
    DeviceTree tree;
    if (path.empty() || tree.Load(path) != ERROR_SUCCESS)
        return CR_FAILURE;
    if (tree.failReenumerate)
        return tree.failReenumerate;
    // Removed devices that are still plugged in are found again and installed anew.
    for (SimulatedDevice& d : tree.devices) {
        // Both conditions are needed: an unplugged device stays removed, and a disabled one stays
        // disabled.
        if (d.plugged && d.state == SimulatedDevice::Removed) {
            d.state = SimulatedDevice::Started;
            CountUp(d.installs);
        }
    }
    CountUp(tree.reenumerations);
    // Several devices and the tree's own counter may have changed, so the whole tree is written,
    // unlike the single-device append in Store.
    return tree.Save(path) == ERROR_SUCCESS ? CR_SUCCESS : CR_FAILURE;
}
