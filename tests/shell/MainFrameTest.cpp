// The main window: what its creation builds and shows, its placement between runs, the commands and their
// enable rules by the active instrument, the first identification at the first idle time, the clock, the
// New commands, the soft-key relay, the toolbar row, the keys a text field keeps, and a picture of it.
#include "shell/ui/MainFrame.h"

#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "framework/ui/CommandActions.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/QuorvexDoc.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/QuorvexView.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

namespace {
// Filled by both FlagsDoc and KeysView, and compared as a whole list, so a test has to clear it
// after any set-up that opens a document. Otherwise the "open ..." line of that document ends up
// in the result.
QStringList g_log;

// A document that notes what the New commands' flags are while it is being opened.
class FlagsDoc : public Document {
public:
    // Logs before calling the base class, so the line shows the two global flags and the
    // wait-cursor depth as they stand in the middle of a New command, not after it. With no cursor
    // set, the depth is logged as -1.
    BOOL OnNewDocument() override {
        g_log << QStringLiteral("open refresh=%1 suspended=%2 waits=%3")
                     .arg(g_bDisplayAutoRefresh)
                     .arg(g_bAutoRefreshSuspended)
                     .arg(s_cursor ? s_cursor->depth : -1);
        return Document::OnNewDocument();
    }
    // Static because the template's factory creates the documents and a test has no chance to hand
    // them anything. A test that points it at a local cursor must set it back to null before that
    // cursor goes.
    static inline CountingCursor* s_cursor = nullptr;
};

// A view with a text field and the commands the accelerator table binds to Delete, Ctrl+A and F5; it
// also logs the application messages it gets.
class KeysView : public QWidget, public View, public AppMessageHandler {
public:
    explicit KeysView(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        text = new QPlainTextEdit(this);
        layout->addWidget(edit);
        layout->addWidget(text);
        // The casts give the braced list one element type, which the range-for needs. The lambda
        // takes id by value, so each command logs its own number, such as "command 32787" for
        // ID_REFRESH.
        for (int id : {int(ID_FILE_DELETE), int(ID_SELECT_ALL_FILES), int(ID_REFRESH), int(ID_EDIT_PASTE),
                       ID_MACRO1 + 3})
            MapCommand(id, [id] { g_log << QStringLiteral("command %1").arg(id); });
    }
    // The document's title starts the line, so two windows of the same kind can be told apart in
    // the shared log.
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override {
        g_log << QStringLiteral("%1 got %2,%3,%4")
                     .arg(GetDocument()->GetTitle())
                     .arg(message)
                     .arg(wParam)
                     .arg(lParam);
    }
    // Both fields are created with this view as their parent, which deletes them; a test may use
    // them only while the window is open.
    QLineEdit* edit;
    QPlainTextEdit* text;
};

// Members are built from the top down and destroyed in reverse, so the profile, the prompter and
// the dialogs exist before the application and outlive it. Keep app below them.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // With 200 stored, LoadFrame does not open the What's New dialog. A test that makes its
        // own TestProfile starts without this value and has to write it again.
        Profile::WriteInt("General", "WhatsNew", 200);
        Profile::WriteInt("General", "FoundDevicesBefore", 1);
        CSplashWnd::EnableSplashScreen(FALSE);
        // These flags are globals that outlive a test, so each test starts from a known state
        // whatever the one before left behind.
        g_bDisplayAutoRefresh = FALSE;
        g_bAutoRefreshSuspended = FALSE;
    }
    void TearDown() override {
        // Documents are closed and pending deletions carried out before the two checks below, so a
        // dialog or prompt raised by closing is counted as well.
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // The frame is made the application's main window before LoadFrame runs, the same order the
    // tests with a local frame keep. The check is an EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    CMainFrame* Create() {
        frame = new CMainFrame;
        app.SetMainWnd(frame);
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        return frame;
    }
    // A window kind of type id resourceId, whose documents note the flags.
    DocTemplate* AddKind(int resourceId) {
        // Each window of such a kind logs twice over: its FlagsDoc when it opens, its KeysView for
        // commands and messages. Registering the kind also matters to the New commands, since
        // those for a kind that is not registered can stay disabled.
        auto* t = new DocTemplate(resourceId, LoadResString(resourceId), DocumentFactoryFor<FlagsDoc>(),
                                  FrameFactoryFor<MdiChildFrame>(), ViewFactoryFor<KeysView>());
        app.AddDocTemplate(t);
        return t;
    }
    // The identification is done with no instrument chosen (no I/O); then the list gets a device.
    CDevice* ChooseDevice(int bus, int family = FAMILY_CLASSIC) {
        // This must come first. The frame identifies only once, so using that up while the list is
        // empty keeps a later idle pass from trying to reach the device added below, which nothing
        // answers for.
        frame->IdentifyActiveDeviceOnce();
        // Emptying the list lets a test call this again to switch instruments: the new device is
        // then the only one, and index 0 below is sure to mean it.
        app.m_DeviceList.RemoveAll();
        auto* device = new CNetworkDevice(bus, QStringLiteral("192.0.2.1"), QString());
        // No identification will fill in the family and model, so they are set by hand; the enable
        // rules are tested through the family.
        device->ModelFamily = family;
        device->Model = QStringLiteral("DX424");
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
        return device;
    }
    // Reads the profile in force at the time of the call, so inside a loop with its own
    // TestProfile it gives the value stored there.
    QString StoredPlacement() const { return Profile::GetString("Settings", "WindowPos"); }

    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    CQuorvexApp app;
    // Stays null until Create is called or a test sets it itself; ChooseDevice uses it without a
    // check, so the frame has to exist first.
    CMainFrame* frame = nullptr;
};
} // namespace

