// The two listing dialects, line by line and as whole replies.
#include "storage/ListingParser.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

// A drive-letter entry line as the instrument lays it out: date, time, size or <DIR>, name at 39.
QByteArray DriveLine(const char* size, const QByteArray& name, const char* date = "12.03.2007",
                     const char* time = "14:25") {
    // The fields add up to 10 + 2 + 5 + 1 + 20 + 1 = 39 characters, so 64 leaves room for the
    // terminator. The name is appended outside the buffer and may have any length.
    char text[64];
    std::snprintf(text, sizeof text, "%-10s  %5s %20s ", date, time, size);
    const QByteArray line(text);
    // A date, time or size wider than its field would push the name off its column. EXPECT is used
    // because ASSERT returns without a value and does not compile in a function that has to return
    // one.
    EXPECT_EQ(line.size(), 39);
    return line + name;
}

// <DIR> stands further left than the right-aligned size field of DriveLine would put it, so the
// line is spelled out. Its padding must keep the name in the same column, and unlike in DriveLine
// nothing here checks that.
QByteArray DirLine(const QByteArray& name) {
    return QByteArray("12.03.2007  09:05    <DIR>             ") + name;
}

struct Parsed {
    QList<ScopeFileEntry> entries;
    bool summary = false;
    bool root = false;
};

Parsed ParseReply(ListingDialect dialect, int flags, const QByteArray& reply) {
    CListingParser parser(dialect, flags);
    Parsed result;
    // A reply that ends in a line feed gives an empty last piece, so without a summary line the
    // parser is handed an empty line at the end.
    for (QByteArray line : reply.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Nothing after the summary line reaches the parser. The NOTME entry in the classic root
        // reply is kept out by this break.
        if (parser.ParseLine(line) == CListingParser::LINE_SUMMARY)
            break;
    }
    result.summary = parser.SummarySeen();
    result.root = parser.IsRootListing();
    result.entries = parser.TakeEntries();
    return result;
}

} // namespace

