// The application object: start-up in its order and its two kinds of start, the command line, the
// templates of the window kinds, idle work and the status pane, the fallback device, opening windows by
// type with the alignment question, the progress service, the first-run welcome and the commands.
#include "shell/QuorvexApp.h"
#include "comm/NetworkDevice.h"
#include "framework/Clock.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "sim/core/RolpServer.h"
#include "support/PlainWindows.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include "FakeProgressHost.h"
#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Drives the application object with the windows, dialogs and clock around it replaced. The
// fixture fills the callbacks in app.m_windows, so that creating the main frame, switching the
// splash screen, the welcome and the scope selector leave traces in fixture fields, which the
// tests read back afterwards. Window kinds and failure switches have to be set before Start,
// because InitInstance acts on them. CommandView collects its commands in one static list shared
// by all its instances, which SetUp empties. Tests that need a clean start for each pass build
// their own TestApp instead of using the fixture's.
struct TestDoc : Document {};

// A view that counts the commands it is sent (the display view's auto-size among them).
struct CommandView : View {
    // Static because the document template creates the views and the tests hold no pointer to
    // them. Without the clear() in SetUp, commands from an earlier test would still be in the
    // list.
    static inline QList<int> received;
    CommandView() {
        // The whole id range is mapped, not just the auto-size command, so that an unexpected
        // command also lands in the list and fails the exact comparisons.
        MapCommandRange(1, 65535, [](int id) { received << id; });
    }
};

// A start-up whose platform steps can be made to fail.
class TestApp : public CQuorvexApp {
public:
    // The overrides read these at call time, so a test can flip them between two Start calls on
    // the same object, as StartUpFailures does.
    BOOL socketsWork = TRUE, oleWorks = TRUE;
    BOOL SocketInit() override { return socketsWork; }
    BOOL OleInit() override { return oleWorks; }
};

class AppTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture and read its fields when they run, not when they are
    // installed. A test may therefore still change loadFrameWorks or welcomeAnswer after SetUp, as
    // long as it does so before Start.
    void SetUp() override {
        CommandView::received.clear();
        app.m_windows.createMainFrame = [this]() -> MainWindow* {
            main = new PlainMainWindow;
            main->loadResult = loadFrameWorks;
            return main;
        };
        app.m_windows.enableSplashScreen = [this](BOOL on) { splash = on; };
        // Notes how much time had been slept at the moment the welcome opens. A total read after
        // start-up could not tell a wait before the welcome from one after it.
        app.m_windows.welcome = [this] {
            welcomeAtSleep = clock.TotalSlept();
            return welcomeAnswer;
        };
        // Records a call as one comparable string. The parent is reduced to 0 or 1 because its
        // address is not predictable: an automatic search without a parent, with 1 and 0 as the
        // last two arguments, becomes "1,0,1,0".
        app.m_windows.scopeSelector = [this](BOOL autoSearch, QWidget* parent, int net, int image) {
            selectorCalls
                << QStringLiteral("%1,%2,%3,%4").arg(autoSearch).arg(parent != nullptr).arg(net).arg(image);
        };
    }
    // A window kind whose documents are TestDocs in plain frames.
    void AddKind(int id) {
        // The id is captured by value because the factory can run after AddKind has returned.
        app.RegisterWindowKind(id, [id] {
            return new DocTemplate(
                id, LoadResString(id), [] { return new TestDoc; }, PlainFrame::Factory(),
                [](QWidget*) { return new CommandView; });
        });
    }
    // Puts the program name in front as element 0, so args start at element 1, as on a real
    // command line. It may be called again on the same app after a failed start.
    BOOL Start(const QStringList& args = {}) {
        app.SetCommandLine(QStringList{"quorvex"} + args);
        return app.InitInstance();
    }
    DocTemplate* Kind(int id) { return app.FindTemplate(id); }

    TestProfile profile;
    ScriptedPrompter prompter;
    FakeClock clock;
    TestApp app;
    PlainMainWindow* main = nullptr;
    BOOL loadFrameWorks = TRUE;
    // Starts at -1, which is neither TRUE nor FALSE, so a splash callback that was not called
    // cannot pass for one called with FALSE.
    int splash = -1;
    int welcomeAnswer = 4;
    qint64 welcomeAtSleep = -1;
    QStringList selectorCalls;
};
} // namespace

