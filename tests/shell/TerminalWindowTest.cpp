// The terminal window on the main frame against the simulated instrument: a typed query and its reply in
// text and in hex, auto-update off, the full pane's question both ways, the commands of the panes, the
// three dialogs with their profile values, and pictures of the window and the dialogs.
#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "shell/ui/TerminalDialogs.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"
#include "shell/ui/TerminalOutputView.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimHardcopy.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Writes the picture as a PNG into the binary directory; no test here reads it back.
void Shoot(QWidget& w, const char* name) {
    w.grab().save(QStringLiteral(QUORVEX_BIN_DIR "/%1.png").arg(QLatin1String(name)));
}

// The controls of dialog whose place in the dialog's picture shows nothing but one colour: laid out
// but not drawn (a button cut off or covered), so the user would not see them.
QStringList UnpaintedControls(QDialog& dialog) {
    // Gives the dialog its laid-out size first, since the positions below and the picture have to
    // belong to the same layout.
    dialog.adjustSize();
    // As a picture shows it: what was drawn transparent shows the background.
    const QImage grabbed = dialog.grab().toImage();
    // This format has no alpha channel, so transparent pixels of the grab take the window colour
    // when it is drawn over the fill.
    QImage picture(grabbed.size(), QImage::Format_RGB32);
    picture.fill(dialog.palette().color(QPalette::Window));
    // The temporary painter is destroyed at the end of this statement, so the picture is finished
    // before parts are copied from it.
    QPainter(&picture).drawImage(0, 0, grabbed);
    QStringList unpainted;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Asks whether the control would show if the dialog did. The dialogs checked here are
        // never opened, so isVisible would be false for every control and the check would pass
        // without looking at one.
        if (!w->isVisibleTo(&dialog) || w->objectName().isEmpty())
            continue; // the controls are the widgets with an id
        // A control may sit inside another widget, so its corner is mapped to the dialog's
        // coordinates, which are those of the picture.
        const QRect place(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        const QImage part = picture.copy(place);
        bool drawn = false;
        // Compares with the part's own first pixel and stops at the first difference; one
        // differing pixel counts as drawn.
        for (int y = 0; y < part.height() && !drawn; ++y)
            for (int x = 0; x < part.width() && !drawn; ++x)
                drawn = part.pixel(x, y) != part.pixel(0, 0);
        // The second condition is needed because copy fills what lies outside the picture with
        // zero pixels: a control half cut off would show two colours and count as drawn.
        if (!drawn || !picture.rect().contains(place))
            unpainted << w->objectName();
    }
    return unpainted;
}

class TerminalWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        // The frame is made before the device and the document, which are added to the same app.
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        device->ModelFamily = FAMILY_CLASSIC;
        device->Model = QStringLiteral("DX424");
        app.m_DeviceList.Add(device);
        // Makes the simulated instrument the active device, the one app.GetActiveDevice() returns
        // to the tests.
        app.m_DeviceList.SetActiveIndex(0);
        // The template below names only the input view. The child frame gets the output view from
        // this factory, so it has to be set before the document opens.
        CTerminalChildFrm::SetOutputViewFactory(ViewFactoryFor<CTerminalOutputView>());
        auto* t = MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL);
        app.AddDocTemplate(t);
        doc = dynamic_cast<CTerminalDoc*>(t->OpenDocumentFile(QString(), TRUE));
        ASSERT_TRUE(doc);
        input = doc->InputView();
        output = doc->OutputView();
        ASSERT_TRUE(input && output);
        frame->show();
        // value(0) gives null when there is no frame and the cast passes null on, so the resize is
        // then skipped.
        if (auto* child = dynamic_cast<QWidget*>(doc->Frames().value(0)))
            child->resize(720, 420); // wide enough for a whole hexadecimal line in the pictures
        // The poll reads only with the focus, and a widget has the focus only in an active window;
        // without this wait the tests would see no reply.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        input->setFocus();
        // Lets the focus change and the first layout take effect before a test types.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Closing comes before the two counts, so a dialog or question raised by closing the
        // documents fails the test as well.
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // Enter sends the line the caret is on, so the caret goes to the end first, wherever an
    // earlier step left it.
    void Type(const QString& line) {
        input->moveCursor(QTextCursor::End);
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // qWaitFor keeps the event loop running, which the poll timer needs in order to read. It
    // returns as soon as the text is there, or false after ms.
    bool WaitForOutput(const QString& text, int ms = 3000) {
        return QTest::qWaitFor([&] { return output->toPlainText().contains(text); }, ms);
    }

    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    TestClipboard clipboard;
    RecordingShell shell;
    SimInstance sim;
    // Declared after sim and so destroyed before it, with the devices that are connected to the
    // instrument.
    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    // Set by SetUp and not owned by the fixture; the document and its views must not be used once
    // TearDown has closed the documents.
    CTerminalDoc* doc = nullptr;
    CTerminalInputView* input = nullptr;
    CTerminalOutputView* output = nullptr;
};
} // namespace

