// CDriverInstaller's file steps: the cleaning of OEM INF files (/c), the pre-installation of INF
// files and the copying of library and driver files (/i).
#include "installer/DriverInstaller.h"

#include "installer/BstrString.h"
#include "installer/InfReader.h"

#include <cctype>

namespace {

// Waits for a file whose read-only state was just cleared to read back as a normal file.
constexpr int kAttributeTries = 10;
// With the ten tries above, the wait adds up to at most 1000 ms for a file.
constexpr DWORD kAttributeWaitMs = 100;

// The name a new copy takes beside its target until it is complete.
const char* const kPendingSuffix = ".fennick-new";

// "SYS" for "*.sys": the kind of file a pattern selects, for the count line.
std::string KindOfPattern(const std::string& pattern) {
    // A pattern without a dot is used whole, so "drv" gives "DRV"; with several dots only the part
    // behind the last one counts.
    const size_t dot = pattern.find_last_of('.');
    std::string kind = dot == std::string::npos ? pattern : pattern.substr(dot + 1);
    for (char& c : kind)
        c = char(std::toupper((unsigned char)c));
    return kind;
}

} // namespace

BOOL CDriverInstaller::CleanInf() {
    const std::string infFolder = m_windowsFolder + kPathSeparator + "inf";
    std::string previousFolder;
    const BOOL rememberedFolder = m_platform.CurrentFolder(previousFolder, MAX_PATH);
    Log("\n");
    Log("Cleaning old INF files from %s\n", infFolder.c_str());
    Log("-----------------\n");
    // Without the folder to go back to, the later steps would run in the INF folder.
    if (!rememberedFolder || !m_platform.SetCurrentFolder(infFolder))
        return FALSE;

    // Turned to FALSE by a failed step and not set back, while the loop carries on, so one file
    // that cannot be deleted does not keep the others from being cleaned.
    BOOL result = TRUE;
    int searched = 0;
    int infRemoved = 0;
    int pnfRemoved = 0;
    const std::string pattern = infFolder + kPathSeparator + m_infFileFilter;
    Log("Search path: %s\n", pattern.c_str());
    std::string name;
    // No match leaves search null: the loop is skipped, the counts stay 0 and the result stays
    // TRUE.
    std::unique_ptr<FileSearch> search = m_platform.FindFirst(pattern, name);
    if (search) {
        do {
            ++searched;
            const std::string path = infFolder + kPathSeparator + name;
            // The class acts as a filter: a file that opens neither under m_className nor as
            // "Multifunction" is passed over without counting as a failure.
            std::unique_ptr<InfFile> inf = m_platform.OpenInfFile(path, m_className, INF_STYLE_WIN4);
            if (!inf)
                inf = m_platform.OpenInfFile(path, "Multifunction", INF_STYLE_WIN4);
            if (!inf)
                continue;
            bool belongs = false;
            InfContext line;
            if (inf->FindFirstLine(m_sectionName, line)) {
                do {
                    std::string text;
                    if (!inf->GetLineText(line, text, MAX_PATH)) {
                        result = FALSE;
                        // In a do-while loop, continue goes to the condition, so an unreadable
                        // line is followed by the next one and the search for the id goes on.
                        continue;
                    }
                    // The id may stand anywhere in the line, but its case must agree.
                    if (text.find(m_deviceId) != std::string::npos) {
                        belongs = true;
                        break;
                    }
                } while (inf->FindNextLine(line));
            }
            // Closed before the deletion below, since a file that is still open may refuse to be
            // deleted.
            inf.reset();
            if (!belongs)
                continue;
            if (DeleteFileWithRetry(name))
                ++infRemoved;
            else
                result = FALSE;
            // For "oem12.inf" the companion is "oem12.pnf", the precompiled form Windows keeps
            // beside it. A companion that does not exist still adds to pnfRemoved, because
            // DeleteFileWithRetry takes a missing file as deleted.
            CBstrString companion = CBstrString::FromNarrow(name);
            companion.Replace(OLESTR(".inf"), OLESTR(".pnf"), 1);
            if (DeleteFileWithRetry(companion.ToNarrow()))
                ++pnfRemoved;
            else
                result = FALSE;
        } while (search->Next(name));
        // Read right after Next has failed, before a log call can change it: only this code tells
        // the normal end of the search from a broken one.
        const DWORD error = m_platform.LastError();
        if (error == ERROR_NO_MORE_FILES) {
            Log("no more inf files \n");
        } else {
            Log("could not get next file after %s, %x\n", name.c_str(), unsigned(error));
            result = FALSE;
        }
        search.reset();
    }

    // If the earlier folder cannot be restored the step fails, even when the cleaning went well,
    // and the counts are not logged.
    if (!m_platform.SetCurrentFolder(previousFolder))
        return FALSE;
    Log("number of .inf searched: %d\n", searched);
    Log("number of .inf removed: %d\n", infRemoved);
    Log("number of .pnf removed: %d\n", pnfRemoved);
    return result;
}

