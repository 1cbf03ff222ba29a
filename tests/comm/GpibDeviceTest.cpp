// The GPIB device end to end against the simulated bus of the fake GPIB library: binding and its
// failures, board set-up, time-out codes, text and chunked binary transfers, remote and local, polls,
// device clear, bus errors, and the dialog hook.
#include "comm/GpibDevice.h"
#include "comm/GpibLibrary.h"
#include "sim/core/SimGpibBus.h"
#include "support/ScriptedBusDialogs.h"
#include "support/ScriptedPrompter.h"

#include "FakeBusLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Use attaches its instrument here; the device constructors and the expected call strings spell
// the same address as a literal 5, so a change has to reach them too.
constexpr int kAddress = 5;

// SetUp binds the complete fake library for each test; a test that needs another one calls Use
// again before it constructs a device.
class GpibDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { Use("libgpib.so.0"); }
    // The program's binding is reset before the test's own handle on the library is unloaded, and
    // the variable is removed so that a later test in the process does not inherit the path.
    void TearDown() override {
        GpibLibrary::Reset();
        bus.reset();
        qunsetenv("QUORVEX_GPIB_LIBRARY");
    }

    // Points the loader at one of the fake libraries, with an instrument at address 5 of board 0.
    void Use(const char* file) {
        // Use also runs in the middle of a test, after SetUp, so it first lets go of the previous
        // library in the same order as TearDown.
        GpibLibrary::Reset();
        bus.reset();
        bus.emplace(file, "qvsim_gpib_control");
        // A failed load is recorded by FakeBusLibrary as a non-fatal failure and leaves its
        // control null. This fatal check makes gtest skip the test body when SetUp fails, before
        // Bus() is dereferenced.
        ASSERT_TRUE(*bus);
        // Must be set before a test constructs a CGpibDevice, whose constructor already sets up
        // the board through the library.
        qputenv("QUORVEX_GPIB_LIBRARY", bus->Path().toLocal8Bit());
        (*bus)->AddInstrument(0, kAddress);
    }
    // The pointer belongs to the loaded library, so one kept from before a further call of Use is
    // stale.
    SimGpibControl* Bus() { return bus->operator->(); }

    // A reply read with ReadString, cut at its zero byte.
    static QByteArray Read(CDevice& device, int max) {
        // One byte more than max, for the zero byte that ReadString adds. The 'x' fill makes a
        // missing terminator show as extra text, which a zero-filled buffer would hide.
        std::vector<char> buffer(static_cast<size_t>(max) + 1, 'x');
        EXPECT_EQ(device.ReadString(buffer.data(), max), 1);
        return QByteArray(buffer.data());
    }

    // Collects the messages raised while binding, so that a test can tell a reported failure from
    // a silent one.
    ScriptedPrompter prompter;
    // Optional because a FakeBusLibrary is tied to one file at construction; changing the library
    // means destroying it and building another.
    std::optional<FakeBusLibrary<SimGpibControl>> bus;
};

// A time between two codes goes to the longer one: 2.5 s lies between the rows for 1 s (code 11)
// and 10 s (code 13) and gets 12.
TEST_F(GpibDeviceTest, TimeoutCodes) {
    struct Case {
        float seconds;
        int code;
    };
    const Case cases[] = {
        {0.0f, 0},
        {10e-6f, 1},
        {0.001f, 5},
        {0.002f, 6},
        {0.3f, 10},
        {1.0f, 11},
        {2.5f, 12},
        {10.0f, 13},
        {1000.0f, 17},
        // Longer than the longest code: the longest, never a shorter one.
        {1000.5f, 17},
        {2000.0f, 17},
        {1e9f, 17},
    };
    // One device serves all the rows, so the previous value that SetTimeout returns is the time of
    // the row before.
    CGpibDevice device(BUS_GPIB0, "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CGpibDevice::TimeoutCode(c.seconds), c.code);
        Bus()->ClearCalls();
        const float previous = device.GetTimeout();
        EXPECT_EQ(device.SetTimeout(c.seconds), previous);
        // The device keeps the requested time, not the rounded one: after 2000 s it still answers
        // 2000, although the bus was given code 17.
        EXPECT_EQ(device.GetTimeout(), c.seconds);
        EXPECT_EQ(Bus()->Calls(), QStringList{QStringLiteral("ibtmo(0,%1)").arg(c.code)});
        EXPECT_EQ(Bus()->TimeoutCode(0), c.code);
    }
}

