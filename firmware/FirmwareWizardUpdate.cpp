// The wizard's pages after identification: the update decision, the version shown with its release
// notes and the advanced choice, the download of the flash image, the flash over the instrument link,
// the further files, and the closing pages.
#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "comm/TextHelpers.h"
#include "firmware/ErrorLog.h"
#include "firmware/FirmwareServerSettings.h"
#include "firmware/FirmwareText.h"
#include "firmware/FirmwareWizard.h"
#include "firmware/InternetFirmwareUpdate.h"
#include "firmware/ScopeDeviceFlash.h"
#include "firmware/WizardFiles.h"
#include "framework/Clock.h"
#include "framework/FileDialogs.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"
#include "shell/ProgressDialog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// The identity's fields are read as a 160-byte field buffer would take them.
constexpr int kFieldBuffer = 160;
// Firmware from this version on boots without a boot disk.
constexpr int kBootDiskVersion = 80200;

const char kRs232Floppies[] =
    "Instruments connected via the RS232 port do\nnot support automatic firmware updates.\nThe Wizard now "
    "has sufficient information from\nyour Instrument to create floppy disks which\nmay be used to manually "
    "perform the update.";
const char kNoViewer[] = "No application was available to view\nthe release notes file.";

QString ReaderPageAddress() {
    // The reader's download page: its host is a setting, its path belongs to the page.
    return Profile::GetString(QStringLiteral("FirmwareUpdate"), QStringLiteral("ReaderHost"),
                              QStringLiteral("http://www.adobe.com")) +
           QStringLiteral("/products/acrobat/readstep.html");
}

// Release notes are documents; a name the database gives any other ending is never handed to the shell,
// which would run a program or a desktop entry as readily as it shows a document.
bool IsDocumentName(const QString& name) {
    // Only the ending counts, in any case: "NOTES.PDF" passes, while "notes.pdf.desktop" does not.
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// Needs both versions in the state: DecideFirmwareUpdatePage sets the current one, the ShowUpdate
// page the latest. The two-argument arg() fills both places in one pass, so a percent sign within
// a version is not taken for a place marker.
QString UpgradeText(const FirmwareWizardState& state) {
    return QStringLiteral("Upgrade from %1 to %2").arg(state.currentVersion, state.latestVersion);
}

// The instrument's link cannot carry binary data (RS-232): floppies instead, and no more remote work.
int FloppiesForLinkWithoutBinary(FirmwareWizardState& state) {
    // Clearing online also makes the choice stick: when the user goes back and presses Next again,
    // FlashOrFloppies returns the floppy page at once and does not repeat this message.
    QvMessageBox(QString::fromLatin1(kRs232Floppies), MB_OK | MB_ICONEXCLAMATION);
    state.online = 0;
    return CFirmwareUpdateWizardCreateFloppy::IDD;
}

// Where the flash image goes from an identified instrument: over the link when it carries binary data.
int FlashOrFloppies(FirmwareWizardState& state) {
    // Tested before the device, so an offline wizard goes to the floppies whatever the
    // instrument's link could carry.
    if (!state.online)
        return CFirmwareUpdateWizardCreateFloppy::IDD;
    if (const std::shared_ptr<CDevice> device = state.device.lock();
        device && !device->SupportsBinaryTransfers())
        return FloppiesForLinkWithoutBinary(state);
    // A device gone from the list is refused on the update page, as a silent one is.
    return CFirmwareUpdateWizardUpdateFlash::IDD;
}
} // namespace

// A chooser that answers every request with IDCANCEL, so OnAdvanced returns with the record and
// the version as they were. The one static instance is built on the first call and lives until the
// program ends, which keeps the returned reference valid.
FirmwareAdvancedChooser& FirmwareAdvancedChooser::Fallback() {
    struct Cancelled : FirmwareAdvancedChooser {
        int Run(AdvancedVersionRequest&) override { return IDCANCEL; }
    };
    static Cancelled chooser;
    return chooser;
}

