// ScreenImage: the check, the RLE8 decoder, the recolourings, the widening and the crop.
#include "display/ScreenImage.h"

#include "resources/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// Turns the bytes of a BMP file into a checked image value and derives further images from it.
// FromBmp sends the bytes through CheckLayout, and the layout found there travels with them, so
// the later steps index the bytes without checking the header again. DecodedRle8 has to come
// before Cropped, which refuses compressed data, while the recolourings change the colour table
// alone and work on either form. A step builds a new byte array or hands back a copy, so its
// source stays as it was.
constexpr int kMessageNoEndOfBitmap = 10098;
constexpr int kMessageTooManyColors = 10099;
constexpr int kMessageCannotCrop = 129;
constexpr int kMessageBadImage = 10600;

// data() on a non-const QByteArray detaches it from other copies, so writing through this pointer
// into a copy of m_Bytes leaves the source image alone. The const overload below reads without
// detaching.
uchar* Data(QByteArray& bytes) {
    return reinterpret_cast<uchar*>(bytes.data());
}
const uchar* Data(const QByteArray& bytes) {
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// Rewrites the fields that describe where the pixels are and how many bytes the file holds.
void DescribeUncompressed(QByteArray& bmp, int pixelOffset, int64_t pixelBytes) {
    // The size is taken from bmp itself, so the array must already have its final length when this
    // is called.
    Bmp::WriteU32(bmp, Bmp::kFileSize, static_cast<uint32_t>(bmp.size()));
    Bmp::WriteU32(bmp, Bmp::kPixelOffset, static_cast<uint32_t>(pixelOffset));
    Bmp::WriteU32(bmp, Bmp::kCompression, Bmp::kCompressionNone);
    Bmp::WriteU32(bmp, Bmp::kImageSize, static_cast<uint32_t>(pixelBytes));
}

// What is wrong with bmp in words for the user, with its layout in layout when nothing is.
QString CheckLayout(const QByteArray& bmp, ScreenImageLayout& layout) {
    Bmp::CountCheck();
    // This comes before any field is read: ReadU16 and ReadU32 do no bounds check, and the fields
    // read below all lie in the first 54 bytes.
    if (bmp.size() < Bmp::kColorTable)
        return QStringLiteral("it holds only %1 bytes, fewer than its headers need").arg(bmp.size());
    const uint32_t infoSize = Bmp::ReadU32(bmp, Bmp::kInfoSize);
    if (infoSize != Bmp::kInfoHeaderSize)
        return QStringLiteral("its header of %1 bytes is not the 40-byte kind").arg(infoSize);
    const int bitCount = Bmp::ReadU16(bmp, Bmp::kBitCount);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return QStringLiteral("it has %1 bits per pixel").arg(bitCount);
    const uint32_t compression = Bmp::ReadU32(bmp, Bmp::kCompression);
    if (compression != Bmp::kCompressionNone && !(compression == Bmp::kCompressionRle8 && bitCount == 8))
        return QStringLiteral("its compression %1 is not supported at %2 bits per pixel")
            .arg(compression)
            .arg(bitCount);
    const int32_t width = static_cast<int32_t>(Bmp::ReadU32(bmp, Bmp::kWidth));
    const int32_t height = static_cast<int32_t>(Bmp::ReadU32(bmp, Bmp::kHeight));
    // The fields are unsigned in the bytes, so the casts above let a top-down image, stored with a
    // negative height, show up as below 1 and be refused here.
    if (width < 1 || height < 1 || width > Bmp::kMaxDimension || height > Bmp::kMaxDimension)
        return QStringLiteral("its size of %1 x %2 pixels is out of range").arg(width).arg(height);
    const int64_t stride = Bmp::RowStride(width, bitCount);
    // Kept in 64 bits because the limits on width and height do not bound the product enough:
    // 32768 x 32768 at 24 bits is 98304 x 32768 = 3221225472 bytes, more than an int holds.
    const int64_t pixelBytes = stride * height;
    if (pixelBytes > Bmp::kMaxPixelBytes)
        return QStringLiteral("its size of %1 x %2 pixels is too large").arg(width).arg(height);
    const int colorCount = bitCount <= 8 ? 1 << bitCount : 0;
    // The table is taken at its full length for the bit count: 54 + 4 x 2 = 62 at 1 bit, 54 + 4 x
    // 256 = 1078 at 8 bits, and 54 at 24 bits, which has no table.
    const int pixelOffset = Bmp::kColorTable + 4 * colorCount;
    if (bmp.size() < pixelOffset)
        return QStringLiteral("its colour table is cut short");
    // Only uncompressed rows can be measured against the data here. The length of RLE8 data is
    // unknown until it is decoded, so DecodedRle8 does its own bounds checks.
    if (compression == Bmp::kCompressionNone && bmp.size() - pixelOffset < pixelBytes)
        return QStringLiteral("its pixel data is cut short (%1 of %2 bytes)")
            .arg(bmp.size() - pixelOffset)
            .arg(pixelBytes);
    // The layout is filled after the last test, so a refused image leaves the caller's layout
    // untouched.
    layout.width = width;
    layout.height = height;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.colorCount = colorCount;
    layout.colorsUsed = Bmp::ReadU32(bmp, Bmp::kColorsUsed);
    layout.pixelOffset = pixelOffset;
    layout.stride = static_cast<int>(stride);
    layout.pixelBytes = pixelBytes;
    return QString();
}

// The layout of an uncompressed image of these sizes, as the steps here write it.
ScreenImageLayout UncompressedLayout(int width, int height, int bitCount, int colorCount,
                                     int64_t colorsUsed) {
    ScreenImageLayout l;
    l.width = width;
    l.height = height;
    l.bitCount = bitCount;
    l.compression = Bmp::kCompressionNone;
    l.colorCount = colorCount;
    l.colorsUsed = colorsUsed;
    // Same formula as in CheckLayout; the two must stay in step, because Pixels finds the rows
    // through this offset.
    l.pixelOffset = Bmp::kColorTable + 4 * colorCount;
    l.stride = static_cast<int>(Bmp::RowStride(width, bitCount));
    l.pixelBytes = int64_t(l.stride) * height;
    return l;
}
} // namespace

