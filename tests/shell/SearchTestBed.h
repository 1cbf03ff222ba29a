// What the scope finder and selector tests search: the fake GPIB and VISA libraries' buses, simulated
// instruments on pseudo-terminals mapped as COM ports (every other COM port names no device at all, so
// that a search never reaches the machine's own ports), a private profile, the scripted prompter and a
// progress window host that records what it shows.
#pragma once

#include "comm/GpibLibrary.h"
#include "comm/VisaLibrary.h"
#include "sim/core/SerialTransport.h"
#include "sim/core/SimGpibBus.h"
#include "sim/core/SimVisaBus.h"
#include "support/ScriptedPrompter.h"
#include "support/TestProfile.h"

#include "../comm/FakeBusLibrary.h"
#include "FakeProgressHost.h"

#include <QWidget>

#include <functional>
#include <list>
#include <optional>

// An instrument on a pseudo-terminal.
struct PtyInstrument {
    SimInstrument instrument;
    SimTranscript transcript;
    SerialTransport transport{instrument, transcript};
};

class SearchTestBed {
public:
    static constexpr int kComPorts = 256;

    SearchTestBed() {
        GpibLibrary::Reset();
        VisaLibrary::Reset();
        for (int n = 1; n <= kComPorts; ++n)
            qputenv(ComSetting(n), QStringLiteral("/nonexistent/quorvex-test-com%1").arg(n).toLatin1());
        NoGpibLibrary();
    }
    ~SearchTestBed() {
        ptys.clear();
        GpibLibrary::Reset();
        VisaLibrary::Reset();
        gpib.reset();
        visa.reset();
        qunsetenv("QUORVEX_GPIB_LIBRARY");
        qunsetenv("QUORVEX_VISA_LIBRARY");
        for (int n = 1; n <= kComPorts; ++n)
            qunsetenv(ComSetting(n));
    }

    // The GPIB library of that file, its bus empty; "" for none at all.
    SimGpibControl* UseGpibLibrary(const char* file) {
        GpibLibrary::Reset();
        gpib.reset();
        gpib.emplace(file, "qvsim_gpib_control");
        qputenv("QUORVEX_GPIB_LIBRARY", gpib->Path().toLocal8Bit());
        return gpib->operator->();
    }
    void NoGpibLibrary() {
        GpibLibrary::Reset();
        gpib.reset();
        qputenv("QUORVEX_GPIB_LIBRARY", "/nonexistent/libgpib.so.0");
    }
    SimVisaControl* UseVisaLibrary() {
        VisaLibrary::Reset();
        visa.reset();
        visa.emplace("libvisa.so", "qvsim_visa_control");
        qputenv("QUORVEX_VISA_LIBRARY", visa->Path().toLocal8Bit());
        return visa->operator->();
    }

    // An instrument on COM port n; echoes: it answers the presence test.
    PtyInstrument& AddPty(int n, bool echoes = true, const std::function<void(SimState&)>& state = {}) {
        PtyInstrument& pty = ptys.emplace_back();
        EXPECT_TRUE(pty.transport.Start());
        pty.transport.SetEchoes(echoes);
        if (state)
            pty.instrument.Update(state);
        qputenv(ComSetting(n), pty.transport.SlavePath().toLocal8Bit());
        return pty;
    }

    TestProfile profile;
    ScriptedPrompter prompter;
    FakeHost windows;
    QWidget progressParent;
    std::optional<FakeBusLibrary<SimGpibControl>> gpib;
    std::optional<FakeBusLibrary<SimVisaControl>> visa;
    std::list<PtyInstrument> ptys;

private:
    static QByteArray ComSetting(int n) { return QStringLiteral("QUORVEX_COM%1").arg(n).toLatin1(); }
};