// OnAdvanced offers the choice of image kind only when this holds. The version bound is strict: a
// version that converts to 80199 passes, 80200 does not. The two name prefixes are matched with
// their case, so "YC123.FLA" is not excluded by "yt", and an empty name is excluded by neither.
BOOL BootDiskRuleHolds(const QString& currentVersion, const QString& flaFile) {
    return VersionStringToInt(currentVersion) < kBootDiskVersion &&
           !flaFile.startsWith(QLatin1String("R8")) && !flaFile.startsWith(QLatin1String("yt"));
}

// Returns the ID of the page that follows identification and leaves the instrument's version in
// state.currentVersion for the later pages. The tests run in a fixed order: record for this model,
// version zero, minimum, latest. With a minimum of 70000 and a latest of 80200, an installed 80100
// is offered the update, 80200 gets the message about being up to date, and 60000 is refused.
int DecideFirmwareUpdatePage(FirmwareWizardState& state) {
    QString current;
    FirmwareText::CommaField(state.identity, 3, kFieldBuffer, current);
    state.currentVersion = current;
    const FirmwareUpdateRecord& record = state.record;
    const int minimum = VersionStringToInt(record.MinVer);
    const int installed = VersionStringToInt(current);
    const int latest = VersionStringToInt(record.CurVer);
    // A lookup that found nothing for this instrument leaves the record of an earlier one, whose firmware
    // must never be offered to this one.
    QString model;
    FirmwareText::CommaField(state.identity, 1, kFieldBuffer, model);
    // Comes before the version tests, so that no question is put to the user about a record that
    // does not belong to this instrument.
    if (!record.Available || record.Model.compare(model, Qt::CaseInsensitive) != 0)
        return CFirmwareUpdateWizardNotAvailable::IDD;
    // Zero must be handled before the minimum is compared, because it lies below every positive
    // minimum and would be refused there. A Yes goes straight to the offer, without the minimum or
    // the latest version being looked at.
    if (installed == 0)
        return QvMessageBox(QStringLiteral("Your scope currently seems to be running a debug version 0.0.0.\n"
                                           "Would you like to continue the upgrade at your own risk ?"),
                            MB_YESNO | MB_ICONQUESTION) == IDYES
                   ? CFirmwareUpdateWizardShowUpdate::IDD
                   : CFirmwareUpdateWizardNotAvailable::IDD;
    // A minimum of zero means that the record sets none. Past this test the version is too old to
    // be updated directly, and the function ends in a refusal.
    if (minimum == 0 || installed >= minimum) {
        if (installed < latest)
            return CFirmwareUpdateWizardShowUpdate::IDD;
        // The buttons work the other way round from what is usual: Cancel leads on to the
        // ShowUpdate page, where OnAdvanced can pick another version, and OK ends at the page
        // without an update. Also reached when the installed version is newer than the latest one.
        return QvMessageBox(QStringLiteral("No firmware upgrade is currently available for your instrument.\n"
                                           "You already have the latest release version available .\n\n"
                                           "Press Cancel to access the 'Advanced' button. (Downgrade)"),
                            MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL
                   ? CFirmwareUpdateWizardShowUpdate::IDD
                   : CFirmwareUpdateWizardNoUpdate::IDD;
    }
    QvMessageBox(
        QString::asprintf("This firmware update requires your\nInstrument to be currently running at "
                          "least version %s.\n\nYour instrument is currently running version "
                          "%s.\nThe update cannot proceed\n",
                          qUtf8Printable(record.MinVer), qUtf8Printable(current)),
        MB_OK | MB_ICONEXCLAMATION);
    return CFirmwareUpdateWizardNotAvailable::IDD;
}

// ---- the source's files ----------------------------------------------------------------------------

QString CFirmwareUpdateWizardPage::SourceFolder() const {
    if (!IsServerSource())
        return Client().GetLocalDir();
    return Profile::GetString(QStringLiteral("Paths"), QStringLiteral("Firmware"));
}

// Callers take an empty result as "no such file" and must test for it before they use the path.
QString CFirmwareUpdateWizardPage::SourcePath(const QString& fileName) const {
    return FindWizardFile(SourceFolder(), fileName);
}

// Builds the path from folder and name because SourcePath has nothing to give for a file that was
// not found.
void CFirmwareUpdateWizardPage::TellMissing(const QString& fileName) const {
    QvMessageBox(SourceFolder() + QLatin1Char('/') + fileName +
                     QStringLiteral(" invalid file handle.\n\nCheck that this file is present there."),
                 MB_OK | MB_ICONEXCLAMATION);
}

BOOL CFirmwareUpdateWizardPage::UseLocalCopy(const QString& fileName) {
    return QvMessageBox(
               QString::asprintf("A file with the name %s already exists on the local disk.\nDo you wish "
                                 "to use this file instead of downloading a new\ncopy from the Velmar Web "
                                 "Site?",
                                 qUtf8Printable(fileName)),
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- ShowUpdate ------------------------------------------------------------------------------------

void CFirmwareUpdateWizardShowUpdate::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_LATEST_RELEASE, m_strLatestRelease);
}

// The version is taken from the record again each time the page is entered. The " FLA" or " BIN"
// that OnAdvanced appends to the shown text is therefore gone after the user leaves and returns.
BOOL CFirmwareUpdateWizardShowUpdate::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    MakeLink(IDC_READER_LINK, ReaderPageAddress());
    FirmwareWizardState& state = State();
    m_strLatestRelease = state.latestVersion = state.record.CurVer;
    return CFirmwareUpdateWizardPage::OnSetActive();
}