TEST_F(GpibDeviceTest, QueryAndReplyEndToEnd) {
    CGpibDevice device(BUS_GPIB0, "5");
    // Drops the calls that the constructor made to set up the board, so that the list below starts
    // with the query.
    Bus()->ClearCalls();
    EXPECT_EQ(device.GetAddressString(), "5");
    EXPECT_EQ(device.Init(), 1);
    ASSERT_EQ(device.WriteString("*IDN?"), 1);
    EXPECT_EQ(Read(device, 255), "VELMAR,DX424,DX42400123,8.6.0\n");
    // The starting values differ from the expected ones, so a GetStatus that left them untouched
    // would fail the checks.
    int status = 0, error = -1, count = 0;
    EXPECT_EQ(device.GetStatus(&status, &error, &count), 1);
    EXPECT_TRUE(status & IBSTA_END);
    EXPECT_FALSE(status & IBSTA_ERR);
    EXPECT_EQ(error, 0);
    // 29 characters of text and the line feed; the zero byte added by ReadString is not counted.
    EXPECT_EQ(count, 30);
    // WaitForOPC is a query of its own, which accounts for the second Send and Receive below.
    EXPECT_EQ(device.WaitForOPC(), 1);
    EXPECT_EQ(Bus()->Calls(), (QStringList{"Send(0,5,\"*IDN?\",NLend)", "Receive(0,5,255,STOPend)",
                                           "Send(0,5,\"*OPC?\",NLend)", "Receive(0,5,79,STOPend)"}));
    EXPECT_EQ(Bus()->Commands(0, kAddress), (QStringList{"*IDN?", "*OPC?"}));
}

TEST_F(GpibDeviceTest, ShortReadsCarryOnAndLinesStopAtLineFeed) {
    CGpibDevice device(BUS_GPIB0, "5");
    // The line feed inside the reply makes two lines of one message. With the line feed that the
    // instrument appends, 31 bytes are waiting.
    Bus()->UpdateInstrument(0, kAddress, [](SimState& s) { s.idn = "VELMAR,MODEL,SERIAL,1.0\nSECOND"; });
    device.WriteString("*IDN?");
    // At most max bytes, then a zero byte; the rest stays for the next read.
    EXPECT_EQ(Read(device, 10), "VELMAR,MOD");
    int status = 0, error = 0, count = 0;
    device.GetStatus(&status, &error, &count);
    EXPECT_EQ(count, 10);
    // The read ended because max was reached, with 21 of the 31 bytes still to come.
    EXPECT_FALSE(status & IBSTA_END);

    char line[64];
    std::fill(std::begin(line), std::end(line), 'x');
    EXPECT_EQ(device.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "EL,SERIAL,1.0\n");
    EXPECT_EQ(Read(device, 63), "SECOND\n");
}

// Checks how a long block is split, which chunk carries the end of the message, and how the
// callback follows or stops the transfer.
TEST_F(GpibDeviceTest, ChunkedBinaryWriteWithProgress) {
    CGpibDevice device(BUS_GPIB0, "5");
    QList<int> progress;
    device.SetProgressCallback([&](int done, int total) {
        EXPECT_EQ(total, -1);
        progress << done;
        return 0;
    });
    // Two full chunks of 32768 bytes and a remainder of 4464.
    const QByteArray data(70000, 'A');
    for (bool end : {true, false}) {
        SCOPED_TRACE(end);
        Bus()->ClearCalls();
        progress.clear();
        EXPECT_EQ(end ? device.WriteBinary(data.constData(), 70000)
                      : device.WriteBinaryNOEOI(data.constData(), 70000),
                  1);
        // Only the last chunk may signal the end: the earlier ones go out with NULLend so that the
        // instrument takes all three as one message. WriteBinaryNOEOI leaves the message open even
        // after the last.
        const char* last = end ? "DABend" : "NULLend";
        EXPECT_EQ(Bus()->Calls(),
                  (QStringList{"Send(0,5,<32768 bytes>,NULLend)", "Send(0,5,<32768 bytes>,NULLend)",
                               QStringLiteral("Send(0,5,<4464 bytes>,%1)").arg(last)}));
        EXPECT_EQ(progress, (QList<int>{32768, 65536, 70000}));
    }

    // A nonzero answer of the callback cancels the rest and fails the write with ERR.
    Bus()->ClearCalls();
    // The callback is asked after a chunk has gone out, so the first 32768 bytes are already on
    // the bus when the cancel takes effect.
    device.SetProgressCallback([](int, int) { return 1; });
    EXPECT_EQ(device.WriteBinary(data.constData(), 70000), 0);
    EXPECT_EQ(Bus()->Calls(), QStringList{"Send(0,5,<32768 bytes>,NULLend)"});
    int status = 0, error = 0, count = 0;
    device.GetStatus(&status, &error, &count);
    EXPECT_TRUE(status & IBSTA_ERR);
}

