// The trace list's rules without its window: the names by model and family, the aliases, the images,
// the width rule, the SI parser, the capture choice, and the Quillon summary and text lines.
#include "comm/Device.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScriptedDevice.h"
#include "waveform/QuillonExport.h"
#include "waveform/TraceList.h"

#include "QtTestSupport.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {
// Checks the trace list's free functions with plain values, with a ScriptedDevice standing in
// where a model, family or counts are needed. NamesCase holds one such device setup and the names
// expected from it. The later tests follow a Quillon trace: Channel or Math prepares a
// QuillonTrace, ParseSummary fills in its scales from the instrument's reply, and WriteText turns
// raw bytes into lines, which Lines reads back. The trace's channel or math definition must be set
// before parsing, because it decides which fields of the reply are used and how they combine.
struct NamesCase {
    const char* model;
    int family;
    int channels, memories;
    QList<MathNamePair> math;
    QStringList names;
};
} // namespace

// Shows which source wins. R8434 reports 2 channels and 2 memories yet gets four of each, so its
// names come from the model, while BR640 gets exactly the channels and memories it reports,
// followed by the second name of each math pair. The two QL models follow their channel count, but
// their 4 memories add no names.
TEST(TraceListRules, TheNamesFollowTheModelFirstThenTheFamily) {
    const QList<NamesCase> cases{
        {"TDS2024",
         FAMILY_CLASSIC,
         4,
         4,
         {},
         {"CH1", "CH2", "CH3", "CH4", "MATH1", "MATH2", "MATH3", "MATH4", "REF1", "REF2", "REF3", "REF4"}},
        // A model beginning "R9" has its ten names whatever its family says.
        {"R9350",
         FAMILY_KIVO,
         2,
         2,
         {{"F1", "Sum"}},
         {"C1", "C2", "C3", "C4", "MC", "MD", "EA", "EB", "FE", "FF"}},
        {"BR640",
         FAMILY_KIVO,
         2,
         2,
         {{"F1", "Sum"}, {"F2", "Diff"}},
         {"C1", "C2", "M1", "M2", "Sum", "Diff"}},
        {"QL302", FAMILY_QUILLON, 2, 4, {}, {"CH1", "CH2", "MATH"}},
        {"QL304", FAMILY_QUILLON, 4, 4, {}, {"CH1", "CH2", "CH3", "CH4", "MATH"}},
        {"R8434",
         FAMILY_CLASSIC,
         2,
         2,
         {},
         {"C1", "C2", "C3", "C4", "M1", "M2", "M3", "M4", "TA", "TB", "TC", "TD"}},
    };
    for (const NamesCase& c : cases) {
        ScriptedDevice device;
        device.Model = QString::fromLatin1(c.model);
        device.ModelFamily = c.family;
        device.NbChannels = c.channels;
        device.NbMemories = c.memories;
        device.MathNamePairs = c.math;
        EXPECT_EQ(TraceNamesFor(device), c.names) << c.model;
    }
}

// The lookup ignores case, so "sUM" finds F1, and a name that is no alias comes back unchanged. On
// the Quillon family even a known alias is returned as it is, although the pairs are still set on
// the device.
TEST(TraceListRules, AnAliasGivesItsMathTracesOwnNameExceptOnTheQuillonFamily) {
    ScriptedDevice device;
    device.ModelFamily = FAMILY_KIVO;
    device.MathNamePairs = {{"F1", "Sum"}, {"F2", "Diff"}};
    EXPECT_EQ(TraceCommandName(device, "Diff"), "F2");
    EXPECT_EQ(TraceCommandName(device, "sUM"), "F1");
    EXPECT_EQ(TraceCommandName(device, "C1"), "C1");
    device.ModelFamily = FAMILY_QUILLON;
    EXPECT_EQ(TraceCommandName(device, "Sum"), "Sum");
}

