// The simulated instrument's screens: drawing, BMP files and the RLE8 encoding the instruments use.
#include "sim/core/SimHardcopy.h"

#include "display/ScreenImage.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Palette indices of what is drawn.
enum : uint8_t {
    // Must stay 0: a new Canvas is filled with it, palette entry 0 of a 1-bit screen is the
    // background, and DrawSimScreen turns each other index into foreground.
    kBackground = 0,
    kGrid = 1,
    kFrame = 2,
    kCornerTopLeft = 3,
    kCornerTopRight = 4,
    kCornerBottomLeft = 5,
    kCornerBottomRight = 6,
    kTrace1 = 7,  // kTrace1 .. kTrace1 + 3
    kBlocks = 16, // 16 colour blocks
    // SimScreenPixels adds 0 to 191 to this, so the noise stays clear of the blocks at 16 to 31
    // and ends at 255.
    kNoise = 64,  // noise uses 64 .. 255
};

// 0x00RRGGBB of each palette entry.
uint32_t PaletteColor(int index, bool white) {
    // A white background swaps the background and the frame colour; the other entries are the same
    // in both cases.
    switch (index) {
    case kBackground:
        return white ? 0xFFFFFF : 0x000000;
    case kGrid:
        return 0x808080;
    case kFrame:
        return white ? 0x000000 : 0xFFFFFF;
    case kCornerTopLeft:
        return 0xFF0000;
    case kCornerTopRight:
        return 0x00FF00;
    case kCornerBottomLeft:
        return 0x0000FF;
    case kCornerBottomRight:
        return 0xFFFF00;
    case kTrace1:
        return 0xF0E000; // channel colours
    case kTrace1 + 1:
        return 0xF000F0;
    case kTrace1 + 2:
        return 0x00E0F0;
    case kTrace1 + 3:
        return 0x30F030;
    default:
        break;
    }
    // Every other entry its own colour, so that a wrong index shows.
    const uint32_t r = (index * 53) & 0xFF, g = (index * 101 + 40) & 0xFF, b = (index * 29 + 90) & 0xFF;
    // The factor 53 is odd, so red alone already differs between any two of these entries. Index
    // 16 gives red 848 & 255 = 80, green 1656 & 255 = 120 and blue 554 & 255 = 42, which is
    // 0x50782A.
    return r << 16 | g << 8 | b;
}

// Builds the 54 bytes of BMP headers and the palette. The file size at 2 and the image size at 34
// stay zero here, since they depend on the pixel data; the caller fills them in. The compression
// field at 30 stays zero, meaning uncompressed.
QByteArray Header(int width, int height, int bits, bool white) {
    const int colors = 1 << bits;
    QByteArray b(54 + 4 * colors, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Where the pixels start: 54 + 4 * 256 = 1078 for 8 bits, 54 + 4 * 2 = 62 for 1 bit.
    Bmp::WriteU32(b, 10, 54 + 4 * colors);
    Bmp::WriteU32(b, 14, 40);
    Bmp::WriteU32(b, 18, uint32_t(width));
    // A positive height means that the rows are stored bottom first.
    Bmp::WriteU32(b, 22, uint32_t(height));
    Bmp::WriteU16(b, 26, 1);
    Bmp::WriteU16(b, 28, bits);
    Bmp::WriteU32(b, 46, uint32_t(colors));
    for (int i = 0; i < colors; ++i) {
        // A 1-bit screen has the background and one foreground colour.
        const uint32_t c = bits == 1 ? (i ? PaletteColor(kFrame, white) : PaletteColor(kBackground, white))
                                     : PaletteColor(i, white);
        // A palette entry is stored as blue, green, red and a byte that stays zero.
        b[54 + 4 * i] = char(c & 0xFF);
        b[55 + 4 * i] = char((c >> 8) & 0xFF);
        b[56 + 4 * i] = char((c >> 16) & 0xFF);
    }
    return b;
}

// A drawing surface of one palette index per pixel, top row first. Its methods clip at the edges,
// so callers may draw partly or wholly outside, as they do on very small screens.
class Canvas {
public:
    Canvas(int width, int height) : w(width), h(height), pixels(width * height, char(kBackground)) {}
    void Set(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            pixels[y * w + x] = char(v);
    }
    // The right and bottom limits are exclusive: Fill(0, 0, 8, 8, v) covers 64 pixels. An empty or
    // reversed range draws nothing.
    void Fill(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                pixels[y * w + x] = char(v);
    }
    void Box(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int x = x0; x < x1; ++x) {
            Set(x, y0, v);
            Set(x, y1 - 1, v);
        }
        for (int y = y0; y < y1; ++y) {
            Set(x0, y, v);
            Set(x1 - 1, y, v);
        }
    }
    const int w, h;
    QByteArray pixels;
};

} // namespace

