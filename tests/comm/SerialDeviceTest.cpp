// The RS-232 device: the settings text, and end to end against the simulated instrument on a
// pseudo-terminal (bytes on the line, escape sequences, line endings, the presence test, port settings,
// exclusive use, the dialog hook); line errors through a scripted port, since a terminal has none.
#include "comm/SerialDevice.h"
#include "resources/Strings.h"
#include "sim/core/SerialTransport.h"
#include "support/ScriptedBusDialogs.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Tests the RS-232 device at three levels: conversion of the settings text, a device talking over
// a pseudo-terminal to a simulated instrument, and a device on a port scripted in memory. A device
// finds its port through the variable QUORVEX_COMn, so a test must set that, or install the port
// factory, before it constructs the device. On the simulator's side, the transport logs raw bytes
// and escape sequences while the transcript logs whole commands. Both fill a little after the
// device has written, so checks on them poll or wait first.
const char ESC = 0x1B;

TEST(SerialSettingsTest, ParseAndRebuild) {
    struct Case {
        const char* text;
        SerialPortSettings parsed;
        const char* rebuilt;
    };
    // The last number of each parsed value is the hardware handshake: 1 unless a fifth field x or
    // X is there, which is always rebuilt as a small x.
    const Case cases[] = {
        {"19200,8,N,1", {19200, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 1}, "19200,8,N,1"},
        {"9600,7,E,2,x", {9600, 7, SERIAL_PARITY_EVEN, SERIAL_STOP_TWO, 0}, "9600,7,E,2,x"},
        {"4800,8,O,1.5", {4800, 8, SERIAL_PARITY_ODD, SERIAL_STOP_ONE_AND_HALF, 1}, "4800,8,O,1.5"},
        {"115200,8,N,1,X", {115200, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 0}, "115200,8,N,1,x"},
        // Without a comma the baud rate is never read: every field takes its default.
        {"9600", {19200, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 1}, "19200,8,N,1"},
        {"", {19200, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 1}, "19200,8,N,1"},
        // A field that is no number takes its default rather than 0.
        {"N,8,N,1", {19200, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 1}, "19200,8,N,1"},
        // Only the first letter of the parity counts, and only a stop-bit text that is exactly known.
        {"2400,8,Even,3", {2400, 8, SERIAL_PARITY_EVEN, SERIAL_STOP_ONE, 1}, "2400,8,E,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SerialPortSettings s = ParseSerialSettings(c.text);
        EXPECT_EQ(s.BaudRate, c.parsed.BaudRate);
        EXPECT_EQ(s.DataBits, c.parsed.DataBits);
        EXPECT_EQ(s.Parity, c.parsed.Parity);
        EXPECT_EQ(s.StopBits, c.parsed.StopBits);
        EXPECT_EQ(s.HardwareHandshake, c.parsed.HardwareHandshake);
        EXPECT_EQ(FormatSerialSettings(s), c.rebuilt);
        // Rebuilt text must parse to the same settings again. For "9600" that means its defaults,
        // written as "19200,8,N,1", come back unchanged.
        EXPECT_EQ(ParseSerialSettings(FormatSerialSettings(s)), s);
    }
}

TEST(SerialSettingsTest, EscapeSequences) {
    // Two escapes of two bytes, then six of three: 4 + 18 = 22.
    EXPECT_EQ(SerialEscape::Presence.size(), 22);
    // The literal is split before the C because C is a hex digit: written in one piece, "\x1bC"
    // would be a single escape of three digits.
    EXPECT_EQ(SerialEscape::Presence, QByteArray("\x1b[\x1b"
                                                 "C\x1b]A\x1b[Z\x1b]B\x1b[Y\x1b]C\x1b[X"));
    EXPECT_EQ(SerialEscape::Clear, QByteArray("\x1b"
                                              "C"));
}

TEST(SerialSettingsTest, ComPortPaths) {
    // A value left in the environment would take the place of the built-in path that the next
    // checks expect.
    qunsetenv("QUORVEX_COM7");
    EXPECT_EQ(SerialPortPath(1), "/dev/ttyS0");
    // Port numbers count from 1 and the system's devices from 0, so 7 gives ttyS6, and 0 has no
    // path at all.
    EXPECT_EQ(SerialPortPath(7), "/dev/ttyS6");
    EXPECT_EQ(SerialPortPath(0), "");
    qputenv("QUORVEX_COM7", "/dev/ttyUSB0");
    EXPECT_EQ(SerialPortPath(7), "/dev/ttyUSB0");
    qunsetenv("QUORVEX_COM7");
}

// Each test gets a fresh simulated instrument, reached as port 3.
class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(transport.Start());
        qputenv("QUORVEX_COM3", transport.SlavePath().toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("QUORVEX_COM3");
        // Only some tests set port 4, but it is cleared here so that an assertion that ends such a
        // test early cannot leave it set for the next one.
        qunsetenv("QUORVEX_COM4");
    }

    // Waits until the instrument has received count bytes; what it has.
    QByteArray Received(int count) {
        // Polls for at most 200 times 10 ms, about two seconds. On a timeout it returns what has
        // come so far, so the caller's comparison shows the bytes that did arrive.
        for (int i = 0; i < 200 && transport.Received().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return transport.Received();
    }
    static QByteArray Read(CDevice& device, int max = 255) {
        // One byte more than max leaves room for the terminator. The x filling makes sure that the
        // end of the text comes from ReadString and not from a buffer that was zero to begin with.
        std::vector<char> buffer(static_cast<size_t>(max) + 1, 'x');
        EXPECT_EQ(device.ReadString(buffer.data(), max), 1);
        return QByteArray(buffer.data());
    }

    // The transport is built from the instrument and the transcript, so it must stay declared
    // after them; it is then also destroyed before them.
    SimInstrument instrument;
    SimTranscript transcript;
    SerialTransport transport{instrument, transcript};
};

TEST_F(SerialDeviceTest, BytesOnTheLine) {
    CSerialDevice device(BUS_RS232, "3", "");
    ASSERT_TRUE(device.IsOpen());
    // Empty settings text is replaced by the full default text, which the device keeps.
    EXPECT_EQ(device.DeviceAux1, "19200,8,N,1");
    EXPECT_EQ(device.GetAddressString(), "3");
    EXPECT_GE(device.GetHandle(), 0);
    struct Case {
        const char* what;
        std::function<int()> operation;
        QByteArray bytes;
    };
    // Text ends with a carriage return, binary data with a carriage return and a zero byte, and
    // the forms without end add nothing. The expected binary bytes need their explicit length of 5
    // because of that zero. The empty QByteArray in front of ESC makes the additions join bytes; a
    // char plus a literal would be pointer arithmetic.
    const Case cases[] = {
        {"text", [&] { return device.WriteString("*IDN?"); }, "*IDN?\r"},
        {"text without end", [&] { return device.WriteStringNOEOI("#9%09d", 3); }, "#9000000003"},
        {"binary", [&] { return device.WriteBinary("\x01\x02\x03", 3); }, QByteArray("\x01\x02\x03\r\0", 5)},
        {"binary without end", [&] { return device.WriteBinaryNOEOI("abc", 3); }, "abc"},
        {"remote", [&] { return device.Remote(); }, QByteArray() + ESC + "[" + ESC + "R"},
        {"local", [&] { return device.Local(); }, QByteArray() + ESC + "[" + ESC + "L"},
        {"local all", [&] { return device.LocalAll(); }, QByteArray() + ESC + "[" + ESC + "L"},
        {"init", [&] { return device.Init(); },
         QByteArray() + ESC + "[" + ESC + "(" + "COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\"\r"},
        {"device clear",
         [&] {
             // The clear returns no result, so the lambda supplies the 1 that the loop expects. On
             // the line it is the same preparation as Init, followed by the clear escape.
             device.DeviceClear(1);
             return 1;
         },
         QByteArray() + ESC + "[" + ESC + "(" + "COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\"\r" + ESC + "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the bytes of the earlier cases would still stand in front of this one's.
        transport.ClearLog();
        EXPECT_EQ(c.operation(), 1);
        EXPECT_EQ(Received(static_cast<int>(c.bytes.size())), c.bytes);
    }
    int status = -1, error = -1, count = 0;
    device.WriteString("*IDN?");
    EXPECT_EQ(device.GetStatus(&status, &error, &count), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, 0);
    // The count includes the line end: five characters of *IDN? and the carriage return.
    EXPECT_EQ(count, 6);
    unsigned short results[5];
    // This bus has no serial poll, so the call reports failure.
    EXPECT_EQ(device.SerialPoll(results), 0);
}

TEST_F(SerialDeviceTest, RepliesWithEitherLineEnding) {
    CSerialDevice device(BUS_RS232, "3", "");
    // Before the link is prepared the instrument ends its replies with a carriage return alone.
    ASSERT_EQ(device.WriteString("*IDN?"), 1);
    EXPECT_EQ(Read(device), "VELMAR,DX424,DX42400123,8.6.0");
    EXPECT_EQ(device.Init(), 1);
    // Init returns without a reply to wait for, so the test waits for the second command, after
    // *IDN?; otherwise last() could still be the query.
    ASSERT_TRUE(transcript.WaitFor(2, 2000));
    EXPECT_EQ(transcript.Commands().last(), "COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\"");
    // From here on replies end in "\n\r", the EO value of the command just sent, and the reads
    // below must cope with that ending too.
    EXPECT_EQ(transport.ReplyEnding(), "\n\r");
    transcript.Clear();
    ASSERT_EQ(device.WriteString("CHDR SHORT;*IDN?"), 1);
    EXPECT_EQ(Read(device), "*IDN VELMAR,DX424,DX42400123,8.6.0");
    EXPECT_EQ(device.WaitForOPC(), 1);
    // WaitForOPC works by sending *OPC? and reading the answer, hence the second entry.
    EXPECT_EQ(transcript.Commands(), (QStringList{"CHDR SHORT;*IDN?", "*OPC?"}));
    EXPECT_EQ(transport.Escapes(), QStringList{"prepare hardware"});

    // A line feed after the carriage return stays unread and is skipped by the next read.
    transport.Inject("OK\r\nX\r");
    EXPECT_EQ(Read(device, 10), "OK");
    EXPECT_EQ(Read(device, 10), "X");
    // At most max bytes; nothing at all when the line stays silent (the count says so).
    transport.Inject("ABCDEFGH\r");
    // The read stops at its limit before the carriage return; the other four characters wait for
    // the next read.
    EXPECT_EQ(Read(device, 4), "ABCD");
    EXPECT_EQ(Read(device, 10), "EFGH");
    // Keeps the read on the silent line short, since it has to run into its timeout.
    device.SetTimeout(0.05f);
    EXPECT_EQ(Read(device, 10), "");
    // The count starts at -1 so that a 0 can only have come from GetStatus.
    int status = 0, error = 0, count = -1;
    device.GetStatus(&status, &error, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(SerialDeviceTest, PresenceTest) {
    CSerialDevice device(BUS_RS232, "3", "");
    EXPECT_EQ(device.IsPresent(), 1);
    // The presence test leaves its own timeout of one second on the device, which is why a longer
    // one is set again below.
    EXPECT_EQ(device.GetTimeout(), 1.0f);
    EXPECT_EQ(Received(static_cast<int>(SerialEscape::Presence.size())), SerialEscape::Presence);
    // Having the bytes does not mean the simulator has interpreted them yet, so the seven decoded
    // escapes are waited for separately: the clear and three pairs of an echo request and an
    // ignored one.
    for (int i = 0; i < 200 && transport.Escapes().size() < 7; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(transport.Escapes(),
              (QStringList{"clear", "echo A", "ignored Z", "echo B", "ignored Y", "echo C", "ignored X"}));
    // The sequence leaves no bytes behind that would begin the next command.
    transcript.Clear();
    device.SetTimeout(2.0f);
    device.WriteString("*OPC?");
    // An echoed letter still unread would show up in front of this 1.
    EXPECT_EQ(Read(device), "1");
    EXPECT_EQ(transcript.Commands(), QStringList{"*OPC?"});

    // A silent instrument echoes nothing, so the port opens well but the test finds nobody there.
    transport.SetSilent(true);
    EXPECT_EQ(device.IsPresent(), 0);
    // No port: nothing is there either.
    qputenv("QUORVEX_COM4", "/nonexistent/port");
    // A failed open does not throw: the object exists, and its calls report failure.
    CSerialDevice absent(BUS_RS232, "4", "");
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_EQ(absent.IsPresent(), 0);
    EXPECT_EQ(absent.WriteString("*IDN?"), 0);
    EXPECT_EQ(absent.GetHandle(), -1);
}

TEST_F(SerialDeviceTest, LineSettingsReachThePort) {
    // A pseudo-terminal keeps the rate, the stop bits, the flow control and the odd-parity bit, but
    // always reports eight data bits without parity: those two are not checked here.
    struct Case {
        const char* settings;
        speed_t speed;
        bool odd;
        bool twoStopBits;
        bool hardware;
    };
    // One and a half stop bits set the same flag as two, because a terminal knows only one or two.
    // The x turns hardware flow control off and software flow control on instead.
    const Case cases[] = {
        {"", B19200, false, false, true},
        {"9600,7,E,2,x", B9600, false, true, false},
        {"4800,8,O,1.5", B4800, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Constructed inside the loop so that each case closes the port before the next one opens
        // it; the port admits one holder.
        CSerialDevice device(BUS_RS232, "3", c.settings);
        ASSERT_TRUE(device.IsOpen());
        termios tio{};
        ASSERT_EQ(tcgetattr(device.GetHandle(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.hardware);
        EXPECT_EQ((tio.c_iflag & IXON) != 0, !c.hardware);
        // Line mode would hold bytes back until a line end, and echo would send the instrument's
        // replies back to it.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    }
    // A rate without a standard constant still opens.
    CSerialDevice odd(BUS_RS232, "3", "14400,8,N,1");
    EXPECT_TRUE(odd.IsOpen());
}

TEST_F(SerialDeviceTest, PortIsHeldExclusively) {
    // Held by pointer so that the test can close the port at a chosen moment.
    auto first = std::make_unique<CSerialDevice>(BUS_RS232, "3", "");
    ASSERT_TRUE(first->IsOpen());
    CSerialDevice second(BUS_RS232, "3", "");
    EXPECT_FALSE(second.IsOpen());
    first.reset();
    CSerialDevice third(BUS_RS232, "3", "");
    EXPECT_TRUE(third.IsOpen());
}

TEST_F(SerialDeviceTest, ConfigureReopensWithTheNewSettings) {
    // A second instrument with its own identity stands behind port 4, so the reply to *IDN? tells
    // which port the device really uses.
    SimInstrument other;
    SimTranscript otherTranscript;
    SerialTransport otherPort(other, otherTranscript);
    ASSERT_TRUE(otherPort.Start());
    qputenv("QUORVEX_COM4", otherPort.SlavePath().toLocal8Bit());
    other.Update([](SimState& s) { s.idn = "VELMAR,OTHER,1,1.0"; });

    CSerialDevice device(BUS_RS232, "3", "9600,8,N,1,x");
    SerialDeviceSettings shown;
    ScriptedBusDialogs dialogs;
    dialogs.serial = [&](SerialDeviceSettings& s) {
        // Copied before the changes, to check that the dialog was offered the device's current
        // port and rate.
        shown = s;
        s.Port = 4;
        s.Line.BaudRate = 4800;
        s.Line.Parity = SERIAL_PARITY_EVEN;
        s.Line.HardwareHandshake = 1; // the dialog has no handshake choice: the device keeps its own
        return true;
    };
    EXPECT_EQ(device.Configure(), 1);
    EXPECT_EQ(shown.Port, 3);
    EXPECT_EQ(shown.Line.BaudRate, 9600);
    EXPECT_EQ(device.GetAddressString(), "4");
    // The x survives although the dialog set the handshake to 1.
    EXPECT_EQ(device.DeviceAux1, "4800,8,E,1,x");
    ASSERT_TRUE(device.IsOpen());
    device.WriteString("*IDN?");
    EXPECT_EQ(Read(device), "VELMAR,OTHER,1,1.0");

    // A cancelled dialog: the port is changed in the settings, but false is returned, so the
    // device must stay on port 4.
    dialogs.serial = [](SerialDeviceSettings& s) {
        s.Port = 3;
        return false;
    };
    EXPECT_EQ(device.Configure(), 0);
    EXPECT_EQ(device.GetAddressString(), "4");
    EXPECT_EQ(device.DeviceAux1, "4800,8,E,1,x");
}

TEST_F(SerialDeviceTest, BinaryTransfersOnlyForTheQuillonFamily) {
    CSerialDevice device(BUS_RS232, "3", "");
    for (int family : {FAMILY_UNKNOWN, FAMILY_CLASSIC, FAMILY_KIVO, FAMILY_QUILLON}) {
        device.ModelFamily = family;
        EXPECT_EQ(device.SupportsBinaryTransfers(), family == FAMILY_QUILLON ? 1 : 0) << family;
    }
}

// A port that plays back bytes and reports a line error after a given byte.
class ScriptedPort : public SerialPort {
public:
    QByteArray input;
    int errorAfter = -1; // the byte after which the error shows
    unsigned error = 0;

    bool Open(const QString&, const SerialPortSettings&) override { return m_open = true; }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    void SetTimeouts(int, int) override {}
    void Purge() override {}
    int Write(const char*, int count) override { return count; }
    int ReadByte(char* byte) override {
        // Used-up input reads as 0, which stands for a line that has gone silent.
        if (m_read >= input.size())
            return 0;
        *byte = input[m_read++];
        return 1;
    }
    // The error shows only while exactly errorAfter bytes have been read, so a reader must ask
    // between that byte and the next. The default of -1 never matches, as the count starts at 0
    // and only grows.
    unsigned TakeErrors() override { return m_read == errorAfter ? error : 0; }
    int Handle() const override { return 42; }

private:
    bool m_open = false;
    int m_read = 0;
};

class SerialLineErrorTest : public ::testing::Test {
protected:
    void Install(const QByteArray& input, int errorAfter, unsigned error) {
        // The factory captures its values by copy, since it runs after Install has returned, and
        // each port starts again at the first byte.
        SerialPort::SetFactory([=] {
            auto port = std::make_unique<ScriptedPort>();
            port->input = input;
            port->errorAfter = errorAfter;
            port->error = error;
            return port;
        });
    }
    // Puts the real port back; the simulator program's test further down needs it.
    void TearDown() override { SerialPort::SetFactory(nullptr); }
    ScriptedPrompter prompter;
};

TEST_F(SerialLineErrorTest, LineErrorsInBinaryReads) {
    struct Case {
        unsigned error;
        int message;
    };
    const Case cases[] = {
        {SERIAL_ERROR_FRAME, 197},  {SERIAL_ERROR_OVERRUN, 197}, {SERIAL_ERROR_RXOVER, 197},
        {SERIAL_ERROR_PARITY, 198}, {SERIAL_ERROR_BREAK, 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        prompter.Clear();
        // The error comes after 10 of 100 bytes, so it ends the read long before the data runs
        // out.
        Install(QByteArray(100, 'd'), 10, c.error);
        CSerialDevice device(BUS_RS232, "1", "");
        char buffer[100];
        EXPECT_EQ(device.ReadBinary(buffer, 100), -1);
        EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(c.message)});
        int status = 0, error = 0, count = 0;
        device.GetStatus(&status, &error, &count);
        // The failure shows in the count as well as in the returned value.
        EXPECT_EQ(count, -1);
    }
    EXPECT_TRUE(LoadResString(197).startsWith("Serial Communications error, RX Overrun\n"));
}

TEST_F(SerialLineErrorTest, BinaryReadProgressAndCancel) {
    Install(QByteArray(3000, 'd'), -1, 0);
    CSerialDevice device(BUS_RS232, "1", "");
    QList<int> progress;
    device.SetProgressCallback([&](int done, int total) {
        // The total passed is -1, not the 5000 asked for.
        EXPECT_EQ(total, -1);
        progress << done;
        return 0;
    });
    std::vector<char> buffer(5000);
    // The line falls silent after 3000 bytes: the read stops with what came.
    EXPECT_EQ(device.ReadBinary(buffer.data(), 5000), 3000);
    // Progress comes every 1024 bytes; with 3000 the next step, 3072, is not reached.
    EXPECT_EQ(progress, (QList<int>{1024, 2048}));

    Install(QByteArray(3000, 'd'), -1, 0);
    CSerialDevice cancelled(BUS_RS232, "1", "");
    // A result other than 0 cancels: the call at 1024 lets the read go on, the one at 2048 stops
    // it. It then returns 0, and no message is shown.
    cancelled.SetProgressCallback([](int done, int) { return done >= 2048 ? 1 : 0; });
    EXPECT_EQ(cancelled.ReadBinary(buffer.data(), 5000), 0);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

} // namespace

namespace {

// The qvsim program with its RS-232 side: what the demo and a user by hand start.
TEST(QvsimSerialTest, ProgramAnswersOnItsTerminal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("com1");
    QProcess sim;
    // Its network side needs an address of its own, so that it never meets another test's simulator.
    const QString bind = QStringLiteral("127.0.%1.%2")
                             .arg(QCoreApplication::applicationPid() % 200 + 20)
                             .arg(QRandomGenerator::global()->bounded(2, 250));
    // The address is a loopback one: process number 1234 gives 1234 % 200 + 20 = 54, so 127.0.54
    // and a random last part from 2 to 249.
    sim.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"), {"--bind", bind, "--serial-link", link});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The link appears only once the program has set up its terminal; this waits up to about five
    // seconds for it.
    for (int i = 0; i < 500 && !QFileInfo(link).isSymLink(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << sim.readAllStandardError().constData();

    qputenv("QUORVEX_COM1", link.toLocal8Bit());
    {
        // The inner block closes the device before the simulator is told to stop.
        CSerialDevice device(BUS_RS232, "1", "");
        ASSERT_TRUE(device.IsOpen());
        EXPECT_EQ(device.IsPresent(), 1);
        device.SetTimeout(5.0f);
        EXPECT_EQ(device.Init(), 1);
        ASSERT_EQ(device.WriteString("*IDN?"), 1);
        char reply[256] = "";
        EXPECT_EQ(device.ReadString(reply, 255), 1);
        EXPECT_STREQ(reply, "VELMAR,DX424,DX42400123,8.6.0");
    }
    qunsetenv("QUORVEX_COM1");
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
    EXPECT_FALSE(QFileInfo(link).exists());
}

} // namespace