TEST_F(MainFrameTest, CreationBuildsTheToolbarThePaneTheMenuAndTheKeys) {
    Create();
    EXPECT_EQ(frame->windowTitle(), "Quorvex");
    EXPECT_FALSE(frame->windowIcon().isNull());

    QToolBar* bar = frame->MainToolBar();
    ASSERT_TRUE(bar);
    QList<int> ids;
    for (QAction* a : bar->actions()) {
        // A separator gives id 0, which is how the two gaps appear in the expected list.
        // Separators also count in the indexes used below: action 2 is the terminal button and
        // action 4 the panel list button.
        ids << CommandIdOf(a);
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << CommandIdOf(a);
        }
    }
    EXPECT_EQ(ids, QList<int>({ID_SCOPE_FINDER, 0, ID_FILE_NEW_TERMINAL, ID_FILE_NEW_DISPLAY,
                               ID_FILE_NEW_PANEL_LIST, ID_FILE_NEW_TRACE_LIST, ID_FILE_NEW_FRONT_PANEL,
                               ID_FILE_NEW_MASS_STORAGE, 0, ID_REFRESH, ID_EDIT_COPY}));
    EXPECT_EQ(bar->actions()[2]->toolTip(), "Open Terminal Window");
    EXPECT_EQ(bar->actions()[4]->statusTip(), "Open a new Panel List window");
    EXPECT_EQ(bar->actions()[4]->toolTip(), "Open panel list window");
    EXPECT_EQ(bar->actions()[0]->toolTip(), "Scope Finder");

    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_DEVICE), "Velmar DSO");
    const QList<QLabel*> panes = frame->statusBar()->findChildren<QLabel*>();
    ASSERT_FALSE(panes.isEmpty());
    // Relies on the instrument pane being the last label found in the status bar.
    EXPECT_EQ(panes.last()->width(), 170);
    frame->SetPaneText(ID_INDICATOR_DEVICE, "Net DX424 on 127.0.0.5");
    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_DEVICE), "Net DX424 on 127.0.0.5");

    QStringList menus;
    for (QMenu* m : frame->CurrentMenus())
        menus << m->title();
    EXPECT_EQ(menus, QStringList({"&File", "&Scope", "&Tools", "&Window", "&Help"}));

    const struct {
        const char* keys;
        int id;
    } keys[] = {{"Alt+F4", ID_MACRO1 + 3}, {"Ctrl+Alt+Shift+A", ID_AUTHORS},
                {"Del", ID_FILE_DELETE},   {"Shift+Ins", ID_EDIT_PASTE},
                {"F5", ID_REFRESH},        {"Alt+E", ID_REFRESH},
                {"Ctrl+N", ID_FILE_NEW}};
    // All ids bound to a key are gathered in a set, so the comparison fails both when the key is
    // missing (an empty set) and when two commands share it. Qt treats a shortcut shared by two
    // enabled actions as ambiguous and triggers neither. Two keys for one command are fine, as F5
    // and Alt+E show.
    for (const auto& k : keys) {
        std::set<int> bound;
        for (QAction* a : frame->actions()) {
            if (a->shortcut() == QKeySequence(QString::fromLatin1(k.keys)))
                bound.insert(CommandIdOf(a));
        }
        EXPECT_EQ(bound, std::set<int>{k.id}) << k.keys;
    }
}