// FALSE only when the attributes cannot be set. When the tries run out it still returns TRUE, and
// the caller's next delete or move shows whether the file has become writable. Setting the normal
// attribute drops hidden and system along with read-only.
BOOL CDriverInstaller::ClearReadOnly(const std::string& path) {
    if (!m_platform.SetAttributes(path, FILE_ATTRIBUTE_NORMAL))
        return FALSE;
    // The system may take a moment before the cleared attribute shows.
    for (int attempt = 1; attempt <= kAttributeTries && m_platform.Attributes(path) != FILE_ATTRIBUTE_NORMAL;
         ++attempt) {
        Log("File not deleted: sleep %d mSec (Try loop %d)\n", int(kAttributeWaitMs), attempt);
        m_platform.Sleep(kAttributeWaitMs);
    }
    return TRUE;
}

// Tries a plain delete first and touches the attributes only after an access-denied error, then
// tries once more. A file that is already gone counts as success, so cleaning can be repeated.
BOOL CDriverInstaller::DeleteFileWithRetry(const std::string& path) {
    if (m_platform.RemoveFile(path)) {
        Log("Deleted %s\n", path.c_str());
        return TRUE;
    }
    // Kept in a variable because the branches below compare it after further calls may have
    // changed the last error.
    const DWORD error = m_platform.LastError();
    if (error == ERROR_ACCESS_DENIED) {
        Log("maybe Write Only flag... try to change file attribute (0x%x)\n", unsigned(error));
        if (ClearReadOnly(path) && m_platform.RemoveFile(path)) {
            Log("Deleted %s\n", path.c_str());
            return TRUE;
        }
    } else if (error == ERROR_FILE_NOT_FOUND) {
        Log("cannot find %s, considering it deleted\n", path.c_str());
        Log("Deleted %s\n", path.c_str());
        return TRUE;
    }
    Log("Couldn't delete the file %s, LastError: 0x%x\n", path.c_str(), unsigned(m_platform.LastError()));
    return FALSE;
}

// Hands each .inf file of the folder to the system's INF store and stops at the first one refused;
// those copied before it stay. A folder with no .inf files gives TRUE and a count of 0.
BOOL CDriverInstaller::CopyNewINFFilesToWindowsDirectory(const std::string& sourceFolder) {
    Log("\n");
    Log("Copying INF files\n");
    Log("-----------------\n");
    // An empty folder would turn the search path into a separator and "*.inf", which means the
    // root of the drive.
    if (sourceFolder.empty())
        return FALSE;
    const std::string infFolder = m_windowsFolder + kPathSeparator + "inf";
    // Windows file names ignore case, so "C:\WINDOWS\INF" and "c:\windows\inf" must count as the
    // same folder.
    if (EqualsNoCase(sourceFolder, infFolder)) {
        Log("Source directory cannot be %s ", infFolder.c_str());
        return FALSE;
    }

    BOOL result = TRUE;
    int copied = 0;
    std::string name;
    std::unique_ptr<FileSearch> search = m_platform.FindFirst(sourceFolder + kPathSeparator + "*.inf", name);
    if (search) {
        do {
            const std::string source = sourceFolder + kPathSeparator + name;
            std::string destination;
            if (!m_platform.CopyOemInf(source, SPOST_PATH, destination, MAX_PATH)) {
                // Saved before the logging and put back after it, so that the caller can still
                // read why the copy was refused.
                const DWORD error = m_platform.LastError();
                LogAndDebug("File not found, was looking for %s\n current dir is %s\n", name.c_str(),
                            sourceFolder.c_str());
                LogAndDebug("SetupCopyOEMInf fail: 0x%x\n", unsigned(error));
                m_platform.SetLastErrorCode(error);
                return FALSE;
            }
            LogAndDebug("%s was copied to %s\n", name.c_str(), destination.c_str());
            ++copied;
        } while (search->Next(name));
        const DWORD error = m_platform.LastError();
        if (error != ERROR_NO_MORE_FILES) {
            Log("could not get next file after %s, %x\n", name.c_str(), unsigned(error));
            result = FALSE;
        }
    }
    Log("number of INF files copied: %d\n", copied);
    return result;
}

