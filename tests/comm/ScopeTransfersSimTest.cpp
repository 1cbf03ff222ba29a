// The panel and waveform transfers end to end against the simulated instrument: over ROLP, and over a
// pseudo-terminal where waveforms travel as hexadecimal text. Each test checks the instrument's
// transcript, what it kept, and that the waveform read decodes to the samples it sent.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "comm/SerialDevice.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SerialTransport.h"
#include "support/ScriptedPrompter.h"
#include "waveform/Tarnwell.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const QString kTemplate = QStringLiteral(QUORVEX_BIN_DIR "/R8xx.tpl");

// Commands with their block payloads shortened to a count, so that a transcript reads as a list.
QStringList Readable(const QStringList& commands) {
    // Group 3 is the payload behind "#9" and its nine digits. The dot has to match line breaks
    // too, since a binary payload may hold the byte of a line feed.
    static const QRegularExpression block(QStringLiteral("(#9(\\d{9}))(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (QString command : commands) {
        // The count printed is the number of characters found behind the header, not the header's
        // own figure, so a block that does not fit its header shows up in the comparison: 120
        // characters behind "#9000000120" become "<120 bytes>". A command without a header is
        // shortened from 61 characters on.
        const QRegularExpressionMatch m = block.match(command);
        if (m.hasMatch())
            command =
                command.left(m.capturedStart(3)) + QStringLiteral("<%1 bytes>").arg(m.captured(3).size());
        else if (command.size() > 60)
            command = QStringLiteral("<%1 bytes>").arg(command.size());
        out << command;
    }
    return out;
}

void Show(const char* what, const QStringList& commands) {
    std::printf("---- %s\n", what);
    for (const QString& c : commands)
        std::printf("    %s\n", qPrintable(c));
}

// The first samples of DATA_ARRAY_1 of a block as the decoder reads it.
std::vector<int> Samples(QByteArray block, bool words, int count) {
    Tarnwell decoder;
    std::vector<int> samples;
    // A block the decoder refuses gives an empty vector, which the size check in
    // ExpectChannelSamples turns into a failure.
    if (!decoder.LoadWaveform(block, kTemplate, FALSE, TRUE))
        return samples;
    int length = 0, total = 0;
    const int offset = GetBlockOffset(FindTemplateBlock("DATA_ARRAY_1", kKindArray, decoder.Template()));
    GetArrayExtent("DATA_ARRAY_1", &length, &total);
    for (int i = 0; i < std::min(count, total); ++i) {
        const unsigned char* p = decoder.Data() + offset + i * (words ? 2 : 1);
        int16_t w;
        std::memcpy(&w, p, 2);
        // The byte goes through a signed type, so that 0x9C reads as -100 and not as 156.
        samples.push_back(words ? w : static_cast<int8_t>(p[0]));
    }
    return samples;
}

// What the simulated channel sends as sample i (its own formula, mirrored).
int Expected(int channel, int i, bool words) {
    // A period is 250 samples at an amplitude of 100, and a channel is a tenth of a period ahead
    // of the one before. Channel 1 at i = 5 is the sine of 30/250 of a turn, 0.6845: 68 as a byte,
    // 17524 as a word.
    const double v = 100.0 * std::sin(6.283185307179586 * (i + 25 * channel) / 250.0);
    // Scaling comes before rounding, so a word keeps the fraction a byte loses: channel 2 starts
    // at 24347, not at 95 * 256 = 24320.
    return static_cast<int>(std::lround(words ? v * 256 : v));
}

// The block holds count samples of the channel, of acquisition first, first + step, ...
void ExpectChannelSamples(const QByteArray& block, bool words, int channel, int first, int step, int count) {
    const std::vector<int> samples = Samples(block, words, count);
    // The loop below would index past a vector that came short. A failed ASSERT leaves this helper
    // only; the calling test is marked as failed but runs on.
    ASSERT_EQ(samples.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(samples[i], Expected(channel, first + step * i, words)) << i;
}

class TransfersSim : public ::testing::Test {
protected:
    // After a fatal failure here GoogleTest skips the test body, so no test runs against an
    // instrument that did not start.
    void SetUp() override { ASSERT_TRUE(sim.Start()); }

    // Family and model are set by hand because the tests do not ask the instrument to identify
    // itself; the transfers choose their dialect by the family.
    std::unique_ptr<CNetworkDevice> Device(int family, const char* model = "R8434") {
        auto device = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        device->ModelFamily = family;
        device->Model = QString::fromLatin1(model);
        return device;
    }
    // The commands received, once the instrument has worked through them all.
    QStringList Commands(CDevice& device) {
        device.Query("*OPC?", 15);
        // The reply to "*OPC?" comes after the earlier commands are done, so the transcript is
        // complete here. One trailing "*OPC?" is dropped, the one sent above; the one with which a
        // send begins stays in the list.
        QStringList commands = sim.Transcript().Commands();
        if (!commands.isEmpty() && commands.last() == "*OPC?")
            commands.removeLast();
        sim.Transcript().Clear();
        return Readable(commands);
    }

    SimInstance sim;
    ScriptedPrompter prompter;
};

TEST_F(TransfersSim, PanelRoundTrip) {
    auto device = Device(FAMILY_CLASSIC);
    QByteArray panel;
    {
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.GetPanel(panel), TRUE);
    }
    EXPECT_TRUE(panel.startsWith("AAAA5555")) << panel.constData();
    // The panel is hexadecimal text with two characters to a byte, so byte 16 starts at character
    // 32.
    EXPECT_EQ(panel.mid(32, 4), "0302"); // the version at bytes 16-17
    const QStringList read = Commands(*device);
    // The two queries save the header mode and the byte order, and the last two commands put them
    // back in reverse order.
    EXPECT_EQ(Text(read), Text({"CHDR?", "CORD?", "CHDR OFF;CORD HI", "PNSU?", "CORD HI", "CHDR OFF"}));

    // Saved with its header, as the panel list keeps it, and sent back.
    const QByteArray saved = CScopeDevice::FormatBlockHeader(panel.size(), FAMILY_CLASSIC) + panel;
    // With the instrument's copy emptied, the comparison after the send can pass only if the setup
    // arrived.
    sim.Instrument().Update([](SimState& s) { s.transfers.panel.clear(); });
    {
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.SendPanel(saved), TRUE);
    }
    const QStringList sent = Commands(*device);
    // The first "EXR?" empties the error register, so the second reports on this setup alone.
    EXPECT_EQ(Text(sent), Text({"*OPC?", "EXR?", "PNSU #9000000120<120 bytes>", "EXR?"}));
    EXPECT_EQ(sim.Instrument().State().transfers.panel, panel);
    // Going to remote leaves no command in the transcript over ROLP, so it is checked in the
    // instrument's state.
    EXPECT_TRUE(sim.Instrument().State().remote);
    Show("panel round trip over ROLP", read + sent);

    // The instrument refuses a setup: the send reports it.
    sim.Instrument().Update([](SimState& s) { s.transfers.executionErrorAfterSend = 30; });
    CScopeDevice scope(device.get());
    // The same bytes were accepted above, so the refusal can come only from the 30 in the error
    // register.
    EXPECT_EQ(scope.SendPanel(saved), FALSE);
}

