// CScopeDevice's panel and waveform transfers against a scripted device: the commands of each dialect,
// the steps at which a waveform send stops, the block counts a read takes and refuses, the saved-header
// rule, the time-out and the instrument's settings put back on every way out.
#include "comm/ScopeDevice.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

// Compared as a whole, so a change to the wording in GetPanel has to be made here too.
const QString kSilly = QStringLiteral("Could not read panel, 'silly' panel size received");

// Eleven characters, "#9" and the count in nine digits: Header(12) is "#9000000012".
QByteArray Header(long count) {
    return CScopeDevice::FormatBlockHeader(count, FAMILY_CLASSIC);
}

// A scripted instrument that answers the header-mode and byte-order saves and the completion wait.
struct Instrument {
    // Scripts an instrument with which each transfer succeeds; a test then breaks the one answer
    // it is about. 1 from Init and Remote means success, 0 failure.
    explicit Instrument(int family = FAMILY_CLASSIC, int bus = BUS_NET) : dev(bus, family) {
        dev.InitAnswer = 1;
        dev.RemoteAnswer = 1;
        // Only a serial link to a family other than Quillon carries hexadecimal text; Quillon
        // blocks stay binary there too.
        dev.BinaryTransfers = bus == BUS_RS232 && family != FAMILY_QUILLON ? 0 : 1;
        // "CHDR SHORT" and "CORD LO" differ from the "CHDR OFF;CORD HI" a transfer sets, so
        // putting them back can be told from setting them.
        dev.Answer("CHDR?", "CHDR SHORT\n");
        dev.Answer("CORD?", "CORD LO\n");
        dev.Answer("*OPC?", "1\n");
        dev.Answer("EXR?;CMR?", "0;0\n");
        dev.Answer("EXR?", "0\n");
        dev.Answer("CMR?", "0\n");
        // 7.5 is none of the time-outs the transfers set themselves (100, 30 and 0.1), so finding
        // it afterwards proves that it was put back. The record is cleared so that this call does
        // not count.
        dev.SetTimeout(7.5f);
        dev.ClearTimeouts();
    }
    ScriptedDevice dev;
};

// ---- SendPanel ---------------------------------------------------------------------------------------

TEST(SendPanel, SendsTheSetupWithoutItsSavedHeaderAndReadsTheErrorRegister) {
    const QByteArray setup = "AAAA5555000000000000000000000000";
    // The register's reply is read with or without its name in front: "EXR 21" and "21" both
    // refuse the setup. The last three cases hold no setup, so they must fail before the link is
    // used.
    const struct {
        QByteArray data;
        QByteArray exr; // the reply to the "EXR?" after the setup
        BOOL result;
        QByteArray sent; // the payload, empty when nothing may be sent
    } cases[] = {
        {Header(setup.size()) + setup, "0\n", TRUE, setup},
        {setup, "EXR 0\n", TRUE, setup},
        {setup, "EXR 21\n", FALSE, setup},
        {setup, "21\n", FALSE, setup},
        {"#9000", "0\n", FALSE, ""},     // begins like a header, too short to hold one
        {"#90000000", "0\n", FALSE, ""}, // one short of the header
        {Header(0), "0\n", FALSE, ""},   // a header with nothing behind it
    };
    for (const auto& c : cases) {
        Instrument in;
        in.dev.Answer("EXR?", c.exr); // the second; the first, which clears the register, reads "0"
        CScopeDevice scope(&in.dev);
        EXPECT_EQ(scope.SendPanel(c.data), c.result) << c.data.constData();
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(in.dev.Writes().isEmpty()) << Text(in.dev.Writes());
            continue;
        }
        // The scripted device lists each write by itself, so the header and the setup are two
        // entries. The header is made anew from the payload's size, also when the data came
        // without one.
        const QStringList expected{"*OPC?",
                                   "<remote>",
                                   "EXR?",
                                   QString::fromLatin1("PNSU " + Header(c.sent.size())),
                                   QString::fromLatin1(c.sent),
                                   "EXR?"};
        EXPECT_EQ(Text(in.dev.Writes()), Text(expected));
    }
}

