// Loads one of the fake bus libraries built beside the tests (sim/gpib*, sim/visa) and hands out its
// control interface, so that a test drives the simulated bus that the program's loader binds: both load
// the same file, and the system loads a file only once.
//
//   FakeBusLibrary<SimGpibControl> gpib("libgpib.so.0", "qvsim_gpib_control");
//   gpib->AddInstrument(0, 5);
#pragma once

#include "comm/LibraryLoader.h"

#include <QString>

#include <gtest/gtest.h>

template <typename Control> class FakeBusLibrary {
public:
    FakeBusLibrary(const char* fileName, const char* controlSymbol)
        : m_path(QStringLiteral(QUORVEX_LIB_DIR "/") + QLatin1String(fileName)) {
        if (!m_library.Load(m_path)) {
            ADD_FAILURE() << "cannot load " << qPrintable(m_path) << ": "
                          << qPrintable(m_library.ErrorString());
            return;
        }
        using ControlFn = Control* (*)();
        auto control = reinterpret_cast<ControlFn>(m_library.Resolve(controlSymbol));
        if (!control) {
            ADD_FAILURE() << qPrintable(m_path) << " has no " << controlSymbol;
            return;
        }
        m_control = control();
        m_control->Reset();
    }
    ~FakeBusLibrary() { m_library.Unload(); }

    const QString& Path() const { return m_path; }
    Control* operator->() const { return m_control; }
    explicit operator bool() const { return m_control != nullptr; }

private:
    QString m_path;
    LoadedLibrary m_library;
    Control* m_control = nullptr;
};
