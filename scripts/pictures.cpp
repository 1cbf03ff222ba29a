// Draws the program's pictures with QPainter and writes them as PNG files into the folder named on the
// command line. Built and run by scripts/draw-pictures; the results live in resources/pictures/.
//
// Sizes: toolbar buttons 16 x 15 in one strip, tree and list images 16 x 15 in one strip of 64 cells on
// the image lists' teal key colour, window icons 32 x 32, the splash screen 520 x 320.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {
const QColor kTeal(0, 128, 128); // the image lists' transparent colour
const QColor kBody(200, 204, 210);
const QColor kBodyDark(110, 116, 126);
const QColor kScreen(18, 44, 30);
const QColor kTrace(120, 255, 120);
const QColor kPaper(252, 252, 246);
const QColor kInk(40, 40, 48);
const QColor kFolder(236, 196, 86);
const QColor kFolderDark(176, 132, 40);

// Set once by main from the command line before the first Save, which joins its file names to it.
QString g_out;

// Writes one picture and reports it: name and size to standard output, or the failed path to
// standard error. The caller gets the result and decides whether to go on. The folder must already
// exist, because QImage::save does not create it.
bool Save(const QImage& image, const QString& name) {
    const QString path = QDir(g_out).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // The nine-cell main toolbar, for example, is reported as "toolbar.png 144x15".
    std::printf("%s %dx%d\n", qPrintable(name), image.width(), image.height());
    return true;
}

// A new QImage has uninitialised pixels, so the fill is needed even for a transparent picture. The
// format carries alpha, which the icons and the toolbar strips rely on.
QImage Blank(int w, int h, const QColor& fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// An image filled with a gradient from top to bottom.
QImage Banded(int w, int h, const QColor& top, const QColor& bottom) {
    QImage image = Blank(w, h, Qt::black);
    QPainter p(&image);
    QLinearGradient band(0, 0, 0, h);
    band.setColorAt(0, top);
    band.setColorAt(1, bottom);
    p.fillRect(image.rect(), band);
    return image;
}

// Builds a sine curve across r. The amplitude is a share of r's height measured from its centre
// line, so the default 0.35 uses 70 percent of the height. The phase counts in cycles, not
// radians: 0.1 shifts the curve by a tenth of a period.
QPainterPath Wave(const QRectF& r, double cycles, double phase = 0.0, double amplitude = 0.35) {
    QPainterPath path;
    // 48 segments give 49 points. At the splash screen's 2.5 cycles that is still about 19
    // segments for each period, enough to look smooth.
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        // The cast prevents an integer division, which would give 0 up to the last step. t runs
        // from 0 to 1 inclusive, so the curve reaches both edges of r.
        const double t = double(i) / steps;
        // y grows downwards in the picture, so the sine is subtracted to make its positive half
        // rise. For the logo, a height of 40 and an amplitude of 0.4 give 16 pixels to either side
        // of the centre.
        const double y = r.center().y() - amplitude * r.height() * std::sin(2 * M_PI * (cycles * t + phase));
        const QPointF p(r.left() + t * r.width(), y);
        // A new path starts at the origin; without the move a stray line would lead from (0, 0) to
        // the curve.
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// ---- Motifs, drawn into a rectangle ---------------------------------------------------------------

void Scope(QPainter& p, const QRectF& r, bool dead = false) {
    // The motifs measure in units of a sixteenth of the width: 1 pixel in a toolbar cell, 2 in a
    // 32-pixel icon. The height does not scale anything, so r should be nearly square. The
    // firmware wizard's 96 x 84 still works: the screen ends 66 pixels below the top and the body
    // at 75.
    const double u = r.width() / 16.0;
    p.setPen(QPen(kBodyDark, u * 0.8));
    p.setBrush(kBody);
    p.drawRoundedRect(r.adjusted(u * 0.5, u * 1.5, -u * 0.5, -u * 1.5), u, u);
    // The screen covers units 1.8 to 10 across, which leaves the right side for the knob and the
    // red button, both centred at 12.7.
    const QRectF screen(r.left() + u * 1.8, r.top() + u * 3.0, u * 8.2, u * 8.0);
    p.setPen(Qt::NoPen);
    p.setBrush(dead ? QColor(60, 60, 60) : kScreen);
    p.drawRect(screen);
    if (!dead) {
        // The lower limit keeps the trace visible in small copies. In the 32-pixel Tree icon a
        // scope is 14 pixels wide, so 0.9 units would be only 0.79 of a pixel.
        p.setPen(QPen(kTrace, qMax(1.0, u * 0.9)));
        // Qt fills an open path as if it were closed, so a brush left set would fill the areas
        // between the curve and its chord.
        p.setBrush(Qt::NoBrush);
        p.drawPath(Wave(screen.adjusted(u * 0.4, 0, -u * 0.4, 0), 1.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 90));
    p.drawEllipse(QPointF(r.left() + u * 12.7, r.top() + u * 5.0), u * 1.3, u * 1.3);
    p.setBrush(QColor(220, 60, 50));
    p.drawEllipse(QPointF(r.left() + u * 12.7, r.top() + u * 9.3), u * 0.9, u * 0.9);
    // The cross comes last so that it lies over the body, the screen and the controls.
    if (dead) {
        p.setPen(QPen(QColor(220, 30, 30), u * 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + u * 3, r.top() + u * 3.5),
                   QPointF(r.right() - u * 3, r.bottom() - u * 3));
        p.drawLine(QPointF(r.right() - u * 3, r.top() + u * 3.5),
                   QPointF(r.left() + u * 3, r.bottom() - u * 3));
    }
}

// A monitor with a prompt on its screen. The body stops 2.5 units above the bottom, where the foot
// is drawn last, reaching to one unit above the edge.
void Terminal(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(kBodyDark, u * 0.8));
    p.setBrush(kBody);
    p.drawRoundedRect(r.adjusted(u * 0.5, u * 1.0, -u * 0.5, -u * 2.5), u, u);
    const QRectF screen = r.adjusted(u * 2.0, u * 2.5, -u * 2.0, -u * 4.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 16, 24));
    p.drawRect(screen);
    p.setPen(QPen(kTrace, qMax(1.0, u * 0.9), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The three points form the prompt's ">"; the separate line after it is the cursor. The square
    // caps and mitred join chosen above keep both sharp at small sizes.
    p.drawPolyline(QPolygonF({QPointF(screen.left() + u * 1.2, screen.top() + u * 1.5),
                              QPointF(screen.left() + u * 3.4, screen.top() + u * 3.5),
                              QPointF(screen.left() + u * 1.2, screen.top() + u * 5.5)}));
    p.drawLine(QPointF(screen.left() + u * 5.0, screen.top() + u * 6.0),
               QPointF(screen.left() + u * 8.5, screen.top() + u * 6.0));
    p.setPen(QPen(kBodyDark, u * 0.8));
    p.setBrush(kBodyDark);
    p.drawRect(QRectF(r.left() + u * 5, r.bottom() - u * 2.5, u * 6, u * 1.5));
}

// The sheet that many other motifs are drawn on. It covers units 2.5 to 13.5 across and leaves its
// own pen and brush set in p, so whatever is drawn on it must set its own.
void Page(QPainter& p, const QRectF& r, const QColor& paper = kPaper) {
    const double u = r.width() / 16.0;
    const QRectF page = r.adjusted(u * 2.5, u * 0.5, -u * 2.5, -u * 0.5);
    // The outline cuts off the top right corner by this length on both sides, and the darker
    // triangle drawn afterwards fills the place of the turned-down flap. The two must use the same
    // value to meet.
    const double fold = u * 3.5;
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, qMax(1.0, u * 0.7)));
    p.setBrush(paper);
    p.drawPath(path);
    p.setBrush(paper.darker(115));
    p.drawPolygon(
        QPolygonF({QPointF(page.right() - fold, page.top()), QPointF(page.right() - fold, page.top() + fold),
                   QPointF(page.right(), page.top() + fold)}));
}

// Rules lines for Page to carry. They start 6 units down, below the fold that ends at 4, and
// follow every 2.2 units: four lines lie at 6, 8.2, 10.4 and 12.6, above the sheet's lower edge at
// 15.5.
void TextLines(QPainter& p, const QRectF& r, int lines) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(QColor(110, 110, 130), qMax(1.0, u * 0.6)));
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + u * (6.0 + 2.2 * i);
        p.drawLine(QPointF(r.left() + u * 4.5, y), QPointF(r.right() - u * 4.5, y));
    }
}