void CFirmwareUpdateWizardShowUpdate::OnReleaseNotes() {
    CProgressDialog progress(Window(), QStringLiteral("Internet connection"), 0, 100, 1, FALSE);
    progress.SetText(QStringLiteral("Retrieving Release Notes"));
    const QString name = State().record.RelNotes;
    if (name.isEmpty()) {
        QvMessageBox(QStringLiteral("No release notes are available for this\nfirmware update."),
                     MB_OK | MB_ICONINFORMATION);
    } else if (Client().GetFTPFile(name)) {
        const QString path = SourcePath(name);
        // One message covers three cases: a name that is no document, a file not found after the
        // transfer, and a shell that could not open it. The order matters, as Open is reached only
        // with a document name and a path that exists.
        if (!IsDocumentName(name) || path.isEmpty() || !Shell::Instance().Open(path))
            QvMessageBox(QString::fromLatin1(kNoViewer), MB_OK | MB_ICONEXCLAMATION);
    }
    progress.DestroyWindow();
}

// Lets the user replace the offered version. The request points into the record's own candidate
// list, so the chooser has to be finished before LookupUpdate is given the record to fill.
void CFirmwareUpdateWizardShowUpdate::OnAdvanced() {
    ShowControl(IDC_LATEST_LABEL, FALSE);
    FirmwareWizardState& state = State();
    FirmwareUpdateRecord& record = state.record;
    AdvancedVersionRequest request;
    request.candidates = &record.CandidateUpdates;
    request.client = &Client();
    request.choiceOffered = BootDiskRuleHolds(state.currentVersion, record.FlaFile) ? 1 : 0;
    request.currentVersion = state.currentVersion;
    request.owner = Window();
    // A cancelled dialog and an index outside the list are treated alike, and the record stays
    // untouched. With three candidates only 0, 1 and 2 get through.
    if (FirmwareAdvancedChooser::Instance().Run(request) != IDOK || request.selected < 0 ||
        request.selected >= record.CandidateUpdates.size())
        return;
    // A copy, not a reference: the list it comes from belongs to the record that LookupUpdate is
    // handed below together with this string.
    const QString update = record.CandidateUpdates[request.selected];
    m_strLatestRelease = state.latestVersion =
        Client().Database().GetUpdateValue(update, QStringLiteral("curVer"));
    // Only the page's text gets the suffix. For "8.2.0" the page shows "8.2.0 FLA", while
    // state.latestVersion stays "8.2.0" for the update page's text.
    m_strLatestRelease += request.imageChoice ? QStringLiteral(" FLA") : QStringLiteral(" BIN");
    Client().LookupUpdate(record.Model, record, update);
    // Set after the lookup so that the user's choice is what stands in the record. OnWizardNext
    // and DownloadStep read it to decide between flash image and floppies.
    record.UseFlashImage = request.imageChoice;
    UpdateData(FALSE);
}