TEST_F(MainFrameTest, TheExplorerBringsItsMenuWithPrinting) {
    Create();
    DocTemplate* explorer = MakeDocTemplate<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    app.AddDocTemplate(explorer);
    // An empty path opens a new document. Its window becomes the active one, and that is what
    // switches the frame from its own menu to the explorer's.
    ASSERT_TRUE(explorer->OpenDocumentFile(QString()));
    EXPECT_EQ(frame->CurrentMenuId(), IDR_EXPLORER);
    // value(0) gives null for an empty list where an index would assert, so a missing menu fails
    // on the next line instead of stopping the program.
    QMenu* file = frame->CurrentMenus().value(0);
    ASSERT_TRUE(file);
    QList<int> ids;
    for (QAction* a : file->actions())
        ids << CommandIdOf(a);
    EXPECT_TRUE(ids.contains(ID_FILE_PRINT) && ids.contains(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(app.UpdateCommand(ID_FILE_PRINT).IsEnabled());
    // Exactly one entry stands between Print and Print Setup: with Print at position 5, Print
    // Setup has to be at 7.
    EXPECT_EQ(ids.indexOf(ID_FILE_PRINT) + 2, ids.indexOf(ID_FILE_PRINT_SETUP));
}

TEST_F(MainFrameTest, WhatsNewOpensAtCreationExactlyWhileTheStoredValueIsNot200) {
    const struct {
        const char* stored;
        bool shown;
    } cases[] = {{nullptr, true}, {"0", true}, {"150", true}, {"200", false}};
    for (const auto& c : cases) {
        // A fresh profile hides the 200 written by SetUp; without it the first row, with nothing
        // stored, would not show the dialog.
        TestProfile own;
        if (c.stored)
            Profile::WriteString("General", "WhatsNew", c.stored);
        // An answer is queued only where the dialog is expected, so one that opens in the "200"
        // row is also caught by the count in TearDown.
        if (c.shown)
            dialogs.Answer(QDialog::Accepted);
        // The list of runs belongs to the fixture and grows from row to row, so each row counts
        // only what was added since this point.
        const int before = static_cast<int>(dialogs.Runs().size());
        {
            CMainFrame one;
            app.SetMainWnd(&one);
            ASSERT_TRUE(one.LoadFrame(IDR_MAINFRAME));
        }
        EXPECT_EQ(dialogs.Runs().size() - before, c.shown ? 1 : 0) << (c.stored ? c.stored : "(none)");
        if (c.shown) {
            EXPECT_EQ(dialogs.Runs().last(), "CWhatsNewDialog");
        }
        // Creation leaves 200 behind in every row, which is why the dialog does not come back at
        // the next start. The default of 0 makes a missing value fail too.
        EXPECT_EQ(Profile::GetInt("General", "WhatsNew", 0), 200);
    }
    // The menu command shows it whatever the profile says.
    Create();
    // One answer serves one dialog, so each command gets its own. Only the last two runs are
    // compared, as the loop above has already added some.
    dialogs.Answer(QDialog::Accepted);
    EXPECT_TRUE(app.ExecuteCommand(ID_WHATS_NEW));
    dialogs.Answer(QDialog::Accepted);
    EXPECT_TRUE(app.ExecuteCommand(ID_AUTHORS));
    EXPECT_EQ(dialogs.Runs().mid(dialogs.Runs().size() - 2),
              QStringList({"CWhatsNewDialog", "CAuthorsDialog"}));
}

TEST_F(MainFrameTest, SoftKeyTipFlagsFollowTheProfile) {
    const struct {
        const char* stored;
        int flags;
    } cases[] = {{nullptr, 1}, {"0", 0}, {"1", 1}, {"5", 1}};
    for (const auto& c : cases) {
        TestProfile own;
        Profile::WriteInt("General", "WhatsNew", 200);
        if (c.stored)
            Profile::WriteString("General", "SoftKeyWarningDialog", c.stored);
        // 9 is not an expected result in any row, so the checks pass only if LoadFrame really sets
        // both flags. The rows show that a missing value counts as on and that a stored 5 is
        // brought down to 1.
        app.m_bSoftKeyTipEnabled = app.m_bSoftKeyTipPending = 9;
        CMainFrame one;
        app.SetMainWnd(&one);
        ASSERT_TRUE(one.LoadFrame(IDR_MAINFRAME));
        EXPECT_EQ(app.m_bSoftKeyTipEnabled, c.flags);
        EXPECT_EQ(app.m_bSoftKeyTipPending, c.flags);
    }
}

// The stored text holds ten numbers. The second is the show state (1 normal, 2 minimised, 3
// maximised) and the last four are left, top, right and bottom. So 40,30,840,630 gives a window at
// (40, 30) that is 840 - 40 = 800 wide and 630 - 30 = 600 high.
TEST_F(MainFrameTest, TheStoredPlacementIsAppliedAtCreation) {
    const struct {
        const char* stored;
        QRect geometry; // null: not applied
        bool maximised;
    } cases[] = {
        {nullptr, QRect(0, 0, 1128, 774), false},
        {"0,1,-1,-1,-1,-1,40,30,840,630", QRect(40, 30, 800, 600), false},
        {"0,2,-1,-1,-1,-1,40,30,840,630", QRect(40, 30, 800, 600), false}, // minimised comes back normal
        {"2,3,-1,-1,-1,-1,40,30,840,630", QRect(), true},
        {"0,1,-1,-1,-1,-1,40,30,840", QRect(), false}, // nine numbers
    };
    for (const auto& c : cases) {
        TestProfile own;
        Profile::WriteInt("General", "WhatsNew", 200);
        if (c.stored)
            Profile::WriteString("Settings", "WindowPos", c.stored);
        CMainFrame one;
        // Taken before LoadFrame, so the row with only nine numbers can show that the window was
        // neither moved nor resized.
        const QRect created = one.geometry();
        app.SetMainWnd(&one);
        ASSERT_TRUE(one.LoadFrame(IDR_MAINFRAME));
        const char* row = c.stored ? c.stored : "(none)";
        if (c.maximised) {
            EXPECT_TRUE(one.isMaximized()) << row;
            EXPECT_TRUE(one.isVisible()) << row;
        } else if (c.geometry.isNull()) {
            // A text that cannot be read is not the same as none at all: here the window stays
            // hidden where it was, while with nothing stored it is shown at 1128 by 774.
            EXPECT_FALSE(one.isVisible()) << row;
            EXPECT_EQ(one.geometry(), created) << row;
        } else {
            EXPECT_TRUE(one.isVisible()) << row;
            EXPECT_FALSE(one.isMaximized() || one.isMinimized()) << row;
            // pos() includes the window's frame and size() does not, unlike geometry(), which
            // leaves the frame out of both. The stored left and top are compared with pos().
            EXPECT_EQ(QRect(one.pos(), one.size()), c.geometry) << row;
        }
    }
}

TEST_F(MainFrameTest, ADamagedStoredPlacementNeverMakesAnUnusableWindow) {
    // The upper bound is generous on purpose: twice the area of all screens together still rules
    // out 40000 by 40000 on an ordinary desktop without fixing how the size is corrected.
    const QSize limit = QGuiApplication::primaryScreen()->availableVirtualGeometry().size() * 2;
    const char* const cases[] = {
        "0,1,-1,-1,-1,-1,840,630,40,30",                // right and bottom before left and top
        "0,1,-1,-1,-1,-1,40,30,40,630",                 // no width
        "0,1,-1,-1,-1,-1,-2147483648,0,2147483647,774", // wider than any int
        "0,1,-1,-1,-1,-1,0,0,40000,40000",              // far larger than every screen together
        "0,1,-1,-1,-1,-1,-2147483648,0,2147483647,5",   // as wide, and far off to the left
    };
    // Plain subtraction would go wrong in these rows. The first gives a width of 40 - 840 = -800,
    // the second 40 - 40 = 0, and the third 2147483647 + 2147483648 = 4294967295, which does not
    // fit in an int. The checks ask only for a visible window of sensible size, not for a certain
    // rectangle.
    for (const char* stored : cases) {
        TestProfile own;
        Profile::WriteInt("General", "WhatsNew", 200);
        Profile::WriteString("Settings", "WindowPos", stored);
        CMainFrame one;
        app.SetMainWnd(&one);
        ASSERT_TRUE(one.LoadFrame(IDR_MAINFRAME));
        EXPECT_TRUE(one.isVisible()) << stored;
        EXPECT_GT(one.width(), 1) << stored;
        EXPECT_GT(one.height(), 1) << stored;
        EXPECT_LE(one.width(), limit.width()) << stored;
        EXPECT_LE(one.height(), limit.height()) << stored;
        bool onScreen = false;
        // Touching one screen is enough; the window need not lie wholly inside it.
        for (QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(one.geometry());
        EXPECT_TRUE(onScreen) << stored;
    }
}

TEST_F(MainFrameTest, ClosingStoresWhereAndHowTheWindowWas) {
    const struct {
        // A plain function pointer is enough because the lambdas capture nothing; each one puts
        // the window in the state it is to be closed in.
        void (*state)(QWidget*);
        const char* stored;
    } cases[] = {
        {[](QWidget*) {}, "0,1,-1,-1,-1,-1,40,30,840,630"},
        {[](QWidget* w) { w->showMaximized(); }, "2,3,-1,-1,-1,-1,40,30,840,630"},
        {[](QWidget* w) { w->showMinimized(); }, "0,2,-1,-1,-1,-1,40,30,840,630"},
    };
    for (const auto& c : cases) {
        TestProfile own;
        Profile::WriteInt("General", "WhatsNew", 200);
        // Each row starts from the same normal placement. The expected texts then show that
        // closing while maximised or minimised still stores the normal rectangle, and only the
        // leading numbers differ.
        Profile::WriteString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,40,30,840,630");
        CMainFrame one;
        app.SetMainWnd(&one);
        ASSERT_TRUE(one.LoadFrame(IDR_MAINFRAME));
        c.state(&one);
        // Lets the change of state take effect before close() reads it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(one.close());
        EXPECT_EQ(StoredPlacement(), c.stored);
    }
    // The next start puts a window closed while minimised back, normal, where it was.
    Profile::WriteInt("General", "WhatsNew", 200);
    Profile::WriteString("Settings", "WindowPos", "0,2,-1,-1,-1,-1,40,30,840,630");
    Create();
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(QRect(frame->pos(), frame->size()), QRect(40, 30, 800, 600));
    frame->move(60, 70);
    frame->resize(500, 400);
    EXPECT_TRUE(frame->close());
    // Right and bottom are worked out from position and size: 60 + 500 = 560 and 70 + 400 = 470.
    EXPECT_EQ(StoredPlacement(), "0,1,-1,-1,-1,-1,60,70,560,470");
}

TEST_F(MainFrameTest, CommandsFollowTheActiveInstrument) {
    Create();
    // Only these two kinds are registered. That is why the display, panel list and trace list
    // commands stay off further down even with an instrument chosen.
    AddKind(IDR_TERMINAL);
    AddKind(IDR_MASS_STORAGE);
    const auto enabled = [this](int id) { return app.UpdateCommand(id).IsEnabled(); };

    // No instrument chosen.
    EXPECT_FALSE(enabled(ID_FILE_NEW_TERMINAL));
    EXPECT_FALSE(enabled(ID_FILE_NEW_MASS_STORAGE));
    EXPECT_FALSE(enabled(ID_SET_SCOPE_CLOCK)); // there is no one to tell the time
    // Executing a disabled command is refused with a false result, so the rule holds for callers
    // that do not look at the menu first.
    EXPECT_FALSE(app.ExecuteCommand(ID_SET_SCOPE_CLOCK));
    EXPECT_TRUE(enabled(ID_WHATS_NEW));
    EXPECT_TRUE(enabled(ID_AUTHORS));

    ChooseDevice(BUS_NET);
    EXPECT_TRUE(enabled(ID_FILE_NEW_TERMINAL));
    EXPECT_TRUE(enabled(ID_FILE_NEW_MASS_STORAGE));
    EXPECT_TRUE(enabled(ID_SET_SCOPE_CLOCK));
    // Enabled although no front panel kind was registered here, so unlike the other New commands
    // checked, this one does not depend on a template.
    EXPECT_TRUE(enabled(ID_FILE_NEW_FRONT_PANEL));
    // Window kinds the program does not have yet stay off, whatever the instrument.
    EXPECT_FALSE(enabled(ID_FILE_NEW_DISPLAY));
    EXPECT_FALSE(enabled(ID_FILE_NEW_PANEL_LIST));
    EXPECT_FALSE(enabled(ID_FILE_NEW_TRACE_LIST));
    // The conversions need no instrument, but not a Quillon one.
    EXPECT_TRUE(enabled(ID_CONVERT_WAVEFORM));
    EXPECT_TRUE(enabled(ID_BATCH_CONVERT_WAVEFORM));

    CDevice* kivo = ChooseDevice(BUS_NET, FAMILY_KIVO);
    // The capability is cleared on the device itself, and the next check sees it at once, because
    // the enable state is worked out afresh on each call.
    kivo->IsMassStorageCapable = 0;
    EXPECT_FALSE(enabled(ID_FILE_NEW_MASS_STORAGE));
    EXPECT_TRUE(enabled(ID_FILE_NEW_TERMINAL));
    ChooseDevice(BUS_NET, FAMILY_QUILLON);
    EXPECT_FALSE(enabled(ID_FILE_NEW_MASS_STORAGE));
    EXPECT_FALSE(enabled(ID_FILE_NEW_FRONT_PANEL));
    // The clock command stays on for this family, so its rule cannot be merged with those of the
    // commands around it.
    EXPECT_TRUE(enabled(ID_SET_SCOPE_CLOCK));
    EXPECT_FALSE(enabled(ID_CONVERT_WAVEFORM));
    EXPECT_FALSE(enabled(ID_BATCH_CONVERT_WAVEFORM));
}

TEST_F(MainFrameTest, NewCommandsPauseTheDisplayRefreshWhileTheyOpen) {
    CountingCursor cursor;
    FlagsDoc::s_cursor = &cursor;
    Create();
    for (int kind : {IDR_TERMINAL, IDR_PANEL_LIST, IDR_TRACE_LIST, IDR_MASS_STORAGE, IDR_DISPLAY})
        AddKind(kind);
    ChooseDevice(BUS_NET);

    const struct {
        int command;
        bool pauses; // the display's refresh is off and suspended while the window opens
    } cases[] = {{ID_FILE_NEW_TERMINAL, true},
                 {ID_FILE_NEW_PANEL_LIST, true},
                 {ID_FILE_NEW_TRACE_LIST, true},
                 {ID_FILE_NEW_MASS_STORAGE, true},
                 {ID_FILE_NEW_DISPLAY, false}};
    for (const auto& c : cases) {
        for (BOOL refreshing : {TRUE, FALSE}) {
            g_log.clear();
            g_bDisplayAutoRefresh = refreshing;
            // With a window still open, the command would bring it forward instead of making a
            // document, and nothing would be logged.
            app.CloseAllDocuments();
            FlushDeletes();
            ASSERT_TRUE(app.ExecuteCommand(c.command)) << c.command;
            // There is something to pause only if the refresh was on. For the terminal this gives
            // "open refresh=0 suspended=1 waits=1" when it was on and "open refresh=0 suspended=0
            // waits=1" when it was off. The display command logs the refresh flag unchanged, with
            // suspended=0 and waits=0.
            const bool paused = c.pauses && refreshing;
            EXPECT_EQ(g_log, QStringList(QStringLiteral("open refresh=%1 suspended=%2 waits=%3")
                                             .arg(paused ? 0 : refreshing)
                                             .arg(paused ? 1 : 0)
                                             .arg(c.pauses ? 1 : 0)))
                << c.command;
            // After a pausing command the suspended flag is cleared, but the refresh flag itself
            // is still FALSE; a display command leaves it as it was.
            EXPECT_EQ(g_bDisplayAutoRefresh, paused ? FALSE : refreshing) << c.command;
            EXPECT_EQ(g_bAutoRefreshSuspended, FALSE) << c.command;
            // Every wait cursor begun during the command has been ended again.
            EXPECT_EQ(cursor.depth, 0);
        }
    }
    // The cursor is a local of this test, while the pointer is static and would be read by the
    // documents of later tests.
    FlagsDoc::s_cursor = nullptr;
}

TEST_F(MainFrameTest, NewCommandsBringAnOpenWindowForward) {
    Create();
    DocTemplate* terminal = AddKind(IDR_TERMINAL);
    DocTemplate* display = AddKind(IDR_DISPLAY);
    ChooseDevice(BUS_NET);

    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_TERMINAL));
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_DISPLAY));
    EXPECT_EQ(frame->GetActiveFrame()->GetActiveDocument()->GetTitle(), "Display1");
    // The second terminal command adds no document. It makes Terminal1 active again in place of
    // Display1.
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_TERMINAL));
    EXPECT_EQ(terminal->GetDocumentCount(), 1);
    EXPECT_EQ(frame->GetActiveFrame()->GetActiveDocument()->GetTitle(), "Terminal1");

    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_DISPLAY));
    EXPECT_EQ(display->GetDocumentCount(), 1);
    // The setting takes effect at the next command, without a new frame. The one display already
    // open and the two opened below make three.
    Profile::WriteInt("Display", "AllowMultipleWindows", 1);
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_DISPLAY));
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_DISPLAY));
    EXPECT_EQ(display->GetDocumentCount(), 3);
}

