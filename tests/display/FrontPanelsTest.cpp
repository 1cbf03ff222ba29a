// The front-panel windows against the simulated instrument: New Front Panel's choice and its messages,
// the key-table panels' presses, knobs, soft keys and tip, how a panel is built for an instrument, the
// picture panels' clicks, the display refresh at each release, and a picture of every panel.
#include "display/ui/FrontPanels.h"
#include "display/FrontPanelDoc.h"
#include "display/ui/ColorButton.h"
#include "display/ui/FrontPanelKeyView.h"
#include "display/ui/FrontPanelPictureView.h"
#include "display/ui/FrontPanelRefresh.h"
#include "display/ui/Knob.h"

#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/SharedDialogs.h"
#include "sim/core/RolpServer.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {
// Opens front-panel windows in a test main frame, presses and turns their controls with synthetic
// Qt events, and judges them mainly by the command strings that reach a simulated instrument. The
// fixture registers the panel templates plus a plain display and terminal window, then makes one
// network device the active one. A test rewrites that device's family, model, channels and options
// and then opens a panel, so the order matters. Sent() drains the simulator's transcript between
// steps, and g_refreshes collects the titles of refreshed display documents, which are created by
// a factory and so have no other link to the test.
QStringList g_refreshes;

// A display window of the test's own: its document notes each Refresh Image it gets, with its title.
class RecordingDisplayDoc : public Document {
public:
    RecordingDisplayDoc() {
        // The title is read when the command arrives, not when the document is built, so the list
        // holds the title the window carries at that moment and can be compared with
        // GetWindowTitle().
        MapCommand(ID_REFRESH, [this] { g_refreshes << GetTitle(); });
    }
};
class PlainView : public QWidget, public View {
public:
    explicit PlainView(QWidget* parent) : QWidget(parent) { setFixedSize(120, 90); }
};

class FrontPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_refreshes.clear();
        // The frame comes first because the templates and the device are set up in the app it
        // belongs to. ASSERT_TRUE leaves SetUp at once on failure, so nothing below runs with a
        // null frame.
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        frame->resize(1400, 1000);
        frame->show();
        for (int id : FrontPanelKinds())
            app.AddDocTemplate(MakeFrontPanelTemplate(id));
        app.AddDocTemplate(new DocTemplate(IDR_DISPLAY, LoadResString(IDR_DISPLAY),
                                           DocumentFactoryFor<RecordingDisplayDoc>(),
                                           FrameFactoryFor<MdiChildFrame>(), ViewFactoryFor<PlainView>()));
        app.AddDocTemplate(new DocTemplate(IDR_TERMINAL, LoadResString(IDR_TERMINAL),
                                           DocumentFactoryFor<Document>(), FrameFactoryFor<MdiChildFrame>(),
                                           ViewFactoryFor<PlainView>()));
        app.m_hHandCursor = Qt::PointingHandCursor;
        // With this flag at 1, the first soft key runs the tip dialog. It starts at 0 so that
        // tests not concerned with the tip can press soft keys freely; the tip test sets it back
        // to 1 and scripts its answer first.
        app.m_bSoftKeyTipPending = 0;
        app.m_bOfferPanelAlignment = 0;
        ASSERT_TRUE(sim.Start());
        // The simulator is started before this line because the device is built from its address,
        // and the device must exist before Instrument() writes through the pointer.
        device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        Instrument(0, "R8434", 4, "");
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
    }
    // Documents are closed and their deferred deletions run while the app, the simulator and the
    // scripts still exist. The two counts are checked last, so a dialog or message raised by the
    // closing itself also fails the test.
    void TearDown() override {
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // Rewrites the one shared device instead of adding another, so panels already open stay open
    // while the next New sees the new model. It also sets Alive back to 1 for a test that had
    // cleared it.
    void Instrument(int family, const char* model, int channels, const char* options) {
        device->Alive = 1;
        device->ModelFamily = family;
        device->Model = QString::fromLatin1(model);
        device->Channels = channels;
        device->Options = QString::fromLatin1(options);
    }
    // The commands the simulator took in since the last call (a query answered last means everything
    // before it has arrived; that query is left out).
    QStringList Sent() {
        // Commands travel over a connection, so reading the transcript without this wait could
        // miss the latest ones. Clearing afterwards makes an empty list from the next call mean
        // that nothing was sent in between.
        device->WaitForOPC();
        QStringList commands = sim.Transcript().Commands();
        commands.removeAll("*OPC?");
        sim.Transcript().Clear();
        return commands;
    }
    MdiChildFrame* ActiveFrame() const { return dynamic_cast<MdiChildFrame*>(frame->GetActiveFrame()); }
    // Relies on New Front Panel leaving its window active. The result is null when no frame is
    // active or the active view is of another type, which is why callers assert it before use.
    template <class V> V* OpenPanel() {
        frame->OnFileNewFrontPanel();
        MdiChildFrame* f = ActiveFrame();
        return f ? dynamic_cast<V*>(f->GetActiveView()) : nullptr;
    }
    // The closing Sent() throws away whatever the opening put in the transcript, so the first list
    // a test reads holds only what its own actions caused.
    CFrontPanelKeyView* OpenKeyPanel(int family, const char* model, int channels, const char* options = "") {
        Instrument(family, model, channels, options);
        auto* view = OpenPanel<CFrontPanelKeyView>();
        Sent();
        return view;
    }
    MdiChildFrame* OpenDisplay() {
        app.FindTemplate(IDR_DISPLAY)->OpenDocumentFile(QString(), TRUE);
        return ActiveFrame();
    }
    // Controls are found by object name, which is the resource id in decimal: id 1035 is the child
    // named "1035". A panel without that control gives null.
    static QWidget* Control(QWidget* view, int id) { return view->findChild<QWidget*>(QString::number(id)); }

    // Members are built in this order and destroyed in reverse, so the test profile and both
    // scripts exist before the app is constructed and outlive it.
    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    SimInstance sim;
    CNetworkDevice* device = nullptr;
};
} // namespace

