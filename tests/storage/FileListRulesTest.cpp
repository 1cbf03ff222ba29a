// The mass-storage window's rules without widgets: size texts both ways (2 GB and more included), the
// type tables of both dialects, the View/Open texts, the date key, the tree items' kinds and paths,
// the editor's line ends and who may execute an AutoExec file.
#include "QtPrinters.h"

#include "comm/NetworkDevice.h"
#include "storage/FileListRules.h"
#include "storage/ScopeFileEntry.h"

#include <gtest/gtest.h>

namespace {

// Each row runs both ways: n formatted with the separator must give the text, and parsing that
// text must give n back.
TEST(FileListRules, SizeTextsWithEachSeparator) {
    struct Case {
        uint32_t n;
        QChar separator;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u',', u"0"},
        {999, u',', u"999"},
        {1000, u',', u"1,000"},
        {1234567, u',', u"1,234,567"},
        {1234567, u'.', u"1.234.567"},
        {1234567, u'\'', u"1'234'567"},
        {1002003, u'\u202F', u"1\u202F002\u202F003"}, // a separator of several UTF-8 bytes
        {4294967295u, u',', u"4,294,967,295"},
    };
    for (const Case& c : cases) {
        const QString text = FormatSizeText(c.n, c.separator);
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.n;
        // The parser is not told which separator was used, so it has to skip all of these itself:
        // "1.234.567" must read as 1234567, not as a decimal fraction.
        EXPECT_EQ(ParseSizeText(text), c.n) << text.toStdString();
    }
}

TEST(FileListRules, SixtyFourBitSizesReadBackWithoutOverflow) {
    EXPECT_EQ(FormatSizeText64(0), "0");
    EXPECT_EQ(FormatSizeText64(999), "999");
    EXPECT_EQ(FormatSizeText64(1234567), "1'234'567");
    // These values sit just past the signed and the unsigned 32-bit range, well above both, and at
    // the 64-bit maximum, so a narrower step in either direction would change at least one of
    // them.
    for (uint64_t n : {uint64_t(2147483648ULL), uint64_t(4294967296ULL), uint64_t(40000000000ULL),
                       uint64_t(18446744073709551615ULL)})
        EXPECT_EQ(ParseSizeText(FormatSizeText64(n)), n) << n;
    // Sorting compares these: 3 GB must stay above 2 GB and above 1 MB.
    EXPECT_GT(ParseSizeText("3'000'000'000"), ParseSizeText("2'147'483'648"));
    // Cut to signed 32 bits, 2'147'483'648 would turn into -2147483648 and sort below 1 MB. The
    // check above would miss that, since 3'000'000'000 would become -1294967296 and still be the
    // larger one.
    EXPECT_GT(ParseSizeText("2'147'483'648"), ParseSizeText("1'048'576"));
    EXPECT_EQ(ParseSizeText(""), 0u);
    // The largest 64-bit size takes 20 digits and 6 separators, 26 characters. 28 nines cannot
    // fit, so the result is 0 instead of a wrapped number; a caller cannot tell this, or an empty
    // text, from a real size of 0.
    EXPECT_EQ(ParseSizeText(QString(28, QLatin1Char('9'))), 0u); // longer than any 64-bit size text
}

TEST(FileListRules, SizeColumnFollowsTheDialect) {
    ScopeFileEntry drive;
    drive.Size = 0; // drive-letter listings leave it 0
    drive.Size64 = 5000000000LL;
    // This family takes Size64 and groups with apostrophes, although a comma is passed in.
    EXPECT_EQ(EntrySizeText(drive, FAMILY_KIVO, u','), "5'000'000'000");
    ScopeFileEntry classic;
    classic.Size = 12345;
    // With -1 in Size64 the text can only come from Size, and here the separator passed in is
    // used.
    classic.Size64 = -1;
    EXPECT_EQ(EntrySizeText(classic, FAMILY_CLASSIC, u','), "12,345");
    ScopeFileEntry big;
    // A Size of -1 sends the classic family to Size64, still with the caller's separator.
    big.Size = -1;
    big.Size64 = 3000000000LL;
    EXPECT_EQ(EntrySizeText(big, FAMILY_CLASSIC, u','), "3,000,000,000");
}

