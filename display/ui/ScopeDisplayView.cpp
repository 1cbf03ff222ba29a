// The display image view.
#include "display/ui/ScopeDisplayView.h"

#include "display/DibImage.h"
#include "display/DisplayRules.h"
#include "display/ui/DisplayNote.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "framework/AppMessage.h"
#include "framework/Clock.h"
#include "framework/Menu.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/CommandActions.h"
#include "framework/ui/MdiChildFrame.h"
#include "framework/ui/MdiMainWindow.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/CommandToolBar.h"
#include "shell/ui/MainFrame.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace {
// Paints the document's working image stretched over the whole client and passes mouse clicks on
// to the instrument or the front panel. A timer asks the document for new pictures: its ticks
// count only while the program-wide auto-refresh flag is TRUE, and each read stops and restarts
// it. Drawing also records the picture's size, which the sizing commands use later. The view owns
// the notes; on screen they show themselves, and only printing draws them here. All display views
// share one toolbar, which goes with the last of them.
const QString kViewSection = QStringLiteral("DisplayView");

// Counts the views now alive, so the last destructor knows that it has to delete the toolbar.
int g_nViews = 0;
// Goes up only, so a view's number is not given out again after it closes.
int g_nViewsCreated = 0;
// Becomes null by itself when the main window deletes the toolbar first, and deleting null then
// does nothing.
QPointer<QToolBar> g_pToolBar;

enum { kPrint, kPrintDirect, kPreview };

CDevice* ActiveDevice() {
    return theApp.GetActiveDevice();
}

// The first window whose title holds "Front Panel", from the top of the window order down.
MdiChildFrame* FindFrontPanelFrame() {
    auto* host = dynamic_cast<MdiMainWindow*>(theApp.GetMainWnd());
    if (!host || !host->MdiArea())
        return nullptr;
    const QList<QMdiSubWindow*> order = host->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    // Qt lists the stacking order from the bottom up, so the walk goes backwards to meet the
    // topmost window first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* frame = dynamic_cast<MdiChildFrame*>(*it);
        // A frame being destroyed can still be in the list and must not be moved or raised.
        if (frame && !frame->IsDestroying() && frame->GetWindowTitle().contains(QLatin1String("Front Panel")))
            return frame;
    }
    return nullptr;
}

WindowMetrics SystemMetrics(const QWidget* w) {
    const QStyle* style = w->style();
    WindowMetrics m;
    m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    // The style has one width for each kind of border, so the horizontal and vertical values are
    // the same.
    m.borderX = m.borderY = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
    m.edgeX = m.edgeY = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    return m;
}
} // namespace

CScopeDisplayView::CScopeDisplayView(QWidget* parent) : QWidget(parent) {
    // Opening a display window halts the refreshing of the others as well, because the flag is
    // shared. A view that gains the focus sets it again.
    g_bDisplayAutoRefresh = FALSE;
    m_nViewNumber = ++g_nViewsCreated;
    ++g_nViews;
    // The picture covers the whole client: nothing is erased under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The view must be able to take the focus by click and by Tab, as focusInEvent switches the
    // refreshing back on.
    setFocusPolicy(Qt::StrongFocus);
    // Move events are needed with no button pressed, so that the hand cursor appears when the
    // pointer only passes over a soft key.
    setMouseTracking(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CScopeDisplayView::OnTimer);

    MapCommand(ID_DISPLAY_AUTOSIZE_FULL, this, &CScopeDisplayView::OnAutoSizeFull);
    MapCommand(ID_AUTOSIZE_FIT_FRONTPANEL, this, &CScopeDisplayView::OnAutoSizeFitFrontPanel);
    MapCommand(ID_DISPLAY_AUTOSIZE_FULL_FRONTPANEL, this, &CScopeDisplayView::OnAutoSizeFullFrontPanel);
    MapUpdate(ID_DISPLAY_AUTOSIZE_FULL_FRONTPANEL, [](CommandState& state) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen the width counts as 0.
        UpdateFullAndFrontPanelCommand(state, ActiveDevice()->ModelFamily, ActiveDevice()->Model,
                                       screen ? screen->geometry().width() : 0);
    });
    MapCommand(ID_FILE_PRINT, this, &CScopeDisplayView::OnFilePrint);
    MapCommand(ID_FILE_PRINT_DIRECT, this, &CScopeDisplayView::OnFilePrintDirect);
    MapCommand(ID_FILE_PRINT_PREVIEW, this, &CScopeDisplayView::OnFilePrintPreview);
    MapNoteCommands();
    Create();
}

