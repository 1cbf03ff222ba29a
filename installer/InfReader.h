// Our reader of setup information (INF) files, for the platforms that have no setup library: the
// sections, their lines with an optional key and comma-separated fields, and the text of a line as
// the setup functions give it.
//
// The grammar read: "[name]" opens a section (sections of the same name, in any case, are one);
// other lines are "key = field, field, ..." or just fields; ';' starts a comment outside quotes; a
// '\' that ends a line joins the next one; a quoted field keeps its blanks, commas and semicolons
// ("" is one quote); %name% outside quotes is replaced by the [Strings] entry of that name (any case;
// unknown names stay as written) and %% by one %. Files may be UTF-16 (with its byte-order mark) or
// narrow text.
#pragma once

#include "installer/WinDefs.h"

#include <string>
#include <vector>

class InfDocument {
public:
    // Reads the file's bytes. 0, or the setup error code of the first malformed line (the reader is
    // left empty then); ErrorLine() tells which line, counting from 1.
    DWORD Parse(const std::string& bytes);
    int ErrorLine() const { return m_errorLine; }

    // The index of the section with this name (any case), or -1.
    int FindSection(const std::string& name) const;
    int LineCount(int section) const;
    bool HasKey(int section, int line) const;
    std::string Key(int section, int line) const;
    std::vector<std::string> Fields(int section, int line) const;
    // The fields behind the key (all fields of a line without one), with strings replaced and
    // quotes removed, joined by commas.
    std::string LineText(int section, int line) const;
    // The first field of the first line whose key is key (any case) in the named section; empty when
    // there is none. found tells them apart from an empty field.
    std::string Value(const std::string& section, const std::string& key, bool* found = nullptr) const;

    std::vector<std::string> SectionNames() const;

private:
    // A field as read: pieces of plain text and %name% references, resolved on reading.
    struct Piece {
        std::string text;
        bool reference = false;
    };
    using Field = std::vector<Piece>;
    struct Line {
        bool hasKey = false;
        Field key;
        std::vector<Field> fields;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    std::string Resolve(const Field& field) const;
    std::string StringValue(const std::string& name, bool* found) const;

    std::vector<Section> m_sections;
    int m_errorLine = 0;
};

// Case-insensitive comparison of narrow ASCII text, as the setup functions compare names.
bool EqualsNoCase(const std::string& a, const std::string& b);
