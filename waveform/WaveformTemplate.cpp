// The waveform template engine: template reader, lookups, offset tables, byte order and text dump.
#include "waveform/WaveformTemplate.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#ifndef _WIN32
#include <locale.h>
#endif

// Blocks are laid out little-endian in memory once converted; the byte-order test of the decoder and
// every value read here assume a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the waveform code expects a little-endian host");

// Reads a waveform template, a text that names the blocks and fields of a binary waveform, and
// uses it to locate, byte-swap and print those fields in memory. ParseWaveformTemplate builds the
// structure and CheckWaveformTemplate makes sure of the descriptor fields needed later.
// BuildOffsetTables then reads lengths from the descriptor, so a descriptor in the other byte
// order must go through SwapDescriptor first. SwapArrays and PrintBlock take their positions from
// the tables it fills. Those tables and the print column are globals, so they describe one
// waveform at a time.
int g_WaveformColumn = 0;

namespace {

// The position of a word is its type code: TemplateTypeCode returns the index, and
// CheckWaveformTemplate goes back from code to word for its message. The order must stay in step
// with the kType constants; a word put in the middle would shift every code behind it.
const char* const kTypeWords[] = {
    "string",          "text",       "enum", "byte", "word", "long", "float", "double",
    "unit_definition", "time_stamp", "data"};

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Stands in for an enum value or month out of range. It is also no type word, so a COMM_TYPE value
// without a name ends up as kTypeUnknown in GetElementType.
const char kPlaceholder[] = "???";

// Counts beyond these are no template of ours but a corrupt or hostile counts line.
constexpr int kMaxBlocks = 1000;
constexpr int kMaxVariables = 100000;
constexpr int kMaxEnumNames = 100000;

// The template is read in pieces of this size, as its grammar was written for.
constexpr int kLineSize = 120;

// A longer name is cut to kTemplateNameSize - 1 characters and still terminated, so the strcmp
// lookups can rely on the zero byte. Names that differ only behind the cut become equal.
void CopyName(char (&dest)[kTemplateNameSize], const char* begin, size_t length) {
    length = std::min<size_t>(length, kTemplateNameSize - 1);
    std::memcpy(dest, begin, length);
    dest[length] = '\0';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The first word at or after p (up to white space), as [begin, end).
const char* FirstWord(const char* p, const char** end) {
    while (*p && IsSpace(*p))
        ++p;
    const char* e = p;
    while (*e && !IsSpace(*e))
        ++e;
    *end = e;
    // When only white space is left, both pointers stand on the terminator; callers recognise a
    // missing word by begin == end.
    return p;
}

// A decimal integer at p (leading blanks allowed), within int; the rest in *end. False when there is
// no number or it does not fit.
bool ReadInt(const char* p, int* value, const char** end) {
    while (IsSpace(*p))
        ++p;
    if (!(*p == '-' || *p == '+' || (*p >= '0' && *p <= '9')))
        return false;
    char* e = nullptr;
    errno = 0;
    // Where long has 32 bits, ERANGE reports the overflow; where it has 64, the comparison with
    // the int limits does. A lone sign gets past the test above but leaves e == p. On failure
    // *value and *end keep what they held.
    long v = std::strtol(p, &e, 10);
    if (e == p || errno == ERANGE || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(v);
    *end = e;
    return true;
}

// Hands out lines from one buffer that is used again, so a returned pointer holds only until the
// next call of Next. Leading blanks are kept, which is why the parser's tests of line[0] mean the
// very first column. The file is neither owned nor closed here.
class LineReader {
public:
    explicit LineReader(FILE* file) : m_file(file) {}

    // The next line (or piece of a long line) that is neither a comment nor empty; null at the end.
    const char* Next() {
        while (std::fgets(m_buffer, kLineSize, m_file)) {
            // m_completed grows only at a newline, so the pieces of a long line share one number
            // in messages. fgets takes at most 119 characters here: a line of 150 comes in two
            // calls, and both report the same line.
            m_line = m_completed + 1;
            size_t n = std::strlen(m_buffer);
            if (n > 0 && m_buffer[n - 1] == '\n') {
                ++m_completed;
                // A text-mode read drops the carriage return of a CR LF line ending.
                if (n > 1 && m_buffer[n - 2] == '\r') {
                    m_buffer[n - 2] = '\n';
                    m_buffer[n - 1] = '\0';
                }
            }
            const char* p = m_buffer;
            while (IsBlank(*p))
                ++p;
            if (*p == ';' || *p == '\n' || *p == '\0')
                continue;
            return m_buffer;
        }
        return nullptr;
    }
    int Line() const { return m_line; }

private:
    FILE* m_file;
    char m_buffer[kLineSize];
    int m_completed = 0;
    int m_line = 0;
};

struct BlockRow {
    char name[kTemplateNameSize];
    int offset;
    int length;
};
// length is the size of the whole array in bytes, so one element takes length / count. An empty
// name marks a row that lookups must pass over, even when its offset and length are filled in.
struct ArrayRow {
    char name[kTemplateNameSize];
    int offset;
    int length;
    int count;
};

BlockRow g_blockTable[2];
// BuildOffsetTables fills the first four rows; the others stay zeroed and therefore nameless.
// Offsets count from the start of the waveform data, where the descriptor lies.
ArrayRow g_arrayTable[6];

// Template offsets need not be multiples of the value's size, so the bytes are copied out instead
// of being read through a cast pointer, which some processors refuse and the language leaves
// undefined.
uint16_t Load16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
int32_t Load32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The operands are promoted to int, so the cast has to drop what the left shift pushes up: 0x1234
// gives 0x123412, cut to 0x3412.
uint16_t ByteSwap(uint16_t v) {
    return static_cast<uint16_t>(v << 8 | v >> 8);
}
uint32_t ByteSwap(uint32_t v) {
    return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}
// Each half is swapped and the halves change places: for 0x0102030405060708 the low half becomes
// 0x08070605 and moves to the top, giving 0x0807060504030201.
uint64_t ByteSwap(uint64_t v) {
    return uint64_t{ByteSwap(static_cast<uint32_t>(v))} << 32 | ByteSwap(static_cast<uint32_t>(v >> 32));
}

// T is an unsigned integer even for floats and doubles, so a half-swapped bit pattern is never
// handled as a floating-point number, which could alter it.
template <typename T> void SwapInPlace(unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    v = ByteSwap(v);
    std::memcpy(p, &v, sizeof v);
}

bool IsTextType(int type) {
    return type == kTypeString || type == kTypeText || type == kTypeUnitDefinition;
}

// The bytes a variable's value reaches past its offset.
int64_t VariableReach(const TemplateVariable& v, int dataType) {
    // A text that is last in its block has room -1 and reaches 0 bytes here: its end is not known
    // from the template, so it cannot raise the minimum size of the block.
    if (IsTextType(v.type))
        return v.room > 0 ? v.room : 0;
    return TemplateTypeWidth(v.type == kTypeData ? dataType : v.type);
}

template <typename Row, size_t N> const Row* FindRow(const Row (&table)[N], const char* name) {
    if (!name || !*name)
        return nullptr; // emptied rows never match
    for (const Row& row : table)
        if (row.name[0] && std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}
const ArrayRow* FindArrayRow(const char* name) {
    return FindRow(g_arrayTable, name);
}
const BlockRow* FindBlockRow(const char* name) {
    return FindRow(g_blockTable, name);
}

QString At(int line, const QString& what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

int TemplateTypeCode(const char* word) {
    if (!word)
        return kTypeUnknown;
    for (int i = 0; i < static_cast<int>(std::size(kTypeWords)); ++i)
        if (std::strcmp(word, kTypeWords[i]) == 0)
            return i;
    return kTypeUnknown;
}

// 0 means no fixed width. Texts are measured by their room instead, and "data" has to be resolved
// through GetElementType before its width can be asked for.
int TemplateTypeWidth(int type) {
    switch (type) {
    case kTypeByte:
        return 1;
    case kTypeEnum:
    case kTypeWord:
        return 2;
    case kTypeLong:
    case kTypeFloat:
        return 4;
    case kTypeDouble:
        return 8;
    case kTypeTimeStamp:
        return 14; // seconds, minutes, hours, day, month, year; what follows is not read
    default:
        return 0;
    }
}

// Collects blocks, variables and enum names with plain indexes, because growing vectors move their
// contents, and turns the indexes into pointers at the end. On each failure the unique_ptr frees
// what was built and null is returned. On success the caller owns the result and gives it back
// through FreeWaveformTemplate. The file stays open for the caller to close.
WaveformTemplate* ParseWaveformTemplate(FILE* file, QString* error) {
    auto fail = [&](const QString& reason) -> WaveformTemplate* {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (!file)
        return fail(QStringLiteral("no template file"));

    LineReader reader(file);
    const char* line = nullptr;
    // Whatever stands before the first line with '/' in its first column is skipped; an indented
    // slash does not count.
    while ((line = reader.Next()) && line[0] != '/') {
    }
    if (!line)
        return fail(QStringLiteral("no line begins with '/'"));

    auto tpl = std::make_unique<WaveformTemplate>();
    if (!(line = reader.Next()))
        return fail(QStringLiteral("the template's name is missing"));
    const char* wordEnd = nullptr;
    const char* word = FirstWord(line, &wordEnd);
    // The last character of the word is left off whatever it is: "NAME:" is stored as "NAME". The
    // test for an empty word keeps the unsigned length from wrapping round.
    CopyName(tpl->name, word, wordEnd > word ? static_cast<size_t>(wordEnd - word - 1) : 0);

    if (!(line = reader.Next()))
        return fail(QStringLiteral("the counts line is missing"));
    int counts[3];
    const char* p = line;
    for (int& c : counts)
        if (!ReadInt(p, &c, &p))
            return fail(At(reader.Line(), QStringLiteral("the counts line needs three numbers")));
    const int blockCount = counts[0], variableCount = counts[1], enumCount = counts[2];
    // The counts act twice: as ceilings while the lists grow, and as exact totals once the text
    // has been read. Nothing is allocated from them in advance.
    if (blockCount < 1 || blockCount > kMaxBlocks || variableCount < 0 || variableCount > kMaxVariables ||
        enumCount < 0 || enumCount > kMaxEnumNames)
        return fail(At(reader.Line(), QStringLiteral("counts %1 %2 %3 are out of range")
                                          .arg(blockCount)
                                          .arg(variableCount)
                                          .arg(enumCount)));

    // Indexes while the lists grow; turned into pointers once they are complete.
    std::vector<int> firstVariable;
    std::vector<std::pair<int, int>> enumRange; // per variable: first name, count
    bool atEnd = false;
    // The '/' line that ends one block has already been consumed when the next round starts, so
    // the next line must be a block header. atEnd says that the text stopped without such a line;
    // a further round then has no block to read.
    for (int b = 0; b < blockCount; ++b) {
        if (atEnd || !(line = reader.Next()))
            return fail(QStringLiteral("the text ends after %1 of %2 blocks").arg(b).arg(blockCount));
        const char* colon = std::strchr(line, ':');
        if (!colon)
            return fail(At(reader.Line(), QStringLiteral("a block header needs a name and a colon")));
        TemplateBlock block{};
        const char* name = line;
        while (IsBlank(*name))
            ++name;
        CopyName(block.name, name, colon > name ? static_cast<size_t>(colon - name) : 0);
        const char* kindWord = FirstWord(colon + 1, &wordEnd);
        // The first letter decides, and it must be a capital. A header with nothing behind its
        // colon gives the terminator here and so kKindOther, which lookups for a block or an array
        // do not match.
        block.kind = *kindWord == 'B' ? kKindBlock : *kindWord == 'A' ? kKindArray : kKindOther;
        firstVariable.push_back(static_cast<int>(tpl->variables.size()));
        tpl->blocks.push_back(block);

        while (true) {
            if (!(line = reader.Next())) {
                atEnd = true;
                break;
            }
            if (line[0] == '/')
                break;
            int offset = 0;
            const char* rest = nullptr;
            if (line[0] != '<' || !ReadInt(line + 1, &offset, &rest) || *rest != '>')
                return fail(At(reader.Line(), QStringLiteral("a variable line begins \"<offset>\"")));
            if (offset < 0)
                return fail(At(reader.Line(), QStringLiteral("negative offset %1").arg(offset)));
            if (std::strlen(line) <= 10)
                return fail(At(reader.Line(), QStringLiteral("the variable's name is missing")));
            // The name is looked for from column 10 on, whatever the width of the offset: in
            // "<16>" followed by blanks, the six characters behind '>' are jumped over unread. The
            // length test above keeps this pointer inside the string.
            const char* vname = line + 10;
            while (IsBlank(*vname))
                ++vname;
            const char* vcolon = std::strchr(vname, ':');
            if (!vcolon)
                return fail(At(reader.Line(), QStringLiteral("a variable needs a colon after its name")));
            if (static_cast<int>(tpl->variables.size()) >= variableCount)
                return fail(At(reader.Line(),
                               QStringLiteral("more variables than the %1 announced").arg(variableCount)));
            TemplateVariable var{};
            CopyName(var.name, vname, static_cast<size_t>(vcolon - vname));
            var.offset = offset;
            word = FirstWord(vcolon + 1, &wordEnd);
            std::string typeWord(word, wordEnd);
            // An unknown type word is no error. The variable keeps its place and counts towards
            // the total, but it has width 0 and is neither swapped nor printed.
            var.type = TemplateTypeCode(typeWord.c_str());
            // enumStore is one flat run of names of fixed size, so its length divided by that size
            // is the index of the next name. A pointer would not survive the insertions below.
            int firstName = static_cast<int>(tpl->enumStore.size() / kTemplateNameSize);
            int names = 0;
            if (var.type == kTypeEnum) {
                while (true) {
                    if (!(line = reader.Next()))
                        return fail(QStringLiteral("the text ends inside the enum of %1").arg(var.name));
                    word = FirstWord(line, &wordEnd);
                    if (std::string(word, wordEnd) == "endenum")
                        break;
                    // " _<number> <name>": the number is only for the reader; the position counts.
                    const char* q = line;
                    while (IsSpace(*q))
                        ++q;
                    int ignored = 0;
                    if (*q != '_' || !ReadInt(q + 1, &ignored, &q))
                        return fail(At(reader.Line(),
                                       QStringLiteral("an enum name line reads \"_<number> <name>\"")));
                    word = FirstWord(q, &wordEnd);
                    if (word == wordEnd)
                        return fail(At(reader.Line(), QStringLiteral("the enum name is missing")));
                    if (firstName + names >= enumCount)
                        return fail(
                            At(reader.Line(),
                               QStringLiteral("more enum names than the %1 announced").arg(enumCount)));
                    char stored[kTemplateNameSize];
                    CopyName(stored, word, static_cast<size_t>(wordEnd - word));
                    // GetEnumText uses the stored value as an index into these names. Lines "_0 A"
                    // and "_7 B" therefore make B the text of value 1, not of 7.
                    tpl->enumStore.insert(tpl->enumStore.end(), stored, stored + kTemplateNameSize);
                    ++names;
                }
            }
            // Pushed for variables of every type, with 0 names for those that are no enum, so that
            // enumRange and variables keep the same index.
            enumRange.emplace_back(firstName, names);
            tpl->variables.push_back(var);
        }
    }
    // A closing '/' line behind the last block is accepted as long as nothing but comments and
    // empty lines follows it.
    if (!atEnd && reader.Next())
        return fail(At(reader.Line(), QStringLiteral("more blocks than the %1 announced").arg(blockCount)));
    // Too many variables have already failed inside the loop, so a difference here means too few;
    // the same holds for the enum names below.
    if (static_cast<int>(tpl->variables.size()) != variableCount)
        return fail(QStringLiteral("%1 variables, but the counts line announces %2")
                        .arg(tpl->variables.size())
                        .arg(variableCount));
    if (static_cast<int>(tpl->enumStore.size() / kTemplateNameSize) != enumCount)
        return fail(QStringLiteral("%1 enum names, but the counts line announces %2")
                        .arg(tpl->enumStore.size() / kTemplateNameSize)
                        .arg(enumCount));

    // The terminator marks the end of the last block's variables; one spare name keeps the store
    // non-empty for a template without enums.
    firstVariable.push_back(static_cast<int>(tpl->variables.size()));
    tpl->blocks.push_back(TemplateBlock{kKindOther, {}, nullptr});
    tpl->enumStore.resize(tpl->enumStore.size() + kTemplateNameSize, '\0');
    tpl->variables.reserve(tpl->variables.size() + 1); // a valid end pointer even for an empty list
    // From here on variables and enumStore must not grow: blocks point into the one and variables
    // into the other, and a reallocation would leave those pointers dangling. A plain copy of the
    // template would likewise still point into the original.
    const TemplateVariable* vars = tpl->variables.data();
    const auto* store = reinterpret_cast<const char(*)[kTemplateNameSize]>(tpl->enumStore.data());
    for (size_t b = 0; b < tpl->blocks.size(); ++b)
        tpl->blocks[b].firstVariable = vars + firstVariable[b];
    for (size_t v = 0; v < tpl->variables.size(); ++v) {
        TemplateVariable& var = tpl->variables[v];
        var.enumNames = var.type == kTypeEnum ? store + enumRange[v].first : nullptr;
        var.enumCount = var.type == kTypeEnum ? enumRange[v].second : 0;
    }
    // Each variable's room runs to the next larger offset of its block.
    for (size_t b = 0; b + 1 < tpl->blocks.size(); ++b) {
        // Sorted apart from the variables, whose own order is kept. With offsets 0, 16, 16 and 32
        // the rooms are 16, 16, 16 and -1: upper_bound looks for a strictly larger offset, so
        // variables sharing one get the same room, and -1 marks the open end of the last.
        std::vector<int> offsets;
        for (int v = firstVariable[b]; v < firstVariable[b + 1]; ++v)
            offsets.push_back(tpl->variables[v].offset);
        std::sort(offsets.begin(), offsets.end());
        for (int v = firstVariable[b]; v < firstVariable[b + 1]; ++v) {
            TemplateVariable& var = tpl->variables[v];
            auto next = std::upper_bound(offsets.begin(), offsets.end(), var.offset);
            var.room = next == offsets.end() ? -1 : *next - var.offset;
        }
    }
    return tpl.release();
}

bool CheckWaveformTemplate(const WaveformTemplate* tpl, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!tpl)
        return fail(QStringLiteral("no template"));
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    if (!desc)
        return fail(QStringLiteral("the template has no block WAVEDESC"));
    // A field may have either of two types; both columns are equal where one type is allowed.
    // COMM_ORDER may be a word or an enum, as both take 2 bytes. An optional field may be absent,
    // but when present its type must still match.
    struct Required {
        const char* name;
        int type;
        int otherType;
        bool optional;
    };
    const Required required[] = {
        {"COMM_ORDER", kTypeWord, kTypeEnum, false},       {"COMM_TYPE", kTypeEnum, kTypeEnum, false},
        {"WAVE_DESCRIPTOR", kTypeLong, kTypeLong, false},  {"USER_TEXT", kTypeLong, kTypeLong, false},
        {"TRIGTIME_ARRAY", kTypeLong, kTypeLong, false},   {"RIS_TIME_ARRAY", kTypeLong, kTypeLong, true},
        {"WAVE_ARRAY_1", kTypeLong, kTypeLong, false},     {"WAVE_ARRAY_2", kTypeLong, kTypeLong, false},
        {"WAVE_ARRAY_COUNT", kTypeLong, kTypeLong, false}, {"SUBARRAY_COUNT", kTypeLong, kTypeLong, false},
        {"SWEEPS_PER_ACQ", kTypeLong, kTypeLong, false},
    };
    for (const Required& r : required) {
        const TemplateVariable* v = FindTemplateVariable(r.name, desc);
        if (!v && r.optional)
            continue;
        if (!v)
            return fail(QStringLiteral("WAVEDESC has no field %1").arg(r.name));
        if (v->type != r.type && v->type != r.otherType)
            return fail(
                QStringLiteral("WAVEDESC field %1 must be of type %2").arg(r.name, kTypeWords[r.type]));
    }
    return true;
}

// The path is encoded for fopen in the form Qt uses for file names on this system. A template that
// parses but fails the check is freed here, so the caller gets either a checked template to free
// or null with the reason in *error.
WaveformTemplate* ReadWaveformTemplateFile(const QString& path, QString* error) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!file) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return nullptr;
    }
    WaveformTemplate* tpl = ParseWaveformTemplate(file, error);
    std::fclose(file);
    if (tpl && !CheckWaveformTemplate(tpl, error)) {
        FreeWaveformTemplate(tpl);
        return nullptr;
    }
    return tpl;
}

void FreeWaveformTemplate(WaveformTemplate* tpl) {
    delete tpl;
}

// Name and kind must both match, and the first match wins. The terminator's empty name ends the
// search before the terminator could be returned.
const TemplateBlock* FindTemplateBlock(const char* name, int kind, const WaveformTemplate* tpl) {
    if (!tpl || !name)
        return nullptr;
    for (const TemplateBlock& b : tpl->blocks) {
        if (!b.name[0])
            break;
        if (b.kind == kind && std::strcmp(b.name, name) == 0)
            return &b;
    }
    return nullptr;
}

// A null block gives null, so the result of FindTemplateBlock can be passed straight in and the
// caller needs just one test.
const TemplateVariable* FindTemplateVariable(const char* name, const TemplateBlock* block) {
    if (!block || !name)
        return nullptr;
    for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v)
        if (std::strcmp(v->name, name) == 0)
            return v;
    return nullptr;
}

// -1 means that the current tables hold no such block, be it absent from the waveform or cut off.
// Any kind other than kKindBlock is looked up among the arrays.
int GetBlockOffset(const TemplateBlock* block) {
    if (!block)
        return -1;
    if (block->kind == kKindBlock) {
        const BlockRow* row = FindBlockRow(block->name);
        return row ? row->offset : -1;
    }
    const ArrayRow* row = FindArrayRow(block->name);
    return row ? row->offset : -1;
}

// Returns 0 when the array is in the tables and -1 when not; in the latter case *length and *count
// are left as they were. The length is that of the whole array in bytes.
int GetArrayExtent(const char* name, int* length, int* count) {
    const ArrayRow* row = FindArrayRow(name);
    if (!row)
        return -1;
    if (length)
        *length = row->length;
    if (count)
        *count = row->count;
    return 0;
}

// Plain arithmetic without a range test: the caller must already know that the field lies within
// the data, for instance from BuildOffsetTables.
unsigned char* GetValueAddress(unsigned char* data, int blockOffset, const TemplateVariable* var) {
    return data + blockOffset + var->offset;
}
const unsigned char* GetValueAddress(const unsigned char* data, int blockOffset,
                                     const TemplateVariable* var) {
    return data + blockOffset + var->offset;
}
unsigned char* FindValue(unsigned char* data, int blockOffset, const TemplateBlock* block, const char* name) {
    const TemplateVariable* v = FindTemplateVariable(name, block);
    return v ? GetValueAddress(data, blockOffset, v) : nullptr;
}
const unsigned char* FindValue(const unsigned char* data, int blockOffset, const TemplateBlock* block,
                               const char* name) {
    const TemplateVariable* v = FindTemplateVariable(name, block);
    return v ? GetValueAddress(data, blockOffset, v) : nullptr;
}

const char* GetEnumText(unsigned value, const TemplateVariable* var) {
    if (!var || !var->enumNames || value >= static_cast<unsigned>(var->enumCount))
        return kPlaceholder;
    return var->enumNames[value];
}

// A "data" variable has no type of its own; the descriptor's COMM_TYPE value names it. If the
// template lists the names byte and word, value 1 gives "word" and so kTypeWord. The value is read
// at the field's offset alone because WAVEDESC begins at data, and it must already be in host byte
// order.
int GetElementType(const TemplateVariable* var, const WaveformTemplate* tpl, const unsigned char* data) {
    if (!var)
        return kTypeUnknown;
    if (var->type != kTypeData)
        return var->type;
    const TemplateVariable* commType =
        FindTemplateVariable("COMM_TYPE", FindTemplateBlock("WAVEDESC", kKindBlock, tpl));
    if (!commType || commType->type != kTypeEnum)
        return kTypeUnknown;
    return TemplateTypeCode(GetEnumText(Load16(data + commType->offset), commType));
}

// Takes the farthest end, not a sum, so gaps and the order of variables do not matter: a long at
// 32 and a double at 40 give max(36, 48) = 48. The 64-bit sum cannot overflow for an offset near
// the int limit.
int64_t TemplateBlockExtent(const TemplateBlock* block, int dataType) {
    int64_t extent = 0;
    if (!block)
        return 0;
    for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v)
        extent = std::max(extent, int64_t{v->offset} + VariableReach(*v, dataType));
    return extent;
}

