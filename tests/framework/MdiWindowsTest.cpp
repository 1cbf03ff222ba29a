// The Qt windows of the framework: child frames in the main window's area, the route through the active
// view, per-window menus with their update pass, toolbars updated at idle, accelerators, panes,
// application messages, titles, and closing.
#include "framework/Application.h"
#include "framework/Menu.h"
#include "framework/StandardIds.h"
#include "framework/ui/CommandActions.h"
#include "framework/ui/WindowKinds.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Runs the framework on real Qt windows: an MDI main window, child frames and widget views, with
// commands sent by id, menu, toolbar or shortcut. SetUp registers menus and an accelerator, loads
// the main frame and adds two kinds of document, one with a menu of its own and one without.
// Handlers and message receivers write to the shared g_log, and the tests compare it to see who
// was reached and in which order. TearDown closes all documents, runs pending deletions and
// expects no document alive.
enum {
    kMainMenu = 900,
    kOwnMenu = 901,
    // No menu is registered under this id, which is what makes its windows fall back to the main
    // window's menu.
    kPlainKind = 902,
    kViewCommand = 5000,
    // Nothing maps this command, so its menu entry must be disabled and executing it must fail.
    kUnhandled = 5001,
    kMainCommand = 5002
};

// The log outlives each test, so SetUp empties it.
QStringList g_log;

class WidgetDoc : public Document {
public:
    static inline int alive = 0;
    WidgetDoc() { ++alive; }
    ~WidgetDoc() override { --alive; }
};

// A widget, a command target and a message receiver in one, so the same object can be reached
// through Qt's window tree and through the command route.
class WidgetView : public QWidget, public View, public AppMessageHandler {
public:
    explicit WidgetView(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        // The title is read when the command runs, not here, because the view has no document yet
        // while it is being constructed. The logged title tells which of several views answered.
        MapCommand(kViewCommand, [this] { g_log << "view:" + GetDocument()->GetTitle(); });
    }
    void OnAppMessage(int message, qintptr wParam, qintptr) override {
        g_log
            << QStringLiteral("message %1,%2 to %3").arg(message).arg(wParam).arg(GetDocument()->GetTitle());
    }
};

class TestMainWindow : public MdiMainWindow {
public:
    TestMainWindow() {
        MapCommand(kMainCommand, [] { g_log << "main"; });
    }
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override {
        g_log << QStringLiteral("posted %1,%2,%3").arg(message).arg(wParam).arg(lParam);
    }
};

class MdiWindowsTest : public ::testing::Test {
protected:
    // The menus and accelerators are registered before LoadFrame looks up kMainMenu. A fatal
    // failure here skips the test body, but TearDown still runs.
    void SetUp() override {
        g_log.clear();
        Menus::Register(kMainMenu,
                        {{"&File", {{"&Main command", kMainCommand}, {}, {"E&xit", ID_APP_EXIT}}}});
        Menus::Register(kOwnMenu, {{"&Test", {{"&View command", kViewCommand}, {"&Nobody", kUnhandled}}}});
        Accelerators::Register(kMainMenu, {{"Ctrl+K", kViewCommand}});
        main = new TestMainWindow;
        app.SetMainWnd(main);
        ASSERT_TRUE(main->LoadFrame(kMainMenu));
        main->AddStatusPane(105, 170, "Velmar DSO");
        main->resize(800, 600);
        main->show();
        own = Add(kOwnMenu, "\nTest\nTest\n\n\nQVTest.Document\nQVTest Document");
        plain = Add(kPlainKind, "\nPlain\nPlain\n\n\nQVPlain.Document\nQVPlain Document");
    }
    void TearDown() override {
        app.CloseAllDocuments();
        // Closed windows may be deleted later through the event loop, so pending deletions are run
        // before the documents are counted.
        FlushDeletes();
        EXPECT_EQ(WidgetDoc::alive, 0);
    }
    // The id does double duty: it names the template and selects the menu shown while one of its
    // windows is active.
    DocTemplate* Add(int id, const char* docString) {
        auto* t = new DocTemplate(id, QString::fromUtf8(docString), DocumentFactoryFor<WidgetDoc>(),
                                  FrameFactoryFor<MdiChildFrame>(), ViewFactoryFor<WidgetView>());
        app.AddDocTemplate(t);
        return t;
    }
    // Searches only the direct entries of the menus now in the bar, not submenus, and returns null
    // if the id is absent. Look an action up again after the active window changes, since the bar
    // may then hold other menus.
    QAction* MenuAction(int id) {
        for (QMenu* m : main->CurrentMenus()) {
            for (QAction* a : m->actions()) {
                if (CommandIdOf(a) == id)
                    return a;
            }
        }
        return nullptr;
    }