// A plain file: a written sheet with its corner folded.
void Document(QPainter& p, const QRectF& r) {
    Page(p, r);
    TextLines(p, r, 4);
}

void TraceFile(QPainter& p, const QRectF& r, const QColor& colour) {
    const double u = r.width() / 16.0;
    Page(p, r);
    p.setPen(QPen(colour, qMax(1.0, u * 1.0)));
    p.setBrush(Qt::NoBrush);
    // One period in a band from 6 to 12 units down. With the default amplitude it swings 2.1 units
    // around 9, clear of the fold and of the sheet's edges.
    p.drawPath(Wave(QRectF(r.left() + u * 3.5, r.top() + u * 6.0, u * 9.0, u * 6.0), 1.0));
}

// Unlike the motifs, it takes a centre and a radius in pixels, so the caller must scale them by
// its own unit.
void Knob(QPainter& p, const QPointF& c, double radius, const QColor& colour) {
    // The gradient's centre is moved up and to the left by a third of the radius, which makes the
    // knob look lit from there. Its larger radius lets the shading reach the opposite rim.
    QRadialGradient g(c - QPointF(radius / 3, radius / 3), radius * 1.4);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(160), qMax(1.0, radius / 4)));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(Qt::white, qMax(1.0, radius / 3.5), Qt::SolidLine, Qt::RoundCap));
    // The pointer goes up and to the right at 45 degrees. Its length is about 0.78 of the radius,
    // so it ends inside the rim.
    p.drawLine(c, c + QPointF(radius * 0.55, -radius * 0.55));
}

void FrontPanel(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(kBodyDark, u * 0.8));
    p.setBrush(QColor(80, 96, 128));
    p.drawRoundedRect(r.adjusted(u * 0.5, u * 1.0, -u * 0.5, -u * 1.0), u, u);
    Knob(p, QPointF(r.left() + u * 4.5, r.top() + u * 5.5), u * 2.4, QColor(170, 170, 180));
    Knob(p, QPointF(r.left() + u * 11.0, r.top() + u * 5.5), u * 2.4, QColor(170, 170, 180));
    // Knob leaves its white pointer pen in p; without this reset the keys would get white
    // outlines.
    p.setPen(Qt::NoPen);
    const QColor keys[] = {QColor(240, 220, 60), QColor(230, 80, 200), QColor(70, 200, 240)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(keys[i]);
        // The keys start at 2.5, 6.5 and 10.5 units and are 3 wide, which leaves gaps of one unit.
        p.drawRect(QRectF(r.left() + u * (2.5 + 4.0 * i), r.top() + u * 10.0, u * 3.0, u * 2.0));
    }
}

// Serves as a toolbar button, a window icon and two of the tree's cells, so a change here shows in
// all of them.
void PanelList(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    Page(p, r);
    Knob(p, QPointF(r.left() + u * 8.0, r.top() + u * 9.5), u * 2.6, QColor(90, 110, 170));
}

void ListWithWaves(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(kInk, qMax(1.0, u * 0.7)));
    p.setBrush(kPaper);
    p.drawRect(r.adjusted(u * 1.0, u * 1.0, -u * 1.0, -u * 1.0));
    const QColor colours[] = {QColor(220, 200, 0), QColor(210, 40, 190), QColor(0, 170, 220)};
    // Each wave has its own band, starting 2, 6 and 10 units down and 3.5 high. The last one ends
    // at 13.5, inside the frame's edge at 15. The growing phase keeps the three curves from
    // looking like copies.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i], qMax(1.0, u * 0.9)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(
            Wave(QRectF(r.left() + u * 2.5, r.top() + u * (2.0 + 4.0 * i), u * 11.0, u * 3.5), 1.5, 0.1 * i));
    }
}

// The back with its tab is the same for both states; only the front differs. It is drawn second
// and in a lighter shade, so that the back shows as a rim above it.
void Folder(QPainter& p, const QRectF& r, bool open) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(kFolderDark, qMax(1.0, u * 0.7)));
    p.setBrush(kFolder.darker(110));
    QPainterPath back;
    back.moveTo(r.left() + u * 1, r.top() + u * 3.5);
    back.lineTo(r.left() + u * 5.5, r.top() + u * 3.5);
    back.lineTo(r.left() + u * 7, r.top() + u * 5);
    back.lineTo(r.right() - u * 1.5, r.top() + u * 5);
    back.lineTo(r.right() - u * 1.5, r.bottom() - u * 2);
    back.lineTo(r.left() + u * 1, r.bottom() - u * 2);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kFolder);
    if (open) {
        // The open front is slanted: its top edge is moved to the right of its bottom edge, which
        // uncovers part of the back on the left.
        p.drawPolygon(QPolygonF({QPointF(r.left() + u * 3, r.top() + u * 7.5),
                                 QPointF(r.right() - u * 0.3, r.top() + u * 7.5),
                                 QPointF(r.right() - u * 2.0, r.bottom() - u * 2),
                                 QPointF(r.left() + u * 1, r.bottom() - u * 2)}));
    } else {
        // The height comes from r, not from 16 units, so the front ends level with the back, 2
        // units above r's bottom, even when r is not square, as in MassStorage.
        p.drawRect(QRectF(r.left() + u * 1, r.top() + u * 6.5, u * 13.5, r.height() - u * 8.5));
    }
}

void Floppy(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    // The body is 12 units wide. The shutter takes units 3 to 9 of it at the top, and the label
    // starts 6.5 down and runs to the lower edge.
    const QRectF d = r.adjusted(u * 2, u * 1, -u * 2, -u * 1.5);
    p.setPen(QPen(QColor(20, 30, 70), qMax(1.0, u * 0.6)));
    p.setBrush(QColor(50, 70, 150));
    p.drawRect(d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(d.left() + u * 3, d.top(), u * 6, u * 4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(d.left() + u * 1.5, d.top() + u * 6.5, d.width() - u * 3, d.height() - u * 6.5));
}

void Card(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    QPainterPath path;
    // The body is 10 units wide, with its top right corner cut by 3.
    const QRectF c = r.adjusted(u * 3, u * 1, -u * 3, -u * 1.5);
    path.moveTo(c.left(), c.top());
    path.lineTo(c.right() - u * 3, c.top());
    path.lineTo(c.right(), c.top() + u * 3);
    path.lineTo(c.right(), c.bottom());
    path.lineTo(c.left(), c.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(30, 30, 30), qMax(1.0, u * 0.6)));
    p.setBrush(QColor(60, 60, 70));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 60));
    // The last contact ends 7.9 units from the left. At its top edge the slanted corner has come
    // in to 8.0, so a fifth contact or a wider step would stick out of the card.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(c.left() + u * (1.0 + 1.9 * i), c.top() + u * 1.0, u * 1.2, u * 2.5));
}