// Reads "800x600" as 8 bits a pixel and "640x480x1" as 1 bit. On failure the screen keeps its old
// values, and on success its other fields, such as the background, are left alone.
bool ParseSimScreenSpec(const QString& text, SimScreenSpec* screen) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    // The bits flag starts true because a text of two parts never converts a third.
    bool okWidth = false, okHeight = false, okBits = true;
    const int width = parts[0].toInt(&okWidth);
    const int height = parts[1].toInt(&okHeight);
    const int bits = parts.size() == 3 ? parts[2].toInt(&okBits) : 8;
    // With both sides at most 4096, width times height is at most 16777216, which fits an int and
    // a QByteArray.
    if (!okWidth || !okHeight || !okBits || width < 1 || height < 1 || width > 4096 || height > 4096 ||
        (bits != 1 && bits != 8))
        return false;
    screen->width = width;
    screen->height = height;
    screen->bits = bits;
    return true;
}

namespace {
// Digits, point, comma and minus in 3 x 5 cells, one row of three bits a line, top first.
const uint8_t* Glyph(char ch) {
    // Bit 4 is the left column and bit 1 the right one. The digit 4 is 5, 5, 7, 1, 1: two rows
    // with both sides set, a full row, then two rows with the right side alone.
    static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                          {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                          {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const uint8_t point[5] = {0, 0, 0, 0, 2}, comma[5] = {0, 0, 0, 2, 4}, minus[5] = {0, 0, 7, 0, 0};
    if (ch >= '0' && ch <= '9')
        return digits[ch - '0'];
    return ch == '.' ? point : ch == ',' ? comma : ch == '-' ? minus : nullptr;
}

// The last front-panel command, so that a refreshed screen shows which key or place was pressed.
void DrawFrontPanelMark(Canvas& c, const QByteArray& text, int keys) {
    // The size of one glyph cell in pixels: 1 below a height of 320, 3 at 480. With 480 rows the
    // text then starts at 480 - 6 - 15 - 24 = 435.
    const int scale = std::max(1, c.h / 160);
    int x = 6, y = c.h - 6 - 5 * scale - 24;
    for (char ch : text.left(40)) {
        if (const uint8_t* glyph = Glyph(ch)) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (glyph[row] & (4 >> col))
                        c.Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                               kFrame);
        }
        // Three columns and a blank one. A character without a glyph advances too, so letters show
        // as gaps and the digits keep their places.
        x += 4 * scale;
    }
    const QList<QByteArray> parts = text.split(',');
    bool okX = false, okY = false;
    const double fx = parts.value(0).toDouble(&okX), fy = parts.value(1).toDouble(&okY);
    // Two numbers from 0 to 1 count as a position only if the text has a decimal point; "1,1" is
    // drawn as text without a cross.
    if (parts.size() == 2 && text.contains('.') && okX && okY && fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1) {
        // Scales the fractions to the area left of the soft keys, keeping two pixels from its
        // edges. With 648 columns, 0.5 gives int(322) + 2 = 324.
        const int cx = int(fx * (keys - 4)) + 2, cy = int(fy * (c.h - 4)) + 2;
        c.Fill(cx - 6, cy, cx + 7, cy + 1, kTrace1);
        c.Fill(cx, cy - 6, cx + 1, cy + 7, kTrace1);
    }
}
} // namespace