    TestProfile profile;
    Application app;
    TestMainWindow* main = nullptr;
    DocTemplate* own = nullptr;
    DocTemplate* plain = nullptr;
};
} // namespace

TEST_F(MdiWindowsTest, FramesHoldTheirViewsAndTheActiveViewTakesCommandsFirst) {
    Document* first = own->OpenDocumentFile(QString());
    Document* second = own->OpenDocumentFile(QString());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
    // The frame opened last is the active one.
    EXPECT_EQ(main->GetActiveFrame()->GetActiveDocument(), second);
    EXPECT_EQ(main->windowTitle(), "Quorvex - Test2");

    EXPECT_TRUE(app.ExecuteCommand(kViewCommand));
    // Activating the other frame changes the route, so the same command id now reaches Test1.
    first->GetFirstView()->GetParentFrame()->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_TRUE(app.ExecuteCommand(kViewCommand));
    EXPECT_TRUE(app.ExecuteCommand(kMainCommand));
    EXPECT_FALSE(app.ExecuteCommand(kUnhandled));
    EXPECT_EQ(g_log, QStringList({"view:Test2", "view:Test1", "main"}));
    EXPECT_EQ(main->windowTitle(), "Quorvex - Test1");
}

TEST_F(MdiWindowsTest, TheActiveWindowsKindChoosesTheMenuBar) {
    EXPECT_EQ(main->CurrentMenuId(), kMainMenu);
    own->OpenDocumentFile(QString());
    EXPECT_EQ(main->CurrentMenuId(), kOwnMenu);
    // The update pass of an opening menu: the view's command is on, the one nobody handles is off.
    QAction* viewCommand = MenuAction(kViewCommand);
    QAction* nobody = MenuAction(kUnhandled);
    ASSERT_TRUE(viewCommand && nobody);
    // Enabled by hand first, so that the disabled state checked below can only come from the
    // update pass.
    nobody->setEnabled(true);
    // Qt emits this signal just before a menu appears; emitting it directly runs the update
    // without opening a popup.
    emit main->CurrentMenus().first()->aboutToShow();
    EXPECT_TRUE(viewCommand->isEnabled());
    EXPECT_FALSE(nobody->isEnabled());
    // A kind without a menu of its own shows the main window's.
    plain->OpenDocumentFile(QString());
    EXPECT_EQ(main->CurrentMenuId(), kMainMenu);
    ASSERT_TRUE(MenuAction(kMainCommand));
    // The handler sits in the main window, so the command has to pass the active view unhandled
    // before it gets there.
    MenuAction(kMainCommand)->trigger();
    EXPECT_EQ(g_log, QStringList({"main"}));
}

TEST_F(MdiWindowsTest, ToolbarsAreUpdatedAtIdleAndAcceleratorsRunCommands) {
    // The 0 becomes a separator, which is an action too, so the bar has three and kMainCommand
    // sits at index 2.
    QToolBar* bar = main->AddCommandToolBar("Main", {kViewCommand, 0, kMainCommand});
    ASSERT_EQ(bar->actions().size(), 3);
    QAction* viewButton = bar->actions()[0];
    app.RunIdle();
    EXPECT_FALSE(viewButton->isEnabled()); // no view is active yet
    EXPECT_TRUE(bar->actions()[2]->isEnabled());
    own->OpenDocumentFile(QString());
    app.RunIdle();
    EXPECT_TRUE(viewButton->isEnabled());

    QAction* accelerator = nullptr;
    // Accelerators are actions attached to the main window itself, apart from those in the menus.
    // The key is checked on the action, which is then triggered without a simulated key press.
    for (QAction* a : main->actions()) {
        if (CommandIdOf(a) == kViewCommand)
            accelerator = a;
    }
    ASSERT_TRUE(accelerator);
    EXPECT_EQ(accelerator->shortcut(), QKeySequence("Ctrl+K"));
    accelerator->trigger();
    EXPECT_EQ(g_log, QStringList({"view:Test1"}));
}