TEST_F(FrontPanelsTest, NewFrontPanelOpensTheFamilysWindowOnceAndTitlesItFrontPanelControl) {
    const struct {
        int family;
        const char* model;
        int channels;
        const char* view;
        bool goesLocal;
    } cases[] = {
        {0, "R8434", 4, "CFrontPanelR8x2View", true}, {0, "R8344", 4, "CFrontPanelR8x4View", true},
        {0, "YS84", 4, "CFrontPanelYSView", false},   {0, "RKA-1", 4, "CFrontPanelRKAView", true},
        {1, "BR640", 2, "CFrontPanelBR2View", true},  {1, "HAZU2", 4, "CFrontPanelHAZuView", true},
        {1, "FW20", 4, "CFrontPanelFwView", true},    {1, "XZY4", 4, "CFrontPanelFPView", true},
    };
    for (const auto& c : cases) {
        Instrument(c.family, c.model, c.channels, "");
        // Each row starts from an empty transcript, so the empty messages counted below belong to
        // this row's opening and not to an earlier one.
        sim.Transcript().Clear();
        frame->OnFileNewFrontPanel();
        MdiChildFrame* panel = ActiveFrame();
        ASSERT_TRUE(panel) << c.model;
        EXPECT_STREQ(dynamic_cast<QObject*>(panel->GetActiveView())->metaObject()->className(), c.view);
        EXPECT_EQ(panel->GetWindowTitle(), "Front Panel Control") << c.model;
        EXPECT_TRUE(dynamic_cast<CChildFrame2*>(panel)) << c.model;
        device->WaitForOPC();
        // The local-control messages are empty messages, which the transcript's commands leave out.
        const auto empty = [&] {
            // Counts records with no payload that are not urgent. Urgent ones are left out so that
            // they cannot pass for a local-control message.
            int n = 0;
            for (const SimRecord& r : sim.Transcript().Records())
                n += !r.urgent && r.payload.isEmpty();
            return n;
        };
        EXPECT_EQ(empty() > 0, c.goesLocal) << c.model;
        // Besides checking that opening sent no command, this call clears the transcript. The
        // count of exactly 0 after the second New depends on that.
        EXPECT_TRUE(Sent().isEmpty()) << c.model;

        // A second New brings the same window forward and sends nothing at all.
        frame->OnFileNewFrontPanel();
        EXPECT_EQ(ActiveFrame(), panel);
        device->WaitForOPC();
        EXPECT_EQ(empty(), 0) << c.model;
        Sent();
    }
    // Eight rows, each with New chosen twice, leave eight windows: every row has a window of its
    // own and no second New added one.
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 8);
}

