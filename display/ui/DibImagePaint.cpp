// CDibImage's painting: the packed image as a QImage, and the unscaled and stretched draws.
#include "display/DibImage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
// Shrinks image (RGB32) to size by combining every source pixel of a destination pixel with a bitwise
// AND (darker wins) or OR (lighter wins) of its colour, the way the matching stretch modes keep thin lines.
// Directions that do not shrink take the nearest source pixel.
QImage CombineShrink(const QImage& image, QSize size, bool keepDark) {
    const int sw = image.width(), sh = image.height();
    // The result never exceeds the source in either direction; Paint's drawImage does any
    // enlarging that remains.
    const int tw = std::min(size.width(), sw), th = std::min(size.height(), sh);
    QImage out(tw, th, QImage::Format_RGB32);
    for (int ty = 0; ty < th; ++ty) {
        // The ranges of neighbouring destination rows meet without gap or overlap: 5 rows shrunk
        // to 2 give 0 to 1 and 2 to 4. The 64-bit product keeps large images from overflowing, and
        // the max guarantees at least one source row.
        const int y0 = static_cast<int>(int64_t(ty) * sh / th);
        const int y1 = std::max(y0 + 1, static_cast<int>(int64_t(ty + 1) * sh / th));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(ty));
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = static_cast<int>(int64_t(tx) * sw / tw);
            const int x1 = std::max(x0 + 1, static_cast<int>(int64_t(tx + 1) * sw / tw));
            // The neutral start for each operation: all ones leave an AND unchanged, and zero
            // colour bits leave an OR unchanged.
            uint32_t value = keepDark ? 0xFFFFFFFFu : 0xFF000000u;
            for (int y = y0; y < y1; ++y) {
                const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    value = keepDark ? (value & source[x]) : (value | source[x]);
            }
            line[tx] = value | 0xFF000000u;
        }
    }
    return out;
}
} // namespace

// Copies the pixels row by row into a new top-down QImage, which has its own stride and does not
// refer to the packed bits afterwards. The result is null when the image is invalid or QImage
// cannot allocate it.
QImage CDibImage::ToQImage() const {
    if (!IsValid())
        return QImage();
    const int w = Width(), h = Height(), bits = BitCount(), stride = Stride();
    const uchar* rows = Bits();
    // Serves 8 bits and also 4 bits, whose pixels are widened to one byte each below.
    QImage::Format format = QImage::Format_Indexed8;
    switch (bits) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 16:
        format = QImage::Format_RGB555;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        break;
    }
    QImage image(w, h, format);
    if (image.isNull())
        return image;
    for (int y = 0; y < h; ++y) {
        // With h = 3, y = 0 reads stored row 2 and y = 2 reads stored row 0.
        const uchar* s = rows + int64_t(h - 1 - y) * stride; // stored bottom row first
        uchar* d = image.scanLine(y);
        switch (bits) {
        case 1:
            // Rounds up to whole bytes: 10 pixels take 2.
            std::memcpy(d, s, (w + 7) / 8);
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                d[x] = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
            break;
        case 8:
            std::memcpy(d, s, w);
            break;
        case 16: {
            auto* line = reinterpret_cast<quint16*>(d);
            // Puts the low byte first whatever the machine's byte order, and clears the top bit,
            // which RGB555 does not use.
            for (int x = 0; x < w; ++x)
                line[x] = static_cast<quint16>((s[2 * x] | s[2 * x + 1] << 8) & 0x7FFF);
            break;
        }
        case 24:
            std::memcpy(d, s, int64_t(w) * 3);
            break;
        case 32: {
            auto* line = reinterpret_cast<QRgb*>(d);
            // The bytes lie blue, green, red; the fourth is ignored, and qRgb makes the pixel
            // opaque.
            for (int x = 0; x < w; ++x)
                line[x] = qRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
            break;
        }
        }
    }
    if (bits <= 8) {
        // Every index a pixel can hold gets a colour; those the table lacks are black.
        QList<QRgb> table = m_pPalette ? m_pPalette->Colors() : QList<QRgb>();
        // 4-bit images need the 256 entries too, being Indexed8 by now.
        table.resize(bits == 1 ? 2 : 256, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

// Returns the number of source rows that lie inside the image, or 0 when nothing is drawn. Equal
// sizes are tested first, so stretchMode matters just when the picture is really scaled.
int CDibImage::Paint(QPainter* painter, const QRect& dst, const QRect& src, int stretchMode) const {
    if (!IsValid() || !painter)
        return 0;
    const QImage image = ToQImage();
    const QRect source = src.normalized();
    const QRect target = dst.normalized();
    if (image.isNull() || source.isEmpty() || target.isEmpty())
        return 0;
    if (source.size() == target.size()) {
        painter->drawImage(target.topLeft(), image, source);
    } else if (stretchMode == HALFTONE) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(target, image, source);
        painter->restore();
    } else if ((stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK) &&
               (target.width() < source.width() || target.height() < source.height())) {
        // RGB32 makes the AND and OR work on colours; on palette indexes they would give unrelated
        // entries.
        const QImage part = image.copy(source).convertToFormat(QImage::Format_RGB32);
        const QImage reduced = CombineShrink(part, target.size(), stretchMode == BLACKONWHITE);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Stretches whatever CombineShrink left small: 100 x 50 drawn into 50 x 100 is reduced to
        // 50 x 50, then its rows are doubled here.
        painter->drawImage(target, reduced);
        painter->restore();
    } else {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(target, image, source);
        painter->restore();
    }
    return source.intersected(image.rect()).height();
}