TEST_F(AppTest, HiddenSwitchAnywhereInAnyCase) {
    // The switch counts anywhere inside a single argument, whatever the case, but it needs its
    // slash and is not pieced together from two arguments: "abc/TunBekxyz" gives 1, while "tunbek"
    // and the pair "/tun", "bek" give 0.
    const struct {
        QStringList args;
        int secret;
    } cases[] = {
        {{}, 0},         {{"/tunbek"}, 1}, {{"/TUNBEK"}, 1}, {{"abc/TunBekxyz"}, 1}, {{"/tun", "bek"}, 0},
        {{"tunbek"}, 0},
    };
    for (const auto& c : cases) {
        // A new application for each case, so a flag set by one command line cannot carry over to
        // the next.
        TestApp one;
        one.m_windows.createMainFrame = []() -> MainWindow* { return new PlainMainWindow; };
        one.SetCommandLine(QStringList{"quorvex"} + c.args);
        ASSERT_TRUE(one.InitInstance());
        EXPECT_EQ(one.m_bSecret, c.secret) << c.args.join(' ').toStdString();
    }
}

TEST_F(AppTest, NormalStartOpensTheTerminalShowsTheWindowAndWelcomes) {
    AddKind(IDR_TERMINAL);
    // The display kind is registered so that the check on "picture.bmp" means something: a
    // document could be opened for it, and the count still has to stay 0.
    AddKind(IDR_DISPLAY);
    ASSERT_TRUE(Start({"picture.bmp"}));
    ASSERT_EQ(app.GetMainWnd(), main);
    EXPECT_EQ(main->loadedResource, IDR_MAINFRAME);
    EXPECT_EQ(splash, TRUE);
    EXPECT_EQ(Kind(IDR_TERMINAL)->GetDocumentCount(), 1);
    EXPECT_EQ(Kind(IDR_TERMINAL)->Documents()[0]->GetTitle(), "Terminal1");
    EXPECT_EQ(Kind(IDR_DISPLAY)->GetDocumentCount(), 0); // the file on the command line is not opened
    EXPECT_EQ(main->showCommands, QList<int>({SW_SHOW}));
    EXPECT_EQ(app.m_hHandCursor, Qt::PointingHandCursor);
    // A normal start stores these values; the embedded start in the next test leaves TypeId empty.
    EXPECT_EQ(Profile::GetString("Automation", "TypeId"), "Quorvex.Document");
    EXPECT_EQ(Profile::GetString("Automation", "ClassId"), "{0ADA6722-0972-11D0-A3CA-0000F840FC5E}");
    // The wait comes before the welcome. Had the welcome opened first, the value would be 0.
    EXPECT_EQ(welcomeAtSleep, 3333);
    EXPECT_TRUE(selectorCalls.isEmpty()); // answered "Search Later"
    EXPECT_TRUE(prompter.Prompts().isEmpty());
}