// Without a server source nothing is fetched, and the record alone decides between flash and
// floppies. Otherwise DownloadStep decides, and its kStay is turned into the wizard's own answer
// by Stay().
int CFirmwareUpdateWizardShowUpdate::OnWizardNext() {
    PushHistory();
    FirmwareWizardState& state = State();
    if (!IsServerSource()) {
        if (!state.record.UseFlashImage)
            return CFirmwareUpdateWizardCreateFloppy::IDD;
        return FlashOrFloppies(state);
    }
    const int next = DownloadStep();
    return next == kStay ? Stay() : next;
}

// Gives the next page's ID, or kStay when the image could not be had. It compares a local copy
// with the server's file, asks whether to use it, fetches the file if needed, checks that it can
// be found, and only then looks at the link.
int CFirmwareUpdateWizardShowUpdate::DownloadStep() {
    FirmwareWizardState& state = State();
    const FirmwareUpdateRecord& record = state.record;
    // Each pass decides anew: the file may be another one (Advanced) or have changed on the server.
    m_bDownload = TRUE;
    if (!record.UseFlashImage)
        return CFirmwareUpdateWizardCreateFloppy::IDD; // the boot disk is fetched there

    CInternetFirmwareUpdate& client = Client();
    {
        CProgressDialog progress(Window(), QStringLiteral("Internet connection"), 0, 2, 1, TRUE);
        progress.SetText(QStringLiteral("Getting update information from ") +
                         FirmwareServerSettings::Read().displayName);
        progress.StepIt();
        const QString local = FindWizardFile(client.GetLocalDir(), record.FlaFile);
        QDateTime time;
        // An empty name is not asked about on the server. The -1 rules out a local copy below, and
        // the download is skipped too, so the case is left to the SourcePath test.
        const int remoteSize = record.FlaFile.isEmpty() ? -1 : client.GetRemoteFileInfo(record.FlaFile, time);
        // Size is the only thing compared; the time is not used. With 5000000 bytes on both sides
        // the user is asked, with 4999999 locally the file is fetched without a question. The test
        // for a negative size must precede the unsigned comparison, where -1 would turn into
        // 4294967295.
        if (!local.isEmpty() && remoteSize >= 0 && quint32(QFileInfo(local).size()) == quint32(remoteSize) &&
            UseLocalCopy(record.FlaFile))
            m_bDownload = FALSE;
        progress.DestroyWindow();
    }
    if (m_bDownload) {
        WaitCursor wait;
        if (!record.FlaFile.isEmpty() && !client.GetFTPFile(record.FlaFile))
            return kStay;
    }
    // Checked after a download and after the choice of a local copy alike, because the update page
    // later reads the image through this same SourcePath.
    if (SourcePath(record.FlaFile).isEmpty()) {
        TellMissing(record.FlaFile);
        return kStay;
    }
    return FlashOrFloppies(state);
}

// ---- UpdateFlash -----------------------------------------------------------------------------------

void CFirmwareUpdateWizardUpdateFlash::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_UPGRADE, m_strUpgrade);
}

