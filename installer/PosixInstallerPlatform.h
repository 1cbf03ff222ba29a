// The installer's platform on Linux: a Windows folder simulated on a real folder tree.
//
// The Windows folder is the WINDIR setting; its INF folder is WINDIR/inf, the system folders
// WINDIR/system32 and WINDIR/system32/drivers. Files behave as Windows files do where the installer
// can tell: names are searched without regard to case (in the order of their upper-cased names,
// as the system's file system lists them), a file without its owner's write permission is
// read-only, so deleting it or copying over it is refused with ERROR_ACCESS_DENIED as is deleting
// a folder, a copy takes the source's read-only state, and every failure is a system error code.
// INF files are read by our InfDocument; a pre-installed INF becomes the lowest free oemN.inf of
// the INF folder (an INF already there with the same contents keeps its name) with a .pnf beside
// it. The devices are the simulated tree of DeviceTree.h in WINDIR/DeviceTree.ini. The debugger
// output goes to standard error and the message box to standard output.
#pragma once

#include "installer/InstallerPlatform.h"

class PosixInstallerPlatform : public InstallerPlatform {
public:
    DWORD LastError() override { return m_lastError; }
    void SetLastErrorCode(DWORD code) override { m_lastError = code; }
    std::string SystemMessage(DWORD code) override;

    BOOL Environment(const std::string& name, std::string& value) override;
    BOOL CurrentFolder(std::string& folder, DWORD maxChars) override;
    BOOL SetCurrentFolder(const std::string& folder) override;
    std::tm LocalTime() override;
    void Sleep(DWORD ms) override;
    void DebugOutput(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& title, unsigned style) override;
    FILE* OpenAppend(const std::string& path) override;

    std::unique_ptr<FileSearch> FindFirst(const std::string& pattern, std::string& name) override;
    BOOL RemoveFile(const std::string& path) override;
    BOOL SetAttributes(const std::string& path, DWORD attributes) override;
    DWORD Attributes(const std::string& path) override;
    BOOL CopyFileTo(const std::string& source, const std::string& target, BOOL failIfExists) override;
    BOOL MoveFileOver(const std::string& source, const std::string& target) override;

    std::unique_ptr<InfFile> OpenInfFile(const std::string& path, const std::string& className,
                                         DWORD style) override;
    BOOL CopyOemInf(const std::string& source, DWORD mediaType, std::string& destination,
                    DWORD destinationChars) override;

    std::unique_ptr<DeviceInfoSet> GetClassDevs(DWORD flags) override;
    CONFIGRET LocateDevNode(DEVINST& node, const char* deviceId, ULONG flags) override;
    CONFIGRET ReenumerateDevNode(DEVINST node, ULONG flags) override;

    // The file that holds the simulated device tree; empty when WINDIR is not set.
    std::string DeviceTreePath();

    // Sets the last error from errno for an operation on path (a missing folder on the way is
    // ERROR_PATH_NOT_FOUND, a missing last part ERROR_FILE_NOT_FOUND); returns FALSE.
    BOOL FailFromErrno(int error, const std::string& path);

protected:
    BOOL Fail(DWORD code) {
        m_lastError = code;
        return FALSE;
    }

private:
    DWORD m_lastError = ERROR_SUCCESS;
};
