// The local flash-file update's dialog against the simulated instrument: a flash with its reboot, one
// never answered, one corrupted on the way, the refusal of an RS-232 link with the dialog kept open, the
// path kept in the profile, the way to the wizard, and the application's command.
#include "FirmwareTestSupport.h"

#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "firmware/FlashImageFile.h"
#include "firmware/ui/UpdateScopeFirmwareDialog.h"
#include "framework/Clock.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/FakeProgressHost.h"
#include "shell/QuorvexApp.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SerialTransport.h"
#include "support/PlainWindows.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// The prompts are compared as whole texts, line breaks included. This one is a question, so a test
// that reaches it has to queue an answer first.
const char kSucceeded[] =
    "Flash update succeeded\nThe scope needs to be rebooted to run the new version.\nReboot now ?";
const char kFailed[] =
    "Flash update failure, please try again BEFORE rebooting the scope\nIf multiple attempts fail "
    "then please call your nearest Velmar service center.";
const char kNoBinary[] =
    "Cannot update using a communications link that does\nnot support binary data transfers "
    "(RS232 does not).\nFirmware update requires at least a GPIB connection.";

// The bytes run 3, 10, 17 and so on, wrapping at 256, so neighbours differ and a damaged upload
// cannot equal the image.
QByteArray Image(int size) {
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + 3);
    return image;
}

// Joins a real network device to a simulated instrument in the same process. The dialog under test
// is driven by a script, and the results are read from the prompts, the fake clock, the profile
// and the simulator's own record.
class UpdateOverRolp : public FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        // The simulator has to run before the device is made, because the device takes its address
        // from it.
        ASSERT_TRUE(sim.Start());
        rolp = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        // Set by hand, since the flash is refused for a family without a flash command.
        rolp->ModelFamily = FAMILY_CLASSIC;
    }

    // Plays the user: types each path in turn and presses UPDATE, counting how often the dialog ended;
    // then, if it is still open, Cancel.
    void PressUpdate(const QStringList& paths) {
        // The script only runs once DoModal shows the dialog, so PressUpdate has to be called
        // before it. The paths are captured by value because this function has returned by then.
        dialogs.Act([this, paths](QDialog& d) {
            QObject::connect(&d, &QDialog::finished, [this] { ++ends; });
            // Read before anything is typed, so it holds what the dialog itself put into the
            // field.
            shownPath = d.findChild<QLineEdit*>("1156")->text();
            for (const QString& path : paths) {
                d.findChild<QLineEdit*>("1156")->setText(path);
                d.findChild<QPushButton*>("1")->click();
            }
            if (ends == 0)
                d.reject();
            return d.result();
        });
    }
    // The commands qvsim received, once a query shows it has taken everything before.
    QStringList RolpCommands() {
        EXPECT_EQ(rolp->Query("*OPC?", 15), "1\n");
        QStringList commands = sim.Transcript().Commands();
        // Drops the *OPC? that was sent just above, leaving only what the dialog caused.
        commands.removeLast();
        return commands;
    }
    SimFileTransfers Transfers() { return sim.Instrument().State().storage.transfers; }

    TestProfile profile;
    FakeClock clock;
    ScriptedDialogs dialogs;
    SimInstance sim;
    // Members are destroyed in reverse order, so the device goes before the simulator it is
    // connected to.
    std::unique_ptr<CNetworkDevice> rolp;
    int ends = 0;
    QString shownPath;
};

