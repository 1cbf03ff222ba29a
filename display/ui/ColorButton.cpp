// The colour button and its painting.
#include "display/ui/ColorButton.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

namespace {
// One past the last column, as the drawing code here counts edges; QRect::right() would give x +
// width - 1.
int Right(const QRect& r) {
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}
QColor Grey(int level) {
    return QColor(level, level, level);
}

// The system's dotted focus rectangle: every other pixel of the outline inverted, so that drawing it
// twice takes it away again.
void DrawFocusRect(QPainter& p, const QRect& r) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    // XOR with white flips the colour bits of a pixel, so a grey of 192 becomes 63 and a second
    // pass brings 192 back.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QColor(255, 255, 255));
    const int right = Right(r) - 1, bottom = Bottom(r) - 1;
    auto dot = [&](int x, int y) {
        // The parity counts from the corner of r, so the dots run on evenly round the corners and
        // the same rectangle hits the same pixels again.
        if ((x - r.x() + y - r.y()) % 2 == 0)
            p.drawPoint(x, y);
    };
    // Each outline pixel may be visited just once, since a second XOR would erase its dot. The
    // rows take the corners, the columns leave them out, and a rectangle one pixel high or wide
    // skips its coinciding second side.
    for (int x = r.x(); x <= right; ++x) {
        dot(x, r.y());
        if (bottom != r.y())
            dot(x, bottom);
    }
    for (int y = r.y() + 1; y < bottom; ++y) {
        dot(r.x(), y);
        if (right != r.x())
            dot(right, y);
    }
    p.restore();
}
} // namespace

void DrawColorButton(QPainter& p, const ColorButtonLook& look, const QRect& r, const QString& caption,
                     unsigned state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QString text = caption.left(511);
    const QRect focus = r.adjusted(4, 4, -4, -4);
    CColorButton::DrawFilledRect(p, r, look.face);
    CColorButton::DrawFrame(p, r, look.bevel);
    CColorButton::DrawButtonText(p, look, r, text, look.text);
    // The raised look is already painted here. The pressed look needs both the focus and
    // ODS_SELECTED: it fills the face again, which also wipes the first focus rectangle, so the
    // second XOR draws dots instead of removing them. The caption moves by one pixel, the focus
    // rectangle does not. The disabled caption goes over the normal one, and a focused button does
    // not get it.
    if (state & ODS_FOCUS) {
        DrawFocusRect(p, focus);
        if (state & ODS_SELECTED) {
            CColorButton::DrawFilledRect(p, r, look.face);
            CColorButton::DrawFrame(p, r, -1);
            CColorButton::DrawButtonText(p, look, r.translated(1, 1), text, look.text);
            DrawFocusRect(p, focus);
        }
    } else if (state & ODS_DISABLED) {
        CColorButton::DrawButtonText(p, look, r, text, look.disabledText);
    }
    p.restore();
}

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

// Finds the button by its object name, which must be the id in decimal. Setting m_attached is what
// lets paintEvent draw at all; the font fields are not touched here, as Look reads them at each
// painting.
CColorButton* CColorButton::Attach(int id, QWidget* parent, const QColor& face, const QColor& text,
                                   const QColor& disabledText, int bevel) {
    auto* button = parent ? parent->findChild<CColorButton*>(QString::number(id)) : nullptr;
    if (!button)
        return nullptr;
    button->m_face = face;
    button->m_text = text;
    button->m_disabledText = disabledText;
    button->m_bevel = bevel;
    button->m_attached = true;
    button->update();
    return button;
}

ColorButtonLook CColorButton::Look() const {
    // The order must follow the fields of ColorButtonLook, because the values are matched by
    // position.
    return {m_text,        m_face,        m_disabledText, m_bevel,
            m_nFontHeight, m_nFontWeight, m_lpszFontFace, m_bMultiline};
}

void CColorButton::paintEvent(QPaintEvent*) {
    // Like an owner-drawn button nobody draws, an unattached one shows nothing.
    if (!m_attached)
        return;
    unsigned state = 0;
    if (isDown())
        state |= ODS_SELECTED;
    if (!isEnabled())
        state |= ODS_DISABLED;
    if (hasFocus())
        state |= ODS_FOCUS;
    QPainter p(this);
    // The widget's own font is the base; DrawButtonText replaces just the parts of it that the
    // look sets.
    p.setFont(font());
    DrawColorButton(p, Look(), rect(), text(), state);
}

