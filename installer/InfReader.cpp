// The INF reader: one pass over the text that splits it into sections, lines and fields, keeping
// %name% references to be resolved when a line is read (the [Strings] section may come last).
// Sections and strings are found through indexes, so that reading a file takes time in proportion
// to its length however many sections, lines, fields and references it has.
#include "installer/InfReader.h"

#include "installer/Bstr.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Longest section name the setup functions accept.
constexpr size_t kMaxSectionName = 255;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    return lower;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The file's text as narrow text: UTF-16 files (little-endian with their byte-order mark) are
// converted into decoded, a UTF-8 byte-order mark is dropped, anything else is taken as it is.
std::string_view DecodeText(const std::string& bytes, std::string& decoded) {
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide.push_back(char16_t((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8)));
        decoded = WideToNarrow(reinterpret_cast<const OLECHAR*>(wide.data()), unsigned(wide.size()));
        return decoded;
    }
    std::string_view text(bytes);
    if (text.size() >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF)
        text.remove_prefix(3);
    return text;
}

} // namespace

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

std::string QuoteInfField(const std::string& text) {
    const bool plain = !text.empty() && !IsBlank(text.front()) && !IsBlank(text.back()) &&
                       text.back() != '\\' && text.find_first_of(",;\"%=") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

// The reading of one text: each line by its kind, each content line character by character.
class InfDocument::Parser {
public:
    Parser(InfDocument& doc, std::string_view text) : m_doc(doc), m_text(text) {}

    DWORD Run() {
        while (m_pos < m_text.size()) {
            ++m_lineNo;
            SkipBlanks();
            if (m_pos >= m_text.size())
                break;
            if (const DWORD error = (this->*ReaderOf(m_text[m_pos]))())
                return error;
        }
        return ERROR_SUCCESS;
    }
    int LineNumber() const { return m_lineNo; }

private:
    using LineReader = DWORD (Parser::*)();
    struct LineKind {
        char first; // the line's first character after its blanks
        LineReader read;
    };
    static const LineKind kLineKinds[3];
    static LineReader ReaderOf(char first) {
        for (const LineKind& kind : kLineKinds)
            if (kind.first == first)
                return kind.read;
        return &Parser::ReadContentLine;
    }

    size_t LineEnd(size_t from) const {
        const size_t end = m_text.find('\n', from);
        return end == std::string_view::npos ? m_text.size() : end;
    }
    void SkipBlanks() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    // Past the line feed that ends the line, or to the end of the text.
    void SkipLine() { m_pos = std::min(LineEnd(m_pos) + 1, m_text.size()); }

    DWORD ReadEmptyLine() {
        ++m_pos;
        return ERROR_SUCCESS;
    }
    DWORD ReadCommentLine() {
        SkipLine();
        return ERROR_SUCCESS;
    }
    // "[name]": the section that the lines after it belong to; the rest of the line is ignored.
    DWORD ReadSectionHeader() {
        const size_t close = m_text.find_first_of("]\n", m_pos + 1);
        if (close == std::string_view::npos || m_text[close] != ']')
            return ERROR_BAD_SECTION_NAME_LINE;
        const std::string_view name = TrimBlanks(m_text.substr(m_pos + 1, close - m_pos - 1));
        if (name.size() > kMaxSectionName)
            return ERROR_SECTION_NAME_TOO_LONG;
        const auto [entry, added] =
            m_doc.m_sectionIndex.try_emplace(Lower(name), int(m_doc.m_sections.size()));
        if (added)
            m_doc.m_sections.push_back(Section{std::string(name), {}});
        m_section = entry->second;
        m_pos = close + 1;
        SkipLine();
        return ERROR_SUCCESS;
    }

    // "key = field, field, ..." or just fields.
    DWORD ReadContentLine() {
        if (m_section < 0)
            return ERROR_EXPECTED_SECTION_NAME;
        m_line = Line();
        m_pendingBlanks.clear();
        m_fieldHasContent = false;
        m_sawComma = false;
        m_lineDone = false;
        while (!m_lineDone && m_pos < m_text.size() && m_text[m_pos] != '\n')
            ReadCharacter(m_text[m_pos]);
        if (m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        if (m_fieldHasContent || m_sawComma || m_line.hasKey)
            EndField();
        if (m_line.hasKey || !m_line.ends.empty())
            m_doc.m_sections[size_t(m_section)].lines.push_back(std::move(m_line));
        return ERROR_SUCCESS;
    }

    void ReadCharacter(char c) {
        switch (c) {
        case '"':
            return ReadQuoted();
        case ';':
            return ReadComment();
        case '\\':
            return ReadBackslash();
        case ',':
            return ReadComma();
        case '=':
            return ReadEquals();
        case '%':
            return ReadPercent();
        case ' ':
        case '\t':
        case '\r':
            return ReadBlank();
        default:
            return ReadPlain();
        }
    }

    // A quoted stretch keeps its blanks, commas and semicolons; "" in it is one quote.
    void ReadQuoted() {
        std::string quoted;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
            const size_t stop = m_text.find_first_of("\"\n", m_pos);
            const size_t end = stop == std::string_view::npos ? m_text.size() : stop;
            quoted.append(m_text.substr(m_pos, end - m_pos));
            m_pos = end;
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                break;
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                quoted += '"';
                m_pos += 2;
                continue;
            }
            ++m_pos;
            break;
        }
        // An empty quoted field is still a field.
        Append(quoted, false);
    }
    void ReadComment() {
        m_pos = LineEnd(m_pos);
        m_lineDone = true;
    }
    // A backslash with nothing but blanks or a comment behind it joins the next line to this one;
    // anywhere else it is a backslash.
    void ReadBackslash() {
        size_t after = m_pos + 1;
        while (after < m_text.size() && IsBlank(m_text[after]))
            ++after;
        if (after < m_text.size() && m_text[after] != '\n' && m_text[after] != ';') {
            Append("\\", false);
            ++m_pos;
            return;
        }
        after = LineEnd(after);
        m_pos = after < m_text.size() ? after + 1 : after;
        ++m_lineNo;
    }
    void ReadComma() {
        EndField();
        m_sawComma = true;
        ++m_pos;
    }
    // The first '=' before any comma ends the key; any later one is text.
    void ReadEquals() {
        if (m_line.hasKey || !m_line.ends.empty())
            return ReadPlain();
        m_line.hasKey = true;
        EndField();
        ++m_pos;
    }
    // %name% is a reference to a string, %% one percent sign, a lone % itself.
    void ReadPercent() {
        const size_t close = m_text.find_first_of("%\n", m_pos + 1);
        if (close == std::string_view::npos || m_text[close] != '%') {
            Append("%", false);
            ++m_pos;
            return;
        }
        const std::string_view name = m_text.substr(m_pos + 1, close - m_pos - 1);
        Append(name.empty() ? std::string_view("%") : name, !name.empty());
        m_pos = close + 1;
    }
    // Blanks count only between two pieces of a field.
    void ReadBlank() {
        if (m_fieldHasContent)
            m_pendingBlanks += m_text[m_pos];
        ++m_pos;
    }
    void ReadPlain() {
        size_t end = m_pos + 1;
        while (end < m_text.size() && !IsSpecial(m_text[end]))
            ++end;
        Append(m_text.substr(m_pos, end - m_pos), false);
        m_pos = end;
    }
    static bool IsSpecial(char c) {
        return c == '"' || c == ';' || c == '\\' || c == ',' || c == '=' || c == '%' || c == '\n' ||
               IsBlank(c);
    }

    void Append(std::string_view piece, bool reference) {
        if (m_fieldHasContent)
            m_line.chars += m_pendingBlanks;
        m_pendingBlanks.clear();
        if (reference)
            m_line.references.push_back(
                Reference{uint32_t(m_line.chars.size()), uint32_t(m_line.chars.size() + piece.size())});
        m_line.chars.append(piece);
        m_fieldHasContent = true;
    }
    void EndField() {
        m_line.ends.push_back(uint32_t(m_line.chars.size()));
        m_pendingBlanks.clear();
        m_fieldHasContent = false;
    }

    InfDocument& m_doc;
    std::string_view m_text;
    size_t m_pos = 0;
    int m_lineNo = 0;
    int m_section = -1;
    // The content line being read.
    Line m_line;
    std::string m_pendingBlanks; // unquoted blanks that count only when more of the field follows
    bool m_fieldHasContent = false;
    bool m_sawComma = false;
    bool m_lineDone = false;
};