CScopeDisplayView::~CScopeDisplayView() {
    m_timer.stop();
    // Cleared before the notes are freed, so it does not point to a deleted note while they go.
    m_pCurrentNote = nullptr;
    // The notes' windows are children of this view, so the notes are freed here, last one first,
    // before QWidget's destructor deletes the remaining children.
    while (!m_Notes.empty())
        m_Notes.pop_back();
    if (--g_nViews == 0)
        delete g_pToolBar.data();
}

void CScopeDisplayView::Create() {
    // The first view with a CMainFrame behind it makes the toolbar, and later views find it there.
    // With another main window there is none.
    if (!g_pToolBar) {
        if (auto* main = dynamic_cast<CMainFrame*>(theApp.GetMainWnd())) {
            g_pToolBar =
                MakeCommandToolBar(QStringLiteral("Display"), IDR_DISPLAY,
                                   {ID_FILE_SAVE_AS, 0, ID_DISPLAY_WHITE_BACKGROUND, ID_DISPLAY_AUTOSIZE_FULL,
                                    ID_AUTOSIZE_FIT_FRONTPANEL, ID_FILE_PRINT_DIRECT, ID_DISPLAY_ANNOTATE},
                                   main);
            g_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
            g_pToolBar->setMovable(true);
            main->DockBesideMainToolBar(g_pToolBar);
            g_pToolBar->show();
        }
    }
    // The most recently created view takes this place, whether or not it made the toolbar.
    theApp.m_pDisplayView = this;
}

QToolBar* CScopeDisplayView::SharedToolBar() {
    return g_pToolBar.data();
}

int CScopeDisplayView::ViewCount() {
    return g_nViews;
}

int CScopeDisplayView::ViewsCreated() {
    return g_nViewsCreated;
}

CScopeDisplayDoc* CScopeDisplayView::GetDocument() const {
    // Null when there is no document or it is of another type; the callers here test for it.
    return dynamic_cast<CScopeDisplayDoc*>(View::GetDocument());
}

void CScopeDisplayView::OnInitialUpdate() {
    // Starts from the client size that resizeEvent stored last, or 320 by 240 the first time.
    SizeFrameToClient(Profile::GetInt(kViewSection, QStringLiteral("XSize"), 320),
                      Profile::GetInt(kViewSection, QStringLiteral("YSize"), 240));
    View::OnInitialUpdate();
}

// The pointers are borrowed: they hold as long as the view keeps its notes, so callers should not
// store them.
std::vector<const DisplayNote*> CScopeDisplayView::Notes() const {
    std::vector<const DisplayNote*> notes;
    for (const auto& n : m_Notes)
        notes.push_back(n.get());
    return notes;
}

BOOL CScopeDisplayView::AddNote(std::unique_ptr<DisplayNote> note) {
    // The view takes the note over in any case: when it is refused, the note is destroyed with the
    // parameter.
    if (!note || m_Notes.size() >= size_t(kMaxNotes))
        return FALSE;
    m_Notes.push_back(std::move(note));
    return TRUE;
}

// ---- Drawing -------------------------------------------------------------------------------------

void CScopeDisplayView::Draw(QPainter& painter, const QRect& target, bool printing) {
    CScopeDisplayDoc* doc = GetDocument();
    CDibImage dib;
    // The picture is loaded from the document at each drawing, so a changed working image needs no
    // more than a repaint.
    if (!doc || !dib.Load(doc->WorkingImage()))
        return;
    // Kept for OnAutoSizeFull and PlaceBesideFrontPanel; both sizes describe the picture last
    // drawn, not the window.
    m_nImageWidth = dib.Width();
    m_nImageHeight = dib.Height();
    if (m_nImageWidth == 0 || m_nImageHeight == 0)
        return;
    // A target with a negative width or height is turned the right way round before it is fitted.
    QRect r = target.normalized();
    if (printing)
        r = PrintedPictureRect(r, m_nImageWidth, m_nImageHeight);
    // Shrinking loses pixel rows and columns. HALFTONE averages them for paper, BLACKONWHITE keeps
    // thin dark traces on a light background, and COLORONCOLOR simply drops them.
    const int mode = printing                                  ? HALFTONE
                     : HasLightBackground(doc->WorkingImage()) ? BLACKONWHITE
                                                               : COLORONCOLOR;
    dib.Paint(&painter, r, QRect(0, 0, m_nImageWidth, m_nImageHeight), mode);
    // On screen the notes are child windows that paint themselves, so drawing them here too would
    // show them twice.
    if (!printing)
        return;
    // The notes at the picture's scale, placed on the page directly: the window on screen keeps its size.
    for (const auto& note : m_Notes) {
        const QRect place = NoteRectOnPage(note->ImageRect(), r, m_nImageWidth, m_nImageHeight);
        painter.drawImage(place, note->RenderAtImageScale());
    }
}

void CScopeDisplayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter, rect(), false);
}

