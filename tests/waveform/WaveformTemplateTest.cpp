// The template reader, the lookups, the offset tables, byte order and the text dump of a block.
#include "WaveformTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <climits>

namespace {

// A small layout with one field of every type, for the reader's quirks and the exact dump.
const char kMiniTemplate[] = R"(; a small layout
/
MINI_1:
3 22 2
WAVEDESC: BLOCK
<   0>    DESCRIPTOR_NAME: string
<   8>    COMM_TYPE: enum
           _0 byte
           _1 word
           endenum
<  10>    COMM_ORDER: word
<  12>    WAVE_DESCRIPTOR: long
<  16>    USER_TEXT: long
<  20>    TRIGTIME_ARRAY: long
<  24>    WAVE_ARRAY_1: long
<  28>    WAVE_ARRAY_2: long
<  32>    WAVE_ARRAY_COUNT: long
<  36>    SUBARRAY_COUNT: long
<  40>    SWEEPS_PER_ACQ: long
<  44>    GAIN: float
<  48>    DELAY: double
<  56>    LEVEL: byte
<  58>    BITS: word
<  60>    STAMP: time_stamp
<  76>    UNIT: unit_definition
<  84>    RAW: data
<  86>    MYSTERY: blob
<  88>    LAST: long
/
USER_TEXT: BLOCK
<   0>    TEXT: text
/
DATA_ARRAY_1: ARRAY
<   0>    SAMPLE: data
/
)";
// The last field, LAST, is a long at 88, so the descriptor ends at 88 + 4 = 92.
constexpr int kMiniExtent = 92;

// Everything the reader keeps, as text, so that two templates can be compared whole.
std::string Describe(const WaveformTemplate* t) {
    std::string s = std::string("name ") + t->name + "\n";
    for (const TemplateBlock& b : t->blocks) {
        s += "block " + std::to_string(b.kind) + " '" + b.name + "'\n";
        // The list of blocks is closed by an entry with an empty name, which has no variables to
        // walk. It is still written out, so a missing or misplaced end also shows in the
        // comparison.
        if (!b.name[0])
            break;
        // A block's variables lie next to each other: firstVariable points at the first one, and
        // BlockVariablesEnd gives the place after the last. For a block without variables the two
        // are equal and nothing is written.
        for (const TemplateVariable* v = b.firstVariable; v != BlockVariablesEnd(&b); ++v) {
            // The room is the distance to the next field, or -1 for a block's last variable, so a
            // reader that mixes up neighbouring fields gives a different text.
            s += "  " + std::string(v->name) + " @" + std::to_string(v->offset) + " type " +
                 std::to_string(v->type) + " room " + std::to_string(v->room);
            for (int i = 0; i < v->enumCount; ++i)
                s += std::string(" ") + v->enumNames[i];
            s += "\n";
        }
    }
    return s;
}

// Copies bytes because the places need not be aligned: the samples of MiniBlock start at the odd
// offset 97. The type given in the call sets how many bytes are written, in the machine's order;
// the caller must stay inside the array.
template <typename T> void Put(QByteArray& b, int at, T value) {
    std::memcpy(b.data() + at, &value, sizeof value);
}

// A MINI_1 block: descriptor, five bytes of user text and two word samples.
QByteArray MiniBlock() {
    // 92 bytes of descriptor, 5 of text and 4 of samples, 101 in all, zeroed. Fields not set
    // below, such as TRIGTIME_ARRAY and WAVE_ARRAY_2, therefore read as length 0, and those arrays
    // are absent.
    QByteArray b(kMiniExtent + 5 + 4, '\0');
    std::memcpy(b.data(), "WAVEDESC", 8); // fills its field: no terminating zero
    // Enum value 1 is "word", which makes each sample two bytes wide. The 4 bytes in WAVE_ARRAY_1
    // and the count of 2 below have to agree with that.
    Put<uint16_t>(b, 8, 1);
    Put<uint16_t>(b, 10, 1);
    // The three lengths place the parts one after another: text at 92, samples at 92 + 5 = 97.
    // Changing one moves everything behind it, so the bytes written at the end of this function
    // must follow.
    Put<int32_t>(b, 12, kMiniExtent);
    Put<int32_t>(b, 16, 5);
    Put<int32_t>(b, 24, 4);
    Put<int32_t>(b, 32, 2);
    Put<int32_t>(b, 36, 1);
    Put<int32_t>(b, 40, 1);
    Put<float>(b, 44, 0.5f);
    Put<double>(b, 48, -2.5e-6);
    Put<int8_t>(b, 56, -3);
    Put<int16_t>(b, 58, -32768);
    // A time stamp is 16 bytes: the seconds as a double, one byte each for minutes, hours, day and
    // month, the year as a word at 72, and two spare bytes.
    Put<double>(b, 60, 12.25);
    b[68] = 5;  // minutes
    b[69] = 13; // hours
    b[70] = 9;  // day
    b[71] = 1;  // month
    Put<uint16_t>(b, 72, 2024);
    std::memcpy(b.data() + 76, "V", 1);
    Put<int32_t>(b, 88, 7);
    std::memcpy(b.data() + kMiniExtent, "HELLO", 5); // the user text runs to the block's end
    Put<int16_t>(b, kMiniExtent + 5, 300);
    Put<int16_t>(b, kMiniExtent + 7, -2);
    return b;
}