// Rebuilt on every entry, since the user may have gone back and chosen another version in the
// meantime.
BOOL CFirmwareUpdateWizardUpdateFlash::OnSetActive() {
    m_strUpgrade = UpgradeText(State());
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// Everything that can fail without touching the instrument is tried first: reading the image, then
// finding the device, its link and its presence. Trouble with the link keeps the user on this page
// to try again, whereas an unreadable image moves on to the further files, as does a flash attempt
// whether it succeeds or fails.
int CFirmwareUpdateWizardUpdateFlash::OnWizardNext() {
    PushHistory();
    WaitCursor wait;
    FirmwareWizardState& state = State();
    // Over the main window: the wizard is disabled while the flash runs.
    CProgressDialog progress(nullptr, QStringLiteral("Updating Firmware"), 0, 2, 1, TRUE);
    progress.SetText(QStringLiteral("Updating Scope Firmware, please wait\nDo not interrupt power of the DSO "
                                    "during software update."));
    QByteArray image;
    if (!ReadWizardFlashImage(SourcePath(state.record.FlaFile), image)) {
        progress.DestroyWindow();
        QvMessageBox(QStringLiteral("Could not read flash image from disk"), MB_OK | MB_ICONEXCLAMATION);
        return CFirmwareUpdateWizardOtherFiles::IDD;
    }
    // The shared pointer is held until the method returns, so the device cannot be destroyed while
    // it is being flashed, even if it leaves the list.
    const std::shared_ptr<CDevice> device = state.device.lock();
    const QString silent = QStringLiteral(
        "Cannot communicate with scope\nEnsure that Qorvex can communicate with the scope\nand try again.");
    if (!device) {
        progress.DestroyWindow();
        QvMessageBox(silent, MB_OK | MB_ICONEXCLAMATION);
        return Stay();
    }
    // Wraps the bare pointer and so relies on the shared pointer above, which is declared first
    // and therefore released last.
    CScopeDevice scope(device.get());
    if (!device->SupportsBinaryTransfers()) {
        progress.DestroyWindow();
        QvMessageBox(QStringLiteral("Cannot update using a communications link that does\nnot support binary "
                                    "data transfers (RS232 does not).\nFirmware update requires at least a "
                                    "GPIB connection."),
                     MB_OK | MB_ICONEXCLAMATION);
        return Stay();
    }
    if (!device->IsPresent()) {
        progress.DestroyWindow();
        QvMessageBox(silent, MB_OK | MB_ICONEXCLAMATION);
        return Stay();
    }
    if (FlashFirmware(scope, image, &progress)) {
        if (QvMessageBox(
                QStringLiteral("Flash update succeeded\nThe scope needs to be rebooted to run the new "
                               "version.\nReboot now ?"),
                MB_YESNO | MB_ICONQUESTION) == IDYES) {
            device->WriteString("$$DBE? 'BOOT'");
            // Tells the End page that the instrument is away, so that it waits for it to come
            // back. Not set when the user declines the reboot.
            state.rebootSent = TRUE;
        }
    } else {
        QvMessageBox(QStringLiteral("Flash update failure, please try again BEFORE rebooting the scope\nIf "
                                    "multiple attempts fail then please call your nearest Velmar service "
                                    "center."),
                     MB_OK | MB_ICONEXCLAMATION);
    }
    progress.DestroyWindow();
    return CFirmwareUpdateWizardOtherFiles::IDD;
}

// ---- OtherFiles ------------------------------------------------------------------------------------

void CFirmwareUpdateWizardOtherFiles::DoDataExchange(CDataExchange& dx) {
    // The list's lines go only towards the dialog. On the way back just the selected index is
    // read, so m_files keeps what OnInitDialog put there.
    if (!dx.m_bSaveAndValidate)
        dx.ListItems(IDC_FILES, m_files);
    dx.ListIndex(IDC_FILES, m_nSelected);
}

BOOL CFirmwareUpdateWizardOtherFiles::OnInitDialog() {
    const FirmwareUpdateRecord& record = State().record;
    m_files.clear();
    m_nSelected = -1;
    // The placeholder line can be selected like a real one, which is why OnDownload tests the
    // count again before it trusts the index. The list shows at most OtherFileCount descriptions,
    // and -1 means that nothing is selected yet.
    if (record.OtherFileCount <= 0)
        m_files << QStringLiteral("<no files available>");
    else
        m_files = record.OtherFileDescriptions.mid(0, record.OtherFileCount);
    return CFirmwareUpdateWizardPage::OnInitDialog();
}

BOOL CFirmwareUpdateWizardOtherFiles::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    MakeLink(IDC_READER_LINK, ReaderPageAddress());
    return CFirmwareUpdateWizardPage::OnSetActive();
}

