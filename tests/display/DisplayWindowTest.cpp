// The display image window on the main frame against the simulated instrument (and, for what it cannot
// play, a scripted device): what a read asks for by family, model, serial number and auto-refresh; the
// read guard; auto-refresh over two windows and the flag's rules; Save As and Copy read back; touches and
// soft keys; the shared toolbar; printing to a PDF; and pictures of the window, its preview and the
// auto-refresh dialog.
#include "BmpFixtures.h"
#include "DisplayWindowFixture.h"

#include "comm/NetworkDevice.h"
#include "display/DisplayRules.h"
#include "display/ui/AutoRefreshDialog.h"
#include "display/ui/DisplayNote.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/AppMessage.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/QtServices.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
const QString kShots = QStringLiteral(QUORVEX_BIN_DIR);

void Shoot(QWidget& w, const QString& name) {
    w.grab().save(kShots + QStringLiteral("/%1.png").arg(name));
}

// A note of one colour, as the notes of the picture will be drawn.
class SolidNote : public DisplayNote {
public:
    SolidNote(const QRect& rect, QRgb colour) : m_rect(rect), m_colour(colour) {}
    QRect ImageRect() const override { return m_rect; }
    QImage RenderAtImageScale() const override {
        QImage image(m_rect.size(), QImage::Format_RGB32);
        image.fill(m_colour);
        return image;
    }

private:
    QRect m_rect;
    QRgb m_colour;
};

// A scripted device that runs something (once) while a command goes out: the event pump of a transfer.
class PumpingDevice : public ScriptedDevice {
public:
    using ScriptedDevice::ScriptedDevice;
    std::function<void()> during;

protected:
    int SendText(const char* text, int length, bool endMessage) override {
        if (during) {
            auto pump = std::move(during);
            during = nullptr;
            pump();
        }
        return ScriptedDevice::SendText(text, length, endMessage);
    }
};

// A window that takes the main frame's relayed soft keys.
class SoftKeyTaker : public QWidget, public AppMessageHandler {
public:
    using QWidget::QWidget;
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override {
        messages << QList<qintptr>{message, wParam, lParam};
    }
    QList<QList<qintptr>> messages;
};

bool Contains(const QStringList& commands, const QString& text) {
    for (const QString& c : commands) {
        if (c.contains(text))
            return true;
    }
    return false;
}

class DisplayWindowTest : public DisplayWindowFixture {
protected:
    QStringList Commands() { return sim.Transcript().Commands(); }
    // The next auto-refresh dialog answers OK with the button of that choice.
    void ChooseRefresh(int choice) {
        dialogs.Act([choice](QDialog& d) {
            auto& dialog = static_cast<CAutoRefreshDialog&>(d);
            EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(CAutoRefreshDialog::IDC_FIVE_SECONDS)->isChecked());
            dialog.GetDlgItem<QRadioButton>(CAutoRefreshDialog::IDC_HALF_SECOND + choice)->setChecked(true);
            dialog.accept();
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
    }
};
} // namespace

