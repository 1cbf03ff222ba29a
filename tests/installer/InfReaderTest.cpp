// Our INF reader: the line texts the INF cleaning searches, and the malformed files it refuses.
#include "installer/InfReader.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> SectionTexts(const InfDocument& doc, const std::string& section) {
    std::vector<std::string> texts;
    const int s = doc.FindSection(section);
    for (int i = 0; i < doc.LineCount(s); ++i)
        texts.push_back(doc.LineText(s, i));
    return texts;
}

TEST(InfReader, LineTexts) {
    const struct {
        const char* body; // the lines of a [List] section
        std::vector<std::string> texts;
    } cases[] = {
        {"%Dev% = Install, USB\\VID_1234&PID_5678\n", {"Install,USB\\VID_1234&PID_5678"}},
        {"Key=a ,  b  ,c\n", {"a,b,c"}},              // blanks around fields go
        {"a b  c\n", {"a b  c"}},                     // blanks inside a field stay
        {"just, fields\n", {"just,fields"}},          // a line without a key
        {"k = \"x, y; z\" , w\n", {"x, y; z,w"}},     // quotes keep commas, semicolons and blanks
        {"k = \"say \"\"hi\"\"\"\n", {"say \"hi\""}}, // a doubled quote is one
        {"k = v ; a comment\n; a comment line\n", {"v"}},
        {"k = a, \\\n   b\n", {"a,b"}},                       // a backslash at the end joins the next line
        {"k = a\\b\n", {"a\\b"}},                             // elsewhere it is a backslash
        {"k = %Maker% %%%Unknown%\n", {"Velmar %%Unknown%"}}, // %% is a percent, unknown names stay
        {"k = \"%Maker%\"\n", {"%Maker%"}},                   // no replacing inside quotes
        {"k =\n", {""}},
        {"k = a,,b\n", {"a,,b"}},
        {"\r\n  \r\nk = crlf\r\n", {"crlf"}},
    };
    for (const auto& c : cases) {
        InfDocument doc;
        const std::string text = std::string("[List]\n") + c.body + "[strings]\nMaker = \"Velmar\"\n";
        ASSERT_EQ(doc.Parse(text), ERROR_SUCCESS) << c.body;
        EXPECT_EQ(SectionTexts(doc, "list"), c.texts) << c.body;
    }
}

TEST(InfReader, SectionsAndValues) {
    InfDocument doc;
    ASSERT_EQ(doc.Parse("[Version]\nSignature = \"$Windows NT$\"\nClass=Ports\n"
                        "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(SectionTexts(doc, "A"), (std::vector<std::string>{"1", "3"})); // same names, any case, are one
    EXPECT_EQ(doc.Value("version", "SIGNATURE"), "$Windows NT$");
    bool found = true;
    EXPECT_EQ(doc.Value("Version", "Provider", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(doc.FindSection("missing"), -1);
    EXPECT_EQ(doc.LineCount(-1), 0);
}

TEST(InfReader, EncodingsAndEndOfFile) {
    const std::string utf8 = "[List]\nk = caf\xc3\xa9\n";
    std::string utf16 = "\xff\xfe";
    for (char c : std::string("[List]\nk = caf"))
        utf16 += std::string{c, '\0'};
    utf16 += std::string("\xe9\x00\n\x00", 4);
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {utf8, "caf\xc3\xa9"},
        {"\xef\xbb\xbf" + utf8, "caf\xc3\xa9"},
        {utf16, "caf\xc3\xa9"},
        {"[List]\nk = before\n\x1a[List]\nk = after\n", "before"},
    };
    for (const auto& c : cases) {
        InfDocument doc;
        ASSERT_EQ(doc.Parse(c.bytes), ERROR_SUCCESS);
        EXPECT_EQ(SectionTexts(doc, "List"), std::vector<std::string>{c.text});
    }
}

TEST(InfReader, MalformedFiles) {
    const struct {
        std::string text;
        DWORD error;
        int line;
    } cases[] = {
        {"k = v\n[A]\n", ERROR_EXPECTED_SECTION_NAME, 1},
        {"; fine\n[A]\nk=v\n[B\nk=v\n", ERROR_BAD_SECTION_NAME_LINE, 4},
        {"[A\n]\n", ERROR_BAD_SECTION_NAME_LINE, 1},
        {"[" + std::string(256, 'x') + "]\n", ERROR_SECTION_NAME_TOO_LONG, 1},
    };
    for (const auto& c : cases) {
        InfDocument doc;
        EXPECT_EQ(doc.Parse(c.text), c.error) << c.text;
        EXPECT_EQ(doc.ErrorLine(), c.line) << c.text;
        EXPECT_EQ(doc.FindSection("A"), -1) << "nothing of a malformed file is kept";
    }
    InfDocument fine;
    EXPECT_EQ(fine.Parse("[" + std::string(255, 'x') + "]\n"), ERROR_SUCCESS);
    EXPECT_EQ(fine.Parse(""), ERROR_SUCCESS);
}

} // namespace