TEST_F(UpdateOverRolp, AFlashAnsweredOnTheThirdPollAndTheReboot) {
    // The progress window goes over the main window.
    CQuorvexApp app;
    QWidget mainWidget;
    PlainMainWindow main;
    main.widget = &mainWidget;
    FakeHost progress;
    QList<int> positions;
    progress.atPos = [&](int pos) { positions << pos; };

    // Two polls get "0" and the third gets "1", which makes the three sleeps checked below.
    sim.Instrument().Update([](SimState& s) { s.storage.transfers.flashBusyReplies = 2; });
    const QByteArray image = Image(10000);
    const QString path = WriteFile("YC123.fla", image);
    PressUpdate({path});
    // Queued ahead, because the reboot question comes up while DoModal is still running.
    m_prompter.Answer(IDYES);
    CUpdateScopeFirmwareDialog dialog(rolp.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_bUseWizard, 0);
    EXPECT_EQ(shownPath, "YCxxx.fla") << "the default of a new profile";
    EXPECT_EQ(m_prompter.Texts(), QStringList{kSucceeded});
    EXPECT_EQ(clock.SleepCount(), 3) << "two polls were answered \"0\"";
    EXPECT_EQ(progress.caption, "Updating Firmware");
    EXPECT_EQ(
        progress.text,
        "Updating Scope Firmware, please wait\nDo not interrupt power of the DSO during software update.");
    EXPECT_TRUE(progress.cancelHidden);
    // Opening the window gives 0 and reading the file 1. The flash starts at 1 again, its three
    // polls give 2, 3 and 4, and the end gives 5.
    EXPECT_EQ(positions, QList<int>({0, 1, 1, 2, 3, 4, 5})) << "read, flash and its three polls, done";
    EXPECT_EQ(progress.open, 0);
    EXPECT_TRUE(progress.ownerEnabled);

    const QStringList commands = RolpCommands();
    // On failure only the first 300 characters are shown, since one of the commands holds the
    // whole binary image.
    ASSERT_EQ(commands.size(), 5) << commands.join(" | ").left(300).toStdString();
    EXPECT_EQ(commands.mid(0, 2), QStringList({"TRMD STOP", "CHDR?"}));
    EXPECT_TRUE(commands[2].startsWith("CHDR OFF;$$SY_FLASH BOTH,#9000010008"));
    // CHDR OFF is the header mode going back to what the instrument had reported. The reboot
    // command follows it and comes last.
    EXPECT_EQ(commands.mid(3), QStringList({"CHDR OFF", "$$DBE? 'BOOT'"}));
    const SimFileTransfers t = Transfers();
    EXPECT_EQ(t.flashImage, image);
    EXPECT_EQ(t.flashCrcMismatches, 0);
    EXPECT_EQ(t.reboots, 1);
    EXPECT_EQ(Profile::GetString("FirmwareUpdate", "FlashFileName"), path);
}

TEST_F(UpdateOverRolp, AFlashNeverAnsweredFailsAndThePathIsKept) {
    // Ninety-eight "0" replies and never a "1": each poll is answered at once.
    sim.Instrument().Update([](SimState& s) {
        s.storage.transfers.flashBusyReplies = 98;
        s.storage.transfers.flashAnswerDelayMs = -1;
    });
    const QString path = WriteFile("YC123.fla", Image(5000));
    PressUpdate({path});
    CUpdateScopeFirmwareDialog dialog(rolp.get());
    // The result says only that the dialog is done. Whether the flash worked can be told from the
    // prompt alone.
    EXPECT_EQ(dialog.DoModal(), IDOK) << "a failed flash closes the dialog";
    EXPECT_EQ(m_prompter.Texts(), QStringList{kFailed});
    EXPECT_EQ(clock.SleepCount(), 98);
    const QStringList commands = RolpCommands();
    // The last command puts the header mode back, so that happens after a failed flash too.
    EXPECT_EQ(commands.last(), "CHDR OFF") << "no reboot";
    EXPECT_EQ(Transfers().reboots, 0);

    // The next run starts from the file that failed.
    PressUpdate({});
    // A new dialog object shares nothing with the first, so the path it shows can only come from
    // the profile.
    CUpdateScopeFirmwareDialog again(rolp.get());
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(shownPath, path);
}