TEST_F(TerminalWindowTest, ATypedQueryShowsItsReplyAtOnceInTextAndInHex) {
    EXPECT_EQ(doc->GetTitle(), "Terminal");
    EXPECT_EQ(input->toPlainText(), "Velmar Quorvex\n");
    // Enter in the middle of the line sends the whole line.
    input->moveCursor(QTextCursor::End);
    QTest::keyClicks(input, "*IDN?");
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Return);
    // On failure the message names the widget with the focus and the commands received, which
    // tells a poll that did not read from a line that was not sent.
    ASSERT_TRUE(WaitForOutput("VELMAR,DX424,DX42400123,8.6.0"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus")
        << sim.Transcript().Commands().join('|').toStdString();
    // The reply's line end shows as one "\n", since toPlainText separates blocks that way.
    EXPECT_EQ(output->toPlainText(), "VELMAR,DX424,DX42400123,8.6.0\n");
    // The one query was sent once, although the caret stood inside it when Enter was pressed.
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*IDN?"}));
    Shoot(*frame, "term-text");

    // 1 selects hexadecimal. It is written straight to the profile while the window is open and
    // applies to the next output.
    Profile::WriteInt("Terminal", "DisplayFormat", 1);
    output->clear();
    input->setPlainText("Velmar Quorvex\n"); // the "?" the first Enter left on its own line goes
    Type("*IDN?");
    // The last dot is the reply's line feed, 0x0A, as the dump shows it, so this text cannot come
    // from the reply in text form.
    ASSERT_TRUE(WaitForOutput("8.6.0."))
        << output->toPlainText().toStdString() << sim.Transcript().Commands().join('|').toStdString();
    // The reply has 30 bytes: a full line of 16 and a line of 14, whose two missing bytes are
    // padded in both columns.
    EXPECT_EQ(output->toPlainText(), "56 45 4C 4D 41 52 2C 44 58 34 32 34 2C 44 58 34   VELMAR,DX424,DX4\n"
                                     "32 34 30 30 31 32 33 2C 38 2E 36 2E 30 0A         2400123,8.6.0.  \n");
    Shoot(*frame, "term-hex");
    // Typing into the output pane changes nothing.
    output->setFocus();
    QTest::keyClicks(output, "abc");
    EXPECT_FALSE(output->toPlainText().contains("abc"));
}

TEST_F(TerminalWindowTest, ALongReplyShowsWholeInHex) {
    // A screen print, many 512-byte reads, read and shown in batches: the dump is the reply's, line for
    // line, with no piece lost, doubled or out of order.
    sim.Instrument().Update([](SimState& s) { s.hardcopy.screen = SimScreenSpec{200, 100, 8, false}; });
    // Sent while the pane is still in text format; the format changes before the print is
    // requested.
    Type("HCSU DEV,BMP");
    Profile::WriteInt("Terminal", "DisplayFormat", 1);
    output->clear();
    Type("SCDP");
    QByteArray reply = DrawSimScreen(SimScreenSpec{200, 100, 8, false}) + '\n';
    // The whole reply is dumped in one call. The pane can match it because a 512-byte read is
    // exactly 32 dump lines, so full reads never break a line.
    const QString expected = HexDump(reply.constData(), int(reply.size())).replace("\r\n", "\n");
    // Waits for the size only, as a wrong text of the right length should fail in the comparison
    // below and not as a time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->toPlainText().size() >= expected.size(); }, 5000))
        << output->toPlainText().size() << " of " << expected.size();
    QTest::qWait(50); // nothing more comes
    // Compared after the extra wait, so output that comes twice or too late fails here.
    EXPECT_EQ(output->toPlainText(), expected);
}

TEST_F(TerminalWindowTest, WithAutoUpdateOffOnlyARefreshReads) {
    // The command is a toggle: on at the start, off after this call and on again at the end of the
    // test.
    app.ExecuteCommand(ID_TERMINAL_AUTO_UPDATE);
    EXPECT_EQ(TerminalProfile::AutoUpdate(), 0);
    EXPECT_EQ(app.UpdateCommand(ID_TERMINAL_AUTO_UPDATE).Check(), 0);
    Type("*IDN?");
    // 400 ms is four poll periods at the default rate of 10 per second, long enough for a poll to
    // have shown the reply.
    EXPECT_FALSE(WaitForOutput("VELMAR", 400));
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc->GetTitle() == "Terminal - Auto-refresh OFF !"; }, 2500));
    QTest::keyClick(input, Qt::Key_F5);
    // Checked without waiting: the refresh reads within the key press itself.
    EXPECT_TRUE(output->toPlainText().contains("VELMAR"));
    app.ExecuteCommand(ID_TERMINAL_AUTO_UPDATE);
    EXPECT_EQ(app.UpdateCommand(ID_TERMINAL_AUTO_UPDATE).Check(), 1);
}