// Every other line is a content line.
const InfDocument::Parser::LineKind InfDocument::Parser::kLineKinds[3] = {
    {'\n', &Parser::ReadEmptyLine},
    {';', &Parser::ReadCommentLine},
    {'[', &Parser::ReadSectionHeader},
};

DWORD InfDocument::Parse(const std::string& bytes) {
    m_sections.clear();
    m_sectionIndex.clear();
    m_strings.clear();
    m_errorLine = 0;
    std::string decoded;
    std::string_view text = DecodeText(bytes, decoded);
    // A Ctrl-Z ends the text, as it did on the systems these files come from.
    text = text.substr(0, text.find('\x1a'));
    // Positions inside a line are kept in 32 bits; no setup file comes near that.
    if (text.size() > UINT32_MAX)
        return ERROR_GENERAL_SYNTAX;

    Parser parser(*this, text);
    if (const DWORD error = parser.Run()) {
        m_sections.clear();
        m_sectionIndex.clear();
        m_errorLine = parser.LineNumber();
        return error;
    }
    IndexStrings();
    return ERROR_SUCCESS;
}

void InfDocument::IndexStrings() {
    const int s = FindSection("Strings");
    if (s < 0)
        return;
    // A key is matched as written, references and all; the first line of a key wins. One level
    // only: a string that names another string keeps the reference as written, so that strings
    // naming each other cannot loop.
    for (const Line& line : m_sections[size_t(s)].lines)
        if (line.hasKey)
            m_strings.try_emplace(Lower(Part(line, 0, true)),
                                  line.ends.size() > 1 ? Part(line, 1, true) : std::string());
}

