// The platform under the installer: the few system services it calls, each with the system's
// contract (BOOL results, the reason in LastError(), system error codes), so that the installer's
// rules stay in portable code and a platform is one implementation of this interface.
//
// Method names describe the service rather than repeat the system's function names, which are
// macros on Windows. Texts are narrow, in the code page of Bstr.h; paths use kPathSeparator.
#pragma once

#include "installer/WinDefs.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// A running search of a folder for files matching a pattern.
class FileSearch {
public:
    virtual ~FileSearch() = default;
    // The next matching name; FALSE with ERROR_NO_MORE_FILES at the end, or another error.
    virtual BOOL Next(std::string& name) = 0;
};

// A position in an open INF file: a section and a line in it.
struct InfContext {
    int section = -1;
    int line = -1;
};

// An open INF file, closed when destroyed.
class InfFile {
public:
    virtual ~InfFile() = default;
    // The first line of the section; FALSE with ERROR_LINE_NOT_FOUND when it has none.
    virtual BOOL FindFirstLine(const std::string& section, InfContext& context) = 0;
    // The line after context's; FALSE with ERROR_LINE_NOT_FOUND after the last.
    virtual BOOL FindNextLine(InfContext& context) = 0;
    // The line's fields as one text; FALSE with ERROR_INSUFFICIENT_BUFFER when the text with its
    // closing zero needs more than bufferChars.
    virtual BOOL GetLineText(const InfContext& context, std::string& text, DWORD bufferChars) = 0;
};

// One device of a device information set.
struct DeviceInfoData {
    DWORD index = 0;
};

// The change that a property-change install applies.
struct PropChangeParams {
    DWORD installFunction = DIF_PROPERTYCHANGE;
    DWORD stateChange = 0;
    DWORD scope = 0;
    DWORD hwProfile = 0;
};

// A snapshot of devices, released when destroyed.
class DeviceInfoSet {
public:
    virtual ~DeviceInfoSet() = default;
    // FALSE with ERROR_NO_MORE_ITEMS past the last device.
    virtual BOOL EnumDeviceInfo(DWORD index, DeviceInfoData& device) = 0;
    // The property's bytes (the hardware ids: a multi-string). requiredSize receives the size needed;
    // FALSE with ERROR_INSUFFICIENT_BUFFER when size is too small, ERROR_INVALID_DATA when the device
    // has no such property.
    virtual BOOL GetDeviceRegistryProperty(const DeviceInfoData& device, DWORD property,
                                           unsigned char* buffer, DWORD size, DWORD* requiredSize) = 0;
    virtual BOOL SetClassInstallParams(const DeviceInfoData& device, const PropChangeParams& params) = 0;
    virtual BOOL CallClassInstaller(DWORD installFunction, const DeviceInfoData& device) = 0;
    // The device's install flags (DI_NEEDRESTART, DI_NEEDREBOOT, ...).
    virtual BOOL GetDeviceInstallParams(const DeviceInfoData& device, DWORD& flags) = 0;
};

class InstallerPlatform {
public:
    virtual ~InstallerPlatform() = default;

    // The calling thread's last error.
    virtual DWORD LastError() = 0;
    virtual void SetLastErrorCode(DWORD code) = 0;
    // The system's text for an error code, empty when it has none.
    virtual std::string SystemMessage(DWORD code) = 0;

    // FALSE with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
    virtual BOOL Environment(const std::string& name, std::string& value) = 0;
    // FALSE when the folder's name with its closing zero needs more than maxChars.
    virtual BOOL CurrentFolder(std::string& folder, DWORD maxChars) = 0;
    virtual BOOL SetCurrentFolder(const std::string& folder) = 0;
    virtual std::tm LocalTime() = 0;
    virtual void Sleep(DWORD ms) = 0;
    virtual void DebugOutput(const std::string& text) = 0;
    // A message box owned by the desktop.
    virtual void ShowMessage(const std::string& text, const std::string& title, unsigned style) = 0;
    // The file opened for appending and reading ("a+"); null with the last error set.
    virtual FILE* OpenAppend(const std::string& path) = 0;

    // Files. The search matches names without regard to case, '*' and '?' as wildcards; it fails
    // with ERROR_FILE_NOT_FOUND when nothing matches.
    virtual std::unique_ptr<FileSearch> FindFirst(const std::string& pattern, std::string& name) = 0;
    virtual BOOL RemoveFile(const std::string& path) = 0;
    virtual BOOL SetAttributes(const std::string& path, DWORD attributes) = 0;
    // INVALID_FILE_ATTRIBUTES with the last error set when the file cannot be asked.
    virtual DWORD Attributes(const std::string& path) = 0;
    // A copy with the source's attributes; a failed copy leaves no target behind.
    virtual BOOL CopyFileTo(const std::string& source, const std::string& target, BOOL failIfExists) = 0;
    // Moves source to target within a volume in one step, replacing a target that exists, so that
    // the target's name holds the old file or the new one whole at every moment (on Windows the
    // replacing move, written through). ERROR_ACCESS_DENIED when the target is read-only or a folder.
    virtual BOOL MoveFileOver(const std::string& source, const std::string& target) = 0;

    // Setup information files: opens a Windows 4 style INF whose class is className.
    virtual std::unique_ptr<InfFile> OpenInfFile(const std::string& path, const std::string& className,
                                                 DWORD style) = 0;
    // Pre-installs the INF into the system's INF folder under an oemN.inf name, which it gives back
    // in destination (at most destinationChars with the closing zero).
    virtual BOOL CopyOemInf(const std::string& source, DWORD mediaType, std::string& destination,
                            DWORD destinationChars) = 0;

    // Devices: a snapshot of the devices selected by the DIGCF_ flags; null with the last error.
    virtual std::unique_ptr<DeviceInfoSet> GetClassDevs(DWORD flags) = 0;
    // The device tree's root node (no device id) and its re-enumeration.
    virtual CONFIGRET LocateDevNode(DEVINST& node, const char* deviceId, ULONG flags) = 0;
    virtual CONFIGRET ReenumerateDevNode(DEVINST node, ULONG flags) = 0;
};

// The platform of this build.
std::unique_ptr<InstallerPlatform> CreateInstallerPlatform();
