// The terminal's conversation with the simulated instrument: what typed lines, redirections, macros and
// scripts put on the wire (message by message, with the end flag), replies saved to files, and the poll
// read that keeps a reply cut short.
#include "shell/TerminalSession.h"

#include "comm/NetworkDevice.h"
#include "framework/Clock.h"
#include "framework/Profile.h"
#include "shell/TerminalRules.h"
#include "sim/core/RolpServer.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One message part as the instrument received it: its payload and whether it ended the message.
struct Part {
    QByteArray payload;
    bool eoi;
    // Both fields take part, so a part with the right bytes but the wrong end flag fails a list
    // comparison.
    bool operator==(const Part& o) const { return payload == o.payload && eoi == o.eoi; }
};
// GoogleTest finds this by argument-dependent lookup and uses it when a list of parts differs:
// {"ENDE", true} prints as "ENDE" EOI, the same part without the flag as "ENDE" alone.
void PrintTo(const Part& p, std::ostream* os) {
    *os << '"' << p.payload.toStdString() << (p.eoi ? "\" EOI" : "\"");
}

class TerminalSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // instrument that did not start.
        ASSERT_TRUE(sim.Start());
        device = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        device->ModelFamily = FAMILY_CLASSIC;
        // The handler reads dump when the query arrives, not when it is added, so a test can fill
        // dump after SetUp.
        sim.Instrument().AddCommand({"DUMP?"}, [this](SimCommand& c) { c.ReplyRaw(dump); });
    }
    // The callbacks capture the fixture: a session may not outlive it, and sessions from several
    // calls write to the same logs.
    CTerminalSession Session() {
        return CTerminalSession({[this] { return static_cast<CDevice*>(device.get()); },
                                 [this](BOOL b) { busyLog << (b ? 1 : 0); },
                                 [this](const QString& t) { echoed += t; }, [this] { ++refreshes; },
                                 [this](float s) { timedRefreshes << s; }});
    }
    // The parts received so far, once count are in; a final query makes sure nothing is still on its way.
    QList<Part> Parts(int count) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value; after a time-out the parts so far are still returned.
        EXPECT_TRUE(sim.Transcript().WaitFor(count, 5000));
        QList<Part> parts;
        // Takes over the whole transcript and not just the first count records, so a surplus
        // message that has arrived makes the caller's comparison fail.
        for (const SimRecord& r : sim.Transcript().Records())
            parts.append({r.payload, (r.flags & ROLP_EOI) != 0});
        return parts;
    }
    // Returns the full path, ready to be put into a typed line. The QFile is closed, and so
    // written out, when it leaves scope, before the caller can send it.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TestProfile profile;
    ScriptedPrompter prompter;
    CountingCursor cursor;
    QTemporaryDir dir;
    SimInstance sim;
    // Declared after sim and therefore destroyed before it: the connection ends while the
    // instrument still exists.
    std::unique_ptr<CNetworkDevice> device;
    QByteArray dump;
    QList<int> busyLog;
    QString echoed;
    int refreshes = 0;
    QList<float> timedRefreshes;
};
} // namespace

TEST_F(TerminalSessionTest, ATypedQueryGoesOutAsItStandsAndItsReplyIsPolled) {
    CTerminalSession session = Session();
    session.SendTypedLine("*IDN?");
    EXPECT_EQ(Parts(1), QList<Part>({{"*IDN?", true}}));
    char buffer[516];
    // The result is a byte count and the buffer is not treated as a C string, hence the QByteArray
    // built from both.
    const int count = ReadTerminalReply(device.get(), 0.01f, buffer, 512);
    EXPECT_EQ(QByteArray(buffer, count), "VELMAR,DX424,DX42400123,8.6.0\n");
    EXPECT_EQ(device->GetTimeout(), 10.0f); // the poll's time-out was for that read only
    // One typed line switches busy on once and off once.
    EXPECT_EQ(busyLog, QList<int>({1, 0}));
}

TEST_F(TerminalSessionTest, RedirectionsPutTheFilesInsideTheMessages) {
    // The length has to be given: without it the constructor would stop at the zero byte and keep
    // four of the six. The "%s" inside would show whether file bytes pass through a format string.
    const QString a = File("a.bin", QByteArray("\x01\x02%s\x00Z", 6));
    const QString b = File("b.bin", "BB");
    struct Case {
        QString line;
        QList<Part> parts;
    } cases[] = {
        {"SETUP <" + a + " ENDE",
         {{"SETUP ", false}, {QByteArray("\x01\x02%s\x00Z", 6), true}, {"ENDE", true}}},
        {"<" + b, {{"BB", true}}}, // no empty prefix: on this bus an empty message would mean "go local"
        {"A <" + a + " B <" + b + " C",
         {{"A ", false}, {QByteArray("\x01\x02%s\x00Z", 6), true}, {"B ", false}, {"BB", true}, {"C", true}}},
        {"MSG \"x<" + b + "\"", {{"MSG \"x<" + b.toUtf8() + "\"", true}}},
        {"%s %n %%", {{"%s %n %%", true}}},
    };
    // A prefix goes out without the end flag and the file's last byte ends the message. The third
    // case therefore gives five parts: "A ", the six bytes of a, "B ", the two bytes of b and the
    // remainder "C". In the quoted case the "<" is plain text and one part leaves.
    for (const Case& c : cases) {
        sim.Transcript().Clear();
        Session().SendTypedLine(c.line);
        EXPECT_EQ(Parts(int(c.parts.size())), c.parts) << c.line.toStdString();
    }
    EXPECT_TRUE(prompter.Prompts().isEmpty());
}

