// The trace list window on the main frame against the simulated instrument: the list, the binary and
// text saves with the capture dialog's choices, the trace properties, the sends to a memory with each
// answer and the display refresh, the dialogs, the Quillon family's text export, and pictures.
#include "comm/NetworkDevice.h"
#include "framework/AppPaths.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"
#include "waveform/Tarnwell.h"
#include "waveform/TraceList.h"
#include "waveform/ui/TraceDialogs.h"
#include "waveform/ui/TraceListDoc.h"
#include "waveform/ui/TraceListView.h"

#include "QtTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Writes a PNG named tlist-<name>.png into the folder given by QUORVEX_BIN_DIR. The result of
// save() is not looked at, so pictures are by-products and take no part in a test's outcome.
void Shoot(QWidget& w, const char* name) {
    w.grab().save(QStringLiteral(QUORVEX_BIN_DIR "/tlist-%1.png").arg(QLatin1String(name)));
}

// Dialog controls carry their numeric resource id as object name, so the id is turned into text
// for the search. T is part of the match: an id that belongs to another widget class counts as not
// found. The failed expectation does not stop the test; the caller gets null.
template <class T> T* Control(QDialog& d, int id) {
    T* w = d.findChild<T*>(QString::number(id));
    EXPECT_TRUE(w) << id;
    return w;
}

// A display window of the display kind that records the commands it is sent.
class RecordingDisplayDoc : public Document {};
class RecordingDisplayView : public QWidget, public View {
public:
    // The handler is bound to the command id in the constructor, so a refresh sent through the
    // command routing lands in OnRefresh just as it would in a real display window.
    explicit RecordingDisplayView(QWidget* parent = nullptr) : QWidget(parent) {
        MapCommand(ID_REFRESH, this, &RecordingDisplayView::OnRefresh);
    }
    void OnRefresh() { ++refreshes; }
    // Static because the document template creates the view and the tests hold no pointer to it.
    // The count therefore outlives each view, and SetUp has to put it back to zero.
    static inline int refreshes = 0;
};

// Fills in the capture dialog: sparsing, number of points and first point with their boxes cleared
// (a value of -1 leaves its box ticked) and the word size, then OK.
ScriptedDialogs::Step Capture(int sparsing, int points, int first, int word = 0) {
    // Captures by value: the step is only queued here and runs later, inside the command that
    // opens the dialog, when the arguments of Capture are long gone.
    return [=](QDialog& d) {
        // Ties each tick box to its edit field. Capture(4, -1, 100) clears 1090 and 1023, writes 4
        // and 100, and leaves 1021 ticked; the setup command then reads SP,4,NP,0,FP,100.
        auto set = [&](int box, int edit, int value) {
            if (value < 0)
                return;
            Control<QCheckBox>(d, box)->setChecked(false);
            Control<QLineEdit>(d, edit)->setText(QString::number(value));
        };
        set(1090, 1080, sparsing);
        set(1021, 1082, points);
        set(1023, 1084, first);
        Control<QRadioButton>(d, word ? 1077 : 1075)->setChecked(true);
        // Goes through the application's own Dialog type, and the step returns d.result() rather
        // than a fixed value, so the script reports what accepting really led to.
        static_cast<Dialog&>(d).accept();
        return d.result();
    };
}

// Fills in the ASCII Trace Format dialog, then OK.
ScriptedDialogs::Step Format(int fileFormat, int delimiter, bool raw, bool header) {
    return [=](QDialog& d) {
        // The radio ids run on from a base: format 0 or 1 is 1205 or 1206, delimiter 0 to 2 is
        // 1207 to 1209. click() is used here because it also emits clicked, as a user's press
        // does, while setChecked() emits only toggled.
        Control<QRadioButton>(d, 1205 + fileFormat)->click();
        Control<QRadioButton>(d, 1207 + delimiter)->setChecked(true);
        Control<QCheckBox>(d, 1225)->setChecked(raw);
        Control<QCheckBox>(d, 1226)->setChecked(header);
        static_cast<Dialog&>(d).accept();
        return d.result();
    };
}

