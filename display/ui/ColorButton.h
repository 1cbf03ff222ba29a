// CColorButton: a push button painted in its own colours, with a bevel of a chosen depth and its own
// font; the key-table front panels show each instrument key as one. The painting is a plain function on
// a QPainter (DrawColorButton), so it can be drawn into any image.
#pragma once

#include "framework/Types.h"

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>

class QPainter;

// What one painting of a colour button needs.
struct ColorButtonLook {
    QColor text;
    QColor face;
    QColor disabledText;
    int bevel = 0;      // rings around the face; positive raised, negative sunken
    int fontHeight = 0; // 0: the default font
    int fontWeight = 0; // 0: the default weight
    const char* fontFace = nullptr;
    bool multiline = false; // the caption is word-wrapped and centred as a block
};

// Item states, as the owner-draw call has them.
enum : unsigned { ODS_SELECTED = 0x0001, ODS_DISABLED = 0x0004, ODS_FOCUS = 0x0010 };

// Paints the whole button into r (right and bottom exclusive) with antialiasing off.
void DrawColorButton(QPainter& p, const ColorButtonLook& look, const QRect& r, const QString& caption,
                     unsigned state);

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    // Gives the button with that control id in parent its colours and bevel; null, with nothing stored,
    // when parent has no such button. Its font fields are the ones set on it before.
    static CColorButton* Attach(int id, QWidget* parent, const QColor& face, const QColor& text,
                                const QColor& disabledText, int bevel);

    // Set before attaching; 0, 0 and null give the default font.
    int m_nFontHeight = 0;
    int m_nFontWeight = 0;
    const char* m_lpszFontFace = nullptr;
    bool m_bMultiline = false;

    bool IsAttached() const { return m_attached; }
    ColorButtonLook Look() const;

    // One pass of the owner-draw call.
    static void DrawFilledRect(QPainter& p, const QRect& r, const QColor& color);
    // From (x1, y1) towards (x2, y2), one pixel wide; the end point itself is not painted.
    static void DrawLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color);
    static void DrawFrame(QPainter& p, QRect r, int depth);
    static void DrawButtonText(QPainter& p, const ColorButtonLook& look, const QRect& r, const QString& text,
                               const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_text;
    QColor m_face;
    QColor m_disabledText;
    int m_bevel = 0;
    bool m_attached = false;
};