TEST_F(TransfersSim, PanelScriptsAndSillyCounts) {
    auto device = Device(FAMILY_KIVO, "BR640");
    sim.Instrument().Update([](SimState& s) { s.transfers.panelAsScript = true; });
    QByteArray panel;
    {
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.GetPanel(panel), TRUE);
    }
    // More than 10000 bytes means that the script cannot arrive in one piece of the text read,
    // which takes 10000 at a time.
    EXPECT_GT(panel.size(), 10000);
    EXPECT_TRUE(panel.endsWith("ffffffff"));
    EXPECT_EQ(panel, sim.Instrument().State().transfers.script);

    sim.Instrument().Update([](SimState& s) {
        s.transfers.panelAsScript = false;
        // The lowest count that is refused; 199999 would still be read.
        s.transfers.panelCount = 200000;
    });
    CScopeDevice scope(device.get());
    EXPECT_EQ(scope.GetPanel(panel), FALSE);
    EXPECT_EQ(prompter.Texts(), QStringList{"Could not read panel, 'silly' panel size received"});
    EXPECT_EQ(Commands(*device).mid(4, 2), QStringList({"CORD HI", "CHDR OFF"}));
}

TEST_F(TransfersSim, WaveformReadAndSendBack) {
    auto device = Device(FAMILY_CLASSIC);
    // The instrument starts with the low byte first, so that putting its setting back ("CORD LO")
    // differs from the "CORD HI" of the transfer itself.
    sim.Instrument().Update([](SimState& s) { s.byteOrderHi = false; });
    QByteArray block;
    {
        CScopeDevice scope(device.get());
        // The numbers are the step, the count, the first point and the segment, and reach the
        // instrument as "SP,2,NP,200,FP,10,SN,0".
        ASSERT_EQ(scope.GetWaveform("C2", block, "ALL", TRUE, 2, 200, 10, 0), TRUE);
    }
    const QStringList read = Commands(*device);
    EXPECT_EQ(Text(read), Text({"CHDR?", "CORD?", "CHDR OFF;CORD HI;CFMT DEF9,WORD,BIN",
                                "WFSU SP,2,NP,200,FP,10,SN,0", "C2:WF? ALL", "CORD LO", "CHDR OFF"}));
    Show("waveform read over ROLP", read);
    // Sent high byte first, as "CORD HI" asked; the decoder reads the samples of acquisition 10, 12, ...
    ExpectChannelSamples(block, true, 2, 10, 2, 200);

    // Back into a memory, then read from there.
    QByteArray saved = CScopeDevice::FormatBlockHeader(block.size(), FAMILY_CLASSIC) + block;
    {
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.SendWaveform("M3", saved), TRUE) << qPrintable(scope.m_Status);
        EXPECT_EQ(Text(scope.m_Status), "ok");
    }
    const QStringList sent = Commands(*device);
    EXPECT_EQ(Text(sent), Text({"*OPC?", "EXR?;CMR?",
                                QStringLiteral("M3:WF ALL,#9%1<%2 bytes>")
                                    .arg(block.size(), 9, 10, QLatin1Char('0'))
                                    .arg(block.size()),
                                "EXR?", "CMR?"}));
    Show("waveform sent to a memory over ROLP", sent);
    QByteArray again;
    CScopeDevice scope(device.get());
    // The memory holds the 200 samples already picked out, so it is read without step or limit and
    // must return the block byte for byte.
    ASSERT_EQ(scope.GetWaveform("M3", again, "ALL", TRUE, 0, 0, 0, 0), TRUE);
    EXPECT_EQ(again, block);
}

