// The waveform block decoder: the input forms it accepts, byte order, hostile blocks, the template's
// messages and the descriptor text; and the block builder whose blocks it reads.
#include "waveform/Tarnwell.h"
#include "WaveformTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <climits>

namespace {

// Builds waveform blocks from known parameters, feeds them to the decoder and checks what comes
// back. A block from BuildBlock is wrapped, cut, edited or byte-swapped, then handed to
// Tarnwell::LoadWaveform. The results are read through the decoder's Data and Template with the
// template lookup helpers, whose block offsets only mean something after a load. LoadWaveform may
// convert its input in place, so the tests give it copies and often compare the buffer afterwards.
// Messages are collected by the prompter, and kInvalid is the one expected for a block that is
// refused.
const char kInvalid[] = "Invalid waveform header";

// Fills in a consistent three-segment record: three segments need three trigger times, and both
// sample arrays need the same length, otherwise the builder refuses the parameters. The values
// differ from field to field, so that a value read from the wrong place shows up.
WaveformBlockParams SampleParams(bool word, bool bigEndian) {
    WaveformBlockParams p;
    // 37 shares no factor with 256, so the first 256 samples run through each value from -128 to
    // 127 once; sample 7, for example, is 259 % 256 - 128 = -125. The last 44 repeat the start.
    for (int i = 0; i < 300; ++i)
        p.samples.push_back((i * 37) % 256 - 128);
    // The reversed copy is taken before the scaling below, so in a word block the second array
    // keeps its small values while the first spans -25600 to 25400, still within 16 bits. The two
    // arrays therefore can't be mistaken for each other.
    p.samples2 = std::vector<int>(p.samples.rbegin(), p.samples.rend());
    if (word)
        for (int& s : p.samples)
            s *= 200;
    p.wordSamples = word;
    p.bigEndian = bigEndian;
    p.instrumentName = "QVSIM-4";
    p.instrumentNumber = 12345;
    p.traceLabel = "C2";
    p.userText = "a note";
    p.recordType = 7;
    p.segments = 3;
    p.nominalSegments = 3;
    p.segmentIndex = 0;
    p.triggerTimes = {{0.0, -1e-9}, {2.5e-3, 3e-10}, {5e-3, 0.0}};
    p.verticalGain = 0.25f;
    p.verticalOffset = -1.5f;
    p.horizInterval = 2e-9f;
    p.horizOffset = -5e-6;
    p.triggerTime = {26.5, 9, 15, 14, 3, 2024};
    return p;
}

// Upper case matters: the decoder takes these digits but refuses the same text in lower case, as
// InputForms shows.
QByteArray ToHex(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

// Gives each test a parsed template, a little-endian block of byte samples and an empty message
// list. The ASSERTs in SetUp keep a test body from running without a template or block. The
// prompter isn't passed to the decoder; it only has to exist while the decoder runs.
class TarnwellTest : public ::testing::Test {
protected:
    void SetUp() override {
        tpl = InstalledTemplate();
        ASSERT_TRUE(tpl);
        block = BuildBlock(tpl.get(), SampleParams(false, false));
        ASSERT_FALSE(block.isEmpty());
    }
    TemplatePtr tpl;
    QByteArray block;
    ScriptedPrompter prompter;
};

// Runs each input form twice, with messages and quietly, and checks the result, the message and
// the bytes the decoder ends up with.
TEST_F(TarnwellTest, InputForms) {
    QByteArray hashAt20 = block;
    hashAt20[20] = '#'; // inside LAYOUT_NAME: too far in to be a header
    const QByteArray hex = ToHex(block);
    // Left in lower case on purpose; this form must be refused.
    QByteArray lowerHex = block.toHex();
    QByteArray badDigit = hex;
    // Digit 300 is the high half of byte 150, which lies inside the 240-byte descriptor; the blank
    // set at 301 below hits the low half of the same byte.
    badDigit[300] = 'G';
    QByteArray spaced = hex;
    spaced[301] = ' ';
    // A '#' counts as the start of a header up to index 17: a 17-character prefix loads and an
    // 18-character one doesn't. Further in, the '#' is ordinary data, so the input loads only if a
    // block starts at its first byte. Cuts are placed at the limits: 239 bytes is one short of the
    // descriptor, and 240 is enough only when the descriptor alone is asked for, since it still
    // announces samples that aren't there.
    const struct {
        const char* what;
        QByteArray input;
        BOOL descriptorOnly;
        BOOL loaded;
        QByteArray bytes = {}; // what the decoder must end up at, when not the block itself
    } cases[] = {
        {"raw block", block, FALSE, TRUE},
        {"#9 header", WithHeader(block), FALSE, TRUE},
        {"echo and #9 header", "C1:WF ALL," + WithHeader(block), FALSE, TRUE},
        {"17-character prefix", "ABCDEFGHIJKLMNOPQ" + WithHeader(block), FALSE, TRUE},
        {"18-character prefix", "ABCDEFGHIJKLMNOPQR" + WithHeader(block), FALSE, FALSE},
        {"'#' 20 characters in, no block", QByteArray(20, 'x') + WithHeader(block), FALSE, FALSE},
        {"'#' 20 characters into a block", hashAt20, FALSE, TRUE, hashAt20},
        {"hexadecimal", hex, FALSE, TRUE},
        {"hexadecimal behind #9", WithHeader(hex), FALSE, TRUE},
        {"hexadecimal behind an echo", "C1:WF ALL," + WithHeader(hex), FALSE, TRUE},
        {"hexadecimal and a line ending", hex + "\r\n", FALSE, TRUE},
        {"lower-case hexadecimal", lowerHex, FALSE, FALSE},
        {"odd hexadecimal", hex.left(hex.size() - 1), FALSE, FALSE},
        {"hexadecimal with a G", badDigit, FALSE, FALSE},
        {"hexadecimal with a blank", spaced, FALSE, FALSE},
        {"#8 header", "#8" + QByteArray::number(block.size()).rightJustified(8, '0') + block, FALSE, FALSE},
        {"short #9 header", "#912345", FALSE, FALSE},
        {"#9 header alone", "#9000000000", FALSE, FALSE},
        {"'#' and nothing else", "#", FALSE, FALSE},
        {"empty", QByteArray(), FALSE, FALSE},
        {"one 'W'", "W", FALSE, FALSE},
        {"not a block", "X" + block, FALSE, FALSE},
        {"cut inside the descriptor", block.left(239), FALSE, FALSE},
        {"cut inside the descriptor, descriptor only", block.left(239), TRUE, FALSE},
        {"cut inside the samples", block.left(block.size() - 1), FALSE, FALSE},
        {"the descriptor alone, descriptor only", block.left(240), TRUE, TRUE},
        {"the descriptor alone", block.left(240), FALSE, FALSE},
    };
    for (const auto& c : cases) {
        // Quiet must change the messages only, never the outcome, so both runs share the same
        // expected result.
        for (BOOL quiet : {FALSE, TRUE}) {
            prompter.Clear();
            // A fresh copy for each run, because LoadWaveform takes a buffer it may change, and
            // the second run must see the original form.
            QByteArray input = c.input;
            Tarnwell decoder;
            EXPECT_EQ(decoder.LoadWaveform(input, InstalledTemplatePath(), c.descriptorOnly, quiet), c.loaded)
                << c.what;
            EXPECT_EQ(decoder.Loaded(), c.loaded) << c.what;
            // A refusal gives exactly one message, and only when not quiet; a successful load
            // gives none.
            const QStringList expected = c.loaded || quiet ? QStringList() : QStringList{kInvalid};
            EXPECT_EQ(prompter.Texts(), expected) << c.what << (quiet ? " (quiet)" : "");
            if (!c.loaded)
                continue;
            // Whatever the form, the decoder ends up at the same bytes.
            const QByteArray& expectedBytes = c.bytes.isEmpty() ? block : c.bytes;
            // The comparison stops at the shorter length so that it can't read past the decoder's
            // bytes. A decoder that came up short is caught by the size check that follows.
            const qsizetype n = std::min<qsizetype>(decoder.Size(), expectedBytes.size());
            EXPECT_GE(decoder.Size(), c.descriptorOnly ? 240 : expectedBytes.size()) << c.what;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(decoder.Data()), n), expectedBytes.left(n))
                << c.what;
            // Offsets count from the start of the block, not of the input, so the descriptor is at
            // 0 even behind a prefix and header.
            EXPECT_EQ(GetBlockOffset(FindTemplateBlock("WAVEDESC", kKindBlock, decoder.Template())), 0)
                << c.what;
        }
    }
}

