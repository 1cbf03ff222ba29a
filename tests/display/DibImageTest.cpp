// CDibImage: loading and the header fields, the palette, hostile images, the QImage it hands out and
// its painting, with QImage's own BMP reader as the independent decoder.
#include "BmpFixtures.h"

#include "display/DibImage.h"
#include "display/DisplayImageSteps.h"
#include "framework/Clipboard.h"
#include "support/ScriptedPrompter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

using namespace fixtures;

namespace {

// A BMP file with a 12-byte core header: 16-bit width and height, 3-byte colour entries.
QByteArray CoreHeaderImage(int width, int height, int bits) {
    // A core header has no field for the colours used, so the table has the full 2^bits entries;
    // above 8 bits there is no table.
    const int colors = bits <= 8 ? 1 << bits : 0;
    const int stride = RowBytes(width, bits);
    // The three parts are the file header, the core header and the table. With 8 bits that gives
    // 14 + 12 + 768 = 794 bytes.
    QByteArray bmp(14 + 12 + 3 * colors, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The rows are not appended yet, so the size at this point is the offset where the pixels
    // begin.
    Put32(bmp, 10, uint32_t(bmp.size()));
    Put32(bmp, 14, 12);
    Put16(bmp, 18, width);
    Put16(bmp, 20, height);
    Put16(bmp, 22, 1);
    Put16(bmp, 24, bits);
    // Each channel follows its own formula, so swapped channels or a wrong entry size show up.
    // Entry 1 is blue 3, green 254, red 8.
    for (int i = 0; i < colors; ++i) {
        bmp[26 + 3 * i] = char(i * 3);     // blue
        bmp[27 + 3 * i] = char(255 - i);   // green
        bmp[28 + 3 * i] = char(i * 7 + 1); // red
    }
    // The bytes run on through the row padding as well. The expected picture comes from the
    // oracle, so the pattern needs no meaning of its own.
    QByteArray rows(stride * height, '\0');
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = char((i * 13) % 256);
    bmp += rows;
    Put32(bmp, 2, uint32_t(bmp.size()));
    return bmp;
}

// Every pixel of ours against the oracle, as colours.
void ExpectSameImage(const QImage& ours, const QImage& oracle, const char* what) {
    // The oracle is checked first, because two images that both failed to load would have equal
    // sizes and no differing pixel. A fatal failure leaves this helper only; the calling test goes
    // on.
    ASSERT_FALSE(oracle.isNull()) << what;
    ASSERT_FALSE(ours.isNull()) << what;
    ASSERT_EQ(ours.size(), oracle.size()) << what;
    // Differences are counted and reported once per image, since a wrong 640 x 480 picture could
    // otherwise give 307200 messages. The mask leaves the alpha byte out of the comparison.
    int wrong = 0;
    for (int y = 0; y < oracle.height(); ++y)
        for (int x = 0; x < oracle.width(); ++x)
            wrong += (ours.pixel(x, y) & 0xFFFFFF) != (oracle.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << what;
}

TEST(DibImage, ReadsTheHeaderFieldsOfEachKind) {
    const QByteArray eight = Uncompressed(10, 3, 8, [](int x, int y) { return uint32_t(x + y); });
    // Here the table has just 16 entries and the header says so, which moves the pixels forward to
    // 40 + 64 = 104. The file size and image size fields stay zero, and the image must load all
    // the same.
    QByteArray sixteenColours = Header(5, 2, 8, 0, Palette(16), 16) + QByteArray(RowBytes(5, 8) * 2, '\x05');
    const QByteArray deep = Uncompressed(7, 2, 24, [](int x, int y) { return uint32_t(0x010203 * x + y); });
    const QByteArray core = CoreHeaderImage(9, 4, 8);
    // The last number is where the pixels start in the packed image, which begins after the
    // 14-byte file header. For the core header that is 12 + 768 = 780.
    const struct {
        const char* name;
        const QByteArray* bmp;
        int width, height, bits, colors, header, bitsOffset;
        bool palette;
    } cases[] = {
        {"8-bit, colours used 0", &eight, 10, 3, 8, 256, 40, 40 + 256 * 4, true},
        {"8-bit, colours used 16", &sixteenColours, 5, 2, 8, 16, 40, 40 + 16 * 4, true},
        {"24-bit", &deep, 7, 2, 24, 1 << 24, 40, 40, false},
        {"core header", &core, 9, 4, 8, 256, 12, 12 + 256 * 3, true},
    };
    for (const auto& c : cases) {
        CDibImage dib;
        ASSERT_EQ(dib.Load(*c.bmp), TRUE)
            << c.name << ": " << qPrintable(CDibImage::CheckPackedDib(c.bmp->mid(14)));
        EXPECT_EQ(dib.IsValid(), TRUE);
        EXPECT_EQ(dib.Width(), c.width) << c.name;
        EXPECT_EQ(dib.Height(), c.height) << c.name;
        EXPECT_EQ(dib.BitCount(), c.bits) << c.name;
        EXPECT_EQ(dib.NumColors(), c.colors) << c.name;
        EXPECT_EQ(dib.HeaderSize(), c.header) << c.name;
        // The distance between two pointers into the same packed image gives the offset, wherever
        // the buffer lies in memory.
        EXPECT_EQ(dib.Bits() - reinterpret_cast<const uchar*>(dib.PackedDib().constData()), c.bitsOffset)
            << c.name;
        // A 24-bit image reports 1 << 24 colours but has no table, so the palette pointer is null
        // and must not be followed.
        EXPECT_EQ(dib.GetPalette() != nullptr, c.palette) << c.name;
        if (c.palette) {
            EXPECT_EQ(dib.GetPaletteBuffer()->palVersion, 0x300);
            EXPECT_EQ(dib.GetPaletteBuffer()->palNumEntries, c.colors);
            EXPECT_EQ(dib.GetPalette()->NumEntries(), c.colors);
            EXPECT_EQ(dib.GetPaletteBuffer()->palPalEntry[1].peFlags, PC_NOCOLLAPSE);
        }
    }
}

// A checked screen image loads exactly as its bytes do, without a second check of its header.
TEST(DibImage, ACheckedScreenImageLoadsAsItsBytesDo) {
    // The image is taken by value, so the same source can be used again for several cases. Offset
    // 46 in the file is the header's count of colours used.
    auto withColoursUsed = [](QByteArray bmp, uint32_t used) {
        Put32(bmp, 46, used);
        return bmp;
    };
    const QByteArray eight = Uncompressed(10, 3, 8, [](int x, int y) { return uint32_t(x + y); });
    const QByteArray four = Uncompressed(5, 2, 4, [](int x, int) { return uint32_t(x); });
    // Some of these pass the screen check but are refused by CDibImage, such as the one with 17
    // colours at 4 bits. For those the two ways of loading must agree on the refusal too.
    const struct {
        const char* name;
        QByteArray bmp;
    } cases[] = {
        {"8-bit", eight},
        {"8-bit, colours used 16", withColoursUsed(eight, 16)},
        {"8-bit, colours used 300", withColoursUsed(eight, 300)},
        {"4-bit, colours used 17", withColoursUsed(four, 17)},
        {"1-bit", Uncompressed(9, 2, 1, [](int x, int) { return uint32_t(x & 1); })},
        {"24-bit, colours used 5",
         withColoursUsed(Uncompressed(3, 2, 24, [](int x, int) { return 0x10u * x; }), 5)},
        {"RLE8", Rle8(8, 4, MixedPixels(8, 4, 9))},
    };
    for (const auto& c : cases) {
        const ScreenImage image = ScreenImage::FromBmp(c.bmp).image;
        ASSERT_FALSE(image.IsEmpty()) << c.name;
        CDibImage fromBytes, fromImage;
        const BOOL bytesLoaded = fromBytes.Load(c.bmp);
        // The counter is read after the load from bytes, so that a check made by that load is not
        // put down to the load from the image.
        const int64_t checks = Bmp::ChecksMade();
        EXPECT_EQ(fromImage.Load(image), bytesLoaded) << c.name;
        EXPECT_EQ(Bmp::ChecksMade(), checks) << c.name << ": the image was checked again";
        EXPECT_EQ(fromImage.PackedDib(), fromBytes.PackedDib()) << c.name;
        EXPECT_EQ(fromImage.NumColors(), fromBytes.NumColors()) << c.name;
        // Each object has its own buffer, so offsets are compared and not addresses.
        EXPECT_EQ(fromImage.Bits() - reinterpret_cast<const uchar*>(fromImage.PackedDib().constData()),
                  fromBytes.Bits() - reinterpret_cast<const uchar*>(fromBytes.PackedDib().constData()))
            << c.name;
        // A missing palette is turned into an empty list, so cases without one can be compared
        // without following a null pointer.
        EXPECT_EQ(fromImage.GetPalette() ? fromImage.GetPalette()->Colors() : QList<uint32_t>(),
                  fromBytes.GetPalette() ? fromBytes.GetPalette()->Colors() : QList<uint32_t>())
            << c.name;
    }
    // The full object refuses a checked image just as it refuses bytes, and keeps its width of 10
    // instead of taking the 5 of the new one.
    CDibImage full;
    ASSERT_EQ(full.Load(eight), TRUE);
    EXPECT_EQ(full.Load(ScreenImage::FromBmp(four).image), FALSE) << "a second load is refused";
    EXPECT_EQ(full.Width(), 10);
    CDibImage none;
    EXPECT_EQ(none.Load(ScreenImage()), FALSE);
}

TEST(DibImage, PaletteEntriesComeFromTheColourTable) {
    // 4-byte entries behind a 40-byte header, 3-byte entries behind a core header.
    const QByteArray info = Uncompressed(4, 1, 8, [](int x, int) { return uint32_t(x); });
    CDibImage a;
    ASSERT_EQ(a.Load(info), TRUE);
    const QList<uint32_t> table = Palette(256);
    // The table holds 0x00RRGGBB and the palette adds full alpha. Entry 1 is red 37, green 108 and
    // blue 254, so the expected colour is 0xFF256CFE.
    for (int i : {0, 1, 128, 255})
        EXPECT_EQ(a.GetPalette()->Color(i), 0xFF000000u | table[i]) << i;

    const QByteArray core = CoreHeaderImage(4, 1, 8);
    CDibImage b;
    ASSERT_EQ(b.Load(core), TRUE);
    // Entry 200 checks the wrap to one byte: blue is 600 mod 256 = 88, green 55 and red 1401 mod
    // 256 = 121.
    for (int i : {0, 1, 200}) {
        const DibPaletteEntry& e = b.GetPaletteBuffer()->palPalEntry[i];
        EXPECT_EQ(e.peBlue, uint8_t(i * 3)) << i;
        EXPECT_EQ(e.peGreen, uint8_t(255 - i)) << i;
        EXPECT_EQ(e.peRed, uint8_t(i * 7 + 1)) << i;
    }
}

TEST(DibImage, EmptyImagesGiveNeutralValues) {
    CDibImage dib;
    EXPECT_EQ(dib.IsValid(), FALSE);
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.Height(), 0);
    // An empty object gives -1 for the bit count and the colours but 0 for width and height, so a
    // caller has to test for both kinds of value.
    EXPECT_EQ(dib.BitCount(), -1);
    EXPECT_EQ(dib.NumColors(), -1);
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.GetPalette(), nullptr);
    EXPECT_TRUE(dib.ToQImage().isNull());
    EXPECT_TRUE(dib.ToBmpFile().isEmpty());
    // The painter has a real canvas, so the result 0 comes from the missing image and not from a
    // painter that cannot draw.
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_EQ(dib.Paint(&painter, QRect(0, 0, 4, 4), QRect(0, 0, 4, 4), COLORONCOLOR), 0);
}

TEST(DibImage, LoadIsRefusedWhenFullAndWorksAgainAfterFree) {
    // The two images differ in size and depth, so width and colour count tell which one the object
    // holds.
    const QByteArray first = Uncompressed(3, 2, 8, [](int, int) { return 1u; });
    const QByteArray second = Uncompressed(6, 5, 1, [](int x, int) { return uint32_t(x & 1); });
    CDibImage dib;
    ASSERT_EQ(dib.Load(first), TRUE);
    EXPECT_EQ(dib.Load(second), FALSE);
    EXPECT_EQ(dib.Width(), 3) << "the first image stays";
    EXPECT_EQ(dib.NumColors(), 256);
    // Free drops the image and its palette, and after that Load accepts an image again.
    dib.Free();
    EXPECT_EQ(dib.IsValid(), FALSE);
    EXPECT_EQ(dib.GetPalette(), nullptr);
    ASSERT_EQ(dib.Load(second), TRUE);
    EXPECT_EQ(dib.Width(), 6);
    EXPECT_EQ(dib.NumColors(), 2);
}

TEST(DibImage, HostileImagesAreRefused) {
    // The image the cases start from has 14 + 40 + 1024 + 64 = 1142 bytes; each variant damages
    // one property and leaves the rest as it was.
    const QByteArray good = Uncompressed(16, 4, 8, [](int x, int y) { return uint32_t(x * y); });
    // Offsets count from the start of the file. The bit count at 28 needs the two-byte form,
    // because four bytes would also overwrite the compression field at 30.
    auto with = [&](int offset, uint32_t value, int bytes = 4) {
        QByteArray b = good;
        bytes == 2 ? Put16(b, offset, value) : Put32(b, offset, value);
        return b;
    };
    const QByteArray core = CoreHeaderImage(8, 8, 8);
    // The cuts are placed so that each one ends inside a different part. For example, 14 + 40 +
    // 1000 lacks the last 24 bytes of the table, and the core image keeps its whole table but just
    // 5 of its 64 pixel bytes.
    const struct {
        const char* name;
        QByteArray bmp;
    } cases[] = {
        {"14 bytes", good.left(14)},
        {"15 bytes (past the size test, not a header)", good.left(15)},
        {"a header cut short", good.left(14 + 39)},
        {"a colour table cut short", good.left(14 + 40 + 1000)},
        {"rows cut short", good.left(good.size() - 1)},
        {"a core header cut short", core.left(14 + 12 + 3 * 256 + 5)},
        {"an unknown header size", with(14, 64)},
        {"no bits", with(28, 0, 2)},
        {"7 bits", with(28, 7, 2)},
        {"compressed", with(30, 1)},
        {"300 colours used", with(46, 300)},
        {"17 colours used on a 4-bit image",
         [] {
             QByteArray b = Uncompressed(4, 4, 4, [](int x, int) { return uint32_t(x); });
             // Four bits can address 16 entries, so a count of 17 is one too many.
             Put32(b, 46, 17);
             return b;
         }()},
        {"colours used 0xFFFFFFFF", with(46, 0xFFFFFFFF)},
        {"zero height", with(22, 0)},
        {"negative height", with(22, uint32_t(-4))},
        {"negative width", with(18, uint32_t(-16))},
        {"a huge width", with(18, 0x7FFFFFFF)},
        {"huge and still inside the caps",
         [&] {
             // Neither side is extreme by itself, but together they ask for 30000 x 30000 = 900
             // million bytes of rows where the file has 64.
             QByteArray b = with(18, 30000);
             Put32(b, 22, 30000);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        // A new object is needed for each case; one that already held an image would refuse the
        // next whatever its content.
        CDibImage dib;
        EXPECT_EQ(dib.Load(c.bmp), FALSE) << c.name;
        EXPECT_EQ(dib.IsValid(), FALSE) << c.name;
        // With 14 bytes nothing follows the file header, so there is no packed image to ask about.
        // For the others the check must give a reason that goes with the refusal.
        if (c.bmp.size() > 14) {
            EXPECT_FALSE(CDibImage::CheckPackedDib(c.bmp.mid(14)).isEmpty()) << c.name;
        }
    }
}

TEST(DibImage, DamagedImagesNeverReadOutside) {
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(77);
    const QByteArray sources[] = {
        Uncompressed(13, 7, 8, [](int x, int y) { return uint32_t(x + y); }),
        Uncompressed(13, 7, 4, [](int x, int y) { return uint32_t(x ^ y); }),
        Uncompressed(13, 7, 1, [](int x, int y) { return uint32_t((x + y) & 1); }),
        Uncompressed(5, 3, 24, [](int x, int y) { return uint32_t(x * 0x102030 + y); }),
        CoreHeaderImage(13, 7, 8),
    };
    QImage canvas(20, 20, QImage::Format_RGB32);
    QPainter painter(&canvas);
    for (const QByteArray& source : sources) {
        for (int round = 0; round < 300; ++round) {
            QByteArray bmp = source;
            // The limit is drawn again on each pass, which gives one to four changed bytes. They
            // fall on offsets 14 to 63: the header and the first bytes behind it.
            for (int e = 0; e < 1 + int(random() % 4); ++e)
                bmp[int(14 + random() % 50)] = char(random() % 256);
            // About one round in three also cuts the file, to any length from zero up to one byte
            // less than it had.
            if (random() % 3 == 0)
                bmp.truncate(int(random() % bmp.size()));
            CDibImage dib;
            // Damage may leave a loadable image, so either answer is accepted. An image that does
            // load is converted and painted in full, since those steps use the sizes from the
            // damaged header to walk through the data.
            if (dib.Load(bmp)) {
                const QImage image = dib.ToQImage();
                EXPECT_EQ(image.width(), dib.Width());
                dib.Paint(&painter, QRect(0, 0, 20, 20), QRect(0, 0, dib.Width(), dib.Height()),
                          BLACKONWHITE);
            }
        }
    }
}

TEST(DibImage, ToQImageAgreesWithTheOracle) {
    // Most widths leave a row partly unused, where a wrong stride shows: 33 pixels at 1 bit take 8
    // bytes, 7 pixels at 4 bits take 4, and 5 pixels at 24 bits take 16 for 15 bytes of colour.
    const struct {
        const char* name;
        QByteArray bmp;
    } cases[] = {
        {"1-bit, 1 wide", Uncompressed(1, 3, 1, [](int, int y) { return uint32_t(y & 1); })},
        {"1-bit, 33 wide", Uncompressed(33, 5, 1, [](int x, int y) { return uint32_t((x * y) % 3 == 1); })},
        {"4-bit, 7 wide", Uncompressed(7, 4, 4, [](int x, int y) { return uint32_t(x * 3 + y); })},
        {"8-bit, 10 wide", Uncompressed(10, 6, 8, [](int x, int y) { return uint32_t(x * 25 + y); })},
        {"8-bit, 640 x 480", Uncompressed(640, 480, 8, [](int x, int y) { return uint32_t(x ^ y); })},
        {"24-bit, 5 wide",
         Uncompressed(5, 3, 24, [](int x, int y) { return uint32_t(0x123456 * (x + 1) + y); })},
        {"core header, 8-bit", CoreHeaderImage(6, 3, 8)},
        {"core header, 1-bit", CoreHeaderImage(11, 2, 1)},
    };
    for (const auto& c : cases) {
        CDibImage dib;
        ASSERT_EQ(dib.Load(c.bmp), TRUE) << c.name;
        // The pixel check covers row order, padding and colour table at once; a mistake in any of
        // them changes the picture.
        ExpectSameImage(dib.ToQImage(), Oracle(c.bmp), c.name);
        // The file it writes back is one the oracle reads to the same picture.
        ExpectSameImage(Oracle(dib.ToBmpFile()), Oracle(c.bmp), c.name);
    }
}

TEST(DibImage, UnscaledPaintKeepsTheBottomRowAtTheBottom) {
    // Row 0 from the top is red (index 1), the bottom row green (index 2), the rest index 0.
    QByteArray bmp = Uncompressed(6, 4, 8, [](int, int y) { return uint32_t(y == 0 ? 1 : y == 3 ? 2 : 0); });
    // These replace the first three table entries, written blue first from offset 54, so that the
    // expected colours can be named in the checks.
    const QList<uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 3; ++i) {
        bmp[54 + 4 * i] = char(colours[i] & 0xFF);
        bmp[55 + 4 * i] = char((colours[i] >> 8) & 0xFF);
        bmp[56 + 4 * i] = char((colours[i] >> 16) & 0xFF);
    }
    CDibImage dib;
    ASSERT_EQ(dib.Load(bmp), TRUE);
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // The image covers columns 2 to 7 and rows 3 to 6 of the canvas. The result is the number
        // of rows, 4.
        EXPECT_EQ(dib.Paint(&painter, QRect(2, 3, 6, 4), QRect(0, 0, 6, 4), COLORONCOLOR), 4);
    }
    EXPECT_EQ(canvas.pixel(2, 3), qRgb(255, 0, 0)) << "top row at the top";
    EXPECT_EQ(canvas.pixel(7, 6), qRgb(0, 255, 0)) << "bottom row at the bottom";
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 3), qRgb(255, 255, 255)) << "nothing outside the destination";
    EXPECT_EQ(canvas.pixel(2, 7), qRgb(255, 255, 255));

    // A part of the image: rows 2 and 3 from the top.
    QImage part(6, 2, QImage::Format_RGB32);
    part.fill(Qt::white);
    {
        QPainter painter(&part);
        // The source rectangle counts rows from the top, although the file stores the bottom row
        // first. Row 2 is black and row 3 green, so a count from the bottom would bring red into
        // the part.
        dib.Paint(&painter, QRect(0, 0, 6, 2), QRect(0, 2, 6, 2), COLORONCOLOR);
    }
    EXPECT_EQ(part.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(part.pixel(0, 1), qRgb(0, 255, 0));
}

