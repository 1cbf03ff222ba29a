// Shared libraries through the dynamic loader.
#include "comm/LibraryLoader.h"

#include <dlfcn.h>

LoadedLibrary::~LoadedLibrary() = default;

bool LoadedLibrary::Load(const QString& fileName) {
    Unload();
    // RTLD_LOCAL: the library's symbols (a fake one carries its own copy of the simulator) never stand
    // in for the program's.
    m_handle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("cannot load %1").arg(fileName);
        return false;
    }
    m_error.clear();
    return true;
}

void* LoadedLibrary::Resolve(const char* symbol) const {
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}

void LoadedLibrary::Unload() {
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}
