// The waveform template reader. The text is read line by line; what the reader waits for (its state)
// and the look of the line choose one line kind of kLineKinds, and that kind's small function reads
// the line. Once the text ends, the lists are checked against the counts line and linked up.
#include "waveform/TemplateReader.h"

#include "waveform/TemplateLookup.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

// Counts beyond these are no template of ours but a corrupt or hostile counts line.
constexpr int kMaxBlocks = 1000;
constexpr int kMaxVariables = 100000;
constexpr int kMaxEnumNames = 100000;

// The template is read in pieces of this size, as its grammar was written for.
constexpr int kLineSize = 120;

// A variable's name starts in this column of its line, after "<offset>".
constexpr int kVariableNameColumn = 10;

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
    long v = std::strtol(p, &e, 10);
    if (e == p || errno == ERANGE || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(v);
    *end = e;
    return true;
}

class LineReader {
public:
    explicit LineReader(FILE* file) : m_file(file) {}

    // The next line (or piece of a long line) that is neither a comment nor empty; null at the end.
    const char* Next() {
        while (std::fgets(m_buffer, kLineSize, m_file)) {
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

// What the reader waits for.
enum class Expect { Marker, Name, Counts, BlockHeader, Variables, EnumNames };

// A template while it is read.
struct TemplateText {
    std::unique_ptr<WaveformTemplate> tpl = std::make_unique<WaveformTemplate>();
    Expect expect = Expect::Marker;
    int line = 0; // of the line being read, for the messages
    int blockCount = 0, variableCount = 0, enumCount = 0;
    // Indexes while the lists grow; turned into pointers once they are complete.
    std::vector<int> firstVariable;
    std::vector<std::pair<int, int>> enumRange; // per variable: first name, count
    QString error;

    int EnumNames() const { return static_cast<int>(tpl->enumStore.size() / kTemplateNameSize); }
    bool Fail(const QString& reason) {
        error = reason;
        return false;
    }
    bool FailHere(const QString& reason) { return Fail(QStringLiteral("line %1: %2").arg(line).arg(reason)); }
};

// A line whose kind only moves the reader on: the file's own head before the '/' line, that line
// itself, a block's closing '/' and an enum's "endenum".
bool MoveOn(TemplateText&, const char*) {
    return true;
}

// The template's name: the line's first word without its last character.
bool ReadName(TemplateText& t, const char* line) {
    const char* end = nullptr;
    const char* word = FirstWord(line, &end);
    CopyName(t.tpl->name, word, end > word ? static_cast<size_t>(end - word - 1) : 0);
    return true;
}

// "%d %d %d": the blocks, the variables of all blocks and the enum names of all enums.
bool ReadCounts(TemplateText& t, const char* line) {
    int counts[3];
    const char* p = line;
    for (int& c : counts)
        if (!ReadInt(p, &c, &p))
            return t.FailHere(QStringLiteral("the counts line needs three numbers"));
    t.blockCount = counts[0];
    t.variableCount = counts[1];
    t.enumCount = counts[2];
    if (t.blockCount < 1 || t.blockCount > kMaxBlocks || t.variableCount < 0 ||
        t.variableCount > kMaxVariables || t.enumCount < 0 || t.enumCount > kMaxEnumNames)
        return t.FailHere(QStringLiteral("counts %1 %2 %3 are out of range")
                              .arg(t.blockCount)
                              .arg(t.variableCount)
                              .arg(t.enumCount));
    return true;
}

// "NAME: KIND": the name from its first non-blank character to the colon; the kind word's first
// letter gives the kind.
bool ReadBlockHeader(TemplateText& t, const char* line) {
    if (static_cast<int>(t.tpl->blocks.size()) == t.blockCount)
        return t.FailHere(QStringLiteral("more blocks than the %1 announced").arg(t.blockCount));
    const char* colon = std::strchr(line, ':');
    if (!colon)
        return t.FailHere(QStringLiteral("a block header needs a name and a colon"));
    TemplateBlock block{};
    const char* name = line;
    while (IsBlank(*name))
        ++name;
    CopyName(block.name, name, colon > name ? static_cast<size_t>(colon - name) : 0);
    const char* end = nullptr;
    const char* kindWord = FirstWord(colon + 1, &end);
    block.kind = *kindWord == 'B' ? kKindBlock : *kindWord == 'A' ? kKindArray : kKindOther;
    t.firstVariable.push_back(static_cast<int>(t.tpl->variables.size()));
    t.tpl->blocks.push_back(block);
    return true;
}

// "<offset>    NAME: type": the name from column 10, leading blanks skipped, to the colon. An enum's
// names follow it.
bool ReadVariable(TemplateText& t, const char* line) {
    int offset = 0;
    const char* rest = nullptr;
    if (line[0] != '<' || !ReadInt(line + 1, &offset, &rest) || *rest != '>')
        return t.FailHere(QStringLiteral("a variable line begins \"<offset>\""));
    if (offset < 0)
        return t.FailHere(QStringLiteral("negative offset %1").arg(offset));
    if (std::strlen(line) <= kVariableNameColumn)
        return t.FailHere(QStringLiteral("the variable's name is missing"));
    const char* name = line + kVariableNameColumn;
    while (IsBlank(*name))
        ++name;
    const char* colon = std::strchr(name, ':');
    if (!colon)
        return t.FailHere(QStringLiteral("a variable needs a colon after its name"));
    if (static_cast<int>(t.tpl->variables.size()) >= t.variableCount)
        return t.FailHere(QStringLiteral("more variables than the %1 announced").arg(t.variableCount));
    TemplateVariable var{};
    CopyName(var.name, name, static_cast<size_t>(colon - name));
    var.offset = offset;
    const char* end = nullptr;
    const char* word = FirstWord(colon + 1, &end);
    var.type = TemplateTypeCode(std::string(word, end).c_str());
    t.tpl->variables.push_back(var);
    t.enumRange.emplace_back(t.EnumNames(), 0);
    if (var.type == kTypeEnum)
        t.expect = Expect::EnumNames;
    return true;
}

// " _<number> <name>": the number is only for the reader; the name's position is its value.
bool ReadEnumName(TemplateText& t, const char* line) {
    const char* q = line;
    while (IsSpace(*q))
        ++q;
    int ignored = 0;
    if (*q != '_' || !ReadInt(q + 1, &ignored, &q))
        return t.FailHere(QStringLiteral("an enum name line reads \"_<number> <name>\""));
    const char* end = nullptr;
    const char* word = FirstWord(q, &end);
    if (word == end)
        return t.FailHere(QStringLiteral("the enum name is missing"));
    if (t.EnumNames() >= t.enumCount)
        return t.FailHere(QStringLiteral("more enum names than the %1 announced").arg(t.enumCount));
    char stored[kTemplateNameSize];
    CopyName(stored, word, static_cast<size_t>(end - word));
    t.tpl->enumStore.insert(t.tpl->enumStore.end(), stored, stored + kTemplateNameSize);
    ++t.enumRange.back().second;
    return true;
}

bool BeginsWithSlash(const char* line) {
    return line[0] == '/';
}
bool IsEndOfEnum(const char* line) {
    const char* end = nullptr;
    const char* word = FirstWord(line, &end);
    return std::string(word, end) == "endenum";
}

// The grammar as a table: in state `when`, a line that `matches` (null: any line) is read by `read`,
// and the reader then waits for `next` (ReadVariable waits for an enum's names instead).
struct LineKind {
    Expect when;
    bool (*matches)(const char* line);
    bool (*read)(TemplateText& t, const char* line);
    Expect next;
};
const LineKind kLineKinds[] = {
    {Expect::Marker, BeginsWithSlash, MoveOn, Expect::Name},
    {Expect::Marker, nullptr, MoveOn, Expect::Marker},
    {Expect::Name, nullptr, ReadName, Expect::Counts},
    {Expect::Counts, nullptr, ReadCounts, Expect::BlockHeader},
    {Expect::BlockHeader, nullptr, ReadBlockHeader, Expect::Variables},
    {Expect::Variables, BeginsWithSlash, MoveOn, Expect::BlockHeader},
    {Expect::Variables, nullptr, ReadVariable, Expect::Variables},
    {Expect::EnumNames, IsEndOfEnum, MoveOn, Expect::Variables},
    {Expect::EnumNames, nullptr, ReadEnumName, Expect::EnumNames},
};

const LineKind& KindOfLine(Expect expect, const char* line) {
    for (const LineKind& kind : kLineKinds)
        if (kind.when == expect && (!kind.matches || kind.matches(line)))
            return kind;
    return kLineKinds[0]; // unreachable: every state ends with a row for any line
}

// Whether the text may end while the reader waits for this; the reason when not. The last block's
// closing '/' may be left out.
bool MayEndHere(TemplateText& t) {
    switch (t.expect) {
    case Expect::Marker:
        return t.Fail(QStringLiteral("no line begins with '/'"));
    case Expect::Name:
        return t.Fail(QStringLiteral("the template's name is missing"));
    case Expect::Counts:
        return t.Fail(QStringLiteral("the counts line is missing"));
    case Expect::EnumNames:
        return t.Fail(
            QStringLiteral("the text ends inside the enum of %1").arg(t.tpl->variables.back().name));
    case Expect::BlockHeader:
    case Expect::Variables:
        break;
    }
    const int blocks = static_cast<int>(t.tpl->blocks.size());
    if (blocks < t.blockCount)
        return t.Fail(QStringLiteral("the text ends after %1 of %2 blocks").arg(blocks).arg(t.blockCount));
    return true;
}

// Checks the lists against the counts line, adds the terminator and turns indexes into pointers.
bool LinkUp(TemplateText& t) {
    WaveformTemplate& tpl = *t.tpl;
    if (static_cast<int>(tpl.variables.size()) != t.variableCount)
        return t.Fail(QStringLiteral("%1 variables, but the counts line announces %2")
                          .arg(tpl.variables.size())
                          .arg(t.variableCount));
    if (t.EnumNames() != t.enumCount)
        return t.Fail(QStringLiteral("%1 enum names, but the counts line announces %2")
                          .arg(t.EnumNames())
                          .arg(t.enumCount));

    // The terminator marks the end of the last block's variables; one spare name keeps the store
    // non-empty for a template without enums.
    t.firstVariable.push_back(static_cast<int>(tpl.variables.size()));
    tpl.blocks.push_back(TemplateBlock{kKindOther, {}, nullptr});
    tpl.enumStore.resize(tpl.enumStore.size() + kTemplateNameSize, '\0');
    tpl.variables.reserve(tpl.variables.size() + 1); // a valid end pointer even for an empty list
    const TemplateVariable* vars = tpl.variables.data();
    const auto* store = reinterpret_cast<const char(*)[kTemplateNameSize]>(tpl.enumStore.data());
    for (size_t b = 0; b < tpl.blocks.size(); ++b)
        tpl.blocks[b].firstVariable = vars + t.firstVariable[b];
    for (size_t v = 0; v < tpl.variables.size(); ++v) {
        TemplateVariable& var = tpl.variables[v];
        var.enumNames = var.type == kTypeEnum ? store + t.enumRange[v].first : nullptr;
        var.enumCount = var.type == kTypeEnum ? t.enumRange[v].second : 0;
    }
    return true;
}

// Each variable's room runs to the next larger offset of its block.
void MeasureRooms(TemplateText& t) {
    WaveformTemplate& tpl = *t.tpl;
    for (size_t b = 0; b + 1 < tpl.blocks.size(); ++b) {
        std::vector<int> offsets;
        for (int v = t.firstVariable[b]; v < t.firstVariable[b + 1]; ++v)
            offsets.push_back(tpl.variables[v].offset);
        std::sort(offsets.begin(), offsets.end());
        for (int v = t.firstVariable[b]; v < t.firstVariable[b + 1]; ++v) {
            TemplateVariable& var = tpl.variables[v];
            auto next = std::upper_bound(offsets.begin(), offsets.end(), var.offset);
            var.room = next == offsets.end() ? -1 : *next - var.offset;
        }
    }
}

} // namespace

WaveformTemplate* ParseWaveformTemplate(FILE* file, QString* error) {
    auto fail = [&](const QString& reason) -> WaveformTemplate* {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (!file)
        return fail(QStringLiteral("no template file"));
    TemplateText t;
    LineReader reader(file);
    while (const char* line = reader.Next()) {
        t.line = reader.Line();
        const LineKind& kind = KindOfLine(t.expect, line);
        t.expect = kind.next;
        if (!kind.read(t, line))
            return fail(t.error);
    }
    if (!MayEndHere(t) || !LinkUp(t))
        return fail(t.error);
    MeasureRooms(t);
    return t.tpl.release();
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
                QStringLiteral("WAVEDESC field %1 must be of type %2").arg(r.name, TemplateTypeWord(r.type)));
    }
    return true;
}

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