// Gives what PrintBlock writes as a string, by way of a temporary file. The callers first build
// the offset tables for the same block. With first and count an array's elements can be picked; a
// negative result becomes "no block", which no real dump looks like.
std::string Dump(const WaveformTemplate* t, const QByteArray& block, const char* name, int kind,
                 int columns = 1, int first = 0, int count = 0) {
    FILE* f = std::tmpfile();
    const int result = PrintBlock(f, t, reinterpret_cast<const unsigned char*>(block.constData()), name, kind,
                                  1, columns, 0, first, count);
    // After the writing, the file position is the length of the text, so it must be taken before
    // the rewind.
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return result < 0 ? "no block" : text;
}

// One printed field: the label filled to 18 characters, a colon and a blank, the value filled to
// 19. That makes 39 characters, the unit behind the substring lengths used below. A longer value
// is kept whole, but a longer label would be cut.
std::string Field(const std::string& label, const std::string& value) {
    std::string s = label;
    s.resize(18, ' ');
    std::string v = value;
    if (v.size() < 19)
        v.resize(19, ' ');
    return s + ": " + v;
}

// A template text and what its reading or check must say about it.
struct TemplateCase {
    const char* what;
    std::string text;
    // Only a part of the message, searched for inside it, so the rest of the wording may change.
    const char* reason;
};

// Ties the template file to the code that looks its fields up by name. A field renamed or given
// another type in the file fails here by its name and not as a wrong number in some conversion.
TEST(WaveformTemplate, OurTemplateDeclaresWhatTheProgramReads) {
    QString error;
    // Read directly and not through the helper, so that the reader's reason can be shown when it
    // refuses the file.
    TemplatePtr t(ReadWaveformTemplateFile(InstalledTemplatePath(), &error));
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_STREQ(t->name, "QV_WAVE_1");
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, t.get());
    ASSERT_TRUE(desc);
    const struct {
        const char* name;
        int type;
    } fields[] = {
        {"DESCRIPTOR_NAME", kTypeString}, {"COMM_TYPE", kTypeEnum},      {"COMM_ORDER", kTypeEnum},
        {"WAVE_DESCRIPTOR", kTypeLong},   {"USER_TEXT", kTypeLong},      {"TRIGTIME_ARRAY", kTypeLong},
        {"RIS_TIME_ARRAY", kTypeLong},    {"WAVE_ARRAY_1", kTypeLong},   {"WAVE_ARRAY_2", kTypeLong},
        {"WAVE_ARRAY_COUNT", kTypeLong},  {"SUBARRAY_COUNT", kTypeLong}, {"SWEEPS_PER_ACQ", kTypeLong},
        {"INSTRUMENT_NUMBER", kTypeLong}, {"SEGMENT_INDEX", kTypeLong},  {"NOM_SUBARRAY_COUNT", kTypeWord},
        {"RECORD_TYPE", kTypeEnum},       {"VERTICAL_GAIN", kTypeFloat}, {"VERTICAL_OFFSET", kTypeFloat},
        {"HORIZ_INTERVAL", kTypeFloat},   {"HORIZ_OFFSET", kTypeDouble}, {"INSTRUMENT_NAME", kTypeString},
        {"TRIGGER_TIME", kTypeTimeStamp},
    };
    for (const auto& f : fields) {
        const TemplateVariable* v = FindTemplateVariable(f.name, desc);
        ASSERT_TRUE(v) << f.name;
        EXPECT_EQ(v->type, f.type) << f.name;
    }
    const TemplateVariable* commType = FindTemplateVariable("COMM_TYPE", desc);
    // Enum texts are found by position in the list, so inserting a name ahead of these would shift
    // the meaning of the stored values.
    EXPECT_STREQ(GetEnumText(0, commType), "byte");
    EXPECT_STREQ(GetEnumText(1, commType), "word");
    // The ASCII writer labels record types 1, 2, 5 and 6.
    const TemplateVariable* recordType = FindTemplateVariable("RECORD_TYPE", desc);
    EXPECT_STREQ(GetEnumText(1, recordType), "ris");
    EXPECT_STREQ(GetEnumText(2, recordType), "histogram");
    EXPECT_STREQ(GetEnumText(5, recordType), "complex");
    EXPECT_STREQ(GetEnumText(6, recordType), "envelope");
    // A block begins "WAVEDESC" and its descriptor has room for every field.
    EXPECT_EQ(FindTemplateVariable("DESCRIPTOR_NAME", desc)->offset, 0);
    // The other tests rely on this number: whatever follows the descriptor in a block built from
    // this template starts at 240.
    EXPECT_EQ(TemplateBlockExtent(desc, kTypeUnknown), 240);
    // A misspelt type word is not an error for the reader; it gives kTypeUnknown. This loop is
    // what finds one in the descriptor.
    for (const TemplateVariable* v = desc->firstVariable; v != BlockVariablesEnd(desc); ++v)
        EXPECT_NE(v->type, kTypeUnknown) << v->name;
    const TemplateBlock* trig = FindTemplateBlock("TRIGTIME", kKindArray, t.get());
    ASSERT_TRUE(trig);
    // Two doubles for each segment, so two segments take 32 bytes, as in the offset test.
    EXPECT_EQ(TemplateBlockExtent(trig, kTypeUnknown), 16);
    for (const char* array : {"RISTIME", "DATA_ARRAY_1", "DATA_ARRAY_2"})
        EXPECT_TRUE(FindTemplateBlock(array, kKindArray, t.get())) << array;
    EXPECT_TRUE(FindTemplateBlock("USER_TEXT", kKindBlock, t.get()));
    // The copy beside the programs is the one in the sources.
    QFile source(QDir::cleanPath(QStringLiteral(QUORVEX_FIXTURES "/../../resources/R8xx.tpl")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll().toStdString(), InstalledTemplateText());
}