void ClearOffsetTables() {
    std::memset(g_blockTable, 0, sizeof g_blockTable);
    std::memset(g_arrayTable, 0, sizeof g_arrayTable);
}

// The tables are emptied first and filled only at the very end, so a kTablesInvalid result leaves
// nothing from this waveform or the one before. kTablesPartial means that at least one part runs
// past size and was left nameless, while the rest can be used.
int BuildOffsetTables(const WaveformTemplate* tpl, const unsigned char* data, int64_t size) {
    ClearOffsetTables();
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    if (!desc || !data || size <= 0)
        return kTablesInvalid;
    const int64_t extent = TemplateBlockExtent(desc, kTypeUnknown);
    // Must come before the first longValue call, which reads descriptor fields without a range
    // test of its own.
    if (extent > size)
        return kTablesInvalid;

    bool ok = true;
    // Failures are gathered in ok so that the table below can be written as one expression. Only
    // an optional field that is absent leaves ok alone and counts as 0; an optional field of the
    // wrong type still fails.
    auto longValue = [&](const char* name, bool optional) -> int64_t {
        const TemplateVariable* v = FindTemplateVariable(name, desc);
        if (!v || v->type != kTypeLong) {
            ok = ok && optional && !v;
            return 0;
        }
        return Load32(data + v->offset);
    };
    const int64_t descLength = longValue("WAVE_DESCRIPTOR", false);
    const int64_t userLength = longValue("USER_TEXT", false);
    // The order of the rows is the order of the arrays in memory, each starting where the one
    // before ends. Both data arrays share WAVE_ARRAY_COUNT.
    struct {
        const char* name;
        int64_t length;
        int64_t count;
    } arrays[4] = {
        {"TRIGTIME", longValue("TRIGTIME_ARRAY", false), longValue("SUBARRAY_COUNT", false)},
        {"RISTIME", longValue("RIS_TIME_ARRAY", true), longValue("SWEEPS_PER_ACQ", false)},
        {"DATA_ARRAY_1", longValue("WAVE_ARRAY_1", false), longValue("WAVE_ARRAY_COUNT", false)},
        {"DATA_ARRAY_2", longValue("WAVE_ARRAY_2", false), longValue("WAVE_ARRAY_COUNT", false)},
    };
    // The descriptor must hold every field the template gives it and lie whole in the bytes given.
    if (!ok || descLength < extent || descLength > size || userLength < 0)
        return kTablesInvalid;
    // The samples' type, for the room each array element needs.
    TemplateVariable anySample{};
    anySample.type = kTypeData;
    const int elementType = GetElementType(&anySample, tpl, data);

    BlockRow blocks[2] = {{"WAVEDESC", 0, static_cast<int>(descLength)},
                          {"USER_TEXT", static_cast<int>(descLength), static_cast<int>(userLength)}};
    // A user text of length 0 is simply absent and leaves the waveform whole; one that runs past
    // the given bytes loses its name too, but makes the result partial.
    bool partial = false;
    if (userLength == 0) {
        blocks[1].name[0] = '\0';
    } else if (descLength + userLength > size) {
        blocks[1].name[0] = '\0';
        partial = true;
    }
    ArrayRow rows[6] = {};
    // With a descriptor of 300 bytes, no user text or time arrays, and a first data array of 2000
    // bytes, DATA_ARRAY_1 starts at 300 and DATA_ARRAY_2 at 2300. If size is 1300, the first array
    // would end at 2300, so it stays nameless and partial is set.
    int64_t offset = descLength + userLength;
    for (int i = 0; i < 4; ++i) {
        const int64_t length = arrays[i].length, count = arrays[i].count;
        // A negative length would move the following arrays backwards, and the rows keep their
        // offsets as int, so the running end has to fit.
        if (length < 0 || offset + length > std::numeric_limits<int>::max())
            return kTablesInvalid;
        rows[i].offset = static_cast<int>(offset);
        rows[i].length = static_cast<int>(length);
        rows[i].count = static_cast<int>(count);
        if (length > 0) {
            if (offset + length > size) {
                partial = true; // left nameless: what it describes is not here
            } else {
                // Every element must hold the variables the template gives it.
                if (count <= 0)
                    return kTablesInvalid;
                const TemplateBlock* array = FindTemplateBlock(arrays[i].name, kKindArray, tpl);
                // The division rounds down: 1000 bytes for 500 samples leave 2 bytes each, enough
                // for a word, while a count of 501 leaves 1 and is refused. An array the template
                // does not describe is accepted without this test.
                if (array && length / count < TemplateBlockExtent(array, elementType))
                    return kTablesInvalid;
                std::strcpy(rows[i].name, arrays[i].name);
            }
        }
        offset += length;
    }
    std::memcpy(g_blockTable, blocks, sizeof blocks);
    std::memcpy(g_arrayTable, rows, sizeof rows);
    return partial ? kTablesPartial : kTablesWhole;
}

