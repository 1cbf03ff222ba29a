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

#include <cstdint>
#include <string>
#include <unordered_map>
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
    int FieldCount(int section, int line) const;
    // Field index of the line (counting the fields behind the key), empty when it has no such field.
    std::string Field(int section, int line, int index) const;
    std::vector<std::string> Fields(int section, int line) const;
    // The fields behind the key (all fields of a line without one), with strings replaced and
    // quotes removed, joined by commas.
    std::string LineText(int section, int line) const;
    // The first field of the first line whose key is key (any case) in the named section; empty when
    // there is none. found tells them apart from an empty field.
    std::string Value(const std::string& section, const std::string& key, bool* found = nullptr) const;

    // The sections in the order of their first headers: a name's place is its FindSection index.
    std::vector<std::string> SectionNames() const;

private:
    // One line as the reader keeps it: the key's and the fields' characters one after the other,
    // where each of them ends, and where %name% references stand in them, so that a line costs
    // little more than its text however many fields it has.
    struct Reference {
        uint32_t begin = 0; // the name, without its percent signs
        uint32_t end = 0;
    };
    struct Line {
        bool hasKey = false;
        std::string chars;
        std::vector<uint32_t> ends; // the key's end first when the line has one
        std::vector<Reference> references;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    class Parser;

    const Line* LineAt(int section, int line) const;
    // Part index of a line (the key is part 0 of a line with one), strings replaced; with raw the
    // references stay written as %name%.
    std::string Part(const Line& line, size_t index, bool raw = false) const;
    void IndexStrings();

    std::vector<Section> m_sections;
    std::unordered_map<std::string, int> m_sectionIndex;    // lower-cased name -> section
    std::unordered_map<std::string, std::string> m_strings; // lower-cased [Strings] key -> value
    int m_errorLine = 0;
};

// A field as a line of this grammar reads it back: quoted (with its quotes doubled) when it holds a
// character the grammar would read otherwise, or blanks at either end, or is empty.
std::string QuoteInfField(const std::string& text);

// Case-insensitive comparison of narrow ASCII text, as the setup functions compare names.
bool EqualsNoCase(const std::string& a, const std::string& b);