// The storage media share this one shape; the caller tells them apart by the colours of the face
// and the light.
void Drive(QPainter& p, const QRectF& r, const QColor& face, const QColor& light) {
    const double u = r.width() / 16.0;
    const QRectF d = r.adjusted(u * 1, u * 4.5, -u * 1, -u * 3.5);
    p.setPen(QPen(kBodyDark, qMax(1.0, u * 0.6)));
    p.setBrush(face);
    p.drawRoundedRect(d, u, u);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(d.right() - u * 2, d.center().y()), u * 1.0, u * 1.0);
    p.setBrush(face.darker(140));
    // The slot covers units 1.5 to 8.5 of the 14-unit body, so it stays clear of the light, which
    // starts at 11.
    p.drawRect(QRectF(d.left() + u * 1.5, d.center().y() - u * 0.5, u * 7, u * 1.0));
}

void Disc(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    const QPointF c = r.center();
    QRadialGradient g(c, u * 6.5);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(0.6, QColor(190, 210, 240));
    g.setColorAt(1, QColor(230, 190, 240));
    p.setPen(QPen(kBodyDark, qMax(1.0, u * 0.5)));
    p.setBrush(g);
    p.drawEllipse(c, u * 6.5, u * 6.5);
    // The hole takes the key colour. On the tree strip's teal background it therefore counts as
    // transparent, while on the firmware wizard's blue band it shows as a teal spot.
    p.setBrush(kTeal);
    p.drawEllipse(c, u * 1.5, u * 1.5);
}

void Chip(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    const QRectF c = r.adjusted(u * 3, u * 3, -u * 3, -u * 3);
    p.setPen(QPen(QColor(190, 190, 190), qMax(1.0, u * 0.7)));
    // Each pair of pins is one line through the full height. The body is painted over the middle
    // afterwards, so only the ends remain visible; the order cannot be swapped.
    for (int i = 0; i < 4; ++i) {
        const double x = c.left() + u * (1.2 + 2.4 * i);
        p.drawLine(QPointF(x, r.top() + u * 1.2), QPointF(x, r.bottom() - u * 1.2));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 36));
    p.drawRect(c);
}

void Globe(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    const QPointF c = r.center();
    p.setPen(QPen(QColor(20, 80, 140), qMax(1.0, u * 0.6)));
    p.setBrush(QColor(90, 160, 230));
    p.drawEllipse(c, u * 6, u * 6);
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse of the same height as the globe gives two meridians at once, and the line
    // below it is the equator.
    p.drawEllipse(c, u * 2.5, u * 6);
    p.drawLine(QPointF(c.x() - u * 6, c.y()), QPointF(c.x() + u * 6, c.y()));
}