namespace Bmp {
namespace {
std::atomic<int64_t> checksMade{0};
}

int64_t ChecksMade() {
    return checksMade.load(std::memory_order_relaxed);
}

void CountCheck() {
    // Relaxed order is enough, since the counter is a plain tally and no other data is published
    // through it.
    checksMade.fetch_add(1, std::memory_order_relaxed);
}

uint16_t ReadU16(const QByteArray& bytes, int offset) {
    const uchar* p = Data(bytes) + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const QByteArray& bytes, int offset) {
    const uchar* p = Data(bytes) + offset;
    // Each byte is widened to uint32_t before the shift; as a promoted int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU16(QByteArray& bytes, int offset, uint16_t value) {
    uchar* p = Data(bytes) + offset;
    p[0] = static_cast<uchar>(value);
    p[1] = static_cast<uchar>(value >> 8);
}

void WriteU32(QByteArray& bytes, int offset, uint32_t value) {
    uchar* p = Data(bytes) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uchar>(value >> (8 * i));
}
} // namespace Bmp

QString ScreenImageRefusal(const QString& reason) {
    return LoadResString(kMessageBadImage).arg(reason);
}

ScreenImageResult ScreenImage::FromBmp(const QByteArray& bmp) {
    // No bytes mean no image rather than a bad one, so this returns before CheckLayout, which
    // would call them too short.
    if (bmp.isEmpty())
        return {};
    ScreenImageLayout layout;
    const QString problem = CheckLayout(bmp, layout);
    if (!problem.isEmpty())
        return {ScreenImage(), ScreenImageRefusal(problem)};
    return {ScreenImage(bmp, layout), QString()};
}

const uchar* ScreenImage::Pixels() const {
    return IsEmpty() ? nullptr : Data(m_Bytes) + m_Layout.pixelOffset;
}