TEST_F(MdiWindowsTest, ClosingTheLastFrameClosesTheDocument) {
    Document* doc = own->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    auto* frame = dynamic_cast<MdiChildFrame*>(doc->GetFirstView()->GetParentFrame());
    ASSERT_TRUE(frame);
    frame->close();
    // The document is gone as soon as its last frame closes, but the MDI area is checked only
    // after pending deletions have run.
    EXPECT_EQ(own->GetDocumentCount(), 0);
    FlushDeletes();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->GetActiveFrame(), nullptr);

    // Closing the document from the program closes its frame.
    Document* again = own->OpenDocumentFile(QString());
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_EQ(own->GetDocumentCount(), 0);
    FlushDeletes();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    (void)again;
}

TEST_F(MdiWindowsTest, MessagesReachEveryWindowInsideAndPostedOnesTheMainWindow) {
    own->OpenDocumentFile(QString());
    plain->OpenDocumentFile(QString());
    main->SendMessageToDescendants(WM_APP, 3, 0);
    // Sorted because the order in which the windows receive the message does not matter here.
    g_log.sort();
    // WM_APP is 0x8000, which is 32768. There is no "posted" entry, so the main window does not
    // send the message to itself.
    EXPECT_EQ(g_log, QStringList({"message 32768,3 to Plain1", "message 32768,3 to Test1"}));
    g_log.clear();
    PostAppMessage(main, WM_APP, 4, 9);
    // Posting only queues the message; the main window sees it once events are processed.
    EXPECT_TRUE(g_log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(g_log, QStringList({"posted 32768,4,9"}));
}

TEST_F(MdiWindowsTest, PanesByIdAndExit) {
    EXPECT_EQ(main->GetPaneText(105), "Velmar DSO");
    main->SetPaneText(105, "Net YC on 127.0.0.5");
    EXPECT_EQ(main->GetPaneText(105), "Net YC on 127.0.0.5");
    // Writing to an unknown pane id is ignored, and reading one gives an empty string.
    main->SetPaneText(999, "nowhere");
    EXPECT_EQ(main->GetPaneText(999), QString());

    own->OpenDocumentFile(QString());
    EXPECT_TRUE(app.ExecuteCommand(ID_APP_EXIT));
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(own->GetDocumentCount(), 0);
}

TEST_F(MdiWindowsTest, ADisabledMainWindowRefusesToClose) {
    // A progress window has disabled it; the window manager's close button still sends the event.
    own->OpenDocumentFile(QString());
    main->setEnabled(false);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(own->GetDocumentCount(), 1);
    main->setEnabled(true);
    // Closing succeeds once the window is enabled again, so the refusal came from the disabled
    // state alone.
    EXPECT_TRUE(main->close());
    EXPECT_EQ(own->GetDocumentCount(), 0);
}

TEST_F(MdiWindowsTest, WindowCommandsArrangeTheFrames) {
    Document* a = own->OpenDocumentFile(QString());
    Document* b = own->OpenDocumentFile(QString());
    auto* fa = dynamic_cast<MdiChildFrame*>(a->GetFirstView()->GetParentFrame());
    auto* fb = dynamic_cast<MdiChildFrame*>(b->GetFirstView()->GetParentFrame());
    fa->showMinimized();
    fb->showMinimized();
    // Moved off the bottom row, so arranging has to bring it back.
    fa->move(300, 20);
    EXPECT_TRUE(app.ExecuteCommand(ID_WINDOW_ARRANGE));
    const int bottom = main->MdiArea()->viewport()->height();
    // QRect::bottom() is top plus height minus one: a frame ending at the edge of a 500-pixel
    // viewport reports 499.
    EXPECT_EQ(fa->geometry().bottom() + 1, bottom);
    EXPECT_EQ(fb->geometry().bottom() + 1, bottom);
    // The minimum and maximum leave open which frame comes first: one starts at 0 and the other
    // exactly one frame width to its right.
    EXPECT_EQ(qMin(fa->x(), fb->x()), 0);
    EXPECT_EQ(qMax(fa->x(), fb->x()), fa->width());
    // For these two commands only the handling is checked, not the resulting layout.
    EXPECT_TRUE(app.ExecuteCommand(ID_WINDOW_CASCADE));
    EXPECT_TRUE(app.ExecuteCommand(ID_NEXT_PANE));
}
