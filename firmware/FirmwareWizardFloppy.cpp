// The wizard's floppy pages: when the instrument cannot be flashed over its link, the flash image (split
// into floppy-sized parts when it is larger than one) and, for old firmware, a boot disk are written to
// floppy disks that the instrument reads in its own drive; then the procedure to follow there.
#include "firmware/ErrorLog.h"
#include "firmware/FirmwareText.h"
#include "firmware/FirmwareWizard.h"
#include "firmware/FloppyDrives.h"
#include "firmware/InternetFirmwareUpdate.h"
#include "firmware/WizardFiles.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace {
// The limit passed to CommaField when WriteSplitFloppies takes the installed version out of the
// identity.
constexpr int kFieldBuffer = 160;

// A free space of exactly 0 is taken as a drive with no usable floppy in it. Any other value that
// failed the caller's test is reported as a floppy that is too full.
QString NoRoomText(qint64 freeSpace) {
    return freeSpace == 0 ? QStringLiteral("Floppy not ready !")
                          : QStringLiteral("Not enough room on the floppy !\nPlease provide an empty one.");
}

// Copies source to target, replacing what target was.
bool CopyOver(const QString& source, const QString& target) {
    // Callers pass the result of SourcePath straight in, and an empty result stands for a file
    // that was not found.
    if (source.isEmpty())
        return false;
    // QFile::copy refuses to overwrite, so a file left on the floppy by an earlier run has to go
    // first. If it cannot be removed the copy is not attempted.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

// Writes bytes to a file made anew at path; 0, or the system's error number.
int WriteNewFile(const QString& path, const char* bytes, qint64 count) {
    // O_TRUNC empties a file of the same name, so a shorter part written over a longer one leaves
    // no old bytes at its end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Zero means success to the caller, so a failure that left errno at 0 is turned into EIO.
    if (fd < 0)
        return errno ? errno : EIO;
    int error = 0;
    // write may accept fewer bytes than it was offered, so the loop goes on from done until the
    // count is reached. With 1000 bytes to write and 600 accepted, the next call offers the last
    // 400 from offset 600. A count of 0 skips the loop and leaves an empty file.
    for (qint64 done = 0; done < count && !error;) {
        const ssize_t n = ::write(fd, bytes + done, size_t(count - done));
        // A signal interrupted the call before anything was written: the same bytes are offered
        // again, and error stays 0.
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 would keep the loop turning without progress, so it is reported as a full
        // disk.
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    // The descriptor is closed after a failed write too. close can itself report a write that
    // failed late, which counts as an error here, but it does not replace an earlier one.
    if (::close(fd) != 0 && !error)
        error = errno ? errno : EIO;
    return error;
}
} // namespace

// ---- CreateFloppy ----------------------------------------------------------------------------------

void CFirmwareUpdateWizardCreateFloppy::DoDataExchange(CDataExchange& dx) {
    // m_nDrive is the one input on this page. The firmware folder, the drive root and the drive
    // letter are all derived from it, so OnWizardNext has to read the controls before it uses
    // them.
    dx.Radio(IDC_DRIVE_A, m_nDrive);
    dx.Text(IDC_UPGRADE, m_strUpgrade);
    dx.Text(IDC_COUNT, m_strCount);
    dx.Text(IDC_PREPARE, m_strPrepare);
    dx.Text(IDC_WARNING, m_strWarning);
}

// Integer division gives the full parts and the 1 added stands for the rest. An image of two and a
// half parts gives 2 + 1 = 3 floppies, or 4 with a boot disk. A size of 0, passed when the image
// is missing, gives 1.
int CFirmwareUpdateWizardCreateFloppy::FloppyCount(qint64 imageSize, BOOL bootDisk) {
    return int(imageSize / kPartSize) + 1 + (bootDisk ? 1 : 0);
}

// The texts are built again on each entry, because the user can go back and come here with another
// record. UseFlashImage decides between a set of image floppies, counted from the file size, and a
// single boot disk.
BOOL CFirmwareUpdateWizardCreateFloppy::OnSetActive() {
    const FirmwareWizardState& state = State();
    const FirmwareUpdateRecord& record = state.record;
    m_strUpgrade = QStringLiteral("Upgrade from %1 to %2").arg(state.currentVersion, state.latestVersion);
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    if (record.UseFlashImage) {
        const QString source = SourcePath(record.FlaFile);
        // A missing image is reported but does not close the page. The count below then works with
        // a size of 0, and OnWizardNext looks for the file again before it writes anything.
        if (source.isEmpty())
            TellMissing(record.FlaFile);
        const int count = FloppyCount(source.isEmpty() ? 0 : QFileInfo(source).size(),
                                      BootDiskRuleHolds(state.currentVersion, record.FlaFile));
        // Used by both texts below, so that the number and the noun agree in each.
        const char* plural = count > 1 ? "s" : "";
        m_strCount = QString::asprintf(
            "%d floppy disk%s will now be created which will contain the necessary information for the "
            "instrument to update it's own firmware.\nIf your scope is not equipped with a floppy disk "
            "drive, "
            "press Cancel and have your scope updated by a Velmar service center.",
            count, plural);
        m_strPrepare =
            QString::asprintf("Prepare %d formatted 1.44Mb floppy disk%s, put one into the drive "
                              "specified above and click the &Next button to begin the preparation.",
                              count, plural);
        m_strWarning =
            QStringLiteral("WARNING: Ensure that the created floppy disk(s) are used to update the "
                           "firmware ONLY on the previously selected scope model. Using them to "
                           "update other scopes may render them unusable.");
    } else {
        m_strCount =
            QStringLiteral("1 floppy disk will now be created which will contain the necessary information "
                           "to boot the scope "
                           "using the version you have just selected.\nIf your scope is not equipped with a "
                           "floppy disk drive, "
                           "press Cancel, you can't boot from a floppy without a floppy drive anyway.");
        // Clears the warning that an earlier entry with a flash image may have left in this field.
        m_strWarning = QStringLiteral(" ");
        m_strPrepare =
            QStringLiteral("Prepare 1 formatted 1.44Mb floppy disk, put it into the drive specified "
                           "above and click the &Next button to prepare it.");
    }
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// Writes the floppies and returns the id of the page to show next. A record without a flash image
// needs just the boot disk. Otherwise the image is looked up and handed to one of the two writers,
// which return kStay when the user cancels or something fails. That value is turned into a call to
// Stay() at the end, so the writers do not call it themselves.
int CFirmwareUpdateWizardCreateFloppy::OnWizardNext() {
    PushHistory();
    // Brings the chosen drive into m_nDrive, and must come before the folder is worked out from
    // it.
    UpdateData(TRUE);
    WaitCursor wait;
    const FirmwareUpdateRecord& record = State().record;
    const QString folder = FloppyFirmwareFolder(m_nDrive);
    if (!record.UseFlashImage) {
        // CreateBootDisk returns 0 for a cancel as well as for a failure. In both cases the user
        // stays here and can press Next again.
        if (!CreateBootDisk(folder))
            return Stay();
        QvMessageBox(
            QStringLiteral("Insert into the scope the floppy labeled BOOTDISK you just prepared,\nthen "
                           "cycle the power and wait for the scope to reboot."),
            MB_OK | MB_ICONINFORMATION);
        // The message above already told the user what to do at the scope, so this path goes to
        // the end page and passes over the Procedure page.
        return CFirmwareUpdateWizardEnd::IDD;
    }
    const QString source = SourcePath(record.FlaFile);
    // The file can have gone since the page was entered, so the lookup made in OnSetActive is not
    // relied on.
    if (source.isEmpty()) {
        TellMissing(record.FlaFile);
        return Stay();
    }
    const qint64 size = QFileInfo(source).size();
    // An image of exactly kPartSize still goes on one floppy as a plain copy under its own name.
    // One byte more and it is split into numbered parts.
    const int next =
        size <= kPartSize ? WriteOneFloppy(source, size, folder) : WriteSplitFloppies(source, size, folder);
    return next == kStay ? Stay() : next;
}

int CFirmwareUpdateWizardCreateFloppy::WriteOneFloppy(const QString& source, qint64 size,
                                                      const QString& folder) {
    // The upper-case name serves both as the label the user writes and as the file name on the
    // floppy, so the two agree.
    const QString name = State().record.FlaFile.toUpper();
    if (QvMessageBox(QString::asprintf("Label a floppy %s\nthen insert it into drive %c",
                                       qUtf8Printable(name), FloppyDriveLetter(m_nDrive)),
                     MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return kStay;
    // Measured after the prompt, since the floppy is not expected in the drive until the user
    // confirms. The free space must exceed the size: a floppy with exactly as many bytes free as
    // the image needs is refused. There is no retry loop here, so after a refusal the user presses
    // Next again.
    const qint64 freeSpace = FloppyDrives::Instance().FreeSpace(FloppyDriveRoot(m_nDrive));
    if (freeSpace <= size) {
        QvMessageBox(NoRoomText(freeSpace), MB_OK | MB_ICONEXCLAMATION);
        return kStay;
    }
    // The folder is made first because QFile::copy does not create missing directories.
    if (!QDir().mkpath(folder) || !CopyOver(source, folder + QLatin1Char('/') + name)) {
        QvMessageBox(QStringLiteral("Cannot write .FLA file to floppy."), MB_OK | MB_ICONEXCLAMATION);
        return kStay;
    }
    return CFirmwareUpdateWizardProcedure::IDD;
}

// Writes the image as numbered parts, one to a floppy, after a boot disk when the installed
// firmware needs one. A cancel or an error at any step gives up the whole set: floppies already
// written are left as they are, and the next attempt starts again from the first one.
int CFirmwareUpdateWizardCreateFloppy::WriteSplitFloppies(const QString& source, qint64 size,
                                                          const QString& folder) {
    const FirmwareWizardState& state = State();
    const FirmwareUpdateRecord& record = state.record;
    std::vector<char> buffer;
    // The buffer is obtained before any floppy is asked for, so a lack of memory shows up before
    // the user has prepared a disk. It holds one part and is used again for each.
    try {
        buffer.assign(size_t(kPartSize), '\0');
    } catch (const std::bad_alloc&) {
        QvMessageBox(QStringLiteral("Not enough memory to allocate 1 megabyte"), MB_OK | MB_ICONEXCLAMATION);
        return kStay;
    }
    QString installed;
    // Fields count from 0. In an identity such as "VELMAR,model,serial,8.2.0" field 3 is the
    // version, here "8.2.0".
    FirmwareText::CommaField(state.identity, 3, kFieldBuffer, installed);
    // The rule is tested first, so firmware that needs no boot disk does not reach CreateBootDisk.
    // The boot disk comes before the parts, the order in which the instrument will want them.
    if (BootDiskRuleHolds(installed, record.FlaFile) && !CreateBootDisk(folder))
        return kStay;
    // The stem names both the labels and the files of the parts. An empty one means that the name
    // did not have the expected form, and the set is given up.
    const QString stem = FlashPartStem(record.FlaFile);
    if (stem.isEmpty()) {
        QvMessageBox(record.FlaFile + QStringLiteral(" is not a .FLA file !!!"), MB_OK | MB_ICONEXCLAMATION);
        return kStay;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        QvMessageBox(
            QString::asprintf("Error while reading file %s\n\nYou should reimport it from the website.",
                              qUtf8Printable(source)),
            MB_OK | MB_ICONEXCLAMATION);
        return kStay;
    }
    // The same sum as in FloppyCount without the boot disk, so the labels fit the number announced
    // on the page. This method runs for sizes above kPartSize, which gives at least 2 parts.
    const int parts = int(size / kPartSize) + 1;
    const char letter = FloppyDriveLetter(m_nDrive);
    qint64 remaining = size;
    for (int part = 1; part <= parts; ++part) {
        // Each part is full until less than kPartSize is left. An image of two and a half parts is
        // cut into a full, a full and a half part.
        const qint64 partSize = std::min(remaining, kPartSize);
        // Asks for the same part again until a floppy with enough room is in the drive. The prompt
        // is inside the loop so that the user can change the disk before it is measured again.
        // Cancel is the way out.
        for (;;) {
            // The label counts the parts there are: an image of three parts must not read "1 of 2".
            if (QvMessageBox(QString::asprintf("Label a floppy '%s%d of %d'\nthen insert it into drive %c",
                                               qUtf8Printable(stem), part, parts, letter),
                             MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
                return kStay;
            const qint64 freeSpace = FloppyDrives::Instance().FreeSpace(FloppyDriveRoot(m_nDrive));
            if (freeSpace > partSize)
                break;
            QvMessageBox(NoRoomText(freeSpace), MB_OK | MB_ICONEXCLAMATION);
        }
        // Each part goes to a different disk, so the folder is made for each. The result is not
        // tested here: without the folder, the open in WriteNewFile fails and its error is
        // reported.
        QDir().mkpath(folder);
        // The file is read on from where the last part ended, so the parts follow one another
        // without a seek. Fewer bytes than asked for count as a read error, which keeps a
        // truncated part off the floppy.
        if (input.read(buffer.data(), partSize) != partSize) {
            QvMessageBox(
                QString::asprintf("Error while reading file %s\n\nYou should reimport it from the website.",
                                  qUtf8Printable(source)),
                MB_OK | MB_ICONEXCLAMATION);
            return kStay;
        }
        // With the stem "ABC", part 2 is written as "ABC2" in the firmware folder, matching the
        // label '2 of' in the prompt.
        const QString target = QStringLiteral("%1/%2%3").arg(folder, stem).arg(part);
        if (const int error = WriteNewFile(target, buffer.data(), partSize)) {
            // The error is widened to long to match %ld. The text goes to the log as well as to
            // the user, so the number is still there after the box is closed.
            const QString text = QString::asprintf(
                "Error %ld while writing file %s to the floppy\n\nYou should reimport it from the website.",
                long(error), qUtf8Printable(source));
            logError(text);
            QvMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return kStay;
        }
        remaining -= partSize;
    }
    return CFirmwareUpdateWizardProcedure::IDD;
}

// Obtains the boot image if need be, asks for a floppy and writes the image to it. Returns 1 when
// the floppy is written and 0 on a cancel or failure. It serves both the boot-only path and the
// split update, which is why the texts depend on UseFlashImage.
int CFirmwareUpdateWizardCreateFloppy::CreateBootDisk(const QString& floppyFolder) {
    const FirmwareUpdateRecord& record = State().record;
    const QString name = record.BootDisk;
    const QString noBootDisk =
        record.UseFlashImage
            ? QStringLiteral("There is currently no boot disk available for your scope.\nYou will "
                             "need to send the scope back to a Velmar repair center for update.")
            : QStringLiteral("There is currently no boot disk available for the requested "
                             "version.\nYou will have to go through the flash update.");
    CInternetFirmwareUpdate& client = Client();
    // With the server as source, a copy already in the local folder saves the download if
    // UseLocalCopy agrees. With a CD nothing is downloaded, and just the name is checked.
    if (IsServerSource()) {
        bool download = true;
        if (!FindWizardFile(client.GetLocalDir(), name).isEmpty() && UseLocalCopy(name))
            download = false;
        if (download) {
            // Explains why a boot disk turns up in the middle of a flash update. Someone who chose
            // to boot from a floppy expects it, so the box is skipped there.
            if (record.UseFlashImage &&
                QvMessageBox(
                    QStringLiteral("The version of software you currently have on your scope\ndoes not "
                                   "support a multi-floppy update.\nHowever, the update can be performed "
                                   "using a BOOT disk.\nThe image of this BOOT disk will now be downloaded "
                                   "from the Velmar website."),
                    MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
                return 0;
            WaitCursor wait;
            if (name.isEmpty()) {
                QvMessageBox(noBootDisk, MB_OK | MB_ICONEXCLAMATION);
                return 0;
            }
            if (!client.GetFTPFile(name))
                return 0;
        }
    } else if (name.isEmpty()) {
        // A CD's record without a boot disk has nothing to copy: say so before asking for a floppy.
        QvMessageBox(noBootDisk, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const char letter = FloppyDriveLetter(m_nDrive);
    if (QvMessageBox(QString::asprintf("Label a floppy 'BOOTDISK %s %s'\nthen insert it into drive %c",
                                       qUtf8Printable(record.Model), qUtf8Printable(record.CurVer), letter),
                     MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return 0;
    // The label prompt above is shown once; from here on each failure offers Retry or Cancel. A
    // retry starts with the free space again, so that a floppy changed in the meantime is measured
    // before it is written to.
    for (;;) {
        const qint64 freeSpace = FloppyDrives::Instance().FreeSpace(FloppyDriveRoot(m_nDrive));
        // The room is compared with kPartSize, not with the size of the boot image itself.
        if (freeSpace <= kPartSize) {
            if (QvMessageBox(NoRoomText(freeSpace), MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
                return 0;
            continue;
        }
        if (QDir().mkpath(floppyFolder) && CopyOver(SourcePath(name), floppyFolder + QLatin1Char('/') + name))
            return 1;
        if (QvMessageBox(
                QStringLiteral("Cannot write .BIN file to floppy\nPossibly caused by insufficient space "
                               "on the floppy."),
                MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return 0;
    }
}

// ---- Procedure -------------------------------------------------------------------------------------

void CFirmwareUpdateWizardProcedure::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_FIRST_STEP, m_strFirstStep);
}

// The first step follows the same rule that decides on a boot disk. When it holds, the scope has
// to be started from the BOOTDISK floppy before the image floppies can be used. Otherwise the user
// just brings the instrument to rest.
BOOL CFirmwareUpdateWizardProcedure::OnInitDialog() {
    const FirmwareWizardState& state = State();
    m_strFirstStep =
        BootDiskRuleHolds(state.currentVersion, state.record.FlaFile)
            ? QStringLiteral("Insert the floppy prepared earlier labeled BOOTDISK into the scope, "
                             "then cycle the power and wait for the scope to reboot.")
            : QStringLiteral("Disconnect ALL inputs and place the instrument in STOPPED trigger mode.");
    return CFirmwareUpdateWizardPage::OnInitDialog();
}

BOOL CFirmwareUpdateWizardProcedure::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// Nothing is checked here: the instrument reads the floppies by itself, and no result comes back
// to this page.
int CFirmwareUpdateWizardProcedure::OnWizardNext() {
    PushHistory();
    return CFirmwareUpdateWizardOtherFiles::IDD;
}
