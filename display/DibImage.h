// CDibImage: one device-independent bitmap taken from the bytes of a BMP file, with the palette of a
// palettized image, painted pixel for pixel or stretched.
//
// The display view builds one for each paint from the document's working image and lets it go at the
// end of the paint. The image is kept packed: the BMP file without its 14-byte file header, that is the
// info header (40 bytes) or core header (12 bytes), the colour table and the rows, bottom row first.
//
//   CDibImage dib;
//   if (dib.Load(workingImage))
//       dib.Paint(&painter, clientRect, QRect(0, 0, dib.Width(), dib.Height()), COLORONCOLOR);
//
// Load checks the header, the colour table and the rows against the bytes it was given, so that no
// later call reads outside them; a ScreenImage (the working image is one) has had that check already and
// loads without a second one. Paint, ToQImage and the stretch modes live in display/ui/ (Qt Gui);
// everything else here needs Qt Core only.
#pragma once

#include "display/ScreenImage.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QImage;
class QPainter;

// Stretch modes, numbered as the Windows stretch modes. COLORONCOLOR drops the pixels that shrinking
// leaves out, BLACKONWHITE keeps the darker of them (thin dark lines on a light screen survive),
// HALFTONE averages them.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// One palette entry and the flag the palette entries carry.
struct DibPaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};
constexpr uint8_t PC_NOCOLLAPSE = 4;

// The palette buffer: version, entry count and room for 256 entries.
struct DibLogPalette {
    uint16_t palVersion = 0;
    uint16_t palNumEntries = 0;
    DibPaletteEntry palPalEntry[256];
};

// The palette object made from the buffer: its colours as 0xAARRGGBB values (fully opaque), in the
// form a QImage colour table takes.
class CDibPalette {
public:
    explicit CDibPalette(const DibLogPalette& buffer);
    int NumEntries() const { return static_cast<int>(m_colors.size()); }
    uint32_t Color(int index) const { return m_colors.value(index); }
    const QList<uint32_t>& Colors() const { return m_colors; }

private:
    QList<uint32_t> m_colors;
};

class CDibImage {
public:
    CDibImage();
    ~CDibImage();

    // Keeps a copy of the BMP file bmp from byte 14 on. FALSE, keeping what the image held, when it
    // already holds an image, when bmp has fewer than 15 bytes, or when the packed image fails the check
    // below. The file header's contents are not looked at.
    BOOL Load(const QByteArray& bmp);
    // The same for a checked screen image, whose check stands: only what this class refuses beyond it
    // is looked at (a compressed image, more colours used than the bit count allows).
    BOOL Load(const ScreenImage& image);
    BOOL IsValid() const { return !m_Block.isEmpty(); }
    void Free();

    // The palette of an image of 8 bits per pixel or fewer; null when empty or without one.
    const CDibPalette* GetPalette() const { return m_pPalette.get(); }
    const DibLogPalette* GetPaletteBuffer() const { return m_pPaletteBuffer; }

    int Width() const;      // 0 when empty
    int Height() const;     // 0 when empty
    int BitCount() const;   // -1 when empty
    int NumColors() const;  // -1 when empty; the colours-used field when set (40-byte header), else 2^bits
    int HeaderSize() const; // 40 or 12; 0 when empty
    // The first pixel byte: behind the header and, up to 8 bits per pixel, the colour table; null when
    // empty.
    const uchar* Bits() const;
    // Bytes of one stored row.
    int Stride() const;
    // The packed image (no file header); empty when the image is.
    const QByteArray& PackedDib() const { return m_Block; }
    // The image as a whole BMP file again, with a file header that gives its size and pixel offset.
    QByteArray ToBmpFile() const;

    // Draws the src rectangle of the image (pixels, row 0 at the top) into dst on painter. When both have
    // the same size the pixels are copied unscaled; otherwise they are stretched with stretchMode.
    // Returns the number of image rows drawn, 0 when the image is empty. (display/ui/DibImagePaint.cpp)
    int Paint(QPainter* painter, const QRect& dst, const QRect& src, int stretchMode) const;
    // The image as a QImage, top row first, with the palette as its colour table; a null image when
    // empty. (display/ui/DibImagePaint.cpp)
    QImage ToQImage() const;

    // An empty text when block is a packed image this class can hold; otherwise what is wrong with it.
    // Accepted: a 40-byte info header (uncompressed; 1, 4, 8, 16, 24 or 32 bits) or a 12-byte core
    // header (1, 4, 8 or 24 bits); width and height from 1 to 32768 (bottom-up); at most 256 and at
    // most 2^bits colours used; the colour table and every row inside block.
    static QString CheckPackedDib(const QByteArray& block);

private:
    // Takes the checked packed image block and makes its palette.
    void Adopt(const QByteArray& block);

    // The palette buffer, its pointer, the palette made from it, and the packed image.
    DibLogPalette m_PaletteBuffer;
    DibLogPalette* m_pPaletteBuffer;
    std::unique_ptr<CDibPalette> m_pPalette;
    QByteArray m_Block;

    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;
};