// The image follows the kind of trace, and "math" is recognised in lower case too. The numbers
// passed for C1, M2 and TD are their positions in the twelve-name list expected for R8434 above:
// 0, 5 and 11.
TEST(TraceListRules, ImagesWidthsAndMemoryNames) {
    EXPECT_EQ(TraceImageIndex("math", 7), 30);
    EXPECT_EQ(TraceImageIndex("C1", 0), 26);
    EXPECT_EQ(TraceImageIndex("M2", 5), 27);
    EXPECT_EQ(TraceImageIndex("TD", 11), 29);
    EXPECT_EQ(TraceColumnWidthToStore(95, 100), 10); // 0.95 × the window
    // A width that is negative or reaches 95 in a window of 100 isn't stored; a tenth of the
    // window takes its place, 10 of 100 here and 40 of 400 below. A width of 90 is kept.
    EXPECT_EQ(TraceColumnWidthToStore(-1, 400), 40);
    EXPECT_EQ(TraceColumnWidthToStore(90, 100), 90);
    for (const char* name : {"M1", "M2", "M3", "M4", "MC", "MD"})
        EXPECT_TRUE(IsMemoryTraceName(name)) << name;
    // The match is exact: lower case, a number past 4 and a trailing blank all fail.
    for (const char* name : {"m1", "M5", "C1", "", "M1 "})
        EXPECT_FALSE(IsMemoryTraceName(name)) << name;
}