// Members are destroyed in reverse order of declaration, so the application goes first, while the
// simulator, the scripted dialogs and the temporary folders it may still use are alive. Keep app
// below them.
class TraceListWindowTest : public ::testing::Test {
protected:
    // Stops short of opening the trace list: a test may still change the device's family, model or
    // the simulator's personality, and then calls Open.
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        // Points the application's data folder at a temporary one before the main frame is made,
        // so no test touches the real user's files. TearDown removes the variable again.
        qputenv("QUORVEX_DATA_DIR", data.path().toLocal8Bit());
        ASSERT_TRUE(sim.Start());
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        // The simulator must already be running, since the device is built from its address. The
        // fixture hands the pointer to the device list and never deletes it itself.
        device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        device->ModelFamily = FAMILY_CLASSIC;
        device->Model = QStringLiteral("R8434");
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
        app.AddDocTemplate(MakeDocTemplate<CTraceListDoc, CChildFrame, CTraceListView>(IDR_TRACE_LIST));
        app.AddDocTemplate(
            MakeDocTemplate<RecordingDisplayDoc, CChildFrame, RecordingDisplayView>(IDR_DISPLAY));
        // The counter is shared by all tests in the process, so one left over from an earlier test
        // would spoil the exact counts.
        RecordingDisplayView::refreshes = 0;
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    // Documents close first and their deferred deletions are flushed while the application still
    // exists. The unexpected dialogs and prompts are counted last, so one raised during closing
    // fails the test as well.
    void TearDown() override {
        app.CloseAllDocuments();
        FlushDeletes();
        qunsetenv("QUORVEX_DATA_DIR");
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // Opens the trace list (after the device is set up as the test wants it).
    void Open() {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it; view
        // then keeps its earlier value.
        Document* doc = app.FindTemplate(IDR_TRACE_LIST)->OpenDocumentFile(QString(), TRUE);
        ASSERT_TRUE(doc);
        title = doc->GetTitle();
        // Replaced on each call. After CloseAllDocuments the old pointer is dead until Open runs
        // again.
        view = dynamic_cast<CTraceListView*>(doc->Views().value(0));
        ASSERT_TRUE(view);
        // A fixed frame size gives the view the same width at each opening, which the column width
        // test relies on.
        if (auto* child = dynamic_cast<QWidget*>(doc->Frames().value(0)))
            child->resize(520, 300);
        QCoreApplication::processEvents();
    }
    void Select(const QString& name) {
        // Exact matching, with one hit demanded, so that a missing or doubled name fails here
        // instead of sending a command for the wrong trace.
        const QList<QListWidgetItem*> found = view->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        view->SelectTrace(view->row(found[0]));
    }
    // Returns what the instrument has received since the last call and empties the transcript.
    // Tests also call it with the result thrown away, just before the step they examine, to get
    // rid of earlier traffic.
    QStringList Commands() {
        // A query answered: the instrument has worked through everything sent before it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            device->WriteString("*IDN?");
            return !device->ReadReply(255).isEmpty();
        }));
        QStringList commands = sim.Transcript().Commands();
        // The last entry is the identification query sent above to synchronise, not part of what
        // the test did.
        commands.removeLast();
        sim.Transcript().Clear();
        return commands;
    }
    // A folder apart from the data folder, so a test can tell whether the stored traces folder
    // moved to where the user saved.
    QString Path(const QString& name) const { return files.path() + "/" + name; }
    // The trace C1 saved as a binary file (with the capture dialog's defaults).
    QString SaveBinary(const QString& name) {
        Select("C1");
        // Dialog answers are queued before the command, because the command runs its modal dialogs
        // to their end before it returns.
        dialogs.Answer(QDialog::Accepted);
        fileDialogs.Choose(Path(name));
        app.ExecuteCommand(ID_GET_TRACE_BINARY);
        return Path(name);
    }

    QTemporaryDir data, files;
    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    ScriptedFileDialogs fileDialogs;
    RecordingShell shell;
    SimInstance sim;
    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    // Shared with the device list; changing the family or model through it before Open decides
    // what the window offers.
    CNetworkDevice* device = nullptr;
    CTraceListView* view = nullptr;
    QString title;
};
} // namespace

