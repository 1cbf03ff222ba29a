// The MDI main window.
#include "framework/ui/MdiMainWindow.h"

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Menu.h"
#include "framework/StandardIds.h"
#include "framework/View.h"
#include "framework/ui/CommandActions.h"
#include "framework/ui/MdiChildFrame.h"
#include "resources/Strings.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// Hosts the child frames and keeps menu, title and status panes in step with the active one.
// LoadFrame sets up title, menu and accelerators from one resource id and then calls OnCreate;
// later, each sub-window activation switches the menu to that of the document's template and
// rebuilds the title. Menus, tool bars and shortcuts all run commands through command actions.
// Closing first lets the documents object, and only then closes them and quits.
MdiMainWindow::MdiMainWindow(QWidget* parent) : QMainWindow(parent), m_area(new QMdiArea(this)) {
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MdiMainWindow::SubWindowActivated);
    MapCommand(ID_WINDOW_CASCADE, [this] { m_area->cascadeSubWindows(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { m_area->tileSubWindows(); });
    MapCommand(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });
    MapCommand(ID_NEXT_PANE, [this] { m_area->activateNextSubWindow(); });
    MapCommand(ID_PREV_PANE, [this] { m_area->activatePreviousSubWindow(); });
}

MdiMainWindow::~MdiMainWindow() {
    // The application's pointer is cleared only if it still names this window, so a successor is
    // left in place.
    if (Application* app = Application::Current(); app && app->GetMainWnd() == this)
        app->SetMainWnd(nullptr);
}

FrameWindow* MdiMainWindow::GetActiveFrame() const {
    auto* frame = dynamic_cast<MdiChildFrame*>(m_area->activeSubWindow());
    // A closing frame can remain the active sub-window until the event loop deletes it, so it is
    // treated as no frame.
    return frame && !frame->IsDestroying() ? frame : nullptr;
}

BOOL MdiMainWindow::LoadFrame(int resourceId) {
    m_nIDResource = resourceId;
    // Only the first line of the string is the title.
    m_title = LoadResString(resourceId).section(QLatin1Char('\n'), 0, 0);
    if (m_title.isEmpty())
        m_title = Application::Current() ? Application::Current()->m_appName : QStringLiteral("Quorvex");
    UpdateTitle();
    UseMenu(resourceId);
    if (const QList<Accelerator>* table = Accelerators::Find(resourceId)) {
        for (const Accelerator& a : *table) {
            QAction* action = MakeCommandAction(a.id, QString(), this);
            action->setShortcut(QKeySequence(a.keys));
            action->setShortcutContext(Qt::WindowShortcut);
            // Added to the window itself, with no text, so a shortcut works whether or not a menu
            // shows its command.
            addAction(action);
            m_accelerators << action;
        }
    }
    return OnCreate();
}

void MdiMainWindow::ShowWindow(int showCommand) {
    switch (showCommand) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWNORMAL:
        showNormal();
        break;
    default:
        show();
        break;
    }
}

BOOL MdiMainWindow::IsWindowVisible() const {
    return isVisible();
}

void MdiMainWindow::UpdateWindow() {
    update();
}

BOOL MdiMainWindow::CloseWindow() {
    return close();
}

void MdiMainWindow::SetPaneText(int paneId, const QString& text) {
    // An unknown pane id yields a null label, and the text is dropped.
    if (QLabel* pane = m_panes.value(paneId))
        pane->setText(text);
}

QString MdiMainWindow::GetPaneText(int paneId) const {
    QLabel* pane = m_panes.value(paneId);
    return pane ? pane->text() : QString();
}

void MdiMainWindow::OnIdleUpdate() {
    // Only tool bars need this pass; menus update when they open.
    for (QToolBar* bar : findChildren<QToolBar*>())
        UpdateCommandActions(bar->actions());
}

void MdiMainWindow::SendMessageToDescendants(int message, qintptr wParam, qintptr lParam) {
    const AppMessageEvent e(message, wParam, lParam);
    // The search covers nested widgets too, but not this window itself.
    for (QWidget* w : findChildren<QWidget*>())
        DeliverAppMessage(w, e);
}

void MdiMainWindow::ActivateFrame(int showCommand) {
    // The default of -1 asks for no particular state and becomes a plain show.
    ShowWindow(showCommand < 0 ? SW_SHOW : showCommand);
    raise();
    activateWindow();
}

void MdiMainWindow::SetWindowTitle(const QString& title) {
    m_title = title;
    UpdateTitle();
}

QString MdiMainWindow::GetWindowTitle() const {
    return m_title;
}

void MdiMainWindow::DestroyFrame() {
    close();
}

void MdiMainWindow::AddStatusPane(int paneId, int width, const QString& text) {
    auto* pane = new QLabel(text, this);
    pane->setFixedWidth(width);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(pane);
    m_panes.insert(paneId, pane);
}