// Only the first letter after the number scales it, so "2.5MA" is 2.5e6 and the A is ignored. Case
// separates m from M and p from P, while k and g work in either case here. An unknown letter
// counts as 1, text without a number gives 0, and an exponent is read before the prefix: "1e3k" is
// 1000 × 1000.
TEST(TraceListRules, SiValues) {
    const struct {
        const char* text;
        float value;
    } cases[] = {{"2.5m", 2.5e-3f}, {"2.5MA", 2.5e6f}, {"1PE", 1e15f}, {"1", 1.0f},           {"7X", 7.0f},
                 {"", 0.0f},        {"abc", 0.0f},     {"3p", 3e-12f}, {"12.5KHZ", 12500.0f}, {"-4u", -4e-6f},
                 {"1.5g", 1.5e9f},  {"2T", 2e12f},     {"+8n", 8e-9f}, {" 100mV", 0.1f},      {"5a", 5e-18f},
                 {"6f", 6e-15f},    {"1e3k", 1e6f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParseSIValue(c.text), c.value) << c.text;
}

// Each of the four boxes, while ticked, makes its number ignored and the request carry 0. The word
// size has no box: 1 asks for words, and -1 leaves the caller's setting alone.
TEST(TraceListRules, TheCaptureChoiceCountsOnlyWhereItsBoxIsCleared) {
    CaptureChoice c;
    c.sparsing = 4;
    c.numberOfPoints = 500;
    c.firstPoint = 100;
    c.segmentNumber = 3;
    c.wordSize = 1;
    // The number fields are filled in while the boxes keep their initial ticked state, so a 0 in
    // the result shows the box at work and not an empty field.
    TraceReadRequest r = ApplyCaptureChoice({}, c); // every box ticked
    EXPECT_EQ(r.sparsing, 0);
    EXPECT_EQ(r.points, 0);
    EXPECT_EQ(r.firstPoint, 0);
    EXPECT_EQ(r.segment, 0);
    EXPECT_TRUE(r.words);
    c.noSparsing = c.allPoints = c.fromFirstPoint = c.allSegments = 0;
    r = ApplyCaptureChoice({}, c);
    EXPECT_EQ(r.sparsing, 4);
    EXPECT_EQ(r.points, 500);
    EXPECT_EQ(r.firstPoint, 100);
    EXPECT_EQ(r.segment, 3);
    c.numberOfPoints = 0; // no points asked for is all of them
    c.wordSize = -1;      // no word choice keeps the caller's
    // Words are switched on in the request beforehand, so that keeping the caller's choice can be
    // told from a reset to the default.
    TraceReadRequest words;
    words.words = TRUE;
    r = ApplyCaptureChoice(words, c);
    EXPECT_EQ(r.points, 0);
    EXPECT_TRUE(r.words);
}

// Three values or four that aren't numbers are refused, and the preamble passed in keeps its
// initial multiplier of 1.0; a trailing line break does no harm.
TEST(TraceListRules, TheOtherMakersPreambleNeedsAllFourValues) {
    OtherMakerPreamble p;
    EXPECT_TRUE(ParseOtherMakerPreamble("0.0E+0;1.5625E-4;2.0E-9;5\n", p));
    EXPECT_DOUBLE_EQ(p.yMultiplier, 1.5625e-4);
    EXPECT_DOUBLE_EQ(p.xIncrement, 2e-9);
    EXPECT_EQ(p.pointOffset, 5);
    OtherMakerPreamble untouched;
    EXPECT_FALSE(ParseOtherMakerPreamble("0.0E+0;1.5625E-4;2.0E-9", untouched));
    EXPECT_FALSE(ParseOtherMakerPreamble("a;b;c;d", untouched));
    EXPECT_DOUBLE_EQ(untouched.yMultiplier, 1.0);
}

TEST(TraceListRules, TheOtherMakersTextKeepsItsDecimalPointInEveryLocale) {
    // Has to outlive the writing below, where C formatting under such a locale would print 2,0 for
    // 2.0. Where no such locale can be set up, the test is skipped, as it would prove nothing.
    DecimalCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << comma.Why();
    OtherMakerPreamble p;
    p.yOffset = 2;
    p.yMultiplier = 0.5;
    p.xIncrement = 1e-3;
    p.pointOffset = 1;
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    FILE* out = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
    // The words are little-endian: 06 00 is 6 and fe ff is -2. With an offset of 2 and a
    // multiplier of 0.5 they become (6 - 2) × 0.5 = 2 and (-2 - 2) × 0.5 = -2. Times count from
    // the point offset of 1, so the first sample is at (0 - 1) × 0.001 = -0.001.
    EXPECT_TRUE(WriteOtherMakerText(out, QByteArray::fromHex("0600feff01"), p, TRUE, '\t'));
    std::fclose(out);
    // Two samples; the odd last byte is none.
    EXPECT_EQ(file.readAll(), "-0.001000000000\t2.000000000000\n0.000000000000\t-2.000000000000\n");
}

// ---- The Quillon summary -------------------------------------------------------------------------

namespace {
// Each channel has its own scale and offset, in mixed units, so that taking a field from the wrong
// channel or dropping the m of mV changes a result.
const QByteArray kSummary = "Memory = 10K, [CH1] Volts/Div = 100mV, Offset = 20mV, [CH2] Volts/Div = 2V, "
                            "Offset = -1V, [CH3] Volts/Div = 5mV, Offset = 0.0mV, SaveTime = 2026/12/26 "
                            "14:07:09, Sampling = 2.5GS/s, Time/Div = 1us, Delay = -1.5E-6";

// SetChannel takes the name in lower case, "ch2" for channel 2. The probe factor has to be in
// place before ParseSummary, which multiplies volts per division and offset by it.
QuillonTrace Channel(int channel, int probe = 1) {
    QuillonTrace t;
    QuillonExport::SetChannel(QStringLiteral("ch%1").arg(channel), t);
    t.probe = probe;
    return t;
}
// A two-byte trace combining channels 1 and 2, with a probe factor of 10 on the second. The tag is
// left for ParseSummary to set.
QuillonTrace Math(const QByteArray& definition) {
    QuillonTrace t;
    t.isMath = true;
    t.words = true;
    t.bytesPerSample = 2;
    t.mathDefinition = definition;
    t.firstSource = 1;
    t.secondSource = 2;
    t.channel = 1;
    t.secondProbe = 10;
    return t;
}
} // namespace

// The tag picks channel 2's part of the reply, and the probe factor of 10 turns 2 V into 20 and -1
// V into -10. The date's slashes become dashes, and 2.5 GS/s becomes the interval 1 / 2.5e9 s.
TEST(QuillonSummary, AChannelsFieldsFromItsTag) {
    QuillonTrace t = Channel(2, 10);
    QuillonExport::ParseSummary(kSummary, t);
    EXPECT_DOUBLE_EQ(t.voltsPerDivision, 20.0);
    EXPECT_DOUBLE_EQ(t.offset, -10.0);
    EXPECT_EQ(t.saveTime, "2026-12-26 14:07:09");
    EXPECT_DOUBLE_EQ(t.sampleInterval, 1.0 / 2.5e9);
    EXPECT_EQ(t.memoryLength, 10000); // "10K" counts thousands, though the reply is lower-cased
    EXPECT_DOUBLE_EQ(t.triggerDelay, -1.5e-6);
}

// Each reply lacks the channel tag and the delay, so the scale must stay 1 and the offset and
// delay 0. A memory length too big for its type must end at kQuillonMaxMemoryLength and not wrap
// round.
TEST(QuillonSummary, MissingOrOddFieldsLeaveTheirInitialValues) {
    const struct {
        QByteArray reply;
        long long memory;
        double interval;
    } cases[] = {
        {"", 0, 0},
        // The memory field must come first: the first "= " and comma of the reply are its own.
        {"SaveTime = 1/2, Memory = 10K, Sampling = 1GS/s", 0, 1e-9},
        {"Memory = 500, Sampling = 100MS/s", 500, 1e-8},
        {"Memory = 20k, Sampling = 50kS/s", 20000, 2e-5},
        {"Memory = 7, Sampling = 10", 7, 0},    // a rate without a unit word is not read
        {"Memory = 7, Sampling = 0GS/s", 7, 0}, // nor a rate of 0
        {"Memory = 99999999999999999999999K, x", kQuillonMaxMemoryLength, 0},
        // A long unit word is looked at by its first letters and overruns nothing.
        {"Memory = 1, Sampling = 1GS" + QByteArray(900, 'X'), 1, 1e-9},
    };
    for (const auto& c : cases) {
        QuillonTrace t = Channel(1);
        QuillonExport::ParseSummary(c.reply, t);
        // Only the start of the reply goes into a failure message, as one of them is over 900
        // characters long.
        EXPECT_EQ(t.memoryLength, c.memory) << c.reply.left(60).constData();
        EXPECT_DOUBLE_EQ(t.sampleInterval, c.interval) << c.reply.left(60).constData();
        EXPECT_DOUBLE_EQ(t.voltsPerDivision, 1.0);
        EXPECT_DOUBLE_EQ(t.offset, 0.0);
        EXPECT_DOUBLE_EQ(t.triggerDelay, 0.0);
    }
}

// The sources are 0.1 V/div at 0.02 V and, with its probe factor, 20 V/div at -10 V. A sum adds
// the offsets and a difference subtracts them, which makes 0.02 + 10. A product multiplies the
// scales to 2, has no offset and widens its samples to 4 bytes. An FFT ignores both sources and
// keeps scale 1 and offset 0.
TEST(QuillonSummary, MathTracesCombineTheirSources) {
    const struct {
        QByteArray definition;
        double divisor, voltsPerDivision, offset;
        int bytes;
        bool product;
    } cases[] = {
        {"ADD", 4096, 20.0, 0.02 - 10.0, 2, false},
        {"SUB", 4096, 20.0, 0.02 + 10.0, 2, false},
        {"MULT", 1024, 0.1 * 20.0, 0, 4, true},
        {"FFT", 100, 1, 0, 2, false},
    };
    for (const auto& c : cases) {
        QuillonTrace t = Math(c.definition);
        QuillonExport::ParseSummary(kSummary, t);
        EXPECT_DOUBLE_EQ(t.divisor, c.divisor) << c.definition.constData();
        EXPECT_NEAR(t.voltsPerDivision, c.voltsPerDivision, 1e-6) << c.definition.constData();
        EXPECT_NEAR(t.offset, c.offset, 1e-6) << c.definition.constData();
        EXPECT_EQ(t.bytesPerSample, c.bytes) << c.definition.constData();
        EXPECT_EQ(t.product, c.product) << c.definition.constData();
        EXPECT_EQ(t.tag, "1]");
    }
}

namespace {
// Writes a trace to a temporary file and gives back its lines. Each call also checks that the text
// ends with a line break and has no carriage returns. Empty lines are dropped, so a test can't see
// them here.
QStringList Lines(const QuillonTrace& t, const QByteArray& block, const QuillonExport::TextFormat& f,
                  int* progressCalls = nullptr) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    FILE* out = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
    int calls = 0;
    EXPECT_TRUE(QuillonExport::WriteText(out, t, block, f, "QL304", "QL304-20412", [&](int) { ++calls; }));
    // Closing flushes the text to the file; reading it back any earlier could find it incomplete.
    std::fclose(out);
    if (progressCalls)
        *progressCalls = calls;
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.endsWith('\n'));
    EXPECT_FALSE(text.contains('\r'));
    return QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts);
}
} // namespace