TEST_F(TerminalWindowTest, AFullPaneAsksBothWays) {
    QString lines;
    // 10,480 lines of 100 characters are 1,048,000. With the 600 of the reply the pane would be
    // full, as anything from 574 more is.
    for (int i = 0; i < 10480; ++i)
        lines += QString(99, 'x') + '\n';
    const QByteArray reply = QByteArray(599, 'r') + '\n';
    output->setPlainText(lines);
    output->moveCursor(QTextCursor::End);
    // Answers are queued beforehand, because the question is asked inside AppendOutput.
    prompter.Answer(IDNO);
    output->AppendOutput(reply.constData(), int(reply.size()), 1024);
    QString left = output->toPlainText();
    // The cut at half falls inside a line and moves to its end, 524,300. That leaves 523,700
    // characters, and the 600 new ones make 524,300.
    EXPECT_EQ(left.size(), 10480 * 100 - 5243 * 100 + 600);
    EXPECT_TRUE(left.endsWith(QString(599, 'r') + '\n'));

    prompter.Answer(IDYES);
    // Yes leads to a second prompt, the note that the text is in the clipboard, which needs its
    // own answer.
    prompter.Answer(IDOK);
    output->setPlainText(lines);
    output->moveCursor(QTextCursor::End);
    output->AppendOutput(reply.constData(), int(reply.size()), 1024);
    // The clipboard gets the old text without the new reply, which is then alone in the pane.
    EXPECT_EQ(clipboard.Text(), lines);
    EXPECT_EQ(output->toPlainText(), QString(599, 'r') + '\n');
    ASSERT_EQ(prompter.Texts().size(), 3);
    // 10,480 line ends make 10,481 lines, because the empty line after the last one counts.
    EXPECT_EQ(prompter.Texts()[0], OutputFullQuestion(10481));
    EXPECT_EQ(prompter.Texts()[2], OutputInClipboardNote());
}

