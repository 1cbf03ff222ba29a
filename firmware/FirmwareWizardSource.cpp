// The wizard's first pages: the source of the firmware (a CD or the maker's server), the connection and
// the database, and the identification of the instrument, by the instrument itself or by the user.
#include "comm/TextHelpers.h"
#include "firmware/CdDrives.h"
#include "firmware/FirmwareServerSettings.h"
#include "firmware/FirmwareText.h"
#include "firmware/FirmwareWizard.h"
#include "firmware/InternetFirmwareUpdate.h"
#include "framework/AppPaths.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "resources/ResourceIds.h"
#include "shell/ProgressDialog.h"
#include "shell/QuorvexApp.h"

namespace {
// Comma fields of the model list and the identity are read as a 160-byte field buffer would take them.
constexpr int kFieldBuffer = 160;

// Builds the comma-separated identity that both ways of identification hand to
// GetLatestFlashFileForScope. Counted from 0, field 1 is the model, field 2 the serial number and
// field 3 the version, and the pages read them back by these numbers. A comma inside an argument
// would shift the fields after it.
QString Identity(const QString& model, const QString& serialNumber, const QString& version) {
    return QStringLiteral("VELMAR,%1,%2,%3").arg(model, serialNumber, version);
}
} // namespace

// ---- Start ----------------------------------------------------------------------------------------

QString CFirmwareUpdateWizardStart::CdQuestion(char letter) {
    return QString::asprintf(
        "A CD has been detected in drive %c:\nthat seems to contain the files required to "
        "update a Velmar scope.\n\nNote: It is quite possible that a more recent "
        "firmware upgrade version\nis available on the Internet.\n\nWould you like to "
        "use this CD instead of connecting to the Internet ?",
        letter);
}

// Entering the first page starts the wizard afresh: there is nothing to go back to, and the model,
// serial number and version of an earlier pass are dropped. The identity is not cleared here, as
// each of the two ways of identification sets it before using it.
BOOL CFirmwareUpdateWizardStart::OnSetActive() {
    FirmwareWizardState& state = State();
    state.history.clear();
    SetWizardButtons(PSWIZB_NEXT);
    state.model.clear();
    state.serialNumber.clear();
    state.version.clear();
    return CFirmwareUpdateWizardPage::OnSetActive();
}

int CFirmwareUpdateWizardStart::OnWizardNext() {
    PushHistory();
    CInternetFirmwareUpdate& client = Client();
    // Set before the drives are searched, so that a CD accepted on an earlier Next does not remain
    // the source when the user now declines it.
    client.m_source = CInternetFirmwareUpdate::kSourceServer;
    QString cdFolder;
    // Drives without a firmware folder are passed over in silence. A No moves on to the next
    // drive, and the first Yes ends the search. If no CD is accepted, the source stays the server.
    for (const CdDrive& drive : CdDrives()) {
        const QString folder = FindFirmwareFolder(drive.root);
        if (folder.isEmpty())
            continue;
        if (QvMessageBox(CdQuestion(drive.letter), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The source holds the drive letter itself for a CD, which is what sets it apart from
            // kSourceServer in the test after the loop.
            client.m_source = drive.letter;
            cdFolder = folder;
            break;
        }
    }
    if (client.IsCdSource()) {
        // The folder has to be set before the database is retrieved, so that the retrieval works
        // on the CD just accepted.
        client.SetLocalDir(cdFolder);
        client.RetrieveDatabase(); // a CD without a usable database leaves the model list empty
        return CFirmwareUpdateWizardConnected::IDD;
    }
    // Downloads go to the per-user data folder: the program's own folder is not the user's to write.
    const QString localFolder = AppPaths::FirmwareFolder();
    // Without a folder to download into, no connection is tried.
    if (localFolder.isEmpty())
        return Stay();
    return ConnectToServer(localFolder);
}

// Connects, fetches the database and returns the page to show next. A failed connection leads to
// the NoConnection page, a failed download keeps the user on the first page, and success leads to
// Connected. The progress range of 2 stands for these two stages, and the window is closed on each
// way out before the page changes.
int CFirmwareUpdateWizardStart::ConnectToServer(const QString& localFolder) {
    const FirmwareServerSettings server = FirmwareServerSettings::Read();
    CProgressDialog progress(Window(), QStringLiteral("Internet connection"), 0, 2, 1, TRUE);
    // Stored before the connection is tried, so the folder is remembered even when the server
    // cannot be reached.
    Profile::WriteString(QStringLiteral("Paths"), QStringLiteral("Firmware"), localFolder);
    progress.SetText(QStringLiteral("Connecting to ") + server.displayName);
    CInternetFirmwareUpdate& client = Client();
    if (!client.Connect(server.host, QString::fromLatin1(CInternetFirmwareUpdate::kServerFolder),
                        server.account, server.password, localFolder)) {
        progress.DestroyWindow();
        return CFirmwareUpdateWizardNoConnection::IDD;
    }
    progress.SetText(QStringLiteral("Downloading Firmware Database"));
    progress.StepIt();
    if (!client.RetrieveDatabase()) {
        progress.DestroyWindow();
        return Stay();
    }
    progress.StepIt();
    progress.DestroyWindow();
    return CFirmwareUpdateWizardConnected::IDD;
}

// ---- NoConnection ---------------------------------------------------------------------------------

void CFirmwareUpdateWizardNoConnection::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_SERVER_ADDRESS, m_strServerAddress);
}