TEST_F(FrontPanelsTest, AnInstrumentThatDoesNotAnswerGetsTheMessageAndNoWindow) {
    device->Alive = 0;
    prompter.Answer(IDOK);
    frame->OnFileNewFrontPanel();
    ASSERT_EQ(prompter.Texts().size(), 1);
    EXPECT_EQ(prompter.Texts()[0], LoadResString(IDS_SCOPE_NOT_RESPONDING));
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    // The command stays handled although the instrument is silent, so the user can choose it again
    // and gets the message rather than a dead menu entry.
    EXPECT_EQ(app.UpdateCommand(ID_FILE_NEW_FRONT_PANEL).IsHandled(), true);
}

TEST_F(FrontPanelsTest, AKeySendsOnTheMousePressOnlyAndKnobsSendTheirTurns) {
    CFrontPanelKeyView* view = OpenKeyPanel(0, "R8434", 4);
    ASSERT_TRUE(view);
    // -1 means that no key is held. The code is 28 only between the press and the release of key
    // 1035, while the command goes out once, on the press.
    EXPECT_EQ(CFrontPanelKeyView::CurrentKeyCode(KeyPanelFamily::R8x2), -1);
    QWidget* timebase = Control(view, 1035);
    ASSERT_TRUE(timebase);
    QTest::mousePress(timebase, Qt::LeftButton);
    EXPECT_EQ(CFrontPanelKeyView::CurrentKeyCode(KeyPanelFamily::R8x2), 28);
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 28,1"}));
    QTest::mouseRelease(timebase, Qt::LeftButton);
    EXPECT_EQ(CFrontPanelKeyView::CurrentKeyCode(KeyPanelFamily::R8x2), -1);
    EXPECT_TRUE(Sent().isEmpty());

    // The keyboard, a label, a knob's press and a double click's second press send nothing.
    timebase->setFocus();
    QTest::keyClick(timebase, Qt::Key_Space);
    QLabel* label = nullptr;
    for (QLabel* l : view->findChildren<QLabel*>()) {
        if (l->text() == "Timebase")
            label = l;
    }
    ASSERT_TRUE(label);
    QTest::mouseClick(view, Qt::LeftButton, {}, label->geometry().center());
    QWidget* offset = Control(view, 1186);
    ASSERT_TRUE(offset);
    QTest::mouseClick(offset, Qt::LeftButton);
    // Qt delivers the second press of a double click as MouseButtonDblClick, not as a normal
    // press. The event is built by hand so that this case is tested without a first press, which
    // would send a command of its own.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 5), timebase->mapToGlobal(QPointF(5, 5)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(timebase, &second);
    EXPECT_TRUE(Sent().isEmpty());

    // Both channels' knobs, turned either way.
    for (int id : {1186, 1187, 1197, 1198}) {
        auto* knob = qobject_cast<CKnob*>(Control(view, id));
        ASSERT_TRUE(knob) << id;
        // The signal is emitted directly, so this checks the panel's mapping apart from the knob's
        // mouse handling. The sign goes through unchanged: id 1197 with -3 becomes "52,-3".
        // Afterwards CurrentValue is 2, from 1198, the last knob turned.
        emit knob->Turned(id == 1197 ? -3 : 2);
    }
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 51,2", "$$SY_FP 49,2", "$$SY_FP 52,-3", "$$SY_FP 50,2"}));
    EXPECT_EQ(CFrontPanelKeyView::CurrentValue(KeyPanelFamily::R8x2), 2);
    // The panel's own calls, for controls it lacks and for a key given as a knob.
    EXPECT_TRUE(view->OnKnobEvent(1035, 5));
    EXPECT_TRUE(view->OnKnobEvent(4242, 5));
    EXPECT_FALSE(view->PressKey(1186));
    EXPECT_FALSE(view->PressKey(0));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(FrontPanelsTest, AKnobTurnsByNotchesAndAPressAloneTurnsNothing) {
    CKnob knob;
    knob.resize(40, 40);
    QList<int> turns;
    QObject::connect(&knob, &CKnob::Turned, [&](int v) { turns << v; });
    // On a 40 by 40 knob this point is the middle of the right edge. The press only gives the
    // starting angle, and turns are measured from there.
    QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(39, 20));
    EXPECT_TRUE(turns.isEmpty());
    // A quarter turn clockwise (right side to the bottom) is six notches of 15 degrees.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 39), knob.mapToGlobal(QPointF(20, 39)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&knob, &move);
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(20, 39));
    // The quarter turn arrives as one signal carrying 6, not as six signals of 1, and the release
    // adds nothing.
    EXPECT_EQ(turns, QList<int>({6}));
    knob.setFocus();
    QTest::keyClick(&knob, Qt::Key_Down);
    QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_EQ(turns, QList<int>({6, -1, 1}));
}