TEST_F(MainFrameTest, MassStorageIsNotOfferedOverRs232) {
    Create();
    DocTemplate* files = AddKind(IDR_MASS_STORAGE);
    ChooseDevice(BUS_RS232);
    prompter.Answer(IDOK);
    // The command counts as carried out although no window opens: over RS232 it is not disabled
    // but explains itself in a message, which needs the answer queued above.
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_MASS_STORAGE));
    EXPECT_EQ(
        prompter.Texts(),
        QStringList("Sorry, but Mass Storage transfers cannot be done via RS232.\nUse GPIB or TCP/IP."));
    EXPECT_EQ(files->GetDocumentCount(), 0);
}

TEST_F(MainFrameTest, SoftKeyPressesReachEveryWindow) {
    Create();
    DocTemplate* kind = AddKind(IDR_TERMINAL);
    ASSERT_TRUE(kind->OpenDocumentFile(QString()));
    ASSERT_TRUE(kind->OpenDocumentFile(QString()));
    // Opening the two documents has logged a line each, which must not mix with the messages.
    g_log.clear();
    PostAppMessage(frame, WM_APP, 4, 0);
    PostAppMessage(frame, WM_APP + 1, 5, 0); // not a soft key: not passed on
    QCoreApplication::processEvents();
    // The order in which the windows get the message is not part of the rule, so the log is
    // sorted. The 32768 in the expected lines is WM_APP.
    g_log.sort();
    EXPECT_EQ(g_log, QStringList({"Terminal1 got 32768,4,0", "Terminal2 got 32768,4,0"}));
}

