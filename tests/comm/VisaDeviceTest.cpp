// The VISA device end to end against the simulated instruments of the fake VISA library: the calls a
// query makes, short reads, time-outs, session counting through failed connects and lost connections,
// a missing library, the dialog hook, and the trace labels of its steps.
#include "comm/VisaDevice.h"
#include "comm/TraceTool.h"
#include "comm/VisaLibrary.h"
#include "sim/core/SimVisaBus.h"
#include "support/ScriptedBusDialogs.h"
#include "support/ScriptedPrompter.h"

#include "FakeBusLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// SetUp puts one simulated instrument at this address; a test that needs an unreachable device
// picks an address that was not added.
const QString kAddress = QStringLiteral("10.0.0.5");

// Gives each test a freshly loaded fake library with one instrument on it. The device under test
// finds that library through the environment variable, so SetUp keeps an order: reset VisaLibrary,
// load the fake, then point the variable at its file.
class VisaDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        VisaLibrary::Reset();
        visa.emplace("libvisa.so", "qvsim_visa_control");
        // A fatal failure here makes gtest skip the test body but still run TearDown, so no test
        // runs against a fake that did not load.
        ASSERT_TRUE(*visa);
        qputenv("QUORVEX_VISA_LIBRARY", visa->Path().toLocal8Bit());
        Visa()->AddInstrument(kAddress);
    }
    void TearDown() override {
        // VisaLibrary is reset while the fixture still holds the fake library. Unsetting the
        // variable keeps this path from tests that run later in the same process.
        VisaLibrary::Reset();
        visa.reset();
        qunsetenv("QUORVEX_VISA_LIBRARY");
    }
    // The arrow on the optional reaches the FakeBusLibrary, whose own arrow operator yields the
    // control object. The optional must hold a value, as it does between SetUp and TearDown.
    SimVisaControl* Visa() { return visa->operator->(); }

    // The buffer is one byte longer than max and starts zeroed, so a reply that fills it is still
    // terminated. The result ends at the first zero byte, which suits text replies but not binary
    // data.
    static QByteArray Read(CDevice& device, int max = 255) {
        std::vector<char> buffer(static_cast<size_t>(max) + 1, '\0');
        EXPECT_EQ(device.ReadString(buffer.data(), max), 1);
        return QByteArray(buffer.data());
    }
    static DeviceStatus Status(CDevice& device) {
        DeviceStatus s;
        EXPECT_EQ(device.GetStatus(&s.ibsta, &s.iberr, &s.ibcnt), 1);
        return s;
    }

    ScriptedPrompter prompter;
    std::optional<FakeBusLibrary<SimVisaControl>> visa;
};

TEST_F(VisaDeviceTest, QueryEndToEnd) {
    CVisaDevice device(BUS_NET_VXI11, kAddress, "ignored");
    EXPECT_EQ(device.GetAddressString(), kAddress);
    EXPECT_EQ(Visa()->OpenSessions(), 0); // nothing is opened before the first operation
    ASSERT_EQ(device.WriteString("*IDN?"), 1);
    EXPECT_EQ(Read(device), "VELMAR,DX424,DX42400123,8.6.0\n");
    // The status is taken before WaitForOPC, which makes a write and a read of its own.
    const DeviceStatus s = Status(device);
    EXPECT_EQ(s.ibsta, IBSTA_END);
    EXPECT_EQ(s.iberr, 0);
    // The count includes the line feed: 29 characters of identification and one more.
    EXPECT_EQ(s.ibcnt, 30);
    EXPECT_EQ(device.WaitForOPC(), 1);
    // The first write opens the connection with three calls and a 5000 ms time-out. After that
    // each write switches END on before it sends, and each read sets its own 10000 ms. WaitForOPC
    // uses the same session, so no second open appears.
    EXPECT_EQ(Visa()->Calls(), (QStringList{
                                   "viOpenDefaultRM",
                                   "viOpen(TCPIP0::10.0.0.5::INSTR)",
                                   "viSetAttribute(TMO_VALUE,5000)",
                                   "viSetAttribute(SEND_END_EN,1)",
                                   "viWrite(\"*IDN?\")",
                                   "viSetAttribute(TMO_VALUE,10000)",
                                   "viRead(255)",
                                   "viSetAttribute(SEND_END_EN,1)",
                                   "viWrite(\"*OPC?\")",
                                   "viSetAttribute(TMO_VALUE,10000)",
                                   "viRead(80)",
                               }));
    EXPECT_EQ(Visa()->Commands(kAddress), (QStringList{"*IDN?", "*OPC?"}));
    // The resource manager and the instrument count as one session each, so a connected device
    // holds two.
    EXPECT_EQ(Visa()->OpenSessions(), 2);
    device.Disconnect();
    EXPECT_EQ(Visa()->OpenSessions(), 0);
    EXPECT_FALSE(device.IsConnected());
}