TEST_F(TerminalSessionTest, AFileThatCannotBeReadSendsNothingOfItsLine) {
    const QString empty = File("empty.bin", QByteArray());
    const QString missing = dir.filePath("missing.bin");
    Session().SendTypedLine("SETUP <" + missing + " ENDE");
    Session().SendTypedLine("SETUP <" + empty + " ENDE");
    // The first file is readable and the second is missing. Not even "A " may go out, which holds
    // only if the files are read before the first send.
    Session().SendTypedLine("A <" + File("ok.bin", "x") + " B <" + missing);
    EXPECT_EQ(
        prompter.Texts(),
        QStringList({"Error occured while reading file " + missing + "\nFile probably does not exist",
                     "The file " + empty + " is empty: nothing of the line was sent.",
                     "Error occured while reading file " + missing + "\nFile probably does not exist"}));
    EXPECT_FALSE(QFile::exists(missing)); // and nothing was created
    // Anything the three lines had sent would stand before this query in the transcript; as the
    // only part, it proves they sent nothing.
    device->WriteString("*OPC?");
    EXPECT_EQ(Parts(1), QList<Part>({{"*OPC?", true}}));
}

TEST_F(TerminalSessionTest, AReplySavedToAFileKeepsEveryByteAndTheTimeout) {
    // 400 bytes ending as a checksum trailer would: a raw save keeps them.
    dump = QByteArray(392, 'q') + "ffffffff";
    const QString out = dir.filePath("reply.img");
    // A value unlike the 10 seconds seen elsewhere, so the check below can tell a restored
    // time-out from a reset one.
    device->SetTimeout(2.5f);
    // ParseLine returns what is left after the last file name, here nothing.
    const QString rest = Session().ParseLine("DUMP? >" + out);
    EXPECT_EQ(rest, QString());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dump);
    EXPECT_EQ(device->GetTimeout(), 2.5f);
    EXPECT_EQ(cursor.begins, 1);
    // A depth of zero means that the wait cursor begun once was also ended.
    EXPECT_EQ(cursor.depth, 0);
    EXPECT_TRUE(prompter.Prompts().isEmpty());

    // No reply at all: string 120 and no file.
    const QString none = dir.filePath("none.img");
    device->SetTimeout(0.05f);
    ScriptedDevice silent(BUS_NET);
    // The lambda holds silent by reference, so silent has to live as long as this session.
    CTerminalSession quiet({[&] { return static_cast<CDevice*>(&silent); }, {}, {}, {}, {}});
    quiet.ParseLine("NOTHING? >" + none);
    EXPECT_EQ(prompter.Texts(), QStringList({"Could not create file, no data read from device"}));
    EXPECT_FALSE(QFile::exists(none));
}

namespace {
// Hands out a reply in reads and then times out in the middle of a read that had already brought bytes.
class CutShortDevice : public ScriptedDevice {
public:
    QByteArray reply;
    int ReadBinary(char* buffer, int max) override {
        // With a limit of 160, a reply of 350 bytes gives 160, 160 and 30; a call after the end
        // gives 0.
        const int n = int(qMin<qsizetype>(max, reply.size() - m_at));
        memcpy(buffer, reply.constData() + m_at, n);
        m_at += n;
        // The read that reaches the end reports the error and the time-out together with its own
        // count, so the caller must not drop the bytes because of the error.
        m_s = {m_at >= reply.size() ? IBSTA_ERR | IBSTA_TIMO : 0, 0, n};
        return n;
    }
    int GetStatus(int* status, int* error, int* count) override {
        return ReportStatus(m_s, status, error, count);
    }

private:
    // Is never reset, so one object serves one reply.
    qsizetype m_at = 0;
    DeviceStatus m_s;
};
} // namespace