TEST_F(DisplayWindowTest, AReadAsksEachFamilyForItsScreenAndIdentifiesOnlyWhenItMust) {
    const struct {
        const char* personality;
        int invertImage;
        QStringList present; // parts of commands the read sends
        QStringList absent;
    } rows[] = {
        // Classic, not R8: the compression probe, a black background.
        {"",
         0,
         {"*OPC?", "CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", "HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,NET;SCDP"},
         {}},
        // R8: no probe, the instrument's own background.
        {"classic", 1, {"CHDR OFF;HCSU DEV,BMP;HCSU PORT,NET;SCDP"}, {"BMPCOMP", "HCSU BCKG,"}},
        // Kivo: the signature through the automation interface; white when asked for.
        {"kivo", 1, {"app.HardCopy.ImageFileFormat.Signature", "HCSU BCKG,WHITE;HCSU DEV,BMP;"}, {}},
        {"kivo", 0, {"HCSU BCKG,BLACK;HCSU DEV,BMP;"}, {}},
        // Quillon: its own screen query.
        {"quillon4", 0, {"TSCRN? BMP"}, {"SCDP", "HCSU"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.personality);
        SimInstance own;
        ASSERT_TRUE(own.Start());
        if (*row.personality)
            own.Instrument().Update([&](SimState& s) { ApplySimPersonality(row.personality, s); });
        auto* device = new CNetworkDevice(BUS_NET, own.Address(), QString());
        app.m_DeviceList.SetActiveIndex(app.m_DeviceList.Add(device));
        device->Identify(0, 1.0f, 0);
        if (device->SerialNumber.isEmpty()) // the plain simulator stops answering half-way
            device->SerialNumber = QStringLiteral("DX42400123");
        Profile::WriteInt("Display", "InvertImage", row.invertImage);
        own.Transcript().Clear();

        CScopeDisplayDoc* doc = Open();
        ASSERT_TRUE(doc);
        const QStringList first = own.Transcript().Commands();
        for (const QString& c : row.present)
            EXPECT_TRUE(Contains(first, c)) << c.toStdString() << "\n" << first.join('\n').toStdString();
        for (const QString& c : row.absent)
            EXPECT_FALSE(Contains(first, c)) << c.toStdString();
        EXPECT_EQ(doc->SourceSerialNumber(), device->SerialNumber);
        EXPECT_EQ(doc->GetTitle(), "Display");
        EXPECT_FALSE(doc->WorkingImage().IsEmpty());
        EXPECT_EQ(doc->WorkingImage().Layout().bitCount, 8);

        // The same instrument again, not refreshing itself: no identification (only the Quillon family's
        // check that it answers asks "*IDN?").
        own.Transcript().Clear();
        ASSERT_TRUE(doc->ReadNewImage());
        const qsizetype plain = own.Transcript().Commands().count("*IDN?");
        EXPECT_EQ(plain, QString(row.personality) == "quillon4" ? 1 : 0);
        // The first read identified the instrument: its picture came from an unknown one.
        EXPECT_GT(first.count("*IDN?"), plain);
        // Refreshing itself, each read identifies again.
        doc->DisplayView()->StartRefreshTimer(30000);
        own.Transcript().Clear();
        ASSERT_TRUE(doc->ReadNewImage());
        EXPECT_GT(own.Transcript().Commands().count("*IDN?"), plain);
        doc->DisplayView()->StopRefreshTimer();
        app.CloseAllDocuments();
        FlushDeletes();
    }
}

TEST_F(DisplayWindowTest, ATwoColourScreenClearsTheColourFlagsAndShowsBlackAnd240) {
    sim.Instrument().Update([](SimState& s) { s.hardcopy.screen.bits = 1; });
    UseSim();
    Profile::WriteInt("Display", "InvertImage", 1);
    Profile::WriteInt("Display", "BlackAndWhite", 1);
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_InvertImage, 0);
    EXPECT_EQ(doc->m_BlackAndWhite, 0);
    EXPECT_EQ(Profile::GetInt("Display", "InvertImage", 9), 0);
    EXPECT_EQ(doc->RawImage().Layout().bitCount, 1);
    const ScreenImage& working = doc->WorkingImage();
    ASSERT_EQ(working.Layout().bitCount, 8);
    QSet<uint8_t> values;
    for (qsizetype i = working.Layout().pixelOffset; i < working.Bytes().size(); ++i)
        values.insert(uint8_t(working.Bytes()[i]));
    EXPECT_EQ(values, QSet<uint8_t>({0, 240}));

    // White background on the classic family recolours and widens again: the strip can be cut.
    app.ExecuteCommand(ID_DISPLAY_WHITE_BACKGROUND);
    EXPECT_EQ(doc->WorkingImage().Layout().bitCount, 8);
    ScreenImage strip;
    EXPECT_TRUE(doc->CropImage(strip, 176, 0, 86, 639));
    EXPECT_EQ(strip.Layout().width, 640);
    EXPECT_EQ(strip.Layout().height, 91);
}