TEST_F(FrontPanelsTest, SoftKeysFromTheBroadcastAndTheTipOncePerRun) {
    CFrontPanelKeyView* r8 = OpenKeyPanel(0, "R8434", 4);
    CFrontPanelKeyView* yc = OpenKeyPanel(0, "YC300", 4);
    ASSERT_TRUE(r8 && yc);
    // The broadcast reaches both open panels, so soft key 2 is sent twice. Numbers 7 and -1 lie
    // outside the soft keys and send nothing, while 6, used further down, is still valid.
    frame->SendMessageToDescendants(WM_APP, 2, 0);
    frame->SendMessageToDescendants(WM_APP, 7, 0);
    frame->SendMessageToDescendants(WM_APP, -1, 0);
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 2,1", "$$SY_FP 2,1"}));

    // The tip, ticked: shown once, the key still sent, the button left up, the choice stored.
    app.m_bSoftKeyTipPending = 1;
    app.m_bSoftKeyTipEnabled = 1;
    QString caption, text1;
    // Scripts the dialog that the next press will run. Caption and text are copied out here
    // because the dialog can be read only while it is running, and accept() comes before result()
    // so that the returned code is the accepted one.
    dialogs.Act([&](QDialog& d) {
        caption = d.windowTitle();
        text1 = d.findChild<QLabel*>(QString::number(CSoftKeyTipDialog::IDC_TEXT1))->text();
        d.findChild<QCheckBox*>(QString::number(CSoftKeyTipDialog::IDC_DONT_SHOW))->setChecked(true);
        d.accept();
        return d.result();
    });
    auto* soft = qobject_cast<QAbstractButton*>(Control(yc, 1048));
    ASSERT_TRUE(soft);
    QTest::mousePress(soft, Qt::LeftButton);
    // The dialog runs inside the mouse press, so the button must already be up again when the
    // press returns, before any release arrives.
    EXPECT_FALSE(soft->isDown());
    QTest::mouseRelease(soft, Qt::LeftButton);
    EXPECT_EQ(dialogs.Runs(), QStringList({"CSoftKeyTipDialog"}));
    EXPECT_EQ(caption, "Quorvex Tip");
    EXPECT_TRUE(text1.startsWith("Did you know that instead of clicking on a softkey\n"));
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 0,1"}));
    EXPECT_EQ(app.m_bSoftKeyTipPending, 0);
    EXPECT_EQ(app.m_bSoftKeyTipEnabled, 0);
    EXPECT_EQ(Profile::GetInt("General", "SoftKeyWarningDialog", 1), 0);

    // Later soft keys, in either panel, show no tip; other keys never did.
    QTest::mouseClick(Control(r8, 1053), Qt::LeftButton);
    frame->SendMessageToDescendants(WM_APP, 6, 0);
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 1,1", "$$SY_FP 6,1", "$$SY_FP 6,1"}));
    EXPECT_EQ(dialogs.Runs().size(), 1);

    // Left unticked, the tip is gone for this run but not for the next.
    app.m_bSoftKeyTipPending = 1;
    app.m_bSoftKeyTipEnabled = 1;
    // The ticked tip above stored 0, so the value is put back to 1. Otherwise the last check could
    // not show that an unticked tip leaves the stored choice alone.
    Profile::WriteInt("General", "SoftKeyWarningDialog", 1);
    dialogs.Answer(QDialog::Accepted);
    EXPECT_TRUE(r8->PressKey(1074));
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 6,1"}));
    EXPECT_EQ(app.m_bSoftKeyTipEnabled, 1);
    EXPECT_EQ(Profile::GetInt("General", "SoftKeyWarningDialog", 1), 1);
}