TEST(DibImage, StretchModesWhenShrinking) {
    // A white screen with one-pixel black lines, half of them in even columns and half in odd ones:
    // halving it in width drops one half of the lines when the eliminated pixels are dropped (which
    // half depends on where the nearest pixel is taken), and keeps all when the darker pixel wins.
    const int width = 40, height = 8;
    // Lines stand at columns 0, 5, 8, 13 and so on: two in each group of eight, ten across the 40
    // columns.
    QByteArray bmp =
        Uncompressed(width, height, 8, [](int x, int) { return uint32_t(x % 8 == 0 || x % 8 == 5 ? 1 : 0); });
    bmp[54] = bmp[55] = bmp[56] = char(255); // entry 0 white
    bmp[58] = bmp[59] = bmp[60] = char(0);   // entry 1 black
    CDibImage dib;
    ASSERT_EQ(dib.Load(bmp), TRUE);
    // The red ground shows any spot left unpainted. The expected result is 8, the rows of the
    // source, whether the destination is 4 or 16 rows high.
    auto paint = [&](int mode, QSize size) {
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        EXPECT_EQ(dib.Paint(&painter, QRect(QPoint(0, 0), size), QRect(0, 0, width, height), mode), height);
        // Painting is finished before the canvas is handed back, so the returned image is not
        // still in use by a painter.
        painter.end();
        return canvas;
    };
    // One row is enough, as the lines run the full height; the middle one keeps clear of the
    // edges.
    auto count = [](const QImage& image, auto test) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += test(qGray(image.pixel(x, image.height() / 2)));
        return n;
    };
    auto dark = [](int gray) { return gray < 64; };
    // Halving joins columns in pairs. No pair holds two lines, so keeping the darker pixel leaves
    // ten dark columns.
    EXPECT_EQ(count(paint(BLACKONWHITE, QSize(20, 4)), dark), 10) << "every line survives";
    EXPECT_EQ(count(paint(COLORONCOLOR, QSize(20, 4)), dark), 5) << "one parity of lines is dropped";
    // A black line averaged with its white neighbour lands in the middle of the scale; the limits
    // 32 and 224 leave room for the exact weights.
    EXPECT_GT(count(paint(HALFTONE, QSize(20, 4)), [](int gray) { return gray > 32 && gray < 224; }), 0)
        << "averaging gives greys";
    // Growing: every mode fills the whole destination.
    for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
        // The far corner and the near corner are tested, so a picture that stops short of the
        // destination is noticed.
        const QImage grown = paint(mode, QSize(80, 16));
        EXPECT_NE(grown.pixel(79, 15), qRgb(255, 0, 0)) << mode;
        EXPECT_NE(grown.pixel(0, 0), qRgb(255, 0, 0)) << mode;
        // Doubling the width makes each of the ten lines two columns wide, hence 20. Averaging may
        // soften the edges, so HALFTONE is left out of the exact count.
        if (mode != HALFTONE) {
            EXPECT_EQ(count(grown, dark), 20) << mode;
        }
    }
}