TEST_F(VisaDeviceTest, ResourceNames) {
    EXPECT_EQ(CVisaDevice::ResourceName("192.168.0.5"), "TCPIP0::192.168.0.5::INSTR");
    EXPECT_EQ(CVisaDevice::ResourceName("scope.lab"), "TCPIP0::scope.lab::INSTR");
    const QString longName(300, QLatin1Char('a'));
    EXPECT_EQ(CVisaDevice(BUS_NET_VXI11, longName, "").GetAddressString(), longName.left(254));
}

// The 30-byte reply is taken in three parts of ten bytes, the last being "123,8.6.0" and its line
// feed. END is reported only with the part that finishes the message, which is how a caller knows
// that nothing is left.
TEST_F(VisaDeviceTest, ShortBufferLeavesTheRestForTheNextRead) {
    CVisaDevice device(BUS_NET_VXI11, kAddress, "");
    device.WriteString("*IDN?");
    char buffer[11] = "";
    // On success ReadBinary gives the number of bytes, while ReadLine and ReadString give 1.
    EXPECT_EQ(device.ReadBinary(buffer, 10), 10);
    EXPECT_EQ(QByteArray(buffer, 10), "VELMAR,DX4");
    EXPECT_EQ(Status(device).ibsta, 0); // no END: the buffer was full
    EXPECT_EQ(device.ReadLine(buffer, 10), 1);
    EXPECT_EQ(QByteArray(buffer, 10), "24,DX42400");
    EXPECT_EQ(Read(device), "123,8.6.0\n");
    EXPECT_EQ(Status(device).ibsta, IBSTA_END);
}

TEST_F(VisaDeviceTest, ReadsUseTheDeviceTimeOutAndWritesKeepTheLastOne) {
    CVisaDevice device(BUS_NET_VXI11, kAddress, "");
    // The time-out is given in seconds and the previous one comes back, here the default of 10.
    // The 2.5 reaches the library as 2500 ms.
    EXPECT_EQ(device.SetTimeout(2.5f), 10.0f);
    device.WriteString("*IDN?");
    Read(device);
    // Dropping the calls of the first query leaves out the connect, so the list below shows a
    // query on an open session: its write sets no time-out and runs with the one the last read
    // set.
    Visa()->ClearCalls();
    device.WriteString("*OPC?");
    Read(device);
    EXPECT_EQ(Visa()->Calls(), (QStringList{"viSetAttribute(SEND_END_EN,1)", "viWrite(\"*OPC?\")",
                                            "viSetAttribute(TMO_VALUE,2500)", "viRead(255)"}));
}

TEST_F(VisaDeviceTest, FailedReadsAndWrites) {
    CVisaDevice device(BUS_NET_VXI11, kAddress, "");
    char buffer[64] = "";
    // Nothing to read: the read's time-out.
    EXPECT_EQ(device.ReadString(buffer, 63), 0);
    DeviceStatus s = Status(device);
    EXPECT_EQ(s.ibsta, IBSTA_ERR);
    EXPECT_EQ(s.iberr, IBERR_TRANSFER);
    EXPECT_EQ(s.ibcnt, 0);
    EXPECT_EQ(device.ReadLine(buffer, 63), 0);
    EXPECT_EQ(device.ReadBinary(buffer, 63), 0);
    // A failed write keeps the session (only a lost connection closes it).
    Visa()->FailNext("viWrite", VI_ERROR_TMO);
    EXPECT_EQ(device.WriteString("*IDN?"), 0);
    EXPECT_EQ(Status(device).ibsta, IBSTA_ERR);
    EXPECT_TRUE(device.IsConnected());
    // FailNext spoils a single call, so the same write passes now, over the session that was kept.
    EXPECT_EQ(device.WriteString("*IDN?"), 1);
}