TEST(WaveformTemplate, CommentsBlankLinesAndLineEndingsReadTheSame) {
    TemplatePtr plain = ParseTemplateText(kMiniTemplate);
    ASSERT_TRUE(plain);
    const std::string expected = Describe(plain.get());
    // For the missing last newline, sizeof counts the terminating zero as well, so taking off 2
    // drops that zero and the newline before it.
    const struct {
        const char* what;
        std::string text;
    } variants[] = {
        {"indented comments", Replaced(kMiniTemplate, "<  44>", "   \t; gain next\n  ;\n<  44>")},
        {"empty lines", Replaced(kMiniTemplate, "<  48>", "\n\n \t\n<  48>")},
        {"CR LF", Replaced(kMiniTemplate, "\n", "\r\n")},
        {"no newline at the end", std::string(kMiniTemplate, sizeof kMiniTemplate - 2)},
        {"text before the first '/' line", std::string("anything at all\n") + kMiniTemplate},
    };
    for (const auto& v : variants) {
        QString error;
        TemplatePtr t = ParseTemplateText(v.text, &error);
        ASSERT_TRUE(t) << v.what << ": " << error.toStdString();
        // Comparing whole descriptions catches more than a refusal: a carriage return kept in a
        // name, or a comment line counted as a variable, would change the text.
        EXPECT_EQ(Describe(t.get()), expected) << v.what;
    }
}

