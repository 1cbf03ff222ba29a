// The instrument's screen as a BMP file in a byte array: the check every such image passes before use,
// the RLE8 decoder, the white-background recolourings, the widening of 1-bit images to 8 bits and the
// crop. The display document holds the images and the colour flags and calls these; none of them needs
// a window or an instrument.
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

// Where the parts of a checked screen image lie.
struct ScreenImageLayout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    int colorCount = 0;     // entries of the colour table: 2^bits up to 8 bits, none above
    int pixelOffset = 0;    // the first pixel byte: byte 54 plus the colour table
    int stride = 0;         // bytes of one stored row
    int64_t pixelBytes = 0; // stride x height: what the rows take once decoded
};

// An empty text when bmp is an image these steps can work on, with its layout in layout; otherwise what is
// wrong with it, in words for the user. Accepted: 1, 4, 8 and 24 bits, uncompressed, or RLE8 at 8 bits;
// width and height from 1 to kMaxDimension, bottom-up, at most kMaxPixelBytes of decoded rows; the colour
// table and (uncompressed) every row inside the data.
QString CheckScreenImage(const QByteArray& bmp, ScreenImageLayout* layout = nullptr);

// Tells the user that an image was refused and why ("The display image cannot be used: ...").
void ReportBadScreenImage(const QString& problem);

// Decodes an RLE8 image in place, whatever its size; an uncompressed image stays as it is (TRUE). An image
// that fails the check is refused with a message and emptied (FALSE); so is nothing (FALSE, no message).
// Data that ends without the end-of-image escape shows message 10098 once and keeps what was decoded.
// Pixels the data never reaches are 0. The result's compression, file-size, image-size and pixel-offset
// fields describe the decoded image.
BOOL DecodeCompressedBMP(QByteArray& raw);

// The image shown from the raw image: a 2-colour image is recoloured unless invertImage is set; other
// images are recoloured when invertImage is set on the classic family; otherwise a plain copy. Nothing
// happens for an empty raw image; a bad one is refused with a message and working stays as it was.
void CreateWorkingImage(const QByteArray& raw, QByteArray& working, int invertImage, int blackAndWhite,
                        int modelFamily);

// destination = source with a white background: near-black entries (red, green and blue all <= 10) become
// white; with blackAndWhite every other entry becomes black, else near-white ones (all >= 245) become
// black; entry 0 is always white. 2-colour images take InvertPalette. Above 256 colours the destination is
// the plain copy, after message 10099.
void FancyInvertPalette(const QByteArray& source, QByteArray& destination, int blackAndWhite);

// destination = source with the colours of the first two colour-table entries complemented.
void InvertPalette(const QByteArray& source, QByteArray& destination);

// The fixed colour table of a widened image: 0 is black and 240 the colour of set pixels.
constexpr int kWidenedSetIndex = 240;
uint32_t WidenedPaletteColor(int index); // 0x00RRGGBB

// A 1-bit working image becomes an 8-bit one with the fixed colour table: set pixels 240, clear ones 0,
// whatever the image's own two colours were. Other images are left alone.
void ConvertTo8bpp(QByteArray& working);

// destination = rows bottom ... top (counted as stored, from the bottom) and columns left ... right of an
// 8-bit working image. A rectangle outside the image, or one without at least two rows and two columns,
// shows message 129; an image that is not 8-bit uncompressed is refused with a message. destination is
// untouched on failure (FALSE).
BOOL CropImage(const QByteArray& working, QByteArray& destination, int top, int left, int bottom, int right);