TEST(DibImage, ClipboardGetsOnlyCheckedImages) {
    MemoryClipboard clipboard;
    // The installed clipboard is a local object, so it has to be taken out again before the test
    // ends.
    Clipboard::Install(&clipboard);
    ScriptedPrompter prompter;
    // This text is a marker: if a refused copy emptied or replaced the clipboard, it would be
    // gone.
    clipboard.SetText("kept");
    // Bytes that fail the screen check never become an image to copy; a checked image that the
    // clipboard's image class refuses is refused with a message.
    const QByteArray bad[] = {QByteArray("BM\x01", 3), QByteArray(13, 'x'),
                              Uncompressed(8, 8, 8, [](int, int) { return 1u; }).left(500)};
    // These fail in FromBmp, which reports the problem in its result. Copying the image from such
    // a result gives FALSE without a message, as the count of two further down confirms.
    for (const QByteArray& bmp : bad) {
        const ScreenImageResult checked = ScreenImage::FromBmp(bmp);
        EXPECT_TRUE(checked.problem.startsWith("The display image cannot be used: "));
        EXPECT_EQ(CopyBmpToClipboard(checked.image), FALSE);
    }
    QByteArray manyColours = Uncompressed(4, 4, 4, [](int x, int) { return uint32_t(x); });
    Put32(manyColours, 46, 17);
    // Both pass the screen check, which allows more than the clipboard's image class: one is
    // run-length encoded, the other claims 17 colours at 4 bits.
    const ScreenImage refused[] = {ScreenImage::FromBmp(Rle8(8, 8, MixedPixels(8, 8, 2))).image,
                                   ScreenImage::FromBmp(manyColours).image};
    for (const ScreenImage& image : refused) {
        ASSERT_FALSE(image.IsEmpty());
        EXPECT_EQ(CopyBmpToClipboard(image), FALSE);
    }
    // One message for each of the two refused images. The size is asserted because the next line
    // reads the first entry.
    ASSERT_EQ(prompter.Texts().size(), 2);
    EXPECT_EQ(prompter.Texts()[0], "The display image cannot be used: it is compressed.");
    EXPECT_EQ(clipboard.Text(), "kept") << "the clipboard keeps what it held";
    EXPECT_EQ(CopyBmpToClipboard(ScreenImage()), FALSE);
    EXPECT_EQ(prompter.Texts().size(), 2) << "nothing to copy is no error";

    // A good image goes over with a file header that describes it, whatever the one it came with.
    QByteArray good = Uncompressed(9, 5, 8, [](int x, int y) { return uint32_t(x * y); });
    // Both fields are made wrong on purpose, the file size and the offset of the pixels. The
    // screen check still accepts the image, so the copy has to work them out anew.
    Put32(good, 2, 12345);
    Put32(good, 10, 0);
    ASSERT_EQ(CopyBmpToClipboard(ScreenImage::FromBmp(good).image), TRUE);
    const QByteArray copied = clipboard.Image();
    // Everything after the 14-byte file header must be unchanged; the new header gives the true
    // size and the offset 14 + 40 + 1024 = 1078.
    EXPECT_EQ(copied.mid(14), good.mid(14)) << "the packed image as it was";
    EXPECT_EQ(int(Get32(copied, 2)), copied.size());
    EXPECT_EQ(int(Get32(copied, 10)), 14 + 40 + 1024);
    // The comparison uses a newly made picture, because the source above carries a wrong pixel
    // offset that could mislead the oracle.
    ExpectSameImage(Oracle(copied),
                    Oracle(Uncompressed(9, 5, 8, [](int x, int y) { return uint32_t(x * y); })), "clipboard");
    Clipboard::Install(nullptr);
}

} // namespace
