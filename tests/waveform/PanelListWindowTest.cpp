// The panel list window on the main frame against the simulated instrument: the list of a real
// Panels folder, Get Panel saving what the instrument sent, Send Panel sending it back (and refreshing
// the display window), the two send-failure messages, delete and rename with their questions and
// failures, Edit and Explore through the desktop, the focus rules, and a picture of the window.
#include "comm/NetworkDevice.h"
#include "framework/CommandTarget.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Profile.h"
#include "framework/View.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimTransfers.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"
#include "waveform/PanelListDoc.h"
#include "waveform/ui/PanelListView.h"

#include "PanelTestSupport.h"
#include "QtTestSupport.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// A display window of the program's display kind that only counts its Refresh Image commands.
class CountingDisplayDoc : public Document {};
// The document template creates the view itself, so a test holds no pointer to it. The counter is
// therefore static and outlives the view, and SetUp must reset it for each test.
class CountingDisplayView : public QWidget, public View {
public:
    explicit CountingDisplayView(QWidget* parent = nullptr) : QWidget(parent) {
        MapCommand(ID_REFRESH, [] { ++refreshes; });
    }
    static inline int refreshes = 0;
};

// A file that cannot be opened gives an empty array, so a comparison fails with a readable
// difference.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Column 0 holds the name without extension, and the rows come in the order shown, so this checks
// the sorting as well.
QStringList Names(const CPanelListView& view) {
    QStringList names;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        names << view.topLevelItem(i)->text(0);
    return names;
}

// SetUp starts the simulated instrument, connects a network device to it and registers the
// templates, but opens no panel list. A test puts its files in place, calls Open and then runs
// commands through the application.
class PanelListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must be running before its address is asked for below.
        ASSERT_TRUE(sim.Start());
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        // Family and model are set by hand in place of an identification, and the firmware number
        // stays as constructed, so tests can change how far the instrument counts as identified.
        device->ModelFamily = FAMILY_CLASSIC;
        device->Model = QStringLiteral("R8434");
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
        CountingDisplayView::refreshes = 0;
        app.AddDocTemplate(
            MakeDocTemplate<CountingDisplayDoc, CChildFrame, CountingDisplayView>(IDR_DISPLAY));
        CPanelListView::RegisterMenu();
        panels = MakeDocTemplate<CPanelListDoc, CChildFrame, CPanelListView>(IDR_PANEL_LIST);
        app.AddDocTemplate(panels);
        frame->show();
        // Qt gives keyboard focus to widgets of the active window. Without the wait the focus
        // checks and the rename editor would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override {
        // Views and documents have to go while the application, the device and the simulator are
        // still alive; the deferred deletions are run here for that reason.
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // Opens the panel list (after the files of the test are in its folder).
    void Open() {
        doc = dynamic_cast<CPanelListDoc*>(panels->OpenDocumentFile(QString(), TRUE));
        ASSERT_TRUE(doc);
        view = dynamic_cast<CPanelListView*>(doc->Views().value(0));
        ASSERT_TRUE(view);
        // The list takes the focus as after a user's click, and the event round lets the focus
        // handlers run before the test goes on.
        view->setFocus();
        QCoreApplication::processEvents();
    }
    // Files are written before the window has made the folder, so it is made here; mkpath accepts
    // a folder that already exists.
    void Panel(const QString& name, const QByteArray& content) {
        QDir().mkpath(data.Panels());
        ASSERT_TRUE(WriteBytes(QDir(data.Panels()).filePath(name), content));
    }
    // Takes the shown name, without extension. If the row is absent, the ASSERT leaves this helper
    // with the selection unchanged, and the message lists the names present.
    void Select(const QString& name) {
        const QStringList names = Names(*view);
        ASSERT_TRUE(names.contains(name)) << names.join(',').toStdString();
        view->setCurrentItem(view->topLevelItem(static_cast<int>(names.indexOf(name))));
    }
    QString PanelPath(const QString& file) const { return QDir(data.Panels()).filePath(file); }

    TestProfile profile;
    TestDataFolder data;
    ScriptedPrompter prompter;
    ScriptedFileDialogs fileDialogs;
    RecordingShell shell;
    // Members are destroyed in reverse order, so the application declared after the simulator goes
    // first and its device does not outlive the server.
    SimInstance sim;
    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    CNetworkDevice* device = nullptr;
    DocTemplate* panels = nullptr;
    CPanelListDoc* doc = nullptr;
    CPanelListView* view = nullptr;
};
} // namespace

