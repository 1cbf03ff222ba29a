// The shared dialogs (SharedDialogs.h), the dialogs about the program (AboutDialogs.h), the splash screen
// and the link control.
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/SharedDialogs.h"
#include "shell/ui/SplashWnd.h"
#include "shell/ui/StaticLink.h"

#include "framework/Application.h"
#include "framework/Menu.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/MdiMainWindow.h"
#include "resources/Strings.h"
#include "shell/ui/Pictures.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"

#include "QtTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Runs the dialog shown (not modally), lets step act on it as the user would, and answers its result.
ScriptedDialogs::Step Shown(std::function<void(QDialog&)> step) {
    // The step is copied into the returned function because it runs later, when the dialog under
    // test is started. Steps that capture a test's locals by reference still work, since DoModal
    // runs them while those locals exist.
    return [step](QDialog& d) {
        d.show();
        // Lets the dialog take in its show event before the step looks at focus or clicks
        // anything.
        QCoreApplication::processEvents();
        step(d);
        // A dialog still visible was not ended by the step and counts as rejected. Otherwise its
        // own result is passed on, which may be a button number such as 1118 and not just accepted
        // or rejected.
        const int result = d.isVisible() ? QDialog::Rejected : d.result();
        d.hide();
        return result;
    };
}

// Controls carry their resource id as object name, so id 1231 is looked up as "1231". An unknown
// id gives null, and callers use the result unchecked, so the id must exist in the dialog.
QAbstractButton* ButtonOf(QDialog& d, int id) {
    return d.findChild<QAbstractButton*>(QString::number(id));
}

class DialogsTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(dialogs.UnexpectedCount(), 0); }
    ScriptedDialogs dialogs;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(DialogsTest, ThreeButtonDialogPresetsTheDefaultAndReportsThePressedButton) {
    // Defaults 1 to 3 preset the result and put the focus on the matching button. Values outside
    // that range, here 0 and 4, preset 0, and a focusId of 0 means the focus is not checked.
    const struct {
        int defaultButton;
        int preset;
        int focusId;
    } cases[] = {{1, 1, 1231}, {2, 2, 1234}, {3, 3, 1305}, {0, 0, 0}, {4, 0, 0}};
    for (const auto& c : cases) {
        CThreeButtonDialog dialog;
        dialog.m_nDefaultButton = c.defaultButton;
        dialog.m_strButton1 = "QUICK Format";
        dialog.m_strButton2 = "FULL Format";
        // Stays -1 if the step never runs, which sets that case apart from 0 for a dialog without
        // a focused control.
        int focused = -1;
        // Escape (or the close box) keeps the preset result.
        dialogs.Act(Shown([&](QDialog& d) {
            QApplication::setActiveWindow(&d);
            QWidget* f = d.focusWidget();
            focused = f ? f->objectName().toInt() : 0;
            QTest::keyClick(&d, Qt::Key_Escape);
        }));
        // The return value and m_nResult tell different things: with default 2, Escape gives
        // IDCANCEL but leaves 2 in m_nResult.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.m_nResult, c.preset) << c.defaultButton;
        if (c.focusId) {
            EXPECT_EQ(focused, c.focusId) << c.defaultButton;
        }
        EXPECT_EQ(ButtonOf(dialog, 1231)->text(), "QUICK Format");
        EXPECT_EQ(ButtonOf(dialog, 1234)->text(), "FULL Format");
        EXPECT_EQ(ButtonOf(dialog, 1305)->text(), "Cancel");
    }
    // Each of the three buttons ends the dialog with IDOK, even the third one, which reads
    // "Cancel" in the loop above. A caller has to look at m_nResult to learn that 3 was pressed.
    for (int pressed : {1, 2, 3}) {
        CThreeButtonDialog dialog;
        dialog.m_bShowList = TRUE;
        dialog.m_listStrings = {"A:", "B:", "C:"};
        dialogs.Act(Shown([&](QDialog& d) {
            d.findChild<QListWidget*>("1322")->setCurrentRow(2);
            ButtonOf(d, pressed == 1 ? 1231 : pressed == 2 ? 1234 : 1305)->click();
        }));
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nResult, pressed);
        // Buttons 1 and 2 report the list's selection, the third does not.
        EXPECT_EQ(dialog.m_nListSelection, pressed == 3 ? -1 : 2);
    }
}