void Magnifier(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    // The scope is shrunk to 13 units in width, which leaves the lower right corner to the handle.
    Scope(p, r.adjusted(0, u * 1, -u * 3, -u * 1));
    p.setPen(QPen(QColor(90, 60, 30), u * 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 3.2 units from the lens's centre, inside its radius of 3.4. The lens
    // is drawn over it, so the two join without a gap.
    p.drawLine(QPointF(r.left() + u * 11.5, r.top() + u * 10.5),
               QPointF(r.right() - u * 0.8, r.bottom() - u * 0.8));
    p.setPen(QPen(QColor(40, 40, 40), u * 1.2));
    // The glass is partly transparent, so the scope stays visible through it.
    p.setBrush(QColor(200, 230, 255, 150));
    p.drawEllipse(QPointF(r.left() + u * 9.5, r.top() + u * 8.0), u * 3.4, u * 3.4);
}

void Refresh(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    const QRectF arc = r.adjusted(u * 3, u * 2.5, -u * 3, -u * 2.5);
    const QColor green(40, 150, 60);
    p.setPen(QPen(green, u * 1.8, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arcs
    // cover 30 to 180 and 210 to 360 degrees, and the flat caps leave two open gaps of 30 degrees
    // for the arrowheads.
    p.drawArc(arc, 30 * 16, 150 * 16);
    p.drawArc(arc, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // This head sits in the right gap with its tip down, the other in the left gap with its tip
    // up. Both are at the clockwise ends of their arcs, so the arrows turn clockwise.
    const QPointF a(arc.right() + u * 0.2, arc.center().y() - u * 1.0);
    p.drawPolygon(QPolygonF(
        {a + QPointF(-u * 2.5, -u * 0.5), a + QPointF(u * 2.2, -u * 0.5), a + QPointF(0, u * 2.5)}));
    const QPointF b(arc.left() - u * 0.2, arc.center().y() + u * 1.0);
    p.drawPolygon(
        QPolygonF({b + QPointF(u * 2.5, u * 0.5), b + QPointF(-u * 2.2, u * 0.5), b + QPointF(0, -u * 2.5)}));
}

void Copy(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    // Page leaves margins inside its rectangle, here 1.9 units on each side. The rectangles
    // therefore reach beyond r, and the visible sheets still fit: the first starts at about 0.4
    // and the second ends at about 15.6.
    Page(p, QRectF(r.left() - u * 1.5, r.top(), u * 12, u * 12));
    Page(p, QRectF(r.left() + u * 5.5, r.top() + u * 4, u * 12, u * 12));
    // The text's rectangle lies 1.5 units higher than its sheet's, which moves the lines up by
    // that much.
    TextLines(p, QRectF(r.left() + u * 5.5, r.top() + u * 2.5, u * 12, u * 12), 3);
}

void MassStorage(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    // The rectangle reaches 2.5 units below r, but Drive keeps 3.5 units free at its bottom, so
    // the body still ends one unit above r's edge.
    Drive(p, r.adjusted(0, u * 3, 0, u * 2.5), QColor(170, 175, 185), QColor(60, 220, 60));
    // Drawn after the drive because it overlaps the drive's upper edge.
    Folder(p, r.adjusted(u * 4, -u * 2, 0, -u * 5), false);
}

void Tree(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(kInk, qMax(1.0, u * 0.6)));
    // The connecting lines come first, so that the instruments cover their ends. The branches at 8
    // and 13 units meet the middles of the two lower pictures, which are 7 units high and start at
    // 4.5 and 9.5.
    p.drawLine(QPointF(r.left() + u * 3, r.top() + u * 4), QPointF(r.left() + u * 3, r.top() + u * 13));
    p.drawLine(QPointF(r.left() + u * 3, r.top() + u * 8), QPointF(r.left() + u * 7, r.top() + u * 8));
    p.drawLine(QPointF(r.left() + u * 3, r.top() + u * 13), QPointF(r.left() + u * 7, r.top() + u * 13));
    Scope(p, QRectF(r.left(), r.top() - u * 1, u * 7, u * 7));
    Terminal(p, QRectF(r.left() + u * 7, r.top() + u * 4.5, u * 7, u * 7));
    Scope(p, QRectF(r.left() + u * 7, r.top() + u * 9.5, u * 7, u * 7));
}

void MathTrace(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(QColor(240, 120, 20), qMax(1.0, u * 1.0)));
    p.setBrush(Qt::NoBrush);
    // The curve keeps to the lower part of the cell; the top 5 units are left to the letter.
    p.drawPath(Wave(r.adjusted(u * 1, u * 5, -u * 1, -u * 1), 1.0));
    QFont f(QStringLiteral("DejaVu Serif"));
    // A pixel size does not depend on the screen's resolution, so the letter keeps its proportion
    // to the curve. It is 7 pixels high in a tree cell and 14 in a 32-pixel one, and no smaller
    // than 7.
    f.setPixelSize(qMax(7, int(u * 7)));
    f.setItalic(true);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(r.adjusted(u * 1, 0, 0, -u * 6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("f"));
}

// The channels differ only in the colour passed in. The trace list's images and the tree's images
// pass the same four colours, and both have to change together for a channel to look alike in the
// two places.
void ChannelTrace(QPainter& p, const QRectF& r, const QColor& colour) {
    const double u = r.width() / 16.0;
    p.setPen(QPen(QColor(40, 40, 40), qMax(1.0, u * 0.5)));
    p.setBrush(QColor(16, 24, 20));
    p.drawRect(r.adjusted(u * 0.5, u * 1.5, -u * 0.5, -u * 1.5));
    p.setPen(QPen(colour, qMax(1.0, u * 1.1)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Wave(r.adjusted(u * 1.5, u * 2.5, -u * 1.5, -u * 2.5), 2.0));
}

void Question(QPainter& p, const QRectF& r) {
    const double u = r.width() / 16.0;
    QRadialGradient g(r.center() - QPointF(u * 2, u * 2), u * 9);
    g.setColorAt(0, QColor(120, 170, 250));
    g.setColorAt(1, QColor(30, 80, 190));
    p.setPen(QPen(QColor(20, 50, 130), u * 0.5));
    p.setBrush(g);
    // With half of its outline the disc reaches 7.55 units from the centre, just inside the cell's
    // 8.
    p.drawEllipse(r.center(), u * 7.3, u * 7.3);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(u * 11));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

// ---- Sheets -------------------------------------------------------------------------------------

using Motif = std::function<void(QPainter&, const QRectF&)>;

// Draws the motifs side by side, cell i starting at x = i * w. A picture is found by its position
// alone, so inserting a motif in the middle shifts the number of each one behind it.
QImage Strip(const QList<Motif>& cells, int w, int h, const QColor& background) {
    QImage image = Blank(w * cells.size(), h, background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cells.size(); ++i) {
        // An empty std::function throws when called. An empty cell is skipped and keeps the
        // background, which holds its place in the numbering.
        if (!cells[i])
            continue;
        // Pen, brush, font, opacity and clip are put back after each cell, so a motif cannot
        // affect its neighbour.
        p.save();
        // Some motifs reach beyond their square; the clip keeps them out of the next cell.
        p.setClipRect(QRect(i * w, 0, w, h));
        // The motifs are drawn on a 16-unit square; a 16 x 15 cell loses half a unit top and bottom.
        cells[i](p, QRectF(i * w, (h - w) / 2.0, w, w));
        p.restore();
    }
    // The painter has to be finished before the pixels are changed directly and the image is
    // replaced below.
    p.end();
    // Only strips on an opaque background use a key colour. The toolbars are transparent and keep
    // their alpha with its soft edges.
    if (background.alpha() == 255) {
        // Anti-aliased edges blend into the key colour; snap those pixels to it or away from it, so that
        // the key colour marks exactly the transparent pixels.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgb(line[x]);
                // The distance is the sum of the differences in the three channels. For example,
                // (10, 130, 128) is 12 away from the key colour and becomes it, while (20, 120,
                // 130) is 30 away and stays as drawn.
                const int d = qAbs(c.red() - kTeal.red()) + qAbs(c.green() - kTeal.green()) +
                              qAbs(c.blue() - kTeal.blue());
                if (d > 0 && d < 24)
                    line[x] = kTeal.rgb();
                else if (d == 0)
                    continue;
                line[x] |= 0xFF000000;
            }
        }
        // This format has no alpha, so in the saved strip the key colour alone marks what is
        // transparent.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

// Draws a single motif on a transparent square. There is no check for an empty motif here, unlike
// in Strip, so the caller must pass a real one.
QImage Icon(const Motif& motif, int size = 32) {
    QImage image = Blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    motif(p, QRectF(0, 0, size, size));
    return image;
}

QImage Toolbar() {
    // Scope is wrapped in a lambda because it has a third parameter. Its default value is not part
    // of the function's type, so a Motif could not call it with two arguments. Terminal and the
    // others match the type and are passed by name.
    return Strip({Magnifier, Terminal, [](QPainter& p, const QRectF& r) { Scope(p, r); }, PanelList,
                  ListWithWaves, FrontPanel, MassStorage, Refresh, Copy},
                 16, 15, Qt::transparent);
}

// A key cap with a short label: the terminal's buttons.
void KeyCap(QPainter& p, const QRectF& r, const QString& label, const QColor& cap) {
    p.setPen(QPen(kBodyDark, 1));
    p.setBrush(cap);
    // The inset is half the width of the one-pixel pen, which keeps the outline inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Two letters, as in "DC", need the smaller size to fit a 16-pixel cell.
    f.setPixelSize(label.size() > 1 ? 7 : 10);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(r, Qt::AlignCenter, label);
}

// Turns a label and a colour into a motif that Strip can call later. Both are captured by value,
// because the colour passed in is often a temporary that is gone by then.
Motif Cap(const char* label, const QColor& cap) {
    const QString text = QString::fromLatin1(label);
    return [text, cap](QPainter& p, const QRectF& r) { KeyCap(p, r, text, cap); };
}

// Toolbar 134: Remote, Local, Device Clear.
QImage TerminalDeviceBar() {
    return Strip(
        {Cap("R", QColor(250, 200, 120)), Cap("L", QColor(170, 220, 170)), Cap("DC", QColor(240, 150, 150))},
        16, 15, Qt::transparent);
}

// Toolbar 137: Get Panel from Scope (a setup page coming down from the scope), Send Panel to Scope (going
// up).
QImage PanelListBar() {
    // Called with the direction, it returns the motif for it. The offsets inside are plain pixels
    // rather than units, so these pictures suit 16-pixel cells only.
    const auto transfer = [](bool toScope) {
        return [toScope](QPainter& p, const QRectF& r) {
            Scope(p, QRectF(r.left(), r.top(), 10, 8));
            Page(p, QRectF(r.left() + 6, r.top() + 6, 9, 9));
            p.setPen(QPen(QColor(30, 90, 200), 1.6));
            const double x = r.left() + 13.5, top = r.top() + 1.0, bottom = r.top() + 6.0;
            // Towards the scope the tip is at 1 and the tail at 6; away from it they change
            // places. back follows the same choice, so the barbs lie behind the tip: at 3 for the
            // upward arrow, at 4 for the downward one.
            const double tip = toScope ? top : bottom, tail = toScope ? bottom : top;
            const double back = toScope ? 2.0 : -2.0;
            p.drawLine(QPointF(x, tail), QPointF(x, tip));
            p.drawLine(QPointF(x, tip), QPointF(x - 2.0, tip + back));
            p.drawLine(QPointF(x, tip), QPointF(x + 2.0, tip + back));
        };
    };
    return Strip({transfer(false), transfer(true)}, 16, 15, Qt::transparent);
}

// Toolbar 139: Macro Editor, Macro 1-8, Script Selector, Script Editor, Run Script.
QImage TerminalMacroBar() {
    // The strip has twelve cells in the buttons' order: the editor, the eight numbered caps, then
    // the three script buttons. It comes out 192 pixels wide.
    QList<Motif> cells{[](QPainter& p, const QRectF& r) {
        Page(p, r);
        TextLines(p, r, 3);
    }};
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (const char* d : digits)
        cells << Cap(d, QColor(200, 220, 250));
    cells << [](QPainter& p, const QRectF& r) { Folder(p, r, true); };
    cells << [](QPainter& p, const QRectF& r) {
        Page(p, r);
        p.setPen(QPen(QColor(200, 60, 40), 1.5));
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 3), QPointF(r.right() - 3, r.top() + 4));
    };
    cells << [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 160, 60));
        // The right corner lies at half height, which makes the triangle point to the right like a
        // play button.
        const QPolygonF play{QPointF(r.left() + 4, r.top() + 2), QPointF(r.right() - 3, r.center().y()),
                             QPointF(r.left() + 4, r.bottom() - 2)};
        p.drawPolygon(play);
    };
    return Strip(cells, 16, 15, Qt::transparent);
}

// Toolbar 135, the display windows' bar: Save As, White background + Colors, Auto-Size Full, Auto-Size
// Fit front panel, Print Image, Annotate.
QImage DisplayBar() {
    const Motif whiteScreen = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kBodyDark, 1));
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(1.5, 3.5, -1.5, -3.5));
        p.setPen(QPen(QColor(200, 40, 160), 1.2));
        QPolygonF wave;
        // Eleven points, one pixel apart in a 16-pixel cell. Two lie above the centre line and the
        // next two below it in turn, which draws a wave with flat tops and steep sides.
        for (int i = 0; i <= 10; ++i)
            wave << QPointF(r.left() + 3 + i * (r.width() - 6) / 10.0,
                            r.center().y() + ((i % 4) < 2 ? -2.5 : 2.5));
        p.drawPolyline(wave);
    };
    const Motif fullSize = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(QPen(QColor(40, 100, 200), 1.4));
        // Two arrows run from the centre to points 4 pixels inside opposite corners. The four
        // short lines after them are the barbs, each going 3 pixels back from a tip along one
        // axis.
        p.drawLine(r.center(), r.topLeft() + QPointF(4, 4));
        p.drawLine(r.center(), r.bottomRight() - QPointF(4, 4));
        p.drawLine(r.topLeft() + QPointF(4, 4), r.topLeft() + QPointF(7, 4));
        p.drawLine(r.topLeft() + QPointF(4, 4), r.topLeft() + QPointF(4, 7));
        p.drawLine(r.bottomRight() - QPointF(4, 4), r.bottomRight() - QPointF(7, 4));
        p.drawLine(r.bottomRight() - QPointF(4, 4), r.bottomRight() - QPointF(4, 7));
    };
    const Motif besidePanel = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kBodyDark, 1));
        p.setBrush(kScreen);
        // The widths are shares of the cell. At 16 pixels the screen ends at 9.3 and the panel
        // begins at 10.1, so a narrow gap separates them.
        p.drawRect(QRectF(r.left() + 0.5, r.top() + 3.5, r.width() * 0.55, r.height() - 7));
        p.setBrush(kBody);
        p.drawRect(
            QRectF(r.left() + r.width() * 0.6 + 0.5, r.top() + 3.5, r.width() * 0.4 - 1, r.height() - 7));
        Knob(p, QPointF(r.left() + r.width() * 0.8, r.center().y()), 1.6, QColor(200, 90, 60));
    };
    const Motif printer = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        // The paper going in is drawn before the printer's body and the sheet coming out after it,
        // so the body hides the end of the first and the second lies on top.
        p.drawRect(QRectF(r.left() + 4.5, r.top() + 1.5, r.width() - 9, 5));
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 6.5, r.width() - 3, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(r.left() + 4.5, r.top() + 10.5, r.width() - 9, 4));
    };
    const Motif note = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(QColor(170, 150, 40), 1));
        p.setBrush(QColor(255, 255, 128));
        p.drawRect(r.adjusted(2.5, 2.5, -2.5, -2.5));
        p.setPen(QPen(kInk, 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(r.left() + 5, r.top() + 6 + i * 2.5),
                       QPointF(r.right() - 5, r.top() + 6 + i * 2.5));
    };
    return Strip({Floppy, whiteScreen, fullSize, besidePanel, printer, note}, 16, 15, Qt::transparent);
}

