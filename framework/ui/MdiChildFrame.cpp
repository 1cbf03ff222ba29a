// Child frames: their views, activation and closing.
#include "framework/ui/MdiChildFrame.h"

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/View.h"
#include "framework/ui/MdiMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

// Keeps the views of one document in a sub-window, from creation to closing. Create makes the
// client, AttachView ties each view to frame and document, and focus changes then pick the active
// view. Closing can start at the window (closeEvent) or at DestroyFrame; m_destroying and
// m_inCloseEvent keep the two from repeating each other's work. Views are held as ViewRefs, so one
// deleted early simply drops out.
MdiChildFrame::MdiChildFrame() {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(qApp, &QApplication::focusChanged, this, &MdiChildFrame::FocusChanged);
}

MdiChildFrame::~MdiChildFrame() {
    // The views go with this widget; they leave their document first, while both still exist.
    DetachViews();
}

BOOL MdiChildFrame::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    // The client is made before the frame joins the area, so a failure leaves no empty sub-window
    // there.
    if (!host || !OnCreateClient(doc, tmpl))
        return FALSE;
    host->MdiArea()->addSubWindow(this);
    hide();
    return TRUE;
}

BOOL MdiChildFrame::OnCreateClient(Document* doc, DocTemplate* tmpl) {
    View* view = tmpl ? tmpl->CreateView(this) : nullptr;
    // View is not a QWidget itself, so this casts across to the widget half of the object. A view
    // without one cannot fill the frame and is deleted.
    auto* w = dynamic_cast<QWidget*>(view);
    if (!w) {
        delete view;
        return FALSE;
    }
    setWidget(w);
    AttachView(view, doc);
    return TRUE;
}

void MdiChildFrame::AttachView(View* view, Document* doc) {
    // A repeated attach is ignored, so the view is not added to the document a second time.
    if (!view || FrameViews().contains(view))
        return;
    m_views.append(view);
    view->SetParentFrame(this);
    if (doc)
        doc->AddView(view);
    // The first view attached is active until the focus says otherwise.
    if (!m_pActiveView)
        m_pActiveView = view;
}

View* MdiChildFrame::GetActiveView() const {
    return m_destroying ? nullptr : m_pActiveView.get();
}

void MdiChildFrame::SetActiveView(View* view) {
    if (FrameViews().contains(view))
        m_pActiveView = view;
}

QList<View*> MdiChildFrame::FrameViews() const {
    QList<View*> views;
    for (const ViewRef<View>& v : m_views) {
        if (v)
            views << v.get();
    }
    return views;
}

void MdiChildFrame::ActivateFrame(int showCommand) {
    if (m_destroying)
        return;
    switch (showCommand) {
    case SW_SHOWNORMAL:
        showNormal();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    default:
        show();
        break;
    }
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    raise();
    if (auto* w = dynamic_cast<QWidget*>(m_pActiveView.get()))
        w->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void MdiChildFrame::SetWindowTitle(const QString& title) {
    setWindowTitle(title);
}

QString MdiChildFrame::GetWindowTitle() const {
    return windowTitle();
}

void MdiChildFrame::DestroyFrame() {
    if (m_destroying)
        return;
    // Set before close(), so that closeEvent skips its questions to the document.
    m_destroying = true;
    DetachViews();
    // When called during closeEvent, the close is already under way and must not be started again.
    if (!m_inCloseEvent)
        close();
}

void MdiChildFrame::closeEvent(QCloseEvent* event) {
    if (!m_destroying) {
        const QList<View*> views = FrameViews();
        Document* doc = views.isEmpty() ? nullptr : views.first()->GetDocument();
        // If the document has two frames, closing one asks nothing and only detaches that frame's
        // views.
        if (doc && doc->Frames().size() <= 1) {
            // The document's last frame: the document decides, and goes with it.
            if (!doc->CanCloseFrame(this)) {
                event->ignore();
                return;
            }
            m_inCloseEvent = true;
            doc->OnCloseDocument();
            m_inCloseEvent = false;
        }
        // From here on doc is not used, as closing the document may have ended it.
        m_destroying = true;
        DetachViews();
    }
    QMdiSubWindow::closeEvent(event);
}

void MdiChildFrame::DetachViews() {
    for (View* v : FrameViews()) {
        if (Document* d = v->GetDocument())
            d->RemoveView(v);
    }
}

void MdiChildFrame::FocusChanged(QWidget*, QWidget* now) {
    // No widget has the focus when the program loses it; the active view is kept for the return.
    if (!now || m_destroying)
        return;
    for (View* v : FrameViews()) {
        auto* w = dynamic_cast<QWidget*>(v);
        // The focus may sit on a child inside the view, which counts as the view too.
        if (w && (w == now || w->isAncestorOf(now))) {
            m_pActiveView = v;
            return;
        }
    }
}
