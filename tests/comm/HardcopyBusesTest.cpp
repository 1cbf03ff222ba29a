// The screen image over the buses other than the network: GPIB and VXI-11 through the fake bus
// libraries, RS-232 on a pseudo-terminal. Each prints to its own port, with its own time-out, and the
// image arrives whole: decoded, it holds every pixel the instrument drew.
#include "comm/GpibDevice.h"
#include "comm/GpibLibrary.h"
#include "comm/ScopeDevice.h"
#include "comm/SerialDevice.h"
#include "comm/VisaDevice.h"
#include "comm/VisaLibrary.h"
#include "display/DisplayImageSteps.h"
#include "display/ScreenImage.h"
#include "sim/core/SerialTransport.h"
#include "sim/core/SimGpibBus.h"
#include "sim/core/SimVisaBus.h"
#include "support/ScriptedPrompter.h"

#include "FakeBusLibrary.h"
#include "ScreenCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the compression probe and the hard copy on device; the print command the instrument received
// must be printCommand.
void FetchAndCheck(CDevice& device, const std::function<QStringList()>& commands, const QString& printCommand,
                   const SimScreenSpec& screen) {
    device.ModelFamily = FAMILY_CLASSIC;
    device.Model = QStringLiteral("DX424");
    const float before = device.GetTimeout();
    CScopeDevice scope(&device);
    ASSERT_EQ(scope.ScopeSupportsCompressedBitmap(), TRUE);
    QByteArray image;
    ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMPCOMP", 1), TRUE);
    EXPECT_EQ(device.GetTimeout(), before);
    ScreenImage raw;
    ASSERT_EQ(DecodeCompressedBMP(image, raw), TRUE);
    EXPECT_EQ(WrongScreenPixels(raw, screen), 0);
    EXPECT_TRUE(commands().contains(printCommand)) << qPrintable(commands().join(" | "));
}

const SimScreenSpec kScreen{640, 480, 8, false};

TEST(HardcopyBuses, Gpib) {
    ScriptedPrompter prompter;
    GpibLibrary::Reset();
    FakeBusLibrary<SimGpibControl> bus("libgpib.so.0", "qvsim_gpib_control");
    ASSERT_TRUE(bus);
    qputenv("QUORVEX_GPIB_LIBRARY", bus.Path().toLocal8Bit());
    bus->AddInstrument(1, 7);
    bus->UpdateInstrument(1, 7, [](SimState& s) { s.hardcopy.screen = kScreen; });
    {
        CGpibDevice device(BUS_GPIB1, "7");
        FetchAndCheck(
            device, [&] { return bus->Commands(1, 7); },
            "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,GPIB;SCDP", kScreen);
    }
    EXPECT_EQ(bus->InstrumentState(1, 7).hardcopy.prints, 1);
    GpibLibrary::Reset();
    qunsetenv("QUORVEX_GPIB_LIBRARY");
}

TEST(HardcopyBuses, Visa) {
    ScriptedPrompter prompter;
    VisaLibrary::Reset();
    FakeBusLibrary<SimVisaControl> visa("libvisa.so", "qvsim_visa_control");
    ASSERT_TRUE(visa);
    qputenv("QUORVEX_VISA_LIBRARY", visa.Path().toLocal8Bit());
    const QString address = QStringLiteral("10.0.0.9");
    visa->AddInstrument(address);
    visa->UpdateInstrument(address, [](SimState& s) { s.hardcopy.screen = kScreen; });
    {
        CVisaDevice device(BUS_NET_VXI11, address, QString());
        FetchAndCheck(
            device, [&] { return visa->Commands(address); },
            "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,GPIB;SCDP", kScreen);
    }
    VisaLibrary::Reset();
    qunsetenv("QUORVEX_VISA_LIBRARY");
}

TEST(HardcopyBuses, Rs232) {
    ScriptedPrompter prompter;
    SimInstrument instrument;
    SimTranscript transcript;
    SerialTransport transport{instrument, transcript};
    ASSERT_TRUE(transport.Start());
    qputenv("QUORVEX_COM4", transport.SlavePath().toLocal8Bit());
    const SimScreenSpec small{320, 240, 8, false}; // the line is slow; a smaller screen keeps the test short
    instrument.Update([&](SimState& s) { s.hardcopy.screen = small; });
    {
        CSerialDevice device(BUS_RS232, "4", "");
        ASSERT_TRUE(device.IsOpen());
        FetchAndCheck(
            device, [&] { return transcript.Commands(); },
            "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,RS;SCDP", small);
    }
    qunsetenv("QUORVEX_COM4");
}

} // namespace
