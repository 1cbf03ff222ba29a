// CScopeDisplayView: the view of the display image window. It paints the document's working image
// stretched over its client area, keeps the window's auto-refresh timer, passes presses on the picture to
// the instrument (touches on the Kivo platform, soft keys through the main window's relay elsewhere),
// prints and previews the picture with its notes, sizes its frame to the picture or beside the front
// panel, and holds the notes placed on the picture. All display views share one toolbar, made with the
// first and removed with the last.
//
// The timer reads only while the program-wide flag g_bDisplayAutoRefresh is set: the view's focus sets
// it (unless a new window is opening), and whatever starts other instrument work clears it, which pauses
// every display until one gets the focus again.
#pragma once

#include "framework/View.h"
#include "framework/ui/ViewPrinting.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class CPostIt;
class CScopeDisplayDoc;
class DisplayNote;
class QToolBar;

class CScopeDisplayView : public QWidget, public View, public PrintableView {
    Q_OBJECT
public:
    enum { kMaxNotes = 20 };

    explicit CScopeDisplayView(QWidget* parent = nullptr);
    ~CScopeDisplayView() override;

    CScopeDisplayDoc* GetDocument() const;

    // Sizes the frame to the profile's client size (DisplayView/XSize x YSize).
    void OnInitialUpdate() override;

    // Reads a new image and shows it, with the timer stopped while it reads.
    void RefreshImage();
    // Sizes the frame so that the view's client is width x height.
    void SizeFrameToClient(int width, int height);
    // Command 32823: the display and the front panel side by side.
    void OnAutoSizeFitFrontPanel();
    void OnAutoSizeFull();
    void OnAutoSizeFullFrontPanel();

    // The auto-refresh timer: started with a period (ms), or stopped with the period back at 0.
    void StartRefreshTimer(int period);
    void StopRefreshTimer();
    bool IsRefreshTimerActive() const { return m_timer.isActive(); }

    // The notes on the picture, in the order they were placed; the view owns them.
    std::vector<const DisplayNote*> Notes() const;
    // FALSE when the view holds kMaxNotes already (the note is then dropped).
    BOOL AddNote(std::unique_ptr<DisplayNote> note);
    // Takes the note out of the list and deletes it; nothing when the view does not hold it.
    void RemoveNote(const DisplayNote* note);

    // The note commands: Annotate (32899), Edit and Properties (32901, 32907) and Delete (32903) of the
    // current note, the one whose menu was opened or that was double-clicked last (none: nothing).
    void OnDisplayAnnotate();
    void OnPostItEdit();
    void OnPostItDelete();
    void SetCurrentNote(CPostIt* note) { m_pCurrentNote = note; }
    CPostIt* CurrentNote() const { return m_pCurrentNote; }

    // Draws the picture into target: on screen stretched over it, printed with its shape kept and the
    // notes on it.
    void Draw(QPainter& painter, const QRect& target, bool printing);
    void OnPrint(QPainter& painter, QPrinter& printer, int page) override;
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // The shared toolbar of the display views; null while no display view exists.
    static QToolBar* SharedToolBar();
    // Display views that exist, and that were ever made.
    static int ViewCount();
    static int ViewsCreated();

    // Auto-refresh period in ms; 0 when the window does not refresh itself.
    int m_nRefreshPeriod = 0;
    // Pixels of the working image at the last paint; 0 before the first.
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    // The page's drawing rectangle of the page printed last.
    QRect m_rcPrint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The shared toolbar is made by the first view, on the main frame.
    void Create();
    void OnTimer();
    // Opens a front panel and places the display and the panel side by side: the display sized to fit
    // beside it, or (fullSize) to the picture.
    void PlaceBesideFrontPanel(bool fullSize);
    // Sends a touch of the Kivo platform's instruments at pos.
    void SendTouch(const char* event, const QPoint& pos);
    // The hand over a soft key while a front panel is open.
    void UpdateCursor(const QPoint& pos);
    void Print(int how);
    void MapNoteCommands();

    QTimer m_timer;
    std::vector<std::unique_ptr<DisplayNote>> m_Notes;
    CPostIt* m_pCurrentNote = nullptr;
    // The display views made so far, this one included (the notes' window ids count them).
    int m_nViewNumber = 0;
};
