// CScopeDisk::FormatMedia: the questions, commands and time-outs of each medium that can be formatted,
// and the result read from the execution-error register.
#include "storage/ScopeDisk.h"

#include "comm/Device.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "resources/Strings.h"
#include "shell/ThreeButtonQuestion.h"
#include "storage/ErrorRegister.h"

namespace {

constexpr int REPLY_MAX = 255;

struct FormatCommand {
    const char* text;
    float timeout; // seconds: how long the instrument may take to format
};

// How one kind of medium is formatted. With a choice, a three-button question picks command 1 or 2 and
// "Are you sure ?" follows; without one, a single question asks and command 1 is used.
struct FormatPlan {
    int questionId;      // the first question's text (its %1 is the medium's name)
    bool choice;         // the question offers two ways of formatting
    const char* button1; // the ways, when there is a choice
    const char* button2;
    FormatCommand commands[2];
    // The instrument's current drive is moved off the floppy while it is formatted, and back to A after.
    bool movesCurrentDrive;
};

// The commands that carry an "EXR?" in front clear the register first; the instrument answers that
// query only when it has finished the format behind it.
const FormatPlan kCard = {10923, false, nullptr, nullptr, {{"EXR?;FORMAT_CARD", 10.0f}, {}}, false};
const FormatPlan kClassicFloppy = {10922,
                                   true,
                                   "HIGH Density",
                                   "LOW Density",
                                   {{"EXR?;FORMAT_FLOPPY HD", 100.0f}, {"EXR?;FORMAT_FLOPPY DD", 100.0f}},
                                   false};
const FormatPlan kVirtualDisk = {10923, false, nullptr, nullptr, {{"EXR?;FORMAT_VDISK", 1.0f}, {}}, false};
const FormatPlan kDriveFloppy = {10921,
                                 true,
                                 "QUICK Format",
                                 "FULL Format",
                                 {{"FORMAT_FLOPPY QUICK", 30.0f}, {"FORMAT_FLOPPY FULL", 100.0f}},
                                 true};

const FormatPlan* PlanFor(const CScopeDisk& disk) {
    if (disk.IsDriveLetterDevice())
        return disk.DriveTypeIndex == DRIVE_FLOPPY ? &kDriveFloppy : nullptr;
    switch (disk.ScopeDiskType) {
    case DISK_CARD:
        return &kCard;
    case DISK_FLOPPY:
        return &kClassicFloppy;
    case DISK_VIRTUAL:
        return &kVirtualDisk;
    default:
        return nullptr; // the hard disk, and no medium at all
    }
}

// The command the user chose: 0 or 1; -1 when the user declined.
int AskFormat(const FormatPlan& plan, const QString& name) {
    const QString question = LoadResString(plan.questionId).arg(name);
    if (!plan.choice)
        return QvMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? 0 : -1;
    const int button = AskThreeButtons({question, QString::fromLatin1(plan.button1),
                                        QString::fromLatin1(plan.button2), QStringLiteral("Cancel"), 3});
    if (button != 1 && button != 2)
        return -1;
    if (QvMessageBox(LoadResString(10924), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    return button - 1;
}

} // namespace

BOOL CScopeDisk::FormatMedia() {
    const FormatPlan* plan = m_pDevice ? PlanFor(*this) : nullptr;
    if (!plan)
        return FALSE;
    const QString name = GetDiskName(ScopeDiskType);
    const int chosen = AskFormat(*plan, name);
    if (chosen < 0)
        return FALSE;
    const FormatCommand& command = plan->commands[chosen];

    WaitCursor wait;
    CDevice* device = m_pDevice;
    const float saved = device->GetTimeout();
    if (plan->movesCurrentDrive)
        device->Query("DIR? DISK,C,CURRENT", REPLY_MAX);
    device->SetTimeout(command.timeout);
    device->WriteString("%s", command.text);
    // A reply that does not come within the time-out means the format has not finished: the result that
    // follows would be a stale register's, so it is not asked for.
    bool finished = true;
    if (!plan->movesCurrentDrive)
        device->ReadReply(REPLY_MAX, &finished);
    int code = 0;
    const bool known = finished && ReadErrorRegister(&code);
    device->SetTimeout(saved);

    if (known && code == EXR_NONE) {
        if (plan->movesCurrentDrive)
            device->Query("DIR? DISK,A,CURRENT", REPLY_MAX);
        return TRUE;
    }
    if (!known)
        device->DeviceClear(0); // the late answer must not be taken for the next command's
    wait.End();
    QvMessageBox(LoadResString(10920) + (known ? DiskErrorText(code, name) : LoadResString(10925).arg(name)),
                 MB_OK | MB_ICONERROR);
    return FALSE;
}