TEST_F(TraceListWindowTest, ListsTheTracesAndSavesOneInBinaryWithItsHeader) {
    Open();
    EXPECT_EQ(title, "Trace List"); // the document name without its number
    QStringList listed;
    for (int i = 0; i < view->count(); ++i)
        listed << view->item(i)->text();
    EXPECT_EQ(listed, QStringList({"C1", "C2", "C3", "C4", "M1", "M2", "M3", "M4", "TA", "TB", "TC", "TD"}));
    ASSERT_TRUE(view->ToolBar());
    EXPECT_EQ(view->ToolBar()->actions().size(), 4);
    // The traces folder is made in the user's data folder and kept by its absolute path.
    EXPECT_TRUE(QFileInfo(AppPaths::TracesFolder()).isDir());
    EXPECT_EQ(StoredTracesFolder(), AppPaths::TracesFolder());
    // A reply cut short saves nothing.
    Select("C4");
    // The fault hits one transfer only: nothing resets it, yet the save of C1 further down
    // succeeds.
    sim.Instrument().Update([](SimState& s) { s.transfers.nextFault = SimTransfers::Fault::ShortBlock; });
    dialogs.Answer(QDialog::Accepted);
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_GET_TRACE_BINARY);
    EXPECT_EQ(prompter.Texts(), QStringList({kCouldNotGetTraceMessage}));
    // The file dialog comes after the read, so a failed read never asks for a file name. The
    // capture dialog comes before it, which is why two runs are counted below for one saved file.
    EXPECT_TRUE(fileDialogs.Requests().isEmpty());
    prompter.Clear();
    app.ExecuteCommand(ID_EXPLORE);
    EXPECT_EQ(shell.explored, QStringList({AppPaths::TracesFolder()}));
    Select("C2");
    Shoot(*frame, "window");

    // Drops the traffic of the failed C4 read, so the commands checked below belong to the C1
    // save.
    Commands();
    Select("C1");
    dialogs.Answer(QDialog::Accepted);
    fileDialogs.Choose(Path("C1.trc"));
    app.ExecuteCommand(ID_GET_TRACE_BINARY);
    ASSERT_EQ(fileDialogs.Requests().size(), 1);
    EXPECT_EQ(fileDialogs.Requests()[0].fileName, "C1.trc");
    EXPECT_EQ(fileDialogs.Requests()[0].initialFolder, AppPaths::TracesFolder());
    EXPECT_EQ(fileDialogs.Requests()[0].filter, "Trace Files (*.trc)|*.trc||");
    EXPECT_EQ(dialogs.Runs(), QStringList({"CCaptureTraceDialog", "CCaptureTraceDialog"}));
    const QStringList commands = Commands();
    // With the dialog's defaults every field of the setup is 0; a ticked box sends 0 for its
    // value.
    EXPECT_TRUE(commands.contains("WFSU SP,0,NP,0,FP,0,SN,0")) << commands.join('|').toStdString();
    EXPECT_TRUE(commands.contains("C1:WF? ALL")) << commands.join('|').toStdString();
    // The file is the block behind "#9" and its size, and decodes.
    QFile file(Path("C1.trc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray saved = file.readAll();
    ASSERT_TRUE(saved.startsWith("#9"));
    // "#9" announces nine length digits, so the header takes 2 + 9 = 11 bytes. The digits count
    // the bytes behind the header, and the descriptor starts at offset 11.
    EXPECT_EQ(saved.mid(2, 9).toLongLong(), saved.size() - 11);
    EXPECT_EQ(saved.mid(11, 8), "WAVEDESC");
    Tarnwell decoder;
    // The decoder gets the whole file with its header still in front, as a later load from disk
    // would.
    EXPECT_TRUE(decoder.LoadWaveform(saved, app.GetAppDirectory() + "R8xx.tpl", FALSE, TRUE));
    // The folder the user saved into is the next start.
    EXPECT_EQ(StoredTracesFolder(), files.path());
}

TEST_F(TraceListWindowTest, TheQuillonFamilySavesItsTraceAsTrjWithAnEightDigitHeader) {
    // The simulator and the device must change family together and before Open, so that the window
    // is built for the same instrument that answers it.
    sim.Instrument().Update([](SimState& s) { ApplySimPersonality("quillon4", s); });
    device->ModelFamily = FAMILY_QUILLON;
    device->Model = "QL304";
    Open();
    // UpdateCommand asks for the state of the menu entry without running the command, so nothing
    // is sent.
    EXPECT_FALSE(app.UpdateCommand(ID_SHOW_TRACE_PROPERTIES).IsEnabled());
    EXPECT_FALSE(app.UpdateCommand(ID_SEND_TRACE_TO_MEMORY).IsEnabled());
    EXPECT_TRUE(app.UpdateCommand(ID_GET_TRACE_BINARY).IsEnabled());
    Select("CH2");
    fileDialogs.Choose(Path("CH2.trj"));
    app.ExecuteCommand(ID_GET_TRACE_BINARY); // never the capture dialog on this family
    EXPECT_TRUE(dialogs.Runs().isEmpty());
    EXPECT_EQ(fileDialogs.Requests().value(0).filter, "Trace Files (*.trj)|*.trj||");
    QFile file(Path("CH2.trj"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // "#8" and eight digits make a 10 byte header. The digits 00001000 promise 1000 bytes, and the
    // size check confirms that exactly this many follow.
    EXPECT_EQ(saved.left(10), "#800001000");
    EXPECT_EQ(saved.size(), 10 + 1000);
}

TEST_F(TraceListWindowTest, TheCaptureChoicesReachTheWaveformSetupAndTheTimesOfTheText) {
    Open();
    Select("C3");
    Commands();
    // Sparsing 4 from point 100, with the number of points left at its default, which goes out as
    // NP,0.
    dialogs.Act(Capture(4, -1, 100));
    // Format 1 puts the time in front of the amplitude, and delimiter 1 is the comma by which the
    // lines are split below.
    dialogs.Act(Format(1, 1, false, false));
    fileDialogs.Choose(Path("C3.txt"));
    app.ExecuteCommand(ID_GET_TRACE_ASCII);
    EXPECT_EQ(dialogs.Runs(), QStringList({"CCaptureTraceDialog", "CAsciiTraceFormatDialog"}));
    const QStringList commands = Commands();
    EXPECT_TRUE(commands.contains("WFSU SP,4,NP,0,FP,100,SN,0")) << commands.join('|').toStdString();
    // The view keeps the choices after the save; the times in the text depend on them, since
    // sample k is acquisition point 100 + 4k.
    EXPECT_EQ(view->Sparsing(), 4);
    EXPECT_EQ(view->FirstPoint(), 100);
    QFile file(Path("C3.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Guarantees that indices 0 to 2 exist. For k = 1 the time is 104 ns - 500 ns = -396 ns, and
    // the tolerance of 0.001 ns is far below the 1 ns between points.
    ASSERT_GT(lines.size(), 3);
    // Acquisition points 100, 104, 108 of a record at 1 ns from -500 ns.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(lines[k].split(',').value(0).toDouble(), (100 + 4 * k) * 1e-9 - 5e-7, 1e-12)
            << lines[k].constData();

    // Word samples from the dialog's choice.
    dialogs.Act(Capture(-1, 500, -1, 1));
    fileDialogs.Choose(Path("C3.trc"));
    app.ExecuteCommand(ID_GET_TRACE_BINARY);
    const QStringList words = Commands();
    // The commands are joined first because this looks for part of a command, whereas contains()
    // on the list matches whole entries only.
    EXPECT_TRUE(words.join('|').contains("CFMT DEF9,WORD,BIN")) << words.join('|').toStdString();
    // SP and FP are back at 0: the 4 and 100 of the previous capture do not carry over into a
    // dialog whose boxes stay ticked.
    EXPECT_TRUE(words.contains("WFSU SP,0,NP,500,FP,0,SN,0")) << words.join('|').toStdString();
    // Cancel reads nothing.
    dialogs.Answer(QDialog::Rejected);
    app.ExecuteCommand(ID_GET_TRACE_BINARY);
    // The capture dialog stands before any traffic, so rejecting it leaves not even a setup
    // command behind.
    EXPECT_TRUE(Commands().isEmpty());
}

TEST_F(TraceListWindowTest, ShowTracePropertiesReadsOnlyTheDescriptor) {
    Open();
    Select("C2");
    Commands();
    QString shown;
    // Runs while the properties dialog is open, inside ExecuteCommand below. The text has to be
    // copied out here, as the dialog's controls are only reachable during the run.
    dialogs.Act([&](QDialog& d) {
        shown = Control<QPlainTextEdit>(d, 1109)->toPlainText();
        Shoot(d, "properties");
        return int(QDialog::Accepted);
    });
    app.ExecuteCommand(ID_SHOW_TRACE_PROPERTIES);
    EXPECT_EQ(dialogs.Runs(), QStringList({"CWaveformPropertiesDialog"})); // no capture dialog
    const QStringList commands = Commands();
    EXPECT_TRUE(commands.contains("C2:WF? DESC")) << commands.join('|').toStdString();
    // The descriptor alone is enough for the properties; a request for ALL would also transfer the
    // samples.
    EXPECT_FALSE(commands.contains("C2:WF? ALL"));
    EXPECT_TRUE(shown.contains("QVSIM")) << shown.left(400).toStdString();
    // The descriptor's file stays in the temporary folder.
    EXPECT_FALSE(QDir(AppPaths::UserTempFolder()).entryList({"QJX*"}).isEmpty());
}

TEST_F(TraceListWindowTest, SendsToAMemoryWithEachAnswerAndRefreshesTheDisplay) {
    Open();
    // Gives the refresh a receiver. After the refused non-memory target, each of the four attempts
    // below adds exactly one refresh, whether or not the trace arrives.
    app.FindTemplate(IDR_DISPLAY)->OpenDocumentFile(QString(), FALSE);
    const QString trace = SaveBinary("C1.trc");
    // Only the memories take a trace, and nothing else happens then.
    prompter.Answer(IDOK);
    // SaveBinary left C1 selected, a channel and not a memory, so this send is turned down before
    // a file is asked for.
    app.ExecuteCommand(ID_SEND_TRACE_TO_MEMORY);
    EXPECT_EQ(prompter.Texts(), QStringList({kOnlyMemoriesMessage}));
    EXPECT_EQ(RecordingDisplayView::refreshes, 0);
    prompter.Clear();

    Select("M2");
    fileDialogs.Choose(trace);
    app.ExecuteCommand(ID_SEND_TRACE_TO_MEMORY);
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join('|').toStdString();
    EXPECT_EQ(fileDialogs.Requests().last().filter, "Trace Files (*.trc)|*.trc||");
    EXPECT_EQ(RecordingDisplayView::refreshes, 1);
    EXPECT_FLOAT_EQ(device->GetTimeout(), 10.0f);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The memory receives the file without its 11 byte "#9" header, starting at the descriptor.
    EXPECT_EQ(sim.Instrument().State().transfers.memories.value("M2"), file.readAll().mid(11));

    // The instrument refuses it but answers.
    sim.Instrument().Update([](SimState& s) { s.transfers.executionErrorAfterSend = 21; });
    Select("M3");
    fileDialogs.Choose(trace);
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_SEND_TRACE_TO_MEMORY);
    EXPECT_EQ(prompter.Texts(), QStringList({kSendRejectedMessage}));
    EXPECT_EQ(RecordingDisplayView::refreshes, 2);
    prompter.Clear();

    // No file read still refreshes.
    fileDialogs.Cancel();
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_SEND_TRACE_TO_MEMORY);
    EXPECT_EQ(prompter.Texts(), QStringList({"Could not read trace from disk"}));
    EXPECT_EQ(RecordingDisplayView::refreshes, 3);
    prompter.Clear();

    // The instrument goes silent after the send.
    sim.Instrument().Update([](SimState& s) { s.traceExport.silentAfterSend = true; });
    fileDialogs.Choose(trace);
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_SEND_TRACE_TO_MEMORY);
    EXPECT_EQ(prompter.Texts(), QStringList({kSendNotRespondingMessage}));
    EXPECT_EQ(RecordingDisplayView::refreshes, 4);
}

TEST_F(TraceListWindowTest, FocusClearsTheAutoRefreshAndLosingItStoresTheWidthsByTheListsRule) {
    Open();
    // Measured on a first window because the stored width must be set before the window under test
    // opens. It is read before closing, as the view is deleted then.
    const int wide = int(0.95 * view->width());
    app.CloseAllDocuments();
    FlushDeletes();
    Profile::WriteInt("TraceListView", "ColumnWidth2", wide);
    Open();
    // Set after Open, since opening the window may itself give the list the focus and clear the
    // flag.
    g_bDisplayAutoRefresh = TRUE;
    QFocusEvent in(QEvent::FocusIn);
    // Sent straight to the view and handled before sendEvent returns, so the result does not
    // depend on which window really has the focus.
    QApplication::sendEvent(view, &in);
    EXPECT_FALSE(g_bDisplayAutoRefresh);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(view, &out);
    // A column too wide for the list is stored as a tenth of the view's width. With a view 400
    // wide, the 380 written above comes back as 40. Columns 1 and 5, which this test never writes,
    // give 60 and 100.
    EXPECT_EQ(Profile::GetInt("TraceListView", "ColumnWidth2", 0), int(0.1 * view->width()));
    EXPECT_EQ(Profile::GetInt("TraceListView", "ColumnWidth1", 0), 60);
    EXPECT_EQ(Profile::GetInt("TraceListView", "ColumnWidth5", 0), 100);
}

TEST_F(TraceListWindowTest, TheCaptureDialogOpensCollapsedAndToggles) {
    CCaptureTraceDialog capture;
    int heights[3] = {};
    QString labels[3];
    bool advanced[3] = {};
    dialogs.Act([&](QDialog& d) {
        auto* toggle = Control<QPushButton>(d, 1259);
        auto* sparsing = Control<QLineEdit>(d, 1080);
        // Pass 0 records the dialog as it opens, pass 1 after one click and pass 2 after a second,
        // which must lead back to the first state.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                toggle->click();
            labels[i] = toggle->text();
            heights[i] = d.height();
            // isVisibleTo asks whether the field would show if the dialog did, so the answer
            // reflects the toggle and not the state of the window on screen.
            advanced[i] = sparsing->isVisibleTo(&d);
            if (i == 1)
                Shoot(d, "capture-advanced");
        }
        Shoot(d, "capture");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(capture.DoModal(), IDCANCEL);
    EXPECT_EQ(labels[0], "Advanced>>");
    EXPECT_EQ(labels[1], "<< Simple");
    EXPECT_EQ(labels[2], "Advanced>>");
    EXPECT_FALSE(advanced[0]);
    EXPECT_TRUE(advanced[1]);
    EXPECT_FALSE(advanced[2]);
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]);
    // The stored full rectangle matches the expanded height, although the dialog was closed in its
    // collapsed state.
    EXPECT_EQ(capture.m_rcFull.height(), heights[1]);

    // Negative values disable their controls.
    CCaptureTraceDialog limited;
    // Both values are set before DoModal, as the dialog greys its controls from them when it
    // opens. The sparsing pair, 1080 and 1090, is greyed too, while points and first point stay
    // usable.
    limited.m_nSegmentNumber = -1;
    limited.m_nWordSize = -1;
    dialogs.Act([&](QDialog& d) {
        for (int id : {1086, 1025, 1080, 1090, 1075, 1077})
            EXPECT_FALSE(Control<QWidget>(d, id)->isEnabled()) << id;
        for (int id : {1082, 1021, 1084, 1023})
            EXPECT_TRUE(Control<QWidget>(d, id)->isEnabled()) << id;
        static_cast<Dialog&>(d).accept();
        return d.result();
    });
    EXPECT_EQ(limited.DoModal(), IDOK);
    // OK must not replace -1 by whatever the greyed controls show, or the caller would lose the
    // mark that the choice does not apply.
    EXPECT_EQ(limited.m_nWordSize, -1);
    EXPECT_EQ(limited.m_nSegmentNumber, -1);
}

TEST_F(TraceListWindowTest, TheFormatDialogGreysByItsLockAndKeepsItsChoiceInTheProfile) {
    // Reads the two file format buttons, then the three delimiters, so each expected list is in
    // the order of ids 1205 to 1209.
    auto enabled = [](QDialog& d) {
        QList<bool> on;
        for (int id : {1205, 1206, 1207, 1208, 1209})
            on << Control<QWidget>(d, id)->isEnabled();
        return on;
    };
    {
        // The inner scope destroys this dialog before the second one is made, so the second can
        // know the choices only from the profile.
        CAsciiTraceFormatDialog format;
        format.m_bRawLock = 1;
        dialogs.Act([&](QDialog& d) {
            EXPECT_EQ(enabled(d), QList<bool>({true, true, false, false, false})); // amplitude only
            // With a time in front of each amplitude there is something to separate, so the
            // delimiters become available.
            Control<QRadioButton>(d, 1206)->click();
            EXPECT_EQ(enabled(d), QList<bool>({true, true, true, true, true}));
            Shoot(d, "format");
            Control<QCheckBox>(d, 1225)->click(); // raw under the lock greys all five
            EXPECT_EQ(enabled(d), QList<bool>({false, false, false, false, false}));
            Shoot(d, "format-locked");
            // setChecked works on a greyed button too, so the delimiter can still be changed here
            // and its value is stored on OK.
            Control<QRadioButton>(d, 1209)->setChecked(true);
            Control<QCheckBox>(d, 1226)->setChecked(true);
            static_cast<Dialog&>(d).accept();
            return d.result();
        });
        EXPECT_EQ(format.DoModal(), IDOK);
    }
    // Stored as offsets from the first button of each group: 1206 - 1205 = 1 and 1209 - 1207 = 2.
    // The default of -1 makes a key that was never written fail.
    EXPECT_EQ(Profile::GetInt("Trace", "FileFormat", -1), 1);
    EXPECT_EQ(Profile::GetInt("Trace", "DelimiterEnum", -1), 2);
    EXPECT_EQ(Profile::GetInt("Trace", "RawADCValues", -1), 1);
    EXPECT_EQ(Profile::GetInt("Trace", "IncludeHeader", -1), 1);
    CAsciiTraceFormatDialog again; // without the lock, raw values grey nothing
    dialogs.Act([&](QDialog& d) {
        EXPECT_TRUE(Control<QRadioButton>(d, 1206)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(d, 1209)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(d, 1225)->isChecked());
        EXPECT_EQ(enabled(d), QList<bool>({true, true, true, true, true}));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

// ---- The Quillon family's text export --------------------------------------------------------------

namespace {
// Packs each value as a 16-bit two's complement word, low byte first: 8192 (0x2000) becomes 00 20
// and -8192 (0xE000) becomes 00 E0.
QByteArray Words(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
    }
    return bytes;
}

struct ExportCase {
    const char* name;
    const char* trace;
    // Applied to a freshly reset export state, so a case names only what differs from the
    // simulator's defaults.
    std::function<void(SimTraceExport&)> setUp;
    int fileFormat;
    bool raw;
    bool header;
    // An empty list leaves the command sequence unchecked for that case.
    QStringList commands; // from the first export query to the last
    // Only as many lines as are listed are compared; what follows in the file is not.
    QStringList lines;    // the file's first lines
};
} // namespace

TEST_F(TraceListWindowTest, TheQuillonExportAgainstTheInstrumentLineByLine) {
    // Lives until the test ends, so all exports run with a decimal comma in force. The expected
    // texts use points, which catches any number formatted by the locale. Without such a locale
    // the test would prove nothing and is skipped.
    DecimalCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << comma.Why();
    sim.Instrument().Update([](SimState& s) { ApplySimPersonality("quillon4", s); });
    device->ModelFamily = FAMILY_QUILLON;
    device->Model = "QL304";
    // Appears in the first header line of the export, so it has to match the expected
    // "QL304,QL304-20412,Waveform".
    device->SerialNumber = "QL304-20412";
    device->NbChannels = 4;
    Open();
    const QStringList channelRead{"WAVESRC CH1", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000"};
    const QList<ExportCase> cases{
        {"averaged",
         "CH1",
         [](SimTraceExport& e) {
             // An averaged acquisition is read as words, where a plain one is read as bytes. One
             // division is 8192 counts in a word, so 8192 gives 0.1 and 4096 gives 0.05.
             e.acquisition = "AVERAGE 16";
             e.samples = Words({8192, -8192, 4096});
         },
         0,
         false,
         true,
         {"ACQ?", "*IDN?", "WAVESRC CH1", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000", "DTFORM WORD",
          "DTWAVE?", "C1:PROBE?", "DTINF?"},
         {"QL304,QL304-20412,Waveform", "Segments,1,SegmentSize,3", "Segment,TrigTime,TimeSinceSegment1",
          "#1,2026-12-26 14:07:09,0", "Ampl", "0.1", "-0.1", "0.05"}},
        {"byte",
         "CH2",
         [](SimTraceExport& e) {
             // One division is 32 counts in a byte. At 2 V and a probe of 10 that is 20 V, and the
             // offset becomes 5 V: 0x20 gives 20 - 5 = 15, 0xE0 (-32) gives -20 - 5 = -25, 0x10
             // gives 10 - 5 = 5.
             e.samples = QByteArray::fromHex("20e010");
             e.voltsPerDivision[1] = "2V";
             e.offsets[1] = "500mV";
             e.probes[1] = 10;
         },
         0,
         false,
         false,
         {"ACQ?", "*IDN?", "WAVESRC CH2", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000", "DTFORM BYTE",
          "DTWAVE?", "C2:PROBE?", "DTINF?"},
         {"15", "-25", "5"}},
        {"10K memory",
         "CH3",
         [](SimTraceExport& e) {
             // 10000 points at 1 us span 10 ms around the delay, so point 0 lies at 0.0025 - 5000
             // * 1e-6 = -0.0025 s and point 1 at -0.002499 s.
             e.samples = QByteArray(10000, '\x20');
             e.delay = "0.0025";
             e.sampling = "1MS/s";
         },
         1,
         false,
         false,
         {},
         {"-0.0025 0.1", "-0.002499 0.1"}},
        {"raw",
         "CH4",
         [](SimTraceExport& e) { e.samples = QByteArray::fromHex("7f80"); },
         1,
         true,
         false,
         {"ACQ?", "*IDN?", "WAVESRC CH4", "DTBORD L/H", "DTSTART 0", "DTPOINTS 500000", "DTFORM BYTE",
          "DTWAVE?", "C4:PROBE?"},
         {"127", "-128"}},
        {"FFT",
         "MATH",
         [](SimTraceExport& e) {
             // Spectrum words are hundredths: 100 becomes 1 and 250 becomes 2.5. The first column
             // is the frequency, stepping by 12500 from 0, and this export starts with MATH? and
             // never asks ACQ?.
             e.mathDefinition = "FFT CH1";
             e.samples = Words({100, 250});
         },
         1,
         false,
         true,
         {"MATH?", "FHZPOS?", "FDELTA?", "FWINDOW?", "MATHS?", "*IDN?", "WAVESRC MATH", "DTBORD L/H",
          "DTSTART 0", "DTPOINTS 500000", "DTFORM WORD", "DTWAVE?", "C2:PROBE?", "C1:PROBE?", "DTINF?"},
         {"QL304,QL304-20412,Waveform", "Segments,1,SegmentSize,2", "Segment,TrigTime,TimeSinceSegment1",
          "#1,2026-12-26 14:07:09,0", "Freq FFT HANNING", "0 1", "12500 2.5"}},
        {"ADD",
         "MATH",
         [](SimTraceExport& e) {
             // Here 4096 counts stand for 0.2 V, the wider scale of the two sources. The offsets
             // add up to 10 - 30 = -20 mV and are subtracted: 4096 gives 0.2 + 0.02 = 0.22 and
             // -2048 gives -0.1 + 0.02 = -0.08.
             e.mathDefinition = "ADD";
             e.mathSources = "CH1,CH2";
             e.voltsPerDivision[1] = "200mV";
             e.offsets[0] = "10mV";
             e.offsets[1] = "-30mV";
             e.samples = Words({4096, -2048});
         },
         0,
         false,
         false,
         {},
         {"0.22", "-0.08"}},
        {"SUB",
         "MATH",
         [](SimTraceExport& e) {
             // The order of the sources matters. CH1 with its probe of 10 has 0.5 V per division
             // and an offset of 0.2 V, which is taken off with CH3 minus CH1: 4096 counts give 0.5
             // - (0 - 0.2) = 0.7.
             e.mathDefinition = "SUB";
             e.mathSources = "CH3,CH1";
             e.probes[0] = 10;
             e.voltsPerDivision[0] = "50mV";
             e.offsets[0] = "20mV";
             e.samples = Words({4096});
         },
         0,
         false,
         false,
         {},
         {"0.7"}},
        {"MULT",
         "MATH",
         [](SimTraceExport& e) {
             // For a product 1024 counts stand for 2 V * 3 V = 6, so -512 gives -3. That is
             // already the second line expected: the zero word between them leaves no line.
             e.mathDefinition = "MULT";
             e.voltsPerDivision[0] = "2V";
             e.voltsPerDivision[1] = "3V";
             e.samples = Words({1024, 0, -512, -1});
         },
         0,
         false,
         false,
         {},
         {"6", "-3"}},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Instrument().Update([&](SimState& s) {
            // Starts each case from the defaults; otherwise the 2 V scale and the probe of the
            // byte case would still be set for CH2 in the ADD case.
            s.traceExport = SimTraceExport();
            c.setUp(s.traceExport);
        });
        Select(c.trace);
        const QString path = Path(QString::fromLatin1(c.name) + ".txt");
        fileDialogs.Choose(path);
        dialogs.Act(Format(c.fileFormat, 0, c.raw, c.header));
        Commands();
        app.ExecuteCommand(ID_GET_TRACE_ASCII);
        EXPECT_EQ(fileDialogs.Requests().last().filter, kTextFileFilter);
        // The bare trace name is suggested, without the extension that the binary save adds.
        EXPECT_EQ(fileDialogs.Requests().last().fileName, c.trace);
        QStringList commands = Commands();
        // An absent query gives -1, so the larger index is the one that is there: MATH? for the
        // spectrum, ACQ? for a channel. Everything sent before the export's first query is cut
        // off.
        const qsizetype first = std::max(commands.indexOf("MATH?"), commands.indexOf("ACQ?"));
        ASSERT_GE(first, 0) << commands.join('|').toStdString();
        commands = commands.mid(first);
        if (!c.commands.isEmpty())
            EXPECT_EQ(commands.join('|'), c.commands.join('|'));
        // Holds for all cases, including those without a command list: raw values need no trace
        // information, and their lines carry neither header nor time even in format 1.
        EXPECT_EQ(commands.contains("DTINF?"), !c.raw);
        QFile file(path);
        // Opened without text translation, so a carriage return in the file would reach the check
        // below.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_FALSE(text.contains('\r'));
        const QStringList lines = QString::fromLatin1(text).split('\n');
        EXPECT_EQ(lines.mid(0, c.lines.size()), c.lines);
        if (QString(c.name) == "10K memory")
            EXPECT_EQ(lines.value(5000), "0.0025 0.1"); // the middle of the record is the trigger delay
    }
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join('|').toStdString();

    // A full disk is told, never taken for a whole file.
    Select("CH1");
    // This Linux device can be opened but fails each write with "no space left". Buffered output
    // may notice that only when it is flushed, so the export has to check the end of its writing
    // and not just the opening.
    fileDialogs.Choose("/dev/full");
    prompter.Answer(IDOK);
    dialogs.Act(Format(1, 1, false, true));
    app.ExecuteCommand(ID_GET_TRACE_ASCII);
    EXPECT_EQ(prompter.Texts(), QStringList({"Cannot write ASCII waveform file (/dev/full)"}));
}
