// Rules of the notes on the display picture.
#include "display/PostItRules.h"

#include <algorithm>
#include <cmath>

// Does the arithmetic and text handling for notes on a picture. It scales fonts, sizes and
// positions from one area to another, keeps a note inside its client or image, and splits or
// converts its lines. The functions keep no state, apart from the one shared chooser object that
// declines both choices.
bool LogFont::IsEmpty() const {
    return *this == LogFont();
}

// The 64-bit product cannot overflow, and adding half the divisor to the magnitude rounds halves
// away from zero: 5 * 1 / 2 gives 3, and -5 * 1 / 2 gives -3.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::abs(int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t q = (std::abs(product) + half) / std::abs(int64_t(c));
    return int(negative ? -q : q);
}

// A height of -16 at 96 dpi gives 12 points, from 1152 / 96.
int PointSizeOf(int height, int dpiY) {
    return -MulDiv(height, 72, dpiY);
}

// For negative heights the maximum is the smaller font: -12 scaled by 1.5 and 2 gives -18 and -24,
// hence -18.
int ScaledFontHeight(int height, double sx, double sy) {
    const int x = int(std::trunc(height * sx - 0.5));
    const int y = int(std::trunc(height * sy - 0.5));
    return std::max(x, y);
}

LogFont ScaledFont(const LogFont& f, double sx, double sy) {
    LogFont scaled = f;
    scaled.height = ScaledFontHeight(f.height, sx, sy);
    return scaled;
}

int ScaleLength(int v, int to, int from) {
    if (from <= 0)
        return 0;
    return int(std::trunc(double(v) * to / from + 0.5));
}

QSize ScaleSize(const QSize& s, const QSize& to, const QSize& from) {
    return {ScaleLength(s.width(), to.width(), from.width()),
            ScaleLength(s.height(), to.height(), from.height())};
}

QPoint ScalePoint(const QPoint& p, const QSize& to, const QSize& from) {
    return {ScaleLength(p.x(), to.width(), from.width()), ScaleLength(p.y(), to.height(), from.height())};
}

QPoint CentredIn(const QSize& outer, const QSize& inner) {
    return {(outer.width() - inner.width()) / 2, (outer.height() - inner.height()) / 2};
}

QPoint ClampToClient(const QPoint& topLeft, const QSize& window, const QSize& client) {
    // The floor of 0 keeps clamp's upper bound from falling below its lower one when the window is
    // larger than the client.
    const int maxX = std::max(0, client.width() - window.width());
    const int maxY = std::max(0, client.height() - window.height());
    return {std::clamp(topLeft.x(), 0, maxX), std::clamp(topLeft.y(), 0, maxY)};
}

QPoint PulledIntoClient(const QPoint& topLeft, const QSize& note, const QSize& client) {
    const int right = topLeft.x() + note.width();
    const int bottom = topLeft.y() + note.height();
    if (right < client.width() && bottom < client.height())
        return topLeft;
    QPoint p = topLeft;
    if (right >= client.width())
        p.setX(client.width() - note.width() - 1);
    if (bottom >= client.height())
        p.setY(client.height() - note.height() - 1);
    // A note wider than the client came out negative above and is put at 0.
    if (p.x() < 0 || p.x() >= client.width())
        p.setX(0);
    if (p.y() < 0 || p.y() >= client.height())
        p.setY(0);
    return p;
}

// For a note that FitsImage accepts, a corrected coordinate is at least 9.
QPoint PulledIntoImage(const QPoint& topLeft, const QSize& note, const QSize& image) {
    QPoint p = topLeft;
    if (p.x() + note.width() > image.width() - 1)
        p.setX(image.width() - note.width() - 1);
    if (p.y() + note.height() > image.height() - 1)
        p.setY(image.height() - note.height() - 1);
    return p;
}

bool FitsImage(const QSize& note, const QSize& image) {
    return note.width() <= image.width() - 10 && note.height() <= image.height() - 10;
}

// Splits at carriage returns, then drops the line feed that followed each; a lone line feed stays
// in its line.
QStringList NoteLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\r'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1Char('\n')))
            lines[i].remove(0, 1);
    }
    return lines;
}

QSize NoteBoxSize(const QList<int>& widths, int lineHeight) {
    int width = 0;
    for (int w : widths)
        width = std::max(width, w);
    return {width + 3, int(widths.size()) * lineHeight + 2};
}

QString WithCrLf(const QString& text) {
    // Going through plain line feeds first keeps an existing pair from gaining a second carriage
    // return.
    QString lf = WithLf(text);
    return lf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString WithLf(const QString& text) {
    QString t = text;
    // Pairs go first; otherwise each would turn into two line feeds.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

namespace {
class CancellingChoosers : public NoteChoosers {
public:
    bool ChooseColor(uint32_t&) override { return false; }
    bool ChooseFont(LogFont&) override { return false; }
};
} // namespace

NoteChoosers& NoteChoosers::Fallback() {
    static CancellingChoosers choosers;
    return choosers;
}
