// The screen-image steps of the display document: check, RLE8 decoding, recolouring, widening, crop.
#include "display/ScreenImage.h"

#include "framework/Prompter.h"
#include "resources/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
constexpr int kMessageNoEndOfBitmap = 10098;
constexpr int kMessageTooManyColors = 10099;
constexpr int kMessageCannotCrop = 129;
constexpr int kMessageBadImage = 10600;

uchar* Data(QByteArray& bytes) {
    return reinterpret_cast<uchar*>(bytes.data());
}
const uchar* Data(const QByteArray& bytes) {
    return reinterpret_cast<const uchar*>(bytes.constData());
}

void ShowMessage(int id) {
    QvMessageBox(LoadResString(id), MB_OK | MB_ICONEXCLAMATION);
}

// Rewrites the fields that describe where the pixels are and how many bytes the file holds.
void DescribeUncompressed(QByteArray& bmp, int pixelOffset, int64_t pixelBytes) {
    Bmp::WriteU32(bmp, Bmp::kFileSize, static_cast<uint32_t>(bmp.size()));
    Bmp::WriteU32(bmp, Bmp::kPixelOffset, static_cast<uint32_t>(pixelOffset));
    Bmp::WriteU32(bmp, Bmp::kCompression, Bmp::kCompressionNone);
    Bmp::WriteU32(bmp, Bmp::kImageSize, static_cast<uint32_t>(pixelBytes));
}

// Checks source and reports a bad one; true when the caller may go on.
bool CheckOrReport(const QByteArray& source, ScreenImageLayout* layout) {
    const QString problem = CheckScreenImage(source, layout);
    if (problem.isEmpty())
        return true;
    ReportBadScreenImage(problem);
    return false;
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
    checksMade.fetch_add(1, std::memory_order_relaxed);
}