TEST_F(DialogsTest, ThreeButtonDialogLaysItselfOut) {
    CThreeButtonDialog dialog;
    // The positions expected below fit this size: the buttons stand 35 above the bottom edge (320
    // - 35 = 285) and 180 apart, and the message is 560 wide, which is 600 less a margin of 20 on
    // each side.
    dialog.m_rcWindow = QRect(0, 0, 600, 320);
    dialog.m_bShowEdit = TRUE;
    dialog.m_bShowIcon = FALSE;
    dialog.m_strEdit = "line one\nline two";
    dialog.m_strMessage = "Pick one";
    // The step leaves the dialog open, so the run ends as rejected. The geometry is read from the
    // dialog object afterwards.
    dialogs.Act(Shown([](QDialog& d) { d.findChild<QPlainTextEdit*>("1233")->appendPlainText("three"); }));
    dialog.DoModal();
    EXPECT_EQ(dialog.size(), QSize(600, 320));
    EXPECT_EQ(ButtonOf(dialog, 1231)->pos(), QPoint(20, 285));
    EXPECT_EQ(ButtonOf(dialog, 1234)->pos(), QPoint(200, 285));
    EXPECT_EQ(ButtonOf(dialog, 1305)->pos(), QPoint(380, 285));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("1233")->geometry(), QRect(20, 35, 150, 240));
    EXPECT_EQ(dialog.findChild<QLabel*>("1235")->geometry(), QRect(20, 12, 560, 14));
    EXPECT_EQ(dialog.findChild<QLabel*>("1235")->text(), "Pick one");
    // The dialog itself is hidden by now, so isVisible would be false for every child. isHidden is
    // true only for a control that was hidden itself.
    EXPECT_TRUE(dialog.findChild<QLabel*>("106")->isHidden());
    EXPECT_TRUE(dialog.findChild<QListWidget*>("1322")->isHidden());
}

TEST_F(DialogsTest, TextRequesterPutsTheCaretAfterTheTextAndLimitsTyping) {
    CTextRequesterDialog dialog;
    dialog.m_strPrompt = "\nEnter a name for the directory you want to add under\nC:\\";
    dialog.m_strAnswer = "WAVES";
    dialog.m_nLimit = 8;
    dialogs.Act(Shown([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("1282");
        EXPECT_EQ(edit->cursorPosition(), 5);
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(edit->maxLength(), 8);
        // "WAVES" takes five of the eight places, so only "123" of the five typed digits fits.
        QTest::keyClicks(edit, "12345");
        ButtonOf(d, IDOK)->click();
    }));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strAnswer, "WAVES123");
    EXPECT_EQ(dialog.findChild<QLabel*>("1281")->text(), dialog.m_strPrompt);

    CTextRequesterDialog packed;
    packed.m_strAnswer = "TRACE.TRC";
    // The end goes in the high word and the start in the low word: 5 * 65536 + 0 = 327680 selects
    // characters 0 to 5, the "TRACE" of "TRACE.TRC".
    packed.m_dwSelection = (5u << 16) | 0u; // start 0, end 5
    dialogs.Act(Shown([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("1282")->selectedText(), "TRACE");
        ButtonOf(d, IDCANCEL)->click();
    }));
    EXPECT_EQ(packed.DoModal(), IDCANCEL);
    EXPECT_EQ(packed.m_strAnswer, "TRACE.TRC");
}