// A sequence read from the instrument and written as an ASCII file with header and time column.
TEST_F(TransfersSim, ASequenceReadBecomesAnAsciiFile) {
    // 400 points in 4 segments make the 100 points per segment that the file's second line must
    // show.
    sim.Instrument().Update([](SimState& s) {
        s.transfers.sequenceSegments = 4;
        s.transfers.recordPoints = 400;
    });
    auto device = Device(FAMILY_KIVO, "BR640");
    QByteArray block;
    CScopeDevice scope(device.get());
    ASSERT_EQ(scope.GetWaveform("C1", block, "ALL", FALSE, 1, 0, 0, 0), TRUE);
    Tarnwell decoder;
    ASSERT_EQ(decoder.LoadWaveform(block, kTemplate, FALSE, FALSE), TRUE);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("c1.txt"));
    ASSERT_EQ(decoder.WriteAsciiWaveform(file, TRUE, ',', FALSE, TRUE, 1, 0), TRUE);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // 409 in all: the 1 in the middle is the "Time,Ampl" line, the last 1 the empty piece that
    // split() leaves behind the final line feed.
    ASSERT_EQ(lines.size(), 3 + 4 + 1 + 400 + 1); // three header lines, four segments; the file ends a line
    EXPECT_EQ(lines.mid(0, 4),
              QList<QByteArray>({"QVSIM,1234,Waveform", "Segments,4,SegmentSize,100",
                                 "Segment,TrigTime,TimeSinceSegment1", "#1,05-Mar-2009 13:04:07,0"}));
    EXPECT_EQ(lines[6], "#4,05-Mar-2009 13:04:07,0.003");
    EXPECT_EQ(lines[7], "Time,Ampl");
    std::printf("---- head of the ASCII file\n");
    for (const QByteArray& line : lines.mid(0, 12))
        std::printf("    %s\n", line.constData());
}

