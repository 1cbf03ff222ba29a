// The INF reader: one pass over the text that splits it into sections, lines and fields, keeping
// %name% references to be resolved when a line is read (the [Strings] section may come last).
#include "installer/InfReader.h"

#include "installer/Bstr.h"

#include <cctype>

namespace {

// Longest section name the setup functions accept.
constexpr size_t kMaxSectionName = 255;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The file's text as narrow text: UTF-16 files (little-endian with their byte-order mark) are
// converted, a UTF-8 byte-order mark is dropped, anything else is taken as it is.
std::string DecodeText(const std::string& bytes) {
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide.push_back(char16_t((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8)));
        return WideToNarrow(reinterpret_cast<const OLECHAR*>(wide.data()), unsigned(wide.size()));
    }
    if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xEF && (unsigned char)bytes[1] == 0xBB &&
        (unsigned char)bytes[2] == 0xBF)
        return bytes.substr(3);
    return bytes;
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

DWORD InfDocument::Parse(const std::string& bytes) {
    m_sections.clear();
    m_errorLine = 0;
    std::string text = DecodeText(bytes);
    // A Ctrl-Z ends the text, as it did on the systems these files come from.
    const size_t eof = text.find('\x1a');
    if (eof != std::string::npos)
        text.resize(eof);

    const size_t n = text.size();
    size_t pos = 0;
    int lineNo = 0;
    int current = -1;
    auto fail = [&](DWORD code) {
        m_sections.clear();
        m_errorLine = lineNo;
        return code;
    };
    auto skipToLineEnd = [&]() {
        while (pos < n && text[pos] != '\n')
            ++pos;
    };
    auto skipLine = [&]() {
        skipToLineEnd();
        if (pos < n)
            ++pos;
    };

    while (pos < n) {
        ++lineNo;
        while (pos < n && IsBlank(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (text[pos] == '\n') {
            ++pos;
            continue;
        }
        if (text[pos] == ';') {
            skipLine();
            continue;
        }
        if (text[pos] == '[') {
            const size_t close = text.find(']', pos + 1);
            const size_t lineEnd = text.find('\n', pos);
            if (close == std::string::npos || (lineEnd != std::string::npos && close > lineEnd))
                return fail(ERROR_BAD_SECTION_NAME_LINE);
            std::string name = text.substr(pos + 1, close - pos - 1);
            while (!name.empty() && IsBlank(name.front()))
                name.erase(name.begin());
            while (!name.empty() && IsBlank(name.back()))
                name.pop_back();
            if (name.size() > kMaxSectionName)
                return fail(ERROR_SECTION_NAME_TOO_LONG);
            current = FindSection(name);
            if (current < 0) {
                m_sections.push_back(Section{name, {}});
                current = int(m_sections.size()) - 1;
            }
            pos = close + 1;
            skipLine();
            continue;
        }
        if (current < 0)
            return fail(ERROR_EXPECTED_SECTION_NAME);

        Line line;
        Field field;
        std::string pendingBlanks; // unquoted blanks that count only when more of the field follows
        bool fieldHasContent = false;
        bool sawComma = false;
        auto addText = [&](const std::string& piece, bool reference) {
            if (fieldHasContent && !pendingBlanks.empty()) {
                if (field.empty() || field.back().reference)
                    field.push_back(Piece{pendingBlanks, false});
                else
                    field.back().text += pendingBlanks;
            }
            pendingBlanks.clear();
            if (!reference && !field.empty() && !field.back().reference)
                field.back().text += piece;
            else
                field.push_back(Piece{piece, reference});
            fieldHasContent = true;
        };
        auto endField = [&]() {
            line.fields.push_back(field);
            field.clear();
            pendingBlanks.clear();
            fieldHasContent = false;
        };

        while (pos < n && text[pos] != '\n') {
            const char c = text[pos];
            if (c == '"') {
                std::string quoted;
                ++pos;
                while (pos < n && text[pos] != '\n') {
                    if (text[pos] == '"') {
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            quoted += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    quoted += text[pos++];
                }
                addText(quoted, false);
                // An empty quoted field is still a field.
                fieldHasContent = true;
                continue;
            }
            if (c == ';') {
                skipToLineEnd();
                break;
            }
            if (c == '\\') {
                size_t after = pos + 1;
                while (after < n && IsBlank(text[after]))
                    ++after;
                if (after >= n || text[after] == '\n' || text[after] == ';') {
                    // The line goes on in the next one.
                    while (after < n && text[after] != '\n')
                        ++after;
                    pos = after < n ? after + 1 : after;
                    ++lineNo;
                    continue;
                }
                addText("\\", false);
                ++pos;
                continue;
            }
            if (c == ',') {
                endField();
                sawComma = true;
                ++pos;
                continue;
            }
            if (c == '=' && !line.hasKey && line.fields.empty()) {
                line.hasKey = true;
                line.key = field;
                field.clear();
                pendingBlanks.clear();
                fieldHasContent = false;
                ++pos;
                continue;
            }
            if (c == '%') {
                size_t close = pos + 1;
                while (close < n && text[close] != '%' && text[close] != '\n')
                    ++close;
                if (close < n && text[close] == '%') {
                    const std::string name = text.substr(pos + 1, close - pos - 1);
                    if (name.empty())
                        addText("%", false);
                    else
                        addText(name, true);
                    pos = close + 1;
                    continue;
                }
                addText("%", false);
                ++pos;
                continue;
            }
            if (IsBlank(c)) {
                if (fieldHasContent)
                    pendingBlanks += c;
                ++pos;
                continue;
            }
            addText(std::string(1, c), false);
            ++pos;
        }
        if (pos < n)
            ++pos; // the line feed
        if (fieldHasContent || sawComma || line.hasKey)
            endField();
        if (line.hasKey || !line.fields.empty())
            m_sections[size_t(current)].lines.push_back(std::move(line));
    }
    return ERROR_SUCCESS;
}

int InfDocument::FindSection(const std::string& name) const {
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (EqualsNoCase(m_sections[i].name, name))
            return int(i);
    return -1;
}

int InfDocument::LineCount(int section) const {
    if (section < 0 || size_t(section) >= m_sections.size())
        return 0;
    return int(m_sections[size_t(section)].lines.size());
}

bool InfDocument::HasKey(int section, int line) const {
    if (line < 0 || line >= LineCount(section))
        return false;
    return m_sections[size_t(section)].lines[size_t(line)].hasKey;
}

std::string InfDocument::Key(int section, int line) const {
    if (!HasKey(section, line))
        return {};
    return Resolve(m_sections[size_t(section)].lines[size_t(line)].key);
}

std::vector<std::string> InfDocument::Fields(int section, int line) const {
    std::vector<std::string> result;
    if (line < 0 || line >= LineCount(section))
        return result;
    for (const Field& f : m_sections[size_t(section)].lines[size_t(line)].fields)
        result.push_back(Resolve(f));
    return result;
}

std::string InfDocument::LineText(int section, int line) const {
    std::string text;
    const std::vector<std::string> fields = Fields(section, line);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            text += ',';
        text += fields[i];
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
            const std::vector<std::string> fields = Fields(s, i);
            return fields.empty() ? std::string() : fields.front();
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

std::string InfDocument::StringValue(const std::string& name, bool* found) const {
    *found = false;
    const int s = FindSection("Strings");
    if (s < 0)
        return {};
    for (const Line& line : m_sections[size_t(s)].lines) {
        if (!line.hasKey)
            continue;
        std::string key;
        for (const Piece& p : line.key)
            key += p.reference ? "%" + p.text + "%" : p.text;
        if (!EqualsNoCase(key, name))
            continue;
        *found = true;
        if (line.fields.empty())
            return {};
        // One level only: a string that names another string keeps the reference as written, so
        // that strings naming each other cannot loop.
        std::string value;
        for (const Piece& p : line.fields.front())
            value += p.reference ? "%" + p.text + "%" : p.text;
        return value;
    }
    return {};
}

std::string InfDocument::Resolve(const Field& field) const {
    std::string text;
    for (const Piece& p : field) {
        if (!p.reference) {
            text += p.text;
            continue;
        }
        bool found = false;
        const std::string value = StringValue(p.text, &found);
        text += found ? value : "%" + p.text + "%";
    }
    return text;
}