TEST_F(DialogsTest, ReadOnlyTextEditorCannotBeTakenBack) {
    CTextEditorDialog viewer;
    viewer.m_bReadOnly = TRUE;
    viewer.m_strCaption = "SETUP.TPL on DSO's CARD";
    viewer.m_strText = "first\r\nsecond\r\n";
    dialogs.Act(Shown([](QDialog& d) {
        auto* text = d.findChild<QPlainTextEdit*>("1290");
        EXPECT_EQ(text->toPlainText(), "first\nsecond\n");
        // Read-only does not lock the text field, which still takes changes. It is the disabled OK
        // button that keeps them from reaching m_strText, as the unchanged text after the run
        // shows.
        EXPECT_FALSE(text->isReadOnly());
        EXPECT_FALSE(ButtonOf(d, IDOK)->isEnabled());
        EXPECT_TRUE(static_cast<QPushButton*>(ButtonOf(d, IDCANCEL))->isDefault());
        text->appendPlainText("edited");
        ButtonOf(d, IDCANCEL)->click();
    }));
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    EXPECT_EQ(viewer.windowTitle(), "SETUP.TPL on DSO's CARD");
    EXPECT_EQ(viewer.m_strText, "first\r\nsecond\r\n");

    CTextEditorDialog editor;
    editor.m_strText = "a\r\nb";
    dialogs.Act(Shown([](QDialog& d) {
        d.findChild<QPlainTextEdit*>("1290")->appendPlainText("c");
        ButtonOf(d, IDOK)->click();
    }));
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(editor.windowTitle(), "Text editor");
    // The control works with bare line feeds, and OK turns them back into pairs. The appended "c"
    // starts a line of its own, so "a\nb\nc" comes back with \r\n at both breaks.
    EXPECT_EQ(editor.m_strText, "a\r\nb\r\nc");
}

TEST_F(DialogsTest, RecallDialogReportsBothChoicesOrNone) {
    CRecallDialog none;
    none.m_strText = "Select the destination\nfor the following trace:\nSC1.001";
    dialogs.Act(Shown([](QDialog& d) { ButtonOf(d, IDOK)->click(); }));
    EXPECT_EQ(none.DoModal(), IDOK);
    // OK is accepted with nothing chosen, so callers must be ready for -1 in either field.
    EXPECT_EQ(none.m_nMemory, -1);
    EXPECT_EQ(none.m_nTrace, -1);
    EXPECT_EQ(none.findChild<QLabel*>("1235")->text(), none.m_strText);

    CRecallDialog preset;
    // Both fields count from 0, so M1 is 0 and M4 is 3. Trace value 4 is the "No view" choice and
    // does not name a trace. The button ids do not follow this order (1280 is M1, 1267 is M4), so
    // an index cannot be worked out from an id.
    preset.m_nMemory = 0;
    preset.m_nTrace = 0;
    dialogs.Act(Shown([](QDialog& d) {
        EXPECT_TRUE(ButtonOf(d, 1280)->isChecked()); // M1
        EXPECT_TRUE(ButtonOf(d, 1281)->isChecked()); // A
        ButtonOf(d, 1267)->click();                  // M4
        ButtonOf(d, 1270)->click();                  // No view
        ButtonOf(d, IDOK)->click();
    }));
    EXPECT_EQ(preset.DoModal(), IDOK);
    EXPECT_EQ(preset.m_nMemory, 3);
    EXPECT_EQ(preset.m_nTrace, 4);
}

