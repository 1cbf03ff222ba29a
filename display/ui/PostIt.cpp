// Notes on the display picture: the note, its text window and its mover window.
#include "display/ui/PostIt.h"

#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/Menu.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Keeps a note in two coordinate systems, the screen image's and the view's, and shows it through
// two stacked child windows of the view. The lower one paints the text; the upper one paints
// nothing, takes the mouse and pulls the lower one along when it moves or resizes. A drag writes
// the new place back in image coordinates, while a resized view recomputes place, size and font
// from the image values. This pointer remembers the note last released by the left button until it
// is raised or deleted; it clears itself when the window is destroyed.
QPointer<CPostItMoverWnd> g_pMovedPostIt;

// The factor from one length to another, such as 400 / 800 = 0.5. An unknown length, zero or
// below, gives 1.0 and so leaves the font unscaled.
double Scale(int to, int from) {
    return from > 0 ? double(to) / from : 1.0;
}
} // namespace

QFont FontOf(const LogFont& f) {
    QFont font;
    if (!f.faceName.isEmpty())
        font.setFamily(f.faceName);
    // The sign of the height is dropped, so both forms count as a pixel size. Height 0 keeps the
    // default size of QFont.
    if (f.height != 0)
        font.setPixelSize(std::max(1, std::abs(f.height)));
    if (f.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(f.weight, 1, 1000)));
    font.setItalic(f.italic != 0);
    return font;
}

// The height is stored as a negative number of pixels. A font sized in points is converted with
// dpiY: 12 points at 96 dpi give 12 * 96 / 72 = 16, stored as -16. FontOf turns that back into 16
// pixels.
LogFont LogFontOf(const QFont& f, int dpiY) {
    LogFont lf;
    lf.faceName = f.family();
    if (f.pixelSize() > 0)
        lf.height = -f.pixelSize();
    else
        lf.height = -MulDiv(int(std::lround(f.pointSizeF())), dpiY, 72);
    lf.weight = int(f.weight());
    lf.italic = f.italic() ? 1 : 0;
    return lf;
}

// Must split lines and take the line height just as DrawNote does, or the box would not fit the
// text drawn in it.
QSize MeasureNoteText(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QList<int> widths;
    for (const QString& line : NoteLines(text))
        widths << metrics.horizontalAdvance(line);
    return NoteBoxSize(widths, metrics.height());
}

