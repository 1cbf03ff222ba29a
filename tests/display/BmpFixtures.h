// Small BMP files made by the tests: uncompressed images of any depth and size, and RLE8 images encoded
// as the instruments encode them (runs and literals that fill each row exactly, end-of-line after every
// row, end of image at the end), so that an independent decoder reads them as ours does.
#pragma once

#include "sim/core/SimHardcopy.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdint>
#include <random>

namespace fixtures {

// The independent decoder: QImage's own BMP reader.
inline QImage Oracle(const QByteArray& bmp) {
    QImage image;
    image.loadFromData(bmp, "BMP");
    return image;
}

inline void Put16(QByteArray& b, int at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline uint32_t Get32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}
inline int RowBytes(int width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// A colour table of n entries, entry i a distinct colour (blue, green, red, 0).
inline QList<uint32_t> Palette(int n) {
    QList<uint32_t> colors;
    for (int i = 0; i < n; ++i)
        colors << (uint32_t((i * 37) & 0xFF) << 16 | uint32_t((i * 91 + 17) & 0xFF) << 8 |
                   uint32_t((255 - i) & 0xFF));
    return colors;
}

// The 54 header bytes and the colour table (0x00RRGGBB values) of an image.
inline QByteArray Header(int width, int height, int bits, uint32_t compression,
                         const QList<uint32_t>& palette, uint32_t colorsUsed = 0) {
    QByteArray b(54 + 4 * palette.size(), '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54 + 4 * palette.size());
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 46, colorsUsed);
    for (int i = 0; i < palette.size(); ++i) {
        b[54 + 4 * i] = char(palette[i] & 0xFF);
        b[55 + 4 * i] = char((palette[i] >> 8) & 0xFF);
        b[56 + 4 * i] = char((palette[i] >> 16) & 0xFF);
    }
    return b;
}

inline void FinishSizes(QByteArray& bmp, uint32_t imageSize) {
    Put32(bmp, 2, uint32_t(bmp.size()));
    Put32(bmp, 34, imageSize);
}

// An uncompressed image; pixel(x, y) gives the value of column x, row y counted from the top (an index
// for up to 8 bits, 0x00RRGGBB for 24 bits). The table has 2^bits entries up to 8 bits.
template <class F> QByteArray Uncompressed(int width, int height, int bits, F pixel) {
    QByteArray bmp = Header(width, height, bits, 0, bits <= 8 ? Palette(1 << bits) : QList<uint32_t>());
    const int stride = RowBytes(width, bits);
    QByteArray rows(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = rows.data() + (height - 1 - y) * stride; // bottom row first
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            switch (bits) {
            case 1:
                if (v & 1)
                    row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
                break;
            case 4:
                row[x / 2] = char(uint8_t(row[x / 2]) | ((v & 0xF) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                row[x] = char(v);
                break;
            case 24:
                row[3 * x] = char(v & 0xFF);
                row[3 * x + 1] = char((v >> 8) & 0xFF);
                row[3 * x + 2] = char((v >> 16) & 0xFF);
                break;
            }
        }
    }
    bmp += rows;
    FinishSizes(bmp, uint32_t(rows.size()));
    return bmp;
}

// An RLE8 image of the pixels given top row first (width x height bytes).
inline QByteArray Rle8(int width, int height, const QByteArray& topDownPixels, bool endOfLine = true,
                       bool endOfBitmap = true) {
    QByteArray bmp = Header(width, height, 8, 1, Palette(256));
    QByteArray data;
    for (int y = height - 1; y >= 0; --y)
        data += EncodeSimRle8Row(topDownPixels.mid(y * width, width), endOfLine);
    if (endOfBitmap) {
        data += char(0);
        data += char(1);
    }
    bmp += data;
    FinishSizes(bmp, uint32_t(data.size()));
    return bmp;
}

// Pixels with long runs, short runs and noisy stretches, so that every kind of pair is used.
inline QByteArray MixedPixels(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray pixels(width * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int band = (x / 7 + y / 5) % 3;
            uint8_t v;
            if (band == 0)
                v = uint8_t(y * 3); // a run across the band
            else if (band == 1)
                v = uint8_t(random() % 256); // a literal
            else
                v = uint8_t((x / 2) * 11 + y); // runs of two
            pixels[y * width + x] = char(v);
        }
    return pixels;
}

// An RLE8 image from raw encoded data behind a 256-colour header.
inline QByteArray Rle8Raw(int width, int height, const QByteArray& data) {
    QByteArray bmp = Header(width, height, 8, 1, Palette(256));
    bmp += data;
    FinishSizes(bmp, uint32_t(data.size()));
    return bmp;
}

} // namespace fixtures