// Builds the same record in both byte orders and requires the converted big-endian buffer to equal
// the little-endian one byte for byte, COMM_ORDER aside. This covers each field and sample without
// naming them.
TEST_F(TarnwellTest, BigEndianBlocksReadLikeTheirLittleEndianTwins) {
    for (bool word : {false, true}) {
        const QByteArray little = BuildBlock(tpl.get(), SampleParams(word, false));
        const QByteArray big = BuildBlock(tpl.get(), SampleParams(word, true));
        ASSERT_EQ(little.size(), big.size());
        // If both orders gave the same bytes, the comparisons below would pass without any
        // conversion having taken place.
        ASSERT_NE(little, big);
        // COMM_ORDER 1: used as it stands.
        QByteArray input = little;
        Tarnwell asIs;
        ASSERT_TRUE(asIs.LoadWaveform(input, InstalledTemplatePath(), FALSE, FALSE));
        EXPECT_EQ(input, little);
        // COMM_ORDER 0: every value and sample converted.
        input = big;
        Tarnwell swapped;
        ASSERT_TRUE(swapped.LoadWaveform(input, InstalledTemplatePath(), FALSE, FALSE));
        // COMM_ORDER itself keeps saying how the block came.
        QByteArray converted = little;
        // The twin holds 1 in this 16-bit field, stored as 01 00; clearing its first byte makes it
        // 0, the value the converted big-endian block still carries.
        DescField(tpl.get(), converted, "COMM_ORDER")[0] = 0;
        EXPECT_EQ(input, converted) << (word ? "word" : "byte");
        // Descriptor only: the descriptor converted, the rest as it came.
        input = big;
        Tarnwell descriptor;
        ASSERT_TRUE(descriptor.LoadWaveform(input, InstalledTemplatePath(), TRUE, FALSE));
        EXPECT_EQ(input.left(240), converted.left(240));
        // A descriptor-only load must leave the bytes after the 240 of the descriptor in their
        // big-endian order.
        EXPECT_EQ(input.mid(240), big.mid(240));
    }
    EXPECT_EQ(prompter.Prompts().size(), 0);
}