TEST_F(VisaDeviceTest, FailedConnectsLeaveNoSessionOpen) {
    struct Case {
        const char* what;
        const char* function;
    };
    // The cases follow the order of a connect. Each one breaks a step further on, so the clean-up
    // has no session, one session or two sessions to close.
    const Case cases[] = {
        {"resource manager refused", "viOpenDefaultRM"},
        {"resource not found", "viOpen"},
        {"time-out not accepted", "viSetAttribute"},
    };
    CVisaDevice device(BUS_NET_VXI11, kAddress, "");
    // One device goes through the three cases, so each case also shows that the failure before it
    // did not block a new attempt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A connect sets the time-out before the write sets END, so the attribute that fails here
        // is still part of the connect.
        Visa()->FailNext(c.function, VI_ERROR_SYSTEM_ERROR);
        EXPECT_EQ(device.WriteString("*IDN?"), 0);
        const DeviceStatus s = Status(device);
        EXPECT_EQ(s.ibsta, IBSTA_ERR);
        EXPECT_EQ(s.iberr, IBERR_TRANSFER);
        EXPECT_FALSE(device.IsConnected());
        EXPECT_EQ(Visa()->OpenSessions(), 0);
    }
    // An address with no instrument: every retry opens and closes its own resource manager.
    CVisaDevice nowhere(BUS_NET_VXI11, "10.9.9.9", "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nowhere.WriteString("*IDN?"), 0);
    EXPECT_EQ(Visa()->OpenSessions(), 0);
    // The cases above opened none, one and two sessions; each retry one.
    EXPECT_EQ(Visa()->SessionsOpened(), 3 + 5);
    // The next operation tries again, and succeeds.
    EXPECT_EQ(device.WriteString("*IDN?"), 1);
    EXPECT_EQ(Visa()->OpenSessions(), 2);
}

TEST_F(VisaDeviceTest, LostConnectionClosesTheSessionAndTheNextOperationReconnects) {
    for (const char* step : {"write", "clear"}) {
        SCOPED_TRACE(step);
        CVisaDevice device(BUS_NET_VXI11, kAddress, "");
        ASSERT_EQ(device.WriteString("*IDN?"), 1);
        // This is a running total, unlike OpenSessions, which counts what is open now.
        // Reconnecting adds two to it: a new resource manager and a new instrument session.
        const int opened = Visa()->SessionsOpened();
        Visa()->DropConnections(kAddress);
        // The conversion makes this a comparison of text; comparing the two char pointers would
        // compare addresses.
        if (QByteArray(step) == "write") {
            EXPECT_EQ(device.WriteString("*IDN?"), 0);
        } else {
            // The failure of a clear is looked up in the status and the session count below.
            device.DeviceClear(0);
        }
        EXPECT_EQ(Status(device).ibsta, IBSTA_ERR);
        EXPECT_FALSE(device.IsConnected());
        EXPECT_EQ(Visa()->OpenSessions(), 0);
        ASSERT_EQ(device.WriteString("*IDN?"), 1);
        EXPECT_EQ(Read(device), "VELMAR,DX424,DX42400123,8.6.0\n");
        EXPECT_EQ(Visa()->SessionsOpened(), opened + 2);
    }
    // A destroyed device takes its session with it.
    EXPECT_EQ(Visa()->OpenSessions(), 0);
}