// Nothing can follow without a connection, so the page offers Finish in place of Next. Back leads
// to the first page, where a CD can be chosen or the connection tried again. The host comes from
// the same settings that ConnectToServer reads.
BOOL CFirmwareUpdateWizardNoConnection::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // The account and the password stay out of the address the user is asked to try.
    m_strServerAddress = QStringLiteral("ftp://%1/").arg(FirmwareServerSettings::Read().host);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// ---- Connected ------------------------------------------------------------------------------------

void CFirmwareUpdateWizardConnected::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_DOWNLOADED, m_strDownloaded);
}

BOOL CFirmwareUpdateWizardConnected::OnInitDialog() {
    // With a CD nothing was downloaded, so the sentence is left blank.
    m_strDownloaded = IsServerSource()
                          ? QStringLiteral("The list of available firmware updates has been downloaded from "
                                           "the Velmar Internet server.")
                          : QStringLiteral(" ");
    return CFirmwareUpdateWizardPage::OnInitDialog();
}

BOOL CFirmwareUpdateWizardConnected::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// The finder can change the active instrument while this page is open. OnWizardNext therefore asks
// for the active one when it runs and keeps none from before.
void CFirmwareUpdateWizardConnected::OnFindScope() {
    theApp.ExecuteCommand(ID_SCOPE_FINDER);
}

// Tries to reach the active instrument and chooses the way on. One that answers and has a suitable
// CPU leads to IdentifyScope, and one that answers without it leads to NotAvailable. No
// instrument, or no answer, leads to SelectScope, where the user names the model by hand.
int CFirmwareUpdateWizardConnected::OnWizardNext() {
    PushHistory();
    CProgressDialog progress(Window(), QStringLiteral("Searching"), 0, 1, 1, FALSE);
    progress.SetText(QStringLiteral("Attempting to identify your Instrument."));
    FirmwareWizardState& state = State();
    // The instrument chosen now, perhaps another one than at the last Next (Find Scope).
    state.device = ActiveDeviceShared();
    // The state does not keep the instrument alive, so it is locked once and held for the rest of
    // this method. The pointer is null when there is no instrument.
    const std::shared_ptr<CDevice> device = state.device.lock();
    if (device)
        device->Identify(0, kIdentifyTimeout, 0);
    progress.StepIt();
    // Whether the instrument answered is read from Alive after Identify, not from a return value.
    if (device && device->Alive == 1) {
        // Looks for "CPU" anywhere in the options, so both "CPUP" and "CPU3" pass. An instrument
        // that lists neither has a 68020 by the rule in kCpuHelp, and those cannot be updated
        // remotely.
        if (!device->Options.contains(QLatin1String("CPU"))) {
            progress.DestroyWindow();
            return CFirmwareUpdateWizardNotAvailable::IDD;
        }
        // The flag and the identity are set together: IdentifyScope falls back on the identity
        // when online is set but the instrument has gone.
        state.online = 1;
        state.identity = Identity(device->Model, device->SerialNumber, device->FirmwareVersion);
        progress.DestroyWindow();
        return CFirmwareUpdateWizardIdentifyScope::IDD;
    }
    // Clears the mark of an earlier pass in which an instrument did answer. The identity is then
    // built in ScopeData from what the user enters.
    state.online = 0;
    progress.DestroyWindow();
    return CFirmwareUpdateWizardSelectScope::IDD;
}

// ---- IdentifyScope --------------------------------------------------------------------------------