// Takes the longest route, a big-endian word block behind a header, and compares single fields
// with the parameters they were built from. Unlike the twin comparison, this would also notice a
// value that the builder puts in the wrong field in both byte orders.
TEST_F(TarnwellTest, ReadsBackWhatTheBuilderWrote) {
    const WaveformBlockParams p = SampleParams(true, true);
    QByteArray input = WithHeader(BuildBlock(tpl.get(), p));
    Tarnwell decoder;
    ASSERT_TRUE(decoder.LoadWaveform(input, InstalledTemplatePath(), FALSE, FALSE));
    const WaveformTemplate* t = decoder.Template();
    const unsigned char* d = decoder.Data();
    EXPECT_STREQ(reinterpret_cast<const char*>(
                     FindValue(d, 0, FindTemplateBlock("WAVEDESC", 0, t), "INSTRUMENT_NAME")),
                 "QVSIM-4");
    EXPECT_EQ(ReadField<int32_t>(t, d, "INSTRUMENT_NUMBER"), 12345);
    EXPECT_EQ(ReadField<int32_t>(t, d, "WAVE_ARRAY_COUNT"), 300);
    EXPECT_EQ(ReadField<int32_t>(t, d, "SUBARRAY_COUNT"), 3);
    EXPECT_EQ(ReadField<uint16_t>(t, d, "NOM_SUBARRAY_COUNT"), 3);
    EXPECT_EQ(ReadField<uint16_t>(t, d, "RECORD_TYPE"), 7);
    EXPECT_EQ(ReadField<float>(t, d, "VERTICAL_GAIN"), 0.25f);
    EXPECT_EQ(ReadField<float>(t, d, "VERTICAL_OFFSET"), -1.5f);
    EXPECT_EQ(ReadField<float>(t, d, "HORIZ_INTERVAL"), 2e-9f);
    EXPECT_EQ(ReadField<double>(t, d, "HORIZ_OFFSET"), -5e-6);
    EXPECT_EQ(ReadField<uint16_t>(t, d, "COMM_ORDER"), 0);
    // The stamp is packed: seconds as a double in bytes 0-7, then minute, hour, day and month in
    // one byte each, and the year in bytes 12-13. It is copied out with memcpy because nothing
    // guarantees the alignment a double needs.
    const unsigned char* stamp = FindValue(d, 0, FindTemplateBlock("WAVEDESC", 0, t), "TRIGGER_TIME");
    double seconds;
    std::memcpy(&seconds, stamp, sizeof seconds);
    EXPECT_EQ(seconds, 26.5);
    EXPECT_EQ(stamp[8], 9);
    EXPECT_EQ(stamp[9], 15);
    EXPECT_EQ(stamp[10], 14);
    EXPECT_EQ(stamp[11], 3);
    uint16_t year;
    std::memcpy(&year, stamp + 12, sizeof year);
    EXPECT_EQ(year, 2024);

    const TemplateBlock* user = FindTemplateBlock("USER_TEXT", kKindBlock, t);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d + GetBlockOffset(user)), 6), "a note");
    const TemplateBlock* trig = FindTemplateBlock("TRIGTIME", kKindArray, t);
    // Each segment takes 16 bytes, two doubles: the trigger time, then its offset. Segment 2
    // therefore starts 32 bytes into the array.
    for (int i = 0; i < 3; ++i) {
        double time, offset;
        std::memcpy(&time, d + GetBlockOffset(trig) + 16 * i, sizeof time);
        std::memcpy(&offset, d + GetBlockOffset(trig) + 16 * i + 8, sizeof offset);
        EXPECT_EQ(time, p.triggerTimes[i].first);
        EXPECT_EQ(offset, p.triggerTimes[i].second);
    }
    for (const auto& [name, samples] :
         {std::pair{"DATA_ARRAY_1", &p.samples}, std::pair{"DATA_ARRAY_2", &p.samples2}}) {
        const TemplateBlock* array = FindTemplateBlock(name, kKindArray, t);
        int length = 0, count = 0;
        // The extent is asked for by name alone, with neither template nor data passed, so the
        // load above has to come first. The length is in bytes: 300 samples of 2 bytes make 600.
        ASSERT_EQ(GetArrayExtent(name, &length, &count), 0);
        ASSERT_EQ(count, 300);
        ASSERT_EQ(length, 600);
        EXPECT_EQ(GetElementType(array->firstVariable, t, d), kTypeWord);
        for (int i = 0; i < count; ++i) {
            int16_t v;
            std::memcpy(&v, d + GetBlockOffset(array) + 2 * i, sizeof v);
            // ASSERT rather than EXPECT, so that a misplaced array stops at its first wrong sample
            // instead of reporting 300.
            ASSERT_EQ(v, static_cast<int16_t>((*samples)[i])) << name << " " << i;
        }
    }
}