// The copy for "a.sys" is built as "a.sys" plus kPendingSuffix in the same folder, which keeps the
// final move a rename within one volume. On failure the pending file is discarded or, if the copy
// itself failed, left for the next call to clear.
BOOL CDriverInstaller::ReplaceWithNewCopy(const std::string& source, const std::string& target) {
    // The new copy is made complete beside the old one first, so that a copy that fails (an
    // unreadable source, a full disk) leaves the old file in place.
    const std::string pending = target + kPendingSuffix;
    auto discardPending = [&] {
        if (m_platform.Attributes(pending) == INVALID_FILE_ATTRIBUTES)
            return;
        // A copy takes over its source's attributes, so one made from a read-only file could not
        // be deleted without this.
        m_platform.SetAttributes(pending, FILE_ATTRIBUTE_NORMAL);
        m_platform.RemoveFile(pending);
    };
    // An interrupted run may have left a pending file behind; if that is read-only, the copy below
    // could not overwrite it.
    discardPending();
    if (!m_platform.CopyFileTo(source, pending, FALSE)) {
        const DWORD error = m_platform.LastError();
        Log("Could not copy %s to %s: 0x%x\n", source.c_str(), target.c_str(), unsigned(error));
        return FALSE;
    }
    // Then one move puts it in the old one's place: the target's name never stands empty, so a
    // failure or a kill at any moment leaves the system with the old driver or the new one.
    BOOL moved = m_platform.MoveFileOver(pending, target);
    // A read-only target refuses to be replaced with this error, so its attribute is cleared and
    // the move tried once more. Other errors go straight to the failure path.
    if (!moved && m_platform.LastError() == ERROR_ACCESS_DENIED) {
        Log("maybe Write Only flag... try to change file attribute (0x%x)\n", unsigned(ERROR_ACCESS_DENIED));
        moved = ClearReadOnly(target) && m_platform.MoveFileOver(pending, target);
    }
    if (!moved) {
        // Taken before discardPending, whose own calls can change the last error; it is put back
        // below for the caller.
        const DWORD error = m_platform.LastError();
        discardPending();
        Log("Could not copy %s to %s: 0x%x\n", source.c_str(), target.c_str(), unsigned(error));
        m_platform.SetLastErrorCode(error);
        return FALSE;
    }
    return TRUE;
}

// Sends each file that matches the pattern through ReplaceWithNewCopy, so a target is replaced by
// a complete copy or keeps its old content. No matching file is no failure: the count is then 0.
BOOL CDriverInstaller::CopyFilesByPattern(const std::string& sourceFolder, const std::string& targetFolder,
                                          const std::string& pattern) {
    Log("\n");
    Log("Copying %s files\n", pattern.c_str());
    Log("-----------------\n");
    if (sourceFolder.empty()) {
        Log("there is no current directory!\n");
        return FALSE;
    }

    BOOL result = TRUE;
    int copied = 0;
    std::string name;
    std::unique_ptr<FileSearch> search = m_platform.FindFirst(sourceFolder + kPathSeparator + pattern, name);
    if (search) {
        do {
            const std::string source = sourceFolder + kPathSeparator + name;
            // The name is joined without a separator, so targetFolder must already end with one;
            // the source folder, in contrast, must come without it.
            const std::string target = targetFolder + name;
            if (ReplaceWithNewCopy(source, target)) {
                // Counts only files whose new copy has reached its final name.
                ++copied;
                Log("%s was copied to \n\t%s\n", source.c_str(), target.c_str());
            }
        } while (search->Next(name));
        const DWORD error = m_platform.LastError();
        if (error != ERROR_NO_MORE_FILES) {
            Log("could not get next file after %s, %x\n", name.c_str(), unsigned(error));
            result = FALSE;
        }
    }
    Log(" number of %s files copied: %d\n", KindOfPattern(pattern).c_str(), copied);
    return result;
}