void CFirmwareUpdateWizardIdentifyScope::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_MODEL, m_strModel);
    dx.Text(IDC_SERIAL_NUMBER, m_strSerialNumber);
    dx.Text(IDC_CURRENT_VERSION, m_strCurrentVersion);
    dx.Text(IDC_NEXT_TEXT, m_strNextText);
}

// Shows what the instrument reported and copies it into the wizard's state, whose three fields the
// first page had emptied. Offline, the fields read "Unknown" and the state is left alone, so that
// word does not pass for a model or a version.
BOOL CFirmwareUpdateWizardIdentifyScope::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    m_strNextText = IsServerSource()
                        ? QStringLiteral("Click the &Next button to connect to the Velmar internet "
                                         "server and determine whether a firmware update is "
                                         "available for your scope.")
                        : QStringLiteral("Click the &Next button to determine whether a firmware "
                                         "update is available for your scope.");
    FirmwareWizardState& state = State();
    if (state.online) {
        // The lock can fail even though the instrument answered on the page before, since the
        // state does not own it.
        if (const std::shared_ptr<CDevice> device = state.device.lock()) {
            m_strModel = device->Model;
            m_strSerialNumber = device->SerialNumber;
            m_strCurrentVersion = device->FirmwareVersion;
        } else {
            // The instrument left the device list after it was identified: what it said is in the identity.
            FirmwareText::CommaField(state.identity, 1, kFieldBuffer, m_strModel);
            FirmwareText::CommaField(state.identity, 2, kFieldBuffer, m_strSerialNumber);
            FirmwareText::CommaField(state.identity, 3, kFieldBuffer, m_strCurrentVersion);
        }
        state.model = m_strModel;
        state.serialNumber = m_strSerialNumber;
        state.version = m_strCurrentVersion;
    } else {
        m_strModel = m_strSerialNumber = m_strCurrentVersion = QStringLiteral("Unknown");
    }
    return CFirmwareUpdateWizardPage::OnSetActive();
}

int CFirmwareUpdateWizardIdentifyScope::OnWizardNext() {
    PushHistory();
    FirmwareWizardState& state = State();
    // The lookup works from the identity and fills in state.record, on which
    // DecideFirmwareUpdatePage then bases its choice. ScopeData ends with the same two calls, so
    // both ways of identification come together there.
    Client().GetLatestFlashFileForScope(state.identity, state.record);
    return DecideFirmwareUpdatePage(state);
}

// ---- SelectScope ----------------------------------------------------------------------------------

const char* const CFirmwareUpdateWizardSelectScope::kCpuHelp =
    "To determine the CPU type that your scope uses:\n\nPress the 'SHOW STATUS' button\nSelect the 'System' "
    "sub-menu\nIn 'Hard Options' list locate an option starting with the letters 'C'P'U'.\n'CPUP' means "
    "PowerPC CPU\n'CPU3' means 68030 CPU\nnone found means you have a 68020 CPU.\n\nAll 68020 and some 68030 "
    "equipped scopes cannot have their firmware updated remotely.\nSuch models must be sent back to a Velmar "
    "service center.";

// The items are sent to the control when the page is being filled, and are not read back; the
// index travels both ways. The items go first, because a selection needs the list to be there.
void CFirmwareUpdateWizardSelectScope::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate)
        dx.ListItems(IDC_MODELS, m_models);
    dx.ListIndex(IDC_MODELS, m_nSelected);
}

BOOL CFirmwareUpdateWizardSelectScope::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // The list is taken from the client on each entry, as going back and choosing another source
    // can change it.
    m_models = FirmwareText::CommaFields(Client().GetModelList(), kFieldBuffer);
    // The last choice is restored if it still falls inside the list. With a remembered index of 5
    // and a new list of 3 models, the result is -1, no selection.
    m_nSelected = m_nLastIndex >= 0 && m_nLastIndex < m_models.size() ? m_nLastIndex : -1;
    return CFirmwareUpdateWizardPage::OnSetActive();
}

void CFirmwareUpdateWizardSelectScope::OnCpuHelp() {
    QvMessageBox(QString::fromLatin1(kCpuHelp), MB_OK | MB_ICONINFORMATION);
}

int CFirmwareUpdateWizardSelectScope::OnWizardNext() {
    PushHistory();
    UpdateData(TRUE);
    // Remembered before the check below, so an empty selection is kept as well.
    m_nLastIndex = m_nSelected;
    // Without a selection the index is -1. The page then stays as it is with no message, and the
    // check also protects the access to m_models below.
    if (m_nSelected < 0 || m_nSelected >= m_models.size())
        return Stay();
    State().model = m_models[m_nSelected];
    return CFirmwareUpdateWizardScopeData::IDD;
}