TEST_F(TransfersSim, TheRegistersStopAWaveformSend) {
    auto device = Device(FAMILY_CLASSIC);
    QByteArray block;
    CScopeDevice reader(device.get());
    ASSERT_EQ(reader.GetWaveform("C1", block, "ALL", FALSE, 0, 0, 0, 0), TRUE);
    // The status names the check that stopped the send: "Unhandled" for the execution error
    // register, "CMR 0" for a command error register that was not 0.
    const struct {
        const char* trace;
        int exr, cmr;
        BOOL result;
        const char* status;
    } cases[] = {
        {"M1", 0, 0, TRUE, "ok"},
        {"M1", 0, 12, FALSE, "CMR 0"},
        {"M2", 25, 0, FALSE, "Unhandled"},
        {"C1", 0, 0, FALSE, "Unhandled"}, // a channel takes no trace
    };
    for (const auto& c : cases) {
        // Both values are set in each round, so an error from one case cannot leak into the next.
        sim.Instrument().Update([&](SimState& s) {
            s.transfers.executionErrorAfterSend = c.exr;
            s.transfers.commandErrorAfterSend = c.cmr;
        });
        CScopeDevice scope(device.get());
        QByteArray data = block;
        EXPECT_EQ(scope.SendWaveform(c.trace, data), c.result) << c.trace << " " << c.exr << " " << c.cmr;
        EXPECT_EQ(Text(scope.m_Status), c.status);
    }
}

TEST_F(TransfersSim, AFaultyReplyNeverReachesTheNextCommand) {
    auto device = Device(FAMILY_CLASSIC);
    device->SetTimeout(2.0f);
    // The three faults run over one connection, so anything left on the link by one would also
    // upset the next round.
    for (auto fault :
         {SimTransfers::Fault::ShortBlock, SimTransfers::Fault::WrongEcho, SimTransfers::Fault::BadPrefix}) {
        // The fault spoils a single reply: the second read of the round succeeds without it being
        // reset.
        sim.Instrument().Update([&](SimState& s) { s.transfers.nextFault = fault; });
        QByteArray block;
        {
            CScopeDevice scope(device.get());
            EXPECT_EQ(scope.GetWaveform("C3", block, "ALL", FALSE, 0, 0, 0, 0), FALSE) << int(fault);
        }
        EXPECT_EQ(device->GetTimeout(), 2.0f);
        EXPECT_EQ(sim.Instrument().State().byteOrderHi, true);
        // The link is clean: the next read gets its own reply.
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.GetWaveform("C3", block, "DESC", FALSE, 0, 0, 0, 0), TRUE) << int(fault);
        EXPECT_EQ(block.size(), 240);
    }
}