TEST(WaveformTemplate, ReaderQuirks) {
    // The counts line must match the text under it: 4 blocks, 6 variables and 3 enum names. Anyone
    // adding a line to this template has to raise the number that belongs to it.
    const std::string text = R"(/
QUIRKS_1x
4 6 3
WAVEDESC: BLOCK
<   0>    FIRST_ENUM: enum
            _1 one
            _0 zero
            endenum
<   2>    EMPTY_ENUM: enum
          endenum
<   4>    NEXT_ENUM: enum
   _7 seven
   endenum
<   6>        PADDED_NAME: long
<  10>    A_NAME_LONGER_THAN_NINETEEN: float
<  14>    ODD: quad
/
  TIMES: ARRAY
/
PLAIN: BLOCK
/
OTHER: STRUCT
/
)";
    QString error;
    TemplatePtr t = ParseTemplateText(text, &error);
    ASSERT_TRUE(t) << error.toStdString();
    // The name loses its last character whatever it is. Normally that is the colon, as in
    // "MINI_1:", but here it is the "x".
    EXPECT_STREQ(t->name, "QUIRKS_1");
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, t.get());
    ASSERT_TRUE(desc);
    // An enum's values are the positions of its names; the numbers written are not read.
    const TemplateVariable* first = FindTemplateVariable("FIRST_ENUM", desc);
    EXPECT_STREQ(GetEnumText(0, first), "one");
    EXPECT_STREQ(GetEnumText(1, first), "zero");
    EXPECT_STREQ(GetEnumText(2, first), "???");
    // An enum without names stands between two that have some. The names of all the enums are
    // counted together, so a wrong start or count would show "zero" or "seven" here.
    EXPECT_STREQ(GetEnumText(0, FindTemplateVariable("EMPTY_ENUM", desc)), "???");
    EXPECT_STREQ(GetEnumText(0, FindTemplateVariable("NEXT_ENUM", desc)), "seven");
    // Names start at column 11, leading blanks skipped, and keep 19 characters.
    EXPECT_TRUE(FindTemplateVariable("PADDED_NAME", desc));
    // The name is cut after its 19th character, yet the type is still read from behind the colon,
    // which lies further along the line.
    const TemplateVariable* cut = FindTemplateVariable("A_NAME_LONGER_THAN_", desc);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->type, kTypeFloat);
    EXPECT_EQ(FindTemplateVariable("ODD", desc)->type, kTypeUnknown);
    // The next field starts at 2 and this one at 0, which leaves 2 bytes. The last variable has no
    // neighbour to measure against and gets -1.
    EXPECT_EQ(FindTemplateVariable("FIRST_ENUM", desc)->room, 2);
    EXPECT_EQ(FindTemplateVariable("ODD", desc)->room, -1);
    // The first letter of the type word gives the kind; any other letter is found by neither kind.
    EXPECT_TRUE(FindTemplateBlock("TIMES", kKindArray, t.get()));
    EXPECT_FALSE(FindTemplateBlock("TIMES", kKindBlock, t.get()));
    EXPECT_TRUE(FindTemplateBlock("PLAIN", kKindBlock, t.get()));
    EXPECT_FALSE(FindTemplateBlock("OTHER", kKindBlock, t.get()));
    EXPECT_FALSE(FindTemplateBlock("OTHER", kKindArray, t.get()));
    // For an array without variables the start equals the end, so the usual loop from one to the
    // other runs zero times.
    EXPECT_EQ(FindTemplateBlock("TIMES", kKindArray, t.get())->firstVariable,
              BlockVariablesEnd(FindTemplateBlock("TIMES", kKindArray, t.get())));
    // Four blocks as announced and the nameless one that closes the list.
    EXPECT_EQ(t->blocks.size(), 5u);
    EXPECT_EQ(t->blocks.back().name[0], '\0');
}

// Each case damages one place of a template that otherwise reads well, so the reason can be tied
// to that place. The counts line is checked both ways: too few announced and too many announced
// are refused.
TEST(WaveformTemplate, BrokenTemplatesAreRefusedWithAReason) {
    const std::string good = kMiniTemplate;
    // With fewer blocks announced, a variable is removed as well and its count lowered to 21;
    // otherwise the variable count could fail first and hide the error meant here.
    const TemplateCase cases[] = {
        {"no '/' line", "MINI_1:\n3 22 2\n", "no line begins with '/'"},
        {"nothing after the name", "/\nMINI_1:\n", "counts line is missing"},
        {"counts not numbers", Replaced(good, "3 22 2", "three 22 2"), "three numbers"},
        {"counts absurd", Replaced(good, "3 22 2", "999999999 1 1"), "out of range"},
        {"counts past int", Replaced(good, "3 22 2", "3 99999999999999999999 2"), "three numbers"},
        {"negative count", Replaced(good, "3 22 2", "3 -1 2"), "out of range"},
        {"no blocks", Replaced(good, "3 22 2", "0 22 2"), "out of range"},
        {"fewer variables announced", Replaced(good, "3 22 2", "3 21 2"), "more variables than the 21"},
        {"more variables announced", Replaced(good, "3 22 2", "3 23 2"),
         "22 variables, but the counts line announces 23"},
        {"fewer enum names announced", Replaced(good, "3 22 2", "3 22 1"), "more enum names than the 1"},
        {"more enum names announced", Replaced(good, "3 22 2", "3 22 5"), "2 enum names, but"},
        {"more blocks announced", Replaced(good, "3 22 2", "4 22 2"), "ends after 3 of 4 blocks"},
        {"fewer blocks announced",
         Replaced(Replaced(good, "3 22 2", "2 21 2"), "<   0>    SAMPLE: data\n", ""),
         "more blocks than the 2"},
        {"variable without offset", Replaced(good, "<  88>    LAST", "88        LAST"),
         "begins \"<offset>\""},
        {"negative offset", Replaced(good, "<  88>", "< -88>"), "negative offset"},
        {"offset past int", Replaced(good, "<  88>", "<99999999999>"), "begins \"<offset>\""},
        {"variable without colon", Replaced(good, "LAST: long", "LAST long"), "colon after its name"},
        {"short variable line", Replaced(good, "<  88>    LAST: long", "<  88>"), "name is missing"},
        {"block without colon", Replaced(good, "USER_TEXT: BLOCK", "USER_TEXT BLOCK"), "name and a colon"},
        {"enum never ended", Replaced(good, "           endenum\n", ""), "an enum name line"},
        {"enum at the end", "/\nX_\n1 1 1\nWAVEDESC: BLOCK\n<   0>    E: enum\n _0 a\n",
         "ends inside the enum"},
        {"enum line without number", Replaced(good, "_1 word", "_ word"), "an enum name line"},
    };
    for (const auto& c : cases) {
        QString error;
        TemplatePtr t = ParseTemplateText(c.text, &error);
        EXPECT_FALSE(t) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << c.what << ": " << error.toStdString();
    }
}

