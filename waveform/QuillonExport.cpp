// The Quillon family's trace as text (see QuillonExport.h).
#include "waveform/QuillonExport.h"

#include "comm/Device.h"
#include "framework/WaitCursor.h"
#include "shell/QuorvexApp.h"
#include "waveform/AsciiWaveform.h"
#include "waveform/Tarnwell.h"
#include "waveform/TraceList.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {
// Reply limits of the instrument's short answers and of its probe and summary texts.
constexpr int kShortReply = 63;
constexpr int kLongReply = 1023;
// The longest unit word after the sampling rate that is looked at ("GS/S,").
constexpr int kUnitWordMax = 15;

// A reply that did not arrive whole counts as no reply, so a cut-off number or word is never
// parsed. Callers then see empty text and mostly keep the trace's initial values.
QByteArray Ask(CDevice& device, const char* command, int max) {
    bool whole = false;
    const QByteArray reply = device.Query(command, max, &whole);
    return whole ? reply : QByteArray();
}

// The number at the start of text (blanks skipped), read in the C locale; false when there is none.
bool ReadNumber(const char* text, const char* end, double& value, const char** after = nullptr) {
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over by hand.
    if (text < end && *text == '+')
        ++text;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop == text)
        return false;
    if (after)
        *after = stop;
    return true;
}

// The integer after the first comma of a probe reply; fallback when it holds none.
int ProbeFactor(const QByteArray& reply, int fallback) {
    // Takes what follows the comma, cut to a whole number: "x,10" gives 10 and "x,2.5" gives 2. A
    // factor below 1 or above a million counts as unreadable and gives fallback.
    const qsizetype comma = reply.indexOf(',');
    if (comma < 0)
        return fallback;
    double value = 0;
    const char* start = reply.constData() + comma + 1;
    if (!ReadNumber(start, reply.constData() + reply.size(), value) || value < 1 || value > 1e6)
        return fallback;
    return static_cast<int>(value);
}

// The SI value right after label, searched from from; false when the label is not there.
bool ValueAfter(const QByteArray& text, const char* label, qsizetype from, double& value) {
    // The label must be in lower case, since the summary is lower-cased before it is searched. The
    // 40 characters after the label are handed to the parser, which leaves the value's end to be
    // found there.
    const qsizetype at = text.indexOf(label, from);
    if (at < 0)
        return false;
    value = ParseSIValue(QString::fromLatin1(text.mid(at + qsizetype(std::strlen(label)), 40)));
    return true;
}

// Volts per division and offset of the channel whose fields begin at tag, scaled by its probe.
void ReadChannelScale(const QByteArray& text, const QByteArray& tag, int probe, double& voltsPerDivision,
                      double& offset) {
    // An empty tag would match at position 0 and pick up the first channel's fields, so it is
    // refused. The searches below start at the tag, because each channel repeats the same labels.
    const qsizetype at = text.indexOf(tag);
    if (tag.isEmpty() || at < 0)
        return;
    double value = 0;
    // A reading of 0.5 with a probe factor of 10 becomes 5 volts per division. A label that is not
    // found leaves the old value.
    if (ValueAfter(text, "volts/div = ", at, value))
        voltsPerDivision = value * probe;
    if (ValueAfter(text, "offset = ", at, value))
        offset = value * probe;
}

// "memory = <n>[k]," when it is the summary's first field (the first "= " and the first comma of the
// whole reply are its own): n, times 1000 with a k, held to kQuillonMaxMemoryLength.
bool ReadMemoryLength(const QByteArray& text, long long& length) {
    const qsizetype memory = text.indexOf("memory");
    const qsizetype equals = text.indexOf("= ");
    const qsizetype comma = text.indexOf(',');
    // Also catches missing marks, as a position of -1 lies below the one it is compared with. The
    // caller's length is then left alone.
    if (memory < 0 || equals < memory || comma < equals)
        return false;
    const QByteArray field = text.mid(equals + 2, comma - equals - 2);
    long long n = 0;
    qsizetype i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    // Holding n to the maximum at each digit keeps the next multiplication, by 10 here or by 1000
    // below, within a long long. "8k" gives 8 and then 8000; a field without digits gives 0.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        n = std::min(kQuillonMaxMemoryLength, n * 10 + (field[i] - '0'));
    // The reply was lower-cased, so the thousands' letter is looked for in either case.
    if (field.contains('k') || field.contains('K'))
        n = std::min(kQuillonMaxMemoryLength, n * 1000);
    length = n;
    return true;
}