TEST_F(TransfersSim, QuillonWaveform) {
    auto device = Device(FAMILY_QUILLON, "QL304");
    QByteArray samples;
    CScopeDevice scope(device.get());
    ASSERT_EQ(scope.GetWaveform("CH2", samples, "ALL", TRUE, 0, 0, 0, 0), TRUE);
    // 1000 samples of two bytes with no descriptor in front, so the first sample is at byte 0.
    ASSERT_EQ(samples.size(), 2000);
    int16_t first;
    std::memcpy(&first, samples.constData(), 2);
    EXPECT_EQ(first, Expected(2, 0, true));
    // 500000 points are asked for though the record has 1000; the instrument sends what it has.
    EXPECT_EQ(Text(Commands(*device)),
              Text({"WAVESRC CH2", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000", "DTFORM WORD", "DTWAVE?"}));
    // Its panel: a "#8" block out, two messages in.
    QByteArray panel;
    ASSERT_EQ(scope.GetPanel(panel), TRUE);
    EXPECT_EQ(panel.size(), 300);
    // The changed byte tells the setup sent back from the one the instrument gave out.
    panel[0] = 'Q';
    ASSERT_EQ(scope.SendPanel(panel), TRUE);
    // A Quillon send ends without a query, so this one waits until both messages have been worked
    // through before the state is read.
    device->Query("*OPC?", 15);
    EXPECT_EQ(sim.Instrument().State().transfers.quillonPanel, panel);
}

// ---- RS-232: the hexadecimal road -----------------------------------------------------------------------

class TransfersSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(transport.Start());
        // The serial device finds port "6" through this variable, so it must be set before a test
        // opens the device, and after Start, which provides the path.
        qputenv("QUORVEX_COM6", transport.SlavePath().toLocal8Bit());
    }
    // The environment belongs to the whole process, so the variable would otherwise outlive this
    // test's pseudo-terminal.
    void TearDown() override { qunsetenv("QUORVEX_COM6"); }
    QStringList Commands(CDevice& device) {
        // A classic block's reply leaves the carriage return of the line's "\n\r" on the link (its
        // terminator is one byte); Init drops it, as every operation's first step does.
        device.Init();
        device.Query("*OPC?", 15);
        QStringList commands = transcript.Commands();
        // Here every "*OPC?" goes, also the one a send begins with, unlike in the ROLP fixture.
        commands.removeAll(QStringLiteral("*OPC?"));
        commands.removeAll(QStringLiteral("COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\""));
        transcript.Clear();
        return Readable(commands);
    }

    SimInstrument instrument;
    SimTranscript transcript;
    // Built from the two members above, so it has to stay below them: members are constructed in
    // the order of declaration and destroyed in reverse.
    SerialTransport transport{instrument, transcript};
    ScriptedPrompter prompter;
};

TEST_F(TransfersSerial, WaveformsTravelAsHexadecimalText) {
    CSerialDevice device(BUS_RS232, "6", "");
    ASSERT_TRUE(device.IsOpen());
    device.ModelFamily = FAMILY_CLASSIC;
    device.Model = QStringLiteral("R8434");
    instrument.Update([](SimState& s) { s.transfers.recordPoints = 300; });
    QByteArray block;
    {
        CScopeDevice scope(&device);
        ASSERT_EQ(scope.GetWaveform("C1", block, "ALL", FALSE, 0, 0, 0, 0), TRUE);
    }
    const QStringList read = Commands(device);
    EXPECT_EQ(Text(read), Text({"CHDR?", "CORD?", "CHDR OFF;CORD HI;CFMT DEF9,BYTE,HEX",
                                "WFSU SP,0,NP,0,FP,0,SN,0", "C1:WF? ALL", "CORD HI", "CHDR OFF"}));
    Show("waveform read over RS-232", read);
    ExpectChannelSamples(block, false, 1, 0, 1, 300);

    // A copy, because the send turns the array it is given into hexadecimal text and block is
    // still needed for the comparisons.
    QByteArray data = block;
    {
        CScopeDevice scope(&device);
        ASSERT_EQ(scope.SendWaveform("M4", data), TRUE) << qPrintable(scope.m_Status);
    }
    EXPECT_EQ(data, block.toHex().toUpper()); // the caller's array holds what went out
    const QStringList sent = Commands(device);
    // The count in the header is that of the digits sent, two for each byte of the block.
    EXPECT_TRUE(sent.contains(QStringLiteral("M4:WF ALL,#9%1<%2 bytes>")
                                  .arg(2 * block.size(), 9, 10, QLatin1Char('0'))
                                  .arg(2 * block.size())))
        << Text(sent);
    Show("waveform sent to a memory over RS-232", sent);
    // The memory holds bytes again, so neither direction of the hexadecimal conversion lost
    // anything.
    EXPECT_EQ(instrument.State().transfers.memories.value("M4"), block);

    QByteArray panel;
    CScopeDevice scope(&device);
    ASSERT_EQ(scope.GetPanel(panel), TRUE);
    ASSERT_EQ(scope.SendPanel(panel), TRUE);
    EXPECT_EQ(instrument.State().transfers.panelsReceived, 1);
}

TEST_F(TransfersSerial, QuillonBlocksEndWithTwoBytes) {
    CSerialDevice device(BUS_RS232, "6", "");
    ASSERT_TRUE(device.IsOpen());
    device.ModelFamily = FAMILY_QUILLON;
    device.Model = QStringLiteral("QL302");
    CScopeDevice scope(&device);
    QByteArray samples;
    ASSERT_EQ(scope.GetWaveform("CH1", samples, "ALL", FALSE, 0, 0, 0, 0), TRUE);
    // One byte per sample, and neither of the two bytes that end the block may be counted in.
    ASSERT_EQ(samples.size(), 1000);
    // Sample 5 must be 68; data shifted by a byte would give another value.
    EXPECT_EQ(static_cast<int8_t>(samples[5]), Expected(1, 5, false));
}

} // namespace