// ---- ScopeData ------------------------------------------------------------------------------------

void CFirmwareUpdateWizardScopeData::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_VERSION, m_strVersion);
    dx.Text(IDC_SERIAL_NUMBER, m_strSerialNumber);
}

// The serial number matters for the server alone, so with a CD its controls are hidden and the
// version is the one entry. The focus goes to the serial number after OnWizardNext has refused it,
// and not while it is hidden.
BOOL CFirmwareUpdateWizardScopeData::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    const BOOL server = IsServerSource();
    for (const int id : {int(IDC_STEP1), int(IDC_STEP2), int(IDC_SERIAL_TEXT), int(IDC_SERIAL_NUMBER)})
        ShowControl(id, server);
    GotoDlgCtrl(server && m_bFocusSerialNumber ? IDC_SERIAL_NUMBER : IDC_VERSION);
    return CFirmwareUpdateWizardPage::OnSetActive();
}

// Brings a typed version to the three-number form, or returns an empty string if the dots are in
// the wrong places. "7.9" becomes "7.9.0" and "8.2.0" comes back unchanged, while "10.1" fails
// because its first dot is at index 2. Just the dots are looked at here; the value itself is
// judged by VersionStringToInt in OnWizardNext.
QString CFirmwareUpdateWizardScopeData::NormalisedVersion(const QString& typed) {
    if (typed.indexOf(QLatin1Char('.')) != 1)
        return QString();
    // The search begins at index 2, just past the first dot, which is known to be at 1.
    const int second = typed.indexOf(QLatin1Char('.'), 2);
    if (second < 0)
        return typed.left(3) + QStringLiteral(".0");
    // A second dot at index 3 means one character between the dots. "8.12.0" has it at 4 and is
    // refused.
    return second == 3 ? typed : QString();
}

// Checks the version, looks up the firmware for it and, with the server as source, checks the
// serial number. An entry that fails is explained in a box and keeps the user on the page, with
// m_bFocusSerialNumber noting which of the two fields needs attention.
int CFirmwareUpdateWizardScopeData::OnWizardNext() {
    PushHistory();
    UpdateData(TRUE);
    const QString version = NormalisedVersion(m_strVersion);
    if (version.isEmpty()) {
        m_bFocusSerialNumber = FALSE;
        QvMessageBox(QStringLiteral("The version you typed in is: %1\nThe correct format has 2 or 3 numbers "
                                    "separated by dots\nlike for example: 8.2.0, or 7.9\nPlease re-enter it.")
                         .arg(m_strVersion),
                     MB_OK | MB_ICONEXCLAMATION);
        return Stay();
    }
    // A version with its dots in the right places can still fail to give a usable number, and a
    // result below 1 is refused.
    if (VersionStringToInt(version) < 1) {
        m_bFocusSerialNumber = FALSE;
        QvMessageBox(
            QStringLiteral("The version number appears to be invalid.\nPlease correct it and retry\n"),
            MB_OK | MB_ICONEXCLAMATION);
        return Stay();
    }
    FirmwareWizardState& state = State();
    // The identity gets "00000" for the serial number whatever the user typed, for example
    // "VELMAR,model,00000,7.9.0". The typed number is kept apart in state.serialNumber.
    state.identity = Identity(state.model, QStringLiteral("00000"), version);
    Client().GetLatestFlashFileForScope(state.identity, state.record);
    if (IsServerSource()) {
        // Just the length is tested, with 8 and 15 both accepted. A CD skips the test, since the
        // field is hidden there and the user cannot fill it in.
        const qsizetype length = m_strSerialNumber.size();
        if (length < 8 || length > 15) {
            QvMessageBox(
                QStringLiteral("Invalid serial number; must be minimum 8, maximum 15 characters long."),
                MB_OK | MB_ICONEXCLAMATION);
            // Must be set before OnSetActive runs below, which reads it to place the focus.
            m_bFocusSerialNumber = TRUE;
            // The entry runs again, and puts the focus on the serial number.
            Stay();
            OnSetActive();
            // Stay() has already been called above, ahead of the new entry, so the bare value is
            // returned here.
            return kStay;
        }
        state.serialNumber = m_strSerialNumber;
    }
    return DecideFirmwareUpdatePage(state);
}