ScreenImageResult ScreenImage::DecodedRle8() const {
    if (m_Layout.compression != Bmp::kCompressionRle8)
        return {*this, QString()};
    const ScreenImageLayout& l = m_Layout;
    // The rows start as zeros, so pixels the data never reaches keep index 0 and the padding is
    // defined.
    QByteArray out(l.pixelOffset + l.pixelBytes, '\0');
    // Header and colour table are copied as they are; the fields that change with decoding are
    // rewritten at the end.
    std::memcpy(out.data(), m_Bytes.constData(), l.pixelOffset);
    uchar* pixels = Data(out) + l.pixelOffset;
    const uchar* in = Data(m_Bytes);
    const qsizetype end = m_Bytes.size();
    qsizetype pos = l.pixelOffset;
    int row = 0;
    int column = 0;
    QString problem;
    for (;;) {
        // The difference is signed on purpose: a literal cut short moves pos beyond end, and the
        // negative result ends the loop here as well.
        if (end - pos < 2) {
            problem = LoadResString(kMessageNoEndOfBitmap);
            break;
        }
        const int first = in[pos];
        const int second = in[pos + 1];
        pos += 2;
        if (first > 0) {
            // With a width of 5 and column 3, a run of 4 gives stop = min(7, 5) = 5, so two pixels
            // are written. column then becomes 7, and the test at the bottom of the loop starts
            // the next row at 0; the two left over are dropped.
            const int stop = std::min(column + first, l.width);
            // Rows beyond the height are parsed but not written, so surplus data cannot run past
            // the buffer and the search for the end escape goes on.
            if (row < l.height && column < stop)
                std::memset(pixels + int64_t(row) * l.stride + column, second, stop - column);
            column += first;
        } else if (second >= 3) {
            // Limits the copy to the bytes that are really there: a literal of 9 with 4 bytes left
            // copies at most 4.
            const int available = static_cast<int>(std::clamp<qsizetype>(end - pos, 0, second));
            const int stop = std::min(column + available, l.width);
            if (row < l.height && column < stop)
                std::memcpy(pixels + int64_t(row) * l.stride + column, in + pos, stop - column);
            column += second;
            // Steps over the pad byte of an odd literal: 3 bytes advance pos by 4, 4 bytes by 4.
            // Without it the following pairs would be read one byte out of step.
            pos += second + (second & 1);
        } else if (second == 1) {
            break;
        }
        if (column >= l.width) {
            column = 0;
            ++row;
        }
    }
    DescribeUncompressed(out, l.pixelOffset, l.pixelBytes);
    ScreenImageLayout decoded = l;
    decoded.compression = Bmp::kCompressionNone;
    return {ScreenImage(std::move(out), decoded), problem};
}

ScreenImageResult ScreenImage::OnWhiteBackground(int blackAndWhite) const {
    if (IsEmpty())
        return {};
    // 24-bit images have no colour table to rewrite, so they come back unchanged with the message.
    if (m_Layout.bitCount > 8)
        return {*this, LoadResString(kMessageTooManyColors)};
    if (m_Layout.colorCount == 2)
        return {WithTwoColoursComplemented(), QString()};
    QByteArray out = m_Bytes;
    uchar* table = Data(out) + Bmp::kColorTable;
    for (int i = 0; i < m_Layout.colorCount; ++i) {
        uchar* entry = table + 4 * i; // blue, green, red, reserved
        const int blue = entry[0], green = entry[1], red = entry[2];
        int r = red, g = green, b = blue;
        // The tests use the entry's original colours, so the choices below are exclusive: (5, 5,
        // 5) becomes white, (250, 250, 250) black, and (0, 200, 0) stays green unless
        // blackAndWhite is set.
        const bool nearBlack = red <= 10 && green <= 10 && blue <= 10;
        const bool nearWhite = red >= 245 && green >= 245 && blue >= 245;
        if (nearBlack)
            r = g = b = 255;
        else if (blackAndWhite || nearWhite)
            r = g = b = 0;
        // Placed after the other choices so that it overrides them: entry 0 ends up white whatever
        // colour it had.
        if (i == 0)
            r = g = b = 255;
        entry[0] = static_cast<uchar>(b);
        entry[1] = static_cast<uchar>(g);
        entry[2] = static_cast<uchar>(r);
        entry[3] = 0;
    }
    return {ScreenImage(std::move(out), m_Layout), QString()};
}

ScreenImage ScreenImage::WithTwoColoursComplemented() const {
    QByteArray out = m_Bytes;
    uchar* table = Data(out) + Bmp::kColorTable;
    // The min keeps the loop off images without a table, whose colorCount is 0. Complementing
    // twice restores the colours.
    for (int i = 0; i < std::min(m_Layout.colorCount, 2); ++i)
        for (int c = 0; c < 3; ++c)
            table[4 * i + c] = static_cast<uchar>(255 - table[4 * i + c]);
    return ScreenImage(std::move(out), m_Layout);
}

uint32_t WidenedPaletteColor(int index) {
    if (index == kWidenedSetIndex)
        return 0xFCA028; // red 252, green 160, blue 40
    // The other entries never occur in widened pixels; a grey ramp keeps saved files sensible.
    const uint32_t v = static_cast<uint32_t>(index & 0xFF);
    return v << 16 | v << 8 | v;
}