TEST_F(TerminalSessionTest, AReplyCutShortIsSavedWholeAndSaysSo) {
    CutShortDevice cut;
    cut.reply = QByteArray(350, 'c'); // 160, 160 and a last read of 30 that times out
    CTerminalSession session({[&] { return static_cast<CDevice*>(&cut); }, {}, {}, {}, {}});
    const QString out = dir.filePath("cut.img");
    session.ReadReplyToFile(out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), cut.reply);
    EXPECT_EQ(prompter.Texts(),
              QStringList({"The reply was cut short by a time-out: the 350 bytes received were saved in " +
                           out + "."}));
    // The time-out is set twice, to 5 seconds and then to 10, which is what the device is left
    // with.
    EXPECT_EQ(cut.Timeouts(), QList<float>({5.0f, 10.0f}));
}

TEST_F(TerminalSessionTest, APollReadThatTimesOutKeepsTheBytesReceived) {
    // Armed before the query so that it hits this reply: six bytes arrive and the rest stalls.
    sim.Server().InjectFault(RolpFault::StallPayload, 6);
    device->WriteString("*IDN?");
    char buffer[516];
    EXPECT_EQ(ReadTerminalReply(device.get(), 0.01f, buffer, 512), 6);
    EXPECT_EQ(QByteArray(buffer, 6), "VELMAR");
    // No instrument chosen: no I/O at all.
    CNetworkDevice none(BUS_INVALID, sim.Address(), QString());
    // Removes the *IDN? above, so that an empty transcript speaks for the next read alone.
    sim.Transcript().Clear();
    EXPECT_EQ(ReadTerminalReply(&none, 0.01f, buffer, 512), 0);
    EXPECT_TRUE(sim.Transcript().Records().isEmpty());
}

TEST_F(TerminalSessionTest, MacrosRunAsOftenAsTheirRepeatCountSays) {
    const QString f = File("m.bin", "DATA");
    SaveTerminalMacro(1, {"SETUP <" + f, "Setup", 3});
    SaveTerminalMacro(2, {"C1:VDIV?", "", 2});
    SaveTerminalMacro(3, {"*RST", "", 0});
    SaveTerminalMacro(4, {"%s %n %%", "", 1});
    CTerminalSession session = Session();
    session.ExecuteMacro(1);
    // Three runs of two parts each: the file is sent anew for every repetition.
    EXPECT_EQ(Parts(6), QList<Part>({{"SETUP ", false},
                                     {"DATA", true},
                                     {"SETUP ", false},
                                     {"DATA", true},
                                     {"SETUP ", false},
                                     {"DATA", true}}));
    sim.Transcript().Clear();
    session.ExecuteMacro(2);
    session.ExecuteMacro(3); // echoed, never sent
    session.ExecuteMacro(4);
    EXPECT_EQ(Parts(3), QList<Part>({{"C1:VDIV?", true}, {"C1:VDIV?", true}, {"%s %n %%", true}}));
    // Two entries match the two sends of C1:VDIV?, the only macro here with a question mark.
    EXPECT_EQ(timedRefreshes, QList<float>({1.0f, 1.0f}));
    // Each macro is echoed once, whatever its repeat count.
    EXPECT_EQ(echoed, "SETUP <" + f + "\r\nC1:VDIV?\r\n*RST\r\n%s %n %%\r\n");
}

TEST_F(TerminalSessionTest, AScriptSendsItsLinesWithItsPausesAndDirectives) {
    struct Case {
        int family;
        // The families differ in one term, 20 against 1000 ms, giving 280 and 1260 ms, or 380 and
        // 1360 with the 100 added below.
        uint64_t slept;
    } cases[] = {{FAMILY_CLASSIC, 250 + 20 + 10}, {FAMILY_QUILLON, 250 + 1000 + 10}};
    for (const Case& c : cases) {
        // A new clock for each case, so TotalSlept starts at zero.
        FakeClock clock;
        sim.Transcript().Clear();
        echoed.clear();
        refreshes = 0;
        device->ModelFamily = c.family;
        // The script mixes CRLF, CR and LF and has an empty line. 'refresh without its blank is a
        // comment, and 'sleep -5 adds nothing to the total.
        Session().RunScript("' a comment\r\n'Sleep 250\r*CLS\nC1:VDIV?\r\n?ANY\n\n'refresh\n'REFRESH \n"
                            "'DeviceClear\n%s %n %%\n'sleep -5\n");
        device->WriteString("*OPC?");
        QList<Part> parts = Parts(6);
        // The part with no payload and no end flag is the device clear, in its place between the
        // lines around it.
        EXPECT_EQ(parts, QList<Part>({{"*CLS", true},
                                      {"C1:VDIV?", true},
                                      {"?ANY", true},
                                      {"", false},
                                      {"%s %n %%", true},
                                      {"*OPC?", true}}))
            << c.family;
        EXPECT_EQ(clock.TotalSlept(), c.slept + 100); // and the device clear's own settle time
        EXPECT_EQ(refreshes, 2);                      // after C1:VDIV? and for 'REFRESH
        // Only lines that are sent are echoed, not comments or directives.
        EXPECT_EQ(echoed, "*CLS\r\nC1:VDIV?\r\n?ANY\r\n%s %n %%\r\n");
    }
}