QToolBar* MdiMainWindow::AddCommandToolBar(const QString& title, const QList<int>& ids) {
    QToolBar* bar = addToolBar(title);
    for (int id : ids) {
        // In ids, 0 marks a separator.
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(MakeCommandAction(id, QString(), bar));
    }
    return bar;
}

void MdiMainWindow::UseMenu(int menuId) {
    // An id with no menu of its own falls back to the one given to LoadFrame.
    if (!Menus::Find(menuId))
        menuId = m_nIDResource;
    // Switching between documents of the same type ends here, leaving the bar untouched.
    if (menuId == m_currentMenu)
        return;
    const QList<MenuEntry>* entries = Menus::Find(menuId);
    // This takes the menus off the bar without deleting them; they belong to this window and are
    // kept in m_menuBars for the next switch.
    menuBar()->clear();
    m_currentMenu = menuId;
    if (!entries)
        return;
    if (!m_menuBars.contains(menuId)) {
        QList<QMenu*> menus;
        for (const MenuEntry& e : *entries) {
            // Top-level entries that are not popups get no place on the bar.
            if (e.IsPopup())
                menus << BuildCommandMenu(e.text, e.items, this);
        }
        m_menuBars.insert(menuId, menus);
    }
    for (QMenu* m : m_menuBars.value(menuId))
        menuBar()->addMenu(m);
}

QList<QMenu*> MdiMainWindow::CurrentMenus() const {
    return m_menuBars.value(m_currentMenu);
}

BOOL MdiMainWindow::OnClose() {
    Application* app = Application::Current();
    if (!app)
        return TRUE;
    // Every document is asked before any is closed, so if the second of three refuses, all three
    // stay open.
    for (DocTemplate* t : app->DocTemplates()) {
        for (Document* d : t->Documents()) {
            if (!d->SaveModified())
                return FALSE;
        }
    }
    app->CloseAllDocuments();
    return TRUE;
}

void MdiMainWindow::closeEvent(QCloseEvent* event) {
    // While a long operation runs, its progress window disables this one; the window manager's close
    // button still reaches a disabled window, and closing now would free the documents and views the
    // operation is working in.
    if (!isEnabled() || !OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program ends with its main window, whatever other windows are still up.
    if (Application* app = Application::Current(); app && app->GetMainWnd() == this)
        QCoreApplication::quit();
}

bool MdiMainWindow::event(QEvent* event) {
    // Messages sent through DeliverAppMessage arrive as Qt events; they end here and do not reach
    // QMainWindow.
    if (event->type() == AppMessageEvent::EventType()) {
        const auto* e = static_cast<AppMessageEvent*>(event);
        OnAppMessage(e->Message(), e->WParam(), e->LParam());
        return true;
    }
    return QMainWindow::event(event);
}

void MdiMainWindow::ArrangeIcons() {
    // The minimised windows in one row along the bottom, from the left, as many rows as they need.
    int x = 0, y = m_area->viewport()->height();
    int rowHeight = 0;
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // Here y is the bottom edge of the current row. In a 500 by 400 area, icons of 150 by 30
        // land at x 0, 150 and 300 with their tops at 370; the fourth would reach 600, so it
        // starts a row at x 0 with its top at 340. The x > 0 test keeps an icon wider than the
        // area from leaving an empty row.
        if (x > 0 && x + size.width() > m_area->viewport()->width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, size.height());
        sub->move(x, y - size.height());
        x += size.width();
    }
}

void MdiMainWindow::SubWindowActivated(QMdiSubWindow* sub) {
    auto* frame = dynamic_cast<MdiChildFrame*>(sub);
    Document* doc = frame && !frame->IsDestroying() ? frame->GetActiveDocument() : nullptr;
    // With no active sub-window, a closing frame or a document without a template, the main
    // window's own menu returns.
    UseMenu(doc && doc->GetDocTemplate() ? doc->GetDocTemplate()->GetResourceId() : m_nIDResource);
    // A sub-window is activated many times; the unique connection stops each activation from
    // adding another title update.
    if (sub)
        connect(sub, &QWidget::windowTitleChanged, this, &MdiMainWindow::UpdateTitle, Qt::UniqueConnection);
    UpdateTitle();
}

void MdiMainWindow::UpdateTitle() {
    FrameWindow* frame = GetActiveFrame();
    const QString doc = frame ? frame->GetWindowTitle() : QString();
    // With a main title "Quorvex" and a child titled "Data1" this gives "Quorvex - Data1". m_title
    // keeps the bare title, so repeated updates do not pile up suffixes.
    setWindowTitle(doc.isEmpty() ? m_title : m_title + QStringLiteral(" - ") + doc);
}