TEST_F(GpibDeviceTest, BinaryReadInChunksStopsAtEnd) {
    CGpibDevice device(BUS_GPIB0, "5");
    const QByteArray image = QByteArray(25000, 'i') + "\n";
    // The instrument appends the line feed itself, so the text is set without it and the reply is
    // again the 25001 bytes of image.
    Bus()->UpdateInstrument(0, kAddress, [&](SimState& s) { s.idn = image.left(25000); });
    device.WriteString("*IDN?");
    Bus()->ClearCalls();
    QList<int> progress;
    device.SetProgressCallback([&](int done, int) {
        progress << done;
        return 0;
    });
    std::vector<char> buffer(40000);
    // The reply ends (END) before the buffer is full: the bytes read so far.
    EXPECT_EQ(device.ReadBinary(buffer.data(), 40000), 25001);
    EXPECT_EQ(QByteArray(buffer.data(), 25001), image);
    EXPECT_EQ(Bus()->Calls(), (QStringList{"Receive(0,5,10240,STOPend)", "Receive(0,5,10240,STOPend)",
                                           "Receive(0,5,10240,STOPend)"}));
    // The third chunk, 4521 bytes, brings END and is not reported, whereas a write also reports
    // its last chunk.
    EXPECT_EQ(progress, (QList<int>{10240, 20480}));
    int status = 0, error = 0, count = 0;
    device.GetStatus(&status, &error, &count);
    // The count covers the whole read, not just the last Receive.
    EXPECT_EQ(count, 25001);

    // A buffer that fills exactly ends the read without END; a cancel gives 0.
    device.WriteString("*IDN?");
    // This leaves 14761 bytes waiting, more than one chunk, so the next read gets a first chunk
    // without END and reaches the cancelling callback.
    EXPECT_EQ(device.ReadBinary(buffer.data(), 10240), 10240);
    device.SetProgressCallback([](int, int) { return 1; });
    EXPECT_EQ(device.ReadBinary(buffer.data(), 40000), 0);
    device.GetStatus(&status, &error, &count);
    EXPECT_TRUE(status & IBSTA_ERR);
    EXPECT_EQ(count, 0);
}

TEST_F(GpibDeviceTest, BoardIsSetUpOncePerProcess) {
    // The length has to be in place before the first device is constructed, because the
    // constructor reads it and passes the 3 on to ibconfig.
    Bus()->SetCableLength(1, 3);
    Bus()->AddInstrument(1, 7);
    CGpibDevice first(BUS_GPIB1, "7");
    const QStringList setUp = {"ibask(1,0x1f)", "ibconfig(1,0x1f,3)", "SendIFC(1)", "ibask(1,0x1f)",
                               "SendCmds(1,1F 63)"};
    EXPECT_EQ(Bus()->Calls(), setUp);
    // The second selection of the board only repeats its high-speed configuration.
    Bus()->ClearCalls();
    // No SendIFC this time: an interface clear would disturb devices already in use on the board.
    CGpibDevice second(BUS_GPIB1, "7");
    EXPECT_EQ(Bus()->Calls(), (QStringList{"ibask(1,0x1f)", "SendCmds(1,1F 63)"}));
    Bus()->ClearCalls();
    EXPECT_EQ(second.IsPresent(), 1);
    EXPECT_EQ(Bus()->Calls(), QStringList{"FindLstn(1,[7],1)"});
}

