// Formatting a medium: the questions, commands, time-outs, results and messages of each medium on a
// scripted device, end to end against the simulated instrument, and the questions as the real dialog.
#include "QtPrinters.h"
#include "SimStorageFixture.h"

#include "comm/NetworkDevice.h"
#include "framework/ui/DialogRunner.h"
#include "resources/Strings.h"
#include "shell/ui/SharedDialogs.h"
#include "sim/core/RolpServer.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedThreeButtonQuestion.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Compared whole with what the dialog shows, so "Floppy (A:)" here has to match the display name
// that MakeDisk gives the drive-letter floppy.
const QString kQuickOrFull =
    "Do you want to format your Floppy (A:)\nusing QUICK format (fast) or FULL Format "
    "(slow)?\n\nThis will delete all data stored on it !\n\nPress cancel to abort";
const QString kHighOrLow = "Do you want to format your Floppy Disk\nin HIGH Density (1.44M) or LOW Density "
                           "(720k)?\n\nThis will delete all data stored on it !\n\nPress cancel to abort";
// The name fills %1. The table passes "Memory Card" and "Virtual Disk", the same words that open
// the error messages of those media.
QString SureToFormat(const char* name) {
    return QStringLiteral(
               "Are you sure you want to format your %1 ?\n\nThis will delete all data stored on it !")
        .arg(name);
}
const QString kSure = "Are you sure ?";
// Puts the common first line before the reason, so the table and the simulator tests state only
// the part that differs.
QString CannotFormat(const QString& why) {
    return "Format cannot be performed\n" + why;
}

// The first four are told apart by the disk type alone, the last two by drive letter and drive
// type.
enum Medium { Card, ClassicFloppy, HardDisk, VirtualDisk, DriveFloppy, DriveLocal };

// Builds the disk by hand, without asking the device anything, so a test's list of writes holds
// only what FormatMedia itself sends.
CScopeDisk MakeDisk(Medium medium, CDevice* device) {
    switch (medium) {
    case Card:
        return CScopeDisk(DISK_CARD, device);
    case ClassicFloppy:
        return CScopeDisk(DISK_FLOPPY, device);
    case HardDisk:
        return CScopeDisk(DISK_HARD_DISK, device);
    case VirtualDisk:
        return CScopeDisk(DISK_VIRTUAL, device);
    case DriveFloppy:
    case DriveLocal: {
        // Both drive-letter media start from the hard disk type. Only the letter, the drive type
        // and the name set below separate the floppy, which can be formatted, from the local
        // drive, which is refused without a question.
        CScopeDisk disk(DISK_HARD_DISK, device);
        disk.DriveLetter = medium == DriveFloppy ? 'A' : 'C';
        disk.DriveTypeIndex = medium == DriveFloppy ? DRIVE_FLOPPY : DRIVE_LOCAL;
        disk.SetDisplayName(medium == DriveFloppy ? "Floppy (A:)" : "SYSTEM (C:)");
        return disk;
    }
    }
    // Reached only for a value outside the enumerators; it gives every path a return value.
    return CScopeDisk();
}

