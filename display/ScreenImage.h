// The instrument's screen as a checked value: ScreenImage holds the BMP file's bytes with the header facts
// the one check found, and the steps that make new images from it (the RLE8 decoder, the white-background
// recolourings, the widening of 1-bit images to 8 bits and the crop) take one and give one back with the
// words of any problem. Nothing here shows a message: the display document's steps of the same jobs
// (display/DisplayImageSteps.h) show the problems to the user. None of them needs a window or an
// instrument.
//
//   ScreenImageResult checked = ScreenImage::FromBmp(reply);   // the only check
//   if (checked.image.IsEmpty()) ... tell the user checked.problem
//   ScreenImageResult decoded = checked.image.DecodedRle8();   // no check: the value is already one
//
// These steps read the layout the instruments send: a 14-byte file header, a 40-byte info header, a colour
// table of 2^bits entries (blue, green, red, reserved) at byte 54 and the pixel rows right behind it,
// bottom row first, each row padded to a multiple of 4 bytes. The header's pixel offset and colours-used
// fields are not read; what these steps write describes the image they wrote.
//
// RLE8 is decoded with this program's own escape rules, which the instruments' encoders follow:
//   n > 0, b         the byte b, n times
//   0, c >= 3        c literal bytes, then one pad byte when c is odd
//   0, 1             end of the image
//   0, 0 and 0, 2    nothing (no end-of-line or delta: a row ends when it is full)
// A run or a literal that overshoots its row is cut at the row's end; the next pair starts the next row.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>

struct ScreenImageResult;

namespace Bmp {
// Offsets of the fields, little-endian.
constexpr int kType = 0;
constexpr int kFileSize = 2;
constexpr int kPixelOffset = 10;
constexpr int kInfoSize = 14;
constexpr int kWidth = 18;
constexpr int kHeight = 22;
constexpr int kPlanes = 26;
constexpr int kBitCount = 28;
constexpr int kCompression = 30;
constexpr int kImageSize = 34;
constexpr int kXResolution = 38;
constexpr int kYResolution = 42;
constexpr int kColorsUsed = 46;
constexpr int kColorsImportant = 50;
constexpr int kColorTable = 54;

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;

// No instrument screen comes near these; they keep a hostile header from asking for a huge allocation.
constexpr int kMaxDimension = 32768;
constexpr int64_t kMaxPixelBytes = 64 * 1024 * 1024;

// Bytes of one row of width pixels at bitCount bits, padded to a multiple of 4.
constexpr int64_t RowStride(int64_t width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

uint16_t ReadU16(const QByteArray& bytes, int offset);
uint32_t ReadU32(const QByteArray& bytes, int offset);
void WriteU16(QByteArray& bytes, int offset, uint16_t value);
void WriteU32(QByteArray& bytes, int offset, uint32_t value);

// How many image headers have been checked since the program started, by the screen-image check and by
// CDibImage's together: the refresh benchmark prints it per refresh.
int64_t ChecksMade();
void CountCheck();
} // namespace Bmp

// The header facts of a checked screen image: where its parts lie.
struct ScreenImageLayout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    int colorCount = 0;     // entries of the colour table: 2^bits up to 8 bits, none above
    int64_t colorsUsed = 0; // the header's colours-used field (the steps here do not go by it)
    int pixelOffset = 0;    // the first pixel byte: byte 54 plus the colour table
    int stride = 0;         // bytes of one stored row
    int64_t pixelBytes = 0; // stride x height: what the rows take once decoded
};

// A screen image these steps can work on, or none (IsEmpty). Only FromBmp makes one from bytes, so
// whoever holds a ScreenImage holds bytes whose header, colour table and (uncompressed) rows are known to
// lie inside them; the steps build theirs from what they wrote.
class ScreenImage {
public:
    ScreenImage() = default; // no image

    // The check every image from outside passes: the image, or none and the problem as the user is told
    // it ("The display image cannot be used: ..."). Accepted: 1, 4, 8 and 24 bits, uncompressed, or RLE8
    // at 8 bits; width and height from 1 to kMaxDimension, bottom-up, at most kMaxPixelBytes of decoded
    // rows; the colour table and (uncompressed) every row inside the data. No bytes give no image and no
    // problem.
    static ScreenImageResult FromBmp(const QByteArray& bmp);

    bool IsEmpty() const { return m_Bytes.isEmpty(); }
    const QByteArray& Bytes() const { return m_Bytes; }
    const ScreenImageLayout& Layout() const { return m_Layout; }
    bool IsCompressed() const { return m_Layout.compression != Bmp::kCompressionNone; }
    // The first pixel byte (of the encoded data while compressed); null when empty.
    const uchar* Pixels() const;

    // The RLE8 image decoded; an uncompressed one as it is. Data that ends without the end-of-image
    // escape gives what was decoded, with message 10098. Pixels the data never reaches are 0. The
    // result's compression, file-size, image-size and pixel-offset fields describe the decoded image.
    ScreenImageResult DecodedRle8() const;

    // The image on a white background: near-black entries (red, green and blue all <= 10) become
    // white; with blackAndWhite every other entry becomes black, else near-white ones (all >= 245)
    // become black; entry 0 is always white. 2-colour images are WithTwoColoursComplemented. Above 256
    // colours the plain copy, with message 10099.
    ScreenImageResult OnWhiteBackground(int blackAndWhite) const;

    // The image with the colours of the first two colour-table entries complemented.
    ScreenImage WithTwoColoursComplemented() const;

    // A 1-bit image as an 8-bit one with the fixed colour table: set pixels 240, clear ones 0, whatever
    // the image's own two colours were. Other images as they are.
    ScreenImage WidenedTo8Bits() const;

    // Rows bottom ... top (counted as stored, from the bottom) and columns left ... right of an 8-bit
    // image. A rectangle outside the image, or one without at least two rows and two columns, gives no
    // image and message 129 (also for no image); an image that is not 8-bit uncompressed gives no image
    // and says so.
    ScreenImageResult Cropped(int top, int left, int bottom, int right) const;

private:
    ScreenImage(QByteArray bytes, const ScreenImageLayout& layout)
        : m_Bytes(std::move(bytes)), m_Layout(layout) {}

    QByteArray m_Bytes;
    ScreenImageLayout m_Layout;
};

// A step's outcome: the image it made (none when it failed) and what the user is to be told, the whole
// message; empty when all went well. A step can give both: an image and a warning about it.
struct ScreenImageResult {
    ScreenImage image;
    QString problem;
};

// The image shown from the raw image: a 2-colour image is recoloured unless invertImage is set; other
// images are recoloured when invertImage is set on the classic family; otherwise the raw image itself. No
// raw image gives no image.
ScreenImageResult WorkingImageFrom(const ScreenImage& raw, int invertImage, int blackAndWhite,
                                   int modelFamily);

// The message that tells the user an image was refused and why: "The display image cannot be used: "
// and reason.
QString ScreenImageRefusal(const QString& reason);

// The fixed colour table of a widened image: 0 is black and 240 the colour of set pixels.
constexpr int kWidenedSetIndex = 240;
uint32_t WidenedPaletteColor(int index); // 0x00RRGGBB