uint16_t ReadU16(const QByteArray& bytes, int offset) {
    const uchar* p = Data(bytes) + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const QByteArray& bytes, int offset) {
    const uchar* p = Data(bytes) + offset;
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

QString CheckScreenImage(const QByteArray& bmp, ScreenImageLayout* layout) {
    Bmp::CountCheck();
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
    if (width < 1 || height < 1 || width > Bmp::kMaxDimension || height > Bmp::kMaxDimension)
        return QStringLiteral("its size of %1 x %2 pixels is out of range").arg(width).arg(height);
    const int64_t stride = Bmp::RowStride(width, bitCount);
    const int64_t pixelBytes = stride * height;
    if (pixelBytes > Bmp::kMaxPixelBytes)
        return QStringLiteral("its size of %1 x %2 pixels is too large").arg(width).arg(height);
    const int colorCount = bitCount <= 8 ? 1 << bitCount : 0;
    const int pixelOffset = Bmp::kColorTable + 4 * colorCount;
    if (bmp.size() < pixelOffset)
        return QStringLiteral("its colour table is cut short");
    if (compression == Bmp::kCompressionNone && bmp.size() - pixelOffset < pixelBytes)
        return QStringLiteral("its pixel data is cut short (%1 of %2 bytes)")
            .arg(bmp.size() - pixelOffset)
            .arg(pixelBytes);
    if (layout) {
        layout->width = width;
        layout->height = height;
        layout->bitCount = bitCount;
        layout->compression = compression;
        layout->colorCount = colorCount;
        layout->pixelOffset = pixelOffset;
        layout->stride = static_cast<int>(stride);
        layout->pixelBytes = pixelBytes;
    }
    return QString();
}

void ReportBadScreenImage(const QString& problem) {
    QvMessageBox(LoadResString(kMessageBadImage).arg(problem), MB_OK | MB_ICONEXCLAMATION);
}

BOOL DecodeCompressedBMP(QByteArray& raw) {
    if (raw.isEmpty())
        return FALSE;
    ScreenImageLayout l;
    if (!CheckOrReport(raw, &l)) {
        raw.clear();
        return FALSE;
    }
    if (l.compression != Bmp::kCompressionRle8)
        return TRUE;

    QByteArray out(l.pixelOffset + l.pixelBytes, '\0');
    std::memcpy(out.data(), raw.constData(), l.pixelOffset);
    uchar* pixels = Data(out) + l.pixelOffset;
    const uchar* in = Data(raw);
    const qsizetype end = raw.size();
    qsizetype pos = l.pixelOffset;
    int row = 0;
    int column = 0;
    for (;;) {
        if (end - pos < 2) {
            ShowMessage(kMessageNoEndOfBitmap);
            break;
        }
        const int first = in[pos];
        const int second = in[pos + 1];
        pos += 2;
        if (first > 0) {
            const int stop = std::min(column + first, l.width);
            if (row < l.height && column < stop)
                std::memset(pixels + int64_t(row) * l.stride + column, second, stop - column);
            column += first;
        } else if (second >= 3) {
            const int available = static_cast<int>(std::clamp<qsizetype>(end - pos, 0, second));
            const int stop = std::min(column + available, l.width);
            if (row < l.height && column < stop)
                std::memcpy(pixels + int64_t(row) * l.stride + column, in + pos, stop - column);
            column += second;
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
    raw = out;
    return TRUE;
}

void CreateWorkingImage(const QByteArray& raw, QByteArray& working, int invertImage, int blackAndWhite,
                        int modelFamily) {
    if (raw.isEmpty())
        return;
    ScreenImageLayout l;
    if (!CheckOrReport(raw, &l))
        return;
    const bool recolour = l.colorCount == 2 ? !invertImage : invertImage && modelFamily == 0;
    if (recolour)
        FancyInvertPalette(raw, working, blackAndWhite);
    else
        working = raw;
}

void FancyInvertPalette(const QByteArray& source, QByteArray& destination, int blackAndWhite) {
    if (source.isEmpty())
        return;
    ScreenImageLayout l;
    if (!CheckOrReport(source, &l))
        return;
    destination = source;
    if (l.bitCount > 8) {
        ShowMessage(kMessageTooManyColors);
        return;
    }
    if (l.colorCount == 2) {
        InvertPalette(source, destination);
        return;
    }
    uchar* table = Data(destination) + Bmp::kColorTable;
    for (int i = 0; i < l.colorCount; ++i) {
        uchar* entry = table + 4 * i; // blue, green, red, reserved
        const int blue = entry[0], green = entry[1], red = entry[2];
        int r = red, g = green, b = blue;
        const bool nearBlack = red <= 10 && green <= 10 && blue <= 10;
        const bool nearWhite = red >= 245 && green >= 245 && blue >= 245;
        if (nearBlack)
            r = g = b = 255;
        else if (blackAndWhite || nearWhite)
            r = g = b = 0;
        if (i == 0)
            r = g = b = 255;
        entry[0] = static_cast<uchar>(b);
        entry[1] = static_cast<uchar>(g);
        entry[2] = static_cast<uchar>(r);
        entry[3] = 0;
    }
}

void InvertPalette(const QByteArray& source, QByteArray& destination) {
    ScreenImageLayout l;
    if (!CheckOrReport(source, &l))
        return;
    destination = source;
    uchar* table = Data(destination) + Bmp::kColorTable;
    for (int i = 0; i < std::min(l.colorCount, 2); ++i)
        for (int c = 0; c < 3; ++c)
            table[4 * i + c] = static_cast<uchar>(255 - table[4 * i + c]);
}

uint32_t WidenedPaletteColor(int index) {
    if (index == kWidenedSetIndex)
        return 0xFCA028; // red 252, green 160, blue 40
    // The other entries never occur in widened pixels; a grey ramp keeps saved files sensible.
    const uint32_t v = static_cast<uint32_t>(index & 0xFF);
    return v << 16 | v << 8 | v;
}

void ConvertTo8bpp(QByteArray& working) {
    if (working.isEmpty())
        return;
    ScreenImageLayout l;
    if (!CheckOrReport(working, &l) || l.bitCount != 1)
        return;
    const int pixelOffset = Bmp::kColorTable + 4 * 256;
    const int stride = static_cast<int>(Bmp::RowStride(l.width, 8));
    const int64_t pixelBytes = int64_t(stride) * l.height;
    QByteArray out(pixelOffset + pixelBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Bmp::WriteU32(out, Bmp::kInfoSize, Bmp::kInfoHeaderSize);
    Bmp::WriteU32(out, Bmp::kWidth, static_cast<uint32_t>(l.width));
    Bmp::WriteU32(out, Bmp::kHeight, static_cast<uint32_t>(l.height));
    Bmp::WriteU16(out, Bmp::kPlanes, 1);
    Bmp::WriteU16(out, Bmp::kBitCount, 8);
    Bmp::WriteU32(out, Bmp::kColorsUsed, 256);
    DescribeUncompressed(out, pixelOffset, 0); // an image size of 0 is valid for uncompressed rows
    uchar* table = Data(out) + Bmp::kColorTable;
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = WidenedPaletteColor(i);
        table[4 * i] = static_cast<uchar>(rgb);
        table[4 * i + 1] = static_cast<uchar>(rgb >> 8);
        table[4 * i + 2] = static_cast<uchar>(rgb >> 16);
    }
    const uchar* source = Data(working) + l.pixelOffset;
    uchar* dest = Data(out) + pixelOffset;
    for (int y = 0; y < l.height; ++y) {
        const uchar* s = source + int64_t(y) * l.stride;
        uchar* d = dest + int64_t(y) * stride;
        for (int x = 0; x < l.width; ++x)
            d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? kWidenedSetIndex : 0;
    }
    working = out;
}

BOOL CropImage(const QByteArray& working, QByteArray& destination, int top, int left, int bottom, int right) {
    ScreenImageLayout l;
    if (!working.isEmpty()) {
        if (!CheckOrReport(working, &l))
            return FALSE;
        if (l.bitCount != 8 || l.compression != Bmp::kCompressionNone) {
            ReportBadScreenImage(
                QStringLiteral("only 8-bit images can be cut, this one has %1 bits per pixel%2")
                    .arg(l.bitCount)
                    .arg(l.compression ? QStringLiteral(" and is compressed") : QString()));
            return FALSE;
        }
    }
    const bool valid = top > bottom && left < right && bottom >= 0 && left >= 0 && left < l.width &&
                       right < l.width && top < l.height && bottom < l.height;
    if (!valid) {
        ShowMessage(kMessageCannotCrop);
        return FALSE;
    }
    const int width = right - left + 1;
    const int height = top - bottom + 1;
    const int stride = static_cast<int>(Bmp::RowStride(width, 8));
    const int64_t pixelBytes = int64_t(stride) * height;
    QByteArray out(l.pixelOffset + pixelBytes, '\0');
    std::memcpy(out.data(), working.constData(), l.pixelOffset);
    Bmp::WriteU32(out, Bmp::kWidth, static_cast<uint32_t>(width));
    Bmp::WriteU32(out, Bmp::kHeight, static_cast<uint32_t>(height));
    DescribeUncompressed(out, l.pixelOffset, pixelBytes);
    const uchar* source = Data(working) + l.pixelOffset;
    uchar* dest = Data(out) + l.pixelOffset;
    for (int y = 0; y < height; ++y)
        std::memcpy(dest + int64_t(y) * stride, source + int64_t(bottom + y) * l.stride + left, width);
    destination = out;
    return TRUE;
}