// Runs each row on a fresh scripted device and compares everything that can be observed: commands,
// read time-outs, result, questions and the final message. Classic media send the error query and
// the format on one line, which has a reply of its own, and then read "EXR?" again for the result.
// The drive-letter floppy gets its format command alone, with no read after it.
TEST(FormatMedia, QuestionsCommandsTimeoutsAndResults) {
    const QString card = SureToFormat("Memory Card"), vdisk = SureToFormat("Virtual Disk");
    const QString unknown = "%1: result unknown, the DSO gave no answer in time.";
    const struct {
        const char* name;
        Medium medium;
        int button;               // the three-button answer; 0: no such question expected
        // Its length also marks where the questions end: prompts after that many are taken as the
        // error message.
        const char* answers;      // the Yes/No answers in turn: 'Y' or 'N'
        QString question;         // the first question (three-button or Yes/No)
        // Used for the combined "EXR?;FORMAT_..." lines only, so the drive-letter rows leave it
        // empty.
        QByteArray formatReply;   // the reply to the format command line; "-": its read times out
        // The number in this reply decides the outcome: 0 is success, 50 not present, 53 write
        // protected, 54 damaged, and 7 ends in the general "error exr=7" text. A header before the
        // number is accepted, as in "EXR 53".
        QByteArray registerReply; // the reply to "EXR?"; "-": its read times out
        // The entry "<clear 0>" stands in the rows where no number came back, either because a
        // read timed out or because the reply held none.
        const char* writes;       // separated by '|'
        // One entry for each read, not for each write. The quick floppy row has four writes but
        // only "5 30 5", because its format command is not followed by a read.
        const char* readTimeouts; // seconds, separated by blanks
        BOOL result;
        // Empty means that no message box may appear at all.
        QString message; // behind "Format cannot be performed\n"
    } cases[] = {
        {"hard disk", HardDisk, 0, "", "", "", "", "", "", FALSE, ""},
        {"drive-letter local disk", DriveLocal, 0, "", "", "", "", "", "", FALSE, ""},
        {"card, declined", Card, 0, "N", card, "", "", "", "", FALSE, ""},
        {"card", Card, 0, "Y", card, "0\n", "0\n", "EXR?;FORMAT_CARD|EXR?", "10 10", TRUE, ""},
        {"card with headers on", Card, 0, "Y", card, "EXR 0\n", "EXR 53\n", "EXR?;FORMAT_CARD|EXR?", "10 10",
         FALSE, "Memory Card is write protected."},
        {"card: the format outlasts its time-out", Card, 0, "Y", card, "-", "0\n",
         "EXR?;FORMAT_CARD|<clear 0>", "10", FALSE, unknown.arg("Memory Card")},
        {"card: the result read times out", Card, 0, "Y", card, "0\n", "-", "EXR?;FORMAT_CARD|EXR?|<clear 0>",
         "10 10", FALSE, unknown.arg("Memory Card")},
        {"card: the result holds no number", Card, 0, "Y", card, "0\n", "EXR\n",
         "EXR?;FORMAT_CARD|EXR?|<clear 0>", "10 10", FALSE, unknown.arg("Memory Card")},
        {"classic floppy, high density", ClassicFloppy, 1, "Y", kHighOrLow, "0\n", "0\n",
         "EXR?;FORMAT_FLOPPY HD|EXR?", "100 100", TRUE, ""},
        {"classic floppy, low density, absent", ClassicFloppy, 2, "Y", kHighOrLow, "0\n", "50\n",
         "EXR?;FORMAT_FLOPPY DD|EXR?", "100 100", FALSE, "Floppy Disk not present."},
        {"classic floppy, cancelled", ClassicFloppy, 3, "", kHighOrLow, "", "", "", "", FALSE, ""},
        {"classic floppy, not sure", ClassicFloppy, 1, "N", kHighOrLow, "", "", "", "", FALSE, ""},
        {"virtual disk, damaged", VirtualDisk, 0, "Y", vdisk, "0\n", "54\n", "EXR?;FORMAT_VDISK|EXR?", "1 1",
         FALSE, "Virtual Disk is damaged."},
        {"virtual disk, another code", VirtualDisk, 0, "Y", vdisk, "0\n", "7\n", "EXR?;FORMAT_VDISK|EXR?",
         "1 1", FALSE, "Virtual Disk error exr=7"},
        // the instrument's current drive moves off the floppy for the format and back to A after it
        {"drive-letter floppy, quick", DriveFloppy, 1, "Y", kQuickOrFull, "", "0\n",
         "DIR? DISK,C,CURRENT|FORMAT_FLOPPY QUICK|EXR?|DIR? DISK,A,CURRENT", "5 30 5", TRUE, ""},
        {"drive-letter floppy, full, protected", DriveFloppy, 2, "Y", kQuickOrFull, "", "53\n",
         "DIR? DISK,C,CURRENT|FORMAT_FLOPPY FULL|EXR?", "5 100", FALSE, "Floppy (A:) is write protected."},
        {"drive-letter floppy, the result read times out", DriveFloppy, 1, "Y", kQuickOrFull, "", "-",
         "DIR? DISK,C,CURRENT|FORMAT_FLOPPY QUICK|EXR?|<clear 0>", "5 30", FALSE, unknown.arg("Floppy (A:)")},
        {"drive-letter floppy, cancelled", DriveFloppy, 3, "", kQuickOrFull, "", "", "", "", FALSE, ""},
    };
    for (const auto& c : cases) {
        // Both are made anew for each row, so an answer left over from one row cannot serve the
        // next and the counts checked at the end belong to this row.
        ScriptedPrompter prompter;
        ScriptedThreeButtonQuestion question;
        const bool driveLetters = c.medium == DriveFloppy || c.medium == DriveLocal;
        ScriptedDevice dev(BUS_NET, driveLetters ? FAMILY_KIVO : FAMILY_CLASSIC);
        dev.Options = "MC0,FD0,HD0,VD0";
        // Five seconds is used by no format in the table, so a 5 among the read time-outs is this
        // setting, and the check after the call shows that it was put back.
        dev.SetTimeout(5.0f);
        dev.ClearTimeouts();
        // All four lines get the same reply, so a row need not say which one it uses; the
        // comparison of the writes shows which was sent.
        for (const char* line :
             {"EXR?;FORMAT_CARD", "EXR?;FORMAT_FLOPPY HD", "EXR?;FORMAT_FLOPPY DD", "EXR?;FORMAT_VDISK"}) {
            if (c.formatReply == "-")
                dev.FailRead(line);
            else
                dev.Answer(line, c.formatReply);
        }
        if (c.registerReply == "-")
            dev.FailRead("EXR?");
        else
            dev.Answer("EXR?", c.registerReply);
        dev.Answer("DIR? DISK,C,CURRENT", "C:\\\n");
        dev.Answer("DIR? DISK,A,CURRENT", "A:\\\n");
        // With button 0 nothing is queued, and the checks below expect that the question was never
        // asked.
        if (c.button)
            question.Answer(c.button);
        const QByteArray answers = c.answers;
        for (char answer : answers)
            prompter.Answer(answer == 'Y' ? IDYES : IDNO);

        CScopeDisk disk = MakeDisk(c.medium, &dev);
        EXPECT_EQ(disk.FormatMedia(), c.result) << c.name;
        // Splitting an empty text would give a list with one empty entry, so a row without writes
        // needs the empty list spelled out.
        const QString writes = QString::fromLatin1(c.writes);
        EXPECT_EQ(dev.Writes(), writes.isEmpty() ? QStringList() : writes.split('|')) << c.name;
        QList<float> timeouts;
        for (const QString& t : QString::fromLatin1(c.readTimeouts).split(' ', Qt::SkipEmptyParts))
            timeouts << t.toFloat();
        EXPECT_EQ(dev.ReadTimeouts(), timeouts) << c.name;
        // Holds for every row, including those where a read timed out halfway.
        EXPECT_EQ(dev.GetTimeout(), 5.0f) << c.name;

        QStringList texts = prompter.Texts();
        if (c.button) {
            // Stops the test here if the count is wrong, because the next line reads the first
            // request by index.
            ASSERT_EQ(question.Requests().size(), 1) << c.name;
            const ThreeButtonRequest& asked = question.Requests()[0];
            EXPECT_EQ(asked.message, c.question) << c.name;
            EXPECT_EQ(asked.defaultButton, 3) << c.name;
            EXPECT_EQ(asked.button3, "Cancel") << c.name;
            EXPECT_EQ(asked.button1, c.medium == DriveFloppy ? "QUICK Format" : "HIGH Density") << c.name;
            EXPECT_EQ(asked.button2, c.medium == DriveFloppy ? "FULL Format" : "LOW Density") << c.name;
            // Buttons 1 and 2 lead on to the "Are you sure ?" prompt; Cancel ends the format
            // without it.
            if (c.button != 3) {
                EXPECT_EQ(texts.value(0), kSure) << c.name;
            }
        } else {
            EXPECT_TRUE(question.Requests().isEmpty()) << c.name;
            // value(0) gives an empty string when there was no prompt, which matches the empty
            // question of the two hard disk rows.
            EXPECT_EQ(texts.value(0), c.question) << c.name;
        }
        for (const ScriptedPrompter::Prompt& p : prompter.Prompts().mid(0, answers.size()))
            EXPECT_EQ(p.type, MB_YESNO | MB_ICONQUESTION) << c.name;
        // What remains after the Yes/No questions. For "card with headers on" there is one answer
        // and two prompts, so exactly one message is left.
        const auto messages = prompter.Prompts().mid(answers.size());
        ASSERT_EQ(messages.size(), c.message.isEmpty() ? 0 : 1) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages[0].text, CannotFormat(c.message)) << c.name;
            EXPECT_EQ(messages[0].type, MB_OK | MB_ICONERROR) << c.name;
        }
        // A queued answer that was never used means that an expected question did not come.
        EXPECT_EQ(prompter.UnusedAnswers(), 0) << c.name;
        EXPECT_EQ(question.UnexpectedCount(), 0) << c.name;
    }
}