void SwapValue(unsigned char* address, int type) {
    switch (type) {
    case kTypeEnum:
    case kTypeWord:
        SwapInPlace<uint16_t>(address);
        break;
    case kTypeLong:
    case kTypeFloat:
        SwapInPlace<uint32_t>(address);
        break;
    case kTypeDouble:
        SwapInPlace<uint64_t>(address);
        break;
    case kTypeTimeStamp:
        // The seconds are a double in bytes 0 to 7 and the year a word at byte 12; the four single
        // bytes between them have no byte order.
        SwapInPlace<uint64_t>(address);
        SwapInPlace<uint16_t>(address + 12);
        break;
    default:
        break;
    }
}

// Swapping twice restores the old bytes, so this must run just once on a descriptor in the other
// byte order. It gets no size: the caller has to make sure beforehand that the extent of WAVEDESC
// lies within data.
void SwapDescriptor(const WaveformTemplate* tpl, unsigned char* data) {
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    if (!desc)
        return;
    for (const TemplateVariable* v = desc->firstVariable; v != BlockVariablesEnd(desc); ++v)
        SwapValue(data + v->offset, v->type);
}

void SwapArrayElements(const WaveformTemplate* tpl, const TemplateBlock* array,
                       const unsigned char* descriptor, unsigned char* data, int64_t offset,
                       int64_t elementSize, int64_t count) {
    struct Field {
        int offset;
        int type;
    };
    // The types are resolved once, before the loop over the elements, so the name lookups are not
    // repeated for every sample. Bytes and texts are left out, and an array of plain bytes ends
    // with no fields and nothing to do.
    std::vector<Field> fields;
    for (const TemplateVariable* v = array->firstVariable; v != BlockVariablesEnd(array); ++v) {
        int type = GetElementType(v, tpl, descriptor);
        if (type == kTypeEnum || type == kTypeWord || type == kTypeLong || type == kTypeFloat ||
            type == kTypeDouble || type == kTypeTimeStamp)
            fields.push_back({v->offset, type});
    }
    if (fields.empty() || count <= 0)
        return;
    unsigned char* base = data + offset;
    // Sample arrays are one plain value per element: swap them in one tight pass.
    if (fields.size() == 1 && fields[0].offset == 0 && fields[0].type != kTypeTimeStamp &&
        elementSize == TemplateTypeWidth(fields[0].type)) {
        switch (elementSize) {
        case 2:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint16_t>(base + 2 * i);
            return;
        case 4:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint32_t>(base + 4 * i);
            return;
        case 8:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint64_t>(base + 8 * i);
            return;
        }
    }
    // Elements with several fields or a time stamp come here. With two doubles per element,
    // elementSize is 16 and the second double of element 3 lies at 3 * 16 + 8 = 56.
    for (int64_t i = 0; i < count; ++i)
        for (const Field& f : fields)
            SwapValue(base + i * elementSize + f.offset, f.type);
}