// Spoils one descriptor field at a time in an otherwise good block, in both byte orders. Each must
// be refused with a single message and the caller's buffer left as it was, which means the lengths
// and counts have to be checked before any conversion in place.
TEST_F(TarnwellTest, HostileBlocksAreRefusedUntouched) {
    // The values aim at the arithmetic as much as at the limits: INT_MAX - 10 fits an int by
    // itself, but adding the 240 bytes of the descriptor takes the sum past INT_MAX. A sample
    // count of 0 is wrong here because the block does carry sample bytes.
    const struct {
        const char* what;
        const char* field;
        int32_t value;
    } cases[] = {
        {"descriptor length past the end", "WAVE_DESCRIPTOR", INT_MAX},
        {"negative descriptor length", "WAVE_DESCRIPTOR", INT_MIN},
        {"user text past the end", "USER_TEXT", 1 << 30},
        {"samples past the end", "WAVE_ARRAY_1", INT_MAX},
        {"sum of lengths past int", "WAVE_ARRAY_2", INT_MAX - 10},
        {"sample count past the bytes", "WAVE_ARRAY_COUNT", INT_MAX},
        {"no sample count", "WAVE_ARRAY_COUNT", 0},
        {"segment count past the trigger times", "SUBARRAY_COUNT", INT_MAX},
        {"negative segment count", "SUBARRAY_COUNT", -3},
        {"ris times without sweeps", "SWEEPS_PER_ACQ", 0},
    };
    for (bool bigEndian : {false, true}) {
        const QByteArray good = BuildBlock(tpl.get(), SampleParams(true, bigEndian));
        for (const auto& c : cases) {
            // Edited in the machine's order; a big-endian descriptor is converted there and back.
            QByteArray edited = good;
            // The non-const data() detaches the copy, so the edits don't reach good, which the
            // next case starts from.
            auto* data = reinterpret_cast<unsigned char*>(edited.data());
            if (bigEndian)
                SwapDescriptor(tpl.get(), data);
            SetLong(tpl.get(), edited, c.field, c.value);
            // Zero sweeps only contradict the block if it has a RIS time array, so this case also
            // gives that array a length of 8 bytes.
            if (std::strcmp(c.field, "SWEEPS_PER_ACQ") == 0)
                SetLong(tpl.get(), edited, "RIS_TIME_ARRAY", 8);
            if (bigEndian)
                SwapDescriptor(tpl.get(), data);
            const QByteArray before = edited;
            prompter.Clear();
            Tarnwell decoder;
            EXPECT_FALSE(decoder.LoadWaveform(edited, InstalledTemplatePath(), FALSE, FALSE)) << c.what;
            EXPECT_EQ(prompter.Texts(), QStringList{kInvalid}) << c.what;
            EXPECT_EQ(edited, before)
                << c.what << ": nothing may be converted before the block is known good";
            // The template is loaded by now, so the block can be looked up, but after a refusal
            // its offset must read -1 and not a position from the refused data.
            EXPECT_EQ(GetBlockOffset(FindTemplateBlock("DATA_ARRAY_1", kKindArray, decoder.Template())), -1);
        }
    }
}