void CScopeDisplayView::OnPrint(QPainter& painter, QPrinter& printer, int page) {
    // The painter's viewport is the whole page area; Draw fits the picture into it.
    m_rcPrint = painter.viewport();
    Draw(painter, m_rcPrint, true);
}

void CScopeDisplayView::Print(int how) {
    WaitCursor wait;
    // Keeps timer ticks from reading a new picture during printing or the preview. It is not put
    // back here: focusInEvent does that when a view gains the focus.
    g_bDisplayAutoRefresh = FALSE;
    CScopeDisplayDoc* doc = GetDocument();
    // The backup and the restore below bracket the printing, so the window ends with the picture
    // it began with as long as the image's byte count is unchanged.
    if (doc)
        doc->BackupWorkingImage();
    if (how == kPreview)
        PrintPreviewView(*this, this);
    else
        PrintView(*this, how == kPrint ? TRUE : FALSE, this);
    if (doc)
        doc->RestoreWorkingImage();
}

void CScopeDisplayView::OnFilePrint() {
    Print(kPrint);
}

void CScopeDisplayView::OnFilePrintDirect() {
    Print(kPrintDirect);
}

void CScopeDisplayView::OnFilePrintPreview() {
    Print(kPreview);
}

// ---- Refreshing ----------------------------------------------------------------------------------

void CScopeDisplayView::RefreshImage() {
    // Stopped during the transfer, so the period counts from the end of one read to the start of
    // the next. With 5000 ms and a read of 2000 ms, reads start about 7000 ms apart.
    if (g_bDisplayAutoRefresh && m_nRefreshPeriod > 0)
        m_timer.stop();
    CScopeDisplayDoc* doc = GetDocument();
    if (doc && doc->ReadNewImage()) {
        update();
        // No mouse event comes with a new picture, so the pointer's position is asked for.
        UpdateCursor(mapFromGlobal(QCursor::pos()));
    }
    // Tested again because the read may have cleared the flag or set the period to 0 after a
    // failure. Restarting without the test would bring the message back on the next tick.
    if (g_bDisplayAutoRefresh && m_nRefreshPeriod > 0)
        m_timer.start(m_nRefreshPeriod);
}

void CScopeDisplayView::OnTimer() {
    // The timer runs on while the flag is FALSE, so refreshing resumes with the first tick after
    // it is set again.
    if (g_bDisplayAutoRefresh)
        RefreshImage();
}

void CScopeDisplayView::StartRefreshTimer(int period) {
    // A period above 0 marks this view as refreshing itself; RefreshImage restarts the timer from
    // it.
    m_nRefreshPeriod = period;
    m_timer.start(period);
}

void CScopeDisplayView::StopRefreshTimer() {
    // Must become 0 too: otherwise a stop during a read could be undone when RefreshImage restarts
    // the timer.
    m_nRefreshPeriod = 0;
    m_timer.stop();
}

void CScopeDisplayView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The flag alone starts nothing: a view whose timer is stopped stays still.
    if (!g_bAutoRefreshSuspended)
        g_bDisplayAutoRefresh = TRUE;
}

// ---- Sizing --------------------------------------------------------------------------------------

void CScopeDisplayView::SizeFrameToClient(int width, int height) {
    auto* frame = dynamic_cast<MdiChildFrame*>(GetParentFrame());
    if (!frame)
        return;
    // The frame's own parts (caption, borders) around the view; the view has no edge of its own.
    frame->ensurePolished();
    const QMargins m = frame->contentsMargins();
    QSize around(m.left() + m.right(), m.top() + m.bottom());
    // A visible frame is measured instead of asking for its margins. With a frame of 660 by 520
    // around a view of 640 by 480, 20 by 40 is added, so a client of 800 by 600 needs a frame of
    // 820 by 640.
    if (frame->isVisible() && size().isValid())
        around = frame->size() - size();
    frame->resize(QSize(width, height) + around);
}

void CScopeDisplayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize s = size();
    // An empty size, as a collapsed window can have, is not stored, or the next window would open
    // with it.
    if (s.width() > 0 && s.height() > 0) {
        Profile::WriteInt(kViewSection, QStringLiteral("XSize"), s.width());
        Profile::WriteInt(kViewSection, QStringLiteral("YSize"), s.height());
    }
    // The notes keep their place in the picture, so each has to work out its view rectangle again.
    for (const auto& note : m_Notes)
        note->OnViewResized(s);
}

void CScopeDisplayView::OnAutoSizeFull() {
    // Does nothing until a picture has been drawn, as both sizes come from Draw.
    if (m_nImageWidth > 0 && m_nImageHeight > 0)
        SizeFrameToClient(m_nImageWidth, m_nImageHeight);
}