TEST_F(PanelListWindowTest, GetSavesTheInstrumentsSetupAndSendGivesItBackAndRefreshesTheDisplay) {
    // The display window is opened first, so there is a view to receive the refresh while the
    // panel list, opened later, is the one in use.
    app.OpenDocumentOfType(QStringLiteral("QVDisplay.Document"), TRUE);
    Open();
    EXPECT_EQ(doc->GetTitle(), "Panel List");
    EXPECT_EQ(view->topLevelItemCount(), 0);
    // Opening the window has already stored the folder it lists.
    EXPECT_EQ(Profile::GetString("Paths", "Panels"), data.Panels());

    fileDialogs.Choose(PanelPath("Setup1.pnl"));
    ASSERT_TRUE(app.ExecuteCommand(ID_GET_PANEL));
    // This is a copy, so it keeps the bytes when the instrument's own panel is cleared below.
    const QByteArray setup = sim.Instrument().State().transfers.panel;
    ASSERT_FALSE(setup.isEmpty());
    ASSERT_EQ(fileDialogs.Requests().size(), 1);
    EXPECT_EQ(fileDialogs.Requests()[0].fileName, "DSO Panel");
    EXPECT_EQ(fileDialogs.Requests()[0].defaultExtension, "pnl");
    EXPECT_EQ(fileDialogs.Requests()[0].filter, "Panel Files (*.pnl)|*.pnl||");
    // The file holds a block with a length header: #9, then the byte count in nine digits, then
    // the data. Five bytes would start with #9000000005.
    EXPECT_EQ(ReadAll(PanelPath("Setup1.pnl")),
              "#9" + QByteArray::number(setup.size()).rightJustified(9, '0') + setup);
    // The list shows the new file with its version.
    ASSERT_EQ(Names(*view), QStringList{"Setup1"});
    EXPECT_EQ(view->topLevelItem(0)->text(2), "770");

    Select("Setup1");
    EXPECT_EQ(view->SelectedFile(), "Setup1.pnl");
    // With the transcript and the instrument's panel both emptied, whatever is found below must
    // come from the send and not from the Get before it.
    sim.Transcript().Clear();
    sim.Instrument().Update([](SimState& s) { s.transfers.panel.clear(); });
    ASSERT_TRUE(app.ExecuteCommand(ID_SEND_PANEL));
    EXPECT_EQ(sim.Instrument().State().transfers.panel, setup);
    EXPECT_EQ(sim.Instrument().State().transfers.panelsReceived, 1);
    // The command carries the file's content unchanged, header included, since the file was saved
    // as a ready block.
    const QString sent =
        "PNSU #9" + QString::number(setup.size()).rightJustified(9, '0') + QString::fromLatin1(setup);
    EXPECT_TRUE(sim.Transcript().Commands().contains(sent))
        << sim.Transcript().Commands().join('|').toStdString();
    EXPECT_FLOAT_EQ(device->GetTimeout(), 30.0f); // the send leaves its time-out in the device
    EXPECT_EQ(CountingDisplayView::refreshes, 1);
}

TEST_F(PanelListWindowTest, TheTwoSendFailuresAreToldApart) {
    Panel("Setup1.pnl", ClassicSetup(0xAAAA5555, 0x0302));
    struct Case {
        QList<QByteArray> opcAnswers; // check, the send's own wait, the wait after the failure
        const char* message;
    };
    // Both cases are alike up to the third *OPC?: an answer there means that the instrument is
    // free and refused the panel, silence that it is still busy.
    const Case cases[] = {
        {{"1\n", "1\n", "1\n"}, "Attempt to send panel failed\n(or scope rejected panel)"},
        {{"1\n", "1\n", ""},
         "The scope accepted the panel but is not currently\nresponding to remote control.\nIf the scope is "
         "currently configured to perform lengthy\nprocessing then this is normal. Simply wait for it to "
         "complete."},
    };
    for (const Case& c : cases) {
        // Each case gets a device of its own, because scripted answers are used up in order and
        // leftovers would shift those of the next case.
        auto* scripted = new ScriptedDevice(BUS_NET, FAMILY_CLASSIC);
        // An empty entry in the table stands for no reply at all, so it becomes a silence and not
        // an empty answer.
        for (const QByteArray& answer : c.opcAnswers) {
            if (answer.isEmpty())
                scripted->Silence("*OPC?");
            else
                scripted->Answer("*OPC?", answer);
        }
        scripted->Answer("EXR?", "0\n");
        scripted->Answer("EXR?", "30\n"); // the instrument rejects the setup
        app.m_DeviceList.Add(scripted);
        // The device just added is the last in the list, so its index is the count less one.
        app.m_DeviceList.SetActiveIndex(app.m_DeviceList.GetCount() - 1);
        Open();
        Select("Setup1");
        prompter.Clear();
        prompter.Answer(IDOK);
        ASSERT_TRUE(app.ExecuteCommand(ID_SEND_PANEL));
        EXPECT_EQ(prompter.Texts(), QStringList{c.message}) << scripted->Writes().join('|').toStdString();
        // The window is closed before the next case, which opens a new one for its own device.
        app.CloseAllDocuments();
        FlushDeletes();
    }
}

