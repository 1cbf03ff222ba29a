// A shared library loaded at run time and looked up by symbol name: the bus libraries (GPIB, VISA).
//
// The platform side lives in LibraryLoader_posix.cpp. Loads are counted by the system, so that a file
// loaded twice (by the program and by a test that drives the same fake library) stays loaded until
// both have let it go.
#pragma once

#include <QByteArray>
#include <QString>

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary(); // keeps the library loaded: a bus library is never unloaded behind its users
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Loads the file, resolving every symbol now. A name without a folder is looked for in the system's
    // library folders only, never in the working folder. False (with the reason in ErrorString) when it
    // cannot be loaded.
    bool Load(const QString& fileName);
    bool IsLoaded() const { return m_handle != nullptr; }
    // The address of a function or variable of the library; null when it has none by that name.
    void* Resolve(const char* symbol) const;
    void Unload();
    QString ErrorString() const { return m_error; }

private:
    void* m_handle = nullptr;
    QString m_error;
};

// The file of a bus library: the environment setting named setting when it is there, else the platform's
// own name for it.
inline QString BusLibraryFileName(const char* setting, const char* windowsName, const char* otherName) {
    const QByteArray configured = qgetenv(setting);
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
#ifdef _WIN32
    return QString::fromLatin1(windowsName);
#else
    return QString::fromLatin1(otherName);
#endif
}