// The value is raw / divisor × volts per division - offset. The word 00 20 is little-endian 0x2000
// = 8192, so 8192 / 8192 × 0.1 = 0.1.
TEST(QuillonText, SamplesScaleByTheirKind) {
    QuillonExport::TextFormat amplitude;
    // An averaged channel at 0.1 V/div: raw 8192 is 0.1.
    QuillonTrace averaged = Channel(1);
    averaged.words = true;
    averaged.bytesPerSample = 2;
    averaged.divisor = 8192;
    averaged.voltsPerDivision = 0.1;
    EXPECT_EQ(Lines(averaged,
                    QByteArray::fromHex("0020"
                                        "00e0"),
                    amplitude),
              QStringList({"0.1", "-0.1"}));
    // A byte sample of 32 is one division.
    QuillonTrace bytes = Channel(1);
    bytes.voltsPerDivision = 0.5;
    bytes.offset = 0.25;
    // 0x20 is 32, one division, so 1 × 0.5 - 0.25 = 0.25; 0xe0 is -32 as a signed byte and gives
    // -0.5 - 0.25 = -0.75.
    EXPECT_EQ(Lines(bytes, QByteArray::fromHex("20e0"), amplitude), QStringList({"0.25", "-0.75"}));
    // Raw values are integers.
    QuillonExport::TextFormat raw;
    raw.raw = true;
    EXPECT_EQ(Lines(bytes, QByteArray::fromHex("20e0"), raw), QStringList({"32", "-32"}));
    // A product trace reads every fourth byte pair's first word.
    QuillonTrace product = Math("MULT");
    product.product = true;
    product.bytesPerSample = 4;
    // Of each four bytes the first two count: 00 04 is 1024 and 00 fc is -1024. The ff ff after
    // each would show up as -1 if the step were two bytes.
    EXPECT_EQ(Lines(product,
                    QByteArray::fromHex("0004ffff"
                                        "00fcffff"),
                    raw),
              QStringList({"1024", "-1024"}));
}