TEST_F(DisplayWindowTest, AReadEndingInAMessageLetsTheGuardGoAndStopsAutoRefresh) {
    UseSim("classic");
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc) << Commands().join('\n').toStdString();
    CScopeDisplayView* view = doc->DisplayView();
    const QByteArray before = doc->WorkingImage().Bytes();

    // An R9 instrument (scripted: it is the same one, so it is not identified again): message 191, and
    // the guard is free, so the next read reaches the instrument again.
    auto* r9 = new ScriptedDevice(BUS_NET, FAMILY_CLASSIC);
    r9->Model = QStringLiteral("R9300");
    r9->SerialNumber = doc->SourceSerialNumber();
    r9->Answer("*OPC?", "1\n");
    app.m_DeviceList.SetActiveIndex(app.m_DeviceList.Add(r9));
    prompter.Answer(IDOK);
    EXPECT_FALSE(doc->ReadNewImage());
    EXPECT_FALSE(g_bReadingImage);
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(IDS_DISPLAY_R9_UNSUPPORTED)});
    prompter.Clear();
    prompter.Answer(IDOK);
    EXPECT_FALSE(doc->ReadNewImage());
    EXPECT_EQ(r9->Writes().count("*OPC?"), 2);
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(IDS_DISPLAY_R9_UNSUPPORTED)});
    EXPECT_EQ(doc->WorkingImage().Bytes(), before); // the last picture stays

    // The simulated instrument turns out an R9 while the window refreshes itself: one message, and the
    // window stops refreshing.
    prompter.Clear();
    app.m_DeviceList.SetActiveIndex(0);
    sim.Instrument().Update([](SimState& s) { s.idn = "VELMAR,R9300,R930000111,8.6.0"; });
    ChooseRefresh(0);
    doc->ToggleAutoRefresh(1);
    ASSERT_EQ(view->m_nRefreshPeriod, 500);
    ASSERT_EQ(doc->GetTitle(), "Display (Auto-Refresh)");
    prompter.Answer(IDOK);
    view->RefreshImage();
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(IDS_DISPLAY_R9_UNSUPPORTED)});
    EXPECT_EQ(app.GetActiveDevice()->Model, "R9300");
    EXPECT_EQ(view->m_nRefreshPeriod, 0);
    EXPECT_FALSE(view->IsRefreshTimerActive());
    EXPECT_EQ(doc->GetTitle(), "Display");
    EXPECT_FALSE(g_bDisplayAutoRefresh);
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);
    sim.Instrument().Update([](SimState& s) { s.idn = "VELMAR,R8434,R8434-00517,8.6.0"; });

    // An image the checks refuse stops it as well.
    prompter.Clear();
    app.m_DeviceList.SetActiveIndex(0);
    sim.Instrument().Update([](SimState& s) { s.hardcopy.replaceImage = "BM this is no image at all"; });
    ChooseRefresh(1);
    doc->ToggleAutoRefresh(1);
    ASSERT_EQ(view->m_nRefreshPeriod, 1000);
    prompter.Answer(IDOK);
    view->RefreshImage();
    ASSERT_EQ(prompter.Texts().size(), 1);
    EXPECT_TRUE(prompter.Texts()[0].startsWith("The display image cannot be used: "))
        << prompter.Texts()[0].toStdString();
    EXPECT_EQ(view->m_nRefreshPeriod, 0);
    EXPECT_EQ(doc->GetTitle(), "Display");
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);

    // A transfer that fails: message 127, the flag cleared, the picture kept, the window stops.
    prompter.Clear();
    sim.Instrument().Update([](SimState& s) {
        s.hardcopy.replaceImage.clear();
        s.hardcopy.replaceWithNothing = true;
    });
    ChooseRefresh(1);
    doc->ToggleAutoRefresh(1);
    prompter.Answer(IDOK);
    view->RefreshImage();
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(IDS_DISPLAY_READ_FAILED)});
    EXPECT_TRUE(doc->RawImage().IsEmpty());
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);
    EXPECT_EQ(view->m_nRefreshPeriod, 0);
}

