// The pattern of the program's replaceable services: one installed object at a time, and a fallback
// when none is. The program installs the Qt services at start-up (framework/ui/QtServices.h); tests
// install scripted ones (tests/support/ScriptedServices.h).
//
//   class Shell : public Service<Shell> { ... static Shell& Fallback(); };
//   Shell::Instance().Open(path, folder);
#pragma once

template <class T> class Service {
public:
    virtual ~Service() = default;
    // The service in use; never null.
    static T& Instance() { return s_installed ? *s_installed : T::Fallback(); }
    // Makes s the service in use (nullptr: the fallback). The caller keeps ownership.
    static void Install(T* s) { s_installed = s; }
    static bool IsInstalled() { return s_installed != nullptr; }

private:
    static inline T* s_installed = nullptr;
};