// These texts are well formed, so the reader takes them. It is CheckWaveformTemplate that asks for
// the blocks and fields the decoder needs, which is why both have to be called before a template
// is used.
TEST(WaveformTemplate, TemplatesLackingWhatTheDecoderReadsFailTheCheck) {
    const std::string good = kMiniTemplate;
    const TemplateCase cases[] = {
        {"no WAVEDESC", Replaced(good, "WAVEDESC: BLOCK", "WAVEDESK: BLOCK"), "no block WAVEDESC"},
        {"WAVEDESC as an array", Replaced(good, "WAVEDESC: BLOCK", "WAVEDESC: ARRAY"), "no block WAVEDESC"},
        {"no COMM_ORDER", Replaced(good, "COMM_ORDER: word", "COMM_ORDEX: word"), "no field COMM_ORDER"},
        {"COMM_ORDER as a byte", Replaced(good, "COMM_ORDER: word", "COMM_ORDER: byte"),
         "COMM_ORDER must be"},
        {"a length as a word", Replaced(good, "WAVE_ARRAY_1: long", "WAVE_ARRAY_1: word"),
         "WAVE_ARRAY_1 must be"},
        {"no count", Replaced(good, "SWEEPS_PER_ACQ", "SWEEPS"), "no field SWEEPS_PER_ACQ"},
    };
    for (const auto& c : cases) {
        TemplatePtr t = ParseTemplateText(c.text);
        // Reading must succeed, or the case would test the reader again and not the check.
        ASSERT_TRUE(t) << c.what;
        QString error;
        EXPECT_FALSE(CheckWaveformTemplate(t.get(), &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << c.what << ": " << error.toStdString();
    }
    TemplatePtr mini = ParseTemplateText(good);
    // The small template also has a field of the unknown type "blob", so the check minds the
    // fields the decoder reads and not every type in the file.
    EXPECT_TRUE(CheckWaveformTemplate(mini.get())); // RIS_TIME_ARRAY may be left out
    QString error;
    EXPECT_FALSE(ReadWaveformTemplateFile(QStringLiteral("/nonexistent/R8xx.tpl"), &error));
    EXPECT_TRUE(error.contains("cannot open"));
}

TEST(WaveformTemplate, OffsetTablesFollowTheDescriptor) {
    TemplatePtr t = InstalledTemplate();
    ASSERT_TRUE(t);
    // The parts of this block: descriptor 240, text 5, two trigger elements of 16 each, five
    // words. They start at 0, 240, 245 and 277, and the block is 287 bytes long.
    WaveformBlockParams p;
    p.samples = {1, 2, 3, 4, 5};
    p.wordSamples = true;
    p.segments = 2;
    p.triggerTimes = {{0.0, 1e-9}, {1e-3, 2e-9}};
    p.userText = "notes";
    QByteArray block = BuildBlock(t.get(), p);
    const auto* data = reinterpret_cast<const unsigned char*>(block.constData());
    // The lookups below take no block, only a name or a template entry, so they answer for the
    // block given to the latest call of BuildOffsetTables.
    ASSERT_EQ(BuildOffsetTables(t.get(), data, block.size()), kTablesWhole);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("WAVEDESC", kKindBlock, t.get())), 0);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("USER_TEXT", kKindBlock, t.get())), 240);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("TRIGTIME", kKindArray, t.get())), 245);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("RISTIME", kKindArray, t.get())), -1); // length 0
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("DATA_ARRAY_1", kKindArray, t.get())), 245 + 32);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("DATA_ARRAY_2", kKindArray, t.get())), -1);
    int length = 0, count = 0;
    // The result is 0 when the array is present and -1 when it is not. The length is in bytes, 5
    // words being 10, and the count is in elements.
    EXPECT_EQ(GetArrayExtent("DATA_ARRAY_1", &length, &count), 0);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(GetArrayExtent("TRIGTIME", &length, &count), 0);
    EXPECT_EQ(length, 32);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GetArrayExtent("DATA_ARRAY_2", &length, &count), -1);
    EXPECT_EQ(GetArrayExtent("", &length, &count), -1);
    // Points into the template, not into the block, so it can be used again for the second block
    // below.
    const TemplateVariable* sample = FindTemplateBlock("DATA_ARRAY_1", kKindArray, t.get())->firstVariable;
    // The template says only "data"; the width comes from COMM_TYPE in the block. The same
    // variable is therefore a word here and a byte for the next block.
    EXPECT_EQ(GetElementType(sample, t.get(), data), kTypeWord);

    // Without user text TRIGTIME follows the descriptor, and USER_TEXT is in no table.
    p.userText.clear();
    p.wordSamples = false;
    block = BuildBlock(t.get(), p);
    // The block was just replaced, so the pointer taken from the earlier one must not be used any
    // more.
    data = reinterpret_cast<const unsigned char*>(block.constData());
    ASSERT_EQ(BuildOffsetTables(t.get(), data, block.size()), kTablesWhole);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("USER_TEXT", kKindBlock, t.get())), -1);
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("TRIGTIME", kKindArray, t.get())), 240);
    EXPECT_EQ(GetElementType(sample, t.get(), data), kTypeByte);
    // Clearing makes even the descriptor unknown, though it was found at 0 a moment ago.
    ClearOffsetTables();
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("WAVEDESC", kKindBlock, t.get())), -1);

    // A template without RIS_TIME_ARRAY: RISTIME is nameless and DATA_ARRAY_1 follows TRIGTIME.
    TemplatePtr noRis = ParseTemplateText(Replaced(
        Replaced(InstalledTemplateText(), "<  48>    RIS_TIME_ARRAY: long\n", ""), "6 39 14", "6 38 14"));
    // One field fewer, so the counts line was changed from 39 to 38 variables too; the reader
    // would otherwise refuse the text.
    ASSERT_TRUE(noRis && CheckWaveformTemplate(noRis.get()));
    block = BuildBlock(noRis.get(), p);
    data = reinterpret_cast<const unsigned char*>(block.constData());
    ASSERT_EQ(BuildOffsetTables(noRis.get(), data, block.size()), kTablesWhole);
    EXPECT_EQ(GetArrayExtent("RISTIME", &length, &count), -1);
    // The user text is still cleared, so the two trigger elements start at 240 and the samples
    // right after their 32 bytes.
    EXPECT_EQ(GetBlockOffset(FindTemplateBlock("DATA_ARRAY_1", kKindArray, noRis.get())), 240 + 32);
}