void CFirmwareUpdateWizardOtherFiles::OnDownload() {
    const FirmwareUpdateRecord& record = State().record;
    // Brings the list's current selection into m_nSelected; without it the test below would see an
    // older one.
    UpdateData(TRUE);
    // The index is checked against the names and not the descriptions shown, because the two are
    // separate lists and the name is what gets fetched.
    if (record.OtherFileCount <= 0 || m_nSelected < 0 || m_nSelected >= record.OtherFileNames.size())
        return;
    const QString name = record.OtherFileNames[m_nSelected];
    // The transfer comes before the question where to save, so cancelling the dialog afterwards
    // does not undo the download.
    if (!Client().GetFTPFile(name)) {
        const QString failed = QStringLiteral("File transfer failed, or file could not be found");
        logError(failed);
        QvMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    FileDialogRequest request;
    request.save = true;
    request.fileName = name;
    // The overwrite prompt is what lets the code below remove an existing target without asking
    // again.
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.owner = Window();
    if (RunFileDialog(request) != IDOK)
        return;
    const QString source = SourcePath(name);
    // Must come before the copy. If the user picked the downloaded file itself as the target, the
    // removal below would delete the only source and leave nothing to copy.
    if (QFileInfo(request.chosenPath) == QFileInfo(source))
        return; // the download is already there
    // QFile::copy does not overwrite, so an existing target has to go first. The source is tested
    // before that, and a missing one leaves the user's existing file in place.
    const bool copied = !source.isEmpty() &&
                        (!QFileInfo::exists(request.chosenPath) || QFile::remove(request.chosenPath)) &&
                        QFile::copy(source, request.chosenPath);
    if (!copied)
        QvMessageBox(QStringLiteral("File copy failed."), MB_OK | MB_ICONEXCLAMATION);
}

int CFirmwareUpdateWizardOtherFiles::OnWizardNext() {
    PushHistory();
    return CFirmwareUpdateWizardEnd::IDD;
}

// ---- the closing pages -----------------------------------------------------------------------------

BOOL CFirmwareUpdateWizardClosingPage::OnInitDialog() {
    // The link's address is its own text, the maker's web address.
    MakeLink(IDC_WEB_LINK, QString());
    return CFirmwareUpdateWizardPage::OnInitDialog();
}

BOOL CFirmwareUpdateWizardClosingPage::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// After a reboot sent from the update page, asks the instrument for its options until it answers,
// then lets the page open either way. The page also opens at once when no reboot was sent or the
// device is gone.
BOOL CFirmwareUpdateWizardEnd::OnInitDialog() {
    CFirmwareUpdateWizardClosingPage::OnInitDialog();
    FirmwareWizardState& state = State();
    // Only an instrument told to reboot is away; waiting for any other would freeze the window for nothing.
    if (!state.rebootSent)
        return TRUE;
    // Cleared before the wait, so a page opened a second time does not wait again for the same
    // reboot.
    state.rebootSent = FALSE;
    const std::shared_ptr<CDevice> device = state.device.lock();
    if (!device)
        return TRUE;
    // Pauses only between tries, not after the last: with three tries there would be two waits. A
    // non-empty option list is taken as the sign that the instrument is back.
    for (int attempt = 1; attempt <= kOptionTries; ++attempt) {
        device->RefreshOptions();
        if (!device->Options.isEmpty())
            break;
        if (attempt < kOptionTries)
            QvSleep(kRetryWaitMs);
    }
    return TRUE;
}