TEST_F(MainFrameTest, WindowToolbarsSitInTheMainToolbarsRow) {
    Create();
    auto* own = new QToolBar(QStringLiteral("Terminal"), frame);
    own->addAction(QStringLiteral("Remote"));
    frame->DockBesideMainToolBar(own);
    // The toolbars get their final positions when the layout runs, so the x and y values below
    // mean nothing before this.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->toolBarArea(own), Qt::TopToolBarArea);
    EXPECT_FALSE(frame->toolBarBreak(own));
    EXPECT_EQ(own->y(), frame->MainToolBar()->y());
    EXPECT_GT(own->x(), frame->MainToolBar()->x());

    // Moved to the left side, the main toolbar takes the next one there.
    frame->addToolBar(Qt::LeftToolBarArea, frame->MainToolBar());
    auto* other = new QToolBar(QStringLiteral("Display"), frame);
    frame->DockBesideMainToolBar(other);
    EXPECT_EQ(frame->toolBarArea(other), Qt::LeftToolBarArea);
}

TEST_F(MainFrameTest, TextFieldsKeepTheirEditingKeysAndTheOtherKeysStayCommands) {
    Create();
    DocTemplate* kind = AddKind(IDR_TERMINAL);
    ASSERT_TRUE(kind->OpenDocumentFile(QString()));
    frame->show();
    QApplication::setActiveWindow(frame);
    // Key presses turn into shortcuts only in the active window, so the test cannot go on until
    // the frame is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    auto* view = dynamic_cast<KeysView*>(frame->GetActiveView());
    ASSERT_TRUE(view);
    g_log.clear();

    view->edit->setText("abc");
    view->edit->setFocus();
    view->edit->setCursorPosition(0);
    // The accelerator table gives Delete to a file command, yet in the field it removes the "a"
    // and nothing is logged.
    QTest::keyClick(view->edit, Qt::Key_Delete);
    EXPECT_EQ(view->edit->text(), "bc");
    QTest::keyClick(view->edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->edit->selectedText(), "bc");
    // setText clears the undo history, so the Delete above is the only step to undo and "abc"
    // comes back.
    QTest::keyClick(view->edit, Qt::Key_Backspace, Qt::AltModifier); // undo, as the table has it
    EXPECT_EQ(view->edit->text(), "abc");
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join('|').toStdString();
    // The field has no use for F5 or Alt+F4, so both reach the view as commands; 32796 is
    // ID_MACRO1 + 3.
    QTest::keyClick(view->edit, Qt::Key_F5);
    QTest::keyClick(view->edit, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(g_log, QStringList({"command 32787", "command 32796"}));

    g_log.clear();
    view->text->setPlainText("xyz");
    view->text->setFocus();
    view->text->moveCursor(QTextCursor::Start);
    // The same rule is checked again for a multi-line field, which is a different Qt class with
    // its own key handling.
    QTest::keyClick(view->text, Qt::Key_Delete);
    EXPECT_EQ(view->text->toPlainText(), "yz");
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join('|').toStdString();

    // Outside text fields the table's keys are commands.
    view->setFocus();
    // The same Delete and Ctrl+A that edited text above now give commands, because the focus is on
    // the view itself.
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(g_log, QStringList({"command 32879", "command 32883", "command 57637"}));
}

// Renders the main window as it looks after start-up, with the explorer open, and checks that there is
// something to see: the toolbar's buttons, the menu bar, the tree, the status pane. The picture is written
// beside the test program.
TEST_F(MainFrameTest, TheMainWindowRendersOffscreen) {
    Create();
    DocTemplate* explorer = MakeDocTemplate<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    app.AddDocTemplate(explorer);
    ASSERT_TRUE(explorer->OpenDocumentFile(QString()));
    app.RunIdle(); // the toolbar as the first idle time leaves it
    frame->SetPaneText(ID_INDICATOR_DEVICE, "Net DX424 on 127.0.0.5");
    QCoreApplication::processEvents();
    // A single pixel format makes the values collected below comparable, whatever format the
    // platform grabs in.
    const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // This is the size a window gets with no placement stored. A grab is measured in device
    // pixels, so the check expects a display scale of 1.
    EXPECT_EQ(shot.size(), QSize(1128, 774));
    shot.save(QStringLiteral(QUORVEX_BIN_DIR "/main-window.png"));

    std::set<QRgb> colours;
    // Every second pixel in both directions is enough for counting colours and cuts the work to a
    // quarter.
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 40u);
    // The toolbar's strip holds the buttons' colours, not just the window's background.
    const QRect strip = frame->MainToolBar()->geometry();
    std::set<QRgb> toolbar;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x)
            toolbar.insert(shot.pixel(x, y));
    }
    EXPECT_GT(toolbar.size(), 20u);
}