// Turns the scales of the two sources into the scale of the result. It overwrites the first
// source's values, so it must run once, after both channels have been read. A definition that
// matches no case keeps the first source's scale and the divisor it had.
void ApplyMathRules(QuillonTrace& t) {
    if (!t.isMath)
        return;
    const QByteArray& d = t.mathDefinition;
    if (d.startsWith("ADD") || d.startsWith("SUB")) {
        t.divisor = 4096;
        // Offsets of 0.5 and 0.2 give 0.7 for ADD and 0.3 for SUB. The larger of the two volts per
        // division is taken, so 1 and 2 give 2.
        t.offset = d.startsWith("ADD") ? t.offset + t.secondOffset : t.offset - t.secondOffset;
        t.voltsPerDivision = std::max(t.voltsPerDivision, t.secondVoltsPerDivision);
    } else if (d.startsWith("MULT")) {
        t.divisor = 1024;
        t.product = true;
        t.bytesPerSample = 4;
        t.voltsPerDivision = t.voltsPerDivision * t.secondVoltsPerDivision;
        t.offset = 0;
    } else if (d.startsWith("FFT")) {
        // With a scale of 1 and no offset, a raw 250 is written as 2.5.
        t.divisor = 100;
        t.voltsPerDivision = 1;
        t.offset = 0;
    }
}

} // namespace

