// Identification of the simulated instrument's personalities over every bus (ROLP, the simulated GPIB
// and VISA libraries, RS-232 on a pseudo-terminal): the identity each one ends with and the exact
// commands it received.
#include "FakeBusLibrary.h"
#include "IdentifyExpectations.h"
#include "TestText.h"

#include "comm/Device.h"
#include "comm/GpibDevice.h"
#include "comm/GpibLibrary.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "comm/VisaDevice.h"
#include "comm/VisaLibrary.h"
#include "framework/Clock.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SerialTransport.h"
#include "sim/core/SimGpibBus.h"
#include "sim/core/SimPersonalities.h"
#include "sim/core/SimVisaBus.h"

#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The commands the instrument received, once the last of count has arrived: those that get no reply are
// still on their way when Identify returns.
QStringList ReceivedCommands(SimInstance& sim, qsizetype count) {
    for (int i = 0; i < 300 && sim.Transcript().Commands().size() < count; ++i)
        QThread::msleep(10);
    return sim.Transcript().Commands();
}

const char* const kClassic = "R8434 sn=R8434-00517 fw=8.6.0/80600 family=0 options=MC0,FD0,HD0 build=21877 "
                             "memory=8/16/4 channels=4 color=0 mass=1 kivo=0 test=1 alive=1";
const char* const kKivo = "BR640 sn=BR640-04711 fw=9.4.0/90400 family=1 options=KTRZ,HD0,HW build=40117 "
                          "memory=64/128/4 channels=4 color=1 mass=1 kivo=1 test=1 alive=1";

struct SimCase {
    const char* name;
    const char* personality;
    SimHeaderMode header;                 // the instrument's header mode when identification starts
    int familyBefore;                     // from the profile or an earlier identification
    std::function<void(SimState&)> tweak; // changes to the personality, or nothing
    const char* identity;
    QStringList commands;
};

// Every personality, as it answers over any bus.
const QList<SimCase>& Cases() {
    static const QList<SimCase> cases = [] {
        const auto familyOne = [](SimState& s) {
            // Family 1 by its model name, without the private Kivo mark, and with a status byte of three
            // digits, which comes back with its header.
            s.idn = "VELMAR,OS4054_A,OS-00042,1.3";
            s.identification.privateIdn = "VELMAR,OS4054,OS-00042,1.3,BUILD 512";
            s.statusByte = 112;
        };
        return QList<SimCase>{
            {"classic", "classic", SimHeaderMode::Short, FAMILY_UNKNOWN, nullptr, kClassic,
             ClassicIdentifyCommands("CHDR SHORT")},
            {"classic LONG", "classic", SimHeaderMode::Long, FAMILY_UNKNOWN, nullptr, kClassic,
             ClassicIdentifyCommands("CHDR LONG")},
            {"classic OFF", "classic", SimHeaderMode::Off, FAMILY_UNKNOWN, nullptr, kClassic,
             ClassicIdentifyCommands("CHDR OFF")},
            {"classic stored as Quillon", "classic", SimHeaderMode::Short, FAMILY_QUILLON, nullptr, kClassic,
             ClassicIdentifyCommands("CHDR SHORT")},
            {"kivo", "kivo", SimHeaderMode::Short, FAMILY_UNKNOWN, nullptr, kKivo,
             KivoIdentifyCommands("CHDR SHORT")},
            {"kivo LONG, stored as classic", "kivo", SimHeaderMode::Long, FAMILY_CLASSIC, nullptr, kKivo,
             KivoIdentifyCommands("CHDR LONG")},
            {"family 1 by model", "classic", SimHeaderMode::Short, FAMILY_UNKNOWN, familyOne,
             "OS4054 sn=OS-00042 fw=1.3/10300 family=1 options=MC0,FD0,HD0 build=512 memory=8/16/4 "
             "channels=4 "
             "color=1 mass=1 kivo=0 test=1 alive=1",
             ClassicIdentifyCommands("CHDR SHORT") + QStringList{"*STB?"}},
            {"quillon2",
             "quillon2",
             SimHeaderMode::Off,
             FAMILY_UNKNOWN,
             nullptr,
             "QL302 sn=QL302-20931 fw=3.1.2/30102 family=2 options= build=-1 memory=0/0/2 channels=2 color=1 "
             "mass=0 kivo=0 test=1 alive=1",
             {"*IDN?"}},
            {"quillon4",
             "quillon4",
             SimHeaderMode::Off,
             FAMILY_CLASSIC,
             nullptr,
             "QL304 sn=QL304-20412 fw=3.1.2/30102 family=2 options= build=-1 memory=0/0/4 channels=4 color=1 "
             "mass=0 kivo=0 test=1 alive=1",
             {"*IDN?"}},
            {"other-maker",
             "other-maker",
             SimHeaderMode::Off,
             FAMILY_UNKNOWN,
             nullptr,
             "DSO-5104 sn=NV00231 fw=2.03/20300 family=-1 options= build=-1 memory=0/0/0 channels=4 color=0 "
             "mass=1 kivo=0 test=0 alive=1",
             {"*IDN?"}},
            {"legacy",
             "legacy",
             SimHeaderMode::Off,
             FAMILY_UNKNOWN,
             nullptr,
             "QV-LEGACY-7 REV 2.1 sn= fw=/0 family=-1 options= build=-1 memory=0/0/0 channels=4 color=0 "
             "mass=1 "
             "kivo=0 test=0 alive=1",
             {"*IDN?", "CLR", "ID?"}},
            {"silent",
             "silent",
             SimHeaderMode::Short,
             FAMILY_UNKNOWN,
             nullptr,
             " sn= fw=/0 family=-1 options= build=-1 memory=0/0/0 channels=4 color=0 mass=1 kivo=0 test=0 "
             "alive=0",
             {"*IDN?"}},
        };
    }();
    return cases;
}