TEST(ListingParser, DriveLetterLines) {
    const struct {
        QByteArray line;
        bool entry;
        bool directory;
        const char* name;
        // An extension is a suffix of exactly three characters after the last dot: a.b.txt gives
        // txt, while tx and text give none. In v1.2.3 and x.a.. the fourth character from the end
        // is a dot, but the last three hold another one, so these stay without an extension.
        const char* extension;
        int64_t size64;
        const char* date;
    } cases[] = {
        {DriveLine("1'234'567", "REPORT.TXT"), true, false, "REPORT.TXT", "TXT", 1234567, "12.03.2007 14:25"},
        {DirLine("DATA"), true, true, "DATA", "", 0, "12.03.2007 09:05"},
        {DriveLine("0", "empty.bin"), true, false, "empty.bin", "bin", 0, "12.03.2007 14:25"},
        {DriveLine("999", "a.b.txt"), true, false, "a.b.txt", "txt", 999, "12.03.2007 14:25"},
        {DriveLine("1'000", "notes.tx"), true, false, "notes.tx", "", 1000, "12.03.2007 14:25"},
        {DriveLine("1'000", "notes.text"), true, false, "notes.text", "", 1000, "12.03.2007 14:25"},
        {DriveLine("1'000", "v1.2.3"), true, false, "v1.2.3", "", 1000, "12.03.2007 14:25"},
        {DriveLine("1'000", "x.a.."), true, false, "x.a..", "", 1000, "12.03.2007 14:25"},
        {DriveLine("12", "README"), true, false, "README", "", 12, "12.03.2007 14:25"},
        {DriveLine("12", "my trace (old).trc"), true, false, "my trace (old).trc", "trc", 12,
         "12.03.2007 14:25"},
        {DriveLine("12", "it's.txt"), true, false, "it's.txt", "txt", 12, "12.03.2007 14:25"},
        // 2 GiB and more, and the largest size a 64-bit count holds
        {DriveLine("2'147'483'648", "big.dat"), true, false, "big.dat", "dat", 2147483648LL,
         "12.03.2007 14:25"},
        {DriveLine("5'000'000'000", "huge.dat"), true, false, "huge.dat", "dat", 5000000000LL,
         "12.03.2007 14:25"},
        {DriveLine("1234567", "plain.txt"), true, false, "plain.txt", "txt", 1234567, "12.03.2007 14:25"},
        // sizes that are no sizes
        {DriveLine("1''234", "x.txt"), false, false, "", "", 0, ""},
        {DriveLine("12a", "x.txt"), false, false, "", "", 0, ""},
        // header lines that give three tokens but no date and time
        {" Volume Serial Number is 1234-ABCD", false, false, "", "", 0, ""},
        {"               1 File(s)      1'234'567 bytes", false, false, "", "", 0, ""},
        {"2007-03-12  14:25            1'234'567 REPORT.TXT", false, false, "", "", 0, ""},
        // an entry line without a name
        {"12.03.2007  14:25                    1", false, false, "", "", 0, ""},
        {"", false, false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        ScopeFileEntry e;
        bool directory = false;
        const bool entry = CListingParser::ParseDriveLetterLine(c.line, &e, &directory);
        ASSERT_EQ(entry, c.entry) << c.line.constData();
        if (!entry)
            continue;
        EXPECT_EQ(directory, c.directory) << c.line.constData();
        EXPECT_EQ(e.Name, QString::fromLatin1(c.name));
        EXPECT_EQ(e.Extension, QString::fromLatin1(c.extension)) << c.line.constData();
        EXPECT_EQ(e.Size64, c.size64) << c.line.constData();
        // Drive-letter entries carry their size in Size64 alone, even a small one such as 12, and
        // Size stays 0. Classic entries prefer Size and put -1 in the field that is not in use.
        EXPECT_EQ(e.Size, 0);
        EXPECT_EQ(e.DateText, QString::fromLatin1(c.date));
    }
}

// An apostrophe must have digits on both sides. The upper limit is tested one step apart:
// 9223372036854775807 is accepted, and the next number is refused rather than wrapped.
TEST(ListingParser, GroupedSizes) {
    const struct {
        const char* token;
        bool ok;
        int64_t size;
    } cases[] = {
        {"0", true, 0},
        {"999", true, 999},
        {"1'000", true, 1000},
        {"4'294'967'296", true, 4294967296LL},
        {"9'223'372'036'854'775'807", true, std::numeric_limits<int64_t>::max()},
        {"9'223'372'036'854'775'808", false, 0},
        {"1'000'000'000'000'000'000'000", false, 0},
        {"", false, 0},
        {"'123", false, 0},
        {"123'", false, 0},
        {"1,000", false, 0},
        {"-5", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -7, so a parser that returned true without storing a value would show,
        // even for the token 0.
        int64_t size = -7;
        EXPECT_EQ(CListingParser::ParseGroupedSize(c.token, &size), c.ok) << c.token;
        if (c.ok)
            EXPECT_EQ(size, c.size) << c.token;
    }
}

TEST(ListingParser, ClassicLines) {
    const struct {
        const char* line;
        // In a root listing the line is read for name and extension alone. The same SC1 line gives
        // 12345 and a date without this flag, but -1 and an empty date with it.
        bool root;
        bool entry;
        const char* name;
        // The name fills columns 0 to 7, the extension 9 to 11, and the size starts at 13. README
        // has blanks in the extension columns, so its name gets no dot.
        const char* extension;
        int32_t size;
        int64_t size64;
        const char* date;
    } cases[] = {
        {"SC1      TRC 12345 12.03.2007 14:25:00", false, true, "SC1.TRC", "TRC", 12345, -1,
         "12.03.2007 14:25:00"},
        {"SC1      TRC 12345 12.03.2007 14:25:00", true, true, "SC1.TRC", "TRC", -1, -1, ""},
        {"VELMAR_1 DIR", true, true, "VELMAR_1.DIR", "DIR", -1, -1, ""},
        {"README       80 01.01.2001 00:00:00", false, true, "README", "", 80, -1, "01.01.2001 00:00:00"},
        {"P1       PNL 0 12.03.2007 14:26:10", false, true, "P1.PNL", "PNL", 0, -1, "12.03.2007 14:26:10"},
        // sizes past the 32-bit field go to Size64
        {"BIG      DAT 2147483647 12.03.2007 14:25:00", false, true, "BIG.DAT", "DAT", 2147483647, -1,
         "12.03.2007 14:25:00"},
        {"BIG      DAT 3000000000 12.03.2007 14:25:00", false, true, "BIG.DAT", "DAT", -1, 3000000000LL,
         "12.03.2007 14:25:00"},
        // short and malformed lines are no entries and read nothing beyond their end
        {"SC1      TR", false, false, "", "", 0, 0, ""},
        {"SC1", true, true, "SC1", "", -1, -1, ""},
        {"SC1      TRC x 12.03.2007 14:25:00", false, false, "", "", 0, 0, ""},
        {"SC1      TRC -5 12.03.2007 14:25:00", false, false, "", "", 0, 0, ""},
        {"SC1      TRC 12345", false, false, "", "", 0, 0, ""},
        {"        ", false, false, "", "", 0, 0, ""},
        {"", true, false, "", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        ScopeFileEntry e;
        const bool entry = CListingParser::ParseClassicLine(c.line, c.root, &e);
        ASSERT_EQ(entry, c.entry) << c.line;
        if (!entry)
            continue;
        EXPECT_EQ(e.Name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(e.Extension, QString::fromLatin1(c.extension)) << c.line;
        EXPECT_EQ(e.Size, c.size) << c.line;
        EXPECT_EQ(e.Size64, c.size64) << c.line;
        EXPECT_EQ(e.DateText, QString::fromLatin1(c.date)) << c.line;
    }
}

TEST(ListingParser, DriveLetterRepliesAndFlags) {
    // The quotation marks that open the first line and close the last belong to the reply. Two
    // file names borrow the wording of a summary line and of a root header; if the first were
    // taken for a summary, reading would stop before the second.
    const QByteArray reply = "\" Volume in drive C is SYSTEM\r\n"
                             " Volume Serial Number is 1234-ABCD\r\n"
                             "\r\n"
                             " Directory of C:\\DATA\r\n"
                             "\r\n" +
                             DirLine(".") + "\r\n" + DirLine("..") + "\r\n" + DirLine("SUB") + "\r\n" +
                             DriveLine("1'234'567", "REPORT.TXT") + "\r\n" +
                             DriveLine("7", "Old Directories and File(s) .log") + "\r\n" +
                             DriveLine("7", "Root Directory of nothing") + "\r\n" +
                             "               2 File(s)      1'234'574 bytes\r\n"
                             "               3 Dir(s)  10'000'000'000 bytes free\"\r\n";
    const struct {
        int flags;
        // The names come in reply order. The entries . and .. are in none of the three rows, so
        // they are dropped whatever the flags.
        QStringList names;
    } cases[] = {
        {LISTING_DIRECTORIES, {"SUB"}},
        {LISTING_FILES, {"REPORT.TXT", "Old Directories and File(s) .log", "Root Directory of nothing"}},
        {LISTING_ALL, {"SUB", "REPORT.TXT", "Old Directories and File(s) .log", "Root Directory of nothing"}},
    };
    for (const auto& c : cases) {
        const Parsed p = ParseReply(ListingDialect::DriveLetter, c.flags, reply);
        QStringList names;
        for (const ScopeFileEntry& e : p.entries)
            names << e.Name;
        EXPECT_EQ(names, c.names) << c.flags;
        EXPECT_TRUE(p.summary);
        // Neither the header for C:\DATA nor the file called Root Directory of nothing may mark
        // the listing as a root.
        EXPECT_FALSE(p.root);
    }
    EXPECT_TRUE(
        ParseReply(ListingDialect::DriveLetter, LISTING_ALL, " Directory of C:\\\r\n 0 File(s) 0 bytes\r\n")
            .root);
}

TEST(ListingParser, ClassicReplies) {
    const Parsed root = ParseReply(ListingDialect::Classic, LISTING_ALL,
                                   "Root Directory of CARD\r\n"
                                   "VELMAR_1 DIR\r\n"
                                   "VELMAR_2 DIR\r\n"
                                   "       2 Directories\r\n"
                                   "NOTME    DIR\r\n");
    ASSERT_EQ(root.entries.size(), 2);
    EXPECT_TRUE(root.root);
    EXPECT_TRUE(root.summary);
    EXPECT_EQ(root.entries[1], (ScopeFileEntry{"VELMAR_2.DIR", "DIR", -1, -1, ""}));

    const Parsed dir = ParseReply(ListingDialect::Classic, LISTING_DIRECTORIES,
                                  "Directory VELMAR_1.DIR of CARD\r\n"
                                  "\r\n"
                                  "SC1      TRC 12345 12.03.2007 14:25:00\r\n"
                                  "P1       PNL 2048 12.03.2007 14:26:10\r\n"
                                  "       2 File(s) 14393 bytes\r\n");
    // This header names a directory, so the lines after it are read with size and date. Taken for
    // a root, the same lines would give -1 and no date.
    EXPECT_FALSE(dir.root);
    EXPECT_TRUE(dir.summary);
    // classic listings keep every entry, whatever the flags
    ASSERT_EQ(dir.entries.size(), 2);
    EXPECT_EQ(dir.entries[0], (ScopeFileEntry{"SC1.TRC", "TRC", 12345, -1, "12.03.2007 14:25:00"}));
    EXPECT_EQ(dir.entries[1], (ScopeFileEntry{"P1.PNL", "PNL", 2048, -1, "12.03.2007 14:26:10"}));

    // A missing summary is how a caller can tell that a listing was cut short, since the lines
    // before it look the same as in a whole one.
    EXPECT_FALSE(
        ParseReply(ListingDialect::Classic, LISTING_ALL, "Root Directory of CARD\r\nVELMAR_1 DIR\r\n")
            .summary);
}
