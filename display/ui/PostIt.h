// A note placed on the display picture: a coloured text box floating over the display view that the user
// drags, edits and deletes, which follows the window's size and goes with the picture when it is saved,
// copied or printed. The note keeps its rectangle twice, in the picture's pixels (what is burnt and
// printed) and in the view's; and its font twice, the creation font for the picture's scale and the
// text window's current font, the creation font scaled to the view.
//
// Two child windows of the view show a note: the text window draws it; the mover window, of the same
// rectangle and directly above it, paints nothing and takes the mouse.
#pragma once

#include "display/PostItRules.h"
#include "display/ui/DisplayNote.h"
#include "shell/ui/DrawFilledRect.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class CPostIt;
class CPostItMoverWnd;
class CScopeDisplayView;

// The Qt font of f (the application's default for an empty one).
QFont FontOf(const LogFont& f);
// f as the settings keep it: the pixel size as negative height, the point size converted at dpiY.
LogFont LogFontOf(const QFont& f, int dpiY);
// The box the text takes in font (NoteBoxSize of its lines).
QSize MeasureNoteText(const QString& text, const QFont& font);
// Draws the note's box of size (filled with back) and its lines at x 1 from y 1 in textColour, each
// next line lower by the font's height.
void DrawNote(QPainter& painter, const QSize& size, const QString& text, const QFont& font,
              const QColor& back, const QColor& textColour);

class CPostItTextWnd : public QWidget {
    Q_OBJECT
public:
    CPostItTextWnd(CPostIt* note, CScopeDisplayView* view);

    // Replaces the current font (its precision, quality and pitch fields cleared first).
    void SetFont(LogFont font);
    const LogFont& Font() const { return m_Font; }
    // The size text takes in font (none: the note's creation font).
    QSize MeasureText(const QString& text, const LogFont* font = nullptr) const;
    // Draws the note with its creation font or the current one, at the size that font measures.
    void Draw(QPainter& painter, bool useCreationFont) const;

    COLORREF m_crBackColor = RGB(255, 255, 0);
    COLORREF m_crTextColor = 0;
    CPostItMoverWnd* m_pMoverWnd = nullptr;
    CScopeDisplayView* m_pView = nullptr;
    CPostIt* m_pPostIt = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LogFont m_Font;
};

class CPostItMoverWnd : public QWidget {
    Q_OBJECT
public:
    CPostItMoverWnd(CPostIt* note, CScopeDisplayView* view);

    // Moves or sizes the pair of windows, in view pixels; negative sizes become 0.
    void MoveTo(int x, int y);
    void SizeTo(int width, int height);
    bool IsDragging() const { return m_bDragging; }

    CPostItTextWnd* m_pTextWnd = nullptr;
    CScopeDisplayView* m_pView = nullptr;
    CPostIt* m_pPostIt = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The right button's press has shown the note's menu; the view's own stays closed.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text window takes the mover's rectangle, directly below it, shown and repainted.
    void BringTextWindowAlong();

    enum { kNoGrab = -999 };
    QPoint m_ptGrab{kNoGrab, kNoGrab};
    bool m_bDragging = false;
};

class CPostIt : public DisplayNote {
public:
    CPostIt() = default;
    ~CPostIt() override;
    CPostIt(const CPostIt&) = delete;
    CPostIt& operator=(const CPostIt&) = delete;

    // Creates the text window (shown) and the mover (hidden until first moved or sized) at that view
    // rectangle with that id, the text window directly below the mover, on the system's default font.
    void Create(CScopeDisplayView* view, int x, int y, int width, int height, int id);
    void SetText(const QString& text);
    void SetBackColor(COLORREF colour);
    void SetTextColor(COLORREF colour);
    // The current font is the creation font scaled from the picture to the view's client.
    void SetCreationFont(const LogFont& font);
    // Brings the text window and then the mover to the top.
    void Raise();

    QRect ImageRect() const override;
    QImage RenderAtImageScale() const override;
    void OnViewResized(const QSize& client) override;

    // The picture's size, from the view; empty before there is one.
    QSize ImageSize() const;
    QRect ViewRect() const { return {m_ptView, m_sizeView}; }

    QPointer<CPostItTextWnd> m_pTextWnd;
    QPointer<CPostItMoverWnd> m_pMoverWnd;
    QString m_strText;
    COLORREF m_crBackColor = RGB(255, 255, 0);
    COLORREF m_crTextColor = 0;
    QSize m_sizeView{250, 10};
    QSize m_sizeImage{250, 10};
    QPoint m_ptView{120, 0};
    QPoint m_ptImage{120, 0};
    LogFont m_CreationFont;
    CScopeDisplayView* m_pView = nullptr;
};

// The note the user moved last, for the idle processing; null once the note is gone.
void SetMovedPostIt(CPostIt* note);
CPostIt* MovedPostIt();
// The idle processing's part: brings the moved note's windows to the top and repaints them once.
void RaiseMovedPostIt();
// The note's "PostIt" menu (Edit greyed, Delete, Properties), registered once as menu 202.
void RegisterPostItMenu();