// The same extension can differ by family: TRC has its own icon and text for FAMILY_KIVO but falls
// back to icon 39 for FAMILY_CLASSIC, and PNL does the reverse. Case does not matter, as "txt" and
// "yss" show.
TEST(FileListRules, TypeTables) {
    struct Case {
        int family;
        const char* extension;
        int icon;
        const char* text;
        // Set in the rows where an extension has no text of its own; an empty extension has no
        // text either, but leaves it false.
        bool askShell;
    };
    const Case cases[] = {
        {FAMILY_CLASSIC, "", 39, "", false},
        {FAMILY_CLASSIC, "txt", 22, "ASCII text", false},
        {FAMILY_CLASSIC, "PNL", 37, "DSO panel", false},
        {FAMILY_CLASSIC, "GIF", 35, "GIF bitmap", false},
        {FAMILY_CLASSIC, "DSO", 20, "Autoexec", false},
        {FAMILY_CLASSIC, "001", 36, "Trace", false},
        {FAMILY_CLASSIC, "TRC", 39, "", true},
        {FAMILY_CLASSIC, "YSS", 39, "", true},
        {FAMILY_KIVO, "TRC", 36, "Velmar trace", false},
        {FAMILY_KIVO, "yss", 17, "Scope setup", false},
        {FAMILY_KIVO, "PNL", 39, "", true},
        {FAMILY_KIVO, "001", 39, "", true},
        {FAMILY_KIVO, "MSK", 38, "Mask", false},
    };
    for (const Case& c : cases) {
        const FileType type = FileTypeOf(c.family, QString::fromLatin1(c.extension));
        EXPECT_EQ(type.icon, c.icon) << c.family << c.extension;
        EXPECT_EQ(type.text, QString::fromLatin1(c.text)) << c.family << c.extension;
        EXPECT_EQ(type.askShell, c.askShell) << c.family << c.extension;
    }
}