TEST_F(PanelListWindowTest, AFileThatCannotBeReadIsNotSent) {
    Open();
    // Two messages come up, so two answers are needed. The text checked below is the second one,
    // and value(1) gives an empty string if it never came.
    prompter.Answer(IDOK);
    prompter.Answer(IDOK);
    sim.Transcript().Clear();
    ASSERT_TRUE(app.ExecuteCommand(ID_SEND_PANEL)); // nothing selected: no file of that name
    EXPECT_EQ(prompter.Texts().value(1), "Could not read panel from disk");
    EXPECT_EQ(sim.Instrument().State().transfers.panelsReceived, 0);
}

TEST_F(PanelListWindowTest, DeleteAsksAndUsesTheRealFileName) {
    Panel("Setup1.pnl", ClassicSetup(0xAAAA5555, 0x0302));
    // The upper-case extension is not visible in the list, so the file can be found just by the
    // name kept with the row.
    Panel("Other.PNL", ClassicSetup(0xAAAA5555, 0));
    Open();
    Select("Setup1");
    // The No comes first, so one file serves both for the refusal and for the deletion.
    prompter.Answer(IDNO);
    ASSERT_TRUE(app.ExecuteCommand(ID_DELETE_PANEL));
    EXPECT_EQ(prompter.Texts(),
              QStringList{"Are you sure that you wish to delete\nthe selected panel file?"});
    EXPECT_TRUE(QFileInfo::exists(PanelPath("Setup1.pnl")));

    prompter.Answer(IDYES);
    ASSERT_TRUE(app.ExecuteCommand(ID_DELETE_PANEL));
    EXPECT_FALSE(QFileInfo::exists(PanelPath("Setup1.pnl")));
    EXPECT_EQ(Names(*view), QStringList{"Other"});

    // A file gone meanwhile: the failure is told and the list stays as it was.
    Select("Other");
    // Removed behind the window's back: the row is still there to be selected, but the file is
    // not.
    ASSERT_TRUE(QFile::remove(PanelPath("Other.PNL")));
    // Cleared so that the texts are counted from here: the question is at 0 and the failure at 1.
    prompter.Clear();
    prompter.Answer(IDYES);
    prompter.Answer(IDOK);
    ASSERT_TRUE(app.ExecuteCommand(ID_DELETE_PANEL));
    EXPECT_EQ(prompter.Texts().value(1),
              "Could not delete the selected panel file\n(is drive write-protected?)");
    EXPECT_EQ(Names(*view), QStringList{"Other"});
}

TEST_F(PanelListWindowTest, RenameEditsTheNameInPlaceAndKeepsTheFilesExtension) {
    Panel("Setup1.pnl", ClassicSetup(0xAAAA5555, 0x0302));
    Panel("Taken.pnl", ClassicSetup(0xAAAA5555, 0));
    Open();
    // Runs one rename as a user would: select the row, start the command, type into the row's
    // editor and finish with the given key. Return takes the name over, Escape drops it. An ASSERT
    // in it leaves the lambda and not the test.
    auto rename = [&](const QString& from, const QString& typed, Qt::Key end) {
        Select(from);
        ASSERT_TRUE(app.ExecuteCommand(ID_RENAME_PANEL));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); // the row's editor
        ASSERT_TRUE(editor);
        // Typing replaces the selected text; without this it would be added to the old name.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, end);
        // The editor is deleted with a delay, and the rename waits for that, so the deletion is
        // forced before the short wait.
        FlushDeletes();
        QTest::qWait(20); // the rename follows once the editor has gone
    };
    rename("Setup1", "Bench", Qt::Key_Escape);
    EXPECT_TRUE(QFileInfo::exists(PanelPath("Setup1.pnl")));
    EXPECT_EQ(Names(*view), (QStringList{"Setup1", "Taken"}));

    // "Bench" is typed without an extension and the file becomes Bench.pnl, since the extension
    // comes from the old file.
    rename("Setup1", "Bench", Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(PanelPath("Bench.pnl")));
    EXPECT_FALSE(QFileInfo::exists(PanelPath("Setup1.pnl")));
    EXPECT_EQ(Names(*view), (QStringList{"Bench", "Taken"}));

    // Names that cannot be made: another file's, and one in a folder that does not exist.
    for (const QString& typed : {QStringLiteral("Taken"), QStringLiteral("no/such")}) {
        prompter.Clear();
        prompter.Answer(IDOK);
        rename("Bench", typed, Qt::Key_Return);
        EXPECT_EQ(prompter.Texts(),
                  QStringList{"Could not rename the selected panel file\n(is drive write-protected?)"});
        // After a failure the row must show the old name again, although the editor had already
        // taken the new one.
        EXPECT_EQ(Names(*view), (QStringList{"Bench", "Taken"})) << typed.toStdString();
        EXPECT_TRUE(QFileInfo::exists(PanelPath("Bench.pnl")));
    }
}