TEST_F(AppTest, EmbeddedOrAutomatedStartEndsAfterTheMainWindow) {
    for (const char* sw : {"/Embedding", "-Automation"}) {
        // A profile and an application for each pass, so what the first switch stored or set
        // cannot decide the result for the second.
        TestProfile own;
        TestApp one;
        PlainMainWindow* created = nullptr;
        int splashOn = -1, welcomes = 0;
        one.m_windows.createMainFrame = [&]() -> MainWindow* { return created = new PlainMainWindow; };
        one.m_windows.enableSplashScreen = [&](BOOL on) { splashOn = on; };
        one.m_windows.welcome = [&] { return ++welcomes, 4; };
        one.RegisterWindowKind(IDR_TERMINAL, [] {
            return new DocTemplate(
                IDR_TERMINAL, LoadResString(IDR_TERMINAL), [] { return new TestDoc; }, PlainFrame::Factory(),
                [](QWidget*) { return new CommandView; });
        });
        one.SetCommandLine({"quorvex", sw});
        ASSERT_TRUE(one.InitInstance()) << sw;
        // The main window is still created and installed. What this kind of start skips comes
        // after it: the first terminal, showing the window, the hand cursor, the stored type id
        // and the welcome.
        EXPECT_EQ(one.GetMainWnd(), created) << sw;
        EXPECT_EQ(splashOn, FALSE) << sw;
        EXPECT_EQ(one.FindTemplate(IDR_TERMINAL)->GetDocumentCount(), 0) << sw;
        EXPECT_TRUE(created->showCommands.isEmpty()) << sw;
        EXPECT_EQ(one.m_hHandCursor, Qt::ArrowCursor) << sw;
        EXPECT_EQ(welcomes, 0) << sw;
        EXPECT_EQ(Profile::GetString("Automation", "TypeId"), QString()) << sw;
    }
}

// Runs one application through its failures in start-up order: sockets, then OLE, then loading the
// frame. The exact list of two texts also shows that a sockets failure ends the start before OLE
// can add a message.
TEST_F(AppTest, StartUpFailures) {
    app.socketsWork = FALSE;
    EXPECT_FALSE(Start());
    app.socketsWork = TRUE;
    app.oleWorks = FALSE;
    EXPECT_FALSE(Start());
    EXPECT_EQ(prompter.Texts(),
              QStringList({"Windows sockets initialization failed.",
                           "OLE initialization failed.  Make sure that the OLE libraries are the "
                           "correct version."}));
    // The createMainFrame callback is what sets this pointer, so null proves the callback was not
    // reached.
    EXPECT_EQ(main, nullptr); // neither got as far as the main window
    app.oleWorks = TRUE;
    loadFrameWorks = FALSE;
    EXPECT_FALSE(Start());
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_EQ(prompter.Prompts().size(), 2); // without a message of its own
    // No createMainFrame callback is installed on this one, and the start fails as well.
    TestApp noFrame;
    EXPECT_FALSE(noFrame.InitInstance());
}

TEST_F(AppTest, TemplatesInTheProgramsOrderWithTheirTypes) {
    // Registered out of order on purpose: the program's order decides.
    QList<int> ids = CQuorvexApp::TemplateOrder();
    std::reverse(ids.begin(), ids.end());
    for (int id : ids)
        AddKind(id);
    ASSERT_TRUE(Start());
    const QList<DocTemplate*>& templates = app.DocTemplates();
    ASSERT_EQ(templates.size(), 27);
    // The suffix has nine characters, so "QVTerminal.Document" becomes "QVTerminal".
    QStringList typeIds;
    for (DocTemplate* t : templates)
        typeIds << t->GetDocString(DocTemplate::regFileTypeId).chopped(9); // without ".Document"
    EXPECT_EQ(typeIds.join(' '),
              "Quorvex QVDisplay QVTerminal QVTraceList QVPanelList QVFrontPanelYC QVFrontPanelOS "
              "QVFrontPanelHA2 QVFrontPanelHA4 QVFrontPanelBR2 QVFrontPanelBR4 QVFrontPanelFW "
              "QVFrontPanelHAZu2 QVFrontPanelHAZu4 QVFrontPanelBRZo2 QVFrontPanelBRZo4 "
              "QVFrontPanelFP QVFrontPanelRKM QVFrontPanelDU QVFrontPanelYT QVFrontPanelYP "
              "QVFrontPanelYS QVFrontPanelRKA QVFrontPanelRKP QVFrontPanelR8x4 QVFrontPanelR8x2 "
              "QVFileTree");
    // The indices follow the joined list above: 0 is Quorvex, 1 QVDisplay, 13 QVFrontPanelHAZu4
    // and 26 QVFileTree. A change to the template order moves these checks too.
    EXPECT_EQ(templates[0]->GetDocString(DocTemplate::regFileTypeName), "Quorv Document");
    EXPECT_EQ(templates[13]->GetDocString(DocTemplate::regFileTypeName), "QVFrontPanelHAZu4 Document");
    EXPECT_EQ(templates[13]->GetDocString(DocTemplate::fileNewName), "FrontPanelHAZu4");
    EXPECT_EQ(templates[13]->GetDocString(DocTemplate::docName), "Front Panel Control");
    EXPECT_EQ(templates[1]->GetDocString(DocTemplate::filterName), "Bitmap (*.bmp)");
    EXPECT_EQ(templates[26]->GetDocString(DocTemplate::docName), "DSO Mass Storage");
    for (DocTemplate* t : templates)
        EXPECT_FALSE(t->GetDocString(DocTemplate::fileNewName).isEmpty()) << t->GetResourceId();
    // The automation server is tied to the first template, so the order matters beyond the menus:
    // that template's type id is the "Quorvex.Document" a normal start stores.
    EXPECT_EQ(app.m_OleTemplateServer.Template(), templates[0]);
    EXPECT_FALSE(app.m_OleTemplateServer.IsMultiInstance());
}