// Uses one decoder throughout, to show that a missing or broken template leaves it without a
// template but still able to load later.
TEST_F(TarnwellTest, TemplateProblems) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("R8xx.tpl");
    QByteArray input = block;
    Tarnwell decoder;
    EXPECT_FALSE(decoder.LoadWaveform(input, missing, FALSE, TRUE));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_FALSE(decoder.LoadWaveform(input, missing, FALSE, FALSE));
    EXPECT_EQ(prompter.Texts(),
              QStringList{QStringLiteral("Cannot open template file (%1)\nThis must reside in the same\n"
                                         "directory as the application")
                              .arg(missing)});
    EXPECT_EQ(decoder.Template(), nullptr);
    EXPECT_FALSE(decoder.Loaded());

    // Each entry spoils the installed template in one place: a count far out of range, a variable
    // count of 30 where the text declares more, and a required field under another name. The
    // reason is the part of the message that tells them apart.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } broken[] = {
        {"absurd counts", Replaced(InstalledTemplateText(), "6 39 14", "999999999 39 14"), "out of range"},
        {"counts short", Replaced(InstalledTemplateText(), "6 39 14", "6 30 14"),
         "more variables than the 30"},
        {"no COMM_ORDER", Replaced(InstalledTemplateText(), "COMM_ORDER", "COMM_ORDEX"),
         "no field COMM_ORDER"},
    };
    for (const auto& b : broken) {
        QFile f(missing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.text.data(), static_cast<qint64>(b.text.size()));
        // Closing writes out what QFile has buffered; the decoder opens the file by name and would
        // otherwise find it incomplete.
        f.close();
        prompter.Clear();
        EXPECT_FALSE(decoder.LoadWaveform(input, missing, FALSE, FALSE)) << b.what;
        ASSERT_EQ(prompter.Texts().size(), 1) << b.what;
        EXPECT_TRUE(
            prompter.Texts()[0].startsWith(QStringLiteral("Invalid template file (%1)\n").arg(missing)));
        EXPECT_TRUE(prompter.Texts()[0].contains(QString::fromLatin1(b.reason)))
            << prompter.Texts()[0].toStdString();
        EXPECT_EQ(decoder.Template(), nullptr);
    }
    // The same object loads again once the template is there; a bad header keeps the template.
    prompter.Clear();
    // Also proves that the failures above left nothing behind in the decoder that blocks a good
    // load.
    EXPECT_TRUE(decoder.LoadWaveform(input, InstalledTemplatePath(), FALSE, FALSE));
    QByteArray bad = "#8" + block;
    EXPECT_FALSE(decoder.LoadWaveform(bad, InstalledTemplatePath(), FALSE, FALSE));
    EXPECT_NE(decoder.Template(), nullptr);
    EXPECT_EQ(prompter.Texts(), QStringList{kInvalid});
}

// Serves as a recognisable function address; it counts nothing.
int CountingCallback(int, int) {
    return 0;
}

// The slot is static, shared by all decoders. A failed load must leave the callback in place and a
// successful one must clear it, which also means this test leaves nothing behind for the next.
TEST_F(TarnwellTest, ASuccessfulLoadEmptiesTheProgressSlot) {
    Tarnwell::SetProgressCallback(CountingCallback);
    QByteArray bad = "#8";
    Tarnwell decoder;
    EXPECT_FALSE(decoder.LoadWaveform(bad, InstalledTemplatePath(), FALSE, TRUE));
    ASSERT_TRUE(Tarnwell::GetProgressCallback());
    // target() gives null when the slot is empty or holds another type, so the ASSERT before it
    // must pass before the pointer is followed.
    EXPECT_EQ(*Tarnwell::GetProgressCallback().target<int (*)(int, int)>(), &CountingCallback);
    QByteArray input = block;
    EXPECT_TRUE(decoder.LoadWaveform(input, InstalledTemplatePath(), FALSE, TRUE));
    EXPECT_FALSE(Tarnwell::GetProgressCallback());
}

