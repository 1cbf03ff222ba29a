// The colour button's painting, read back pixel by pixel from an image: the bevel rings, the pressed
// state, the focus rectangle, the disabled caption, lines without their end point, and Attach.
#include "display/ui/ColorButton.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
const QColor kFace(192, 192, 192);
const QColor kText(0, 0, 192);
const QColor kDisabled(255, 0, 0);

QImage Paint(const QString& caption, unsigned state, int bevel = 2, QSize size = QSize(60, 30)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    ColorButtonLook look{kText, kFace, kDisabled, bevel};
    DrawColorButton(p, look, QRect(QPoint(0, 0), size), caption, state);
    return image;
}

int Grey(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() == c.green() && c.green() == c.blue() ? c.red() : -1;
}

// The leftmost and topmost pixel of the caption's colour.
QPoint CaptionCorner(const QImage& image, const QColor& colour) {
    QPoint corner(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                corner = QPoint(qMin(corner.x(), x), qMin(corner.y(), y));
        }
    }
    return corner;
}

int Count(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    }
    return n;
}
} // namespace

TEST(ColorButton, RaisedPressedAndFocusedBevels) {
    const struct {
        unsigned state;
        int top, left, inner, bottom, right, innerBottom;
    } cases[] = {
        // Depth 2 raised: rings 255 over 127 and 223 over 85.
        {0, 255, 255, 223, 127, 127, 85},
        {ODS_FOCUS, 255, 255, 223, 127, 127, 85},
        // Held down: one sunken ring, 128 at top and left and white at bottom and right, then the face.
        {ODS_FOCUS | ODS_SELECTED, 128, 128, 192, 255, 255, 192},
    };
    for (const auto& c : cases) {
        const QImage image = Paint(QString(), c.state);
        EXPECT_EQ(Grey(image, 10, 0), c.top) << c.state;
        EXPECT_EQ(Grey(image, 0, 10), c.left) << c.state;
        EXPECT_EQ(Grey(image, 10, 1), c.inner) << c.state;
        EXPECT_EQ(Grey(image, 1, 10), c.inner) << c.state;
        EXPECT_EQ(Grey(image, 10, 29), c.bottom) << c.state;
        EXPECT_EQ(Grey(image, 59, 10), c.right) << c.state;
        EXPECT_EQ(Grey(image, 10, 28), c.innerBottom) << c.state;
        EXPECT_EQ(Grey(image, 58, 10), c.innerBottom) << c.state;
        EXPECT_EQ(Grey(image, 59, 0), c.top) << "the top edge runs to the last column";
    }
    // A sunken bevel of two rings ends in near-black at the bottom and right.
    const QImage sunken = Paint(QString(), 0, -2);
    EXPECT_EQ(Grey(sunken, 10, 0), 127);
    EXPECT_EQ(Grey(sunken, 10, 29), 255);
    EXPECT_EQ(sunken.pixelColor(10, 28), QColor(1, 1, 1));
    EXPECT_EQ(sunken.pixelColor(58, 10), QColor(1, 1, 1));
    // No bevel, no rings; an empty caption leaves the face plain.
    const QImage flat = Paint(QString(), 0, 0);
    EXPECT_EQ(Count(flat, kFace), 60 * 30);
}

TEST(ColorButton, TheFocusRectangleSitsFourPixelsInside) {
    const QImage plain = Paint(QString(), 0);
    const QImage focused = Paint(QString(), ODS_FOCUS);
    // Dotted: every other pixel of the outline 4 pixels in, drawn inverted over the face.
    EXPECT_EQ(Grey(plain, 4, 4), 192);
    EXPECT_EQ(Grey(focused, 4, 4), 255 - 192);
    EXPECT_EQ(Grey(focused, 5, 4), 192);
    EXPECT_EQ(Grey(focused, 6, 4), 255 - 192);
    EXPECT_EQ(Grey(focused, 4, 6), 255 - 192);
    EXPECT_EQ(Grey(focused, 3, 3), 192);
    EXPECT_EQ(Grey(focused, 10, 10), 192);
    // Held down, the rectangle is drawn again over the new face, not taken away.
    const QImage pressed = Paint(QString(), ODS_FOCUS | ODS_SELECTED);
    EXPECT_EQ(Grey(pressed, 4, 4), 255 - 192);
}

TEST(ColorButton, ThePressedCaptionMovesOneRightAndOneDownAndADisabledOneIsDrawnAgain) {
    const QPoint up = CaptionCorner(Paint("W", ODS_FOCUS), kText);
    const QPoint down = CaptionCorner(Paint("W", ODS_FOCUS | ODS_SELECTED), kText);
    ASSERT_LT(up.x(), 60);
    EXPECT_EQ(down, up + QPoint(1, 1));

    const QImage enabled = Paint("W", 0);
    const QImage disabled = Paint("W", ODS_DISABLED);
    EXPECT_EQ(Count(enabled, kDisabled), 0);
    EXPECT_GT(Count(disabled, kDisabled), 0);
    EXPECT_EQ(Count(disabled, kText), 0); // the second pass covers the first
    // Focus wins over disabled: the caption stays in the text colour.
    EXPECT_EQ(Count(Paint("W", ODS_FOCUS | ODS_DISABLED), kDisabled), 0);
}

TEST(ColorButton, LinesLeaveOutTheirEndPoint) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CColorButton::DrawLine(p, 1, 1, 5, 1, Qt::black);
    CColorButton::DrawLine(p, 6, 6, 6, 2, Qt::black);
    CColorButton::DrawLine(p, 0, 3, 3, 6, Qt::black);
    p.end();
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::black)) << x;
    EXPECT_EQ(image.pixelColor(5, 1), QColor(Qt::white));
    for (int y = 3; y <= 6; ++y)
        EXPECT_EQ(image.pixelColor(6, y), QColor(Qt::black)) << y;
    EXPECT_EQ(image.pixelColor(6, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(3, 6), QColor(Qt::white));
}

TEST(ColorButton, AttachFindsTheButtonByItsIdOrStoresNothing) {
    QWidget parent;
    auto* button = new CColorButton(&parent);
    button->setObjectName("1035");
    button->resize(40, 20);
    EXPECT_EQ(CColorButton::Attach(1036, &parent, kFace, kText, kDisabled, 2), nullptr);
    EXPECT_FALSE(button->IsAttached());
    // Unattached, it draws nothing at all.
    QImage before(40, 20, QImage::Format_RGB32);
    before.fill(Qt::magenta);
    button->render(&before, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(Count(before, QColor(Qt::magenta)), 40 * 20);

    EXPECT_EQ(CColorButton::Attach(1035, &parent, kFace, kText, kDisabled, 2), button);
    EXPECT_TRUE(button->IsAttached());
    EXPECT_EQ(button->Look().face, kFace);
    EXPECT_EQ(button->Look().bevel, 2);
    QImage after(40, 20, QImage::Format_RGB32);
    after.fill(Qt::magenta);
    button->render(&after, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(Grey(after, 5, 0), 255);
    EXPECT_EQ(Grey(after, 10, 10), 192);
}