TEST_F(AppTest, TheFallbackDeviceIsOneInertDevice) {
    // Asked for without a Start, so the fallback has to be available before InitInstance has run.
    CDevice* device = app.GetActiveDevice();
    ASSERT_TRUE(device);
    // A second request returns the same object, not a new device for each call.
    EXPECT_EQ(app.GetActiveDevice(), device);
    EXPECT_EQ(device->GetDeviceBus(), BUS_INVALID);
    EXPECT_EQ(device->GetAddressString(), QString());

    // Nothing reaches the local host, even with something listening where an empty address would lead.
    SimInstance listener;
    // The server may fail to start here. The connection count is then skipped, while the checks on
    // return values still hold.
    const bool listening = listener.Server().Start(QStringLiteral("127.0.0.1"));
    char reply[32] = {};
    EXPECT_EQ(device->WriteString("*IDN?"), 0);
    EXPECT_EQ(device->ReadString(reply, 31), 0);
    EXPECT_EQ(device->WaitForOPC(), 0);
    // Has no result to compare; it is called so that the connection count below covers it too.
    device->DeviceClear(1);
    int status = 0, error = 0, count = 0;
    device->GetStatus(&status, &error, &count);
    // Tests the error bit alone, so other status bits may be set as well.
    EXPECT_TRUE(status & IBSTA_ERR);
    if (listening) {
        EXPECT_EQ(listener.Server().Connections(), 0);
    }
    EXPECT_EQ(CQuorvexApp::DevicePaneText(device), "Unknown or no Device");
}

TEST_F(AppTest, TheActiveDeviceComesFromTheStoredList) {
    {
        // The list is gone before Start, so the application can only know these devices from the
        // stored profile. The model is set after Add and still has to arrive, though Save is not
        // called here.
        CDeviceList stored(1, 0, 0);
        stored.Add(stored.CreateDevice(BUS_NET, QStringLiteral("127.0.0.9"), QString()));
        stored.Add(stored.CreateDevice(BUS_NET, QStringLiteral("127.0.0.10"), QString()));
        stored.GetAt(1)->Model = QStringLiteral("DX424");
        // Activates the second entry, so a start that ignored the stored index and took the first
        // would be noticed.
        stored.SetActiveIndex(1);
    }
    ASSERT_TRUE(Start());
    ASSERT_EQ(app.m_DeviceList.GetCount(), 2);
    CDevice* device = app.GetActiveDevice();
    EXPECT_EQ(device, app.m_DeviceList.GetAt(1));
    EXPECT_EQ(CQuorvexApp::DevicePaneText(device), "Net DX424 on 127.0.0.10");

    // An active index past the end of the list falls back to the inert device.
    app.m_DeviceList.RemoveAt(1);
    EXPECT_EQ(app.GetActiveDevice()->GetDeviceBus(), BUS_INVALID);
}

