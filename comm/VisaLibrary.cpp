// Loading the VISA library and binding its entry points.
#include "comm/VisaLibrary.h"

#include "comm/LibraryLoader.h"

namespace {

// Loads the VISA library on request and hands out its entry points from one static binding. Api()
// loads the file, resolves each name and marks the binding as bound only when all were found;
// later calls return the same table at once. Until that succeeds each call tries again, and
// Reset() returns to that state.
struct Binding {
    LoadedLibrary library;
    VisaEntryPoints api;
    bool bound = false;
};

Binding& State() {
    static Binding binding;
    return binding;
}

template <typename T> bool Bind(const LoadedLibrary& library, const char* name, T& slot) {
    slot = reinterpret_cast<T>(library.Resolve(name));
    return slot != nullptr;
}

} // namespace

namespace VisaLibrary {

QString FileName() {
    return BusLibraryFileName("QUORVEX_VISA_LIBRARY", "visa32.dll", "libvisa.so");
}

const VisaEntryPoints* Api() {
    Binding& b = State();
    if (b.bound)
        return &b.api;
    if (!b.library.Load(FileName()))
        return nullptr;
    // Filled locally first, so a library lacking one name leaves the shared table untouched.
    VisaEntryPoints api;
    const bool complete = Bind(b.library, "viOpenDefaultRM", api.viOpenDefaultRM) &&
                          Bind(b.library, "viOpen", api.viOpen) && Bind(b.library, "viClose", api.viClose) &&
                          Bind(b.library, "viSetAttribute", api.viSetAttribute) &&
                          Bind(b.library, "viRead", api.viRead) && Bind(b.library, "viWrite", api.viWrite) &&
                          Bind(b.library, "viClear", api.viClear);
    if (!complete) {
        b.library.Unload();
        return nullptr;
    }
    b.api = api;
    b.bound = true;
    return &b.api;
}

// A table pointer obtained earlier now shows null entries; call Api() again.
void Reset() {
    Binding& b = State();
    b.library.Unload();
    b.api = VisaEntryPoints();
    b.bound = false;
}

} // namespace VisaLibrary