TEST(SendPanel, StopsBeforeRemoteWhenTheInstrumentDoesNotComplete) {
    Instrument in;
    in.dev.FailRead("*OPC?");
    CScopeDevice scope(&in.dev);
    EXPECT_EQ(scope.SendPanel("AAAA5555"), FALSE);
    // Neither the remote call nor a byte of the setup may follow a completion wait that failed.
    EXPECT_EQ(in.dev.Writes(), QStringList{"*OPC?"});
}

TEST(SendPanel, QuillonSendsTwoMessagesAndNoQueries) {
    Instrument in(FAMILY_QUILLON);
    CScopeDevice scope(&in.dev);
    // The saved "#9" header is dropped for this family too, though its own blocks begin with "#8";
    // the setup goes out bare as the second message.
    EXPECT_EQ(scope.SendPanel("#9000000003xyz"), TRUE);
    EXPECT_EQ(Text(in.dev.Writes()), Text({"DTSTUP", "xyz"}));
    // The first message still gets through here, so the result has to depend on the second as
    // well.
    in.dev.FailWrite("xyz");
    EXPECT_EQ(scope.SendPanel("xyz"), FALSE);
}

// ---- GetPanel ----------------------------------------------------------------------------------------

TEST(GetPanel, AcceptsBlockCountsInRangeAndRefusesTheOthers) {
    // With a "#9" header the counts from 1 to 199999 are taken. A count outside that range is
    // reported to the user, while a good count with too few bytes behind it fails without a
    // message. "-00000005" fills the nine places and reads as -5, so it is refused by its value.
    const struct {
        int family;
        QByteArray header;
        qsizetype payload; // bytes sent behind the header (and a line feed)
        BOOL result;
        bool silly;
    } cases[] = {
        {FAMILY_CLASSIC, Header(1), 1, TRUE, false},
        {FAMILY_CLASSIC, Header(199999), 199999, TRUE, false},
        {FAMILY_KIVO, Header(200000), 200000, FALSE, true},
        {FAMILY_CLASSIC, Header(0), 0, FALSE, true},
        {FAMILY_CLASSIC, "#9-00000005", 5, FALSE, true},
        {FAMILY_CLASSIC, Header(500), 300, FALSE, false},    // the block came short
        {FAMILY_QUILLON, "#800250000", 250000, TRUE, false}, // any count the digits hold
        {FAMILY_QUILLON, "#800000000", 0, FALSE, true},
        {FAMILY_QUILLON, Header(5), 5, FALSE, false}, // the other family's mark is no block
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        Instrument in(c.family);
        // The first byte differs from the rest, so a payload that is shifted or lacks its start is
        // noticed.
        QByteArray payload(c.payload, 'p');
        if (c.payload > 0)
            payload[0] = 'q';
        const QByteArray command = c.family == FAMILY_QUILLON ? "DTSTUP?" : "PNSU?";
        in.dev.Answer(command, c.header + payload + "\n");
        CScopeDevice scope(&in.dev);
        QByteArray panel;
        EXPECT_EQ(scope.GetPanel(panel), c.result) << c.header.constData();
        if (c.result)
            EXPECT_EQ(panel, payload) << c.header.constData();
        EXPECT_EQ(prompter.Texts(), c.silly ? QStringList{kSilly} : QStringList()) << c.header.constData();
        // The same list holds for good and refused replies: the settings are put back either way,
        // the last one changed first. Quillon has no settings to save, so its query stands alone.
        QStringList expected{"CHDR?", "CORD?", "CHDR OFF;CORD HI", "PNSU?", "CORD LO", "CHDR SHORT"};
        if (c.family == FAMILY_QUILLON)
            expected = QStringList{"DTSTUP?"};
        EXPECT_EQ(Text(in.dev.Writes()), Text(expected)) << c.header.constData();
    }
}