const InfDocument::Line* InfDocument::LineAt(int section, int line) const {
    if (line < 0 || line >= LineCount(section))
        return nullptr;
    return &m_sections[size_t(section)].lines[size_t(line)];
}

std::string InfDocument::Part(const Line& line, size_t index, bool raw) const {
    const uint32_t begin = index ? line.ends[index - 1] : 0;
    const uint32_t end = line.ends[index];
    auto reference = std::lower_bound(line.references.begin(), line.references.end(), begin,
                                      [](const Reference& r, uint32_t at) { return r.begin < at; });
    std::string text;
    uint32_t at = begin;
    for (; reference != line.references.end() && reference->begin < end; ++reference) {
        text.append(line.chars, at, reference->begin - at);
        const std::string name = line.chars.substr(reference->begin, reference->end - reference->begin);
        const auto found = raw ? m_strings.end() : m_strings.find(Lower(name));
        text += found != m_strings.end() ? found->second : "%" + name + "%";
        at = reference->end;
    }
    text.append(line.chars, at, end - at);
    return text;
}

int InfDocument::FindSection(const std::string& name) const {
    const auto found = m_sectionIndex.find(Lower(name));
    return found == m_sectionIndex.end() ? -1 : found->second;
}

int InfDocument::LineCount(int section) const {
    if (section < 0 || size_t(section) >= m_sections.size())
        return 0;
    return int(m_sections[size_t(section)].lines.size());
}

bool InfDocument::HasKey(int section, int line) const {
    const Line* l = LineAt(section, line);
    return l && l->hasKey;
}

std::string InfDocument::Key(int section, int line) const {
    const Line* l = LineAt(section, line);
    return l && l->hasKey ? Part(*l, 0) : std::string();
}

int InfDocument::FieldCount(int section, int line) const {
    const Line* l = LineAt(section, line);
    return l ? int(l->ends.size()) - (l->hasKey ? 1 : 0) : 0;
}

std::string InfDocument::Field(int section, int line, int index) const {
    if (index < 0 || index >= FieldCount(section, line))
        return {};
    const Line* l = LineAt(section, line);
    return Part(*l, size_t(index) + (l->hasKey ? 1 : 0));
}

std::vector<std::string> InfDocument::Fields(int section, int line) const {
    std::vector<std::string> fields;
    const int count = FieldCount(section, line);
    fields.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        fields.push_back(Field(section, line, i));
    return fields;
}

std::string InfDocument::LineText(int section, int line) const {
    std::string text;
    const int count = FieldCount(section, line);
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += Field(section, line, i);
    }
    return text;
}

std::string InfDocument::Value(const std::string& section, const std::string& key, bool* found) const {
    if (found)
        *found = false;
    const int s = FindSection(section);
    for (int i = 0; i < LineCount(s); ++i) {
        if (HasKey(s, i) && EqualsNoCase(Key(s, i), key)) {
            if (found)
                *found = true;
            return Field(s, i, 0);
        }
    }
    return {};
}

std::vector<std::string> InfDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : m_sections)
        names.push_back(s.name);
    return names;
}
