// CDriverInstaller: one installer run's parameters, its log and the steps that the switches start:
// device removal and the re-scan of the device tree, the cleaning of OEM INF files, and the
// pre-installation of INF files and copying of driver and library files.
//
// Every step reports only to the log (%WINDIR%\Fennick.log), a few lines also to the debugger
// output; results are BOOL with the reason in the platform's last error, and no step stops the run.
#pragma once

#include "installer/InstallerPlatform.h"

#include <cstdio>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define FENNICK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define FENNICK_PRINTF(fmt, args)
#endif

class CDriverInstaller {
public:
    explicit CDriverInstaller(InstallerPlatform& platform);
    ~CDriverInstaller();
    CDriverInstaller(const CDriverInstaller&) = delete;
    CDriverInstaller& operator=(const CDriverInstaller&) = delete;

    // Opens %WINDIR%\Fennick.log for appending. 0, or the system error (ERROR_ENVVAR_NOT_FOUND when
    // WINDIR is not set, ERROR_FILENAME_EXCED_RANGE when the path does not fit MAX_PATH).
    DWORD OpenLog();
    void CloseLog();
    // The Windows folder that OpenLog found.
    const std::string& WindowsFolder() const { return m_windowsFolder; }

    void AddDeviceToRemove(const std::string& hardwareId);
    void SetCleanInfParameters(const std::string& deviceId, const std::string& className,
                               const std::string& sectionName, const std::string& infFileFilter);
    // Logs "<label> FAILURE: <system text>" for code (0: the last error), also to the debugger
    // output, and leaves the last error at that code. Always 0.
    int LogFailure(const char* label, DWORD code);

    // Switch /r: disables and removes every present device with a hardware id that begins with one
    // of the ids to remove.
    BOOL RemoveDevices(BOOL& needsReboot);
    // Switch /s: re-enumerates the device tree from its root.
    BOOL ScanForHardwareChanges();

    // Switch /c: deletes the INF files of the INF folder matching the filter whose section holds a
    // line with the device id, and their .pnf files.
    BOOL CleanInf();
    BOOL DeleteFileWithRetry(const std::string& path);
    // Switch /i: pre-installs every INF file of the source folder.
    BOOL CopyNewINFFilesToWindowsDirectory(const std::string& sourceFolder);
    // Copies the source folder's files matching pattern into targetFolder (ending with the path
    // separator), each replacing its old copy only once the new one is complete.
    BOOL CopyFilesByPattern(const std::string& sourceFolder, const std::string& targetFolder,
                            const std::string& pattern);

    void Log(const char* format, ...) FENNICK_PRINTF(2, 3);
    // To the log and to the debugger output.
    void LogAndDebug(const char* format, ...) FENNICK_PRINTF(2, 3);
    void FlushLog();

    InstallerPlatform& Platform() { return m_platform; }

private:
    // Makes the file normal and waits for that to show; FALSE when the attribute cannot be set.
    BOOL ClearReadOnly(const std::string& path);
    // One file of CopyFilesByPattern: TRUE when the target holds the new copy.
    BOOL ReplaceWithNewCopy(const std::string& source, const std::string& target);

    InstallerPlatform& m_platform;
    std::string m_deviceId;
    std::string m_className;
    std::string m_sectionName;
    std::string m_infFileFilter;
    std::vector<std::string> m_devicesToRemove;
    FILE* m_log = nullptr;
    std::string m_windowsFolder;
};

// Disables or enables a device through a property-change install: 0, or the system error.
DWORD DisableDevice(DeviceInfoSet& set, const DeviceInfoData& device, DWORD stateChange, DWORD scope,
                    InstallerPlatform& platform);