namespace {
// The commands the simulator has taken in from device until now: a query answered last means that
// everything before it has arrived. (These "*OPC?" queries are left out; identification sends none.)
QStringList CommandsSoFar(SimInstance& sim, CDevice& device) {
    // Each call sends a query of its own, and the transcript goes on growing. Taking the queries
    // out lets results from several calls be compared, each holding all commands since the
    // simulator started.
    device.WaitForOPC();
    QStringList commands = sim.Transcript().Commands();
    commands.removeAll("*OPC?");
    return commands;
}
} // namespace

// The instrument is first asked who it is at the first idle time after start-up, once, and the status
// pane then names it; later idle times, menus and commands ask nothing more.
TEST_F(MainFrameTest, TheFirstUpdatePassIdentifiesTheActiveInstrumentOnce) {
    // The application talks to sim only. The reference is identified directly, and what it
    // receives becomes the expected list, so the test need not spell out the identification
    // commands.
    SimInstance sim, reference;
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(reference.Start());
    for (SimInstance* s : {&sim, &reference})
        s->Instrument().Update([](SimState& state) { ApplySimPersonality("classic", state); });
    {
        // Saved to the test profile before InitInstance, so that the application starts with this
        // simulator as its instrument.
        CDeviceList stored(1, 0, 0);
        stored.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
        stored.Save();
    }
    CNetworkDevice expected(BUS_NET, reference.Address(), QString());
    expected.Identify(0, 1.0f, 0);
    const QStringList identification = CommandsSoFar(reference, expected);
    // An empty list would let the later comparisons pass without any identification having taken
    // place.
    ASSERT_FALSE(identification.isEmpty());

    // InitInstance creates the main window through this hook, so it has to be set first. Create is
    // not used here because the real start-up order is what is being tested.
    app.m_windows.createMainFrame = []() -> MainWindow* { return new CMainFrame; };
    app.SetCommandLine({"quorvex"});
    ASSERT_TRUE(app.InitInstance());
    frame = dynamic_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->HasIdentified());
    // Start-up alone must send nothing; the instrument is first spoken to in RunIdle below.
    EXPECT_TRUE(sim.Transcript().Commands().isEmpty());

    app.RunIdle();
    EXPECT_TRUE(frame->HasIdentified());
    EXPECT_EQ(CommandsSoFar(sim, *app.GetActiveDevice()), identification);
    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_DEVICE),
              QStringLiteral("Net %1 on %2").arg(expected.Model, sim.Address()));
    // If the model were empty, the pane check above could pass with a blank name.
    EXPECT_FALSE(expected.Model.isEmpty());

    app.RunIdle();
    for (QMenu* m : frame->CurrentMenus())
        UpdateCommandActions(m->actions());
    // A fixed time makes the command text predictable. The day, hour, minute and second go out
    // without leading zeros: 14:07:09 becomes 14,7,9.
    frame->m_localTime = [] { return QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)); };
    EXPECT_TRUE(app.ExecuteCommand(ID_SET_SCOPE_CLOCK));
    // The whole transcript is compared, so any command sent by the second idle pass or the menu
    // updates would show up between the identification and the date.
    EXPECT_EQ(CommandsSoFar(sim, *app.GetActiveDevice()),
              identification + QStringList("DATE 5,MAR,2009,14,7,9"));
}