void CColorButton::DrawFilledRect(QPainter& p, const QRect& r, const QColor& color) {
    p.fillRect(r, color);
}

void CColorButton::DrawLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color) {
    if (x1 == x2 && y1 == y2)
        return;
    if (y1 == y2) {
        // A leftward line starts one pixel after its end point, so that x2 stays unpainted: from 5
        // to 2 the start is min(5, 3) = 3 and the width 3, which covers 3, 4 and 5.
        p.fillRect(QRect(QPoint(qMin(x1, x2 + (x2 < x1 ? 1 : 0)), y1), QSize(std::abs(x2 - x1), 1)), color);
        return;
    }
    if (x1 == x2) {
        p.fillRect(QRect(QPoint(x1, qMin(y1, y2 + (y2 < y1 ? 1 : 0))), QSize(1, std::abs(y2 - y1))), color);
        return;
    }
    // Any other slope: the points of the line from the first point up to, not including, the second.
    p.save();
    p.setPen(color);
    // Bresenham's method, with dy kept negative so that one error term serves both axes. From (0,
    // 0) to (3, 1), dx is 3, dy is -1 and err starts at 2; the points painted are (0, 0), (1, 0)
    // and (2, 1).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    while (x != x2 || y != y2) {
        p.drawPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    p.restore();
}

// Draws one ring per unit of depth, from the outside in, shrinking its own copy of r. The greys
// soften inwards on the light side and darken on the dark side: depth 2 gives 255 and 127 for the
// outer ring, 223 and 85 for the inner one. A single ring uses 255 and 128. A negative depth swaps
// the sides, and 0 draws nothing.
void CColorButton::DrawFrame(QPainter& p, QRect r, int depth) {
    const int n = std::abs(depth);
    for (int i = 0; i < n; ++i) {
        const QColor light = n == 1 ? Grey(255) : Grey(192 + 63 / (i + 1));
        const QColor dark = n == 1 ? Grey(128) : Grey(255 / (i + 2));
        QColor topLeft = depth > 0 ? light : dark;
        QColor bottomRight = depth > 0 ? dark : light;
        // The innermost ring of a sunken frame of two or more rings gets a nearly black lower
        // right side instead of the light grey.
        if (depth < 0 && n >= 2 && i == n - 1)
            bottomRight = QColor(1, 1, 1);
        const int left = r.x(), top = r.y(), right = Right(r), bottom = Bottom(r);
        DrawLine(p, left, top, right, top, topLeft);
        DrawLine(p, left, top, left, bottom, topLeft);
        // The lower right sides start one pixel in, so the top right and bottom left corners keep
        // the topLeft colour.
        DrawLine(p, left + 1, bottom - 1, right, bottom - 1, bottomRight);
        DrawLine(p, right - 1, top + 1, right - 1, bottom, bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

void CColorButton::DrawButtonText(QPainter& p, const ColorButtonLook& look, const QRect& r,
                                  const QString& text, const QColor& color) {
    p.save();
    QFont font = p.font();
    // The sign of the height is dropped: -13 and 13 both give 13 pixels.
    if (look.fontHeight != 0)
        font.setPixelSize(std::abs(look.fontHeight));
    // QFont accepts weights from 1 to 1000, hence the bounds.
    if (look.fontWeight != 0)
        font.setWeight(QFont::Weight(qBound(1, look.fontWeight, 1000)));
    if (look.fontFace)
        font.setFamily(QString::fromLatin1(look.fontFace));
    p.setFont(font);
    p.setPen(color);
    p.setBackgroundMode(Qt::TransparentMode);
    if (look.multiline) {
        // Measures the wrapped block first, then shifts r without resizing it, so the text wraps
        // at the same width when drawn. In a 60 x 40 rectangle, a block of 50 x 26 moves by 5 and
        // 7. A block taller than r gets a negative shift and sticks out at both ends.
        const QRect measured = p.boundingRect(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        const QRect moved =
            r.translated((r.width() - measured.width()) / 2, (r.height() - measured.height()) / 2);
        p.drawText(moved, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}