TEST_F(FrontPanelsTest, APanelIsBuiltForItsInstrumentsChannelsOptionsAndTheHiddenSwitch) {
    const auto shown = [&](QWidget* view, int id) {
        QWidget* w = Control(view, id);
        return w && !w->isHidden();
    };
    CFrontPanelKeyView* yc = OpenKeyPanel(0, "YC300", 2, "HW");
    ASSERT_TRUE(yc);
    for (int id : {1051, 1055, 1283, 1287, 1124, 1288})
        EXPECT_FALSE(shown(yc, id)) << id;
    for (int id : {1046, 1050, 1069, 1072, 1035})
        EXPECT_TRUE(shown(yc, id)) << id;
    // The click goes to the view itself at the hidden key's centre, and checks that a control
    // which is not shown cannot be triggered through its place on the panel.
    QTest::mouseClick(yc, Qt::LeftButton, {}, Control(yc, 1283)->geometry().center());
    EXPECT_TRUE(Sent().isEmpty());

    app.CloseAllDocuments();
    FlushDeletes();
    // Set before the next panel is opened, after the earlier ones are closed, because the checks
    // look at how a panel is built. The six controls hidden on the two-channel panel are all
    // expected on this one.
    app.m_bSecret = 1;
    CFrontPanelKeyView* rka = OpenKeyPanel(0, "RKA-1", 4, "HW,ZKM");
    ASSERT_TRUE(rka);
    for (int id : {1051, 1055, 1283, 1287, 1124, 1288})
        EXPECT_TRUE(shown(rka, id)) << id;
    QTest::mouseClick(Control(rka, 1283), Qt::LeftButton);
    QTest::mouseClick(Control(rka, 1124), Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 73,1", "$$SY_FP 17,1"}));

    // YS hides its timebase, trigger and channel controls whatever the instrument, and shows Custom.
    CFrontPanelKeyView* ys = OpenKeyPanel(0, "YS84", 4);
    ASSERT_TRUE(ys);
    for (int id : {1035, 1046, 1051, 1069, 1186, 1190})
        EXPECT_FALSE(shown(ys, id)) << id;
    for (int id : {1283, 1191, 1098})
        EXPECT_TRUE(shown(ys, id)) << id;

    // YP's form lacks six of its table's keys: those rows get no coloured key.
    CFrontPanelKeyView* yp = OpenKeyPanel(0, "YT60", 4);
    ASSERT_TRUE(yp);
    const auto& table = KeyTableOf(KeyPanelFamily::YP);
    std::set<int> keyless;
    for (size_t i = 0; i < table.size(); ++i) {
        // Knob rows and rows with id 0 are skipped, as neither should have a coloured key.
        // Button() takes the row's index in the table, not the control id, so loop and table must
        // stay in step.
        if (!table[i].bKnob && table[i].nID && !yp->Button(i))
            keyless.insert(table[i].nID);
    }
    EXPECT_EQ(keyless, std::set<int>({1116, 1119, 1120, 1284, 1285, 1312}));
    auto* store = qobject_cast<CColorButton*>(Control(yp, 1286));
    ASSERT_TRUE(store && store->IsAttached());
    EXPECT_EQ(store->Look().face, QColor(32, 128, 192));
    EXPECT_EQ(store->Look().text, QColor(0, 0, 0));
    EXPECT_EQ(store->Look().fontHeight, 10);
    EXPECT_EQ(store->Look().bevel, 2);
    EXPECT_EQ(store->Look().disabledText, QColor(1, 0, 0));
}

TEST_F(FrontPanelsTest, AReleaseRefreshesTheFirstDisplayWindowBelowThePanel) {
    MdiChildFrame* first = OpenDisplay();
    MdiChildFrame* second = OpenDisplay();
    // Opened after both displays, this window lies between them and the panel. The refresh has to
    // pass over it and reach the second display, the nearest one below.
    app.FindTemplate(IDR_TERMINAL)->OpenDocumentFile(QString(), TRUE); // not a display: passed over
    CFrontPanelKeyView* view = OpenKeyPanel(0, "R8434", 4);
    ASSERT_TRUE(first && second && view);
    MdiChildFrame* panel = ActiveFrame();

    // Over empty panel space, and after a key.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 2, view->height() - 2));
    QTest::mouseClick(Control(view, 1098), Qt::LeftButton);
    // Two releases give two refreshes but only one command: the click on empty space refreshes the
    // display without sending a key.
    EXPECT_EQ(g_refreshes, QStringList({second->GetWindowTitle(), second->GetWindowTitle()}));
    EXPECT_EQ(Sent(), QStringList({"$$SY_FP 13,1"}));

    // Another order: the first display right below the panel.
    g_refreshes.clear();
    // Activating a window brings it to the top, so raising the first display and then the panel
    // leaves the first display directly below the panel.
    first->ActivateFrame();
    panel->ActivateFrame();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 2, view->height() - 2));
    EXPECT_EQ(g_refreshes, QStringList({first->GetWindowTitle()}));

    // Displays above the panel are not looked at.
    g_refreshes.clear();
    first->ActivateFrame();
    second->ActivateFrame();
    // Both displays were raised after the panel, so no display is left below it. The call returns
    // false and refreshes nothing.
    EXPECT_FALSE(RefreshDisplayBelow(panel));
    EXPECT_TRUE(g_refreshes.isEmpty());
}

