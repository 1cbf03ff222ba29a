// The simulated instrument's panel and waveform commands (see SimTransfers.h).
#include "sim/core/SimInstrument.h"
#include "sim/core/SimTransfers.h"

#include "waveform/WaveformBlockBuilder.h"
#include "waveform/WaveformTemplate.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Execution-error code of a send the instrument could not take.
constexpr int kBadBlockExecutionError = 21;

// mark is the text after '#', and digits is the width the count is zero-padded to. Mark "9", nine
// digits and a count of 360 give "#9000000360". These 11 characters and the terminator fit in the
// 16 bytes of text.
QByteArray BlockHeader(const char* mark, int digits, qsizetype count) {
    char text[16];
    std::snprintf(text, sizeof text, "#%s%0*lld", mark, digits, static_cast<long long>(count));
    return QByteArray(text);
}

QByteArray Hex(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

// The payload of "#9<count><payload>" in text; false when the text holds no such whole block.
bool TakeBlock(const QByteArray& text, QByteArray* payload) {
    // The prefix is 11 characters long: "#9" and nine digits.
    if (!text.startsWith("#9") || text.size() < 11)
        return false;
    bool ok = false;
    const qsizetype count = text.mid(2, 9).toLongLong(&ok);
    // The length must match exactly, so a cut block and one with trailing bytes are both refused,
    // as is a count of zero. "#9000000003abc" passes: 14 - 11 = 3.
    if (!ok || count <= 0 || text.size() - 11 != count)
        return false;
    *payload = text.mid(11);
    return true;
}

// Builds 60 bytes and returns them as 120 hexadecimal characters beginning "AAAA5555". Bytes 4 to
// 15 stay zero.
QByteArray DefaultPanel() {
    QByteArray bytes(60, '\0');
    const unsigned char magic[] = {0xAA, 0xAA, 0x55, 0x55};
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(magic[i]);
    bytes[16] = 0x03; // the setup's version, 3.2
    bytes[17] = 0x02;
    for (int i = 18; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    return Hex(bytes);
}

QByteArray DefaultScript() {
    QByteArray script = "' ConfigurationVBScript\r\n";
    // Lines are added until the script reaches 12000 bytes, which keeps it above the 10000 that
    // marks a script. The closing "ffffffff" comes on top of that.
    for (int line = 0; script.size() < 12000; ++line)
        script += "app.Acquisition.C" + QByteArray::number(line % 4 + 1) +
                  ".VerScale = " + QByteArray::number(line % 10) + "\r\n";
    return script + "ffffffff";
}

// The template the blocks are laid out by, read once per path.
const WaveformTemplate* Template(const QString& configured) {
    static std::mutex mutex;
    static QMap<QString, std::shared_ptr<WaveformTemplate>> templates;
    QString path = configured;
    if (path.isEmpty()) {
        // applicationDirPath needs an application object. Without one, the folder is found through
        // the link to the running program under /proc, which is there on Linux.
        const QString folder =
            QCoreApplication::instance()
                ? QCoreApplication::applicationDirPath()
                : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
        path = folder + QStringLiteral("/R8xx.tpl");
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Whatever the first read of a path gives is kept, so a template file changed later is not
    // read again. Entries are not removed, so the raw pointer returned stays good for later calls.
    auto found = templates.find(path);
    if (found == templates.end())
        found = templates.insert(
            path, std::shared_ptr<WaveformTemplate>(ReadWaveformTemplateFile(path), FreeWaveformTemplate));
    return found->get();
}

// A channel's sample i: a sine whose phase tells the channels apart.
int ChannelSample(const QByteArray& trace, int i, bool words) {
    // The last character of the trace name is the channel number: "C2" gives 2. A name of one
    // character or none counts as channel 1.
    const int channel = trace.size() > 1 ? trace.back() - '0' : 1;
    // One period is 250 samples, and each channel is shifted by 25 samples, or 36 degrees. Sample
    // 0 of C1 is 100 * sin(36°), which rounds to 59 as a byte. As a word it is scaled by 256
    // before rounding and gives 15047.
    const double v = 100.0 * std::sin(6.283185307179586 * (i + 25 * channel) / 250.0);
    return static_cast<int>(std::lround(words ? v * 256 : v));
}

// The block a channel (or any trace with no memory) answers under the current setup.
QByteArray ChannelBlock(const SimState& state, const QByteArray& trace) {
    const SimTransfers& t = state.transfers;
    WaveformBlockParams params;
    params.wordSamples = t.words;
    params.bigEndian = state.byteOrderHi;
    params.instrumentName = "QVSIM";
    params.instrumentNumber = 1234;
    params.traceLabel = trace;
    // WFSU stores whatever number it is sent. A sparsing of 0 would keep the sample loop below
    // from advancing, so it is raised to 1, and a negative first point is raised to 0.
    params.sparsing = std::max(t.sparsing, 1);
    params.firstPoint = std::max(t.firstPoint, 0);
    params.horizInterval = 1e-9f;
    params.horizOffset = -5e-7;
    // Word samples are 256 times larger than byte samples, so their gain is 256 times smaller.
    // Both formats then describe the same amplitude: 100 / 100 = 25600 / 25600 = 1.
    params.verticalGain = t.words ? 1.0f / 25600 : 1.0f / 100;
    params.triggerTime.seconds = 7.25;
    params.triggerTime.minutes = 4;
    params.triggerTime.hours = 13;
    params.triggerTime.day = 5;
    params.triggerTime.month = 3;
    params.triggerTime.year = 2009;
    const int segments = std::max(t.sequenceSegments, 1);
    // The record is shared out evenly and a remainder is left out: 1000 points in 3 segments give
    // 333 each.
    const int perSegment = std::max(t.recordPoints / segments, 1);
    int first = 0, last = segments;
    if (segments > 1) {
        params.recordType = 7;
        params.nominalSegments = segments;
        // Segments are numbered from 1. Asking for 3 of 5 sets first = 2 and last = 3, so one
        // segment is sent. A number outside the range, 0 included, sends them all.
        if (t.segment >= 1 && t.segment <= segments) {
            first = t.segment - 1;
            last = t.segment;
            params.segmentIndex = t.segment;
        }
        params.segments = last - first;
    }
    for (int s = first; s < last; ++s) {
        for (int i = params.firstPoint; i < perSegment; i += params.sparsing) {
            // The limit holds for each segment, but the samples of all segments gather in one
            // list, so the bound grows with every segment. With points = 100 the first stops at
            // 100 samples in the list and the second at 200. Points of 0 means no limit.
            if (t.points > 0 && static_cast<int>(params.samples.size()) >= t.points * (s - first + 1))
                break;
            // The index counts through the whole record, so the sine runs on from one segment to
            // the next.
            params.samples.push_back(ChannelSample(trace, s * perSegment + i, t.words));
        }
        // The times come from the segment's place in the record, so a segment asked for alone
        // carries the same times as within the full sequence.
        if (segments > 1)
            params.triggerTimes.push_back({s * 1e-3, -5e-7 + s * 1e-10});
    }
    QByteArray block;
    BuildWaveformBlock(Template(t.templatePath), params, block);
    return block;
}

bool IsMemory(const QByteArray& trace) {
    static const QList<QByteArray> memories{"M1", "M2", "M3", "M4", "MC", "MD"};
    return memories.contains(trace);
}

// "<trace>:WF? ALL|DESC".
void AnswerWaveform(SimCommand& c, const QByteArray& trace) {
    SimTransfers& t = c.state.transfers;
    const QByteArray part = c.arguments.trimmed().toUpper();
    // A stored trace is answered from its own bytes, whatever the byte order, word size or
    // sparsing set now. A trace without one gets a freshly built block.
    QByteArray block = t.memories.value(trace);
    if (block.isEmpty())
        block = ChannelBlock(c.state, trace);
    if (part == "DESC") {
        // The descriptor's length comes from the template, and the block is cut there for a stored
        // trace as well.
        const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, Template(t.templatePath));
        block = block.left(static_cast<qsizetype>(TemplateBlockExtent(desc, kTypeUnknown)));
    }
    // The conversion must come before the header, because the count announced is that of the
    // characters sent: 346 bytes become 692.
    if (t.hex)
        block = Hex(block);
    QByteArray header = BlockHeader("9", 9, block.size());
    QByteArray echo = part + ",";
    // The header is already made at this point, so ShortBlock announces the full count but sends
    // about half the bytes. BadPrefix turns "#9" into "#8" and leaves the nine digits as they are.
    switch (t.nextFault) {
    case SimTransfers::Fault::ShortBlock:
        block.chop(block.size() / 2);
        break;
    case SimTransfers::Fault::WrongEcho:
        echo = "XYZ,";
        break;
    case SimTransfers::Fault::BadPrefix:
        header[1] = '8';
        break;
    case SimTransfers::Fault::None:
        break;
    }
    // Cleared here so that the fault spoils a single reply and a retry gets a good one.
    t.nextFault = SimTransfers::Fault::None;
    // With headers on, the reply begins like "C1:WF ALL,#9"; with them off, it begins "ALL,#9".
    if (c.state.headerMode != SimHeaderMode::Off)
        echo = trace + ":WF " + echo;
    c.ReplyRaw(echo + header + block + "\n");
}

// "<trace>:WF ALL,#9<count><block>": a memory keeps it.
void TakeWaveform(SimCommand& c, const QByteArray& trace) {
    SimTransfers& t = c.state.transfers;
    QByteArray block;
    const bool whole = c.arguments.startsWith("ALL,") && TakeBlock(c.arguments.mid(4), &block);
    // A waveform block begins with 'W', which is 57 in hexadecimal, so these two characters tell
    // the text form from the binary one.
    if (whole && block.startsWith("57")) { // hexadecimal text from a serial link
        // fromHex skips characters that are not hexadecimal digits. A damaged text thus decodes to
        // fewer bytes than half its length, and the comparison below turns it into an empty block,
        // which is then refused.
        const QByteArray bytes = QByteArray::fromHex(block);
        block = bytes.size() * 2 == block.size() ? bytes : QByteArray();
    }
    if (!whole || !block.startsWith('W')) {
        t.commandError = 1;
        return;
    }
    // A malformed block is a command error and has been dealt with above. A good block sent to a
    // trace that cannot store it is an execution error.
    if (!IsMemory(trace)) {
        c.state.executionError = kBadBlockExecutionError;
        return;
    }
    // The block is stored before the configured codes are set, so a send that is made to report an
    // error still leaves its trace in the memory. With codes of 0, both registers are cleared.
    t.memories[trace] = block;
    c.state.executionError = t.executionErrorAfterSend;
    t.commandError = t.commandErrorAfterSend;
}

void AnswerQuillonWaveform(SimCommand& c) {
    const SimTransfers& t = c.state.transfers;
    QByteArray samples;
    // The whole record is sent; the WFSU settings play no part here.
    for (int i = 0; i < t.recordPoints; ++i) {
        const int v = ChannelSample(t.waveSource, i, t.quillonWords);
        // The low byte goes first: 15047 is 0x3AC7 and is sent as C7 3A. Negative values keep
        // their two's complement bits, so -100 becomes 9C in byte form.
        samples += static_cast<char>(v & 0xFF);
        if (t.quillonWords)
            samples += static_cast<char>((v >> 8) & 0xFF);
    }
    c.ReplyRaw(BlockHeader("8", 8, samples.size()) + samples + "\n");
}

} // namespace

// The handlers share the state in c.state.transfers: format, setup and source commands store their
// settings there, and later queries build their answers from them. The order in which a client
// sends them therefore matters.
void RegisterTransferCommands(SimDispatcher& d) {
    d.Add({"CMR?", "CMD_ERROR?"}, [](SimCommand& c) {
        c.Reply("CMR", "CMD_ERROR", QByteArray::number(c.state.transfers.commandError));
        c.state.transfers.commandError = 0;
    });

    // Panels.
    d.Add({"PNSU?", "PANEL_SETUP?"}, [](SimCommand& c) {
        SimTransfers& t = c.state.transfers;
        if (t.panelAsScript) {
            if (t.script.isEmpty())
                t.script = DefaultScript();
            c.ReplyRaw(t.script + "\n");
            return;
        }
        if (t.panel.isEmpty())
            t.panel = DefaultPanel();
        // A panelCount of 0 or more is announced in place of the true size, while the panel itself
        // is sent whole.
        c.ReplyRaw(BlockHeader("9", 9, t.panelCount >= 0 ? t.panelCount : t.panel.size()) + t.panel + "\n");
    });
    d.Add({"PNSU", "PANEL_SETUP"}, [](SimCommand& c) {
        SimTransfers& t = c.state.transfers;
        QByteArray setup;
        // A refused block leaves the stored panel and the count of panels received as they were.
        if (!TakeBlock(c.arguments, &setup)) {
            c.state.executionError = kBadBlockExecutionError;
            return;
        }
        t.panel = setup;
        ++t.panelsReceived;
        c.state.executionError = t.executionErrorAfterSend;
    });
    d.Add({"DTSTUP?"}, [](SimCommand& c) {
        SimTransfers& t = c.state.transfers;
        // Made once and then kept, so repeated queries answer the same bytes.
        if (t.quillonPanel.isEmpty())
            for (int i = 0; i < 300; ++i)
                t.quillonPanel += static_cast<char>(i * 13);
        c.ReplyRaw(BlockHeader("8", 8, t.quillonPanel.size()) + t.quillonPanel + "\n");
    });
    d.Add({"DTSTUP"}, [](SimCommand& c) { c.state.transfers.awaitingQuillonPanel = true; });

    // Waveforms.
    d.Add({"CFMT", "COMM_FORMAT"}, [](SimCommand& c) {
        const QList<QByteArray> fields = c.arguments.toUpper().split(',');
        // A refused format leaves the settings before it in force. In an accepted one, a second
        // field other than WORD means bytes, and a third other than HEX means binary.
        if (fields.size() != 3 || fields[0].trimmed() != "DEF9") {
            c.state.transfers.commandError = 1;
            return;
        }
        c.state.transfers.words = fields[1].trimmed() == "WORD";
        c.state.transfers.hex = fields[2].trimmed() == "HEX";
    });
    d.Add({"WFSU", "WAVEFORM_SETUP"}, [](SimCommand& c) {
        const QList<QByteArray> fields = c.arguments.toUpper().split(',');
        SimTransfers& t = c.state.transfers;
        // The fields are read in pairs, and a name without a value at the end is ignored.
        // "SP,4,NP,100" sets the sparsing and the point count and leaves the first point and the
        // segment as they were. A value that is not a number becomes 0.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            const QByteArray name = fields[i].trimmed();
            const int value = fields[i + 1].trimmed().toInt();
            if (name == "SP")
                t.sparsing = value;
            else if (name == "NP")
                t.points = value;
            else if (name == "FP")
                t.firstPoint = value;
            else if (name == "SN")
                t.segment = value;
        }
    });
    static const char* const traces[] = {"C1", "C2", "C3", "C4", "M1", "M2", "M3", "M4", "MC", "MD",
                                         "TA", "TB", "TC", "TD", "EA", "EB", "FE", "FF", "F1", "F2",
                                         "F3", "F4", "F5", "F6", "F7", "F8", "Z1", "Z2", "Z3", "Z4"};
    for (const char* name : traces) {
        const QByteArray trace(name);
        // The keyword texts are temporaries that last until the end of this statement, so Add must
        // not hold on to the pointers. The handlers keep their own copy of the trace name.
        d.Add({(trace + ":WF?").constData(), (trace + ":WAVEFORM?").constData()},
              [trace](SimCommand& c) { AnswerWaveform(c, trace); });
        d.Add({(trace + ":WF").constData(), (trace + ":WAVEFORM").constData()},
              [trace](SimCommand& c) { TakeWaveform(c, trace); });
    }

    // The Quillon family's waveform read.
    d.Add({"WAVESRC"}, [](SimCommand& c) { c.state.transfers.waveSource = c.arguments.trimmed().toUpper(); });
    d.Add({"DTFORM"},
          [](SimCommand& c) { c.state.transfers.quillonWords = c.arguments.trimmed().toUpper() == "WORD"; });
    // Taken without effect: the answer to "DTWAVE?" is the full record, low byte first, whatever
    // these ask for.
    d.Add({"DTBORD", "DTSTART", "DTPOINTS"}, [](SimCommand&) {});
    d.Add({"DTWAVE?"}, AnswerQuillonWaveform);
}
