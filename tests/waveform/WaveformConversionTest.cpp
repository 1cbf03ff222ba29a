// The waveform conversion without windows: one file (its failures and the file it writes, read back by
// numpy), a folder in a real temporary folder (FIFOs, other files, ".txt" outputs, destination = source,
// a cancel), "Use same path && name" and the options' profile round trip.
#include "waveform/WaveformConversion.h"
#include "WaveformTestSupport.h"
#include "framework/AppPaths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <random>

namespace {

// Matched in two ways: as the start of the message in the failure table, and as the whole text in
// the batch test, so added wording would break only the latter.
const char kInvalidHeader[] = "Invalid waveform header";

// Random word samples over the full 16-bit range. A seed gives the same samples on every run, so a
// failure can be repeated; different seeds give the files of one folder different contents.
WaveformBlockParams Params(int points, unsigned seed = 1) {
    WaveformBlockParams p;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    for (int i = 0; i < points; ++i)
        p.samples.push_back(value(random));
    p.wordSamples = true;
    // Volts come out as sample * gain - offset. Both numbers are exact in binary, so a sample of
    // 1024 gives 1 - 0.125 = 0.875 without a rounding error in the expected text.
    p.verticalGain = 1.0f / 1024;
    p.verticalOffset = 0.125f;
    p.horizInterval = 2e-9f;
    p.horizOffset = -1e-6;
    return p;
}

// A file that cannot be opened gives an empty list, just as an empty file does, so tests check the
// number of lines and not merely the absence of an error.
QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives three pieces, the last one empty. Dropping that piece makes the
    // list's size the number of lines written; an empty line further up still counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each test gets a new fixture, hence its own temporary folder, which is removed with the fixture,
// and its own prompter that gathers the messages the conversion shows.
class ConversionTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use the template and
    // the folder without checking them again.
    void SetUp() override {
        tpl = InstalledTemplate();
        ASSERT_TRUE(tpl);
        ASSERT_TRUE(dir.isValid());
    }
    // A callback left set could still refer to local variables of a test that has ended, as the
    // cancel test's lambda captures its locals by reference.
    void TearDown() override { Tarnwell::SetProgressCallback(nullptr); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
    // runs on and may report further failures that follow from it.
    void WriteFile(const QString& path, const QByteArray& bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Builds the block from the installed template, the same one the conversions are given, so
    // writer and reader agree on the layout. The header flag puts the length header in front of
    // the block.
    void WriteWaveform(const QString& path, const WaveformBlockParams& params, bool header = false) const {
        const QByteArray block = BuildBlock(tpl.get(), params);
        ASSERT_FALSE(block.isEmpty());
        WriteFile(path, header ? WithHeader(block) : block);
    }
    // Fixes the delimiter to a comma and the template to the installed one; the defaults ask for
    // the time column and no header lines.
    BOOL Convert(const QString& source, const QString& dest, BOOL time = TRUE, BOOL header = FALSE,
                 const ProgressCallback& progress = {}) const {
        return WaveformConversion::ConvertFile(source, dest, time, ',', FALSE, header, progress,
                                               InstalledTemplatePath());
    }

    TemplatePtr tpl;
    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

TEST_F(ConversionTest, OneFileWithAndWithoutTheTimeColumn) {
    WaveformBlockParams p = Params(3);
    // With gain 1/1024 and offset 0.125 these become -0.125, 0.875 and -1.125 volts. The times
    // start at -1e-6 and step by 2e-9, hence -9.98e-07 for the second line.
    p.samples = {0, 1024, -1024};
    WriteWaveform(Path("run.trc"), p, true); // as the trace list saves it: behind "#9" and nine digits
    EXPECT_TRUE(Convert(Path("run.trc"), Path("time.txt"), TRUE));
    EXPECT_EQ(Lines(Path("time.txt")), QStringList({"-1e-06,-0.125", "-9.98e-07,0.875", "-9.96e-07,-1.125"}));
    // File format 0: the amplitude alone, no time column and no delimiter.
    EXPECT_TRUE(Convert(Path("run.trc"), Path("ampl.txt"), FALSE, TRUE));
    const QStringList lines = Lines(Path("ampl.txt"));
    // Three header lines and three samples. Without the time column the header is three lines
    // long; with it, the tests further down count five.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], "Ampl");
    EXPECT_EQ(lines.mid(3), QStringList({"-0.125", "0.875", "-1.125"}));
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(ConversionTest, EachFailureTellsItsOwnMessageAndWritesNothing) {
    WriteWaveform(Path("good.trc"), Params(10));
    WriteFile(Path("junk.trc"), "no waveform in here");
    // The contents are a good waveform, so only the extension can be the reason for refusing it,
    // and the capitals show that the extension is compared without regard to case.
    WriteWaveform(Path("notes.TXT"), Params(10));
    const struct {
        const char* source;
        QString templatePath;
        const char* message; // the start of the one message, or none
    } cases[] = {
        {"junk.trc", InstalledTemplatePath(), kInvalidHeader},
        {"missing.trc", InstalledTemplatePath(), "Error occured while reading file"},
        {"good.trc", QStringLiteral("/nonexistent/R8xx.tpl"),
         "Cannot open template file (/nonexistent/R8xx.tpl)"},
        {"notes.TXT", InstalledTemplatePath(), nullptr}, // text is passed over silently
    };
    for (const auto& c : cases) {
        // Messages pile up in the prompter, so without this the check for exactly one message
        // would fail from the second case on.
        prompter.Clear();
        const QString dest = Path("out.txt");
        EXPECT_FALSE(
            WaveformConversion::ConvertFile(Path(c.source), dest, TRUE, ',', FALSE, TRUE, {}, c.templatePath))
            << c.source;
        // The cases share one destination name. A file left by any of them would also make the
        // later cases fail here.
        EXPECT_FALSE(QFile::exists(dest)) << c.source;
        if (c.message) {
            ASSERT_EQ(prompter.Texts().size(), 1) << c.source;
            EXPECT_TRUE(prompter.Texts()[0].startsWith(QString::fromLatin1(c.message)))
                << prompter.Texts()[0].toStdString();
        } else {
            EXPECT_TRUE(prompter.Texts().isEmpty()) << c.source;
        }
    }
    prompter.Clear();
}

// Of the entries made here, three convert, one fails with a message, one is passed over as text,
// and the folder and the FIFO are skipped by their kind although their names end in ".trc".
TEST_F(ConversionTest, ABatchConvertsTheWaveformsAndPassesOverEverythingElse) {
    const QString source = Path("Traces");
    const QString dest = Path("out/ASCII"); // made by the batch, parents too
    // Makes the source folder too, as the parent of "sub.trc", so the files below have a place to
    // go.
    ASSERT_TRUE(QDir().mkpath(source + "/sub.trc"));
    WriteWaveform(source + "/a.trc", Params(5, 1));
    WriteWaveform(source + "/b.trc", Params(7, 2), true);
    WriteWaveform(source + "/nodot", Params(3, 3)); // a name without a dot is a file like any other
    WriteFile(source + "/readme.bin", "not a waveform");
    WriteWaveform(source + "/OLD.TXT", Params(5, 4));
    // Opening a FIFO for reading blocks until somebody writes to it, so a batch that tried to open
    // this entry would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/pipe.trc").constData(), 0600), 0);

    WaveformConversionOptions options;
    options.m_nFileFormat = 1;
    // Delimiter 2 is the tab, looked for in the output below; a batch that ignored the options and
    // used a comma or a space would be noticed.
    options.m_nDelimiterEnum = 2;
    QStringList texts;
    // The blanks after the source name must not keep the folder from being found. The callback
    // gathers the progress texts for the comparison below.
    const int converted = WaveformConversion::ConvertFolder(
        source + "  ", dest, options, {}, [&](const QString& t) { texts << t; }, InstalledTemplatePath());

    EXPECT_EQ(converted, 3);
    QStringList outputs = QDir(dest).entryList(QDir::Files);
    outputs.sort();
    // ".txt" is added to the whole name and does not replace the extension, so two sources that
    // differ only in their extension keep separate outputs.
    EXPECT_EQ(outputs, QStringList({"a.trc.txt", "b.trc.txt", "nodot.txt"}));
    EXPECT_EQ(Lines(dest + "/a.trc.txt").size(), 5);
    EXPECT_EQ(Lines(dest + "/b.trc.txt").size(), 7);
    EXPECT_TRUE(Lines(dest + "/a.trc.txt")[0].contains('\t'));
    // One message, for the one file that is no waveform; the FIFO was never opened.
    EXPECT_EQ(prompter.Texts(), QStringList{kInvalidHeader});
    // The order in which a folder is listed is not part of what is tested. Sorting by character
    // code puts the capitals of "OLD.TXT" before the small letters.
    texts.sort();
    // "OLD.TXT" is announced although it is then passed over, so the text comes before the file is
    // judged. The folder and the FIFO are not announced at all.
    EXPECT_EQ(texts, QStringList({"Converting Waveform OLD.TXT...", "Converting Waveform a.trc...",
                                  "Converting Waveform b.trc...", "Converting Waveform nodot...",
                                  "Converting Waveform readme.bin..."}));
    prompter.Clear();
}

TEST_F(ConversionTest, ABatchIntoItsOwnFolderTwicePassesOverItsOutputs) {
    const QString folder = Path("Traces");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteWaveform(folder + "/a.trc", Params(4, 1));
    WriteWaveform(folder + "/b.trc", Params(4, 2));
    WaveformConversionOptions options;
    // The second run finds "a.trc.txt" and "b.trc.txt" among its sources. Were they not passed
    // over as text, the count would change or files such as "a.trc.txt.txt" would appear.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(WaveformConversion::ConvertFolder(folder, folder, options, {}, {}, InstalledTemplatePath()),
                  2);
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        EXPECT_EQ(files, QStringList({"a.trc", "a.trc.txt", "b.trc", "b.trc.txt"})) << "run " << run;
    }
    // Still four lines after two runs: an existing output is replaced, not appended to.
    EXPECT_EQ(Lines(folder + "/a.trc.txt").size(), 4);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// A nonzero return from the progress callback stops the current file only. The lines written so
// far stay in its output, but the file is not counted as converted, hence the result 1 for two
// files.
TEST_F(ConversionTest, ACancelCutsTheCurrentFileAndTheBatchGoesOn) {
    const QString folder = Path("Traces");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteWaveform(folder + "/a.trc", Params(3000, 1));
    WriteWaveform(folder + "/b.trc", Params(3000, 2));
    // The user presses Cancel once, while the first file is at its second progress report.
    bool cancelled = false;
    QList<QPair<int, int>> calls;
    const ProgressCallback progress = [&](int done, int total) {
        calls << qMakePair(done, total);
        // The flag limits the cancel to one file. The other file also reports 1024 on its way to
        // 3000 and would be cut there too.
        if (done == 1024 && !cancelled) {
            cancelled = true;
            return 1;
        }
        return 0;
    };
    WaveformConversionOptions options;
    EXPECT_EQ(WaveformConversion::ConvertFolder(folder, Path("out"), options, progress, {},
                                                InstalledTemplatePath()),
              1);
    QList<int> lengths = {int(Lines(Path("out/a.trc.txt")).size()), int(Lines(Path("out/b.trc.txt")).size())};
    // Either file may come first in the folder's listing, so which output is the short one is left
    // open; the two lengths together are what counts.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, QList<int>({1024, 3000}));
    // A report of -1 marks the beginning of a file, before any point is done, so two of them show
    // that the batch went on after the cancel.
    EXPECT_EQ(calls.count(qMakePair(-1, 3000)), 2); // both files were begun
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The demo's "Traces" folder is seeded by the simulator; the batch converts what it writes.
TEST_F(ConversionTest, TheSimulatorsTraceFilesConvert) {
    QProcess qvsim;
    qvsim.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"), {QStringLiteral("--write-traces"), Path("Traces")});
    // Also false when the program could not be started, so a missing simulator fails here and not
    // in the counts below.
    ASSERT_TRUE(qvsim.waitForFinished(30000));
    ASSERT_EQ(qvsim.exitCode(), 0) << qvsim.readAllStandardError().toStdString();
    WaveformConversionOptions options;
    options.m_nFileFormat = 1;
    options.m_bIncludeHeader = 1;
    EXPECT_EQ(WaveformConversion::ConvertFolder(Path("Traces"), Path("ASCII"), options, {}, {},
                                                InstalledTemplatePath()),
              2);
    const QStringList c1 = Lines(Path("ASCII/C1.trc.txt"));
    // Five header lines, as the time column is on, then one line for each of the 10000 points.
    ASSERT_EQ(c1.size(), 5 + 10000);
    EXPECT_EQ(c1[0], "QVSIM,1234,Waveform");
    EXPECT_EQ(Lines(Path("ASCII/C2.trc.txt")).size(), 5 + 5000);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The extension is what follows the last dot of the name after the last slash, and a dot that
// begins the name does not count. So "run.2024.trc" loses only ".trc", and ".hidden" has no
// extension to replace.
TEST(ConversionNames, UseSamePathAndNameReplacesOnlyTheFileNamesExtension) {
    const struct {
        const char* source;
        const char* dest; // null: the destination stays as it was
    } cases[] = {
        {"/data/run.trc", "/data/run.txt"},
        {"/data/run", nullptr},
        {"/my.data/run", nullptr}, // the dot of a folder is no extension
        {"/my.data/run.trc", "/my.data/run.txt"},
        {"/data/run.2024.trc", "/data/run.2024.txt"},
        {"run.trc", "run.txt"},
        {"/data/.hidden", nullptr},
        {".trc", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that a destination left alone can be told from one that was
        // emptied.
        QString dest = QStringLiteral("unchanged");
        const BOOL changed = WaveformConversion::SamePathAndName(QString::fromLatin1(c.source), dest);
        EXPECT_EQ(changed != FALSE, c.dest != nullptr) << c.source;
        EXPECT_EQ(dest, c.dest ? QString::fromLatin1(c.dest) : QStringLiteral("unchanged")) << c.source;
    }
}

// The checks are EXPECTs throughout, so the variable set here is removed again even when one of
// them fails and does not leak into later tests.
TEST(ConversionSettings, DefaultsAndTheProfileRoundTrip) {
    TestProfile profile;
    // The default paths are derived from this folder, which is why it must be set before the first
    // Read.
    qputenv("QUORVEX_DATA_DIR", QFile::encodeName(profile.Folder()));
    WaveformConversionSettings one = WaveformConversionSettings::OneFile();
    one.Read();
    EXPECT_EQ(one.options.m_nFileFormat, 0);
    EXPECT_EQ(one.options.Delimiter(), ' ');
    EXPECT_EQ(one.m_strSource, profile.Folder() + "/source.trc");
    EXPECT_EQ(one.m_strDest, profile.Folder() + "/dest.txt");
    WaveformConversionSettings batch = WaveformConversionSettings::Batch();
    batch.Read();
    EXPECT_EQ(batch.m_strSource, AppPaths::TracesFolder());
    EXPECT_EQ(batch.m_strSource, profile.Folder() + "/Traces");
    EXPECT_EQ(batch.m_strDest, profile.Folder() + "/ASCIITraces");

    // The two sets differ in their second and third values and in their paths, so settings that
    // shared one profile section would overwrite each other and fail below.
    one.options = {1, 2, 1, 1};
    one.m_strSource = "/x/in.trc";
    one.m_strDest = "/x/out.txt";
    one.Write();
    batch.options = {1, 1, 0, 1};
    batch.m_strSource = "/x/traces";
    batch.m_strDest = "/x/text";
    batch.Write();
    // New objects, so that the values compared can only have come through the profile and not from
    // memory.
    WaveformConversionSettings oneAgain = WaveformConversionSettings::OneFile();
    oneAgain.Read();
    WaveformConversionSettings batchAgain = WaveformConversionSettings::Batch();
    batchAgain.Read();
    const auto same = [](const WaveformConversionOptions& a, const WaveformConversionOptions& b) {
        return a.m_nFileFormat == b.m_nFileFormat && a.m_nDelimiterEnum == b.m_nDelimiterEnum &&
               a.m_bRawADCValues == b.m_bRawADCValues && a.m_bIncludeHeader == b.m_bIncludeHeader;
    };
    EXPECT_TRUE(same(oneAgain.options, one.options));
    EXPECT_TRUE(same(batchAgain.options, batch.options));
    EXPECT_EQ(oneAgain.m_strSource, "/x/in.trc");
    EXPECT_EQ(oneAgain.m_strDest, "/x/out.txt");
    EXPECT_EQ(batchAgain.m_strSource, "/x/traces");
    EXPECT_EQ(batchAgain.m_strDest, "/x/text");
    // Reads one key directly, which fixes the section and key names as well as the value; -1 would
    // mean that the key was not written.
    EXPECT_EQ(Profile::GetInt("BatchConvertWaveform", "DelimiterEnum", -1), 1);
    qunsetenv("QUORVEX_DATA_DIR");

    // The delimiters, a damaged value counting as a comma.
    WaveformConversionOptions o;
    const std::pair<int, char> delimiters[] = {{0, ' '}, {1, ','}, {2, '\t'}, {3, ','}, {-1, ','}};
    for (const auto& [value, delimiter] : delimiters) {
        o.m_nDelimiterEnum = value;
        EXPECT_EQ(o.Delimiter(), delimiter) << value;
    }
}

// The file numpy reads back holds the volts numpy computes from the raw samples, gain and offset.
TEST_F(ConversionTest, NumpyReadsBackTheVoltsOfTheRawSamples) {
    WaveformBlockParams p = Params(5000, 7);
    // About 1/32768, so full scale is close to one volt and the text needs all its digits, unlike
    // the exact gain of Params.
    p.verticalGain = 3.0517578e-5f;
    p.verticalOffset = -0.0371f;
    p.horizInterval = 4e-10f;
    p.horizOffset = -2.5e-7;
    WriteWaveform(Path("run.trc"), p);
    ASSERT_TRUE(Convert(Path("run.trc"), Path("run.txt"), TRUE, TRUE));
    QByteArray raw;
    for (int s : p.samples) {
        // Written in the machine's byte order, while the script reads little-endian words, so the
        // comparison assumes a little-endian machine.
        const int16_t v = static_cast<int16_t>(s);
        raw.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    WriteFile(Path("raw.i16"), raw);

    // Gain, offset and interval pass through float32 because the block stores them as floats;
    // otherwise the rounding would differ. Text with six significant digits is off by at most 5e-6
    // of its value, which the relative tolerance of 6e-6 just admits. Times may be off by a
    // hundredth of the interval.
    const char* script = R"(
import sys, numpy as np
text, raw, gain, offset, interval, start = sys.argv[1:7]
data = np.loadtxt(text, delimiter=',', skiprows=5)
samples = np.fromfile(raw, dtype='<i2').astype(np.float64)
volts = samples * float(np.float32(gain)) - float(np.float32(offset))
times = np.arange(len(samples)) * float(np.float32(interval)) + float(start)
assert data.shape == (len(samples), 2), data.shape
assert np.allclose(data[:, 1], volts, rtol=6e-6, atol=1e-12), np.max(np.abs(data[:, 1] - volts))
assert np.allclose(data[:, 0], times, rtol=0, atol=float(interval) * 1e-2), np.max(np.abs(data[:, 0] - times))
print('ok', len(samples))
)";
    QProcess python;
    // Nine significant digits bring a float back exactly and seventeen a double, so passing the
    // numbers as text loses nothing.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), Path("run.txt"), Path("raw.i16"),
                  QString::number(p.verticalGain, 'g', 9), QString::number(p.verticalOffset, 'g', 9),
                  QString::number(p.horizInterval, 'g', 9), QString::number(p.horizOffset, 'g', 17)});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The count is printed after the last assertion, so it shows that the script ran to its end
    // over all the samples.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok 5000");
}

} // namespace
