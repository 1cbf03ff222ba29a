// The simulated instrument's core, its transcript, its address picker and the qvsim program.
#include "sim/core/RolpServer.h"

#include "comm/Crc32.h"
#include "comm/NetworkDevice.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A semicolon inside quotes or a counted block is data. In "#9000000003a;b" the 9 says that nine
// digits follow, they give 3, and the three bytes "a;b" are skipped whole. Empty commands are
// kept, even after a last semicolon, so "A;;B;" makes four.
TEST(SimInstrument, SplitsMessagesOutsideQuotesAndBlocks) {
    const struct {
        QByteArray message;
        QList<QByteArray> commands;
    } cases[] = {
        {"*IDN?", {"*IDN?"}},
        {"CHDR OFF;*STB?", {"CHDR OFF", "*STB?"}},
        {"VBS 'a=1;b=2';*OPC?", {"VBS 'a=1;b=2'", "*OPC?"}},
        {"TITLE \"x;y\";C1:TRA ON", {"TITLE \"x;y\"", "C1:TRA ON"}},
        {"WF #9000000003a;b;*OPC?", {"WF #9000000003a;b", "*OPC?"}},
        {"WF #2x;*OPC?", {"WF #2x", "*OPC?"}}, // not a block: the length is no number
        {"A;;B;", {"A", "", "B", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimInstrument::SplitCommands(c.message), c.commands) << c.message.constData();
}

// The rows share one instrument, so a header mode lasts until the next CHDR or COMM_HEADER. The
// header follows the mode and not the spelling of the query: in Long, CORD? answers as COMM_ORDER,
// and in Short, $$OP_PRESENT? answers as $$OP_PRE. The replies of one message are joined by
// semicolons and end in one newline.
TEST(SimInstrument, RepliesFollowTheHeaderMode) {
    SimInstrument sim;
    sim.Update([](SimState& s) { s.presentOptions = {"HW"}; });
    const struct {
        QByteArray message;
        QByteArray reply;
    } cases[] = {
        {"chdr?", "OFF\n"},
        {"*opt?;$$OP_PRESENT? HW;$$op_present? OS STD", "MC0,FD0;1;0\n"},
        {"CHDR SHORT;*STB?;*OPC?;CHDR?", "*STB 0;*OPC 1;CHDR SHORT\n"},
        {"$$OP_PRESENT? HW;CORD?", "$$OP_PRE 1;CORD HI\n"},
        {"COMM_HEADER LONG;CORD LO;CORD?;$$OP_PRESENT? HW", "COMM_ORDER LO;$$OP_PRESENT 1\n"},
        {"CHDR OFF;VBS? 'return = app.ExecsNameFx'", "F1,F2,F3,F4\n"},
        {"VBS? 'return = app.Math.F1.Alias'", "\n"}, // an empty alias still answers
        {"*CLS", ""},
        {"NO_SUCH_COMMAND?", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.Execute(c.message), c.reply) << c.message.constData();
    // Both *CLS and the unknown query return nothing; the count tells them apart, as the unknown
    // one alone is an error.
    EXPECT_EQ(sim.State().commandErrors, 1);
}

TEST(SimInstrument, ASingleReplyIsSentAsTheHandlerMadeItWithoutACopy) {
    SimInstrument sim;
    const QByteArray block(1 << 16, 'b');
    sim.AddCommand({"BLOCK?"}, [block](SimCommand& c) { c.ReplyRaw(block); });
    const QByteArray single = sim.Execute("BLOCK?");
    // Both sides are char pointers, so this compares addresses and not contents. Adding a newline
    // or header to a lone raw reply would make QByteArray copy its 65536 bytes and fail here.
    EXPECT_EQ(single.constData(), block.constData());
    EXPECT_TRUE(sim.Execute("BLOCK?;*OPC?") == block + ";1\n"); // several are joined
    EXPECT_EQ(sim.Execute("*OPC?"), "1\n");
}

TEST(RolpServer, SmallRepliesGoOutInOneWriteWithTheirHeaderLargeOnesInTwo) {
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    // ReplyRaw adds nothing, so the names give the exact payload sizes on both sides of the limit:
    // 8191 bytes still share a write with their header, 8192 do not.
    sim.Instrument().AddCommand({"BYTES8191?"}, [](SimCommand& c) { c.ReplyRaw(QByteArray(8191, 'r')); });
    sim.Instrument().AddCommand({"BYTES8192?"}, [](SimCommand& c) { c.ReplyRaw(QByteArray(8192, 'r')); });
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.SetTimeout(2.0f);
    std::vector<char> buffer(16384);
    const struct {
        const char* command;
        int bytes;
        int sendCalls;
    } cases[] = {
        {"*IDN?", 30, 1},
        {"BYTES8191?", 8191, 1},
        {"BYTES8192?", 8192, 2},
    };
    int records = 0;
    for (const auto& c : cases) {
        // SendCalls is a running total, so each case looks at the difference.
        const int before = sim.Server().SendCalls();
        ASSERT_TRUE(device.WriteString("%s", c.command));
        EXPECT_EQ(device.ReadBinary(buffer.data(), int(buffer.size())), c.bytes) << c.command;
        // The server counts a send after it returned, which may be after the bytes arrived here; it
        // takes the next command only once the reply is out.
        ASSERT_TRUE(device.WriteString("*CLS"));
        // Two messages a round, the query and *CLS, and WaitFor takes the total since the start:
        // 2, 4, then 6. *CLS has no reply and so adds no send of its own.
        records += 2;
        ASSERT_TRUE(sim.Transcript().WaitFor(records, 5000));
        EXPECT_EQ(sim.Server().SendCalls() - before, c.sendCalls) << c.command;
    }
}

TEST(SimTranscript, JsonLines) {
    SimRecord r;
    r.flags = ROLP_DATA | ROLP_EOI;
    r.sequence = 7;
    r.length = 8;
    r.payload = QByteArray("a\"\\\n\x01\xe9z", 7);
    EXPECT_EQ(SimTranscript::ToJson(r),
              "{\"flags\":129,\"seq\":7,\"length\":8,\"payload\":\"a\\\"\\\\\\n\\u0001\\u00e9z\"}");
    r = SimRecord{};
    r.urgent = true;
    r.length = 1;
    r.payload = "S";
    EXPECT_EQ(SimTranscript::ToJson(r),
              "{\"urgent\":true,\"flags\":0,\"seq\":0,\"length\":1,\"payload\":\"S\"}");
}

TEST(RolpServer, LoopbackAddressesNeverClash) {
    SimInstance a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    EXPECT_NE(a.Address(), b.Address());
    EXPECT_TRUE(a.Address().startsWith("127."));
    // The address a server holds cannot be taken by another.
    SimInstance c;
    // Start reports a taken address and a malformed one by returning false, so the same unstarted
    // server can be tried twice.
    EXPECT_FALSE(c.Server().Start(a.Address()));
    EXPECT_FALSE(c.Server().Start("not an address"));
}

// Starts qvsim on a random loopback address, trying others while the chosen one is taken.
bool StartQvsim(QProcess& process, QString* address, const QStringList& more) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> byte(0, 255), last(2, 254);
    // A process that ends before printing a line is taken as a clash and leads to a new address.
    // One that keeps running but prints another first line fails at once, without a retry.
    for (int attempt = 0; attempt < 20; ++attempt) {
        *address = QStringLiteral("127.%1.%2.%3").arg(byte(random)).arg(byte(random)).arg(last(random));
        process.start(QUORVEX_BIN_DIR "/qvsim", QStringList{"--bind", *address} + more);
        if (!process.waitForStarted(5000))
            return false;
        // Listening once it says so; gone at once when the address was taken.
        while (process.state() == QProcess::Running && !process.canReadLine())
            process.waitForReadyRead(200);
        if (process.state() == QProcess::Running)
            return process.readLine().startsWith("qvsim: ROLP on " + address->toLatin1());
        // The process has to be over before the same QProcess can be started again.
        process.waitForFinished();
    }
    // All twenty tries ended early; address then holds the last one tried.
    return false;
}

TEST(Qvsim, HelpSaysHowToRunIt) {
    QProcess process;
    process.start(QUORVEX_BIN_DIR "/qvsim", {"--help"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    EXPECT_TRUE(help.contains("--bind ADDR"));
    EXPECT_TRUE(help.contains("--transcript FILE"));

    process.start(QUORVEX_BIN_DIR "/qvsim", {"--frobnicate"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_NE(process.exitCode(), 0);
}

// The transcript holds what the instrument received and not its replies: the query as record 1,
// then an empty record 2.
TEST(Qvsim, ServesUntilStoppedAndWritesItsTranscript) {
    QTemporaryDir dir;
    const QString path = dir.filePath("transcript.jsonl");
    QProcess process;
    QString address;
    ASSERT_TRUE(StartQvsim(process, &address, {"--transcript", path}));
    {
        // The inner block closes the connection before qvsim is told to stop.
        CNetworkDevice dev(BUS_NET, address, QString());
        ASSERT_TRUE(dev.WriteString("*IDN?"));
        // Zeroed, and read with one byte less than its size, so the text is terminated however
        // long the reply.
        char reply[256] = {};
        ASSERT_TRUE(dev.ReadString(reply, 255));
        EXPECT_STREQ(reply, "VELMAR,DX424,DX42400123,8.6.0\n");
        EXPECT_TRUE(dev.Remote());
    }
    process.terminate();
    // Exit code 0 shows an orderly stop, and the file is read after the process has ended, when
    // nothing more can be written to it.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{\"flags\":129,\"seq\":1,\"length\":5,\"payload\":\"*IDN?\"}\n"
                              "{\"flags\":192,\"seq\":2,\"length\":0,\"payload\":\"\"}\n");
}

// The single options win over the personality: classic alone reports firmware 8.6.0, while here
// the model is still R8434 but the version is 8.1.0.
TEST(Qvsim, OptionsAndFirmwareVersionFromTheCommandLine) {
    QProcess process;
    QString address;
    ASSERT_TRUE(
        StartQvsim(process, &address,
                   {"--personality", "classic", "--options", "MC0,CPU3", "--firmware-version", "8.1.0"}));
    {
        CNetworkDevice dev(BUS_NET, address, QString());
        dev.Identify(0, 5.0f, 0);
        EXPECT_EQ(dev.Alive, 1);
        EXPECT_EQ(dev.Model, "R8434");
        EXPECT_EQ(dev.FirmwareVersion, "8.1.0");
        EXPECT_TRUE(dev.Options.startsWith("MC0,CPU3")) << qPrintable(dev.Options);
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));

    // A version with a comma and an option without a value both have to end the program with code
    // 2 before it starts serving.
    for (const QStringList& bad : {QStringList{"--firmware-version", "8,1"}, QStringList{"--options"}}) {
        QProcess refused;
        refused.start(QUORVEX_BIN_DIR "/qvsim", QStringList{"--bind", "127.0.0.1"} + bad);
        ASSERT_TRUE(refused.waitForFinished(10000));
        EXPECT_EQ(refused.exitCode(), 2) << qPrintable(bad.join(' '));
    }
}

} // namespace

namespace {

// "$$SY_FLASH BOTH," and the block of image: "#9", the count, the image, its CRC (or crc) and extra.
QByteArray FlashMessage(const QByteArray& image, qsizetype countedImage, const QByteArray& crc = {}) {
    const uint32_t sum =
        CCrc32::Calculate(reinterpret_cast<const unsigned char*>(image.constData()), 0, image.size());
    QByteArray message = "CHDR OFF;$$SY_FLASH BOTH,#9";
    // The count covers the image and the eight CRC digits after it: 17 bytes of image give 25,
    // sent as "#9000000025". A caller can pass a countedImage that differs from the real size to
    // make the count wrong.
    message += QByteArray::number(countedImage + 8).rightJustified(9, '0');
    return message + image + (crc.isEmpty() ? QByteArray::number(sum, 16).rightJustified(8, '0') : crc);
}

} // namespace

TEST(SimInstrument, AFlashIsAnsweredOneOnlyWhenCountAndCrcMatch) {
    const QByteArray image = "flash image bytes";
    const struct {
        const char* name;
        QByteArray message;
        // How many "0" answers come before the final one. The first is the reply itself and the
        // others go to later, so 2 gives "0", then "0" and "1". A delay of -1 holds back the final
        // answer: 3 gives three zeros and no more, 0 gives silence.
        int busyReplies;
        int answerDelayMs;
        QByteArray reply;
        QList<QByteArray> later;
        int crcMismatches, countMismatches;
    } cases[] = {
        {"whole", FlashMessage(image, image.size()), 0, 0, "1\n", {}, 0, 0},
        {"wrong CRC", FlashMessage(image, image.size(), "00000000"), 0, 0, "0\n", {}, 1, 0},
        // The count says fewer bytes than came: the rest would go to flash unannounced.
        {"count too small", FlashMessage(image, image.size() - 2), 0, 0, "0\n", {}, 1, 1},
        {"busy, then done", FlashMessage(image, image.size()), 2, 0, "0\n", {"0\n", "1\n"}, 0, 0},
        {"busy for ever", FlashMessage(image, image.size()), 3, -1, "0\n", {"0\n", "0\n"}, 0, 0},
        {"silent", FlashMessage(image, image.size()), 0, -1, "", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SimInstrument sim;
        sim.Update([&](SimState& s) {
            s.storage.transfers.flashBusyReplies = c.busyReplies;
            s.storage.transfers.flashAnswerDelayMs = c.answerDelayMs;
        });
        // Filled beforehand to show that Execute replaces the list and does not append to it.
        QList<QByteArray> later{"left from before"};
        EXPECT_EQ(sim.Execute(c.message, &later), c.reply) << c.name;
        EXPECT_EQ(later, c.later) << c.name;
        const SimFileTransfers t = sim.State().storage.transfers;
        // A refused or unanswered flash is recorded as well; the counters below say what was wrong
        // with it.
        EXPECT_EQ(t.flashSizes.size(), 1) << c.name;
        EXPECT_EQ(t.flashCrcMismatches, c.crcMismatches) << c.name;
        EXPECT_EQ(t.flashCountMismatches, c.countMismatches) << c.name;
        if (c.countMismatches == 0) {
            EXPECT_EQ(t.flashImage, image) << c.name;
        }
    }
}

// BOOT gets no reply although it is sent as a query. Any other argument gets none either but is an
// error, which EXR? then reads as 20, and it does not count as a reboot.
TEST(SimInstrument, TheRebootIsRecordedAndNotAnswered) {
    SimInstrument sim;
    EXPECT_EQ(sim.Execute("$$DBE? 'BOOT'"), QByteArray());
    EXPECT_EQ(sim.Execute("$$DBE? 'OTHER';EXR?"), "20\n") << "anything else is refused";
    EXPECT_EQ(sim.State().storage.transfers.reboots, 1);
}

TEST(RolpServer, ACorruptedByteReachesTheInstrumentInverted) {
    SimInstance sim;
    QByteArray received;
    sim.Instrument().AddCommand({"ECHO?"}, [&received](SimCommand& c) {
        received = c.arguments;
        c.ReplyRaw("done\n");
    });
    ASSERT_TRUE(sim.Start());
    // Too short for offset 10: that message passes, the next long enough one takes the fault.
    sim.Server().InjectFault(RolpFault::CorruptByte, 10);
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    // Query returns once the reply is in, so the handler has already stored its arguments when
    // they are checked.
    EXPECT_EQ(device.Query("ECHO? ab", 15), "done\n");
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(device.Query("ECHO? abcdefghij", 15), "done\n");
    EXPECT_EQ(received, QByteArray("abcd") + char(~'e') + "fghij");
    EXPECT_EQ(device.Query("ECHO? abcdefghij", 15), "done\n");
    EXPECT_EQ(received, "abcdefghij") << "the fault applies once";
    EXPECT_EQ(sim.Transcript().Commands().at(1), "ECHO? abcdefghij") << "the transcript keeps what was sent";
}