// The size bounds only the background; the text is not clipped to it.
void DrawNote(QPainter& painter, const QSize& size, const QString& text, const QFont& font,
              const QColor& back, const QColor& textColour) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), back);
    painter.setFont(font);
    painter.setPen(textColour);
    const QFontMetrics metrics(font);
    int y = 1;
    for (const QString& line : NoteLines(text)) {
        // drawText takes the baseline, not the top, so the ascent is added. With ascent 11 and
        // height 14 the first two baselines are at 12 and 26.
        painter.drawText(QPoint(1, y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter.restore();
}

// ---- The text window -----------------------------------------------------------------------------

CPostItTextWnd::CPostItTextWnd(CPostIt* note, CScopeDisplayView* view)
    : QWidget(view), m_pView(view), m_pPostIt(note) {
    // Qt does not clear the background before painting, so paintEvent has to cover the whole
    // window.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The font comes by value, so zeroing these fields leaves the caller's copy as it was.
void CPostItTextWnd::SetFont(LogFont font) {
    font.outPrecision = font.clipPrecision = font.quality = font.pitchAndFamily = 0;
    m_Font = font;
    update();
}

// A null font means the creation font, which gives the size at image scale.
QSize CPostItTextWnd::MeasureText(const QString& text, const LogFont* font) const {
    return MeasureNoteText(text, FontOf(font ? *font : m_pPostIt->m_CreationFont));
}

// The creation font draws at image scale, m_Font at the current scale of the view. Text and
// creation font are read from the note, the colours from this window's own copies.
void CPostItTextWnd::Draw(QPainter& painter, bool useCreationFont) const {
    const LogFont& font = useCreationFont ? m_pPostIt->m_CreationFont : m_Font;
    const QString& text = m_pPostIt->m_strText;
    DrawNote(painter, MeasureText(text, &font), text, FontOf(font), ColorFromColorRef(m_crBackColor),
             ColorFromColorRef(m_crTextColor));
}

void CPostItTextWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Whatever the text leaves of the window (while it is being sized) is the note's colour too.
    painter.fillRect(rect(), ColorFromColorRef(m_crBackColor));
    Draw(painter, false);
}

// ---- The mover window ----------------------------------------------------------------------------

CPostItMoverWnd::CPostItMoverWnd(CPostIt* note, CScopeDisplayView* view)
    : QWidget(view), m_pView(view), m_pPostIt(note) {
    // It paints nothing: the text window below shows through.
    setCursor(Qt::SizeAllCursor);
}

// Qt sends no move event when the position stays the same and delays it for a hidden window, so
// the handler is called directly. It can therefore run twice and with a null event, which it must
// never read.
void CPostItMoverWnd::MoveTo(int x, int y) {
    move(x, y);
    show();
    moveEvent(nullptr);
}

void CPostItMoverWnd::SizeTo(int width, int height) {
    resize(std::max(0, width), std::max(0, height));
    show();
    resizeEvent(nullptr);
}

void CPostItMoverWnd::moveEvent(QMoveEvent*) {
    if (!m_pTextWnd)
        return;
    BringTextWindowAlong();
    m_pPostIt->m_ptView = pos();
    // Only a drag changes the image position. Moves that follow a resized view leave it alone, so
    // rounding errors do not build up over repeated resizing.
    if (m_bDragging) {
        const QSize image = m_pPostIt->ImageSize();
        if (!image.isEmpty())
            m_pPostIt->m_ptImage = ScalePoint(pos(), image, m_pView->size());
    }
}

// Records the view size only; the size in image coordinates stays as it is.
void CPostItMoverWnd::resizeEvent(QResizeEvent*) {
    if (!m_pTextWnd)
        return;
    BringTextWindowAlong();
    m_pPostIt->m_sizeView = size();
}

// The mover must stay above the text window, or the text window would get the mouse instead.
void CPostItMoverWnd::BringTextWindowAlong() {
    m_pTextWnd->setGeometry(geometry());
    m_pTextWnd->stackUnder(this);
    m_pTextWnd->show();
    m_pTextWnd->update();
}

void CPostItMoverWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt keeps the mouse on this window until the release.
        m_ptGrab = event->position().toPoint();
        m_bDragging = true;
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The menu's commands carry no note, so the clicked one is made current before the menu
        // opens.
        m_pView->SetCurrentNote(m_pPostIt);
        RegisterPostItMenu();
        const QList<MenuEntry>* menu = Menus::Find(IDR_POSTIT);
        if (!menu || menu->isEmpty())
            return;
        QMenu* popup = BuildCommandMenu(menu->first().text, menu->first().items, window());
        // popup returns at once, so the menu has to outlive this method and deletes itself on
        // closing.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        // Edit stays greyed in this menu (a double click edits); connected after the update pass.
        QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
            for (QAction* action : popup->actions()) {
                if (CommandIdOf(action) == ID_POSTIT_EDIT)
                    action->setEnabled(false);
            }
        });
        popup->popup(event->globalPosition().toPoint());
    }
}

// Accepting the event keeps it from going on to the view, since the right press has already opened
// the menu.
void CPostItMoverWnd::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void CPostItMoverWnd::mouseMoveEvent(QMouseEvent* event) {
    if (m_ptGrab.x() == kNoGrab)
        return;
    // With the window at x 100, grabbed at 10 and the mouse now at 25 within it, the wanted x is
    // 115. The grabbed point thus stays under the mouse until the clamp holds the window back.
    const QPoint wanted = pos() + event->position().toPoint() - m_ptGrab;
    const QPoint place = ClampToClient(wanted, size(), m_pView->size());
    move(place);
    moveEvent(nullptr);
}

void CPostItMoverWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Ends the drag for mouseMoveEvent, which tests x against kNoGrab. A click without movement
    // also raises the note and makes it the moved one.
    m_ptGrab = QPoint(kNoGrab, kNoGrab);
    m_bDragging = false;
    m_pPostIt->Raise();
    SetMovedPostIt(m_pPostIt);
}

// Does not set the grab point, so the second press of a double click starts no drag.
void CPostItMoverWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pView->SetCurrentNote(m_pPostIt);
    m_pView->OnPostItEdit();
}

// ---- The note ------------------------------------------------------------------------------------

CPostIt::~CPostIt() {
    if (g_pMovedPostIt && g_pMovedPostIt == m_pMoverWnd)
        g_pMovedPostIt = nullptr;
    delete m_pMoverWnd.data();
    delete m_pTextWnd.data();
}

// Both windows get the same id and geometry and are then linked to each other. Only the text
// window is shown here; the mover appears with its first MoveTo or SizeTo. Colours and fonts set
// on the note earlier are not passed to the new text window, so the setters have to be called
// after this.
void CPostIt::Create(CScopeDisplayView* view, int x, int y, int width, int height, int id) {
    m_pView = view;
    auto* text = new CPostItTextWnd(this, view);
    auto* mover = new CPostItMoverWnd(this, view);
    text->setObjectName(QString::number(id));
    mover->setObjectName(QString::number(id));
    text->setGeometry(x, y, width, height);
    mover->setGeometry(x, y, width, height);
    text->m_pMoverWnd = mover;
    mover->m_pTextWnd = text;
    text->SetFont(LogFont());
    text->show();
    text->stackUnder(mover);
    m_pTextWnd = text;
    m_pMoverWnd = mover;
}