TEST_F(TerminalWindowTest, MacrosScriptsAndTheDeviceCommands) {
    SaveTerminalMacro(2, {"*IDN?", "Who", 1});
    QTest::keyClick(input, Qt::Key_F2, Qt::AltModifier);
    // No wait is needed: the macro's refresh has read the reply before the key press returns.
    EXPECT_TRUE(output->toPlainText().contains("VELMAR")); // refreshed with its one-second read
    EXPECT_TRUE(input->toPlainText().endsWith("*IDN?\n"));

    // Without a chosen script there is nothing to run or edit, so both commands start disabled.
    EXPECT_FALSE(app.UpdateCommand(ID_RUN_SCRIPT).IsEnabled());
    EXPECT_FALSE(app.UpdateCommand(ID_SCRIPT_EDITOR).IsEnabled());
    QTemporaryDir dir;
    const QString script = dir.filePath("s.txt");
    ScriptedFileDialogs files;
    files.Choose(script);
    // The chosen file does not exist yet; selecting it creates it with the sample script, as the
    // read below shows.
    app.ExecuteCommand(ID_SCRIPT_SELECTOR);
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), SampleScript());
    // The same QFile is opened again for writing further down, which needs it closed.
    f.close();
    EXPECT_EQ(ScriptPath(), script);
    app.ExecuteCommand(ID_SCRIPT_EDITOR);
    EXPECT_EQ(shell.opened, QStringList({script}));

    // Opening for writing empties the file, so the sample text is gone.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 'refresh has its blank here and is a directive. It sends nothing, so the instrument sees two
    // commands.
    f.write("*CLS\r\n'refresh \r\n*IDN?\n");
    f.close();
    sim.Transcript().Clear();
    output->clear();
    // From the output pane too: the input pane's commands are on its route.
    output->setFocus();
    EXPECT_TRUE(app.ExecuteCommand(ID_RUN_SCRIPT));
    EXPECT_TRUE(output->toPlainText().contains("VELMAR"));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*CLS", "*IDN?"}));

    sim.Transcript().Clear();
    EXPECT_TRUE(app.ExecuteCommand(ID_TERMINAL_REMOTE));
    EXPECT_TRUE(app.ExecuteCommand(ID_TERMINAL_DEVICE_CLEAR));
    EXPECT_TRUE(app.ExecuteCommand(ID_TERMINAL_LOCAL));
    // The three commands are checked by their flags, so all of them must have arrived before the
    // records are copied.
    ASSERT_TRUE(sim.Transcript().WaitFor(3, 3000));
    const QList<SimRecord> records = sim.Transcript().Records();
    EXPECT_TRUE(records[0].flags & ROLP_REMOTE);
    EXPECT_TRUE(records[1].flags & ROLP_CLEAR);
    EXPECT_FALSE(records.last().flags & ROLP_REMOTE);
    // The family is changed on the live device: the command state follows it at the next update,
    // and for this family only remote is disabled.
    app.GetActiveDevice()->ModelFamily = FAMILY_QUILLON;
    EXPECT_FALSE(app.UpdateCommand(ID_TERMINAL_REMOTE).IsEnabled());
    EXPECT_TRUE(app.UpdateCommand(ID_TERMINAL_DEVICE_CLEAR).IsEnabled());

    ASSERT_TRUE(input->MacroToolBar() && input->DeviceToolBar());
    EXPECT_EQ(input->MacroToolBar()->actions().size(), 14);
    EXPECT_EQ(frame->toolBarArea(input->MacroToolBar()), Qt::RightToolBarArea);
}