// ---- Against the simulated instrument -----------------------------------------------------------------

class FormatMediaSim : public SimStorageFixture {
protected:
    // A floppy drive A beside the drives C and D of drive-letter instruments.
    void SetUp() override {
        SimStorageFixture::SetUp();
        Change([&](SimState& s) {
            SimMedium a;
            a.folder = Path("A");
            a.typeWord = "Floppy";
            // The folder must exist on disk, since opening a file for writing inside it does not
            // create it.
            QDir().mkpath(a.folder);
            s.storage.drives.insert('A', a);
        });
    }
    // Lists names only, without "." and "..". A folder that does not exist gives an empty list
    // too, so a test should first make sure there was something to remove.
    QStringList Entries(const QString& folder) const {
        return QDir(m_dir.path() + "/" + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

TEST_F(FormatMediaSim, ACardIsEmptiedAndAProtectedOneKept) {
    // Shows that the card holds something beforehand; otherwise the empty listing after the format
    // would prove nothing.
    ASSERT_FALSE(Entries("CARD/VELMAR_1.DIR").isEmpty());
    ScriptedPrompter prompter;
    prompter.Answer(IDYES);
    CScopeDisk card(DISK_CARD, m_device.get());
    ASSERT_EQ(card.FormatMedia(), TRUE);
    EXPECT_EQ(TakeCommands(), QStringList({"EXR?;FORMAT_CARD", "EXR?"}));
    EXPECT_TRUE(Entries("CARD").isEmpty());
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);

    // The first format removed this folder. It is made again so that the refused format has
    // something to leave in place.
    QDir().mkpath(m_dir.path() + "/CARD/VELMAR_1.DIR");
    Change([](SimState& s) { s.storage.classic["CARD"].writeProtected = true; });
    prompter.Answer(IDYES);
    EXPECT_EQ(card.FormatMedia(), FALSE);
    EXPECT_EQ(prompter.Texts().last(), CannotFormat("Memory Card is write protected."));
    EXPECT_EQ(Entries("CARD"), QStringList{"VELMAR_1.DIR"});
    // Still the one entry of the first format: the refused one adds none.
    EXPECT_TRUE(m_sim.Instrument().State().storage.transfers.formatted == QList<QByteArray>{"CARD"});
}

TEST_F(FormatMediaSim, AFormatLongerThanItsTimeoutIsNoSuccess) {
    // 1500 ms is longer than the one second that a virtual disk format waits for its reply, so the
    // read gives up before the simulator is done.
    Change([](SimState& s) { s.storage.transfers.formatDurationMs = 1500; });
    ScriptedPrompter prompter;
    prompter.Answer(IDYES);
    CScopeDisk vdisk(DISK_VIRTUAL, m_device.get());
    EXPECT_EQ(vdisk.FormatMedia(), FALSE);
    EXPECT_EQ(prompter.Texts().last(),
              CannotFormat("Virtual Disk: result unknown, the DSO gave no answer in time."));
    // The format reads with a time-out of one second, so finding 10 here shows that the old value
    // returns after a failure as well.
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);
    // the late answer is not taken for the next command's
    Change([](SimState& s) { s.storage.transfers.formatDurationMs = 0; });
    EXPECT_EQ(m_device->Query("*OPC?", 31), "1\n");
    EXPECT_EQ(TakeCommands().first(), "EXR?;FORMAT_VDISK");
}

TEST_F(FormatMediaSim, ADriveLetterFloppyQuick) {
    // The device object and the simulator are switched separately, and both must be in
    // drive-letter mode for the commands to fit.
    m_device->ModelFamily = FAMILY_KIVO;
    Change([](SimState& s) { s.storage.driveLetters = true; });
    // The temporary file object creates an empty file and closes it at the end of the statement,
    // leaving the format something to delete.
    QFile(m_dir.path() + "/A/old.txt").open(QIODevice::WriteOnly);
    CScopeDisk floppy;
    floppy.QueryDriveInfo('A', m_device.get());
    ASSERT_EQ(floppy.DriveTypeIndex, DRIVE_FLOPPY);
    floppy.SetDisplayName(CScopeDisk::MakeDisplayName(floppy.VolumeLabel, floppy.DriveTypeIndex, 'A'));
    // Drops the commands sent by QueryDriveInfo, so that the list compared below begins with the
    // format.
    TakeCommands();

    ScriptedPrompter prompter;
    ScriptedThreeButtonQuestion question;
    question.Answer(1);
    prompter.Answer(IDYES);
    ASSERT_EQ(floppy.FormatMedia(), TRUE);
    EXPECT_EQ(TakeCommands(),
              QStringList({"DIR? DISK,C,CURRENT", "FORMAT_FLOPPY QUICK", "EXR?", "DIR? DISK,A,CURRENT"}));
    EXPECT_TRUE(Entries("A").isEmpty());
    const SimState state = m_sim.Instrument().State();
    // The format first moves the current drive to C, so this checks the simulator's side of the
    // move back.
    EXPECT_EQ(state.storage.currentDrive, 'A');
    EXPECT_EQ(state.storage.transfers.formatted, QList<QByteArray>{"A QUICK"});
}

// ---- The questions as the user sees them ---------------------------------------------------------------

// Shows each three-button question of a format as the real dialog, checks what it shows, keeps a picture
// of it when QUORVEX_SHOT_DIR names a folder, and presses Cancel.
TEST(FormatMediaDialog, TheChoicesShowAsTheThreeButtonDialog) {
    // Here the real dialog answers the question in place of the scripted one. It stays installed
    // until the last line of the test takes it out.
    InstallThreeButtonQuestion();
    const struct {
        Medium medium;
        const char* shot;
        QString message;
        QStringList buttons;
    } cases[] = {
        {DriveFloppy, "files-format-quick-full.png", kQuickOrFull, {"QUICK Format", "FULL Format", "Cancel"}},
        {ClassicFloppy, "files-format-density.png", kHighOrLow, {"HIGH Density", "LOW Density", "Cancel"}},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        // The function runs while FormatMedia below has the dialog open, so its checks come before
        // those written after that call.
        dialogs.Act([&](QDialog& d) {
            // The label has its final size only after the dialog is shown and the pending events
            // have run; the height check below depends on it.
            d.show();
            QCoreApplication::processEvents();
            // The controls are found by object name, which is the control's number written as
            // decimal text.
            const auto* message = d.findChild<QLabel*>(QString::number(CThreeButtonDialog::IDC_MESSAGE));
            EXPECT_NE(message, nullptr);
            if (message) {
                EXPECT_EQ(message->text(), c.message);
                // Compares the height the wrapped text needs at the label's real width with the
                // height it has, so a cut-off last line fails.
                EXPECT_LE(message->heightForWidth(message->width()), message->height())
                    << "the whole text shows";
            }
            const int ids[3] = {CThreeButtonDialog::IDC_BUTTON1, CThreeButtonDialog::IDC_BUTTON2,
                                CThreeButtonDialog::IDC_BUTTON3};
            for (int i = 0; i < 3; ++i) {
                auto* button = d.findChild<QPushButton*>(QString::number(ids[i]));
                // A missing button counts as an empty text, so the check fails with a message
                // instead of reading through a null pointer.
                EXPECT_EQ(button ? button->text() : QString(), c.buttons[i]);
                EXPECT_EQ(button && button->isDefault(), i == 2) << "Cancel is the default";
            }
            const QString folder = qEnvironmentVariable("QUORVEX_SHOT_DIR");
            if (!folder.isEmpty()) {
                EXPECT_TRUE(d.grab().save(folder + "/" + c.shot));
            }
            d.findChild<QPushButton*>(QString::number(CThreeButtonDialog::IDC_BUTTON3))->click();
            d.hide();
            return d.result();
        });
        ScriptedDevice dev(BUS_NET, c.medium == DriveFloppy ? FAMILY_KIVO : FAMILY_CLASSIC);
        dev.Options = "MC0,FD0,HD0,VD0";
        // Has no answers queued, because after Cancel neither the "Are you sure ?" prompt nor an
        // error message may follow.
        ScriptedPrompter prompter;
        CScopeDisk disk = MakeDisk(c.medium, &dev);
        EXPECT_EQ(disk.FormatMedia(), FALSE);
        EXPECT_TRUE(dev.Writes().isEmpty());
        EXPECT_TRUE(prompter.Texts().isEmpty()) << "Cancel asks nothing more";
        EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    }
    // The installed question outlives this test, so it is removed to keep later tests in the same
    // process from opening a real dialog.
    ThreeButtonQuestion::Install(nullptr);
}

} // namespace