TEST_F(UpdateOverRolp, AnUploadCorruptedOnTheWayNeverSucceeds) {
    // The instrument finds the CRC wrong and answers "0" only.
    sim.Instrument().Update([](SimState& s) { s.storage.transfers.flashBusyReplies = 97; });
    // One damaged byte leaves the length right, so the block is taken in full and only the CRC
    // gives it away.
    sim.Server().InjectFault(RolpFault::CorruptByte, 6000);
    const QString path = WriteFile("YC123.fla", Image(10000));
    PressUpdate({path});
    CUpdateScopeFirmwareDialog dialog(rolp.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The user gets the same text as when no answer comes.
    EXPECT_EQ(m_prompter.Texts(), QStringList{kFailed});
    EXPECT_EQ(Transfers().flashCrcMismatches, 1);
    EXPECT_EQ(Transfers().reboots, 0);
}

TEST_F(UpdateOverRolp, AnUnreadableFileClosesTheDialogWithoutAWordToTheInstrument) {
    const QString path = Path("YC123.FL1"); // its second part is missing, and so is it
    // Only the first part is written, so reading stops at the missing YC123.FL2. Two prompts
    // follow: the reader names the file, then the dialog says that there is no image.
    WriteFile("YC123.FL1", "part one");
    PressUpdate({path});
    CUpdateScopeFirmwareDialog dialog(rolp.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(m_prompter.Texts(), QStringList({"Error occured while reading file " + Path("YC123.FL2") +
                                                   "\nFile probably does not exist",
                                               "Could not read flash image from disk"}));
    // The file is read before the first command goes out, so a bad file does not even stop the
    // acquisition.
    EXPECT_EQ(RolpCommands(), QStringList());
    // The path is kept although it could not be read.
    EXPECT_EQ(Profile::GetString("FirmwareUpdate", "FlashFileName"), path);
}

TEST_F(UpdateOverRolp, TheWizardButtonEndsTheDialogWithoutFlashing) {
    WriteFile("YC123.fla", Image(100));
    // A readable file is already set, so if nothing is flashed, that is due to the button and not
    // to a missing image.
    Profile::WriteString("FirmwareUpdate", "FlashFileName", Path("YC123.fla"));
    dialogs.Act([](QDialog& d) {
        d.findChild<QPushButton*>("3")->click();
        return d.result();
    });
    // TRUE tells the caller to go on with the wizard.
    EXPECT_EQ(RunUpdateScopeFirmwareDialog(rolp.get()), TRUE);
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    EXPECT_EQ(RolpCommands(), QStringList());
    EXPECT_EQ(Transfers().flashSizes.size(), 0);
}

TEST_F(UpdateOverRolp, TheCommandPausesTheDisplaysAndHandsOverToTheWizard) {
    CQuorvexApp app;
    CDeviceList& list = app.m_DeviceList;
    list.SetActiveIndex(list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString())));
    app.GetActiveDevice()->ModelFamily = FAMILY_CLASSIC;
    // The application reaches both windows through these hooks. The first runs the real dialog,
    // and its TRUE makes the command call the second.
    app.m_windows.firmwareFromFile = [](CDevice* d) { return RunUpdateScopeFirmwareDialog(d); };
    // A list and not a flag, so the check below covers both that the wizard ran once and what it
    // saw.
    QList<BOOL> refreshInWizard;
    app.m_windows.firmwareWizard = [&](CDevice*) { refreshInWizard << g_bDisplayAutoRefresh; };
    // Starts as TRUE, so the FALSE expected later proves that the script ran and found the refresh
    // off.
    BOOL refreshInDialog = TRUE;
    dialogs.Act([&](QDialog& d) {
        refreshInDialog = g_bDisplayAutoRefresh;
        d.findChild<QPushButton*>("3")->click();
        return d.result();
    });
    g_bDisplayAutoRefresh = TRUE;
    EXPECT_TRUE(app.ExecuteCommand(ID_FIRMWARE_UPDATE_FROM_FILE));
    EXPECT_FALSE(refreshInDialog) << "no display timer may talk to the instrument during the polls";
    // The refresh stays off between the dialog and the wizard, not only while the dialog is open.
    EXPECT_EQ(refreshInWizard, QList<BOOL>{FALSE});
    EXPECT_EQ(dialogs.Runs(), QStringList{"CUpdateScopeFirmwareDialog"});
    EXPECT_EQ(RolpCommands(), QStringList());
}

