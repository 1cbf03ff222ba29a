// CDriverInstaller: the run's parameters, the log file and the failure lines.
#include "installer/DriverInstaller.h"

#include <cstdarg>
#include <vector>

// Keeps one run's parameters and sends its messages to the log file and the debugger output. The
// platform is held by reference and must outlive this object. Nothing is opened here: until
// OpenLog succeeds Log drops its text, while LogAndDebug still reaches the debugger output.
// LogFailure turns an error code into such a line, and the destructor closes the log.
CDriverInstaller::CDriverInstaller(InstallerPlatform& platform) : m_platform(platform) {}

CDriverInstaller::~CDriverInstaller() {
    CloseLog();
}

DWORD CDriverInstaller::OpenLog() {
    std::string windows;
    if (!m_platform.Environment("WINDIR", windows)) {
        // The fallback code keeps a failure from being returned as 0, which means success.
        const DWORD error = m_platform.LastError();
        return error ? error : ERROR_ENVVAR_NOT_FOUND;
    }
    const std::string path = windows + kPathSeparator + "Fennick.log";
    // The added 1 is for the closing zero, so with a MAX_PATH of 260 the longest path accepted has
    // 259 characters.
    if (path.size() + 1 > MAX_PATH) {
        m_platform.SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
        return ERROR_FILENAME_EXCED_RANGE;
    }
    m_log = m_platform.OpenAppend(path);
    if (!m_log) {
        const DWORD error = m_platform.LastError();
        return error ? error : ERROR_GEN_FAILURE;
    }
    // Set only once the log is open, so a failed call leaves the folder as it was.
    m_windowsFolder = windows;
    return ERROR_SUCCESS;
}

void CDriverInstaller::CloseLog() {
    if (m_log) {
        std::fclose(m_log);
        m_log = nullptr;
    }
}

void CDriverInstaller::FlushLog() {
    if (m_log)
        std::fflush(m_log);
}

void CDriverInstaller::Log(const char* format, ...) {
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_log, format, args);
    va_end(args);
}

void CDriverInstaller::LogAndDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(size_t(size > 0 ? size : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // Passed as an argument, so a percent sign in the finished text is not read as a format.
    Log("%s", text.data());
    m_platform.DebugOutput(text.data());
}

void CDriverInstaller::AddDeviceToRemove(const std::string& hardwareId) {
    m_devicesToRemove.push_back(hardwareId);
}

void CDriverInstaller::SetCleanInfParameters(const std::string& deviceId, const std::string& className,
                                             const std::string& sectionName,
                                             const std::string& infFileFilter) {
    m_deviceId = deviceId;
    m_className = className;
    m_sectionName = sectionName;
    m_infFileFilter = infFileFilter;
}

int CDriverInstaller::LogFailure(const char* label, DWORD code) {
    m_platform.DebugOutput("ERROR\n");
    if (code == 0)
        code = m_platform.LastError();
    const std::string text = m_platform.SystemMessage(code);
    if (!text.empty())
        LogAndDebug("%s FAILURE: %s\n", label, text.c_str());
    else
        LogAndDebug("%s FAILURE: (0x%08x)\n", label, unsigned(code));
    // Logging may have changed the last error, so the code is set again for the caller to read.
    m_platform.SetLastErrorCode(code);
    return 0;
}