TEST_F(PanelListWindowTest, EditAndExploreAskTheDesktop) {
    Panel("My setup.YSS", "'My setup ConfigurationVBScript\r\n");
    Panel("Setup1.pnl", ClassicSetup(0xAAAA5555, 0x0302));
    device->ModelFamily = FAMILY_KIVO; // not identified: every kind is listed
    Open();
    Select("My setup");
    EXPECT_TRUE(app.UpdateCommand(ID_EDIT_PANEL).IsEnabled());
    ASSERT_TRUE(app.ExecuteCommand(ID_EDIT_PANEL));
    EXPECT_EQ(shell.edited, QStringList{PanelPath("My setup.YSS")});
    Select("Setup1");
    // A .pnl panel cannot be edited for a Kivo, but as long as the firmware is unknown it can be
    // sent.
    EXPECT_FALSE(app.UpdateCommand(ID_EDIT_PANEL).IsEnabled());
    EXPECT_TRUE(app.UpdateCommand(ID_SEND_PANEL).IsEnabled());
    device->FirmwareVersionNumber = 9000; // identified as Kivo: a classic panel cannot go there
    EXPECT_FALSE(app.UpdateCommand(ID_SEND_PANEL).IsEnabled());
    // Explore is given the folder, whichever row is selected, while Edit got the file's full path.
    ASSERT_TRUE(app.ExecuteCommand(ID_EXPLORE));
    EXPECT_EQ(shell.explored, QStringList{data.Panels()});
}

TEST_F(PanelListWindowTest, TheFocusStopsTheDisplaysRefreshAndLeavingItStoresTheColumnWidths) {
    Open();
    // One width lies well inside the window and the other far beyond it, for the two ways in which
    // a width is stored.
    view->header()->resizeSection(0, 120);
    view->header()->resizeSection(1, 5000);
    // Set before the list loses the focus, so the check further down shows that regaining it
    // switches the flag off.
    g_bDisplayAutoRefresh = TRUE;
    frame->setFocus();
    QCoreApplication::processEvents();
    // The profile counts columns from 1 and the header from 0, so section 0 is stored as
    // ColumnWidth1.
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth1", 0), 120);
    // 5000 is past nine tenths of the window, so a tenth of the window's width is stored instead;
    // a window of 420 would give 42.
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth2", 0), view->width() / 10);
    view->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g_bDisplayAutoRefresh);
    // The toolbar sits beside the main one.
    ASSERT_TRUE(view->ToolBar());
    EXPECT_EQ(view->ToolBar()->actions().size(), 2);
}