// Needs tables built from this same data, with the descriptor already in host order; data is
// passed twice, as descriptor and as the bytes to swap. Arrays left nameless because they were cut
// off are not touched.
void SwapArrays(const WaveformTemplate* tpl, unsigned char* data) {
    for (int i = 0; i < 4; ++i) {
        const ArrayRow& row = g_arrayTable[i];
        if (!row.name[0] || row.count <= 0)
            continue;
        const TemplateBlock* array = FindTemplateBlock(row.name, kKindArray, tpl);
        if (array)
            SwapArrayElements(tpl, array, data, data, row.offset, row.length / row.count, row.count);
    }
}

// Under the user's locale a decimal comma could appear in the numbers; the C locale keeps the
// point.
int CLocaleFprintf(FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    static _locale_t c = _create_locale(LC_ALL, "C");
    int n = _vfprintf_l(out, format, c, args);
#else
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread alone, unlike setlocale, and the previous locale is put
    // back after the call.
    locale_t previous = uselocale(c);
    int n = std::vfprintf(out, format, args);
    uselocale(previous);
#endif
    va_end(args);
    return n;
}

namespace {
void Newlines(FILE* out, int n) {
    for (int i = 0; i < n; ++i)
        std::fputc('\n', out);
}

// The text of a field: up to its first zero byte, never past its room.
int TextLength(const unsigned char* address, int room) {
    if (room <= 0)
        return 0;
    // A text that fills its room has no zero byte, so the search is bounded and the length is
    // handed to printf as a precision, which stops it from reading on for a terminator.
    const void* zero = std::memchr(address, 0, static_cast<size_t>(room));
    return zero ? static_cast<int>(static_cast<const unsigned char*>(zero) - address) : room;
}
} // namespace