// Changes one length or count at a time. Numbers that contradict each other or do not fit an int
// make the block invalid; parts that merely run past the bytes at hand leave the tables partial,
// so what is there can still be used.
TEST(WaveformTemplate, HostileDescriptorsAreRefusedBeforeAnythingIsRead) {
    TemplatePtr t = InstalledTemplate();
    ASSERT_TRUE(t);
    WaveformBlockParams p;
    p.samples = std::vector<int>(100, 7);
    p.wordSamples = true;
    p.segments = 2;
    p.triggerTimes = {{0.0, 0.0}, {1.0, 0.0}};
    // 240 bytes of descriptor, 32 of trigger times and 200 of samples: 472 in all.
    const QByteArray good = BuildBlock(t.get(), p);
    // Several values lie just past a limit. 202 bytes of samples end at 474, two past the block;
    // 101 words need 202 bytes where 200 are declared; three segments need 48 bytes of trigger
    // times where 32 are; 8 bytes of ris times push the end to 480.
    const struct {
        const char* what;
        const char* field;
        int32_t value;
        int64_t size; // bytes handed over; -1: the whole block
        int outcome;
    } cases[] = {
        {"whole", "WAVE_DESCRIPTOR", 240, -1, kTablesWhole},
        {"shorter than the fields", "WAVE_DESCRIPTOR", 240, 239, kTablesInvalid},
        {"descriptor shorter than its fields", "WAVE_DESCRIPTOR", 200, -1, kTablesInvalid},
        {"descriptor past the end", "WAVE_DESCRIPTOR", 100000, -1, kTablesInvalid},
        {"negative descriptor", "WAVE_DESCRIPTOR", -1, -1, kTablesInvalid},
        {"negative user text", "USER_TEXT", -240, -1, kTablesInvalid},
        {"user text past the end", "USER_TEXT", 1000000, -1, kTablesPartial},
        {"samples past the end", "WAVE_ARRAY_1", 202, -1, kTablesPartial},
        {"samples cut short", "WAVE_ARRAY_1", 200, 300, kTablesPartial},
        {"negative samples", "WAVE_ARRAY_1", -200, -1, kTablesInvalid},
        {"samples at int's end", "WAVE_ARRAY_1", INT_MAX, -1, kTablesInvalid},
        {"second array at int's end", "WAVE_ARRAY_2", INT_MAX - 100, -1, kTablesInvalid},
        {"no sample count", "WAVE_ARRAY_COUNT", 0, -1, kTablesInvalid},
        {"negative sample count", "WAVE_ARRAY_COUNT", -5, -1, kTablesInvalid},
        {"more samples than bytes", "WAVE_ARRAY_COUNT", 101, -1, kTablesInvalid},
        {"huge sample count", "WAVE_ARRAY_COUNT", INT_MAX, -1, kTablesInvalid},
        {"fewer samples than bytes", "WAVE_ARRAY_COUNT", 50, -1, kTablesWhole},
        {"segments past the trigger times", "SUBARRAY_COUNT", 3, -1, kTablesInvalid},
        {"no segments", "SUBARRAY_COUNT", 0, -1, kTablesInvalid},
        {"ris times push the samples out", "RIS_TIME_ARRAY", 8, -1, kTablesPartial},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that the change of one does not carry over into the next.
        QByteArray block = good;
        SetLong(t.get(), block, c.field, c.value);
        const int64_t size = c.size < 0 ? block.size() : c.size;
        const int outcome = BuildOffsetTables(t.get(), reinterpret_cast<unsigned char*>(block.data()), size);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        if (outcome == kTablesInvalid) {
            // The first case leaves complete tables behind. A refusal must empty them, or later
            // lookups would answer with offsets that belong to another block.
            EXPECT_EQ(GetBlockOffset(FindTemplateBlock("WAVEDESC", kKindBlock, t.get())), -1) << c.what;
        }
        int length = 0, count = 0;
        // For partial tables the array may be missing, but if it is reported, it has to end within
        // the bytes handed over.
        if (outcome != kTablesInvalid && GetArrayExtent("DATA_ARRAY_1", &length, &count) == 0) {
            EXPECT_LE(GetBlockOffset(FindTemplateBlock("DATA_ARRAY_1", kKindArray, t.get())) + length, size)
                << c.what;
        }
    }
}