TEST_F(PanelListWindowTest, APictureOfTheWindowListingSortedPanels) {
    Panel("Bench.pnl", ClassicSetup(0xAAAA5555, 0x0302));
    Panel("Default.PNL", ClassicSetup(0xAAAA5555, 0));
    Panel("Broken.PNL", ClassicSetup(0x12345678, 0x0302));
    // This version word is 8 * 256 + 16 = 2064. With the zero version and the wrong magic above,
    // the picture gets three different kinds of description.
    Panel("Eye diagram.PNL", ClassicSetup(0xAAAA5555, 0x0810));
    const QDateTime base(QDate(1999, 12, 31), QTime(23, 59, 0));
    int n = 0;
    for (const char* name : {"Bench.pnl", "Default.PNL", "Broken.PNL", "Eye diagram.PNL"}) {
        // Setting the time needs an open file, and ReadWrite keeps the content, which WriteOnly
        // would truncate.
        QFile file(PanelPath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The files are 0, 200, 400 and 600 days after the base, so each is newer than the one
        // before and the expected order is the order of this loop.
        file.setFileTime(base.addSecs(3600 * 24 * 200 * n++), QFileDevice::FileModificationTime);
    }
    // Widths a user left wide enough for whole dates.
    Profile::WriteInt("PanelListView", "ColumnWidth1", 110);
    Profile::WriteInt("PanelListView", "ColumnWidth2", 150);
    Open();
    // Shows that the stored width was applied on opening, in place of a default.
    EXPECT_EQ(view->header()->sectionSize(1), 150);
    auto* child = dynamic_cast<QWidget*>(doc->Frames().value(0));
    ASSERT_TRUE(child);
    child->resize(420, 220);
    view->OnColumnClick(1);
    view->OnColumnClick(1); // ascending by date: 12/31/99 comes before the dates of 2000
    EXPECT_EQ(Names(*view), (QStringList{"Bench", "Default", "Broken", "Eye diagram"}));
    EXPECT_EQ(view->headerItem()->text(1), "Date/Time  v");
    // As text this date would be the last of the list; that it comes first shows that the year
    // decides.
    EXPECT_EQ(view->topLevelItem(0)->text(1).left(8), "12/31/99");
    Select("Default");
    QCoreApplication::processEvents();
    // The environment variable can send the picture to another folder; by default it goes beside
    // the built programs.
    const QString shots = qEnvironmentVariable("QUORVEX_SHOTS", QStringLiteral(QUORVEX_BIN_DIR));
    EXPECT_TRUE(frame->grab().save(shots + "/plist-window.png"));
}

TEST_F(PanelListWindowTest, GetSavesEachFamilysSetupInItsOwnFileKind) {
    sim.Instrument().Update([](SimState& s) { s.transfers.panelAsScript = true; });
    struct Case {
        int family;
        const char* file;
        const char* extension;
        const char* filter;
        const char* shown; // the row's description
    };
    const Case cases[] = {
        {FAMILY_CLASSIC, "a.pnl", "pnl", "Panel Files (*.pnl)|*.pnl||", "770"},
        {FAMILY_KIVO, "b.yss", "yss", "Panel Files (*.yss)|*.yss||", "! Corrupted"},
        {FAMILY_QUILLON, "c.qln", "qln", "Panel Files (*.qln)|*.qln||", "Quillon"},
    };
    for (const Case& c : cases) {
        device->ModelFamily = c.family;
        device->FirmwareVersionNumber = 1; // identified: only its own kind is listed
        // The instrument sends its setup as a script for the Kivo case alone, so it is switched to
        // match the family before each Get.
        sim.Instrument().Update([&](SimState& s) { s.transfers.panelAsScript = c.family == FAMILY_KIVO; });
        Open();
        fileDialogs.Choose(PanelPath(c.file));
        ASSERT_TRUE(app.ExecuteCommand(ID_GET_PANEL));
        ASSERT_FALSE(fileDialogs.Requests().isEmpty());
        EXPECT_EQ(fileDialogs.Requests().last().defaultExtension, c.extension);
        EXPECT_EQ(fileDialogs.Requests().last().filter, c.filter);
        const SimTransfers sent = sim.Instrument().State().transfers;
        QByteArray expected;
        // The block header differs by family: nine digits after #9 for Classic, eight after #8 for
        // Quillon, so five bytes start with #9000000005 or #800000005. The Kivo script has no
        // header and is saved without its last 8 characters.
        if (c.family == FAMILY_CLASSIC)
            expected = "#9" + QByteArray::number(sent.panel.size()).rightJustified(9, '0') + sent.panel;
        else if (c.family == FAMILY_QUILLON)
            expected = "#8" + QByteArray::number(sent.quillonPanel.size()).rightJustified(8, '0') +
                       sent.quillonPanel;
        else
            expected = sent.script.left(sent.script.size() - 8); // the script's "ffffffff" stays behind
        EXPECT_EQ(ReadAll(PanelPath(c.file)), expected) << c.file;
        // The folder still holds the files of the earlier cases, so a single row also proves that
        // the other families' kinds are left out.
        ASSERT_EQ(view->topLevelItemCount(), 1) << c.file;
        EXPECT_EQ(view->topLevelItem(0)->text(2), c.shown);
        app.CloseAllDocuments();
        FlushDeletes();
    }
}

// Goes through the menu command and not the template as Open does, and finds the document in the
// registered template's list.
TEST_F(PanelListWindowTest, NewPanelListOpensTheWindow) {
    ASSERT_TRUE(app.ExecuteCommand(ID_FILE_NEW_PANEL_LIST));
    ASSERT_EQ(panels->Documents().size(), 1);
    EXPECT_EQ(panels->Documents()[0]->GetTitle(), "Panel List");
}