TEST_F(AppTest, StatusPaneTextByBus) {
    // The serial port shares the wording of the network, and bus 8, one past BUS_NET_VXI11, gives
    // an empty text instead of the "Unknown or no Device" of BUS_INVALID.
    const struct {
        int bus;
        const char* address;
        const char* text;
    } cases[] = {
        {BUS_INVALID, "", "Unknown or no Device"},
        {BUS_GPIB0, "5", "YC at GPIB0 addr 5"},
        {BUS_GPIB3, "12", "YC at GPIB3 addr 12"},
        {BUS_RS232, "1", "Net YC on 1"},
        {BUS_NET, "127.0.0.5", "Net YC on 127.0.0.5"},
        {BUS_NET_VXI11, "10.1.1.2", "Net-VXI11  YC on 10.1.1.2"},
        {8, "x", ""},
    };
    for (const auto& c : cases) {
        CNetworkDevice device(c.bus, QString::fromUtf8(c.address), QString());
        device.Model = "YC";
        EXPECT_EQ(CQuorvexApp::DevicePaneText(&device), QString::fromUtf8(c.text)) << c.bus;
    }
}

TEST_F(AppTest, IdlePeriodSetsThePaneAndRaisesAMovedNote) {
    ASSERT_TRUE(Start());
    int raised = 0;
    app.m_windows.raiseMovedNote = [&] { ++raised; };
    for (long count : {0L, 99L, 100L, 999L, 1001L})
        EXPECT_TRUE(app.OnIdle(count)) << count;
    // Of the counts tried, 1000 alone returns FALSE; its neighbours 999 and 1001 return TRUE. The
    // six calls together raise the note once.
    EXPECT_FALSE(app.OnIdle(1000));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(main->paneText, "Unknown or no Device");
    // Cleared so that the text found after RunIdle was set by that run and is not left over from
    // the OnIdle calls.
    main->paneText.clear();
    main->idleUpdates = 0;
    app.RunIdle();
    EXPECT_EQ(main->paneText, "Unknown or no Device");
    EXPECT_EQ(main->idleUpdates, 1);
    EXPECT_EQ(raised, 2);
}

TEST_F(AppTest, OpenDocumentOfTypeActivatesOrOpens) {
    AddKind(IDR_TERMINAL);
    ASSERT_TRUE(Start()); // opens Terminal1
    DocTemplate* terminal = Kind(IDR_TERMINAL);
    auto* first = static_cast<PlainFrame*>(terminal->Documents()[0]->GetFirstView()->GetParentFrame());
    // Reset because opening the window may have set it. SW_SHOWNORMAL further down then comes from
    // the activation.
    first->lastShowCommand = 0;
    terminal->OpenDocumentFile(QString()); // Terminal2 is now the active one

    // With TRUE an open window of the type is reused, and it is the first document's, even though
    // Terminal2 was active. The count stays at 2; the later call with FALSE opens a third.
    app.OpenDocumentOfType("QVTerminal.Document", TRUE);
    EXPECT_EQ(terminal->GetDocumentCount(), 2);
    EXPECT_EQ(first->lastShowCommand, SW_SHOWNORMAL);
    EXPECT_EQ(main->GetActiveFrame(), first);

    app.OpenDocumentOfType("QVTerminal.Document", FALSE);
    EXPECT_EQ(terminal->GetDocumentCount(), 3);
    app.OpenDocumentOfType("QVTerminal", TRUE); // type ids match whole
    app.OpenDocumentOfType("QVNothing.Document", TRUE);
    EXPECT_EQ(terminal->GetDocumentCount(), 3);
    EXPECT_TRUE(prompter.Prompts().isEmpty());
}