// Returns width times height palette indices without row padding. Later shapes cover earlier ones,
// so the order of the steps decides what stays visible. The same specification gives the same
// pixels each time.
QByteArray SimScreenPixels(const SimScreenSpec& screen) {
    const int w = std::max(1, screen.width), h = std::max(1, screen.height);
    Canvas c(w, h);
    const int keys = w * 81 / 100; // the soft-key column starts at 81 % of the width
    // Grid: 10 x 8 divisions, dotted.
    for (int i = 0; i <= 10; ++i)
        for (int y = 14; y < h - 2; y += 3)
            c.Set(2 + i * (keys - 5) / 10, y, kGrid);
    for (int j = 0; j <= 8; ++j)
        for (int x = 2; x < keys - 2; x += 3)
            c.Set(x, 14 + j * (h - 17) / 8, kGrid);
    // Four traces, two pixels thick.
    for (int t = 0; t < 4; ++t) {
        // Spreads the four centre lines at fifths of the grid height. With 600 rows the first lies
        // at 14 + 583 / 5 = 130.6 and swings 50 pixels either way.
        const double centre = 14 + (h - 17) * (t + 1) / 5.0;
        for (int x = 2; x < keys - 2; ++x) {
            const int y = int(centre + (h / 12.0) * std::sin(x * (t + 1) * 0.02 + t));
            c.Set(x, y, uint8_t(kTrace1 + t));
            c.Set(x, y + 1, uint8_t(kTrace1 + t));
        }
    }
    // A row of colour blocks along the top.
    for (int i = 0; i < 16; ++i)
        c.Fill(4 + i * (keys / 17), 3, 4 + (i + 1) * (keys / 17) - 1, 11, uint8_t(kBlocks + i));
    // Noise in the lower left, which encodes as literal runs.
    uint32_t seed = 12345;
    for (int y = h - 20; y < h - 4; ++y)
        for (int x = 4; x < std::min(keys, 4 + w / 5); ++x) {
            // The unsigned arithmetic wraps on purpose. The seed is fixed, so the noise does not
            // change between prints.
            seed = seed * 1103515245u + 12345u;
            c.Set(x, y, uint8_t(kNoise + (seed >> 16) % (256 - kNoise)));
        }
    // The soft keys: seven boxes where the view's soft-key test finds them, each with its own label.
    for (int k = 0; k < 7; ++k) {
        // With 600 rows the first key spans int(33.1) = 33 to int(103.1) = 103; the seventh ends
        // at 523.
        const int y0 = int(h * (0.05521 + 0.1167 * k)), y1 = int(h * (0.05521 + 0.1167 * (k + 1)));
        c.Box(keys + 2, y0 + 2, w - 3, y1 - 2, kFrame);
        // The label is a bar of 4 pixels for the first key up to 28 for the seventh, each in its
        // own block colour.
        c.Fill(keys + 6, (y0 + y1) / 2 - 2, keys + 6 + (k + 1) * 4, (y0 + y1) / 2 + 2, uint8_t(kBlocks + k));
    }
    // The marker of a moving screen: a column that steps across the grid from one print to the next.
    if (screen.sweep >= 0 && keys > 8) {
        // The step is 13 pixels and wraps within the grid: with 648 columns, sweep 50 gives 4 +
        // 650 % 640 = 14.
        const int x = 4 + (screen.sweep * 13) % (keys - 8);
        c.Fill(x, 14, x + 3, h - 3, uint8_t(kTrace1 + 1));
    }
    // The last touch: a cross.
    if (screen.touchX >= 0 && screen.touchY >= 0) {
        // Touch positions are fractions of the whole screen, soft keys included, unlike those of
        // the front-panel mark.
        const int x = int(screen.touchX * w), y = int(screen.touchY * h);
        c.Fill(x - 8, y - 1, x + 9, y + 2, kCornerTopRight);
        c.Fill(x - 1, y - 8, x + 2, y + 9, kCornerTopRight);
    }
    if (!screen.frontPanel.isEmpty())
        DrawFrontPanelMark(c, screen.frontPanel, keys);
    // A diagonal through everything, then the frame and the corners on top.
    for (int x = 0; x < w; ++x)
        c.Set(x, int(int64_t(x) * (h - 1) / std::max(1, w - 1)), kFrame);
    c.Box(0, 0, w, h, kFrame);
    // Corner marks are 8 pixels at most and a quarter of the shorter side on small screens, so
    // they do not meet unless a side is below 4 pixels.
    const int m = std::max(1, std::min(8, std::min(w, h) / 4));
    c.Fill(0, 0, m, m, kCornerTopLeft);
    c.Fill(w - m, 0, w, m, kCornerTopRight);
    c.Fill(0, h - m, m, h, kCornerBottomLeft);
    c.Fill(w - m, h - m, w, h, kCornerBottomRight);
    return c.pixels;
}

