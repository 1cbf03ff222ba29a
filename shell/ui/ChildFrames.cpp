// The child frames.
#include "shell/ui/ChildFrames.h"

#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "shell/ui/Pictures.h"

#include <QLayout>
#include <QMdiArea>
#include <QSplitter>

namespace {
// One factory shared by all terminal frames. It has to be set before a terminal frame is created,
// because OnCreateClient fails while it is empty.
DocTemplate::ViewFactory g_outputViewFactory;

// A null template or a missing icon leaves the frame with the icon it already has.
void SetKindIcon(MdiChildFrame* frame, const DocTemplate* tmpl) {
    if (!tmpl)
        return;
    const QIcon icon = LoadIconResource(tmpl->GetResourceId());
    if (!icon.isNull())
        frame->setWindowIcon(icon);
}
} // namespace

// ---- CChildFrame ----------------------------------------------------------------------------------

CChildFrame::CChildFrame() {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

BOOL CChildFrame::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    if (!MdiChildFrame::Create(doc, tmpl, host))
        return FALSE;
    // Set only once the base class has created the frame; a failed creation returns before this.
    SetKindIcon(this, tmpl);
    return TRUE;
}

// ---- CChildFrame2 ---------------------------------------------------------------------------------

CChildFrame2::CChildFrame2() {
    // setWindowFlags replaces the whole set, so each wanted part of the title bar is named here.
    // The maximise button is absent because its hint is not listed.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

BOOL CChildFrame2::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    if (!MdiChildFrame::Create(doc, tmpl, host))
        return FALSE;
    // The frame follows its panel's size and cannot be resized by hand.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetKindIcon(this, tmpl);
    return TRUE;
}

// ---- CQuorvexChildFrm -----------------------------------------------------------------------------

CQuorvexChildFrm::CQuorvexChildFrm() {
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    // A placeholder size; ActivateFrame gives the strip its real place.
    setGeometry(0, 0, 1, 1);
}

BOOL CQuorvexChildFrm::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    if (!MdiChildFrame::Create(doc, tmpl, host))
        return FALSE;
    SetKindIcon(this, tmpl);
    return TRUE;
}

void CQuorvexChildFrm::ActivateFrame(int showCommand) {
    if (IsDestroying())
        return;
    if (QMdiArea* area = mdiArea()) {
        // The main window's area for windows, less nothing: the strip runs its full height.
        const QSize client = area->viewport()->size();
        // Back to the normal state first, since the geometry set below is meant for a normal
        // window.
        if (isMaximized() || isMinimized())
            showNormal();
        // Computed anew at each activation, so the strip follows the main window's size: an area
        // of 1200 x 800 gives 300 x 800.
        setGeometry(0, 0, client.width() / 4, client.height());
    }
    MdiChildFrame::ActivateFrame(showCommand);
}

// ---- CTerminalChildFrm ----------------------------------------------------------------------------

void CTerminalChildFrm::SetOutputViewFactory(DocTemplate::ViewFactory factory) {
    g_outputViewFactory = std::move(factory);
}

CTerminalChildFrm::CTerminalChildFrm() = default;

BOOL CTerminalChildFrm::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    if (!MdiChildFrame::Create(doc, tmpl, host))
        return FALSE;
    SetKindIcon(this, tmpl);
    return TRUE;
}

// Builds both panes before anything is attached to the document, so a failure can be undone here
// without detaching a view.
BOOL CTerminalChildFrm::OnCreateClient(Document* doc, DocTemplate* tmpl) {
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    View* input = tmpl ? tmpl->CreateView(splitter) : nullptr;
    View* output = g_outputViewFactory ? g_outputViewFactory(splitter) : nullptr;
    auto* inputWidget = dynamic_cast<QWidget*>(input);
    auto* outputWidget = dynamic_cast<QWidget*>(output);
    // The casts also give null for a view that was not created, so this one test covers a missing
    // template, a missing factory and a view that is no widget.
    if (!inputWidget || !outputWidget) {
        // Views that are not widgets are not children of the splitter: they go by themselves.
        if (!inputWidget)
            delete input;
        if (!outputWidget)
            delete output;
        // Takes along a pane that was already created as its child.
        delete splitter;
        return FALSE;
    }
    splitter->addWidget(inputWidget);
    splitter->addWidget(outputWidget);
    // With factors 0 and 1, extra height goes to the output pane when the frame grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    inputWidget->resize(kPaneWidth, kPaneHeight);
    outputWidget->resize(kPaneWidth, kPaneHeight);
    setWidget(splitter);
    m_splitter = splitter;
    AttachView(input, doc);
    AttachView(output, doc);
    return TRUE;
}

void CTerminalChildFrm::showEvent(QShowEvent* event) {
    MdiChildFrame::showEvent(event);
    // Done at the first showing only, so a later one keeps the division the user has set.
    if (!m_sized && m_splitter) {
        // The splitter lays its panes out once it has a size of its own: the input pane starts 80 high.
        m_sized = true;
        const int total = m_splitter->height() - m_splitter->handleWidth();
        // With 400 pixels to share, the input gets 80 and the output 320. In a very low frame the
        // output still asks for 80.
        m_splitter->setSizes({int(kPaneHeight), qMax(int(kPaneHeight), total - int(kPaneHeight))});
    }
}