TEST_F(AppTest, AlignmentIsOfferedBesideExactlyOneDisplay) {
    AddKind(IDR_DISPLAY);
    AddKind(IDR_FRONTPANEL_YC);
    AddKind(IDR_FRONTPANEL_OS);
    ASSERT_TRUE(Start());
    const QString question = "Do you want the front panel to be aligned with the display ?";
    // The question needs the offer switched on and exactly one display: 0, 2 or 3 displays do not
    // ask. A panel that is already open makes no difference.
    const struct {
        int displays;
        uint8_t offer;
        bool panelOpen;
        bool asked;
    } cases[] = {
        {0, 1, false, false}, {1, 1, false, true},  {2, 1, false, false},
        {3, 1, false, false}, {1, 0, false, false}, {1, 1, true, true},
    };
    for (const auto& c : cases) {
        // Clears away the windows of the case before. The fourth case leaves three displays, and
        // the fifth needs exactly one.
        app.CloseAllDocuments();
        for (int i = 0; i < c.displays; ++i)
            Kind(IDR_DISPLAY)->OpenDocumentFile(QString());
        if (c.panelOpen)
            Kind(IDR_FRONTPANEL_YC)->OpenDocumentFile(QString());
        app.m_bOfferPanelAlignment = c.offer;
        prompter.Clear();
        prompter.Answer(IDNO);
        app.OpenDocumentOfType("QVFrontPanelYC.Document", FALSE);
        EXPECT_EQ(prompter.Texts(), c.asked ? QStringList{question} : QStringList{})
            << c.displays << " displays, offer " << int(c.offer) << ", open " << c.panelOpen;
    }
    EXPECT_TRUE(CommandView::received.isEmpty()); // always answered No
}

TEST_F(AppTest, YesSizesTheDisplayThatIsOpenEvenAfterItsRegisteredViewWentAway) {
    AddKind(IDR_DISPLAY);
    AddKind(IDR_FRONTPANEL_OS);
    ASSERT_TRUE(Start());
    Document* kept = Kind(IDR_DISPLAY)->OpenDocumentFile(QString());
    // Closing this second display brings the count back to one, which the alignment question
    // requires.
    Document* closed = Kind(IDR_DISPLAY)->OpenDocumentFile(QString());
    app.m_pDisplayView.Watch(closed->GetFirstView());
    closed->OnCloseDocument();
    EXPECT_FALSE(app.m_pDisplayView); // it does not dangle

    prompter.Answer(IDYES);
    // No view is registered any more, so the command has to find the remaining display through its
    // open document.
    app.OpenDocumentOfType("QVFrontPanelOS.Document", TRUE);
    EXPECT_EQ(Kind(IDR_FRONTPANEL_OS)->GetDocumentCount(), 1);
    EXPECT_EQ(CommandView::received, QList<int>({ID_AUTOSIZE_FIT_FRONTPANEL}));

    // With the registered view alive, that view is the one sized.
    app.m_pDisplayView.Watch(kept->GetFirstView());
    CommandView::received.clear();
    prompter.Answer(IDYES);
    app.OpenDocumentOfType("QVFrontPanelOS.Document", FALSE);
    EXPECT_EQ(CommandView::received, QList<int>({ID_AUTOSIZE_FIT_FRONTPANEL}));
}

