// The local flash-file update's steps.
#include "firmware/LocalFlashUpdate.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "firmware/FlashImageFile.h"
#include "firmware/ScopeDeviceFlash.h"
#include "framework/Application.h"
#include "framework/FileDialogs.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "shell/ProgressDialog.h"

namespace {
const char kSection[] = "FirmwareUpdate";
const char kEntry[] = "FlashFileName";
const char kSilentScope[] =
    "Cannot communicate with scope\nEnsure that Qorvex can communicate with the scope\nand try again.";

void Tell(const char* text) {
    // The text is read as Latin-1, so messages passed here have to stay within that character set.
    QvMessageBox(QString::fromLatin1(text), MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

QString ReadFlashFileName() {
    return Profile::GetString(kSection, kEntry, QStringLiteral("YCxxx.fla"));
}

QString BrowseForFlashFile(const QString& path) {
    // ChooseFileToOpen works on a copy, so path comes back as it was when the chooser leaves the
    // copy alone.
    QString chosen = path;
    ChooseFileToOpen(chosen, kFlashFileExtension, kFlashFileFilter);
    return chosen;
}

// Works from the PC towards the instrument: the image is in memory and the link has been checked
// before FlashFirmware sends its first command. Each early return has told the user its own reason
// first, so the caller only has to act on the result.
BOOL UpdateScopeFirmwareFromFile(CDevice* device, const QString& path) {
    WaitCursor wait;
    // Kept first, so that the next try starts from this file even when this one fails.
    Profile::WriteString(kSection, kEntry, path);

    CProgressDialog progress(Application::MainWindowWidget(), QStringLiteral("Updating Firmware"), 0, 2, 1,
                             TRUE);
    progress.SetText(QStringLiteral(
        "Updating Scope Firmware, please wait\nDo not interrupt power of the DSO during software update."));

    QString file = path;
    QByteArray image;
    // The file is read before device is looked at, so an unreadable file gives TRUE even when
    // there is no instrument.
    if (!ImportFlashByteArray(file, &image, FALSE, kFlashFileExtension, kFlashFileFilter)) {
        Tell("Could not read flash image from disk");
        return TRUE;
    }
    if (!device) {
        Tell(kSilentScope);
        return FALSE;
    }
    CScopeDevice scope(device);
    progress.StepIt();

    // This comes before the presence check, so a link that cannot carry the image is reported as
    // such even when the instrument is silent.
    if (!device->SupportsBinaryTransfers()) {
        Tell("Cannot update using a communications link that does\nnot support binary data transfers (RS232 "
             "does not).\nFirmware update requires at least a GPIB connection.");
        return FALSE;
    }
    if (!device->IsPresent()) {
        Tell(kSilentScope);
        return FALSE;
    }

    // FlashFirmware changes the bar's range from 0..2 to 0..100 once it has tried to send its
    // header. It also returns FALSE when it refuses to start, as for an empty image, and that ends
    // in the same failure message as a flash that went wrong.
    if (FlashFirmware(scope, image, &progress)) {
        if (QvMessageBox(
                QStringLiteral("Flash update succeeded\nThe scope needs to be rebooted to run the new "
                               "version.\nReboot now ?"),
                MB_YESNO | MB_ICONQUESTION) == IDYES)
            device->WriteString("$$DBE? 'BOOT'");
    } else {
        Tell("Flash update failure, please try again BEFORE rebooting the scope\nIf multiple attempts fail "
             "then "
             "please call your nearest Velmar service center.");
    }
    progress.StepIt();
    return TRUE;
}