// Puts the case's personality into an instrument's state.
void Prepare(const SimCase& c, SimState& s) {
    ASSERT_TRUE(ApplySimPersonality(QLatin1String(c.personality), s));
    s.headerMode = c.header;
    if (c.tweak)
        c.tweak(s);
}

// Checks what device ended with; received gives the commands the instrument got (once they are all in),
// header its header mode afterwards.
void Check(const SimCase& c, CDevice& device, const std::function<QStringList()>& received,
           const std::function<SimHeaderMode()>& header) {
    EXPECT_EQ(Text(Identity(device)), c.identity);
    EXPECT_EQ(Text(received()), Text(c.commands));
    EXPECT_EQ(device.GetTimeout(), 10.0f);
    // The instrument is left in the header mode it had, except that a Kivo instrument's automation
    // queries turn the headers off.
    const bool kivo = device.ModelFamily == FAMILY_KIVO && device.IsKivoScope;
    if (device.Alive && !kivo) {
        EXPECT_EQ(static_cast<int>(header()), static_cast<int>(c.header));
    }
}

// Identifies device as the callers do, starting from a stale identity.
void Identify(const SimCase& c, CDevice& device) {
    device.ModelFamily = c.familyBefore;
    device.Model = device.SerialNumber = QStringLiteral("stale");
    device.Alive = 1;
    device.Identify(0, 1.0f, 0);
}

TEST(IdentifySim, PersonalitiesOverRolp) {
    for (const SimCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SimInstance sim;
        ASSERT_TRUE(sim.Start());
        sim.Instrument().Update([&](SimState& s) { Prepare(c, s); });
        CNetworkDevice device(BUS_NET, sim.Address(), QString());
        Identify(c, device);
        Check(
            c, device, [&] { return ReceivedCommands(sim, c.commands.size()); },
            [&] { return sim.Instrument().State().headerMode; });
    }
}

// The same instruments on board 0 of the simulated GPIB bus, which the fake GPIB library serves.
TEST(IdentifySim, PersonalitiesOverGpib) {
    FakeBusLibrary<SimGpibControl> bus("libgpib.so.0", "qvsim_gpib_control");
    ASSERT_TRUE(bus);
    GpibLibrary::Reset();
    qputenv("QUORVEX_GPIB_LIBRARY", bus.Path().toLocal8Bit());
    FakeClock clock; // the settle time before the first query
    for (const SimCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        bus->Reset();
        bus->AddInstrument(0, 9);
        bus->UpdateInstrument(0, 9, [&](SimState& s) { Prepare(c, s); });
        CGpibDevice device(BUS_GPIB0, QStringLiteral("9"));
        Identify(c, device);
        Check(
            c, device, [&] { return bus->Commands(0, 9); },
            [&] { return bus->InstrumentState(0, 9).headerMode; });
        EXPECT_TRUE(bus->Calls().contains(QStringLiteral("DevClear(0,9)")));
    }
    GpibLibrary::Reset();
    qunsetenv("QUORVEX_GPIB_LIBRARY");
}