ScreenImage ScreenImage::WidenedTo8Bits() const {
    if (m_Layout.bitCount != 1)
        return *this;
    const ScreenImageLayout wide = UncompressedLayout(m_Layout.width, m_Layout.height, 8, 256, 256);
    // Zero filled, so header fields not written below, such as the resolutions, and the row
    // padding are 0.
    QByteArray out(wide.pixelOffset + wide.pixelBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Bmp::WriteU32(out, Bmp::kInfoSize, Bmp::kInfoHeaderSize);
    Bmp::WriteU32(out, Bmp::kWidth, static_cast<uint32_t>(wide.width));
    Bmp::WriteU32(out, Bmp::kHeight, static_cast<uint32_t>(wide.height));
    Bmp::WriteU16(out, Bmp::kPlanes, 1);
    Bmp::WriteU16(out, Bmp::kBitCount, 8);
    Bmp::WriteU32(out, Bmp::kColorsUsed, 256);
    DescribeUncompressed(out, wide.pixelOffset, 0); // an image size of 0 is valid for uncompressed rows
    uchar* table = Data(out) + Bmp::kColorTable;
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = WidenedPaletteColor(i);
        // The table stores blue first, so the low byte goes first: 0xFCA028 is written as 40, 160,
        // 252.
        table[4 * i] = static_cast<uchar>(rgb);
        table[4 * i + 1] = static_cast<uchar>(rgb >> 8);
        table[4 * i + 2] = static_cast<uchar>(rgb >> 16);
    }
    const uchar* source = Pixels();
    uchar* dest = Data(out) + wide.pixelOffset;
    for (int y = 0; y < wide.height; ++y) {
        const uchar* s = source + int64_t(y) * m_Layout.stride;
        uchar* d = dest + int64_t(y) * wide.stride;
        // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1 with mask
        // 0x80 >> 2 = 0x20.
        for (int x = 0; x < wide.width; ++x)
            d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? kWidenedSetIndex : 0;
    }
    return ScreenImage(std::move(out), wide);
}

ScreenImageResult ScreenImage::Cropped(int top, int left, int bottom, int right) const {
    const ScreenImageLayout& l = m_Layout;
    // An empty image is let through here so that the rectangle test below refuses it with the crop
    // message: its width and height are 0, which no rectangle satisfies.
    if (!IsEmpty() && (l.bitCount != 8 || IsCompressed()))
        return {
            ScreenImage(),
            ScreenImageRefusal(QStringLiteral("only 8-bit images can be cut, this one has %1 bits per "
                                              "pixel%2")
                                   .arg(l.bitCount)
                                   .arg(IsCompressed() ? QStringLiteral(" and is compressed") : QString()))};
    // Rows count upwards from the bottom, so top is the larger index. The strict comparisons rule
    // out a cut of a single row or column.
    const bool valid = top > bottom && left < right && bottom >= 0 && left >= 0 && left < l.width &&
                       right < l.width && top < l.height && bottom < l.height;
    if (!valid)
        return {ScreenImage(), LoadResString(kMessageCannotCrop)};
    // Both edges belong to the cut: columns 2 to 11 make 11 - 2 + 1 = 10 pixels, stored in a
    // stride of 12.
    const ScreenImageLayout cut =
        UncompressedLayout(right - left + 1, top - bottom + 1, 8, l.colorCount, l.colorsUsed);
    QByteArray out(cut.pixelOffset + cut.pixelBytes, '\0');
    // Source and cut are both 8-bit with 256 entries, so their pixel offsets are equal and this
    // copies exactly the header and table.
    std::memcpy(out.data(), m_Bytes.constData(), l.pixelOffset);
    Bmp::WriteU32(out, Bmp::kWidth, static_cast<uint32_t>(cut.width));
    Bmp::WriteU32(out, Bmp::kHeight, static_cast<uint32_t>(cut.height));
    DescribeUncompressed(out, cut.pixelOffset, cut.pixelBytes);
    const uchar* source = Pixels();
    uchar* dest = Data(out) + cut.pixelOffset;
    // Row 0 of the cut is the source's row bottom. Only the cut's width is copied per row, not its
    // stride, so the padding keeps its zeros.
    for (int y = 0; y < cut.height; ++y)
        std::memcpy(dest + int64_t(y) * cut.stride, source + int64_t(bottom + y) * l.stride + left,
                    cut.width);
    return {ScreenImage(std::move(out), cut), QString()};
}

ScreenImageResult WorkingImageFrom(const ScreenImage& raw, int invertImage, int blackAndWhite,
                                   int modelFamily) {
    if (raw.IsEmpty())
        return {};
    // invertImage works in opposite directions: a 2-colour image is recoloured when it is 0,
    // another image when it is set and modelFamily is 0.
    const bool recolour = raw.Layout().colorCount == 2 ? !invertImage : invertImage && modelFamily == 0;
    if (recolour)
        return raw.OnWhiteBackground(blackAndWhite);
    return {raw, QString()};
}
