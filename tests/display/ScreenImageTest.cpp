// The screen-image steps: the check, the RLE8 decoder, the recolourings, the widening and the crop,
// with QImage's own BMP reader as the independent decoder.
#include "BmpFixtures.h"

#include "display/DisplayImageSteps.h"
#include "display/ScreenImage.h"
#include "resources/Strings.h"
#include "support/ScriptedPrompter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

using namespace fixtures;

namespace {

// The image of bmp, which must pass the check.
ScreenImage Checked(const QByteArray& bmp) {
    // The failed check is an EXPECT because the function has to return a value: the failure is
    // recorded, the caller still gets whatever image FromBmp gave, and the test goes on with it.
    ScreenImageResult checked = ScreenImage::FromBmp(bmp);
    EXPECT_TRUE(checked.problem.isEmpty()) << qPrintable(checked.problem);
    return checked.image;
}

// The 8-bit pixel of column x, row y from the top of an uncompressed image of ours.
int PixelAt(const QByteArray& bmp, int x, int y) {
    // Reads the header at fixed offsets: width at 18, height at 22, bits per pixel at 28. The
    // colour table is taken as full, so for 8 bits the pixels start at 54 + 4 * 256 = 1078.
    const int width = int(Get32(bmp, 18)), height = int(Get32(bmp, 22));
    const int offset = 54 + 4 * (1 << uint8_t(bmp[28]));
    // Rows are stored bottom first and padded to four bytes, hence the flipped row number. In a 10
    // x 3 image the stride is 12, and the pixel (2, 0) is at 1078 + 2 * 12 + 2 = 1104. The cast
    // keeps indices above 127 from turning negative.
    return uint8_t(bmp[offset + (height - 1 - y) * RowBytes(width, 8) + x]);
}

// Checks that an 8-bit uncompressed image holds exactly the oracle's indices and that its header is one
// that the oracle reads back to the same pixels.
void ExpectSamePixels(const QByteArray& ours, const QImage& oracle, const char* what) {
    // These assertions end only this helper, not the test that calls it. The sizes must agree
    // before the loop, since PixelAt computes its offset from our header while the coordinates run
    // over the oracle's size.
    ASSERT_FALSE(oracle.isNull()) << what;
    ASSERT_EQ(int(Get32(ours, 18)), oracle.width()) << what;
    ASSERT_EQ(int(Get32(ours, 22)), oracle.height()) << what;
    // Differences are counted and reported once; an expectation for each pixel could print up to
    // 307200 failures for a 640 x 480 image.
    int wrong = 0;
    for (int y = 0; y < oracle.height(); ++y)
        for (int x = 0; x < oracle.width(); ++x)
            wrong += PixelAt(ours, x, y) != oracle.pixelIndex(x, y);
    EXPECT_EQ(wrong, 0) << what;
    // PixelAt takes the layout for granted, so the oracle also has to read our bytes back.
    // Comparing in RGB32 covers the colour table as well, which the index comparison above does
    // not look at.
    const QImage reread = Oracle(ours);
    ASSERT_FALSE(reread.isNull()) << what << ": the oracle cannot read our image";
    EXPECT_EQ(reread.convertToFormat(QImage::Format_RGB32), oracle.convertToFormat(QImage::Format_RGB32))
        << what;
}

// Round trip through the encoder and the decoder, each size once with end-of-line escapes and once
// without. The decoder must fill the rows correctly either way.
TEST(ScreenImageDecode, AgreesWithTheOracleOnEveryPixel) {
    // Widths that are and are not multiples of 4, one that needs runs longer than 255, and a full screen.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {3, 2}, {10, 7}, {13, 5}, {64, 3}, {300, 4}, {321, 9}, {640, 480}};
    ScriptedPrompter prompter;
    for (const auto& s : sizes) {
        for (bool endOfLine : {true, false}) {
            // The seed depends only on the size, so both encodings of one size start from the same
            // pixels and a failure can be repeated.
            const QByteArray pixels = MixedPixels(s.width, s.height, unsigned(s.width * 7 + s.height));
            const QByteArray encoded = Rle8(s.width, s.height, pixels, endOfLine);
            ScreenImage image;
            ASSERT_EQ(DecodeCompressedBMP(encoded, image), TRUE);
            const QByteArray decoded = image.Bytes();
            // Compression must read 0 after decoding; PixelAt can index the rows only in an
            // uncompressed image.
            EXPECT_EQ(int(Get32(decoded, 30)), 0);
            const QString what = QStringLiteral("%1 x %2%3")
                                     .arg(s.width)
                                     .arg(s.height)
                                     .arg(endOfLine ? "" : " without end of line");
            // The oracle wraps rows only at end-of-line escapes; without them compare with the pixels.
            if (endOfLine) {
                // The oracle decodes the same encoded bytes on its own, so this also holds the
                // encoder of the fixtures to the format.
                ExpectSamePixels(decoded, Oracle(encoded), qPrintable(what));
            } else {
                // The source pixels are packed from the top row down without padding, which is why
                // they are indexed with y * width while PixelAt deals with the stored order and
                // the stride.
                int wrong = 0;
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x)
                        wrong += PixelAt(decoded, x, y) != uint8_t(pixels[y * s.width + x]);
                EXPECT_EQ(wrong, 0) << qPrintable(what);
            }
        }
    }
    // One prompter serves the whole loop: not one of the sixteen decodings may have shown a
    // message.
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The size fields must be rewritten for the decoded image, not carried over from the compressed
// one. For 10 x 3 pixels the stride is 12, so the image size is 36 and the file size 1078 + 36 =
// 1114.
TEST(ScreenImageDecode, FieldsDescribeTheDecodedImage) {
    ScriptedPrompter prompter;
    const QByteArray compressed = Rle8(10, 3, MixedPixels(10, 3, 1));
    const int compressedSize = compressed.size();
    ScreenImage decoded;
    ASSERT_EQ(DecodeCompressedBMP(compressed, decoded), TRUE);
    const QByteArray image = decoded.Bytes();
    const int stride = RowBytes(10, 8);
    EXPECT_EQ(image.size(), 1078 + stride * 3);
    EXPECT_EQ(int(Get32(image, 2)), image.size()) << "file size";
    EXPECT_EQ(int(Get32(image, 10)), 1078) << "pixel offset";
    EXPECT_EQ(int(Get32(image, 30)), 0) << "compression";
    EXPECT_EQ(int(Get32(image, 34)), stride * 3) << "image size";
    // Guards the test itself: were both sizes equal, a file size left over from the compressed
    // image would pass the checks above.
    EXPECT_NE(compressedSize, image.size());
}

TEST(ScreenImageDecode, SmallImagesAreDecodedAndPlainImagesStay) {
    ScriptedPrompter prompter;
    // A uniform 320 x 240 screen encodes to far fewer than 2048 bytes, and is decoded all the same.
    const QByteArray compressed = Rle8(320, 240, QByteArray(320 * 240, char(9)), false);
    // A precondition of the case, not a result: if the encoding grew past this size, the test
    // would no longer cover a small input.
    ASSERT_LT(compressed.size(), 2048);
    ScreenImage decoded;
    ASSERT_EQ(DecodeCompressedBMP(compressed, decoded), TRUE);
    const QByteArray uniform = decoded.Bytes();
    // A width of 320 is a multiple of four, so the rows have no padding and the pixels take
    // exactly 320 * 240 bytes.
    EXPECT_EQ(uniform.size(), 1078 + 320 * 240);
    // The two opposite corners show that the long run was carried on through all rows, first to
    // last.
    EXPECT_EQ(PixelAt(uniform, 0, 0), 9);
    EXPECT_EQ(PixelAt(uniform, 319, 239), 9);

    // Five pixels leave three padding bytes in each row. The whole file is compared, so the header
    // and the padding must come through unchanged too, not just the pixels.
    const QByteArray plain = Uncompressed(5, 3, 8, [](int x, int y) { return uint32_t(x + 10 * y); });
    ScreenImage copy;
    EXPECT_EQ(DecodeCompressedBMP(plain, copy), TRUE);
    EXPECT_EQ(copy.Bytes(), plain);

    // Starts out filled, so that finding it empty afterwards proves the failed call cleared it.
    ScreenImage empty = Checked(plain);
    // Empty input is refused silently, unlike a damaged image, whose refusal shows a message.
    EXPECT_EQ(DecodeCompressedBMP(QByteArray(), empty), FALSE);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The escapes of this program's own dialect, one encoded stream per case, on 10-pixel rows.
TEST(ScreenImageDecode, EscapesAndClipping) {
    // Each stream is made of byte pairs: count and value for a run, 00 and a count of 3 or more
    // for literal bytes, 00 01 for the end. A row ends by being full, not by an escape. In the
    // first case 05 07 gives five 7s, 00 03 takes 01 02 03, the lone 00 pads the odd literal, and
    // the two pixels left over stay 0.
    const struct {
        const char* name;
        QByteArray data;
        int width, height;
        QByteArray expected; // stored rows, bottom first, without padding
        // True where the data runs out before 00 01. That costs a message but not the image:
        // decoding still returns TRUE with the pixels so far, and the rest are 0.
        bool endOfBitmapMissing;
    } cases[] = {
        {"odd literal skips its pad byte",
         QByteArray::fromHex("0507"
                             "0003010203"
                             "00"
                             "0001"),
         10, 1, QByteArray::fromHex("07070707070102030000"), false},
        {"0,0 and 0,2 consume nothing",
         QByteArray::fromHex("0203"
                             "0000"
                             "0002"
                             "0304"
                             "0001"),
         10, 1, QByteArray::fromHex("03030404040000000000"), false},
        {"a run that overshoots is cut at the row's end",
         QByteArray::fromHex("0605"
                             "0209"
                             "0001"),
         4, 2,
         QByteArray::fromHex("05050505"
                             "09090000"),
         false},
        {"a literal that overshoots is cut, its bytes still consumed",
         QByteArray::fromHex("0201"
                             "0004aabbccdd"
                             "0108"
                             "0001"),
         4, 2,
         QByteArray::fromHex("0101aabb"
                             "08000000"),
         false},
        {"rows beyond the image are dropped",
         QByteArray::fromHex("0201"
                             "0202"
                             "0203"
                             "0001"),
         2, 2,
         QByteArray::fromHex("0101"
                             "0202"),
         false},
        {"data that ends without the end tag keeps what was decoded",
         QByteArray::fromHex("0305"
                             "02"),
         4, 1, QByteArray::fromHex("05050500"), true},
        {"a literal longer than the data left",
         QByteArray::fromHex("0201"
                             "0006aabb"),
         8, 1, QByteArray::fromHex("0101aabb00000000"), true},
        {"nothing after the header", QByteArray(), 4, 1, QByteArray::fromHex("00000000"), true},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that Texts() holds the messages of this case alone.
        ScriptedPrompter prompter;
        ScreenImage decoded;
        ASSERT_EQ(DecodeCompressedBMP(Rle8Raw(c.width, c.height, c.data), decoded), TRUE) << c.name;
        const QByteArray image = decoded.Bytes();
        const int stride = RowBytes(c.width, 8);
        ASSERT_EQ(image.size(), 1078 + stride * c.height) << c.name;
        // Gathers the rows in stored order with the padding cut off, the form in which the
        // expected bytes are written.
        QByteArray rows;
        for (int y = 0; y < c.height; ++y)
            rows += image.mid(1078 + y * stride, c.width);
        EXPECT_EQ(rows.toHex(), c.expected.toHex()) << c.name;
        // The padding has to be zero and not leftover memory. A width of 10 has two such bytes and
        // a width of 2 also two; at 4 or 8 there are none and the comparison is of empty arrays.
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(image.mid(1078 + y * stride + c.width, stride - c.width),
                      QByteArray(stride - c.width, '\0'))
                << c.name << ": padding of row " << y;
        const QStringList expectedTexts =
            c.endOfBitmapMissing ? QStringList{LoadResString(10098)} : QStringList{};
        EXPECT_EQ(prompter.Texts(), expectedTexts) << c.name;
    }
    // The loop compares the message only with the same resource, so its wording is pinned here
    // once.
    EXPECT_EQ(LoadResString(10098), QStringLiteral("Corrupted compressed BMP image\nNo 'End of Bitmap' tag"));
}

// The stream goes on after the end tag with a run of five 9s. Columns 8 and 9 are still free at
// that point, so a decoder that read on would put 9s there instead of the expected zeros.
TEST(ScreenImageDecode, DecodingStopsAtTheEndTag) {
    ScriptedPrompter prompter;
    ScreenImage image;
    ASSERT_EQ(DecodeCompressedBMP(Rle8Raw(10, 1,
                                          QByteArray::fromHex("0507"
                                                              "0003010203"
                                                              "00"
                                                              "0001"
                                                              "0509")),
                                  image),
              TRUE);
    EXPECT_EQ(image.Bytes().mid(1078, 10).toHex(), QByteArray("07070707070102030000"));
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// Images that the check must refuse, with the header field that makes them bad.
QByteArray Corrupt(QByteArray bmp, int offset, uint32_t value, int bytes = 4) {
    // The bit count at offset 28 is a two-byte field with the compression right behind it at 30. A
    // four-byte write there would change both, and the case would no longer test the depth alone.
    if (bytes == 2)
        Put16(bmp, offset, value);
    else
        Put32(bmp, offset, value);
    // The image came in by value, so the caller's original stays good and can be the base of many
    // cases.
    return bmp;
}

// One refused image; the name goes into the failure message, as all cases run through the same
// loop.
struct HostileCase {
    const char* name;
    QByteArray image;
};

// Each case spoils a valid 16 x 4 image in one respect, so that a single rule has to catch it.
// Some sit right at a limit: 53 bytes is one short of the 54 header bytes, 255 entries one short
// of the colour table, and a height of 5 needs 80 pixel bytes where 64 are present.
std::vector<HostileCase> HostileImages() {
    const QByteArray plain8 = Uncompressed(16, 4, 8, [](int x, int y) { return uint32_t(x * y); });
    const QByteArray plain1 = Uncompressed(16, 4, 1, [](int x, int y) { return uint32_t((x + y) & 1); });
    // The compressed base is for sizes that the data's length cannot disprove, as a short stream
    // may stand for many pixels: 30000 x 30000 would ask for 900 million bytes. With a width of
    // 0x40000001, width * 8 wraps to 8 in 32 bits, and the stride would come out as 4.
    const QByteArray rle = Rle8(16, 4, MixedPixels(16, 4, 3));
    return {
        {"nothing but a few bytes", QByteArray("BM\x10\x00", 4)},
        {"a header cut at 53 bytes", plain8.left(53)},
        {"a colour table cut short", plain8.left(54 + 4 * 255)},
        {"pixel rows cut short", plain8.left(plain8.size() - 1)},
        {"a 1-bit image cut short", plain1.left(plain1.size() - 3)},
        {"a 12-byte header", Corrupt(plain8, 14, 12)},
        {"a 124-byte header", Corrupt(plain8, 14, 124)},
        {"16 bits", Corrupt(plain8, 28, 16, 2)},
        {"32 bits", Corrupt(plain8, 28, 32, 2)},
        {"0 bits", Corrupt(plain8, 28, 0, 2)},
        {"RLE8 on a 1-bit image", Corrupt(plain1, 30, 1)},
        {"RLE4", Corrupt(plain8, 30, 2)},
        {"zero width", Corrupt(plain8, 18, 0)},
        {"negative width", Corrupt(plain8, 18, uint32_t(-16))},
        {"top-down rows", Corrupt(plain8, 22, uint32_t(-4))},
        {"a huge width", Corrupt(plain8, 18, 0x7FFFFFFF)},
        {"a huge compressed image", Corrupt(Corrupt(rle, 18, 30000), 22, 30000)},
        {"a width that overflows the stride", Corrupt(rle, 18, 0x40000001)},
        {"a height larger than the rows", Corrupt(plain8, 22, 5)},
    };
}

// Follows a refused image through the later steps in turn. The decoder empties its target, and
// each step after it must treat that empty image as nothing to do and leave its own target alone.
TEST(ScreenImageHostile, TheCheckRefusesBadImagesWithAMessageAndNothingIsTouched) {
    const QByteArray good = Uncompressed(6, 3, 8, [](int x, int y) { return uint32_t(x + y); });
    for (const HostileCase& c : HostileImages()) {
        ScriptedPrompter prompter;
        const ScreenImageResult checked = ScreenImage::FromBmp(c.image);
        EXPECT_TRUE(checked.image.IsEmpty()) << c.name;
        EXPECT_TRUE(checked.problem.startsWith("The display image cannot be used: "))
            << c.name << ": " << qPrintable(checked.problem);

        // The reply is checked where the document takes it in; a refused one is not kept.
        ScreenImage raw = Checked(good);
        // raw holds a good image before the call, so its emptiness afterwards is the work of the
        // refusal.
        EXPECT_EQ(DecodeCompressedBMP(c.image, raw), FALSE) << c.name;
        EXPECT_TRUE(raw.IsEmpty()) << c.name << ": a refused image is not kept";

        // What the refusal leaves changes nothing further on.
        const ScreenImage previous = Checked(good);
        ScreenImage working = previous;
        // All three recolouring steps get the same filled target; one comparison after them is
        // enough, since a change by any of them would show.
        CreateWorkingImage(raw, working, 1, 0, 0);
        FancyInvertPalette(raw, working, 1);
        InvertPalette(raw, working);
        EXPECT_EQ(working.Bytes(), previous.Bytes()) << c.name;

        ConvertTo8bpp(raw);
        EXPECT_TRUE(raw.IsEmpty()) << c.name;

        ScreenImage cut = previous;
        // The rectangle fits the 6 x 3 image, so only the empty source can be the reason for the
        // refusal.
        EXPECT_EQ(CropImage(raw, cut, 2, 0, 0, 3), FALSE) << c.name;
        EXPECT_EQ(cut.Bytes(), previous.Bytes()) << c.name;

        // Exactly two messages, in this order: the decoder's refusal and the crop's. FromBmp hands
        // its problem back without showing it, and the recolouring and widening steps stay silent
        // on an empty image.
        EXPECT_EQ(prompter.Texts(), (QStringList{checked.problem, LoadResString(129)})) << c.name;
    }
}

// Random damage to valid images: whatever the bytes, no step reads or writes outside them (the
// sanitizers of the test build watch this).
TEST(ScreenImageHostile, DamagedImagesRunThroughEveryStep) {
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(20241);
    const QByteArray sources[] = {
        Rle8(37, 11, MixedPixels(37, 11, 5)),
        Rle8(8, 8, MixedPixels(8, 8, 6), false, false),
        Uncompressed(21, 6, 1, [](int x, int y) { return uint32_t((x ^ y) & 1); }),
        Uncompressed(9, 5, 8, [](int x, int y) { return uint32_t(x + y); }),
    };
    // Collects whatever messages the damaged images cause. They are not checked, since they depend
    // on which bytes were hit.
    ScriptedPrompter prompter;
    for (const QByteArray& source : sources) {
        for (int round = 0; round < 300; ++round) {
            QByteArray image = source;
            // One to six bytes are overwritten, so several header fields can be wrong at the same
            // time.
            const int edits = 1 + int(random() % 6);
            for (int e = 0; e < edits; ++e) {
                // Drawn below the image's size, and at % 64 is never larger than at, so the write
                // stays inside the array. The first 64 bytes are the 54 of the header and the
                // start of the colour table.
                const int at = int(random() % image.size());
                // Headers more often than pixels, since they steer every offset.
                const int pos = (random() % 2) ? at % 64 : at;
                image[pos] = char(random() % 256);
            }
            // A quarter of the images are also cut. The new length is below the old one, so at
            // least one byte is lost, and it may be 0.
            if (random() % 4 == 0)
                image.truncate(int(random() % image.size()));
            ScreenImage raw;
            // The result is not looked at: decoded or refused, raw goes on into the next steps,
            // which have to cope with both.
            DecodeCompressedBMP(image, raw);
            ScreenImage working;
            CreateWorkingImage(raw, working, int(random() % 2), int(random() % 2), 0);
            ConvertTo8bpp(working);
            ScreenImage cut;
            CropImage(working, cut, 3, 1, 0, 4);
            // Taken from the damaged bytes without decoding, so that the recolourings also meet an
            // image in the form it arrived in.
            const ScreenImage damaged = ScreenImage::FromBmp(image).image;
            ScreenImage recoloured;
            FancyInvertPalette(damaged, recoloured, 0);
            InvertPalette(damaged, recoloured);
        }
    }
    // Nothing is asserted on the way; getting here without a crash or a sanitizer report is the
    // result.
    SUCCEED();
}

// Colour-table entry i as (red, green, blue).
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb Entry(const QByteArray& bmp, int i) {
    // An entry is stored as blue, green, red and a reserved byte, so the red of entry 1 is at 56 +
    // 4 = 60.
    return {uint8_t(bmp[56 + 4 * i]), uint8_t(bmp[55 + 4 * i]), uint8_t(bmp[54 + 4 * i])};
}
void SetEntry(QByteArray& bmp, int i, Rgb c) {
    bmp[54 + 4 * i] = char(c.b);
    bmp[55 + 4 * i] = char(c.g);
    bmp[56 + 4 * i] = char(c.r);
    bmp[57 + 4 * i] = char(0x55); // a reserved byte that recolouring clears
}

// The rule the cases mark out: a colour with all parts at most 10 turns white, and one with all
// parts at least 245 turns black. Others stay, or turn black when the flag is set. One part on the
// wrong side of a limit is enough to change the outcome, as (11, 10, 10) and (244, 245, 245) show.
TEST(ScreenImageColours, FancyInvertPaletteTurnsTheBackgroundWhite) {
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    const struct {
        Rgb in;
        Rgb colours, noColours; // with BlackAndWhite clear and set
    } cases[] = {
        {{10, 10, 10}, white, white}, // near black
        {{0, 0, 0}, white, white},
        {{11, 10, 10}, {11, 10, 10}, black}, // one part above the near-black limit
        {{245, 245, 245}, black, black},     // near white
        {{255, 250, 245}, black, black},
        {{244, 245, 245}, {244, 245, 245}, black},
        {{252, 160, 40}, {252, 160, 40}, black}, // a trace colour
    };
    // A 4-bit image: entry 0 is always white whatever it was; entries 1.. take the cases.
    QByteArray image = Uncompressed(3, 2, 4, [](int x, int y) { return uint32_t(x + y); });
    // Neither near black nor near white: by the rule for the other entries it would stay or turn
    // black, so white can come only from its place in the table.
    SetEntry(image, 0, {120, 0, 200});
    for (int i = 0; i < int(std::size(cases)); ++i)
        SetEntry(image, i + 1, cases[i].in);
    ScriptedPrompter prompter;
    for (int blackAndWhite : {0, 1}) {
        ScreenImage recoloured;
        FancyInvertPalette(Checked(image), recoloured, blackAndWhite);
        const QByteArray out = recoloured.Bytes();
        // Must hold before the entries are read, since they are indexed without a check of their
        // own.
        ASSERT_EQ(out.size(), image.size());
        EXPECT_EQ(Entry(out, 0), white) << "entry 0";
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const Rgb want = blackAndWhite ? cases[i].noColours : cases[i].colours;
            EXPECT_EQ(Entry(out, i + 1), want) << "case " << i << " black and white " << blackAndWhite;
            EXPECT_EQ(out[57 + 4 * (i + 1)], 0) << "reserved byte";
        }
        // A 4-bit table has 16 entries of 4 bytes, so the pixels start at 54 + 64 = 118.
        EXPECT_EQ(out.mid(54 + 64), image.mid(54 + 64)) << "pixels stay";
    }
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// With two colours each part becomes 255 minus itself: (0, 10, 200) gives (255, 245, 55). The
// near-black and near-white limits play no part, and neither does the black-and-white flag, which
// is set here.
TEST(ScreenImageColours, TwoColourImagesAreComplementedAndDeepOnesCopied) {
    ScriptedPrompter prompter;
    QByteArray mono = Uncompressed(9, 3, 1, [](int x, int y) { return uint32_t(x % 3 == y); });
    SetEntry(mono, 0, {0, 10, 200});
    SetEntry(mono, 1, {255, 128, 1});
    ScreenImage recoloured;
    FancyInvertPalette(Checked(mono), recoloured, 1);
    const QByteArray out = recoloured.Bytes();
    EXPECT_EQ(Entry(out, 0), (Rgb{255, 245, 55}));
    EXPECT_EQ(Entry(out, 1), (Rgb{0, 127, 254}));
    EXPECT_EQ(out[57], char(0x55)) << "complementing keeps the reserved bytes";
    // Two entries of 4 bytes put the pixels at 54 + 8 = 62.
    EXPECT_EQ(out.mid(62), mono.mid(62));
    EXPECT_TRUE(prompter.Texts().isEmpty());

    // A 24-bit image has no colour table to change, so it is copied as it is and message 10099
    // tells the user. The earlier check for no messages keeps the two halves apart.
    const QByteArray deep = Uncompressed(4, 2, 24, [](int x, int y) { return uint32_t(0x102030 * (x + y)); });
    ScreenImage copy;
    FancyInvertPalette(Checked(deep), copy, 0);
    EXPECT_EQ(copy.Bytes(), deep);
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(10099)});
}

// The cases show opposite senses of invert: the 1-bit image is recoloured when it is 0, the 8-bit
// one when it is 1, and then only for family 0.
TEST(ScreenImageColours, CreateWorkingImageChoosesTheRecolouring) {
    QByteArray mono = Uncompressed(8, 2, 1, [](int x, int) { return uint32_t(x & 1); });
    SetEntry(mono, 0, {0, 0, 0});
    SetEntry(mono, 1, {255, 255, 255});
    QByteArray colour = Uncompressed(8, 2, 8, [](int x, int) { return uint32_t(x); });
    SetEntry(colour, 0, {0, 0, 0});
    const struct {
        const QByteArray* raw;
        int invert, family;
        bool recoloured;
    } cases[] = {
        {&mono, 0, 1, true},    {&mono, 1, 0, false},   {&colour, 1, 0, true},
        {&colour, 0, 0, false}, {&colour, 1, 1, false}, {&colour, 1, 2, false},
    };
    ScriptedPrompter prompter;
    // Differs from both sources, so a call that left the target alone could not pass for one that
    // copied the raw image.
    const ScreenImage old = Checked(Uncompressed(3, 3, 8, [](int, int) { return 7u; }));
    for (const auto& c : cases) {
        ScreenImage working = old;
        CreateWorkingImage(Checked(*c.raw), working, c.invert, 0, c.family);
        // Where no recolouring is due, the result must equal the raw image byte for byte.
        EXPECT_EQ(working.Bytes() != *c.raw, c.recoloured) << "invert " << c.invert << " family " << c.family;
        // Entry 0 is black in both sources and white after either recolouring, so this one test
        // serves both kinds.
        EXPECT_EQ(Entry(working.Bytes(), 0) == (Rgb{255, 255, 255}), c.recoloured);
    }
    ScreenImage untouched = old;
    // An empty source leaves the earlier working image in place instead of clearing it.
    CreateWorkingImage(ScreenImage(), untouched, 1, 1, 0);
    EXPECT_EQ(untouched.Bytes(), old.Bytes());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The widths test the unpacking of bits: below a byte, past one, exactly the 32 pixels of a
// four-byte row, one more, and wide rows with a single bit left over.
TEST(ScreenImageWiden, OneBitImagesBecomeBlackAndColour240) {
    ScriptedPrompter prompter;
    for (int width : {1, 7, 10, 32, 33, 641}) {
        const int height = 3;
        QByteArray mono =
            Uncompressed(width, height, 1, [](int x, int y) { return uint32_t((x * 5 + y) % 3 == 0); });
        // Whatever the image's own colours, the result shows black and colour 240.
        SetEntry(mono, 0, {200, 200, 200});
        SetEntry(mono, 1, {1, 2, 3});
        // Read before the widening, with two distinct colours set, so that the colour of an oracle
        // pixel tells which bit it had.
        const QImage oracle = Oracle(mono);
        ASSERT_FALSE(oracle.isNull());
        ScreenImage widened = Checked(mono);
        ConvertTo8bpp(widened);
        const QByteArray working = widened.Bytes();
        const int stride = RowBytes(width, 8);
        // The table grows from 2 to 256 entries and each pixel to a byte, so the size is computed
        // anew. PixelAt below relies on it.
        ASSERT_EQ(working.size(), 1078 + stride * height) << width;
        EXPECT_EQ(working.left(2), QByteArray("BM"));
        EXPECT_EQ(int(Get32(working, 2)), working.size());
        EXPECT_EQ(int(Get32(working, 10)), 1078);
        EXPECT_EQ(int(Get32(working, 14)), 40);
        EXPECT_EQ(uint8_t(working[28]), 8);
        EXPECT_EQ(int(Get32(working, 30)), 0);
        // The count of colours used has to match the full table that is now in the file.
        EXPECT_EQ(int(Get32(working, 46)), 256);
        EXPECT_EQ(Entry(working, 0), (Rgb{0, 0, 0}));
        EXPECT_EQ(Entry(working, 240), (Rgb{252, 160, 40}));
        int wrong = 0;
        // A set bit becomes index 240 and a clear one index 0, whatever colours the 1-bit table
        // gave them.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += PixelAt(working, x, y) != (oracle.pixel(x, y) == qRgb(1, 2, 3) ? 240 : 0);
        EXPECT_EQ(wrong, 0) << width;
        const QImage reread = Oracle(working);
        ASSERT_FALSE(reread.isNull());
        EXPECT_EQ(reread.pixel(0, 0),
                  oracle.pixel(0, 0) == qRgb(1, 2, 3) ? qRgb(252, 160, 40) : qRgb(0, 0, 0));
    }
    const QByteArray before = Uncompressed(4, 4, 8, [](int x, int y) { return uint32_t(x + y); });
    // An image that already has 8 bits must come back byte for byte, colour table included.
    ScreenImage colour = Checked(before);
    ConvertTo8bpp(colour);
    EXPECT_EQ(colour.Bytes(), before);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST(ScreenImageCrop, CutsTheRectangleTheOracleCuts) {
    ScriptedPrompter prompter;
    const int width = 13, height = 9;
    // Gives each pixel an index of its own: y stays below 16, and the largest value is 12 * 16 + 8
    // = 200. A cut that is off by a row or a column therefore cannot match.
    const QByteArray working =
        Uncompressed(width, height, 8, [](int x, int y) { return uint32_t(x * 16 + y); });
    const QImage oracle = Oracle(working);
    // The edges are inclusive and rows count upwards, so top is the larger number. The first
    // rectangle is the whole image; the others touch an edge or lie inside, with widths that need
    // different padding.
    const struct {
        int top, left, bottom, right;
    } rects[] = {{8, 0, 0, 12}, {5, 2, 1, 6}, {1, 11, 0, 12}, {8, 3, 7, 10}};
    for (const auto& r : rects) {
        ScreenImage image;
        ASSERT_EQ(CropImage(Checked(working), image, r.top, r.left, r.bottom, r.right), TRUE);
        const QByteArray cut = image.Bytes();
        // Both edges belong to the cut, hence the + 1. For {5, 2, 1, 6} this gives 5 x 5 pixels,
        // and the oracle's copy starts at row 9 - 1 - 5 = 3 from the top.
        const int w = r.right - r.left + 1, h = r.top - r.bottom + 1;
        // Rows count from the bottom; the oracle's from the top.
        const QImage expected = oracle.copy(r.left, height - 1 - r.top, w, h);
        ExpectSamePixels(cut, expected, "crop");
        EXPECT_EQ(cut.size(), 1078 + RowBytes(w, 8) * h);
        EXPECT_EQ(int(Get32(cut, 2)), cut.size()) << "file size";
        EXPECT_EQ(int(Get32(cut, 34)), RowBytes(w, 8) * h) << "image size";
        // The full table is kept even if the cut uses few of its colours, so the indices need no
        // renumbering.
        EXPECT_EQ(cut.mid(54, 1024), working.mid(54, 1024)) << "colour table";
    }
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// Each rectangle breaks a single rule: top above bottom, right beyond left, and all edges within
// the image. As edges are inclusive, a right of 640 is already outside a width of 640.
TEST(ScreenImageCrop, InvalidAreasShowMessage129) {
    const QByteArray working = Uncompressed(640, 200, 8, [](int x, int y) { return uint32_t(x ^ y); });
    const struct {
        int top, left, bottom, right;
    } rects[] = {
        {100, 0, 100, 639}, // top equal to bottom
        {100, 5, 90, 5},    // left equal to right
        {90, 0, 100, 639},  // top below bottom
        {176, 0, 86, 640},  // right at the width
        {200, 0, 86, 639},  // top at the height
        {50, -1, 10, 20},   {50, 0, -1, 20},
    };
    const ScreenImage image = Checked(working);
    // A small image unlike any possible cut, to show that a refused crop leaves its target as it
    // was.
    const ScreenImage untouched = Checked(Uncompressed(3, 3, 8, [](int, int) { return 7u; }));
    for (const auto& r : rects) {
        ScriptedPrompter prompter;
        ScreenImage cut = untouched;
        EXPECT_EQ(CropImage(image, cut, r.top, r.left, r.bottom, r.right), FALSE);
        EXPECT_EQ(cut.Bytes(), untouched.Bytes());
        EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(129)});
    }
    ScriptedPrompter prompter;
    ScreenImage cut;
    // The same rectangle succeeds on the real image below, so here the empty source alone is
    // refused.
    EXPECT_EQ(CropImage(ScreenImage(), cut, 176, 0, 86, 639), FALSE);
    EXPECT_EQ(prompter.Texts(), QStringList{"Cannot crop, invalid area"});
    // The strip the "Refresh, Invert, Crop" command cuts.
    EXPECT_EQ(CropImage(image, cut, 176, 0, 86, 639), TRUE);
    // Rows 86 to 176 inclusive make 176 - 86 + 1 = 91.
    EXPECT_EQ(int(Get32(cut.Bytes(), 22)), 91);
}

// The rectangle lies within the 40 x 10 image, so it is the depth that is refused, with a message
// of its own instead of the one for an invalid area.
TEST(ScreenImageCrop, OnlyEightBitImagesAreCut) {
    ScriptedPrompter prompter;
    const QByteArray mono = Uncompressed(40, 10, 1, [](int x, int) { return uint32_t(x & 1); });
    const ScreenImage untouched = Checked(Uncompressed(3, 3, 8, [](int, int) { return 7u; }));
    ScreenImage cut = untouched;
    EXPECT_EQ(CropImage(Checked(mono), cut, 5, 0, 0, 20), FALSE);
    EXPECT_EQ(cut.Bytes(), untouched.Bytes());
    // An ASSERT, because the next line reads the first text and would go past the end of an empty
    // list.
    ASSERT_EQ(prompter.Texts().size(), 1);
    EXPECT_TRUE(prompter.Texts()[0].contains("only 8-bit images"));
}

} // namespace