TEST_F(FrontPanelsTest, APictureClickSendsItsPlaceAsFractionsWithADecimalPointInAnyLocale) {
    // Under a decimal-comma locale a half could be written as 0,500000, and the comma also
    // separates the two numbers in the command. Where no such locale is available the test is
    // skipped.
    DecimalCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << comma.Why();
    Instrument(1, "BR640", 2, "");
    // Opened before the panel so that it lies below it; each of the four releases then refreshes
    // it, which the count after the loop checks.
    MdiChildFrame* display = OpenDisplay();
    auto* view = OpenPanel<CFrontPanelPictureView>();
    ASSERT_TRUE(view && display);
    ASSERT_EQ(view->size(), QSize(150, 359));
    Sent();
    // Each coordinate is divided by the full width or height, so the last pixel stays under 1:
    // 149/150 is 0.993333 and 358/359 is 0.997214. In the third row 359 / 4 is an integer division
    // giving 89, and 89/359 is 0.247911.
    const struct {
        QPoint at;
        const char* sent;
    } cases[] = {
        {{0, 0}, "$$SY_FP 0.000000,0.000000"},
        {{75, 0}, "$$SY_FP 0.500000,0.000000"},
        {{30, 359 / 4}, "$$SY_FP 0.200000,0.247911"},
        {{149, 358}, "$$SY_FP 0.993333,0.997214"},
    };
    for (const auto& c : cases) {
        // Sent as they come, since the test library takes (0, 0) for "the middle".
        QMouseEvent press(QEvent::MouseButtonPress, c.at, view->mapToGlobal(c.at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
        QMouseEvent release(QEvent::MouseButtonRelease, c.at, view->mapToGlobal(c.at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        EXPECT_EQ(Sent(), QStringList({c.sent}));
    }
    EXPECT_EQ(g_refreshes.size(), 4);
    // The press showed the hand cursor; a move with no button held must bring the arrow back.
    QTest::mouseMove(view, QPoint(10, 10));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    // A double click's second press, and the soft-key broadcast, send nothing.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &second);
    frame->SendMessageToDescendants(WM_APP, 1, 0);
    EXPECT_TRUE(Sent().isEmpty());
}

// The program knows a front panel is open while any is: closing one of two leaves the mark.
TEST_F(FrontPanelsTest, TheOpenPanelMarkStaysWhileAnyPanelIsOpen) {
    EXPECT_EQ(app.m_bFrontPanelOpen, 0);
    OpenKeyPanel(0, "R8434", 4);
    MdiChildFrame* keys = ActiveFrame();
    Instrument(1, "OS10", 4, "");
    OpenPanel<CFrontPanelPictureView>();
    MdiChildFrame* picture = ActiveFrame();
    ASSERT_TRUE(keys && picture && keys != picture);
    EXPECT_EQ(app.m_bFrontPanelOpen, 1);
    keys->DestroyFrame();
    // Destroying a frame may leave deletions pending, so they are run before the mark is read.
    // Otherwise the check could see the state from before the window was really gone.
    FlushDeletes();
    EXPECT_EQ(app.m_bFrontPanelOpen, 1);
    picture->DestroyFrame();
    FlushDeletes();
    EXPECT_EQ(app.m_bFrontPanelOpen, 0);
}

// The title is kept up to and including "trol". In "Front Panel Control1" it starts at index 15,
// so 19 characters stay and the window number goes. A match at index 0 does not count, so
// "trolley1" stays whole, and "Controller trol" is cut at the first match, index 3, leaving
// "Control".
TEST(FrontPanelTitle, IsCutBehindTheFirstTrolAfterTheFirstCharacter) {
    EXPECT_EQ(CutFrontPanelTitle("Front Panel Control1"), "Front Panel Control");
    EXPECT_EQ(CutFrontPanelTitle("Front Panel Control12"), "Front Panel Control");
    EXPECT_EQ(CutFrontPanelTitle("trolley1"), "trolley1");
    EXPECT_EQ(CutFrontPanelTitle("Untitled"), "Untitled");
    EXPECT_EQ(CutFrontPanelTitle("Controller trol"), "Control");
}

namespace {
// Expected view sizes by bitmap id. An id missing here yields an invalid QSize from value(), so a
// new picture panel fails the size check until it gets an entry.
const QMap<int, QSize> kPictureSizes{
    {295, {273, 768}}, {5565, {263, 359}}, {5570, {263, 359}}, {269, {263, 359}},
    {281, {292, 359}}, {280, {292, 359}},  {5568, {150, 359}}, {5569, {150, 359}},
    {276, {150, 359}}, {277, {150, 359}},  {5566, {150, 359}}, {5567, {150, 359}},
};
} // namespace

// Every panel at its size, not blank; with QUORVEX_SHOTS set, the pictures are also written there.
TEST_F(FrontPanelsTest, EveryPanelDrawsAtItsSize) {
    const QString shots = qEnvironmentVariable("QUORVEX_SHOTS");
    app.m_bSecret = 1;
    device->Options = QStringLiteral("ZKM");
    for (int id : FrontPanelKinds()) {
        DocTemplate* tmpl = app.FindTemplate(id);
        ASSERT_TRUE(tmpl);
        // Opens each kind straight from its template, so the device's family and model need not
        // match the panel being drawn.
        Document* doc = tmpl->OpenDocumentFile(QString(), TRUE);
        ASSERT_TRUE(doc) << id;
        QWidget* view = dynamic_cast<QWidget*>(doc->Views().value(0));
        ASSERT_TRUE(view) << id;
        if (auto* picture = dynamic_cast<CFrontPanelPictureView*>(view)) {
            EXPECT_EQ(view->size(), kPictureSizes.value(picture->BitmapId())) << id;
            // The view is compared with the bitmap as well as with the table, so a picture
            // replaced by one of another size is noticed too.
            EXPECT_EQ(LoadBitmapResource(picture->BitmapId()).size(), view->size()) << id;
        }
        const QImage image = view->grab().toImage();
        std::set<QRgb> colours;
        // Every third pixel in both directions is enough to tell a drawn panel from a blank one: a
        // blank view yields one colour, and more than eight are required.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 8u) << id;
        const QString code = tmpl->GetDocString(DocTemplate::regFileTypeId).mid(12).section('.', 0, 0);
        if (!shots.isEmpty())
            doc->Views()[0]->GetParentFrame()->Widget()->grab().save(
                QDir(shots).filePath("panels-" + code + ".png"));
        // Each panel is closed and its deletions run before the next opens, so no two kinds are
        // open together.
        doc->OnCloseDocument();
        FlushDeletes();
    }
    if (!shots.isEmpty()) {
        CSoftKeyTipDialog tip;
        tip.m_strCaption = LoadResString(IDS_SOFTKEY_TIP_CAPTION);
        tip.m_strText1 = LoadResString(IDS_SOFTKEY_TIP_TEXT1);
        tip.m_strText2 = LoadResString(IDS_SOFTKEY_TIP_TEXT2);
        // The tip is saved from inside its own run, once its layout has been adjusted to its
        // texts, and is then closed as rejected.
        dialogs.Act([&](QDialog& d) {
            d.adjustSize();
            d.grab().save(QDir(shots).filePath("panels-tip.png"));
            return int(QDialog::Rejected);
        });
        tip.DoModal();
    }
}