TEST_F(DisplayWindowTest, ATimerTickDuringAPumpedReadIsRefusedAtOnce) {
    UseSim();
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();

    auto* pumping = new PumpingDevice(BUS_NET, FAMILY_CLASSIC);
    pumping->SerialNumber = doc->SourceSerialNumber();
    pumping->Model = QStringLiteral("R9300"); // the read ends early, after the responds check
    pumping->Answer("*OPC?", "1\n");
    app.m_DeviceList.SetActiveIndex(app.m_DeviceList.Add(pumping));
    int writesDuringPump = -1;
    bool nestedSawGuard = false;
    int nestedReads = 0;
    pumping->during = [&] {
        // Timer ticks come while the transfer pumps events; each refreshes as the view's timer does.
        nestedSawGuard = g_bReadingImage != FALSE;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, view, [&] {
            ++nestedReads;
            view->RefreshImage();
        });
        tick.start(1);
        const int before = int(pumping->Writes().size());
        QTest::qWait(30);
        writesDuringPump = int(pumping->Writes().size()) - before;
    };
    prompter.Answer(IDOK);
    EXPECT_FALSE(doc->ReadNewImage());
    EXPECT_TRUE(nestedSawGuard);
    EXPECT_GT(nestedReads, 0);
    EXPECT_EQ(writesDuringPump, 0); // every tick was refused: nothing went out
    EXPECT_FALSE(g_bReadingImage);
    EXPECT_EQ(prompter.Texts(), QStringList{LoadResString(IDS_DISPLAY_R9_UNSUPPORTED)});
}

TEST_F(DisplayWindowTest, AutoRefreshRunsInOneWindowAtATimeAndFollowsTheFlag) {
    Profile::WriteInt("Display", "AllowMultipleWindows", 1);
    UseSim();
    CScopeDisplayDoc* first = Open();
    CScopeDisplayDoc* second = Open();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Display1");
    EXPECT_EQ(second->GetTitle(), "Display2");
    CScopeDisplayView* one = first->DisplayView();
    CScopeDisplayView* two = second->DisplayView();
    EXPECT_EQ(app.m_pDisplayView.get(), two);

    ChooseRefresh(0);
    first->ToggleAutoRefresh(0);
    EXPECT_EQ(first->GetTitle(), "Display1 (Auto-Refresh)");
    EXPECT_EQ(one->m_nRefreshPeriod, 500);
    EXPECT_TRUE(one->IsRefreshTimerActive());
    EXPECT_TRUE(g_bDisplayAutoRefresh);
    one->GetParentFrame()->ActivateFrame(SW_SHOWNORMAL);
    one->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.UpdateCommand(ID_DISPLAY_AUTO_REFRESH).Check(), 1);

    // The second window starts: the first stops.
    ChooseRefresh(3);
    second->ToggleAutoRefresh(0);
    EXPECT_EQ(second->GetTitle(), "Display2 (Auto-Refresh)");
    EXPECT_EQ(two->m_nRefreshPeriod, 30000);
    EXPECT_EQ(first->GetTitle(), "Display1");
    EXPECT_EQ(one->m_nRefreshPeriod, 0);
    EXPECT_FALSE(one->IsRefreshTimerActive());
    // Cancel changes nothing; toggling a refreshing window switches it off without asking.
    dialogs.Answer(IDCANCEL);
    first->ToggleAutoRefresh(0);
    EXPECT_EQ(first->GetTitle(), "Display1");
    second->ToggleAutoRefresh(0);
    EXPECT_EQ(second->GetTitle(), "Display2");
    EXPECT_FALSE(two->IsRefreshTimerActive());
    EXPECT_FALSE(g_bDisplayAutoRefresh);

    // The flag: ticks read nothing while it is clear; the view's focus sets it (unless a window is
    // opening) and the same timer goes on.
    ChooseRefresh(0);
    first->ToggleAutoRefresh(1);
    g_bDisplayAutoRefresh = FALSE; // another window took the focus
    sim.Transcript().Clear();
    QTest::qWait(1300);
    EXPECT_TRUE(Commands().isEmpty()) << Commands().join('|').toStdString();
    EXPECT_TRUE(one->IsRefreshTimerActive());
    frame->setFocus();
    g_bAutoRefreshSuspended = TRUE;
    one->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g_bDisplayAutoRefresh);
    g_bAutoRefreshSuspended = FALSE;
    frame->setFocus();
    one->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_bDisplayAutoRefresh);
    EXPECT_EQ(one->m_nRefreshPeriod, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(Commands(), "SCDP"); }, 5000));
    // A read that ends while the flag is clear (paused elsewhere) stops the window for good.
    g_bDisplayAutoRefresh = FALSE;
    EXPECT_TRUE(first->ReadNewImage());
    EXPECT_EQ(first->GetTitle(), "Display1");
    EXPECT_EQ(one->m_nRefreshPeriod, 0);
}