// The trace list's large images (bitmap 5557, 32 x 32 cells): the channel traces 26-29 and the math
// trace 30, as in the tree images.
QImage TraceListImages() {
    // The cells start as empty motifs, which Strip skips. Numbers 0 to 25 therefore stay plain key
    // colour, but they still take up room: the strip is 992 pixels wide.
    QList<Motif> cells(31);
    cells[26] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(250, 230, 20)); };
    cells[27] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(250, 80, 220)); };
    cells[28] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(40, 210, 250)); };
    cells[29] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(80, 240, 80)); };
    cells[30] = MathTrace;
    return Strip(cells, 32, 32, kTeal);
}

// Toolbar 144: Get in Binary Form, Get in ASCII Form, Send trace to Memory, Show Trace Properties.
QImage TraceListBar() {
    const Motif binary = [](QPainter& p, const QRectF& r) { TraceFile(p, r, QColor(20, 140, 40)); };
    const Motif text = [](QPainter& p, const QRectF& r) {
        Page(p, r);
        TextLines(p, r, 4);
    };
    const Motif send = [](QPainter& p, const QRectF& r) {
        // The scope is reduced to the lower right 70 percent of the cell, and the arrow enters
        // from the free corner at the top left.
        Scope(p, r.adjusted(r.width() * 0.3, r.height() * 0.3, 0, 0));
        p.setPen(QPen(QColor(200, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + 1, r.top() + 2), QPointF(r.left() + 7, r.top() + 8));
        p.drawLine(QPointF(r.left() + 7, r.top() + 8), QPointF(r.left() + 7, r.top() + 4));
        p.drawLine(QPointF(r.left() + 7, r.top() + 8), QPointF(r.left() + 3, r.top() + 8));
    };
    const Motif properties = [](QPainter& p, const QRectF& r) {
        Page(p, r, QColor(255, 250, 220));
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setBold(true);
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(QColor(30, 60, 160));
        // The sheet is the background for the letter, so it has to be drawn first.
        p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
    };
    return Strip({binary, text, send, properties}, 16, 15, Qt::transparent);
}

QImage TreeImages() {
    // The index in this list is the image number, and the strip has a fixed width of 64 cells,
    // 1024 pixels.
    QList<Motif> cells(64);
    const Motif document = [](QPainter& p, const QRectF& r) {
        Page(p, r);
        TextLines(p, r, 3);
    };
    // Each cell first gets the written sheet, so a number that is not assigned below still shows a
    // picture instead of a hole.
    for (Motif& m : cells)
        m = document;
    cells[0] = [](QPainter& p, const QRectF& r) { Scope(p, r); };
    cells[1] = [](QPainter& p, const QRectF& r) { Scope(p, r); };
    // The third argument asks for the dead scope: no trace, a grey screen and a red cross.
    cells[2] = [](QPainter& p, const QRectF& r) { Scope(p, r, true); };
    cells[6] = [](QPainter& p, const QRectF& r) { Folder(p, r, true); };
    cells[7] = [](QPainter& p, const QRectF& r) { Folder(p, r, false); };
    cells[17] = PanelList;
    cells[18] = [](QPainter& p, const QRectF& r) {
        // The bluish sheet and the orange knob set this cell apart from number 17, which has the
        // same layout.
        Page(p, r, QColor(230, 240, 255));
        Knob(p, QPointF(r.left() + r.width() / 2, r.top() + r.height() * 0.6), r.width() * 0.16,
             QColor(200, 90, 60));
    };
    cells[19] = [](QPainter& p, const QRectF& r) { Folder(p, r, false); };
    cells[20] = [](QPainter& p, const QRectF& r) { Scope(p, r); };
    // The selector's active instrument: a scope with a green tick; a disabled one: a scope in grey.
    cells[21] = [](QPainter& p, const QRectF& r) {
        Scope(p, r);
        const double u = r.width() / 16.0;
        p.setPen(QPen(QColor(20, 170, 40), u * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPolygonF tick{QPointF(r.left() + u * 8.5, r.top() + u * 9.5),
                             QPointF(r.left() + u * 11, r.top() + u * 12.5),
                             QPointF(r.left() + u * 15, r.top() + u * 5.5)};
        p.drawPolyline(tick);
    };
    cells[49] = [](QPainter& p, const QRectF& r) {
        // At 35 percent the scope fades into the teal background. Its light body becomes about
        // (70, 155, 157), which is 126 away from the key colour, so Strip does not mistake it for
        // transparent.
        p.setOpacity(0.35);
        Scope(p, r, true);
        p.setOpacity(1.0);
    };
    cells[24] = Terminal;
    // Numbers 26 to 30 must match the cells of TraceListImages, which shows the same traces at a
    // larger size.
    cells[26] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(250, 230, 20)); };
    cells[27] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(250, 80, 220)); };
    cells[28] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(40, 210, 250)); };
    cells[29] = [](QPainter& p, const QRectF& r) { ChannelTrace(p, r, QColor(80, 240, 80)); };
    cells[30] = MathTrace;
    cells[31] = Card;
    cells[32] = Floppy;
    cells[33] = [](QPainter& p, const QRectF& r) { Drive(p, r, QColor(170, 175, 185), QColor(60, 220, 60)); };
    cells[34] = [](QPainter& p, const QRectF& r) {
        Drive(p, r, QColor(200, 190, 230), QColor(250, 200, 40));
    };
    cells[35] = [](QPainter& p, const QRectF& r) { TraceFile(p, r, QColor(20, 140, 40)); };
    cells[36] = [](QPainter& p, const QRectF& r) { TraceFile(p, r, QColor(200, 40, 40)); };
    cells[37] = PanelList;
    cells[38] = [](QPainter& p, const QRectF& r) {
        Page(p, r);
        Scope(p, r.adjusted(r.width() * 0.2, r.height() * 0.3, -r.width() * 0.2, -r.height() * 0.05));
    };
    // This drive and the next share a grey face; the light alone tells them apart, grey here and
    // red there.
    cells[41] = [](QPainter& p, const QRectF& r) {
        Drive(p, r, QColor(150, 150, 150), QColor(120, 120, 120));
    };
    cells[42] = [](QPainter& p, const QRectF& r) { Drive(p, r, QColor(150, 150, 150), QColor(220, 40, 40)); };
    cells[43] = Floppy;
    cells[44] = Card;
    cells[45] = [](QPainter& p, const QRectF& r) { Drive(p, r, QColor(170, 175, 185), QColor(60, 220, 60)); };
    cells[46] = Globe;
    cells[47] = Disc;
    cells[48] = Chip;
    return Strip(cells, 16, 15, kTeal);
}