TEST_F(AppTest, ProgressServicePercentagesAndCancel) {
    FakeHost host;
    ASSERT_TRUE(Start());
    // No widget lives at this address. It merely gives the progress window a non-null owner, so
    // nothing on this path may dereference it.
    main->widget = reinterpret_cast<QWidget*>(static_cast<quintptr>(0x1000));
    ProgressCallback update = app.StartProgress("Saving", "trace 1", 200, FALSE);
    ASSERT_TRUE(update);
    EXPECT_EQ(host.caption, "Saving");
    EXPECT_EQ(host.text, "trace 1");
    // The bar counts percent whatever total is given, here 200.
    EXPECT_EQ(host.range, qMakePair(0, 100));
    EXPECT_FALSE(host.ownerEnabled);
    // The steps run in order, because the total is remembered between calls: after 400 is given,
    // 100 with -1 is 25, and 50 with 0 is 12.5, cut to 12. Then 30000000 * 100 is 3000000000, more
    // than a 32-bit int holds, so the calculation must not be done in int.
    const struct {
        int done, total, pos;
    } steps[] = {
        {-1, 400, 0},             // a new total, and the bar at 0
        {100, -1, 25},            // the remembered total
        {50, 0, 12},              // a total of 0 keeps the remembered one
        {30000000, 60000000, 50}, // beyond 2^31 / 100 the percentage still holds
        {2000000000, 2100000000, 95},
        {2100000000, 2000000000, 100}, // more than the total: full, not beyond
        {-2000000000, 2000000000, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(CQuorvexApp::UpdateProgress(s.done, s.total), 0);
        EXPECT_EQ(host.pos, s.pos) << s.done << "/" << s.total;
    }
    app.SetProgressText("trace 2");
    EXPECT_EQ(host.text, "trace 2");
    host.events->OnCancel();
    // A cancel is reported once: the first update after it returns non-zero and the next returns 0
    // again. A caller has to act on that first answer.
    EXPECT_NE(update(1, -1), 0);
    EXPECT_EQ(update(1, -1), 0);

    // A second start before the end replaces the window, and the end gives the owner back.
    app.StartProgress("Again", "", 10, TRUE);
    EXPECT_EQ(host.open, 1);
    EXPECT_TRUE(host.cancelHidden);
    app.EndProgress();
    EXPECT_EQ(host.open, 0);
    EXPECT_TRUE(host.ownerEnabled);
    EXPECT_EQ(CQuorvexApp::UpdateProgress(5, 10), 0); // no window: nothing to move, nothing cancelled
}

TEST_F(AppTest, AProgressRestartedWhileItsWindowPumpsEventsKeepsTheOldWindowUntilTheUpdateEnds) {
    FakeHost host;
    ASSERT_TRUE(Start());
    main->widget = reinterpret_cast<QWidget*>(static_cast<quintptr>(0x1000));
    app.StartProgress("First", "", 100, FALSE);
    // A click handled inside the update's event pump starts another transfer.
    QTimer::singleShot(0, [&] { app.StartProgress("Second", "", 10, FALSE); });
    EXPECT_EQ(CQuorvexApp::UpdateProgress(50, 100), 0);
    // Once the update has returned, the first window is gone as well and only the second is
    // counted.
    EXPECT_EQ(host.open, 1);
    EXPECT_EQ(host.caption, "Second");
    app.EndProgress();
    EXPECT_EQ(host.open, 0);
    EXPECT_TRUE(host.ownerEnabled);
}

TEST_F(AppTest, FirstRunWelcome) {
    // Answer 3 starts the search at once; the fixture's default of 4 postpones it.
    welcomeAnswer = 3;
    ASSERT_TRUE(Start());
    EXPECT_EQ(welcomeAtSleep, 3333);
    EXPECT_EQ(selectorCalls, QStringList({"1,0,1,0"})); // search at once, no parent, options 1 and 0
    app.ShowFirstRunWelcome();                          // once per run
    EXPECT_EQ(clock.TotalSlept(), 3333u);
    EXPECT_EQ(selectorCalls.size(), 1);

    TestProfile found;
    Profile::WriteInt("General", "FoundDevicesBefore", 1);
    // A new application, so that it is the stored FoundDevicesBefore that holds the welcome back
    // and not the once-per-run rule checked above. The wait is skipped too.
    TestApp later;
    int welcomes = 0;
    later.m_windows.welcome = [&] { return ++welcomes, 3; };
    later.ShowFirstRunWelcome();
    EXPECT_EQ(welcomes, 0);
    EXPECT_EQ(clock.TotalSlept(), 3333u);
}

TEST_F(AppTest, ScopeFinderPausesTheDisplaysAutoRefresh) {
    ASSERT_TRUE(Start());
    CountingCursor cursor;
    const quint64 slept = clock.TotalSlept();
    // With auto-refresh already off there is nothing to let finish, so the command goes ahead
    // without the wait of 500.
    g_bDisplayAutoRefresh = FALSE;
    EXPECT_TRUE(app.ExecuteCommand(ID_SCOPE_FINDER));
    EXPECT_EQ(clock.TotalSlept(), slept);
    g_bDisplayAutoRefresh = TRUE;
    EXPECT_TRUE(app.ExecuteCommand(ID_SCOPE_FINDER));
    EXPECT_FALSE(g_bDisplayAutoRefresh);
    EXPECT_EQ(clock.TotalSlept(), slept + 500);
    // The first argument is 0 where the first-run welcome passes 1: the command opens the selector
    // without starting a search.
    EXPECT_EQ(selectorCalls, QStringList({"0,0,1,0", "0,0,1,0"}));
    EXPECT_EQ(cursor.begins, 2);
    // Back at 0, so both wait cursors that were begun have also been ended.
    EXPECT_EQ(cursor.depth, 0);
}

TEST_F(AppTest, TheFirmwareWizardPausesTheDisplaysAutoRefreshBeforeItOpens) {
    ASSERT_TRUE(Start());
    QList<BOOL> refreshWhenOpened;
    quint64 sleptWhenOpened = 0;
    // Samples the flag and the clock at the moment the wizard opens. Checked after the command,
    // the same values would not show that the pause came first.
    app.m_windows.firmwareWizard = [&](CDevice*) {
        refreshWhenOpened << g_bDisplayAutoRefresh;
        sleptWhenOpened = clock.TotalSlept();
    };
    CDevice* device = app.GetActiveDevice();
    const int family = device->ModelFamily;
    // The firmware commands are disabled for the other families tested below, and ExecuteCommand
    // would then return FALSE without opening the wizard.
    device->ModelFamily = FAMILY_CLASSIC;
    const quint64 slept = clock.TotalSlept();
    g_bDisplayAutoRefresh = TRUE;
    EXPECT_TRUE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_WIZARD));
    // A refresh under way had its time to finish before the wizard talks to the instrument.
    EXPECT_EQ(sleptWhenOpened, slept + 500);
    g_bDisplayAutoRefresh = FALSE;
    EXPECT_TRUE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_WIZARD));
    EXPECT_EQ(clock.TotalSlept(), slept + 500);
    EXPECT_EQ(refreshWhenOpened, QList<BOOL>({FALSE, FALSE}));
    device->ModelFamily = family;
}