TEST_F(DisplayWindowTest, SaveAsAndCopyCarryTheNotesAndLeaveThePictureAndTitleAsTheyWere) {
    UseSim();
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();
    // A red note near the top left, one hanging over the right edge.
    ASSERT_TRUE(view->AddNote(std::make_unique<SolidNote>(QRect(100, 100, 40, 12), qRgb(255, 0, 0))));
    ASSERT_TRUE(view->AddNote(std::make_unique<SolidNote>(QRect(630, 200, 40, 12), qRgb(255, 0, 0))));
    ChooseRefresh(2);
    doc->ToggleAutoRefresh(1);
    const QString title = doc->GetTitle();
    ASSERT_EQ(title, "Display (Auto-Refresh)");
    const QByteArray before = doc->WorkingImage().Bytes();

    QTemporaryDir folder;
    files.Choose(folder.filePath("screen")); // the extension is added
    app.ExecuteCommand(ID_FILE_SAVE_AS);
    const QImage saved(folder.filePath("screen.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_EQ(saved.pixel(110, 105), qRgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(639, 205), qRgb(255, 0, 0));
    EXPECT_NE(saved.pixel(90, 105), qRgb(255, 0, 0));
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);
    EXPECT_TRUE(doc->BackupImage().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(g_bDisplayAutoRefresh); // put back afterwards
    EXPECT_EQ(files.Requests().value(0).filter, "Bitmap (*.bmp)|*.bmp||");

    app.ExecuteCommand(ID_EDIT_COPY);
    const QImage copied = fixtures::Oracle(clipboard.Image());
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(640, 480));
    EXPECT_EQ(copied.pixel(110, 105), qRgb(255, 0, 0));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);

    // The strip of Alt+Space is cut before the notes are burnt: it carries none.
    app.ExecuteCommand(ID_DISPLAY_REFRESH_INVERT_CROP);
    const QImage strip = fixtures::Oracle(clipboard.Image());
    EXPECT_EQ(strip.size(), QSize(640, 91));

    // A file that cannot be written is reported; nothing else changes.
    files.Choose(folder.filePath("no/such/folder/screen.bmp"));
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(prompter.Texts().size(), 1);
    EXPECT_TRUE(prompter.Texts()[0].contains("screen.bmp")) << prompter.Texts()[0].toStdString();
}