void CScopeDisplayView::PlaceBesideFrontPanel(bool fullSize) {
    auto* frame = dynamic_cast<MdiChildFrame*>(GetParentFrame());
    if (!frame)
        return;
    // The front panel opens without asking to be aligned: this is the alignment.
    theApp.m_bOfferPanelAlignment = 0;
    theApp.ExecuteCommand(ID_FILE_NEW_FRONT_PANEL);
    theApp.m_bOfferPanelAlignment = 1;
    QvSleep(100);
    const CDevice* device = ActiveDevice();
    // The front panel command has run by now, but without a responding instrument neither window
    // is sized or moved.
    if (device->Alive != 1)
        return;
    int clientWidth;
    if (fullSize) {
        SizeFrameToClient(m_nImageWidth, m_nImageHeight);
        // The frame takes the picture's size, while the places are worked out from a fixed width
        // for the family, 800 or 640.
        clientWidth = device->ModelFamily == FAMILY_KIVO ? 800 : 640;
    } else {
        const QSize client = FitFrontPanelClientSize(device->ModelFamily);
        SizeFrameToClient(client.width(), client.height());
        clientWidth = client.width();
    }
    const SideBySide places = SideBySidePositions(clientWidth, SystemMetrics(frame));
    frame->move(places.display);
    frame->show();
    frame->raise();
    // Raised after the display, so the front panel ends on top. When no such window is found, the
    // display alone has been placed.
    if (MdiChildFrame* panel = FindFrontPanelFrame()) {
        panel->move(places.frontPanel);
        panel->show();
        panel->raise();
    }
}

void CScopeDisplayView::OnAutoSizeFitFrontPanel() {
    PlaceBesideFrontPanel(false);
}

void CScopeDisplayView::OnAutoSizeFullFrontPanel() {
    PlaceBesideFrontPanel(true);
}

// ---- The mouse -----------------------------------------------------------------------------------

void CScopeDisplayView::SendTouch(const char* event, const QPoint& pos) {
    // The view's size goes along with the position because the picture is stretched to the client
    // and a pixel alone does not say which part of the screen was hit.
    const TouchPoint p = TouchPointOf(pos.x(), pos.y(), width(), height());
    ActiveDevice()->WriteString("$$SY_XY %s,%f,%f", event, p.fx, p.fy);
}

void CScopeDisplayView::UpdateCursor(const QPoint& pos) {
    // A negative key means that the point lies on no soft key. With the front panel closed the
    // cursor stays plain even over a key.
    if (theApp.m_bFrontPanelOpen && SoftKeyFromPoint(pos.x(), pos.y(), width(), height()) >= 0)
        setCursor(theApp.m_hHandCursor);
    else
        unsetCursor();
}

void CScopeDisplayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // This family takes the touch itself at any point, so the soft key areas are not looked at.
    if (ActiveDevice()->ModelFamily == FAMILY_KIVO) {
        SendTouch("LBUTTONDOWN", pos);
        return;
    }
    const int key = SoftKeyFromPoint(pos.x(), pos.y(), width(), height());
    // Posted rather than sent, so this handler finishes before the main window deals with the key.
    if (key >= 0 && theApp.GetMainWnd())
        PostAppMessage(theApp.GetMainWnd()->Widget(), WM_APP, key, 1);
    QWidget::mousePressEvent(event);
}

void CScopeDisplayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release must reach the instrument before the refresh below, so that the new picture can
    // show its effect.
    if (ActiveDevice()->ModelFamily == FAMILY_KIVO)
        SendTouch("LBUTTONUP", event->position().toPoint());
    RefreshImage();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so for the
// other families that press posts no key. The release that follows still refreshes the picture.
void CScopeDisplayView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    if (ActiveDevice()->ModelFamily == FAMILY_KIVO)
        SendTouch("LBUTTONDBLCLKE", event->position().toPoint());
    else
        UpdateCursor(event->position().toPoint());
}

void CScopeDisplayView::mouseMoveEvent(QMouseEvent* event) {
    // With tracking on, this also runs while no button is pressed.
    if (ActiveDevice()->ModelFamily != FAMILY_KIVO)
        UpdateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CScopeDisplayView::contextMenuEvent(QContextMenuEvent* event) {
    const QList<MenuEntry>* bar = Menus::Find(IDR_DISPLAY);
    QList<MenuEntry> popups;
    if (bar) {
        for (const MenuEntry& e : *bar) {
            if (e.IsPopup())
                popups << e;
        }
    }
    // The menu is the fourth popup of the display's menu bar. Plain entries are not counted, and
    // with fewer than four popups nothing opens.
    if (popups.size() < 4)
        return;
    QMenu* menu = BuildCommandMenu(popups[3].text, popups[3].items, window());
    // popup returns at once, so the menu has to outlive this function and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