TEST_F(TerminalWindowTest, TheSettingsDialogChecksAndWritesItsValues) {
    // Answers the first opening of the dialog with Cancel; the second opening is handled by the
    // Act below.
    dialogs.Answer(QDialog::Rejected);
    app.ExecuteCommand(ID_TERMINAL_SETTINGS);
    // One answer for each of the three wrong rates tried in the second dialog.
    for (int i = 0; i < 3; ++i)
        prompter.Answer(IDOK);
    EXPECT_TRUE(Profile::GetString("Terminal", "RefreshRate").isEmpty()); // Cancel wrote nothing

    dialogs.Act([&](QDialog& d) {
        auto& s = static_cast<CTerminalSettingsDialog&>(d);
        EXPECT_TRUE(s.GetDlgItem<QCheckBox>(1041)->isChecked());
        EXPECT_TRUE(s.GetDlgItem<QRadioButton>(1047)->isChecked());
        auto* font = s.GetDlgItem<QComboBox>(1058);
        EXPECT_EQ(font->currentText(), "10");
        // The sizes are 10, 12 and 8 in that order, sorted as text and not as numbers.
        EXPECT_EQ(font->itemText(0) + font->itemText(1) + font->itemText(2), "10128");
        EXPECT_EQ(s.GetDlgItem<QLineEdit>(1062)->text(), "10");
        s.adjustSize();
        Shoot(s, "term-settings");
        // 0 and 101 lie just outside the range of 1 to 100; x is no number and gets the other
        // message.
        for (const char* bad : {"0", "101", "x"}) {
            s.GetDlgItem<QLineEdit>(1062)->setText(bad);
            // accept checks the field first; on a wrong value it asks and leaves the result at its
            // initial Rejected.
            s.accept();
            EXPECT_EQ(s.result(), QDialog::Rejected) << bad; // still open
        }
        // The refused attempts must not have written anything.
        EXPECT_TRUE(Profile::GetString("Terminal", "RefreshRate").isEmpty());
        s.GetDlgItem<QCheckBox>(1041)->setChecked(false);
        s.GetDlgItem<QRadioButton>(1052)->setChecked(true);
        font->setCurrentText("12");
        s.GetDlgItem<QLineEdit>(1062)->setText("3");
        s.accept();
        return s.result();
    });
    app.ExecuteCommand(ID_TERMINAL_SETTINGS);
    EXPECT_EQ(prompter.Texts(),
              QStringList({"Please enter an integer between 1 and 100.",
                           "Please enter an integer between 1 and 100.", "Please enter an integer."}));
    EXPECT_EQ(TerminalProfile::AutoUpdate(), 0);
    EXPECT_EQ(TerminalProfile::DisplayFormat(), 1);
    EXPECT_EQ(TerminalProfile::FontSize(), 12);
    EXPECT_EQ(TerminalProfile::RefreshRate(), 3);
    // A rate of 3 per second gives 1000 / 3 = 333 ms, rounded down.
    EXPECT_EQ(output->Period(), 333); // the views took the new values
    EXPECT_EQ(output->font().pointSize(), 12);
    EXPECT_EQ(input->font().pointSize(), 12);
}