TEST_F(DialogsTest, ChoiceDialogsEndWithTheirButtonsNumbers) {
    // Here DoModal returns the number of the button pressed, so callers compare with button ids
    // and not with IDOK.
    const struct {
        int button;
        int result;
    } devices[] = {{1118, 1118}, {1121, 1121}, {1125, 1125}, {1126, 1126}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : devices) {
        CAddDeviceDialog dialog;
        dialogs.Act(Shown([&](QDialog& d) { ButtonOf(d, c.button)->click(); }));
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
    for (int answer : {3, 4}) {
        CWelcomeDialog welcome;
        dialogs.Act(Shown([&](QDialog& d) { ButtonOf(d, answer)->click(); }));
        EXPECT_EQ(welcome.DoModal(), answer);
    }
    // Both states are run, so a box left clear must give 0 just as a ticked one gives 1.
    for (bool tick : {false, true}) {
        CSoftKeyTipDialog tip;
        tip.m_strCaption = "Quorvex Tip";
        tip.m_strText1 = "Did you know";
        dialogs.Act(Shown([&](QDialog& d) {
            d.findChild<QCheckBox*>("1315")->setChecked(tick);
            ButtonOf(d, IDOK)->click();
        }));
        EXPECT_EQ(tip.DoModal(), IDOK);
        EXPECT_EQ(tip.windowTitle(), "Quorvex Tip");
        EXPECT_EQ(tip.findChild<QLabel*>("1316")->text(), "Did you know");
        EXPECT_EQ(tip.m_bDontShow, tick ? 1 : 0);
    }
}

TEST_F(DialogsTest, AboutShowsTheProgramsVersionAndTheMakersLink) {
    CAboutDialog about;
    // No step is needed, as nothing is pressed. Accepted and IDOK are both 1, which is why the
    // result below compares equal.
    dialogs.Answer(QDialog::Accepted);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(about.windowTitle(), "About Quorvex");
    EXPECT_EQ(about.findChild<QLabel*>("1086")->text(), "Product Version 2,25, 0, 0");
    EXPECT_EQ(about.findChild<QLabel*>("1085")->text(), "Build   2,25, 0, 0");
    EXPECT_FALSE(about.findChild<QLabel*>("1084")->text().isEmpty());
    auto* link = about.findChild<CStaticLink*>("1244");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Target(), MakerWebAddress());
    EXPECT_TRUE(link->Target().startsWith("http"));

    CWhatsNewDialog whatsNew;
    EXPECT_EQ(whatsNew.History().first(), "Version 2.25");
    // The history is a flat list of lines in which entry 10 is the heading of an older version. A
    // line added under the newest heading moves this index.
    EXPECT_EQ(whatsNew.History()[10], "Version 2.20");
    EXPECT_EQ(whatsNew.windowTitle(), "What's New in this version of Quorvex?");
}

TEST(StaticLink, AClickTellsTheUserOpensTheLinkAndMarksItVisited) {
    const struct {
        const char* link;
        const char* text;
        BOOL opens;
        const char* opened; // null: nothing is asked of the shell
    } cases[] = {
        {"http://www.velmar.example/support", "Support", TRUE, "http://www.velmar.example/support"},
        {"", "http://www.velmar.example/", TRUE, "http://www.velmar.example/"},
        {"", "http://www.velmar.example/", FALSE, "http://www.velmar.example/"},
        {"", "", TRUE, nullptr},
    };
    // The rows cover a link with a text of its own, a text that serves as the address because the
    // link is empty, a shell that fails to open it, and a control with neither, where a click does
    // nothing.
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        RecordingShell shell;
        shell.result = c.opens;
        CStaticLink link(QString::fromLatin1(c.link));
        link.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(link.LinkColor(), QColor(0, 0, 255));
        EXPECT_TRUE(link.font().underline());
        // An answer is queued only for rows that bring up the message. The last row must ask
        // nothing.
        if (c.opened)
            prompter.Answer(IDOK);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        if (!c.opened) {
            EXPECT_TRUE(prompter.Texts().isEmpty());
            EXPECT_TRUE(shell.opened.isEmpty());
            continue;
        }
        EXPECT_EQ(prompter.Texts(), QStringList(LoadResString(10110) + c.opened + LoadResString(10111)));
        EXPECT_EQ(shell.opened, QStringList(c.opened));
        // The colour turns to visited only when the shell reports success. After a failure the
        // link stays blue, although the user was asked and the address was handed over.
        EXPECT_EQ(link.LinkColor(), c.opens ? QColor(128, 0, 128) : QColor(0, 0, 255));
        EXPECT_EQ(link.palette().color(QPalette::WindowText), link.LinkColor());
    }
}

namespace {
// A main window that counts the commands its keys run and the clicks it gets.
class PressedWindow : public MdiMainWindow {
public:
    PressedWindow() {
        MapCommand(5001, [this] { ++commands; });
    }
    int commands = 0;
};
} // namespace