// Does not resize the windows; a longer text needs a new size from the caller.
void CPostIt::SetText(const QString& text) {
    m_strText = text;
    if (m_pTextWnd) {
        m_pTextWnd->setWindowTitle(text);
        m_pTextWnd->update();
    }
}

void CPostIt::SetBackColor(COLORREF colour) {
    m_crBackColor = colour;
    if (m_pTextWnd) {
        m_pTextWnd->m_crBackColor = colour;
        m_pTextWnd->update();
    }
}

void CPostIt::SetTextColor(COLORREF colour) {
    m_crTextColor = colour;
    if (m_pTextWnd) {
        m_pTextWnd->m_crTextColor = colour;
        m_pTextWnd->update();
    }
}

// Stores the font at image scale and gives the text window a copy scaled to the view. Without a
// known image both factors are 1.0.
void CPostIt::SetCreationFont(const LogFont& font) {
    m_CreationFont = font;
    if (!m_pTextWnd)
        return;
    const QSize image = ImageSize();
    const QSize client = m_pView->size();
    m_pTextWnd->SetFont(
        ScaledFont(font, Scale(client.width(), image.width()), Scale(client.height(), image.height())));
}

// The order matters: the mover is raised last and so ends up above its text window.
void CPostIt::Raise() {
    if (m_pTextWnd)
        m_pTextWnd->raise();
    if (m_pMoverWnd)
        m_pMoverWnd->raise();
}

QRect CPostIt::ImageRect() const {
    return {m_ptImage, m_sizeImage};
}

// Uses the image size and the creation font, so the result does not depend on how large the view
// is.
QImage CPostIt::RenderAtImageScale() const {
    QImage image(m_sizeImage, QImage::Format_RGB32);
    const QColor back = ColorFromColorRef(m_crBackColor);
    image.fill(back);
    QPainter painter(&image);
    DrawNote(painter, m_sizeImage, m_strText, FontOf(m_CreationFont), back, ColorFromColorRef(m_crTextColor));
    return image;
}

// Starts from the stored image values each time, not from the current windows. Setting the same
// creation font again is what rescales the text. An empty view or image leaves the note as it was.
void CPostIt::OnViewResized(const QSize& client) {
    const QSize image = ImageSize();
    if (!m_pTextWnd || !m_pMoverWnd || image.isEmpty() || client.isEmpty())
        return;
    const QSize size = ScaleSize(m_sizeImage, client, image);
    const QPoint place = ScalePoint(m_ptImage, client, image);
    SetCreationFont(m_CreationFont);
    m_pMoverWnd->MoveTo(place.x(), place.y());
    m_pMoverWnd->SizeTo(size.width(), size.height());
}

// The view's own image size comes first, then that of the document's working image. Without either
// the result is an empty size, which callers test for.
QSize CPostIt::ImageSize() const {
    if (!m_pView)
        return {};
    if (m_pView->m_nImageWidth > 0 && m_pView->m_nImageHeight > 0)
        return {m_pView->m_nImageWidth, m_pView->m_nImageHeight};
    const CScopeDisplayDoc* doc = m_pView->GetDocument();
    if (!doc || doc->WorkingImage().IsEmpty())
        return {};
    const ScreenImageLayout& layout = doc->WorkingImage().Layout();
    // The stored height can be negative, as in bitmaps whose rows run from the top, so its sign is
    // dropped.
    return {layout.width, std::abs(layout.height)};
}

// ---- Shared --------------------------------------------------------------------------------------

void SetMovedPostIt(CPostIt* note) {
    g_pMovedPostIt = note ? note->m_pMoverWnd : nullptr;
}

CPostIt* MovedPostIt() {
    return g_pMovedPostIt ? g_pMovedPostIt->m_pPostIt : nullptr;
}

// Works once per move: the pointer is cleared afterwards, so another call does nothing until a
// note is released again.
void RaiseMovedPostIt() {
    CPostIt* note = MovedPostIt();
    if (!note)
        return;
    note->Raise();
    if (note->m_pTextWnd)
        note->m_pTextWnd->update();
    g_pMovedPostIt = nullptr;
}

// Registers the menu at the first call; later calls find it and return.
void RegisterPostItMenu() {
    if (Menus::Find(IDR_POSTIT))
        return;
    Menus::Register(IDR_POSTIT, {MenuEntry("PostIt", {{"&Edit", ID_POSTIT_EDIT},
                                                      {"&Delete", ID_POSTIT_DELETE},
                                                      {"&Properties", ID_POSTIT_PROPERTIES}})});
}