TEST_F(TerminalWindowTest, TheMacroEditorRoundTripsItsValues) {
    // One wrong value is entered below, so one prompt is expected.
    prompter.Answer(IDOK);
    dialogs.Act([](QDialog& d) {
        auto& m = static_cast<CTerminalMacrosDialog&>(d);
        // Every macro gets values made from its own number, so a control wired to the wrong macro
        // shows up when they are loaded.
        for (int i = 0; i < TERMINAL_MACROS; ++i) {
            m.GetDlgItem<QLineEdit>(CTerminalMacrosDialog::kNameIds[i])
                ->setText(QStringLiteral("N%1").arg(i + 1));
            m.GetDlgItem<QLineEdit>(CTerminalMacrosDialog::kCommandIds[i])
                ->setText(QStringLiteral("C%1?").arg(i + 1));
            m.GetDlgItem<QLineEdit>(CTerminalMacrosDialog::kRepeatIds[i])->setText(QString::number(i + 1));
        }
        // This is the repeat field of macro 8. 10001 is one above the limit and keeps the dialog
        // open; 10000 is accepted.
        m.GetDlgItem<QLineEdit>(1024)->setText("10001");
        m.accept();
        EXPECT_EQ(m.result(), QDialog::Rejected);
        m.GetDlgItem<QLineEdit>(1024)->setText("10000");
        m.adjustSize();
        Shoot(m, "term-macros");
        m.accept();
        return m.result();
    });
    app.ExecuteCommand(ID_MACRO_EDITOR);
    EXPECT_EQ(prompter.Texts(), QStringList({"Please enter an integer between 1 and 10000."}));
    for (int n = 1; n <= 8; ++n) {
        const TerminalMacro m = LoadTerminalMacro(n);
        EXPECT_EQ(m.name, QStringLiteral("N%1").arg(n));
        EXPECT_EQ(m.command, QStringLiteral("C%1?").arg(n));
        // Macros 1 to 7 keep their own number as repeat count; macro 8 has the limit entered last.
        EXPECT_EQ(m.repeat, n == 8 ? 10000 : n);
    }
    // Two other actions come before the macros, so index 2 is macro 1. Its new name is there
    // without reopening the window.
    EXPECT_EQ(input->MacroToolBar()->actions()[2]->toolTip(), "N1");

    dialogs.Act([](QDialog& d) {
        auto& m = static_cast<CTerminalMacrosDialog&>(d);
        EXPECT_EQ(m.GetDlgItem<QLineEdit>(1044)->text(), "N5");
        m.GetDlgItem<QLineEdit>(1044)->setText("changed");
        // Leaves the dialog as Cancel does, so the changed name must not reach the profile.
        return int(QDialog::Rejected);
    });
    app.ExecuteCommand(ID_MACRO_EDITOR);
    EXPECT_EQ(LoadTerminalMacro(5).name, "N5");
}

TEST_F(TerminalWindowTest, SerialPollShowsTheStatusByteOrSaysItFailed) {
    // 0x41 has bits 6 and 0 set, hence 01000001 in the binary field.
    sim.Instrument().Update([](SimState& s) { s.statusByte = 0x41; });
    dialogs.Act([](QDialog& d) {
        auto& p = static_cast<CSerialPollDialog&>(d);
        EXPECT_EQ(p.GetDlgItem<QLineEdit>(1066)->text(), "0x41");
        EXPECT_EQ(p.GetDlgItem<QLineEdit>(1091)->text(), "01000001");
        EXPECT_EQ(p.GetDlgItem<QLineEdit>(1070)->text(), "0x00"); // not filled by the poll
        EXPECT_EQ(p.GetDlgItem<QLineEdit>(1093)->text(), "00000000");
        p.adjustSize();
        Shoot(p, "term-serial-poll");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(app.ExecuteCommand(ID_TERMINAL_SERIAL_POLL));
    EXPECT_EQ(dialogs.Runs(), QStringList({"CSerialPollDialog"}));

    // Done after the successful poll, so the same command now runs without a device.
    app.m_DeviceList.RemoveAll(); // no instrument: the poll fails
    prompter.Answer(IDOK);
    EXPECT_TRUE(app.ExecuteCommand(ID_TERMINAL_SERIAL_POLL));
    EXPECT_EQ(prompter.Texts(), QStringList({"The serial poll failed: the instrument did not answer, or its "
                                             "connection cannot be polled."}));
    // Still the one run from before: a failed poll asks instead of opening the dialog with empty
    // values.
    EXPECT_EQ(dialogs.Runs().size(), 1);
}

TEST_F(TerminalWindowTest, EveryControlOfTheThreeDialogsShowsInItsPicture) {
    CTerminalSettingsDialog settings;
    CTerminalMacrosDialog macros;
    CSerialPollDialog poll;
    // The type is spelled out because pointers to three different classes give the compiler no
    // common type to deduce.
    for (QDialog* d : std::initializer_list<QDialog*>{&settings, &macros, &poll})
        EXPECT_EQ(UnpaintedControls(*d), QStringList()) << d->metaObject()->className();
}