TEST_F(UpdateOverRolp, BrowseTakesTheChosenPathAndKeepsTheTypedOneAfterCancel) {
    ScriptedFileDialogs files;
    // The first click on Browse gets this file, the second gets the cancel.
    files.Choose(Path("NEW.FLA"));
    files.Cancel();
    QStringList shown;
    dialogs.Act([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("1156");
        auto* browse = d.findChild<QPushButton*>("1158");
        edit->setText("typed.fla");
        browse->click();
        shown << edit->text();
        edit->setText("typed again.fla");
        browse->click();
        // After the cancel the field must still hold the typed text, not the file chosen the first
        // time.
        shown << edit->text();
        d.reject();
        return d.result();
    });
    CUpdateScopeFirmwareDialog dialog(rolp.get());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, QStringList({Path("NEW.FLA"), "typed again.fla"}));
    ASSERT_EQ(files.Requests().size(), 2);
    // Browse proposes what is in the field at that moment, typed text included.
    EXPECT_EQ(files.Requests()[0].fileName, "typed.fla");
    EXPECT_EQ(files.Requests()[0].filter, kFlashFileFilter);
    EXPECT_EQ(files.Requests()[0].defaultExtension, "fla");
    EXPECT_FALSE(Profile::HasValue("FirmwareUpdate", "FlashFileName")) << "only UPDATE keeps a path";
    EXPECT_EQ(RolpCommands(), QStringList());
}

// ---- RS-232: refused, the dialog stays open --------------------------------------------------------------

TEST_F(FirmwareTest, AnRs232LinkIsRefusedWithTheDialogOpenForAnotherTry) {
    TestProfile profile;
    ScriptedDialogs dialogs;
    SimInstrument instrument;
    SimTranscript transcript;
    SerialTransport transport{instrument, transcript};
    // The transport has to be started before its path is asked for, and the path has to be in the
    // environment before the device opens port 6.
    ASSERT_TRUE(transport.Start());
    qputenv("QUORVEX_COM6", transport.SlavePath().toLocal8Bit());
    {
        // The inner block closes the device before the variable is removed and while the transport
        // still exists.
        CSerialDevice device(BUS_RS232, "6", "");
        ASSERT_TRUE(device.IsOpen());
        device.ModelFamily = FAMILY_CLASSIC;
        const QString first = WriteFile("YC123.fla", Image(300));
        const QString second = WriteFile("YC124.fla", Image(400));
        // Drops whatever opening the port may have sent, so the empty transcript at the end speaks
        // for the dialog alone.
        transcript.Clear();
        int ends = 0;
        QStringList afterFirst;
        dialogs.Act([&](QDialog& d) {
            QObject::connect(&d, &QDialog::finished, [&] { ++ends; });
            auto* edit = d.findChild<QLineEdit*>("1156");
            auto* update = d.findChild<QPushButton*>("1");
            edit->setText(first);
            update->click();
            // Copied between the two clicks, to show that the first refusal was told at once and
            // once only.
            afterFirst = m_prompter.Texts();
            EXPECT_EQ(ends, 0) << "still open after the refusal";
            edit->setText(second);
            update->click();
            EXPECT_EQ(ends, 0);
            // Pressing UPDATE keeps the path even when the link is refused, and the second path
            // replaces the first.
            EXPECT_EQ(Profile::GetString("FirmwareUpdate", "FlashFileName"), second);
            d.reject();
            return d.result();
        });
        CUpdateScopeFirmwareDialog dialog(&device);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(afterFirst, QStringList{kNoBinary});
        // The second try is checked anew and refused with the same text.
        EXPECT_EQ(m_prompter.Texts(), QStringList({kNoBinary, kNoBinary}));
        EXPECT_EQ(transcript.Commands(), QStringList()) << "nothing was sent to the instrument";
        EXPECT_EQ(instrument.State().storage.transfers.flashSizes.size(), 0);
    }
    // The environment belongs to the whole process, so a variable left behind would be seen by the
    // tests that run later.
    qunsetenv("QUORVEX_COM6");
}

} // namespace