// The same instruments behind the fake VISA library (VXI-11).
TEST(IdentifySim, PersonalitiesOverVisa) {
    FakeBusLibrary<SimVisaControl> visa("libvisa.so", "qvsim_visa_control");
    ASSERT_TRUE(visa);
    VisaLibrary::Reset();
    qputenv("QUORVEX_VISA_LIBRARY", visa.Path().toLocal8Bit());
    const QString address = QStringLiteral("10.0.0.9");
    for (const SimCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        visa->Reset();
        visa->AddInstrument(address);
        visa->UpdateInstrument(address, [&](SimState& s) { Prepare(c, s); });
        CVisaDevice device(BUS_NET_VXI11, address, QString());
        Identify(c, device);
        Check(
            c, device, [&] { return visa->Commands(address); },
            [&] { return visa->InstrumentState(address).headerMode; });
    }
    VisaLibrary::Reset();
    qunsetenv("QUORVEX_VISA_LIBRARY");
}

// The same instruments on a serial line (a pseudo-terminal standing in for COM5).
TEST(IdentifySim, PersonalitiesOverRs232) {
    for (const SimCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SimInstrument instrument;
        SimTranscript transcript;
        SerialTransport transport{instrument, transcript};
        ASSERT_TRUE(transport.Start());
        qputenv("QUORVEX_COM5", transport.SlavePath().toLocal8Bit());
        instrument.Update([&](SimState& s) { Prepare(c, s); });
        // A serial read that times out still succeeds with nothing read, so a silent instrument is tried
        // with the older identification queries too; and the line's own set-up command comes first.
        SimCase serial = c;
        // The empty answer to the last of them names the model "Unknown".
        const QByteArray silentIdentity = QByteArray("Unknown") + c.identity;
        if (QLatin1String(c.personality) == QLatin1String("silent")) {
            serial.commands << "CLR"
                            << "ID?"
                            << "SF11,QU";
            serial.identity = silentIdentity.constData();
        }
        serial.commands.prepend("COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\"");
        {
            CSerialDevice device(BUS_RS232, QStringLiteral("5"), QString());
            ASSERT_TRUE(device.IsOpen());
            Identify(serial, device);
            Check(
                serial, device,
                [&] {
                    for (int i = 0; i < 300 && transcript.Commands().size() < serial.commands.size(); ++i)
                        QThread::msleep(10);
                    return transcript.Commands();
                },
                [&] { return instrument.State().headerMode; });
        }
        qunsetenv("QUORVEX_COM5");
    }
}

// An "*IDN?" answer that stops coming after ten bytes ends the read at the time-out with those bytes:
// they are not the instrument's identity, and nothing more is asked.
TEST(IdentifySim, ReplyCutShortByTheTimeoutLeavesNoIdentity) {
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Update([](SimState& s) {
        ApplySimPersonality(QStringLiteral("classic"), s);
        s.headerMode = SimHeaderMode::Off; // the ten bytes are "VELMAR,R84"
    });
    sim.Server().InjectFault(RolpFault::StallPayload, 10);
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.Model = device.SerialNumber = QStringLiteral("stale");
    device.Alive = 1;
    device.Identify(0, 1.0f, 0);
    EXPECT_EQ(Text(Identity(device)),
              " sn= fw=/0 family=-1 options= build=-1 memory=0/0/0 channels=4 color=0 "
              "mass=1 kivo=0 test=0 alive=0");
    EXPECT_EQ(device.GetTimeout(), 10.0f);
    EXPECT_EQ(Text(ReceivedCommands(sim, 1)), Text(QStringList{"*IDN?"}));
}

TEST(IdentifySim, KivoAutomationValues) {
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Update([](SimState& s) {
        ApplySimPersonality(QStringLiteral("kivo"), s);
        s.headerMode = SimHeaderMode::Off;
    });
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.Identify(0, 1.0f, 0);
    EXPECT_EQ(device.FirmwareVersion, QStringLiteral("9.4.0"));
    EXPECT_EQ(Text(KivoValues(device)),
              "family=brightline\\n host=BR640-LAB counts=4/4/8/4/2 math=F1=Sum,F2=F2,F3=Spectrum,F4=F4");
}

} // namespace