namespace QuillonExport {

// Comes first in an export, because the later steps depend on isMath, the sources and the sample
// width set here.
void QueryTraceKind(CDevice& device, const QString& commandName, QuillonTrace& t) {
    t.isMath = commandName.startsWith(QLatin1String("MATH"));
    if (t.isMath) {
        t.words = true;
        // Upper case is needed for the "ADD", "SUB", "MULT" and "FFT" comparisons here, in
        // ApplyMathRules and in IsFft.
        t.mathDefinition = TrimReplyEnd(Ask(device, "MATH?", kShortReply)).trimmed().toUpper();
        if (t.mathDefinition.startsWith("FFT")) {
            Ask(device, "FHZPOS?", kShortReply); // the instrument expects it asked; not used
            t.fftStep = ParseSIValue(QString::fromLatin1(Ask(device, "FDELTA?", kShortReply)));
            t.fftWindow = TrimReplyEnd(Ask(device, "FWINDOW?", kShortReply));
        }
        const QByteArray sources = Ask(device, "MATHS?", kShortReply).trimmed().toUpper();
        int first = 0, second = 0;
        // Both numbers must be read and lie in 1 to 4, as in "CH1,CH3"; otherwise neither source
        // is changed.
        if (std::sscanf(sources.constData(), "CH%d,CH%d", &first, &second) == 2 && first >= 1 && first <= 4 &&
            second >= 1 && second <= 4) {
            t.firstSource = first;
            t.secondSource = second;
        }
    } else if (Ask(device, "ACQ?", kShortReply).trimmed().toUpper().startsWith("AVERAGE")) {
        t.words = true;
        // Averaged samples are words with 8192 steps to a division. Samples that are not averaged
        // stay bytes, for which WriteText uses its own factor and not the divisor.
        t.divisor = 8192;
    }
    t.bytesPerSample = t.words ? 2 : 1;
    // A product's samples are four bytes wide whether or not its scale is asked for.
    if (t.isMath && t.mathDefinition.startsWith("MULT")) {
        t.product = true;
        t.bytesPerSample = 4;
    }
}

// "ch3" gives channel 3 and the tag "3]". Another name, such as that of a math trace, changes
// nothing; QueryProbes and ParseSummary then take channel and tag from the first source.
void SetChannel(const QString& displayName, QuillonTrace& t) {
    static const QStringList channels{"CH1", "CH2", "CH3", "CH4"};
    const int index = static_cast<int>(channels.indexOf(displayName.toUpper()));
    if (index < 0)
        return;
    t.channel = index + 1;
    t.tag = QByteArray::number(t.channel) + "]";
}

// Must run before QueryScales, which multiplies by these factors while it parses. A missing or
// partial reply keeps the factor already in the trace.
void QueryProbes(CDevice& device, QuillonTrace& t) {
    auto probeOf = [&](int channel, int fallback) {
        bool whole = false;
        const QByteArray reply =
            device.WriteString("C%d:PROBE?", channel) ? device.ReadReply(kLongReply, &whole) : QByteArray();
        return whole ? ProbeFactor(reply.toLower(), fallback) : fallback;
    };
    if (t.isMath) {
        t.secondProbe = probeOf(t.secondSource, t.secondProbe);
        // From here on a math trace's own channel is its first source, so probe and secondProbe
        // line up with the two sources.
        t.channel = t.firstSource;
    }
    t.probe = probeOf(t.channel, t.probe);
}

void QueryScales(CDevice& device, QuillonTrace& t) {
    ParseSummary(Ask(device, "DTINF?", kLongReply), t);
}

// Lower-casing the reply first lets the fixed labels match however the instrument writes them.
// Fields that are not found keep their values, and the math rules come last because they combine
// what was read before.
void ParseSummary(const QByteArray& reply, QuillonTrace& t) {
    const QByteArray text = reply.toLower();
    if (t.isMath) {
        ReadChannelScale(text, QByteArray::number(t.secondSource) + "]", t.secondProbe,
                         t.secondVoltsPerDivision, t.secondOffset);
        t.tag = QByteArray::number(t.firstSource) + "]";
    }
    ReadChannelScale(text, t.tag, t.probe, t.voltsPerDivision, t.offset);
    if (const qsizetype at = text.indexOf("savetime = "); at >= 0) {
        // 11 is the length of "savetime = ". The text up to the next comma is taken, or the rest
        // of the reply when there is none, and "12/31/99" becomes "12-31-99".
        const qsizetype start = at + 11;
        const qsizetype comma = text.indexOf(',', start);
        t.saveTime = text.mid(start, comma < 0 ? -1 : comma - start).replace('/', '-');
    }
    if (const qsizetype at = text.indexOf("sampling = "); at >= 0) {
        // The unit tests below compare capitals, so this part goes back to upper case. "2.5 GS/s"
        // gives a rate of 2.5e9 and an interval of 4e-10 seconds; a number with no unit word after
        // it leaves the interval unchanged.
        const QByteArray rest = text.mid(at + 11).toUpper();
        const char* end = rest.constData() + rest.size();
        const char* after = nullptr;
        double rate = 0;
        if (ReadNumber(rest.constData(), end, rate, &after)) {
            while (after < end && (*after == ' ' || *after == '\t'))
                ++after;
            QByteArray unit;
            while (after < end && unit.size() < kUnitWordMax && *after != ' ' && *after != '\t' &&
                   *after != '\r' && *after != '\n')
                unit += *after++;
            if (!unit.isEmpty()) {
                // The unit is told by its first two letters ("GS/S" and the like).
                if (unit.startsWith("GS"))
                    rate *= 1e9;
                else if (unit.startsWith("MS"))
                    rate *= 1e6;
                else if (unit.startsWith("KS"))
                    rate *= 1e3;
                // A rate of zero would make the interval infinite.
                if (rate != 0)
                    t.sampleInterval = 1.0 / rate;
            }
        }
    }
    // The result is not needed: on failure the length stays as it was.
    ReadMemoryLength(text, t.memoryLength);
    if (const qsizetype at = text.indexOf("delay = "); at >= 0) {
        double delay = 0;
        if (ReadNumber(text.constData() + at + 8, text.constData() + text.size(), delay))
            t.triggerDelay = delay;
    }
    ApplyMathRules(t);
}

bool WriteText(FILE* out, const QuillonTrace& t, const QByteArray& block, const TextFormat& format,
               const QString& model, const QString& serialNumber, const std::function<void(int)>& progress) {
    // Counts whole samples, so leftover bytes are dropped: 7 bytes of word samples give 3 lines.
    const qsizetype count = block.size() / t.bytesPerSample;
    if (format.header) {
        const bool fft = t.IsFft();
        // The leading lines are separated by commas whatever the chosen delimiter, which appears
        // only in the column titles.
        const QByteArray header = model.toLatin1() + "," + serialNumber.toLatin1() +
                                  ",Waveform\nSegments,1,SegmentSize," + QByteArray::number(count) +
                                  "\nSegment,TrigTime,TimeSinceSegment1\n#1," + t.saveTime + ",0\n" +
                                  (fft                 ? "Freq"
                                   : format.timeColumn ? "Time"
                                                       : "") +
                                  (format.timeColumn ? QByteArray(1, format.delimiter) : QByteArray()) +
                                  (fft ? "FFT " : "Ampl") + (fft ? t.fftWindow : QByteArray()) + "\n";
        if (std::fwrite(header.constData(), 1, size_t(header.size()), out) != size_t(header.size()))
            return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
    // Must equal bytesPerSample, from which count was worked out; a wider step would read past the
    // end of the block. Code that sets words or product therefore has to set bytesPerSample with
    // it.
    const qsizetype stride = t.product ? 4 : t.words ? 2 : 1;
    // Time zero, before the trigger delay, is at the middle of the memory length and not of the
    // block. With a length of 1000 and an interval of 1e-6, sample 0 is at -0.0005 and sample 500
    // at 0.
    const long long half = t.memoryLength / 2;
    char line[96];
    for (qsizetype i = 0; i < count; ++i) {
        if (progress && i % 100 == 0)
            progress(static_cast<int>(i));
        const qsizetype at = i * stride;
        int raw = 0;
        double value = 0;
        if (t.words) {
            // The low byte comes first, and the cast to 16 bits restores the sign: FF FF is -1.
            // For an averaged trace the bytes 00 20 are 8192, one division, so 0.5 volts per
            // division and an offset of 0.1 give 0.4.
            raw = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
            value = raw / t.divisor * t.voltsPerDivision - t.offset;
        } else {
            raw = static_cast<int8_t>(bytes[at]);
            // 0.03125 is 1/32, so 32 steps make a division: a raw 64 at 0.5 volts per division is
            // 1 volt before the offset.
            value = raw * 0.03125 * t.voltsPerDivision - t.offset;
        }
        char* p = line;
        if (format.raw) {
            p = FormatRawValue(p, raw);
        } else {
            if (format.timeColumn) {
                const double time = static_cast<double>(i - half) * t.sampleInterval + t.triggerDelay;
                // A frequency step replaces the time: with 50 Hz, sample 10 is written as 500.
                p = FormatTimeValue(p, t.fftStep > 0 ? static_cast<double>(i) * t.fftStep : time, 6);
                *p++ = format.delimiter;
            }
            p = FormatTimeValue(p, value, 6);
        }
        *p++ = '\n';
        // The line has no terminating zero; its length is how far p has moved.
        const size_t length = static_cast<size_t>(p - line);
        if (std::fwrite(line, 1, length, out) != length)
            return false;
    }
    return std::ferror(out) == 0;
}

// Expects a trace that has been through the query steps, as the scales are used as they stand.
BOOL Save(CDevice& device, const QString& path, const QuillonTrace& trace, const QByteArray& block,
          const TextFormat& format) {
    const ProgressCallback progress =
        theApp.StartProgress(QStringLiteral("Progress"), QStringLiteral("Saving trace to disk ..."),
                             static_cast<int>(block.size()), TRUE);
    device.SetProgressCallback(progress);
    BOOL saved = FALSE;
    {
        WaitCursor wait;
        saved = Tarnwell::WriteTextFile(path, [&](FILE* out) {
            return WriteText(out, trace, block, format, device.Model, device.SerialNumber, [&](int done) {
                // The callback is tested because calling an empty std::function would throw.
                if (progress)
                    progress(done, -1);
            });
        });
    }
    // Runs whether or not the file was written, with the callback still installed. The callback is
    // removed last, after the window has ended, so that the device does not keep it beyond this
    // export.
    device.DeviceClear(0);
    theApp.EndProgress();
    device.SetProgressCallback(nullptr);
    return saved;
}

} // namespace QuillonExport