void PrintValue(FILE* out, const TemplateVariable* var, const unsigned char* address, int type, int labels,
                int columns, int spacing, int room) {
    if (type < kTypeString || type > kTypeData)
        return; // a type the template did not name: neither printed nor counted
    spacing = std::max(spacing, 0);
    const bool ownLine = type == kTypeText || type == kTypeUnitDefinition || type == kTypeTimeStamp;
    // The column starts at 0 for a block, so the first value needs no new line. With columns = 2
    // the counter goes 1, 2, and the third value finds 2, starts a line and sets it back to 1. The
    // value -1, left behind by types that fill a line, forces the next value onto a new one.
    if (g_WaveformColumn == columns || g_WaveformColumn == -1 || ownLine) {
        Newlines(out, spacing + 1);
        g_WaveformColumn = 1;
    } else {
        ++g_WaveformColumn;
    }
    if (labels)
        CLocaleFprintf(out, "%-18s: ", var->name);
    // A negative room asks for the template's own; if that is open-ended, it becomes 0 and a text
    // prints empty instead of being read to an unknown end.
    if (room < 0)
        room = std::max(var->room, 0);
    switch (type) {
    case kTypeString:
        CLocaleFprintf(out, "%-19.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        break;
    case kTypeText:
        g_WaveformColumn = -1;
        CLocaleFprintf(out, "%-19.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        break;
    case kTypeEnum:
        CLocaleFprintf(out, "%-19s", GetEnumText(Load16(address), var));
        break;
    case kTypeByte:
        // The byte is made signed before it is widened, so 0xFF prints as -1 and not 255; a word
        // of 0xFFFF prints as -1 in the same way.
        CLocaleFprintf(out, "%-19hd", static_cast<short>(static_cast<int8_t>(address[0])));
        break;
    case kTypeWord:
        CLocaleFprintf(out, "%-19hd", static_cast<short>(Load16(address)));
        break;
    case kTypeLong:
        CLocaleFprintf(out, "%-19ld", static_cast<long>(Load32(address)));
        break;
    case kTypeFloat: {
        float f;
        std::memcpy(&f, address, sizeof f);
        CLocaleFprintf(out, "%-19g", static_cast<double>(f));
        break;
    }
    case kTypeDouble: {
        double d;
        std::memcpy(&d, address, sizeof d);
        CLocaleFprintf(out, "%-19lg", d);
        break;
    }
    case kTypeUnitDefinition:
        CLocaleFprintf(out, "%.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        g_WaveformColumn = -1;
        break;
    case kTypeTimeStamp: {
        double seconds;
        std::memcpy(&seconds, address, sizeof seconds);
        const unsigned minutes = address[8], hours = address[9], day = address[10], month = address[11];
        const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : kPlaceholder;
        CLocaleFprintf(out, "Date = %3s %2hd, %4hd, Time = %2hd:%02hd:%06.4lf", monthName,
                       static_cast<short>(day), static_cast<short>(Load16(address + 12)),
                       static_cast<short>(hours), static_cast<short>(minutes), seconds);
        g_WaveformColumn = -1;
        break;
    }
    default: // "data": the label alone
        break;
    }
}

// Returns -1 when the template has no such block, and 0 both after printing and when the current
// tables have no place for it, in which case nothing is written. The tables must stem from the
// same data. firstElement and elementCount matter for arrays only; a negative elementCount means
// all that remain.
int PrintBlock(FILE* out, const WaveformTemplate* tpl, const unsigned char* data, const char* name, int kind,
               int labels, int columns, int spacing, int firstElement, int elementCount) {
    const TemplateBlock* block = FindTemplateBlock(name, kind, tpl);
    if (!block)
        return -1;
    const int offset = GetBlockOffset(block);
    if (offset < 0)
        return 0;
    spacing = std::max(spacing, 0);
    g_WaveformColumn = 0;

    // Prints the variables of one block or element of `length` bytes; a value that would reach past
    // the end is left out, and texts stop at the end.
    auto printVariables = [&](const unsigned char* base, int64_t length, bool elementTypes) {
        for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v) {
            // In a block a "data" variable keeps that type and shows just its label; in an array
            // it takes the type of the samples.
            const int type = elementTypes ? GetElementType(v, tpl, data) : v->type;
            // The second test keeps a fixed-width value from crossing the end: a long at 0 in an
            // element of 2 bytes is left out. The first one is plain for texts, whose width is 0,
            // when they start behind the end.
            if (v->offset > length || v->offset + int64_t{TemplateTypeWidth(type)} > length)
                continue;
            // The smaller of the two limits counts. A text at 40 in a block of 50 bytes gets 10
            // when its room is -1 or 16, and 4 when its room is 4.
            int64_t room = length - v->offset;
            if (v->room >= 0)
                room = std::min<int64_t>(room, v->room);
            PrintValue(out, v, base + v->offset, type, labels, columns, spacing, static_cast<int>(room));
        }
    };
    if (kind == kKindBlock) {
        // The row cannot be null here, since the offset found above came from the same table under
        // the same name.
        const BlockRow* row = FindBlockRow(block->name);
        printVariables(data + offset, row->length, false);
    } else {
        const ArrayRow* row = FindArrayRow(block->name);
        const int64_t elementSize = row->count > 0 ? row->length / row->count : 0;
        // A request beyond the array shrinks instead of failing: with 100 elements, 20 from
        // element 90 print 10, and a start at 150 is moved to 100 and prints none.
        const int64_t first = std::clamp<int64_t>(firstElement, 0, row->count);
        int64_t n = row->count - first;
        if (elementCount >= 0)
            n = std::min<int64_t>(n, elementCount);
        for (int64_t e = 0; e < n; ++e)
            printVariables(data + offset + (first + e) * elementSize, elementSize, true);
    }
    Newlines(out, spacing + 3);
    return 0;
}
