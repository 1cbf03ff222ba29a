// A Windows folder tree in a temporary folder for the installer's tests, the installer program run
// on it (or RunInstaller in this process, with a platform a test may adjust), and its log read back.
#pragma once

#include "installer/PosixInstallerPlatform.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class WindowsTree {
public:
    // <temp>/Windows with inf, system32 and system32/drivers, and the source folder <temp>/source.
    WindowsTree();
    ~WindowsTree();

    std::string Root() const;
    std::string Windows() const { return Root() + "/Windows"; }
    std::string Source() const { return Root() + "/source"; }
    std::string Path(const std::string& relative) const { return Root() + "/" + relative; }

    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void SetReadOnly(const std::string& relative, bool readOnly) const;
    bool IsReadOnly(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;
    // The names in a folder, sorted.
    std::vector<std::string> List(const std::string& relative) const;

    // The fennick program with these arguments, in folder (the source folder unless given), WINDIR
    // set to the Windows folder unless windir says otherwise (nullptr: not set).
    ProgramResult Run(const std::vector<std::string>& args, const std::string& folder = {},
                      const char* windir = "") const;
    // RunInstaller in this process, in the source folder with WINDIR set, on the given platform.
    int RunHere(const std::string& commandLine, InstallerPlatform& platform) const;

    // The log with the Windows and source folders written as $W and $S and each header and footer
    // time, once checked for its form, as <time>.
    std::string Log() const;
    // Expected text with $W and $S.
    std::string Expand(const std::string& text) const;

private:
    QTemporaryDir m_dir;
};

// The log text of one run around its body: the header, the body and the footer.
std::string LogSection(const std::string& body);

// The log lines of /i steps that found nothing to do.
extern const char* const kNoInfFilesCopied;
extern const char* const kNoLibraryOrDriverFilesCopied;

// An INF file of the Windows 4 style with the given class and a [DeviceList] of the given lines.
std::string MakeInf(const std::string& className, const std::vector<std::string>& deviceLines);