TEST(GetPanel, ReadsATextReplyInPiecesAndDropsItsTerminator) {
    Instrument in(FAMILY_KIVO);
    QByteArray script;
    // The line has 11 bytes, so the loop stops at 25003 and the cut below takes off one. The line
    // ends inside the script must survive; only the terminator behind "ffffffff" is dropped.
    while (script.size() < 25002)
        script += "app.X = 1\r\n";
    script = script.left(25002) + "ffffffff";
    in.dev.Answer("PNSU?", script + "\n");
    CScopeDevice scope(&in.dev);
    QByteArray panel;
    ASSERT_EQ(scope.GetPanel(panel), TRUE);
    EXPECT_EQ(panel, script);
    // Nothing but the two restores follows the query: the further pieces are read without another
    // command.
    EXPECT_EQ(in.dev.Writes().mid(4), QStringList({"CORD LO", "CHDR SHORT"}));

    // A piece of exactly 10000 bytes is followed by another, which comes empty.
    Instrument exact(FAMILY_KIVO);
    // The first read takes the 11 characters a header would have. With the line feed there are
    // 10011 bytes, so exactly 10000 remain for the next piece.
    exact.dev.Answer("PNSU?", QByteArray(10010, 's') + "\n");
    CScopeDevice exactScope(&exact.dev);
    ASSERT_EQ(exactScope.GetPanel(panel), TRUE);
    EXPECT_EQ(panel, QByteArray(10010, 's'));

    // Fewer than eleven characters, or bytes that are no text, are no setup.
    for (const QByteArray& reply :
         {QByteArray("ERR\n"), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c")}) {
        // A new instrument for each reply, so the list of writes starts empty and entry 4 is again
        // the first restore.
        Instrument other(FAMILY_CLASSIC);
        other.dev.Answer("PNSU?", reply);
        CScopeDevice otherScope(&other.dev);
        EXPECT_EQ(otherScope.GetPanel(panel), FALSE) << reply.toHex().constData();
        EXPECT_EQ(other.dev.Writes().mid(4), QStringList({"CORD LO", "CHDR SHORT"}));
    }
}

TEST(GetPanel, AnEndlessTextReplyIsCutAndClearedFromTheLink) {
    Instrument in(FAMILY_KIVO);
    in.dev.Answer("PNSU?", QByteArray(5000000 + 20000, 't'));
    CScopeDevice scope(&in.dev);
    QByteArray panel;
    ASSERT_EQ(scope.GetPanel(panel), TRUE);
    // The eleven characters of the first read and 500 pieces of 10000. The reply has 5020000
    // bytes, so 19989 are left over, and these must be cleared or the next query would read them.
    // The cut text still counts as a panel.
    EXPECT_EQ(panel.size(), 5000011);
    EXPECT_TRUE(in.dev.Writes().contains("<clear 0>"));
    EXPECT_EQ(in.dev.PendingMessages(), 0);
}

// ---- SendWaveform ------------------------------------------------------------------------------------

const QByteArray kTrace = "WAVEDESC\x01\x02\x03\x04";

TEST(SendWaveform, EachFailingStepIsNamed) {
    ScriptedPrompter prompter;
    // FailWrite is given the text of the write it is to spoil, so this must be the exact command
    // the send builds: "M1:WF ALL,#9000000012" for the 12 bytes of kTrace.
    const QByteArray wf = "M1:WF ALL," + Header(kTrace.size());
    // The cases follow the order of the steps in a send, and the status is that of the first step
    // that fails. A reply of "0" to "EXR?;CMR?" stops it at the size check because the second
    // register is missing. The last two cases show that "CMR?" may be answered with or without its
    // name.
    const struct {
        const char* status;
        std::function<void(ScriptedDevice&)> fault;
    } cases[] = {
        {"Init", [](ScriptedDevice& d) { d.InitAnswer = 0; }},
        {"WaitForOPC", [](ScriptedDevice& d) { d.ReplaceAnswer("*OPC?", "0\n"); }},
        {"Remote", [](ScriptedDevice& d) { d.RemoteAnswer = 0; }},
        {"Write EXR?;CMR?", [](ScriptedDevice& d) { d.FailWrite("EXR?;CMR?"); }},
        {"Read EXR?;CMR?", [](ScriptedDevice& d) { d.FailRead("EXR?;CMR?"); }},
        {"Read EXR?;CMR? buf size", [](ScriptedDevice& d) { d.ReplaceAnswer("EXR?;CMR?", "0\n"); }},
        {"WriteStringNOEOI", [&](ScriptedDevice& d) { d.FailWrite(wf); }},
        {"WriteBinary", [](ScriptedDevice& d) { d.FailWrite(kTrace); }},
        {"Write EXR?", [](ScriptedDevice& d) { d.FailWrite("EXR?"); }},
        {"Read EXR?", [](ScriptedDevice& d) { d.FailRead("EXR?"); }},
        {"Unhandled", [](ScriptedDevice& d) { d.ReplaceAnswer("EXR?", "EXR 21\n"); }},
        {"Write CMR?", [](ScriptedDevice& d) { d.FailWrite("CMR?"); }},
        {"Read CMR?", [](ScriptedDevice& d) { d.FailRead("CMR?"); }},
        {"CMR 0", [](ScriptedDevice& d) { d.ReplaceAnswer("CMR?", "CMR 4\n"); }},
        {"ok", [](ScriptedDevice&) {}},
        {"ok", [](ScriptedDevice& d) { d.ReplaceAnswer("CMR?", "CMR 0\n"); }},
    };
    for (const auto& c : cases) {
        Instrument in;
        // Applied after the constructor has scripted the good answers, so that a case replaces or
        // blocks just one of them.
        c.fault(in.dev);
        CScopeDevice scope(&in.dev);
        QByteArray data = Header(kTrace.size()) + kTrace;
        EXPECT_EQ(scope.SendWaveform("M1", data), QString::fromLatin1(c.status) == "ok" ? TRUE : FALSE)
            << c.status;
        EXPECT_EQ(Text(scope.m_Status), c.status);
        // The header has announced 12 bytes by now, so a failed payload leaves a message half
        // sent. This is where the link has to be cleared and the time-out put back.
        if (QString::fromLatin1(c.status) == "WriteBinary") {
            EXPECT_TRUE(in.dev.Writes().endsWith("<clear 0>")) << Text(in.dev.Writes());
            EXPECT_EQ(in.dev.GetTimeout(), 7.5f);
        }
    }
    // A failed send shows no message of its own; the caller learns the reason from m_Status.
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST(SendWaveform, SendsTheBlockWithoutItsSavedHeader) {
    for (const QByteArray& data : {Header(kTrace.size()) + kTrace, kTrace}) {
        Instrument in;
        CScopeDevice scope(&in.dev);
        // SendWaveform may rewrite its argument, so it gets a copy and data stays as the measure.
        QByteArray sent = data;
        ASSERT_EQ(scope.SendWaveform("M2", sent), TRUE);
        EXPECT_EQ(Text(in.dev.Writes()), Text({"*OPC?", "<remote>", "EXR?;CMR?",
                                               QString::fromLatin1("M2:WF ALL," + Header(kTrace.size())),
                                               QString::fromLatin1(kTrace), "EXR?", "CMR?"}));
        EXPECT_EQ(sent, data); // a binary link leaves the caller's data alone
    }
}

TEST(SendWaveform, ASerialLinkSendsHexadecimalTextAndKeepsItInTheCallersArray) {
    Instrument in(FAMILY_CLASSIC, BUS_RS232);
    CScopeDevice scope(&in.dev);
    QByteArray data = Header(kTrace.size()) + kTrace;
    // The 12 bytes become 24 digits, and 24 is the count the header must give.
    const QByteArray hex = kTrace.toHex().toUpper();
    ASSERT_EQ(scope.SendWaveform("M1", data), TRUE);
    // Entries 0 to 2 are "*OPC?", the remote call and "EXR?;CMR?".
    EXPECT_EQ(in.dev.Writes()[3], QString::fromLatin1("M1:WF ALL," + Header(hex.size())));
    EXPECT_EQ(in.dev.Writes()[4], QString::fromLatin1(hex));
    // The whole array is converted, saved header included, but that part is not sent: 22 digits of
    // header stay in front of the 24 that went out.
    EXPECT_EQ(data, Header(kTrace.size()).toHex().toUpper() + hex);
}

TEST(SendWaveform, DataCutInsideTheirHeaderAreRefusedBeforeAnyCommand) {
    for (const QByteArray& data : {QByteArray("#9"), QByteArray("#900000001"), Header(0), QByteArray()}) {
        // Both links matter, because hexadecimal text doubles the length: the ten characters of
        // "#900000001" would be twenty digits and pass for a full header if measured after the
        // conversion.
        for (int bus : {BUS_NET, BUS_RS232}) {
            Instrument in(FAMILY_CLASSIC, bus);
            CScopeDevice scope(&in.dev);
            QByteArray copy = data;
            EXPECT_EQ(scope.SendWaveform("M1", copy), FALSE) << data.constData();
            EXPECT_EQ(Text(scope.m_Status), "Block header");
            // The refusal comes before the completion wait, so not even "*OPC?" goes out.
            EXPECT_TRUE(in.dev.Writes().isEmpty()) << Text(in.dev.Writes());
        }
    }
}

// ---- GetWaveform -------------------------------------------------------------------------------------

QByteArray ClassicReply(const QByteArray& block, const QByteArray& echo = "ALL,") {
    // The echo repeats what was asked for, "ALL," or "DESC,". The count covers the block alone,
    // not the line feed behind it.
    return echo + Header(block.size()) + block + "\n";
}

TEST(GetWaveform, SendsTheSetupOfEachDialectAndReturnsTheBlock) {
    const QByteArray block = "WAVEDESC-samples";
    {
        Instrument in(FAMILY_KIVO);
        in.dev.Model = QStringLiteral("BR640");
        // The trace asked for as "z2" goes out under the name F6 on this family, so the reply is
        // scripted for that name.
        in.dev.Answer("F6:WF? ALL", ClassicReply(block));
        CScopeDevice scope(&in.dev);
        QByteArray data;
        ASSERT_EQ(scope.GetWaveform("z2", data, "ALL", TRUE, 4, 500, 100, 0), TRUE);
        EXPECT_EQ(data, block);
        EXPECT_EQ(Text(in.dev.Writes()),
                  Text({"CHDR?", "CORD?", "CHDR OFF;CORD HI;CFMT DEF9,WORD,BIN",
                        "WFSU SP,4,NP,500,FP,100,SN,0", "F6:WF? ALL", "CORD LO", "CHDR SHORT"}));
        // The two entries skipped belong to the saves of the settings. The first read after the
        // waveform query may wait 100, the others run with the caller's own time-out again.
        EXPECT_EQ(in.dev.ReadTimeouts().mid(2), QList<float>({100.0f, 7.5f, 7.5f}));
        EXPECT_EQ(in.dev.GetTimeout(), 7.5f);
    }
    {
        Instrument in(FAMILY_CLASSIC, BUS_RS232);
        // The header counts the 32 digits, not the 16 bytes they stand for; the caller gets the
        // bytes.
        in.dev.Answer("C1:WF? DESC", ClassicReply(block.toHex().toUpper(), "DESC,"));
        CScopeDevice scope(&in.dev);
        QByteArray data;
        ASSERT_EQ(scope.GetWaveform("C1", data, "DESC", FALSE, 0, 0, 0, 0), TRUE);
        EXPECT_EQ(data, block);
        EXPECT_EQ(in.dev.Writes()[2], "CHDR OFF;CORD HI;CFMT DEF9,BYTE,HEX");
    }
    for (int bus : {BUS_NET, BUS_RS232}) {
        Instrument in(FAMILY_QUILLON, bus);
        const QByteArray samples(2000, 's');
        // The serial link ends the block with a line feed and a carriage return; one short still does.
        in.dev.Answer("DTWAVE?", "#800002000" + samples + "\n");
        CScopeDevice scope(&in.dev);
        QByteArray data;
        ASSERT_EQ(scope.GetWaveform("ch2", data, "ALL", TRUE, 0, 0, 0, 0), TRUE) << bus;
        EXPECT_EQ(data, samples);
        // The name is sent as it was typed, "ch2", where the other dialect turned "z2" into a name
        // of its own.
        EXPECT_EQ(Text(in.dev.Writes()), Text({"WAVESRC ch2", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000",
                                               "DTFORM WORD", "DTWAVE?"}));
        EXPECT_EQ(in.dev.ReadTimeouts(), QList<float>({30.0f, 30.0f}));
        EXPECT_EQ(in.dev.GetTimeout(), 7.5f);
    }
}

TEST(GetWaveform, EveryFailedReadClearsTheLinkAndPutsEverythingBack) {
    const QByteArray block = "WAVEDESC-samples";
    // Each reply is wrong in one respect. "bad prefix" changes only the digit behind "#", "short
    // block" announces 16 bytes and brings 10, and "57ZZ" has a correct count but digits that
    // cannot be converted.
    const struct {
        const char* what;
        QByteArray reply;
        int bus;
    } cases[] = {
        {"wrong echo", ClassicReply(block, "DAT,"), BUS_NET},
        {"no echo at all", QByteArray(), BUS_NET},
        {"bad prefix", "ALL,#8" + Header(block.size()).mid(2) + block + "\n", BUS_NET},
        {"count zero", "ALL," + Header(0) + "\n", BUS_NET},
        {"negative count", "ALL,#9-00000016" + block + "\n", BUS_NET},
        {"short block", "ALL," + Header(block.size()) + block.left(10), BUS_NET},
        {"not hexadecimal", ClassicReply("57ZZ"), BUS_RS232},
    };
    for (const auto& c : cases) {
        Instrument in(FAMILY_CLASSIC, c.bus);
        // Without a scripted reply the read itself fails, which is the case with no echo.
        if (!c.reply.isEmpty())
            in.dev.Answer("C2:WF? ALL", c.reply);
        CScopeDevice scope(&in.dev);
        // Old contents that must be gone after a failure, so that a caller cannot take them for
        // the new waveform.
        QByteArray data = "old";
        EXPECT_EQ(scope.GetWaveform("C2", data, "ALL", FALSE, 0, 0, 0, 0), FALSE) << c.what;
        EXPECT_TRUE(data.isEmpty()) << c.what;
        const QStringList writes = in.dev.Writes();
        // Clearing comes before the two restores, so that these go out on a link without leftovers
        // of the reply.
        EXPECT_EQ(Text(writes.mid(writes.size() - 3)), Text({"<clear 0>", "CORD LO", "CHDR SHORT"}))
            << c.what;
        // The link is cleared with a short time-out of 0.1, and the caller's value comes back as
        // the last change.
        EXPECT_EQ(in.dev.Timeouts().mid(in.dev.Timeouts().size() - 2), QList<float>({0.1f, 7.5f})) << c.what;
        EXPECT_EQ(in.dev.GetTimeout(), 7.5f) << c.what;
        EXPECT_EQ(in.dev.PendingMessages(), 0) << c.what;
    }
    // In turn: a count of 5 with only 3 bytes and a line feed behind it, a wrong digit behind "#",
    // and a count of zero.
    for (const QByteArray& reply :
         {QByteArray("#8000000005abc\n"), QByteArray("#700000005abcde\n"), QByteArray("#800000000\n")}) {
        Instrument in(FAMILY_QUILLON);
        in.dev.Answer("DTWAVE?", reply);
        CScopeDevice scope(&in.dev);
        QByteArray data;
        EXPECT_EQ(scope.GetWaveform("CH1", data, "ALL", FALSE, 0, 0, 0, 0), FALSE) << reply.constData();
        // Quillon has no saved settings, so the clearing is the last thing written.
        EXPECT_EQ(in.dev.Writes().back(), "<clear 0>");
        EXPECT_EQ(in.dev.GetTimeout(), 7.5f);
    }
}

TEST(GetWaveform, RefusesUnknownTracesBeforeAnyCommand) {
    Instrument in(FAMILY_KIVO);
    CScopeDevice scope(&in.dev);
    QByteArray data;
    EXPECT_EQ(scope.GetWaveform("C5", data, "ALL", FALSE, 0, 0, 0, 0), FALSE);
    // The name is checked before the settings are saved, so there is nothing to put back.
    EXPECT_TRUE(in.dev.Writes().isEmpty());
}

// Each transfer tells the progress callback the size of its data phase before it starts.
TEST(Transfers, AnnounceTheirDataToTheProgressCallback) {
    const QByteArray block = "WAVEDESC-samples";
    // total is the size of the data phase alone. A send counts its payload without the saved
    // header, 4 and 16; a read adds the line feed that ends the block: 6 + 1, 16 + 1 and 3 + 1.
    const struct {
        const char* what;
        int family;
        std::function<BOOL(CScopeDevice&)> run;
        int total;
    } cases[] = {
        {"SendPanel", FAMILY_CLASSIC, [](CScopeDevice& s) { return s.SendPanel(Header(4) + "AAAA"); }, 4},
        {"GetPanel", FAMILY_CLASSIC,
         [](CScopeDevice& s) {
             QByteArray p;
             return s.GetPanel(p);
         },
         7},
        {"SendWaveform", FAMILY_CLASSIC,
         [&](CScopeDevice& s) {
             QByteArray d = block;
             return s.SendWaveform("M1", d);
         },
         16},
        {"GetWaveform", FAMILY_KIVO,
         [](CScopeDevice& s) {
             QByteArray d;
             return s.GetWaveform("C1", d, "ALL", FALSE, 0, 0, 0, 0);
         },
         17},
        {"GetWaveform Quillon", FAMILY_QUILLON,
         [](CScopeDevice& s) {
             QByteArray d;
             return s.GetWaveform("CH1", d, "ALL", FALSE, 0, 0, 0, 0);
         },
         4},
    };
    for (const auto& c : cases) {
        Instrument in(c.family);
        // All replies are scripted in each round; a case uses the one its own query asks for.
        in.dev.Answer("PNSU?", Header(6) + "abcdef\n");
        in.dev.Answer("C1:WF? ALL", ClassicReply(block));
        in.dev.Answer("DTWAVE?", "#800000003abc\n");
        QList<QPair<int, int>> calls;
        in.dev.SetProgressCallback([&](int done, int total) {
            calls.append({done, total});
            return 0;
        });
        CScopeDevice scope(&in.dev);
        EXPECT_EQ(c.run(scope), TRUE) << c.what;
        // One call and no more, with -1 for the amount done, which sets the announcement apart
        // from a count of bytes.
        EXPECT_EQ(calls, (QList<QPair<int, int>>{{-1, c.total}})) << c.what;
    }
}

TEST(IsValidTraceName, FollowsTheFamilysNames) {
    // Classic names do not depend on the channel count: C4 is valid with 2 channels. Kivo's do: C3
    // is refused with 2, C5 with 4, and C8 is taken with 8. Small letters pass, but a trailing
    // blank does not.
    const struct {
        int family;
        int channels;
        const char* name;
        BOOL valid;
    } cases[] = {
        {FAMILY_CLASSIC, 4, "C1", TRUE},   {FAMILY_CLASSIC, 4, "ff", TRUE},
        {FAMILY_CLASSIC, 4, "Z1", FALSE},  {FAMILY_CLASSIC, 2, "C4", TRUE},
        {FAMILY_CLASSIC, 4, "F1", FALSE},  {FAMILY_CLASSIC, 4, "C1 ", FALSE},
        {FAMILY_KIVO, 4, "c3", TRUE},      {FAMILY_KIVO, 4, "C5", FALSE},
        {FAMILY_KIVO, 8, "C8", TRUE},      {FAMILY_KIVO, 2, "C3", FALSE},
        {FAMILY_KIVO, 4, "z4", TRUE},      {FAMILY_KIVO, 4, "F2", TRUE},
        {FAMILY_KIVO, 4, "F9", FALSE},     {FAMILY_KIVO, 4, "EA", FALSE},
        {FAMILY_UNKNOWN, 4, "TD", TRUE},   {FAMILY_QUILLON, 4, "ch4", TRUE},
        {FAMILY_QUILLON, 4, "MATH", TRUE}, {FAMILY_QUILLON, 4, "C1", FALSE},
        {FAMILY_QUILLON, 4, "M1", TRUE},   {FAMILY_QUILLON, 4, "", FALSE},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, c.family);
        dev.NbChannels = c.channels;
        // F2 has an empty text and must still be valid: being listed is enough.
        dev.MathNamePairs = {{QStringLiteral("F1"), QStringLiteral("sum")},
                             {QStringLiteral("F2"), QString()}};
        CScopeDevice scope(&dev);
        EXPECT_EQ(scope.IsValidTraceName(QString::fromLatin1(c.name)), c.valid) << c.family << " " << c.name;
    }
}

} // namespace