TEST(SplashWnd, TheFirstKeyOrMouseButtonPressHidesItAndGoesNoFurther) {
    Application app;
    // The key table goes under the id that LoadFrame is given below, so F5 in this window runs
    // command 5001, which PressedWindow counts.
    Accelerators::Register(9001, {{"F5", 5001}});
    auto* main = new PressedWindow;
    app.SetMainWnd(main);
    ASSERT_TRUE(main->LoadFrame(9001));
    auto* edit = new QLineEdit(main);
    main->addToolBar(QStringLiteral("Find"))->addWidget(edit);
    main->resize(800, 600);
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The field holds the focus so that a key the splash screen fails to swallow leaves a visible
    // trace in its text.
    edit->setFocus();

    // While splash screens are switched off, asking for one does nothing.
    CSplashWnd::EnableSplashScreen(FALSE);
    CSplashWnd::ShowSplashScreen(main);
    EXPECT_EQ(CSplashWnd::Current(), nullptr); // an embedding or automation start shows none

    // The three ways differ in where a press would end up if let through: X types into the field,
    // F5 runs a command, and the right button goes to the field as a mouse click.
    const auto press = [&](int how) {
        switch (how) {
        case 0:
            QTest::keyClick(edit, Qt::Key_X);
            break;
        case 1:
            QTest::keyClick(edit, Qt::Key_F5);
            break;
        default:
            QTest::mouseClick(edit, Qt::RightButton);
            break;
        }
    };
    for (int how : {0, 1, 2}) {
        CSplashWnd::EnableSplashScreen(TRUE);
        CSplashWnd::ShowSplashScreen(main);
        CSplashWnd* splash = CSplashWnd::Current();
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->size(), QSize(520, 320));
        EXPECT_TRUE(splash->isVisible());
        CSplashWnd::ShowSplashScreen(main); // one at a time
        EXPECT_EQ(CSplashWnd::Current(), splash);
        press(how);
        // The pointer must be cleared by the press itself, before the flush below, so that a new
        // splash screen can be shown at once.
        EXPECT_EQ(CSplashWnd::Current(), nullptr) << how;
        FlushDeletes();
        EXPECT_TRUE(edit->text().isEmpty()) << how;
        EXPECT_EQ(main->commands, 0) << how;
    }
    // Once it is gone, keys are the program's again.
    QTest::keyClick(edit, Qt::Key_X);
    // This also proves the zeros in the loop: the same keys do reach the field and the command
    // when no splash screen is in the way.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(edit->text(), "x");
    EXPECT_EQ(main->commands, 1);

    // Its timer hides it too.
    CSplashWnd::ShowSplashScreen(main);
    ASSERT_TRUE(CSplashWnd::Current());
    // The timer handler is called directly with its id, so the test need not wait for the real
    // time to pass.
    CSplashWnd::Current()->OnTimer(CSplashWnd::kTimerId);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    FlushDeletes();
    // The switch is static, so it is turned off again for the tests that run after this one.
    CSplashWnd::EnableSplashScreen(FALSE);
}

TEST(SplashWnd, ThePictureCarriesTheVersionLines) {
    CSplashWnd::EnableSplashScreen(TRUE);
    CSplashWnd::ShowSplashScreen(nullptr);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_TRUE(splash);
    // Both pictures are brought to the same pixel format, so that a difference in pixel value
    // means a difference in colour and not in storage.
    const QImage plain = LoadBitmapResource(5555).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = splash->Picture().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(plain.size(), QSize(520, 320));
    // The text lines at (20, 214) and (20, 238) change the band they are written in, and only that.
    const auto changed = [&](QRect band) {
        // Counts the pixels of the band that differ between the two pictures. QRect's bottom and
        // right are the last row and column inside it, hence <=: a band at 214 with height 18
        // covers rows 214 to 231.
        int n = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x)
                n += plain.pixel(x, y) != shown.pixel(x, y);
        }
        return n;
    };
    // The limits are only lower bounds, since the number of pixels a text touches depends on the
    // font. The two bands, rows 214 to 231 and 238 to 255, do not overlap, so each line is proved
    // on its own.
    EXPECT_GT(changed(QRect(20, 214, 300, 18)), 50);
    EXPECT_GT(changed(QRect(20, 238, 300, 18)), 20);
    // Rows 0 to 199 lie above both lines and must match the plain picture exactly.
    EXPECT_EQ(changed(QRect(0, 0, 520, 200)), 0);
    CSplashWnd::HideSplashScreen();
    FlushDeletes();
    CSplashWnd::EnableSplashScreen(FALSE);
}