// The first four header lines keep their commas whatever the delimiter; only the column titles and
// the samples use it.
TEST(QuillonText, TheTimeColumnTheHeaderAndTheProgress) {
    QuillonTrace t = Channel(3);
    t.memoryLength = 10000;
    t.sampleInterval = 1e-9;
    t.triggerDelay = 2e-6;
    t.saveTime = "2026-12-26 14:07:09";
    QuillonExport::TextFormat f;
    f.timeColumn = true;
    f.delimiter = '\t';
    f.header = true;
    int calls = 0;
    const QStringList lines = Lines(t, QByteArray(10000, '\x20'), f, &calls);
    // An ASSERT, because the lines are indexed directly below: five of header, then one for each
    // sample.
    ASSERT_EQ(lines.size(), 5 + 10000);
    EXPECT_EQ(lines.mid(0, 5),
              QStringList({"QL304,QL304-20412,Waveform", "Segments,1,SegmentSize,10000",
                           "Segment,TrigTime,TimeSinceSegment1", "#1,2026-12-26 14:07:09,0", "Time\tAmpl"}));
    // The time is the trigger delay plus the distance from the middle sample: 2e-6 + (0 - 5000) ×
    // 1e-9 = -3e-6. The amplitude is 1 because 0x20 is one division at 1 V/div.
    EXPECT_EQ(lines[5], "-3e-06\t1");
    EXPECT_EQ(lines[5 + 5000], "2e-06\t1"); // the middle of the record is the trigger delay
    EXPECT_EQ(calls, 100);                  // every 100 samples, not after each
    // An FFT writes frequencies and says so.
    QuillonTrace fft = Math("FFT");
    fft.fftStep = 12500;
    fft.fftWindow = "HANNING";
    f.delimiter = ',';
    // For an FFT the first column is the sample number times fftStep, so it starts at 0 and the
    // second line is at 12500. The words 0x0064 and 0x00c8 are 100 and 200.
    const QStringList spectrum = Lines(fft, QByteArray::fromHex("6400c800"), f);
    EXPECT_EQ(spectrum[4], "Freq,FFT HANNING");
    EXPECT_EQ(spectrum.mid(5), QStringList({"0,100", "12500,200"}));
}

// WriteText must report a failed write through its result. The empty progress callback shows that
// it can do without one.
TEST(QuillonText, AFullDiskIsAFailure) {
    FILE* full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    // Without a buffer each write reaches the device and fails at once; with one, so short a text
    // could sit in memory and the error come only with a later flush. The call has to come before
    // anything is written to the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    QuillonExport::TextFormat f;
    f.header = true;
    EXPECT_FALSE(
        QuillonExport::WriteText(full, Channel(1), QByteArray(300, '\x10'), f, "QL304", "1", nullptr));
    std::fclose(full);
}