TEST_F(DisplayWindowTest, TouchesGoOutWithADecimalPointAndSoftKeysReachTheWindows) {
    DecimalCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << comma.Why();
    UseSim("kivo");
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();
    view->SizeFrameToClient(640, 480);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->size(), QSize(640, 480));
    sim.Transcript().Clear();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(320, 240));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(320, 120));
    const QStringList sent = Commands();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent[0], "$$SY_XY LBUTTONDOWN,0.500000,0.500000");
    EXPECT_EQ(sent[1], "$$SY_XY LBUTTONUP,0.500000,0.250000");
    EXPECT_TRUE(Contains(sent.mid(2), "SCDP")); // the release reads the screen again
    EXPECT_EQ(sim.Instrument().State().commandErrors, 0);
    EXPECT_EQ(sim.Instrument().State().hardcopy.touches, 2);
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(64, 48));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Contains(Commands(), "$$SY_XY LBUTTONDBLCLKE,0.100000,0.100000"); }, 3000))
        << Commands().join('|').toStdString();
    // The simulated screen draws the press where it landed.
    EXPECT_DOUBLE_EQ(sim.Instrument().State().hardcopy.touchX, 0.1);

    // Elsewhere a press on the soft-key column goes to every window through the main frame.
    app.m_DeviceList.GetAt(app.m_DeviceList.GetActiveIndex())->ModelFamily = FAMILY_CLASSIC;
    auto* taker = new SoftKeyTaker(frame);
    sim.Transcript().Clear();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(576, int(480 * (0.05521 + 0.1167 * 3.5))));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(576, int(480 * (0.05521 + 0.1167 * 3.5))));
    QCoreApplication::processEvents();
    ASSERT_EQ(taker->messages.size(), 1);
    EXPECT_EQ(taker->messages[0], (QList<qintptr>{WM_APP, 3, 1}));
    EXPECT_FALSE(Contains(Commands(), "$$SY_XY"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(500, 200)); // not on a key
    QCoreApplication::processEvents();
    EXPECT_EQ(taker->messages.size(), 1);
    // The hand shows over a key while a front panel is open.
    app.m_bFrontPanelOpen = 1;
    app.m_hHandCursor = Qt::PointingHandCursor;
    QTest::mouseMove(view, QPoint(576, int(480 * (0.05521 + 0.1167 * 1.5))));
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view, QPoint(300, 300));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    app.m_bFrontPanelOpen = 0;
    delete taker;
}

TEST_F(DisplayWindowTest, TheDisplayViewsShareOneToolbar) {
    Profile::WriteInt("Display", "AllowMultipleWindows", 1);
    UseSim();
    EXPECT_EQ(CScopeDisplayView::SharedToolBar(), nullptr);
    CScopeDisplayDoc* first = Open();
    ASSERT_TRUE(first);
    QToolBar* bar = CScopeDisplayView::SharedToolBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->actions().size(), 7); // six buttons and a separator
    EXPECT_TRUE(bar->actions()[1]->isSeparator());
    CScopeDisplayDoc* second = Open();
    ASSERT_TRUE(second);
    EXPECT_EQ(CScopeDisplayView::SharedToolBar(), bar);
    EXPECT_EQ(frame->findChildren<QToolBar*>(QString::number(IDR_DISPLAY)).size(), 1);
    first->OnCloseDocument();
    FlushDeletes();
    EXPECT_EQ(CScopeDisplayView::SharedToolBar(), bar);
    second->OnCloseDocument();
    FlushDeletes();
    EXPECT_EQ(CScopeDisplayView::SharedToolBar(), nullptr);
}

TEST_F(DisplayWindowTest, TheWindowOpensAtTheStoredSizeAndKeepsEveryRealSize) {
    Profile::WriteInt("DisplayView", "XSize", 400);
    Profile::WriteInt("DisplayView", "YSize", 300);
    UseSim();
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();
    EXPECT_EQ(view->size(), QSize(400, 300));
    app.ExecuteCommand(ID_DISPLAY_AUTOSIZE_FULL);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(640, 480));
    EXPECT_EQ(Profile::GetInt("DisplayView", "XSize", 0), 640);
    EXPECT_EQ(Profile::GetInt("DisplayView", "YSize", 0), 480);
    // Minimised, the client has no size: the stored one stays.
    view->resize(0, 0);
    EXPECT_EQ(Profile::GetInt("DisplayView", "XSize", 0), 640);
    view->resize(500, 0);
    EXPECT_EQ(Profile::GetInt("DisplayView", "XSize", 0), 640);
}