// Bytes past the type's width must stay as they are, so each case compares all 16 and not just the
// value's own bytes.
TEST(WaveformTemplate, SwapValueReversesEachTypeByItsWidth) {
    // Every byte is different, so a byte that lands in the wrong place is seen.
    const unsigned char source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // An enum is swapped like a word. A "data" value is left alone, as its width is known only
    // from the block; it has to be resolved to byte or word before a swap can have an effect.
    const struct {
        int type;
        unsigned char expected[16];
    } cases[] = {
        {kTypeString, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeText, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeEnum, {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeByte, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeWord, {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeLong, {4, 3, 2, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeFloat, {4, 3, 2, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeDouble, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeUnitDefinition, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // seconds and year reversed, minutes to month and the spare bytes as they were
        {kTypeTimeStamp, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 14, 13, 15, 16}},
        {kTypeData, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {kTypeUnknown, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& c : cases) {
        unsigned char value[16];
        // SwapValue works in place, so every case starts from a copy of the source.
        std::memcpy(value, source, sizeof value);
        SwapValue(value, c.type);
        EXPECT_EQ(0, std::memcmp(value, c.expected, sizeof value)) << "type " << c.type;
    }
}

// Compares the complete text, so spacing and line ends count as well as the values.
TEST(WaveformTemplate, DescriptorDumpIsOneLabelledFieldALine) {
    TemplatePtr t = ParseTemplateText(kMiniTemplate);
    ASSERT_TRUE(t);
    const QByteArray block = MiniBlock();
    ASSERT_EQ(
        BuildOffsetTables(t.get(), reinterpret_cast<const unsigned char*>(block.constData()), block.size()),
        kTablesWhole);
    // The time stamp, the unit and the raw value are not filled to 19 characters. RAW prints an
    // empty value, and MYSTERY, whose type is unknown, has no line at all. The 12.25 seconds of
    // the block print with four decimals.
    const std::string expected = Field("DESCRIPTOR_NAME", "WAVEDESC") + "\n" + Field("COMM_TYPE", "word") +
                                 "\n" + Field("COMM_ORDER", "1") + "\n" + Field("WAVE_DESCRIPTOR", "92") +
                                 "\n" + Field("USER_TEXT", "5") + "\n" + Field("TRIGTIME_ARRAY", "0") + "\n" +
                                 Field("WAVE_ARRAY_1", "4") + "\n" + Field("WAVE_ARRAY_2", "0") + "\n" +
                                 Field("WAVE_ARRAY_COUNT", "2") + "\n" + Field("SUBARRAY_COUNT", "1") + "\n" +
                                 Field("SWEEPS_PER_ACQ", "1") + "\n" + Field("GAIN", "0.5") + "\n" +
                                 Field("DELAY", "-2.5e-06") + "\n" + Field("LEVEL", "-3") + "\n" +
                                 Field("BITS", "-32768") + "\n" +
                                 "STAMP             : Date = JAN  9, 2024, Time = 13:05:12.2500\n"
                                 "UNIT              : V\n"
                                 "RAW               : \n" +
                                 Field("LAST", "7") + "\n\n\n";
    EXPECT_EQ(Dump(t.get(), block, "WAVEDESC", kKindBlock), expected);

    // Two columns: values side by side, a text-like value on its own line.
    const std::string twoColumns = Dump(t.get(), block, "WAVEDESC", kKindBlock, 2);
    // Two fields of 39 characters, a line end and a third field: 39 + 39 + 1 + 39 = 118. The
    // comparison stops there, before the text-like values.
    EXPECT_EQ(twoColumns.substr(0, 118), Field("DESCRIPTOR_NAME", "WAVEDESC") + Field("COMM_TYPE", "word") +
                                             "\n" + Field("COMM_ORDER", "1"));

    // A text block: the text forces a new line and stops at the block's end.
    EXPECT_EQ(Dump(t.get(), block, "USER_TEXT", kKindBlock), "\n" + Field("TEXT", "HELLO") + "\n\n\n");
    // Arrays print their elements as the sample type.
    EXPECT_EQ(Dump(t.get(), block, "DATA_ARRAY_1", kKindArray, 1, 1, 5), Field("SAMPLE", "-2") + "\n\n\n");
    EXPECT_EQ(Dump(t.get(), block, "NO_SUCH", kKindBlock), "no block");
    // The name exists, but as an array; the kind has to match too.
    EXPECT_EQ(Dump(t.get(), block, "DATA_ARRAY_1", kKindBlock), "no block");
}

TEST(WaveformTemplate, ValuesOutsideTheirListsPrintPlaceholders) {
    TemplatePtr t = ParseTemplateText(kMiniTemplate);
    ASSERT_TRUE(t);
    // The places are offsets in MiniBlock: 71 is the month, 8 and 9 are the two bytes of
    // COMM_TYPE. Month 12 is the last valid one and keeps the limit from being drawn too tight,
    // while 2 is the first value past the two enum names.
    const struct {
        const char* what;
        int at;
        unsigned char value;
        const char* expected;
    } cases[] = {
        {"month 0", 71, 0, "Date = ???  9, 2024"},
        {"month 13", 71, 13, "Date = ???  9, 2024"},
        {"month 12", 71, 12, "Date = DEC  9, 2024"},
        {"enum past its list", 8, 2, "COMM_TYPE         : ???  "},
        {"enum far past its list", 9, 0xFF, "COMM_TYPE         : ???  "},
    };
    for (const auto& c : cases) {
        QByteArray block = MiniBlock();
        block[c.at] = static_cast<char>(c.value);
        // Partial tables would do as well: the dump needs only the descriptor to be found, and a
        // changed COMM_TYPE may affect how the samples are judged.
        ASSERT_NE(BuildOffsetTables(t.get(), reinterpret_cast<const unsigned char*>(block.constData()),
                                    block.size()),
                  kTablesInvalid);
        EXPECT_NE(Dump(t.get(), block, "WAVEDESC", kKindBlock).find(c.expected), std::string::npos) << c.what;
    }
    // A string without its terminating zero stops at the field's end, not at the next field's bytes.
    QByteArray block = MiniBlock();
    ASSERT_EQ(
        BuildOffsetTables(t.get(), reinterpret_cast<const unsigned char*>(block.constData()), block.size()),
        kTablesWhole);
    // 40 characters are the first field and its line end. DESCRIPTOR_NAME fills all its 8 bytes,
    // so the width of the field has to stop the printing; reading on would add bytes of COMM_TYPE
    // to the value.
    EXPECT_EQ(Dump(t.get(), block, "WAVEDESC", kKindBlock).substr(0, 40),
              Field("DESCRIPTOR_NAME", "WAVEDESC") + "\n");
}

} // namespace
