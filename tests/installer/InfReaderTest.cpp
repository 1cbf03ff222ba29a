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

// Large files read as small ones do: every section found by its name, every reference by its string
// (the first line of a key wins), and a line of very many fields kept field by field.
TEST(InfReader, LargeFiles) {
    constexpr int kSections = 20000;
    std::string text = "[Strings]\nS0 = \"first\"\ns0 = \"second\"\n";
    for (int i = 0; i < kSections; ++i)
        text += "[Install_" + std::to_string(i) + "]\nAddReg = %S" + std::to_string(i) + "%, reg\n";
    for (int i = 1; i < kSections; ++i)
        text += "[Strings]\nS" + std::to_string(i) + " = \"value " + std::to_string(i) + "\"\n";
    text += "[INSTALL_0]\nlast = %unknown%\n";
    InfDocument doc;
    ASSERT_EQ(doc.Parse(text), ERROR_SUCCESS);
    EXPECT_EQ(doc.SectionNames().size(), size_t(kSections) + 1);
    EXPECT_EQ(SectionTexts(doc, "install_0"), (std::vector<std::string>{"first,reg", "%unknown%"}));
    EXPECT_EQ(SectionTexts(doc, "Install_12345"), std::vector<std::string>{"value 12345,reg"});
    EXPECT_EQ(SectionTexts(doc, "Install_19999"), std::vector<std::string>{"value 19999,reg"});

    std::string many;
    for (int i = 0; i < 500000; ++i)
        many += i % 1000 ? "a," : "%S1%,";
    ASSERT_EQ(doc.Parse("[Strings]\nS1 = x\n[L]\nk = " + many + "\n"), ERROR_SUCCESS);
    const int s = doc.FindSection("L");
    ASSERT_EQ(doc.FieldCount(s, 0), 500001); // the trailing comma leaves an empty last field
    EXPECT_EQ(doc.Field(s, 0, 1000), "x");
    EXPECT_EQ(doc.Field(s, 0, 1001), "a");
    EXPECT_EQ(doc.Field(s, 0, 500000), "");
    std::string expected = many;
    for (size_t at = expected.find("%S1%"); at != std::string::npos; at = expected.find("%S1%", at))
        expected.replace(at, 4, "x");
    EXPECT_EQ(doc.LineText(s, 0), expected);
}

} // namespace