// Checks the text made from the descriptor alone, then the two ways of failing: a file that can't
// be created and one that can't be written.
TEST_F(TarnwellTest, DescriptorText) {
    QTemporaryDir dir;
    Tarnwell decoder;
    EXPECT_FALSE(decoder.WriteDescriptorText(dir.filePath("none.txt"), 1)); // nothing loaded
    QByteArray input = WithHeader(BuildBlock(tpl.get(), SampleParams(true, true)));
    ASSERT_TRUE(decoder.LoadWaveform(input, InstalledTemplatePath(), TRUE, FALSE));
    const QString path = dir.filePath("QJX1.tmp");
    ASSERT_TRUE(decoder.WriteDescriptorText(path, 1));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    // A plain line is the field name padded to 18 characters, a colon and a blank, and the value
    // padded to 19. The unit and the trigger time below end without padding.
    EXPECT_TRUE(text.startsWith(
        "DESCRIPTOR_NAME   : WAVEDESC           \nLAYOUT_NAME       : QV_WAVE_1          \n"));
    EXPECT_TRUE(text.endsWith("ACQ_DURATION      : 0                  \n\n\n"));
    // COMM_ORDER reads HIFIRST although the values have been converted, because the field keeps
    // saying how the block arrived.
    for (const char* line :
         {"\nCOMM_TYPE         : word               \n", "\nCOMM_ORDER        : HIFIRST            \n",
          "\nINSTRUMENT_NAME   : QVSIM-4            \n", "\nWAVE_ARRAY_COUNT  : 300                \n",
          "\nRECORD_TYPE       : sequence           \n", "\nVERTICAL_GAIN     : 0.25               \n",
          "\nHORIZ_OFFSET      : -5e-06             \n", "\nCHANNEL_NUMBER    : 0                  \n",
          "\nVERTICAL_UNIT     : V\n", "\nTRIGGER_TIME      : Date = MAR 14, 2024, Time = 15:09:26.5000\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    // 33 field lines, and the two empty ones that end the text.
    EXPECT_EQ(text.count('\n'), 33 + 2);
    EXPECT_TRUE(prompter.Texts().isEmpty());

    EXPECT_FALSE(decoder.WriteDescriptorText(dir.filePath("no/such/folder/x.txt"), 1));
    EXPECT_EQ(prompter.Texts(), QStringList{"Cannot create ASCII waveform file"});
    // On Linux this device opens normally and fails on writing for lack of space, which reaches
    // the write error and not the create error.
    if (QFile::exists("/dev/full")) {
        prompter.Clear();
        EXPECT_FALSE(decoder.WriteDescriptorText("/dev/full", 1));
        EXPECT_EQ(prompter.Texts(), QStringList{"Cannot write ASCII waveform file (/dev/full)"});
    }
}

// Covers the builder's refusals and its smallest valid block. This test has no fixture and so no
// prompter, which is why the load at the end is quiet.
TEST(WaveformBlockBuilder, RefusesWhatMakesNoConsistentBlock) {
    TemplatePtr t = InstalledTemplate();
    ASSERT_TRUE(t);
    // Starts with content, so that the emptiness check shows a refusal clears the output and
    // doesn't merely leave it alone.
    QByteArray out = "left over";
    WaveformBlockParams p = SampleParams(false, false);
    p.triggerTimes.pop_back(); // two trigger times for three segments
    EXPECT_FALSE(BuildWaveformBlock(t.get(), p, out));
    EXPECT_TRUE(out.isEmpty());
    p = SampleParams(false, false);
    p.samples2.push_back(1);
    EXPECT_FALSE(BuildWaveformBlock(t.get(), p, out));
    EXPECT_FALSE(BuildWaveformBlock(nullptr, SampleParams(false, false), out));
    // No trigger times, no user text, no samples: still a block the decoder takes.
    p = WaveformBlockParams();
    // With nothing optional the block is the bare 240-byte descriptor. It loads in full, unlike
    // the first 240 bytes of a larger block, because its own lengths announce nothing further.
    ASSERT_TRUE(BuildWaveformBlock(t.get(), p, out));
    EXPECT_EQ(out.size(), 240);
    Tarnwell decoder;
    EXPECT_TRUE(decoder.LoadWaveform(out, InstalledTemplatePath(), FALSE, TRUE));
}

} // namespace