// Draws the screen and packs it as an uncompressed BMP. A depth other than 1 is treated as 8.
QByteArray DrawSimScreen(const SimScreenSpec& screen) {
    const int w = std::max(1, screen.width), h = std::max(1, screen.height);
    const int bits = screen.bits == 1 ? 1 : 8;
    const QByteArray pixels = SimScreenPixels(screen);
    QByteArray bmp = Header(w, h, bits, screen.whiteBackground);
    // BMP rows are padded to a multiple of four bytes: 802 pixels take 804 bytes at 8 bits. The
    // padding stays zero.
    const int stride = int(Bmp::RowStride(w, bits));
    QByteArray rows(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        char* row = rows.data() + (h - 1 - y) * stride; // bottom row first
        const char* source = pixels.constData() + y * w;
        if (bits == 8) {
            std::memcpy(row, source, size_t(w));
        } else {
            // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in
            // byte 1.
            for (int x = 0; x < w; ++x)
                if (source[x] != char(kBackground))
                    row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
        }
    }
    bmp += rows;
    // Both sizes can be written only now that the rows are appended.
    Bmp::WriteU32(bmp, 2, uint32_t(bmp.size()));
    Bmp::WriteU32(bmp, 34, uint32_t(rows.size()));
    return bmp;
}

// Encodes one row, without its padding, as runs and literals. A A A B C D becomes 3 A, then 0 3 B
// C D and a zero to pad the odd count.
QByteArray EncodeSimRle8Row(const QByteArray& row, bool endOfLine) {
    QByteArray out;
    const int w = int(row.size());
    int x = 0;
    while (x < w) {
        int run = 1;
        // A count is one byte, so 300 equal pixels become runs of 255 and 45.
        while (x + run < w && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 2) {
            out += char(run);
            out += row[x];
            x += run;
            continue;
        }
        // A literal reaches up to the next two equal pixels.
        int literal = 1;
        while (x + literal < w && literal < 255 &&
               !(x + literal + 1 < w && row[x + literal] == row[x + literal + 1]))
            ++literal;
        // After a zero byte the values 0, 1 and 2 are escape codes in RLE8, so one or two single
        // pixels have to be written as runs of length one.
        if (literal >= 3) {
            out += char(0);
            out += char(literal);
            out += row.mid(x, literal);
            if (literal & 1)
                out += char(0);
        } else {
            for (int i = 0; i < literal; ++i) {
                out += char(1);
                out += row[x + i];
            }
        }
        x += literal;
    }
    if (endOfLine) {
        out += char(0);
        out += char(0);
    }
    return out;
}

// Expects an uncompressed 8-bit BMP with 256 palette entries, as DrawSimScreen makes it. Without
// the end marks the result shows how a reader copes when they are missing.
QByteArray EncodeSimRle8(const QByteArray& bmp8, bool endOfLine, bool endOfBitmap) {
    const int w = int(Bmp::ReadU32(bmp8, 18)), h = int(Bmp::ReadU32(bmp8, 22));
    const int offset = 54 + 4 * 256;
    const int stride = int(Bmp::RowStride(w, 8));
    QByteArray bmp = bmp8.left(offset);
    QByteArray data;
    // Rows keep their bottom-first order, and taking w bytes instead of the stride leaves the
    // padding out of the encoding.
    for (int y = 0; y < h; ++y)
        data += EncodeSimRle8Row(bmp8.mid(offset + y * stride, w), endOfLine);
    if (endOfBitmap) {
        data += char(0);
        data += char(1);
    }
    bmp += data;
    // Compression 1 is RLE8. The two sizes copied from the source header no longer fit and are
    // replaced.
    Bmp::WriteU32(bmp, 30, 1);
    Bmp::WriteU32(bmp, 34, uint32_t(data.size()));
    Bmp::WriteU32(bmp, 2, uint32_t(bmp.size()));
    return bmp;
}
