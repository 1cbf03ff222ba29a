// The ASCII waveform writer: small golden files from blocks of the block builder (header lines, time
// column, raw and histogram values, sequences, sparsed captures), the progress and cancel rule, hostile
// descriptor fields, a full disk, a decimal-comma locale, and its number formatter against the C
// library's.
#include "waveform/AsciiWaveform.h"
#include "WaveformTestSupport.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScriptedPrompter.h"
#include "waveform/Tarnwell.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Values exact in binary, so that every digit of the golden text is the C library's.
WaveformBlockParams Params(std::vector<int> samples) {
    WaveformBlockParams p;
    p.samples = std::move(samples);
    p.instrumentName = "QVSIM";
    p.instrumentNumber = 1234;
    p.verticalGain = 1.0f / 256;
    p.horizInterval = 0.125f;
    p.horizOffset = -0.25;
    p.triggerTime = {7.75, 4, 13, 5, 3, 2009};
    return p;
}

struct Options {
    BOOL time = TRUE;
    char delimiter = ',';
    BOOL raw = FALSE;
    BOOL header = TRUE;
    int step = 0;
    int firstPoint = 0;
};

class AsciiWaveformTest : public ::testing::Test {
protected:
    void SetUp() override {
        tpl = InstalledTemplate();
        ASSERT_TRUE(tpl);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { Tarnwell::SetProgressCallback(nullptr); }

    // The block of params, changed by edit, loaded and written; the file's text, and *result.
    QByteArray Write(const WaveformBlockParams& params, const Options& o = {},
                     const std::function<void(QByteArray&)>& edit = {}, BOOL* result = nullptr,
                     const ProgressCallback& progress = {}) {
        QByteArray block = BuildBlock(tpl.get(), params);
        EXPECT_FALSE(block.isEmpty());
        if (edit)
            edit(block);
        Tarnwell decoder;
        EXPECT_EQ(decoder.LoadWaveform(block, InstalledTemplatePath(), FALSE, TRUE), TRUE);
        Tarnwell::SetProgressCallback(progress);
        const QString file = folder.filePath(QStringLiteral("out.txt"));
        const BOOL written =
            decoder.WriteAsciiWaveform(file, o.time, o.delimiter, o.raw, o.header, o.step, o.firstPoint);
        if (result)
            *result = written;
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    unsigned char* TriggerTime(QByteArray& block) { return DescField(tpl.get(), block, "TRIGGER_TIME"); }

    TemplatePtr tpl;
    QTemporaryDir folder;
    ScriptedPrompter prompter;
};

const char kGolden[] = "QVSIM,1234,Waveform\n"
                       "Segments,1,SegmentSize,4\n"
                       "Segment,TrigTime,TimeSinceSegment1\n"
                       "#1,05-Mar-2009 13:04:07,0\n"
                       "Time,Ampl\n"
                       "-0.25,0\n"
                       "-0.125,0.25\n"
                       "0,-0.5\n"
                       "0.125,0.496094\n";

TEST_F(AsciiWaveformTest, HeaderTimeColumnAndVolts) {
    BOOL result = FALSE;
    EXPECT_EQ(Write(Params({0, 64, -128, 127}), {}, {}, &result), kGolden);
    EXPECT_EQ(result, TRUE);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(AsciiWaveformTest, TheFormsOfTheDataLines) {
    WaveformBlockParams words = Params({-32768, 32767, 0, -1});
    words.wordSamples = true;
    WaveformBlockParams histogram = Params({1, 2, 5});
    histogram.recordType = 2;
    histogram.verticalGain = 0.3f;
    WaveformBlockParams offset = Params({0, 2});
    offset.verticalOffset = 0.5f;
    const struct {
        const char* what;
        WaveformBlockParams params;
        Options options;
        const char* text;
    } cases[] = {
        {"amplitudes alone", Params({0, 64, -128}), {FALSE, ',', FALSE, FALSE}, "0\n0.25\n-0.5\n"},
        {"raw words", words, {FALSE, ',', TRUE, FALSE}, "-32768\n32767\n0\n-1\n"},
        {"raw bytes, tab", Params({-128, 5}), {TRUE, '\t', TRUE, FALSE}, "-0.25\t-128\n-0.125\t5\n"},
        {"histogram rounds",
         histogram,
         {FALSE, ',', FALSE, TRUE},
         "QVSIM,1234,Histogram\nSegments,1,SegmentSize,3\nAmpl\n0\n1\n2\n"},
        {"offset, blank", offset, {TRUE, ' ', FALSE, FALSE}, "-0.25 -0.5\n-0.125 -0.492188\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Write(c.params, c.options), c.text) << c.what;
}

TEST_F(AsciiWaveformTest, RecordTypeLabels) {
    const struct {
        int type;
        const char* label;
    } cases[] = {{0, "Waveform"}, {1, "Ris"},      {2, "Histogram"},
                 {5, "Complex"},  {6, "Envelope"}, {7, "Waveform"}};
    for (const auto& c : cases) {
        WaveformBlockParams p = Params({1});
        p.recordType = c.type;
        EXPECT_TRUE(Write(p, {FALSE, ',', TRUE, TRUE}).startsWith(QByteArray("QVSIM,1234,") + c.label + "\n"))
            << c.type;
    }
}

TEST_F(AsciiWaveformTest, TimePrecision) {
    const struct {
        double count;
        float interval;
        double offset;
        int precision;
    } cases[] = {
        {10000, 1e-9f, -5e-6, 7}, // ceil(log10(5000)) + 3
        {4, 0.125f, -0.25, 4},
        {1000, 1.0f, 0, 6},
        {1, 0.0f, 0, 6},
        {1, -1e-9f, 0, 6},
        {1, std::numeric_limits<float>::quiet_NaN(), 0, 6},
        {1, std::numeric_limits<float>::infinity(), 0, 6},
        {0, 1e-9f, 0, 6}, // log10(0): no finite value
        {1, 1e-9f, std::numeric_limits<double>::quiet_NaN(), 6},
        {1e6, 1e-20f, 1e200, 100}, // far beyond what a double shows: capped
        {1e6, 1e-30f, 1e300, 6},   // a ratio no double holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimePrecision(c.count, c.interval, c.offset), c.precision)
            << c.count << " " << c.interval << " " << c.offset;
}

TEST_F(AsciiWaveformTest, ProgressEvery1024PointsAndCancel) {
    std::vector<int> samples(2500, 3);
    QList<QPair<int, int>> calls;
    Write(Params(samples), {FALSE, ',', TRUE, FALSE}, {}, nullptr, [&](int done, int total) {
        calls.append({done, total});
        return 0;
    });
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{-1, 2500}, {0, -1}, {1024, -1}, {2048, -1}}));

    BOOL result = TRUE;
    const QByteArray text = Write(Params(samples), {FALSE, ',', TRUE, FALSE}, {}, &result,
                                  [](int done, int) { return done == 1024 ? 1 : 0; });
    EXPECT_EQ(text.count('\n'), 1024);
    EXPECT_EQ(result, FALSE);                // a file cut short is no whole one
    EXPECT_TRUE(prompter.Texts().isEmpty()); // the user asked for it: no message
}

TEST_F(AsciiWaveformTest, ASequenceTimesEachPointFromItsSegmentsTrigger) {
    WaveformBlockParams p = Params(std::vector<int>(1000, 1));
    p.recordType = 7;
    p.segments = 10;
    p.nominalSegments = 10;
    for (int s = 0; s < 10; ++s)
        p.triggerTimes.push_back({s * 0.5, s * 1024.0});
    const QList<QByteArray> lines = Write(p).split('\n');
    EXPECT_EQ(lines[1], "Segments,10,SegmentSize,100");
    EXPECT_EQ(lines[3], "#1,05-Mar-2009 13:04:07,0");
    EXPECT_EQ(lines[5], "#3,05-Mar-2009 13:04:07,1");
    EXPECT_EQ(lines[12], "#10,05-Mar-2009 13:04:07,4.5");
    EXPECT_EQ(lines[13], "Time,Ampl");
    // Point 250: 50 intervals into the third segment.
    EXPECT_EQ(lines[14 + 250], "2054.25,0.00390625");
    EXPECT_EQ(lines[14 + 999], "9228.38,0.00390625"); // 99 * 0.125 + 9216, precision 6 ("%.6g")
}

TEST_F(AsciiWaveformTest, ASparsedCaptureTimesItsAcquisitionSamples) {
    const QList<QByteArray> lines = Write(Params({1, 2, 3}), {TRUE, ',', TRUE, FALSE, 4, 100}).split('\n');
    // (100 + 4k) * 0.125 - 0.25, at the precision of a record of three points.
    EXPECT_EQ(lines.mid(0, 3), QList<QByteArray>({"12.25,1", "12.75,2", "13.25,3"}));
}

TEST_F(AsciiWaveformTest, OneSegmentOfASequenceIsNumberedByItsIndex) {
    WaveformBlockParams p = Params({1, 2});
    p.nominalSegments = 10;
    p.segmentIndex = 7;
    p.triggerTimes = {{0.0, 0.0}};
    EXPECT_EQ(Write(p).split('\n')[3], "#7,05-Mar-2009 13:04:07,0");
}

TEST_F(AsciiWaveformTest, HostileSegmentAndTriggerFieldsWriteSafely) {
    WaveformBlockParams many = Params(std::vector<int>(10, 1));
    many.segments = 20; // more segments than points
    many.nominalSegments = 20;
    for (int s = 0; s < 20; ++s)
        many.triggerTimes.push_back({s * 1.0, 100.0});
    QList<QByteArray> lines = Write(many).split('\n');
    EXPECT_EQ(lines[1], "Segments,20,SegmentSize,0");
    EXPECT_EQ(lines[24], "-0.25,0.00390625"); // written as one segment
    EXPECT_EQ(lines[33], "0.875,0.00390625");

    WaveformBlockParams uneven = Params(std::vector<int>(11, 1));
    uneven.segments = 3;
    uneven.nominalSegments = 3;
    uneven.triggerTimes = {{0.0, 0.0}, {1.0, 10.0}, {2.0, 20.0}};
    lines = Write(uneven).split('\n');
    // 3 points a segment; the two left over belong to the last segment.
    // Precision 4 for a record of eleven points.
    EXPECT_EQ(lines.mid(7 + 6, 5), QList<QByteArray>({"20,0.00390625", "20.12,0.00390625", "20.25,0.00390625",
                                                      "20.38,0.00390625", "20.5,0.00390625"}));

    const struct {
        const char* what;
        int month;
        double seconds;
        const char* line;
    } stamps[] = {
        {"month 0", 0, 7.75, "#1,05-???-2009 13:04:07,0"},
        {"month 13", 13, 7.75, "#1,05-???-2009 13:04:07,0"},
        {"month 255", 255, 7.75, "#1,05-???-2009 13:04:07,0"},
        {"December", 12, 59.9, "#1,05-Dec-2009 13:04:59,0"},
        {"seconds NaN", 3, std::numeric_limits<double>::quiet_NaN(), "#1,05-Mar-2009 13:04:00,0"},
        {"seconds inf", 3, -std::numeric_limits<double>::infinity(), "#1,05-Mar-2009 13:04:00,0"},
        {"seconds huge", 3, 1e300, "#1,05-Mar-2009 13:04:00,0"},
    };
    for (const auto& c : stamps) {
        const QByteArray text = Write(Params({1}), {}, [&](QByteArray& block) {
            unsigned char* stamp = TriggerTime(block);
            std::memcpy(stamp, &c.seconds, sizeof c.seconds);
            stamp[11] = static_cast<unsigned char>(c.month);
        });
        EXPECT_EQ(text.split('\n')[3], c.line) << c.what;
    }
}

TEST_F(AsciiWaveformTest, SamplesOfAnUnknownTypeFailWithAMessage) {
    BOOL result = TRUE;
    const QByteArray text = Write(
        Params({1, 2}), {},
        [&](QByteArray& block) {
            unsigned char* type = DescField(tpl.get(), block, "COMM_TYPE");
            type[0] = 5; // past the enum's list
        },
        &result);
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(prompter.Texts(), QStringList{"Invalid WAVE ARRAY element type"});
    EXPECT_TRUE(text.endsWith("Time,Ampl\n")) << text.constData(); // the header only
}

TEST_F(AsciiWaveformTest, AFullDiskIsNoFinishedFile) {
    QByteArray block = BuildBlock(tpl.get(), Params(std::vector<int>(200000, 1)));
    Tarnwell decoder;
    ASSERT_EQ(decoder.LoadWaveform(block, InstalledTemplatePath(), FALSE, TRUE), TRUE);
    EXPECT_EQ(decoder.WriteAsciiWaveform(QStringLiteral("/dev/full"), TRUE, ',', FALSE, TRUE, 1, 0), FALSE);
    EXPECT_EQ(prompter.Texts(), QStringList{"Cannot write ASCII waveform file (/dev/full)"});
    EXPECT_EQ(decoder.WriteAsciiWaveform(folder.filePath(QStringLiteral("no/such/folder.txt")), TRUE, ',',
                                         FALSE, TRUE, 1, 0),
              FALSE);
    EXPECT_EQ(prompter.Texts().last(), "Cannot create ASCII waveform file");
}

TEST_F(AsciiWaveformTest, ADecimalCommaLocaleWritesTheSameFile) {
    DecimalCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << comma.Why();
    EXPECT_EQ(Write(Params({0, 64, -128, 127})), kGolden);
    WaveformBlockParams p = Params(std::vector<int>(30, 1));
    p.segments = 3;
    p.nominalSegments = 3;
    p.triggerTimes = {{0.0, 0.0}, {1.5, 10.0}, {2.5, 20.0}};
    EXPECT_EQ(Write(p).split('\n')[4], "#2,05-Mar-2009 13:04:07,1.5");
}

// The formatter against snprintf in the C locale, on random and special values.
TEST(AsciiWaveformNumbers, MatchTheCLibrary) {
    std::mt19937_64 random(12345);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  0.1,
                                  1e-320,
                                  5e-324,
                                  1e300,
                                  -1.7976931348623157e308,
                                  123456.5,
                                  999999.5,
                                  9.9999995e-5,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 5000; ++i) {
        const uint64_t b = bits(random);
        double d;
        std::memcpy(&d, &b, sizeof d);
        values.push_back(d);
    }
    char expected[512], actual[512];
    int precisions[] = {0, 1, 3, 6, 7, 10, 17, 25, 100};
    for (double v : values) {
        std::snprintf(expected, sizeof expected, "%G", v);
        *FormatAmplitude(actual, v) = '\0';
        ASSERT_STREQ(actual, expected) << v;
        std::snprintf(expected, sizeof expected, "%-19G", v);
        *FormatColumnAmplitude(actual, v) = '\0';
        ASSERT_STREQ(actual, expected) << v;
        for (int p : precisions) {
            std::snprintf(expected, sizeof expected, "%.*g", p, v);
            *FormatTimeValue(actual, v, p) = '\0';
            ASSERT_STREQ(actual, expected) << v << " precision " << p;
        }
    }
    std::uniform_int_distribution<int> ints(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    for (int i = 0; i < 20000; ++i) {
        const int v = i < 3 ? std::array<int, 3>{0, INT_MIN, -1}[i] : ints(random);
        std::snprintf(expected, sizeof expected, "%d", v);
        *FormatRawValue(actual, v) = '\0';
        ASSERT_STREQ(actual, expected) << v;
        std::snprintf(expected, sizeof expected, "%-19d", v);
        *FormatColumnRawValue(actual, v) = '\0';
        ASSERT_STREQ(actual, expected) << v;
    }
}

// The time column's values, and values at and beside the decimal midpoints where "%.*g" rounds one way
// or the other, at every precision the time column can use up to the double's 17 digits.
TEST(AsciiWaveformNumbers, TimesAndRoundingMidpointsMatchTheCLibrary) {
    std::vector<double> values;
    const float intervals[] = {2e-10f, 1e-9f, 4e-10f, 0.125f, 1.3e-7f, 3.3333333e-6f};
    const double offsets[] = {-1e-3, -5e-6, 0.0, 2.5e-7, 12.0, -0.5};
    std::mt19937_64 random(777);
    std::uniform_int_distribution<long long> index(0, 20'000'000);
    for (float interval : intervals) {
        for (double offset : offsets) {
            for (int i = 0; i < 300; ++i) {
                const long long k = i < 50 ? i : index(random);
                values.push_back(static_cast<double>(k * static_cast<long double>(interval) + offset));
            }
        }
    }
    // Midpoints: p digits, then a 5, at many scales; and the doubles on either side of each.
    std::uniform_int_distribution<int> digit(0, 9), scale(-12, 12);
    for (int p = 1; p <= 17; ++p) {
        for (int i = 0; i < 200; ++i) {
            std::string text = std::to_string(1 + digit(random) % 9) + ".";
            for (int d = 1; d < p; ++d)
                text += static_cast<char>('0' + digit(random));
            text += "5e" + std::to_string(scale(random));
            const double mid = std::strtod(text.c_str(), nullptr);
            for (double v : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, 1e300), -mid})
                values.push_back(v);
        }
    }
    for (double v : {9.5, 99.5, 0.95, 9.9999999999999995e-5, 0.5, 1.25e-7, 1e15, 123456789012345.0})
        values.push_back(v);
    char expected[512], actual[512];
    for (double v : values) {
        for (int p = 0; p <= 17; ++p) {
            std::snprintf(expected, sizeof expected, "%.*g", p, v);
            *FormatTimeValue(actual, v, p) = '\0';
            ASSERT_STREQ(actual, expected) << std::hexfloat << v << " precision " << p;
        }
    }
}

} // namespace