TEST_F(AppTest, FirmwareCommandsOnlyForTheClassicFamily) {
    ASSERT_TRUE(Start());
    QStringList ran;
    BOOL wantWizard = TRUE;
    app.m_windows.firmwareWizard = [&](CDevice* d) {
        ran << "wizard";
        EXPECT_EQ(d, app.GetActiveDevice());
    };
    app.m_windows.firmwareFromFile = [&](CDevice*) {
        ran << "file";
        return wantWizard;
    };
    CDevice* device = app.GetActiveDevice();
    const int family = device->ModelFamily;
    // For these families ExecuteCommand must refuse too, not just the menu state: the list of runs
    // at the end has no entry from this loop.
    for (int f : {FAMILY_UNKNOWN, FAMILY_KIVO, FAMILY_QUILLON, FAMILY_LOCAL}) {
        device->ModelFamily = f;
        EXPECT_FALSE(app.UpdateCommand(ID_FIRMWARE_UPDATE_WIZARD).IsEnabled()) << f;
        EXPECT_FALSE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_FROM_FILE)) << f;
    }
    device->ModelFamily = FAMILY_CLASSIC;
    EXPECT_TRUE(app.UpdateCommand(ID_FIRMWARE_UPDATE_WIZARD).IsEnabled());
    EXPECT_TRUE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_FROM_FILE)); // the file dialog asks for the wizard
    wantWizard = FALSE;
    EXPECT_TRUE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_FROM_FILE));
    device->ModelFamily = family;
    // The first file command returned TRUE and went on to the wizard, the second returned FALSE
    // and stopped: "file", "wizard", then "file".
    EXPECT_EQ(ran, QStringList({"file", "wizard", "file"}));
}

TEST_F(AppTest, ProgramFolder) {
    // The folder ends in a slash, which Qt's path lacks, so a file name can be appended directly.
    EXPECT_EQ(app.GetAppDirectory(), QCoreApplication::applicationDirPath() + "/");
}
