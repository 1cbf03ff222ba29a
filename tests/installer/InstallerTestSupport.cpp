// The temporary Windows tree and the runs of the installer on it.
#include "InstallerTestSupport.h"

#include "installer/InstallerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds a throwaway folder tree that stands in for a Windows installation, runs the installer
// against it and returns exit codes, output and log text that tests can compare. The constructor
// lays out the folders and the file helpers take paths relative to the temporary root. Run spawns
// the built program with an environment and working folder of its own, while RunHere calls the
// installer inside the test process and so has to change and put back process-wide state. Log
// turns the real folder paths into $W and $S and Expand turns them back, so expected text need not
// know the temporary path.
extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string, so a caller who must tell a missing file
// from an empty one has to ask Exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so the loop below would not end by running
    // out of matches.
    if (what.empty())
        return;
    // The search goes on behind the inserted text, so a replacement may contain the text it
    // replaces: "a" to "aa" turns "aba" into "aabaa" and stops.
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
}

} // namespace

WindowsTree::WindowsTree() {
    EXPECT_TRUE(m_dir.isValid());
    // Parents come before their children, because mkdir makes one level at a time.
    MakeFolder("Windows");
    MakeFolder("Windows/inf");
    MakeFolder("Windows/system32");
    MakeFolder("Windows/system32/drivers");
    MakeFolder("source");
}

// This body runs before m_dir is destroyed, so the write permission is back by the time
// QTemporaryDir removes the tree.
WindowsTree::~WindowsTree() {
    // Read-only files and folders must not keep the temporary folder from going.
    std::string command = "chmod -R u+w '" + Root() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
    }
}

std::string WindowsTree::Root() const {
    return m_dir.path().toStdString();
}

void WindowsTree::Write(const std::string& relative, const std::string& content) const {
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
}

std::string WindowsTree::Read(const std::string& relative) const {
    return ReadFile(Path(relative));
}

bool WindowsTree::Exists(const std::string& relative) const {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(Path(relative).c_str(), &st) == 0;
}

void WindowsTree::SetReadOnly(const std::string& relative, bool readOnly) const {
    ASSERT_EQ(::chmod(Path(relative).c_str(), readOnly ? 0444 : 0644), 0) << relative;
}

bool WindowsTree::IsReadOnly(const std::string& relative) const {
    struct stat st {};
    // Only the owner's write bit counts, and a file that is not there is reported as not
    // read-only.
    return ::stat(Path(relative).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

void WindowsTree::MakeFolder(const std::string& relative) const {
    ::mkdir(Path(relative).c_str(), 0755);
}

std::vector<std::string> WindowsTree::List(const std::string& relative) const {
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as a folder with nothing in it.
    if (DIR* dir = ::opendir(Path(relative).c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ProgramResult WindowsTree::Run(const std::vector<std::string>& args, const std::string& folder,
                               const char* windir) const {
    const std::string program = std::string(QUORVEX_BIN_DIR) + "/fennick";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into the strings of argStore, which must not change or go away before
    // the spawn.
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    // The inherited WINDIR is dropped first, so the child sees at most one, and none at all when
    // windir is null.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("WINDIR=", 0) != 0)
            envStore.emplace_back(*e);
    if (windir)
        envStore.push_back("WINDIR=" + (*windir ? std::string(windir) : Windows()));
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output goes to files and not to pipes, so a talkative child cannot block on a full pipe
    // while waitpid waits for it to end.
    const std::string outPath = Path("stdout.txt");
    const std::string errPath = Path("stderr.txt");
    const std::string cwd = folder.empty() ? Source() : folder;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    ProgramResult result;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. On failure the caller gets the default result,
    // with exit code -1 and empty texts.
    EXPECT_EQ(spawned, 0) << program;
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

int WindowsTree::RunHere(const std::string& commandLine, InstallerPlatform& platform) const {
    char* previous = ::getcwd(nullptr, 0);
    const char* oldWindir = std::getenv("WINDIR");
    // The value is copied because setenv may invalidate the pointer getenv gave. After that,
    // oldWindir only tells whether the variable was set.
    const std::string savedWindir = oldWindir ? oldWindir : "";
    ::setenv("WINDIR", Windows().c_str(), 1);
    EXPECT_EQ(::chdir(Source().c_str()), 0);
    const int code = RunInstaller(commandLine, platform);
    if (previous) {
        EXPECT_EQ(::chdir(previous), 0);
        std::free(previous);
    }
    if (oldWindir)
        ::setenv("WINDIR", savedWindir.c_str(), 1);
    else
        ::unsetenv("WINDIR");
    return code;
}

std::string WindowsTree::Log() const {
    std::string text = Read("Windows/Fennick.log");
    // A time in another form does not match and stays in the text, where the comparison fails on
    // it. "Open log file! Mon Mar  4 09:05:07 2024" becomes "Open log file! <time>", the one-digit
    // day being padded with a space.
    static const std::regex stamp("(Open|Close) log file! ([A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                  "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4})\n");
    std::string checked = std::regex_replace(text, stamp, "$1 log file! <time>\n");
    ReplaceAll(checked, Windows(), "$W");
    ReplaceAll(checked, Source(), "$S");
    return checked;
}

std::string WindowsTree::Expand(const std::string& text) const {
    std::string expanded = text;
    ReplaceAll(expanded, "$W", Windows());
    ReplaceAll(expanded, "$S", Source());
    return expanded;
}

// Constants at namespace scope are local to their file by default; the extern declarations in the
// header make these two visible to the tests.
const char* const kNoInfFilesCopied =
    "\nCopying INF files\n-----------------\nnumber of INF files copied: 0\n";
const char* const kNoLibraryOrDriverFilesCopied = "\nCopying *.dll files\n-----------------\n"
                                                  " number of DLL files copied: 0\n"
                                                  "\nCopying *.sys files\n-----------------\n"
                                                  " number of SYS files copied: 0\n";

std::string LogSection(const std::string& body) {
    // Each time text brings its own line break.
    return "\n===========================================\nOpen log file! <time>\n\n" + body +
           "\n===========================================\nClose log file! <time>\n\n";
}

std::string MakeInf(const std::string& className, const std::vector<std::string>& deviceLines) {
    std::string text = "; made by the test\n[Version]\nSignature=\"$Windows NT$\"\nClass=" + className +
                       "\nProvider=%Maker%\n\n[DeviceList]\n";
    // The lines are given without line breaks and may use %Maker% and %Dev%, which the [Strings]
    // section below defines.
    for (const std::string& line : deviceLines)
        text += line + "\n";
    text += "\n[Strings]\nMaker=\"Velmar\"\nDev=\"Velmar instrument\"\n";
    return text;
}