TEST_F(GpibDeviceTest, RemoteLocalPresenceAndPoll) {
    Bus()->AddInstrument(0, 6);
    CGpibDevice device(BUS_GPIB0, "5");
    CGpibDevice other(BUS_GPIB0, "6");
    EXPECT_EQ(device.Remote(), 1);
    EXPECT_EQ(other.Remote(), 1);
    EXPECT_TRUE(Bus()->InstrumentState(0, 5).remote);
    // Local affects the one instrument; LocalAll releases REN for everyone on the board.
    EXPECT_EQ(device.Local(), 1);
    EXPECT_FALSE(Bus()->InstrumentState(0, 5).remote);
    EXPECT_TRUE(Bus()->InstrumentState(0, 6).remote);
    EXPECT_EQ(device.LocalAll(), 1);
    EXPECT_FALSE(Bus()->InstrumentState(0, 6).remote);
    EXPECT_FALSE(Bus()->RemoteEnable(0));

    // Presence is a listener test: nothing reaches the instrument.
    EXPECT_EQ(device.IsPresent(), 1);
    EXPECT_EQ(CGpibDevice(BUS_GPIB0, "9").IsPresent(), 0);
    EXPECT_TRUE(Bus()->Commands(0, 5).isEmpty());

    Bus()->UpdateInstrument(0, 5, [](SimState& s) { s.statusByte = 0x50; });
    // The nines show that the poll writes the whole array: the status byte comes first and the
    // unused places are zeroed.
    unsigned short results[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(device.SerialPoll(results), 1);
    EXPECT_EQ(results[0], 0x50);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[4], 0);
    EXPECT_EQ(CGpibDevice(BUS_GPIB0, "9").SerialPoll(results), 0);
}