QImage Splash() {
    const int w = 520, h = 320;
    QImage image = Banded(w, h, QColor(16, 30, 64), QColor(6, 10, 24));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A screen with its graticule and two traces at the right.
    const QRectF screen(300, 28, 196, 150);
    p.setPen(QPen(QColor(80, 96, 130), 3));
    p.setBrush(QColor(8, 26, 18));
    // The frame is 6 pixels larger than the screen on each side. Its fill also paints the screen's
    // background, so it must come before the graticule and the traces.
    p.drawRoundedRect(screen.adjusted(-6, -6, 6, 6), 8, 8);
    p.setPen(QPen(QColor(40, 80, 60), 1, Qt::DotLine));
    // Nine inner lines make ten columns, and the seven of the next loop make eight rows. The outer
    // edges come from the frame.
    for (int i = 1; i < 10; ++i)
        p.drawLine(QPointF(screen.left() + screen.width() * i / 10, screen.top()),
                   QPointF(screen.left() + screen.width() * i / 10, screen.bottom()));
    for (int i = 1; i < 8; ++i)
        p.drawLine(QPointF(screen.left(), screen.top() + screen.height() * i / 8),
                   QPointF(screen.right(), screen.top() + screen.height() * i / 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(250, 230, 40), 2));
    // The curve is moved up by 40 pixels, which puts its centre at y = 63. An amplitude of 0.2 of
    // the 150-pixel height lets it swing between 33 and 93, above the square wave.
    p.drawPath(Wave(screen.adjusted(0, -40, 0, -40), 2.5, 0.0, 0.2));
    p.setPen(QPen(QColor(40, 220, 250), 2));
    QPainterPath square;
    // Builds the square wave edge by edge. It switches between 128 and 96 pixels below the
    // screen's top, which is y = 156 and 124.
    for (int i = 0; i <= 10; ++i) {
        const double x = screen.left() + screen.width() * i / 10;
        const double y = screen.top() + (i % 2 ? 96 : 128);
        if (i == 0)
            square.moveTo(x, y);
        else {
            // First goes across at the old height, then up or down to the new one. A single line
            // to (x, y) would draw slopes instead of steps.
            square.lineTo(x, square.currentPosition().y());
            square.lineTo(x, y);
        }
    }
    p.drawPath(square);

    // The name and what it is for.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(50);
    p.setFont(title);
    p.setPen(QColor(235, 240, 255));
    p.drawText(QRectF(20, 40, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvex"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(15);
    p.setFont(line);
    p.setPen(QColor(160, 190, 230));
    p.drawText(QRectF(22, 112, 270, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Remote control and exploration of digital storage oscilloscopes"));
    p.setPen(QPen(QColor(90, 120, 190), 2));
    p.drawLine(QPointF(20, 196), QPointF(w - 20, 196));
    // The version lines are written at run time at (20, 214) and (20, 238); the band below stays plain.
    return image;
}

QImage Logo() {
    QImage image = Blank(96, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(38, 34), 60);
    g.setColorAt(0, QColor(50, 90, 170));
    g.setColorAt(1, QColor(12, 26, 60));
    p.setPen(QPen(QColor(150, 180, 230), 3));
    p.setBrush(g);
    p.drawEllipse(QPointF(48, 48), 44, 44);
    p.setPen(QPen(kTrace, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The curve is 68 pixels wide and centred at y = 48, like the disc, and swings 16 pixels to
    // either side.
    p.drawPath(Wave(QRectF(14, 28, 68, 40), 1.5, 0.0, 0.4));
    return image;
}

// Places a figure by the point it stands on; each measure is a share of its height. The top of the
// head lies exactly height above the feet, so 120 at y = 200 reaches up to 80.
void Person(QPainter& p, const QPointF& feet, double height, const QColor& shirt) {
    const double head = height * 0.13;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QPointF(feet.x(), feet.y() - height + head), head, head);
    p.setBrush(shirt);
    p.drawRoundedRect(
        QRectF(feet.x() - height * 0.17, feet.y() - height + head * 2.2, height * 0.34, height * 0.42),
        height * 0.06, height * 0.06);
    p.setBrush(QColor(50, 60, 90));
    // The legs start 0.36 of the height above the feet, while the shirt ends at about 0.29. They
    // are drawn over its lower edge, so no gap opens at any height.
    p.drawRect(QRectF(feet.x() - height * 0.15, feet.y() - height * 0.36, height * 0.13, height * 0.36));
    p.drawRect(QRectF(feet.x() + height * 0.02, feet.y() - height * 0.36, height * 0.13, height * 0.36));
}

QImage Authors() {
    const int w = 360, h = 240;
    QImage image = Blank(w, h, QColor(250, 246, 232));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The floor starts at y = 170; what stands on it is painted over it afterwards.
    p.fillRect(QRectF(0, 170, w, h - 170), QColor(214, 200, 170));
    // The bench and the instrument on it.
    p.setPen(QPen(QColor(120, 90, 60), 2));
    p.setBrush(QColor(170, 130, 90));
    p.drawRect(QRectF(40, 150, 280, 14));
    p.drawRect(QRectF(52, 164, 10, 40));
    p.drawRect(QRectF(298, 164, 10, 40));
    // At 100 pixels the scope's body ends at about y = 153, just below the bench top's upper edge
    // at 150. It is drawn after the bench and so appears to stand on it.
    Scope(p, QRectF(130, 62, 100, 100));
    Person(p, QPointF(80, 200), 120, QColor(200, 70, 60));
    Person(p, QPointF(280, 200), 128, QColor(60, 130, 200));
    Person(p, QPointF(330, 205), 104, QColor(90, 170, 90));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(QColor(80, 50, 30));
    p.drawText(QRectF(0, 8, w, 36), Qt::AlignCenter, QStringLiteral("The Quorvex team"));
    return image;
}
// The firmware update wizard's side picture: the sources (the Internet, a CD) above, the flash chip
// below, the instrument between them, on a blue band.
QImage FirmwareWizard() {
    QImage image = Banded(150, 300, QColor(24, 52, 110), QColor(70, 130, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Globe(p, QRectF(14, 18, 56, 56));
    Disc(p, QRectF(80, 18, 56, 56));
    // Arrows from the sources down into the instrument, and from it into the chip.
    p.setPen(QPen(QColor(250, 220, 90), 4, Qt::SolidLine, Qt::RoundCap));
    // Each line runs from its source to its tip. The first two end at the top of the scope's
    // rectangle, y = 112, and the third starts at its bottom, 196, so moving the scope means
    // changing these numbers too.
    for (const QLineF& l : {QLineF(42, 82, 62, 112), QLineF(108, 82, 88, 112), QLineF(75, 196, 75, 222)}) {
        p.drawLine(l);
        const QPointF tip = l.p2();
        // Reversed, the line gives the direction back from the tip, and the barbs are 10 pixels
        // long at 30 degrees to either side of it. For the vertical arrow, back points up at 90
        // degrees, so the barbs end near (70, 213) and (80, 213).
        const QLineF back(tip, l.p1());
        p.drawLine(QLineF::fromPolar(10, back.angle() + 30).translated(tip));
        p.drawLine(QLineF::fromPolar(10, back.angle() - 30).translated(tip));
    }
    Scope(p, QRectF(27, 112, 96, 84));
    Chip(p, QRectF(43, 226, 64, 64));
    return image;
}

// ---- Front-panel pictures -------------------------------------------------------------------------

// One instrument's front panel beside its screen: the name plate, the menu keys down the left, groups of
// keys and knobs in the instrument's colours. Saved with 256 colours, as the panels' pictures are kept.
struct PanelPicture {
    // The output file's name, joined to the output folder by Save. Two entries with the same name
    // would overwrite each other.
    const char* file;
    const char* name;
    int width, height;
    // At most 4: FrontPanelPicture indexes a table of four channel colours with it.
    int channels;
    // Fills the strip behind the name, which is written in white, so it should be dark enough to
    // read against.
    QColor accent;
};

void PanelKey(QPainter& p, const QRectF& r, const QColor& face, const QString& label) {
    p.setPen(QPen(face.darker(170), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 2, 2);
    if (!label.isEmpty()) {
        // The label contrasts with its key. The pink channel key has a lightness of 155 and gets
        // dark ink, while the grey keys at 96 get light text.
        p.setPen(face.lightness() > 140 ? kInk : QColor(240, 240, 240));
        p.drawText(r, Qt::AlignCenter, label);
    }
}

// Draws a knob with its pointer straight up and its label below. The font is whatever the caller
// has set in p. With the label the knob reaches radius + 12 pixels below its centre, which the
// caller's row spacing has to allow for.
void PanelKnob(QPainter& p, const QPointF& c, double radius, const QString& label) {
    QRadialGradient g(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    g.setColorAt(0, QColor(120, 124, 132));
    g.setColorAt(1, QColor(36, 38, 44));
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(QColor(230, 230, 230), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, -radius * 0.75));
    p.setPen(kInk);
    p.drawText(QRectF(c.x() - 30, c.y() + radius + 1, 60, 11), Qt::AlignCenter, label);
}

// Lays the panel out from top to bottom. y holds the next free row and moves on after the keys and
// after the channels; the knobs at the bottom get what is left, so changing one group moves those
// below it.
QImage FrontPanelPicture(const PanelPicture& picture) {
    const int w = picture.width, h = picture.height;
    QImage image = Blank(w, h, kBody);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, w, 0);
    body.setColorAt(0, QColor(214, 218, 224));
    body.setColorAt(1, QColor(186, 190, 198));
    p.fillRect(QRect(0, 0, w, h), body);
    p.setPen(QPen(kBodyDark, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the rectangle, so the inset of 1 keeps the whole
    // border inside the picture.
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    QFont plate(QStringLiteral("DejaVu Sans"));
    plate.setBold(true);
    plate.setPixelSize(11);
    p.setFont(plate);
    p.fillRect(QRectF(6, 6, w - 12, 16), picture.accent);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 6, w - 12, 16), Qt::AlignCenter, QString::fromLatin1(picture.name));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    // PanelKey and PanelKnob do not choose a font, so this one must be set before the first of
    // them is called.
    p.setFont(small);

    // The menu keys beside the screen.
    for (int i = 0; i < 7; ++i)
        PanelKey(p, QRectF(8, 30 + i * 24, 22, 16), QColor(200, 200, 200), QString());
    // Keys and knobs in the rest, as many columns as the width takes.
    const double left = 38, right = w - 6;
    // Aims at columns about 38 pixels wide, with at least two. A 273-pixel panel has 229 pixels
    // free and gets 6 columns, a 150-pixel one has 106 and gets 2. The remainder is then spread
    // over the cells, which become 38.2 and 53 pixels wide.
    const int columns = qMax(2, int((right - left) / 38));
    const double cell = (right - left) / columns;
    const QStringList keys{"Auto", "Menu", "Disp", "Save", "Util", "Curs", "Meas",  "Math",
                           "Zoom", "Trig", "Norm", "Sgl",  "Stop", "Help", "Print", "Clr"};
    double y = 30;
    // Only a tall panel has room for six rows. In the table below that is the 768-pixel one; the
    // others are 359 high and take three.
    const int keyRows = h > 500 ? 6 : 3;
    for (int row = 0; row < keyRows; ++row) {
        for (int col = 0; col < columns; ++col) {
            // The names repeat when there are more keys than names. With 36 keys, "Auto" appears
            // at positions 0, 16 and 32, each time in its blue. Number 12 is "Stop" and gets the
            // red.
            const int n = (row * columns + col) % keys.size();
            const QColor face = n == 0    ? QColor(40, 90, 200)
                                : n == 12 ? QColor(200, 50, 40)
                                          : QColor(96, 96, 96);
            PanelKey(p, QRectF(left + col * cell + 3, y, cell - 6, 16), face, keys[n]);
        }
        y += 24;
    }
    // The channels: one coloured key and two knobs each.
    const QColor channelColours[4] = {QColor(240, 220, 40), QColor(230, 80, 220), QColor(40, 200, 230),
                                      QColor(60, 200, 80)};
    // A channel takes two columns, so six columns hold three channels side by side and two columns
    // hold one.
    const int perRow = qMax(1, columns / 2);
    for (int ch = 0; ch < picture.channels; ++ch) {
        // The remainder gives the place in the row and the division below gives the row. With
        // three in a row, the fourth channel starts a second row, 58 pixels lower.
        const double x = left + (ch % perRow) * cell * 2;
        const double top = y + (ch / perRow) * 58;
        PanelKey(p, QRectF(x + 3, top, cell - 6, 14), channelColours[ch], QString::number(ch + 1));
        PanelKnob(p, QPointF(x + cell / 2, top + 30), qMin(cell * 0.38, 13.0), QStringLiteral("V/Div"));
        PanelKnob(p, QPointF(x + cell * 1.5, top + 30), qMin(cell * 0.3, 10.0), QStringLiteral("Offset"));
    }
    // Rounds the number of rows up: four channels at three in a row need 2 rows, which moves y by
    // 120.
    y += ((picture.channels + perRow - 1) / perRow) * 58 + 4;
    // Timebase and trigger knobs at the bottom, more of them on a tall panel.
    const QStringList knobs{"T/Div", "Delay", "Level", "Adjust", "Pos", "Zoom"};
    int k = 0;
    // A row is started only while 40 pixels remain, and the names are used at most twice. The FP
    // panel starts at y = 294 and ends after 4 rows with 12 knobs. A 150-pixel panel with 4
    // channels is already at 338 of 359 and gets none.
    while (y + 40 < h && k < knobs.size() * 2) {
        // Each knob takes two columns and sits on the line between them. The second test stops
        // inside a row once the limit is reached.
        for (int col = 0; col < columns && k < knobs.size() * 2; col += 2, ++k)
            PanelKnob(p, QPointF(left + (col + 1) * cell, y + 16), qMin(cell * 0.6, 15.0),
                      knobs[k % knobs.size()]);
        y += 48;
    }
    p.end();
    // Reduces the picture to a palette of at most 256 colours. Threshold dithering takes the
    // nearest colour without a scattered pattern, which keeps the flat areas even.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

const PanelPicture kPanelPictures[] = {
    {"panel-fp.png", "FP", 273, 768, 4, QColor(40, 70, 140)},
    {"panel-rkm.png", "RKM", 263, 359, 4, QColor(120, 40, 40)},
    {"panel-fw.png", "Fw", 263, 359, 4, QColor(40, 110, 60)},
    {"panel-os.png", "OS", 263, 359, 4, QColor(60, 60, 70)},
    {"panel-ha2.png", "HA 2", 292, 359, 2, QColor(30, 90, 150)},
    {"panel-ha4.png", "HA 4", 292, 359, 4, QColor(30, 90, 150)},
    {"panel-hazu2.png", "HA Zu 2", 150, 359, 2, QColor(140, 90, 20)},
    {"panel-hazu4.png", "HA Zu 4", 150, 359, 4, QColor(140, 90, 20)},
    {"panel-br2.png", "BR 2", 150, 359, 2, QColor(90, 50, 130)},
    {"panel-br4.png", "BR 4", 150, 359, 4, QColor(90, 50, 130)},
    {"panel-brzo2.png", "BR Zo 2", 150, 359, 2, QColor(20, 110, 110)},
    {"panel-brzo4.png", "BR Zo 4", 150, 359, 4, QColor(20, 110, 110)},
};
} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any text is drawn. It also removes its own options
    // from argc and argv, so the count below sees only what is left for this program.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pictures OUTPUT-FOLDER\n");
        // A wrong call returns 2, which a script can tell from 1, a picture that could not be
        // written.
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // The &= evaluates Save each time, so one failure does not stop the remaining pictures; with
    // && they would be skipped.
    ok &= Save(Toolbar(), QStringLiteral("toolbar.png"));
    ok &= Save(TreeImages(), QStringLiteral("tree-images.png"));
    ok &= Save(TraceListImages(), QStringLiteral("trace-list-images.png"));
    ok &= Save(TraceListBar(), QStringLiteral("trace-list-bar.png"));
    ok &= Save(TerminalDeviceBar(), QStringLiteral("terminal-device-bar.png"));
    ok &= Save(TerminalMacroBar(), QStringLiteral("terminal-macro-bar.png"));
    ok &= Save(DisplayBar(), QStringLiteral("display-bar.png"));
    ok &= Save(Splash(), QStringLiteral("splash.png"));
    ok &= Save(Logo(), QStringLiteral("logo.png"));
    ok &= Save(PanelListBar(), QStringLiteral("panel-list-bar.png"));
    ok &= Save(Authors(), QStringLiteral("authors.png"));
    ok &= Save(FirmwareWizard(), QStringLiteral("firmware-wizard.png"));
    // The same drawing is saved again further down as display.png, so the two windows can later
    // get different icons without a change to the names.
    ok &= Save(Icon([](QPainter& p, const QRectF& r) { Scope(p, r); }), QStringLiteral("quorvex.png"));
    ok &= Save(Icon(Tree), QStringLiteral("explorer.png"));
    ok &= Save(Icon(Terminal), QStringLiteral("terminal.png"));
    ok &= Save(Icon([](QPainter& p, const QRectF& r) { Scope(p, r); }), QStringLiteral("display.png"));
    ok &= Save(Icon(MassStorage), QStringLiteral("mass-storage.png"));
    ok &= Save(Icon(PanelList), QStringLiteral("panel-list.png"));
    ok &= Save(Icon(ListWithWaves), QStringLiteral("trace-list.png"));
    ok &= Save(Icon(FrontPanel), QStringLiteral("front-panel.png"));
    ok &= Save(Icon(Question), QStringLiteral("question.png"));
    ok &= Save(Icon(Document), QStringLiteral("document.png"));
    // A new row in the table is enough to get another panel picture; nothing else lists them here.
    for (const PanelPicture& panel : kPanelPictures)
        ok &= Save(FrontPanelPicture(panel), QString::fromLatin1(panel.file));
    return ok ? 0 : 1;
}