TEST_F(VisaDeviceTest, ControlOperations) {
    CVisaDevice device(BUS_NET_VXI11, kAddress, "");
    EXPECT_EQ(device.Init(), 1);
    EXPECT_EQ(device.IsPresent(), 1);
    EXPECT_EQ(device.LocalAll(), 1);
    // The three operations above succeed without touching the library, so they say nothing about
    // whether the instrument can be reached.
    EXPECT_TRUE(Visa()->Calls().isEmpty());
    EXPECT_EQ(device.Remote(), 1);
    EXPECT_EQ(device.Local(), 1);
    // Skipping three calls leaves out the connect. Remote and Local each turn END off and send an
    // empty write.
    EXPECT_EQ(Visa()->Calls().mid(3), (QStringList{"viSetAttribute(SEND_END_EN,0)", "viWrite(\"\",no END)",
                                                   "viSetAttribute(SEND_END_EN,0)", "viWrite(\"\",no END)"}));
    // The sevens make a written zero visible; an untouched array would fail the check of the first
    // entry.
    unsigned short results[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(device.SerialPoll(results), 1);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(device.SupportsBinaryTransfers(), 1);

    device.WriteString("*IDN?");
    // The reply to the query is still waiting at this point. The clear discards it, so the read
    // below finds nothing and fails.
    device.DeviceClear(1);
    EXPECT_TRUE(Visa()->Calls().contains("viClear"));
    char buffer[16];
    EXPECT_EQ(device.ReadString(buffer, 15), 0);

    // A block header goes out without END, its payload ends the message.
    Visa()->ClearCalls();
    // The argument 3 is formatted to nine digits, giving "CMD #9000000003". As no END follows, the
    // instrument takes the three payload bytes as part of the same command.
    EXPECT_EQ(device.WriteStringNOEOI("CMD #9%09d", 3), 1);
    EXPECT_EQ(device.WriteBinary("abc", 3), 1);
    EXPECT_EQ(Visa()->Commands(kAddress).last(), "CMD #9000000003abc");

    CVisaDevice unreachable(BUS_NET_VXI11, "10.1.1.1", "");
    EXPECT_EQ(unreachable.SerialPoll(results), 0);
}

TEST_F(VisaDeviceTest, WithoutAUsableLibraryEveryOperationFails) {
    // No file at all, and a file that is no VISA library (its functions are missing).
    for (const QByteArray& library :
         {QByteArray(QUORVEX_LIB_DIR "/no-such-visa.so"), QByteArray(QUORVEX_LIB_DIR "/libgpib.so.0")}) {
        SCOPED_TRACE(library.constData());
        // The reset comes before the new path is set, so that the device made below looks for its
        // library again and does not go on with the one in use.
        VisaLibrary::Reset();
        qputenv("QUORVEX_VISA_LIBRARY", library);
        CVisaDevice device(BUS_NET_VXI11, kAddress, "");
        char buffer[16];
        unsigned short results[5];
        EXPECT_EQ(device.WriteString("*IDN?"), 0);
        EXPECT_EQ(device.ReadString(buffer, 15), 0);
        EXPECT_EQ(device.SerialPoll(results), 0);
        device.DeviceClear(0);
        const DeviceStatus s = Status(device);
        EXPECT_EQ(s.ibsta, IBSTA_ERR);
        EXPECT_EQ(s.iberr, IBERR_TRANSFER);
        EXPECT_EQ(s.ibcnt, 0);
    }
    // A library that cannot be used shows up in return values and status, not as a message to the
    // user.
    EXPECT_TRUE(prompter.Texts().isEmpty());
    // The fake library is still loaded by the fixture; its empty call list shows that the
    // operations did not reach it.
    EXPECT_TRUE(Visa()->Calls().isEmpty());
}

TEST_F(VisaDeviceTest, ConfigureThroughTheDialogHook) {
    Visa()->AddInstrument("10.0.0.6");
    // The second instrument gets its own identification, so a reply tells which of the two was
    // reached.
    Visa()->UpdateInstrument("10.0.0.6", [](SimState& s) { s.idn = "VELMAR,SECOND,2,1.0"; });
    // The variant passed to the constructor decides the flag that the dialog hook receives: 1 asks
    // for the VISA form, 0 does not.
    for (uint8_t variant : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(variant);
        CVisaDevice device(BUS_NET_VXI11, kAddress, "", variant);
        device.SimDesc = "desc";
        device.WriteString("*IDN?");
        Read(device);
        NetworkDeviceSettings shown;
        bool visaDialog = false;
        ScriptedBusDialogs dialogs;
        // The hook stands for a user who edits the settings and accepts. It copies them before
        // changing them, so the checks below see what the device offered.
        dialogs.visa = [&](NetworkDeviceSettings& s, bool visa) {
            shown = s;
            visaDialog = visa;
            s.Address = "10.0.0.6";
            s.SimFamily = "family";
            return true;
        };
        EXPECT_EQ(device.Configure(), 1);
        EXPECT_EQ(visaDialog, variant != 0);
        EXPECT_EQ(shown.Address, kAddress);
        EXPECT_EQ(shown.SimDesc, "desc");
        EXPECT_EQ(device.GetAddressString(), "10.0.0.6");
        EXPECT_EQ(device.SimFamily, "family");
        // The session to the old address is gone: the next query reaches the new instrument.
        EXPECT_FALSE(device.IsConnected());
        device.WriteString("*IDN?");
        EXPECT_EQ(Read(device), "VELMAR,SECOND,2,1.0\n");

        // This time the hook edits the address but returns false, as for a cancelled dialog. The
        // edit must be thrown away and the open session kept.
        dialogs.visa = [](NetworkDeviceSettings& s, bool) {
            s.Address = "elsewhere";
            return false;
        };
        EXPECT_EQ(device.Configure(), 0);
        EXPECT_EQ(device.GetAddressString(), "10.0.0.6");
        EXPECT_TRUE(device.IsConnected());
    }
}

TEST_F(VisaDeviceTest, StepsAreTraced) {
    TraceRecorder recorder;
    // The factory is set before the device is made, because the device's trace client is created
    // along with it.
    CTraceClient::SetComponentFactory(recorder.Factory());
    {
        CVisaDevice device(BUS_NET_VXI11, kAddress, "");
        device.WriteString("*IDN?");
        Read(device);
        Visa()->FailNext("viRead", VI_ERROR_TMO);
        char buffer[16];
        device.ReadString(buffer, 15);
        // Both reads and the write enter connectToDevice, but the messages below hold "connected"
        // once: with a session open, the step has nothing to do.
        EXPECT_EQ(recorder.Labels(TRACE_EVENT_ENTER),
                  (QStringList{"CVisaDevice::sendDataToDevice", "CVisaDevice::connectToDevice",
                               "CVisaDevice::SendEndEn", "CVisaDevice::readDataFromDevice",
                               "CVisaDevice::connectToDevice", "CVisaDevice::readDataFromDevice",
                               "CVisaDevice::connectToDevice"}));
        EXPECT_EQ(
            recorder.Labels(TRACE_EVENT_MESSAGE),
            (QStringList{"CVisaDevice::connectToDevice:connected", "CVisaDevice::readDataFromDevice:read",
                         "CVisaDevice::readDataFromDevice:fail"}));
        // Every region that was entered was left, innermost first, with the device as context.
        const QList<TraceEvent> events = recorder.Events();
        // Used as a stack of entered labels: an exit must match the label entered last, and
        // nothing may be left at the end.
        QStringList open;
        for (const TraceEvent& e : events) {
            EXPECT_EQ(e.context, reinterpret_cast<quintptr>(&device));
            if (e.kind == TRACE_EVENT_ENTER)
                open << e.label;
            else if (e.kind == TRACE_EVENT_EXIT)
                EXPECT_EQ(open.takeLast(), e.label);
        }
        EXPECT_TRUE(open.isEmpty());
    }
    // The factory is put back while the local recorder still exists, so no later client is sent to
    // a recorder that is gone.
    CTraceClient::SetComponentFactory(TraceTool::DiagnosticToolFactory());
    // The device's client was made and released with the device.
    EXPECT_EQ(recorder.ComponentsMade(), 1);
    EXPECT_EQ(recorder.ComponentsReleased(), 1);
}

} // namespace
