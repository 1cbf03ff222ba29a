// The firmware server's listing: MLSD rendered as listing lines, and sizes read back out of them.
#include "FirmwareTestSupport.h"

#include "firmware/FirmwareListing.h"

namespace {

// The rows fix two separate results: size is -1 when no line matches or the number cannot be used,
// and lines counts the matching lines either way. So 2,147,483,648 gives one match and still -1,
// while a matching line without any digits gives 0.
TEST(FirmwareListing, SizeScan) {
    // The first two blanks end the date and the time; from there the digits up to the link are
    // joined, so the padding and the commas drop out and 1457000 is left.
    const QString line =
        "09/14/2009 10:32AM      1,457,000 <A HREF=\"/qvdsofirmware/yc123.fla\">yc123.fla</A>";
    // Three names that contain "a.fla": the name itself, one that ends in it and one that begins
    // with it. Only the first may match.
    const QString aLine = "01/01/2009 00:00 1,000 <A HREF=\"/qvdsofirmware/a.fla\">a.fla</A>";
    const QString baLine = "01/01/2009 00:00 2,000 <A HREF=\"/qvdsofirmware/ba.fla\">ba.fla</A>";
    const QString oldLine = "01/01/2009 00:00 3,000 <A HREF=\"/qvdsofirmware/a.fla.old\">a.fla.old</A>";
    const QString crlf = "\r\n";
    const struct {
        const char* what;
        QString listing;
        const char* name;
        int size;
        int matches;
    } cases[] = {
        {"the layout of the listing", line, "yc123.fla", 1457000, 1},
        {"any case", line, "YC123.FLA", 1457000, 1},
        {"a tail of another name", baLine + crlf + oldLine, "a.fla", -1, 0},
        {"the name itself among its tails and heads", baLine + crlf + aLine + crlf + oldLine, "a.fla", 1000,
         1},
        {"a head of the name", aLine, "a.fl", -1, 0},
        {"the last of two matches", aLine + crlf + QString(aLine).replace("1,000", "7,777"), "a.fla", 7777,
         2},
        {"without a link's quote", "x y 12 /folder/a.fla", "a.fla", 12, 1},
        {"digits only up to the link", "date time 1 2 3 <a href=\"/f/n9\">n9</a>", "n9", 123, 1},
        {"no digits", "date time <a href=\"/f/n\">", "n", 0, 1},
        {"too large for an int", "date time 2,147,483,648 <a href=\"/f/big\">", "big", -1, 1},
        {"the largest int", "date time 2,147,483,647 <a href=\"/f/big\">", "big", 2147483647, 1},
        {"a later line too large", "d t 5 /f/n" + crlf + "d t 99999999999 /f/n", "n", -1, 2},
        {"no second blank", "date<a href=\"/f/n\">", "n", -1, 1},
        {"no name at all", line, "", -1, 0},
        {"an empty listing", "", "yc123.fla", -1, 0},
    };
    for (const auto& c : cases) {
        const ListingMatch match = ScanListingForSize(c.listing, c.name);
        EXPECT_EQ(match.size, c.size) << c.what;
        EXPECT_EQ(match.lines.size(), c.matches) << c.what;
    }
}

// Of the nine rows, four come out. The two folder rows, the two names holding a quote or an angle
// bracket and the row without facts are dropped. Facts may come in any order and any case.
TEST(FirmwareListing, RendersTheFilesOfAnMlsdListing) {
    const QByteArray mlsd = "type=cdir;modify=20240101000000; .\r\n"
                            "type=dir;modify=20240101000000; sub\r\n"
                            "modify=20240305143000;perm=r;size=1457000;type=file;unique=1; YC123.fla\r\n"
                            "type=file;size=99; small 99.bin\r\n"
                            "Type=File;Size=12345678901; huge.bin\r\n"
                            "type=file;size=5; bad\"name.fla\r\n"
                            "type=file;size=5; <script>\r\n"
                            "type=file;size=x; odd.fla\n"
                            "no facts here\r\n";
    // The time 20240305143000 loses its seconds. A row without a time gets dashes of the same
    // shape, which keeps the two blanks that the size scan counts past. An unreadable size=x is
    // left empty, so two blanks meet there.
    EXPECT_EQ(RenderListing(mlsd, "qvdsofirmware"),
              "03/05/2024 14:30 1,457,000 <A HREF=\"/qvdsofirmware/YC123.fla\">YC123.fla</A>\r\n"
              "--/--/---- --:-- 99 <A HREF=\"/qvdsofirmware/small 99.bin\">small 99.bin</A>\r\n"
              "--/--/---- --:-- 12,345,678,901 <A HREF=\"/qvdsofirmware/huge.bin\">huge.bin</A>\r\n"
              "--/--/---- --:--  <A HREF=\"/qvdsofirmware/odd.fla\">odd.fla</A>");
    const QString listing = RenderListing(mlsd, "qvdsofirmware");
    // The rendered text is read back by the scan, so both must agree on the layout. The 99 in
    // "small 99.bin" adds no digits because it stands behind the link, and 12,345,678,901 does not
    // fit an int.
    EXPECT_EQ(ScanListingForSize(listing, "yc123.fla").size, 1457000);
    EXPECT_EQ(ScanListingForSize(listing, "small 99.bin").size, 99);
    EXPECT_EQ(ScanListingForSize(listing, "huge.bin").size, -1);
    EXPECT_EQ(ScanListingForSize(listing, "sub").size, -1);
    EXPECT_EQ(ScanListingForSize(listing, "odd.fla").size, 0);
}

} // namespace