TEST(FileListRules, ViewOpenTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"P1.PNL", "Recall to scope"},
        {"A.txt", "View text"},
        {"S.BMP", "BMP View image"},
        {"S.TIF", "TIFF View image"},
        {"AUTO.DSO", "View or Edit or Execute..."},
        {"T.TPL", "View text"},
        {"SC1.001", "Recall to scope"},
        {"REPORT.PDF", "View/Open in PC"},
        {"report.v2.txt", "View/Open in PC"}, // the text behind the first dot
        {"NODOT", ""},
        {".hidden", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(ViewOpenMenuText(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;
    // Everything behind the first dot counts, so "report.v2.txt" above yields "v2.txt" and misses
    // the text type.
    EXPECT_EQ(ViewOpenExtension("a.b.c"), "b.c");
    // Without a dot the whole name comes back, so a non-empty result does not prove there is an
    // extension.
    EXPECT_EQ(ViewOpenExtension("NODOT"), "NODOT");
}

TEST(FileListRules, DateKeyOrdersByTime) {
    // Year, month and day are put in front of the time, so comparing keys as plain strings gives
    // time order. As raw text, 01.01.2000 would sort before 31.12.1999.
    EXPECT_EQ(DateSortKey("31.12.1999 23:59:00"), "1999123123:59:00");
    EXPECT_LT(DateSortKey("31.12.1999 23:59:00"), DateSortKey("01.01.2000 00:00:00"));
    EXPECT_LT(DateSortKey("05.03.2026 09:00:00"), DateSortKey("05.03.2026 10:00:00"));
    // An empty date still gets a key, and its leading zeros sort it before the dated keys above.
    EXPECT_EQ(DateSortKey(""), "000000");
}

TEST(FileListRules, ItemKindsFromPlaceAndText) {
    struct Case {
        // Place is judged along with the text: no parent makes the root, and parentIsRoot
        // separates a medium from a directory further down.
        bool parent, parentIsRoot;
        const char* text;
        int family;
        FileTreeItemKind kind;
    };
    const Case cases[] = {
        {false, false, "My DSO:", FAMILY_CLASSIC, ITEM_ROOT},
        {true, true, "memory card", FAMILY_CLASSIC, ITEM_MEDIUM},
        {true, true, "Hard Disk", FAMILY_CLASSIC, ITEM_MEDIUM},
        {true, false, "VELMAR_1.DIR", FAMILY_CLASSIC, ITEM_DIRECTORY_FILE},
        {true, false, "VELMAR_2.DIR", FAMILY_CLASSIC, ITEM_DIRECTORY},
        {true, true, "Local Disk (C:)", FAMILY_KIVO, ITEM_MEDIUM},
        {true, true, "Data (old) (D:)", FAMILY_KIVO, ITEM_MEDIUM},
        {true, true, "data on srv (F:)", FAMILY_KIVO, ITEM_MEDIUM},
        // A directory whose name ends like a drive is still a directory below its drive.
        {true, false, "copy of (C:)", FAMILY_KIVO, ITEM_DIRECTORY},
        {true, false, "DATA", FAMILY_KIVO, ITEM_DIRECTORY},
        {true, false, "Memory Card", FAMILY_KIVO, ITEM_DIRECTORY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemKindOf(true, c.parent, c.parentIsRoot, QString::fromLatin1(c.text), c.family), c.kind)
            << c.text;
    // The first argument false means there is no item, and the result is ITEM_NONE.
    EXPECT_EQ(ItemKindOf(false, false, false, QString(), FAMILY_KIVO), ITEM_NONE);
    EXPECT_EQ(DirectoryPathOf({}), "\\");
    // Each name is followed by a backslash, so a path both starts and ends with one, and no names
    // at all leave the single backslash.
    EXPECT_EQ(DirectoryPathOf({"DATA", "SUB"}), "\\DATA\\SUB\\");
}

TEST(FileListRules, LineEndsBecomeCrLf) {
    // Either order of CR and LF counts as one line end, read from the left: in "a\n\r\nb" the
    // first two bytes after the a are one end and the last \n is another. A zero byte cuts the
    // text there, which is why that row passes its length, and bytes such as E9 pass unchanged.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"a\n\r\nb", "a\r\n\r\nb"},
        {"last\n", "last\r\n"},
        {"last\r", "last\r\n"},
        {QByteArray("ab\0cd\n", 6), "ab"},
        {"\xE9t\xE9\n", "\xE9t\xE9\r\n"},
    };
    for (const auto& [in, out] : cases) {
        QByteArray bytes = in;
        // The bytes are changed in place, so a copy is passed and the input stays available for
        // the failure message.
        NormalizeLineEnds(bytes);
        EXPECT_EQ(bytes, out) << in.toHex().constData();
    }
}

TEST(FileListRules, AutoExecRules) {
    struct Case {
        int version;
        const char* options;
        BOOL allowed;
    };
    // Version 0 and versions from 80600 up need no option; 80599 is the last one that does. Below
    // that MC0 or MT0 opens the way, also within a longer list, while PMSK alone does not.
    const Case cases[] = {
        {0, "", TRUE},          {80600, "", TRUE},         {90000, "", TRUE},
        {80500, "", FALSE},     {80500, "MC0,PMSK", TRUE}, {80500, "MT0", TRUE},
        {80400, "PMSK", FALSE}, {80599, "PMSK", FALSE},
    };
    for (const Case& c : cases) {
        // A fresh device for each row keeps one row's version and options from reaching the next.
        CNetworkDevice device(BUS_NET, "127.0.0.1", QString());
        device.FirmwareVersionNumber = c.version;
        device.Options = QString::fromLatin1(c.options);
        EXPECT_EQ(ExecuteAllowed(device), c.allowed) << c.version << c.options;
    }
}

} // namespace