TEST_F(DisplayWindowTest, PrintingRendersThePageAndLeavesTheWindowItsSize) {
    UseSim();
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();
    ASSERT_TRUE(view->AddNote(std::make_unique<SolidNote>(QRect(200, 200, 80, 20), qRgb(255, 255, 0))));
    view->SizeFrameToClient(480, 360);
    QCoreApplication::processEvents();
    auto* child = dynamic_cast<QWidget*>(view->GetParentFrame());
    const QSize frameSize = child->size();
    const QSize viewSize = view->size();
    EXPECT_EQ(viewSize, QSize(480, 360));
    const QByteArray before = doc->WorkingImage().Bytes();

    QTemporaryDir folder;
    const QString pdf = folder.filePath("display.pdf");
    SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    SharedPrinter().setOutputFileName(pdf);
    g_bDisplayAutoRefresh = TRUE;
    app.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    EXPECT_FALSE(g_bDisplayAutoRefresh); // printing pauses auto-refresh and leaves it so
    EXPECT_EQ(child->size(), frameSize);
    EXPECT_EQ(view->size(), viewSize);
    EXPECT_EQ(doc->WorkingImage().Bytes(), before);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 1000);
    // The page, rendered: not blank, and the picture kept its shape (centred, margins above and below).
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(pdftoppm.isEmpty())
        << "needs pdftoppm (Debian package poppler-utils, which scripts/bootstrap "
           "installs)";
    QProcess render;
    render.start(pdftoppm, {"-png", "-r", "40", "-singlefile", pdf, folder.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(folder.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(ColoursIn(page), 10);
    EXPECT_EQ(page.pixel(page.width() / 2, 2), qRgb(255, 255, 255));
    // Down the middle: white, then the picture (dark), then white again.
    int firstDark = -1, lastDark = -1;
    for (int y = 0; y < page.height(); ++y) {
        if (qGray(page.pixel(page.width() / 4, y)) < 60) {
            if (firstDark < 0)
                firstDark = y;
            lastDark = y;
        }
    }
    ASSERT_GT(firstDark, 0);
    EXPECT_LT(lastDark, page.height() - 1);
    // The picture's height is three quarters of its width, whatever the page.
    int left = -1, right = -1;
    const int middle = (firstDark + lastDark) / 2;
    for (int x = 0; x < page.width(); ++x) {
        if (qGray(page.pixel(x, middle)) < 60) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    EXPECT_NEAR(double(lastDark - firstDark + 1) / (right - left + 1), 0.75, 0.03);
    // The same page drawn into an image, as the preview shows it.
    QImage drawn(1000, 1400, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        view->Draw(p, drawn.rect(), true);
    }
    EXPECT_GT(ColoursIn(drawn), 10);
    EXPECT_EQ(drawn.pixel(500, 100), qRgb(255, 255, 255)); // above the centred picture
    const QRect picture = PrintedPictureRect(drawn.rect(), 640, 480);
    const QRect note = NoteRectOnPage(QRect(200, 200, 80, 20), picture, 640, 480);
    EXPECT_EQ(drawn.pixel(note.center()), qRgb(255, 255, 0));
    SharedPrinter().setOutputFileName(QString());
}

TEST_F(DisplayWindowTest, PicturesOfTheWindowItsPreviewAndTheAutoRefreshDialog) {
    UseSim();
    CScopeDisplayDoc* doc = Open();
    ASSERT_TRUE(doc);
    CScopeDisplayView* view = doc->DisplayView();
    ASSERT_TRUE(view->AddNote(std::make_unique<SolidNote>(QRect(40, 420, 120, 24), qRgb(255, 255, 128))));
    view->SizeFrameToClient(640, 480);
    QCoreApplication::processEvents();
    QTest::qWait(50);
    const QImage window = frame->grab().toImage();
    EXPECT_GT(ColoursIn(window), 20);
    Shoot(*frame, "display-window");

    dialogs.Act([&](QDialog& d) {
        auto* preview = dynamic_cast<QPrintPreviewDialog*>(&d);
        EXPECT_TRUE(preview);
        d.resize(700, 800);
        d.show();
        QTest::qWait(200);
        Shoot(d, "display-print-preview");
        EXPECT_GT(ColoursIn(d.grab().toImage()), 10);
        return int(QDialog::Rejected);
    });
    app.ExecuteCommand(ID_FILE_PRINT_PREVIEW);

    dialogs.Act([&](QDialog& d) {
        d.adjustSize();
        d.show();
        QCoreApplication::processEvents();
        Shoot(d, "display-auto-refresh");
        return IDCANCEL;
    });
    app.ExecuteCommand(ID_DISPLAY_AUTO_REFRESH);
    EXPECT_EQ(doc->GetTitle(), "Display");
}