TEST_F(GpibDeviceTest, DeviceClearDropsThePendingReply) {
    CGpibDevice device(BUS_GPIB0, "5");
    device.WriteString("*IDN?");
    device.DeviceClear(1);
    // Left uninitialised, so the empty string below shows that a failed read still writes its
    // terminator.
    char buffer[64];
    EXPECT_EQ(device.ReadString(buffer, 63), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(Bus()->Calls().contains("DevClear(0,5)"));
}

TEST_F(GpibDeviceTest, BusErrorsShowInTheStatus) {
    CGpibDevice device(BUS_GPIB0, "5");
    struct Case {
        const char* what;
        std::function<int()> operation;
        int status;
        int error;
    };
    // The rows share one device and run in order. The last one removes the instrument, so it has
    // to stay last, and the presence check after the loop relies on it.
    const Case cases[] = {
        // Nothing to read: the read runs into the board's time-out.
        {"read without a query",
         [&] {
             char b[16];
             return device.ReadString(b, 15);
         },
         IBSTA_ERR | IBSTA_TIMO, 6},
        {"send that times out",
         [&] {
             Bus()->FailNextSend(0, kAddress);
             return device.WriteString("*IDN?");
         },
         IBSTA_ERR | IBSTA_TIMO, 6},
        // A pulled cable: no listener at the address.
        {"send with no listener",
         [&] {
             Bus()->RemoveInstrument(0, kAddress);
             return device.WriteString("*IDN?");
         },
         IBSTA_ERR, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.operation(), 0);
        int status = 0, error = 0, count = -1;
        device.GetStatus(&status, &error, &count);
        // Other status bits may be set as well; just the error and time-out bits are compared.
        EXPECT_EQ(status & (IBSTA_ERR | IBSTA_TIMO), c.status);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(device.IsPresent(), 0);
}

TEST_F(GpibDeviceTest, MissingLibraryFailsQuietly) {
    // Drops the binding made since SetUp, so that the next device looks for the library at the new
    // path. The fake stays loaded through bus, which lets the test prove that nothing reached it.
    GpibLibrary::Reset();
    qputenv("QUORVEX_GPIB_LIBRARY", QUORVEX_LIB_DIR "/no-such-gpib-library.so");
    CGpibDevice device(BUS_GPIB0, "5");
    char buffer[16] = "";
    unsigned short results[5];
    EXPECT_EQ(device.WriteString("*IDN?"), 0);
    EXPECT_EQ(device.ReadString(buffer, 15), 0);
    EXPECT_EQ(device.IsPresent(), 0);
    EXPECT_EQ(device.Remote(), 0);
    EXPECT_EQ(device.SerialPoll(results), 0);
    int status = -1, error = -1, count = -1;
    EXPECT_EQ(device.GetStatus(&status, &error, &count), 1);
    // Zero only if all three values are zero, so one check covers them.
    EXPECT_EQ(status | error | count, 0);
    EXPECT_FALSE(GpibLibrary::IsBound());
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_TRUE(Bus()->Calls().isEmpty());
}

TEST_F(GpibDeviceTest, MissingRequiredEntryPointIsReportedAtEachAttempt) {
    Use("libgpib-incomplete.so.0");
    CGpibDevice device(BUS_GPIB0, "5");
    EXPECT_EQ(device.WriteString("*IDN?"), 0);
    EXPECT_EQ(device.IsPresent(), 0);
    ASSERT_EQ(prompter.Prompts().size(), 3); // the board set-up, then each operation tries again
    for (const auto& p : prompter.Prompts()) {
        EXPECT_EQ(p.text, "One or more proc address calls failed\n");
        EXPECT_EQ(p.caption, "GPIB.DLL");
    }
    // An incomplete library is not bound at all, so even the entry points it does have are not
    // called.
    EXPECT_FALSE(GpibLibrary::IsBound());
    EXPECT_TRUE(Bus()->Calls().isEmpty());
    EXPECT_EQ(GpibLibrary::Status(), 0);
}

TEST_F(GpibDeviceTest, OptionalEntryPointsThatAreMissingAreNeverCalled) {
    Use("libgpib-required-only.so.0");
    CGpibDevice device(BUS_GPIB0, "5");
    EXPECT_TRUE(GpibLibrary::IsBound());
    EXPECT_TRUE(prompter.Texts().isEmpty());
    // Without ibask and ibconfig there is no high-speed set-up; the interface clear still goes out.
    EXPECT_EQ(Bus()->Calls(), QStringList{"SendIFC(0)"});
    Bus()->ClearCalls();

    // The device remembers its time-out without help from the library: it starts at 10 s and takes
    // the new value although no ibtmo goes out.
    EXPECT_EQ(device.SetTimeout(3.0f), 10.0f);
    EXPECT_EQ(device.GetTimeout(), 3.0f);
    unsigned short results[5];
    EXPECT_EQ(device.Remote(), 0);
    EXPECT_EQ(device.Local(), 0);
    EXPECT_EQ(device.LocalAll(), 0);
    EXPECT_EQ(device.SerialPoll(results), 0);
    EXPECT_EQ(device.SendCommandBytes("\x3F", 1), 0);
    EXPECT_TRUE(Bus()->Calls().isEmpty());

    // The transfers need only required entry points.
    ASSERT_EQ(device.WriteString("*IDN?"), 1);
    EXPECT_EQ(Read(device, 255), "VELMAR,DX424,DX42400123,8.6.0\n");
    EXPECT_EQ(device.IsPresent(), 1);
}

TEST_F(GpibDeviceTest, DeviceWithoutABoardNeverReachesTheLibrary) {
    CGpibDevice device(BUS_INVALID, "5");
    Bus()->ClearCalls();
    char buffer[16];
    EXPECT_EQ(device.Board(), -1);
    EXPECT_EQ(device.WriteString("*IDN?"), 0);
    EXPECT_EQ(device.ReadString(buffer, 15), 0);
    EXPECT_EQ(device.IsPresent(), 0);
    // Neither call has a result checked here; the empty call list is what shows that they stopped
    // short of the library.
    device.SetTimeout(1.0f);
    device.DeviceClear(0);
    EXPECT_TRUE(Bus()->Calls().isEmpty());
}

TEST_F(GpibDeviceTest, ConfigureThroughTheDialogHook) {
    // A second instrument at the address the dialog will choose, so that the presence check proves
    // the device really moved there.
    Bus()->AddInstrument(2, 12);
    CGpibDevice device(BUS_GPIB0, "5");
    GpibDeviceSettings shown;
    ScriptedBusDialogs dialogs;
    dialogs.gpib = [&](GpibDeviceSettings& s) {
        // Copied before the edit, so shown holds the settings that the device offered to the
        // dialog.
        shown = s;
        s.Board = 2;
        s.Address = 12;
        return true;
    };
    EXPECT_EQ(device.Configure(), 1);
    EXPECT_EQ(shown.Board, 0);
    EXPECT_EQ(shown.Address, 5);
    EXPECT_EQ(device.GetDeviceBus(), BUS_GPIB2);
    EXPECT_EQ(device.GetAddressString(), "12");
    EXPECT_EQ(device.IsPresent(), 1);

    // A dialog that is cancelled after an edit: the changed board must be dropped, leaving the
    // device at board 2, address 12.
    dialogs.gpib = [](GpibDeviceSettings& s) {
        s.Board = 3;
        return false;
    };
    EXPECT_EQ(device.Configure(), 0);
    EXPECT_EQ(device.GetDeviceBus(), BUS_GPIB2);
    EXPECT_EQ(device.GetAddressString(), "12");
}

} // namespace
