// The firmware update wizard: a sheet of fourteen pages that leads from the source of the firmware (the
// maker's server or a CD) through the identification of the instrument to its update.
//
// This is the wizard's logic, without widgets: the sheet knows its pages, which one shows, the buttons,
// and runs each page's handlers as the framework of a property sheet would (OnInitDialog the first time a
// page shows in a run, OnSetActive on every entry, OnWizardNext and OnWizardBack on the buttons). The
// windows (firmware/ui/FirmwareWizardDialog.h) attach a view to the sheet and to each page and press the
// buttons; tests press them directly and read the members that the pages exchange with their controls.
//
// Every Next pushes its page on the history and either moves on or stays (popping it again); every Back
// pops the history, so Back retraces the pages Next came through, whatever their order in the sheet:
//
//   CFirmwareUpdateWizardSheet sheet(device, nullptr);
//   sheet.Begin();           // the Start page, history emptied
//   sheet.PressNext();       // Start's OnWizardNext decides the next page
//   sheet.PressBack();       // back to where the last Next came from
#pragma once

#include "firmware/FirmwareUpdateRecord.h"
#include "framework/Service.h"
#include "framework/Types.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDevice;
class CInternetFirmwareUpdate;
class CFirmwareUpdateWizardSheet;
class QWidget;

// The values the pages share. One set serves the whole program and keeps its values between wizard runs;
// each run's Start page empties the history and the typed identity, never the record.
struct FirmwareWizardState {
    // The instrument being updated, as the device list shares it: locked for each use, since the scope
    // finder (or a reload of the list) may remove it between two pages.
    std::weak_ptr<CDevice> device;
    int online = 0;     // 1 once the instrument answered identification and can be updated remotely
    QList<int> history; // template ids of the pages Next came through, the last one last
    QString currentVersion;
    QString latestVersion;
    QString identity; // "VELMAR,model,serial number,version"
    QString model;
    QString serialNumber;
    QString version;
    FirmwareUpdateRecord record;
    // Set when the instrument was told to reboot; the End page then waits for it.
    BOOL rebootSent = FALSE;
};

// The program's one wizard state.
FirmwareWizardState& WizardState();

// The buttons a page asks for on entry.
enum : unsigned { PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4 };
// The wizard's own buttons (Cancel is IDCANCEL); Finish is also what a finished sheet answers.
enum : int { ID_WIZBACK = 12323, ID_WIZNEXT = 12324, ID_WIZFINISH = 12325 };

// The exchange between a page's members and its controls (DoDataExchange): with m_bSaveAndValidate the
// controls' values go into the members, otherwise the members are shown.
class CDataExchange {
public:
    explicit CDataExchange(BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}
    virtual ~CDataExchange() = default;
    const BOOL m_bSaveAndValidate;

    // An edit or a static text.
    virtual void Text(int id, QString& value) = 0;
    // The lines of a list (shown only; the list is filled from the member).
    virtual void ListItems(int id, const QStringList& items) = 0;
    // The selected line of a list, -1 for none.
    virtual void ListIndex(int id, int& index) = 0;
    // A group of radio buttons whose first has that id: 0 for the first, 1 for the next, -1 for none.
    virtual void Radio(int firstId, int& value) = 0;
};

// What a page needs of its window.
class FirmwareWizardPageView {
public:
    virtual ~FirmwareWizardPageView() = default;
    virtual void UpdateData(BOOL saveAndValidate) = 0;
    virtual void ShowControl(int id, BOOL show) = 0;
    virtual void FocusControl(int id) = 0;
    // Makes the control a link to address (empty: the control's own text).
    virtual void MakeLink(int id, const QString& address) = 0;
    // The page's widget, the owner of the progress windows it opens.
    virtual QWidget* Widget() = 0;
};

// What the sheet needs of its window.
class FirmwareWizardSheetView {
public:
    virtual ~FirmwareWizardSheetView() = default;
    virtual void ShowPage(int index) = 0;
    virtual void SetButtons(unsigned flags) = 0;
    virtual void EndSheet(int result) = 0;
};

class CFirmwareUpdateWizardPage {
public:
    // What OnWizardNext and OnWizardBack answer to keep the page.
    static constexpr int kStay = -1;

    explicit CFirmwareUpdateWizardPage(int templateId) : m_nIDTemplate(templateId) {}
    virtual ~CFirmwareUpdateWizardPage() = default;
    CFirmwareUpdateWizardPage(const CFirmwareUpdateWizardPage&) = delete;
    CFirmwareUpdateWizardPage& operator=(const CFirmwareUpdateWizardPage&) = delete;

    int TemplateId() const { return m_nIDTemplate; }

    virtual void DoDataExchange(CDataExchange& dx);
    // Once per run, before the first entry: shows the members.
    virtual BOOL OnInitDialog();
    // Every entry: shows the members (pages set their buttons and fill themselves first).
    virtual BOOL OnSetActive();
    // The template id of the page to go back to: the last one of the history, which it leaves. With an
    // empty history the page stays.
    virtual int OnWizardBack();
    // The template id of the page to show next, or kStay. A page without a Next of its own stays.
    virtual int OnWizardNext();

    // Exchanges the members with the controls (nothing without a window: the members are the controls).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void ShowControl(int id, BOOL show);
    void GotoDlgCtrl(int id);
    // Makes the control a link, unless it already links to an "http" address.
    void MakeLink(int id, const QString& address);

    // What the page did to its controls, as a test (or its window) sees it.
    BOOL IsControlShown(int id) const { return !m_hidden.contains(id); }
    int FocusedControl() const { return m_nFocus; }
    QString LinkAddress(int id) const { return m_links.value(id); }

    void AttachView(FirmwareWizardPageView* view) { m_pView = view; }
    CFirmwareUpdateWizardSheet* m_pSheet = nullptr;

protected:
    FirmwareWizardState& State() const;
    CInternetFirmwareUpdate& Client() const;
    BOOL IsServerSource() const;
    // Where the current source keeps its files: the download folder, or the CD's firmware folder.
    QString SourceFolder() const;
    // The source's file of that name, found whatever its case; "" when there is none (or no name).
    QString SourcePath(const QString& fileName) const;
    // Tells that the source has no file of that name ("... invalid file handle.").
    void TellMissing(const QString& fileName) const;
    // Asks whether the local copy of that name serves instead of a download; TRUE for Yes.
    static BOOL UseLocalCopy(const QString& fileName);
    // The owner of the page's progress windows (null without a window: the work runs without one).
    QWidget* Window() const;
    void SetWizardButtons(unsigned flags);
    // The first step of every Next: this page goes on the history.
    void PushHistory();
    // A Next that keeps the page: the history as it was before the Next.
    int Stay();

private:
    int m_nIDTemplate;
    FirmwareWizardPageView* m_pView = nullptr;
    QSet<int> m_hidden;
    int m_nFocus = 0;
    QMap<int, QString> m_links;
};

// The page after identification, from the installed version (the identity's third field, kept as the
// state's current version) and the record that the identification's lookup filled.
int DecideFirmwareUpdatePage(FirmwareWizardState& state);

// Whether the instrument needs a boot disk: firmware below 8.2.0 and a flash file whose name starts with
// neither "R8" nor "yt" (in that case). It also decides whether Advanced offers the image choice.
BOOL BootDiskRuleHolds(const QString& currentVersion, const QString& flaFile);

// What the advanced version dialog is given and hands back.
struct AdvancedVersionRequest {
    const QStringList* candidates = nullptr;
    CInternetFirmwareUpdate* client = nullptr;
    int selected = 0;      // in: the line selected first; out (IDOK): the chosen candidate's index
    int imageChoice = 1;   // 1 flash image (FLA), 0 boot-disk image (BIN)
    int choiceOffered = 1; // whether the image choice may be changed
    QString currentVersion;
    QWidget* owner = nullptr;
};

// The advanced version dialog as the wizard runs it (firmware/ui installs the window's; tests script it).
class FirmwareAdvancedChooser : public Service<FirmwareAdvancedChooser> {
public:
    // IDOK with the request's choice filled in, or IDCANCEL.
    virtual int Run(AdvancedVersionRequest& request) = 0;
    // Without a window system the dialog is cancelled.
    static FirmwareAdvancedChooser& Fallback();
};

class CFirmwareUpdateWizardStart : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 205 };
    CFirmwareUpdateWizardStart() : CFirmwareUpdateWizardPage(IDD) {}
    BOOL OnSetActive() override;
    int OnWizardNext() override;

    static QString CdQuestion(char letter);

private:
    int ConnectToServer(const QString& localFolder);
};

class CFirmwareUpdateWizardNoConnection : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 209, IDC_SERVER_ADDRESS = 1240 };
    CFirmwareUpdateWizardNoConnection() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;

    // The address a browser can test the connection with: the server alone, never the account.
    QString m_strServerAddress;
};

class CFirmwareUpdateWizardConnected : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 212, IDC_DOWNLOADED = 1235, IDC_FIND_SCOPE = 1231 };
    static constexpr float kIdentifyTimeout = 10.0f;
    CFirmwareUpdateWizardConnected() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;
    // Find Scope: the application's scope finder, where the user finds and chooses the instrument.
    void OnFindScope();

    QString m_strDownloaded;
};

class CFirmwareUpdateWizardIdentifyScope : public CFirmwareUpdateWizardPage {
public:
    enum {
        IDD = 206,
        IDC_MODEL = 1209,
        IDC_SERIAL_NUMBER = 1210,
        IDC_CURRENT_VERSION = 1211,
        IDC_NEXT_TEXT = 1239
    };
    CFirmwareUpdateWizardIdentifyScope() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;

    QString m_strModel;
    QString m_strSerialNumber;
    QString m_strCurrentVersion;
    QString m_strNextText;
};

class CFirmwareUpdateWizardSelectScope : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 211, IDC_MODELS = 1212, IDC_CPU_HELP = 1243 };
    CFirmwareUpdateWizardSelectScope() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;
    // "How to determine the CPU type ?"
    void OnCpuHelp();

    static const char* const kCpuHelp;
    QStringList m_models; // the list's lines
    int m_nSelected = -1; // the list's selection
    int m_nLastIndex = 0; // the selection Next last took, selected again on entry
};

class CFirmwareUpdateWizardScopeData : public CFirmwareUpdateWizardPage {
public:
    enum {
        IDD = 223,
        IDC_VERSION = 1217,
        IDC_SERIAL_NUMBER = 1218,
        IDC_STEP1 = 1265,
        IDC_STEP2 = 1266,
        IDC_SERIAL_TEXT = 1239,
        kVersionLimit = 8,
        kSerialLimit = 16
    };
    CFirmwareUpdateWizardScopeData() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;

    // The version as typed, put in the form "a.b.c"; empty when its form is not one of "a.b" and "a.b.c"
    // with one-digit a and b places.
    static QString NormalisedVersion(const QString& typed);

    QString m_strVersion;
    QString m_strSerialNumber;
    BOOL m_bFocusSerialNumber = FALSE;
};

class CFirmwareUpdateWizardShowUpdate : public CFirmwareUpdateWizardPage {
public:
    enum {
        IDD = 207,
        IDC_LATEST_RELEASE = 1210,
        IDC_RELEASE_NOTES = 1214,
        IDC_ADVANCED = 1259,
        IDC_READER_LINK = 1255,
        IDC_LATEST_LABEL = 1300
    };
    CFirmwareUpdateWizardShowUpdate() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;
    // "Get Release Notes".
    void OnReleaseNotes();
    // "Advanced": another candidate version, and for old firmware the boot-disk image instead.
    void OnAdvanced();

    QString m_strLatestRelease;
    // Whether the flash image still has to be downloaded; every Next starts with it set.
    BOOL m_bDownload = TRUE;

private:
    int DownloadStep();
};

class CFirmwareUpdateWizardUpdateFlash : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 208, IDC_UPGRADE = 1301 };
    CFirmwareUpdateWizardUpdateFlash() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;

    QString m_strUpgrade;
};

class CFirmwareUpdateWizardCreateFloppy : public CFirmwareUpdateWizardPage {
public:
    enum {
        IDD = 213,
        IDC_DRIVE_A = 1213,
        IDC_UPGRADE = 1301,
        IDC_COUNT = 1235,
        IDC_PREPARE = 1236,
        IDC_WARNING = 1239
    };
    // The most a floppy takes of an image, and the room it must offer.
    static constexpr qint64 kPartSize = 1457000;
    CFirmwareUpdateWizardCreateFloppy() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;
    // Writes the boot-disk image into the floppy folder; nonzero on success.
    int CreateBootDisk(const QString& floppyFolder);

    // How many floppies the page announces for an image of that size.
    static int FloppyCount(qint64 imageSize, BOOL bootDisk);

    int m_nDrive = 0; // 0 A:, 1 B:
    QString m_strUpgrade, m_strCount, m_strPrepare, m_strWarning;

private:
    int WriteOneFloppy(const QString& source, qint64 size, const QString& folder);
    int WriteSplitFloppies(const QString& source, qint64 size, const QString& folder);
};

class CFirmwareUpdateWizardProcedure : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 214, IDC_FIRST_STEP = 1235 };
    CFirmwareUpdateWizardProcedure() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;

    QString m_strFirstStep;
};

class CFirmwareUpdateWizardOtherFiles : public CFirmwareUpdateWizardPage {
public:
    enum { IDD = 216, IDC_FILES = 1215, IDC_DOWNLOAD = 1216, IDC_READER_LINK = 1255 };
    CFirmwareUpdateWizardOtherFiles() : CFirmwareUpdateWizardPage(IDD) {}
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int OnWizardNext() override;
    // "Download": the selected file, then a copy where the user chooses.
    void OnDownload();

    QStringList m_files;  // the list's lines
    int m_nSelected = -1; // the list's selection
};

// NotAvailable, End and NoUpdate: Back and Finish, and the link to the maker's web site.
class CFirmwareUpdateWizardClosingPage : public CFirmwareUpdateWizardPage {
public:
    enum { IDC_WEB_LINK = 1244 };
    using CFirmwareUpdateWizardPage::CFirmwareUpdateWizardPage;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};

class CFirmwareUpdateWizardNotAvailable : public CFirmwareUpdateWizardClosingPage {
public:
    enum { IDD = 215 };
    CFirmwareUpdateWizardNotAvailable() : CFirmwareUpdateWizardClosingPage(IDD) {}
};

class CFirmwareUpdateWizardEnd : public CFirmwareUpdateWizardClosingPage {
public:
    enum { IDD = 210 };
    static constexpr int kOptionTries = 5;
    static constexpr uint32_t kRetryWaitMs = 3000;
    CFirmwareUpdateWizardEnd() : CFirmwareUpdateWizardClosingPage(IDD) {}
    // Waits for the instrument to come back after its reboot: it answers with its options again.
    BOOL OnInitDialog() override;
};

class CFirmwareUpdateWizardNoUpdate : public CFirmwareUpdateWizardClosingPage {
public:
    enum { IDD = 222 };
    CFirmwareUpdateWizardNoUpdate() : CFirmwareUpdateWizardClosingPage(IDD) {}
};

class CFirmwareUpdateWizardSheet {
public:
    // The device is kept as the application passed it; the pages use the wizard state's device. The
    // state and the server client default to the program's own.
    CFirmwareUpdateWizardSheet(std::weak_ptr<CDevice> device, QWidget* parent,
                               FirmwareWizardState& state = WizardState(),
                               CInternetFirmwareUpdate* client = nullptr);
    virtual ~CFirmwareUpdateWizardSheet();
    CFirmwareUpdateWizardSheet(const CFirmwareUpdateWizardSheet&) = delete;
    CFirmwareUpdateWizardSheet& operator=(const CFirmwareUpdateWizardSheet&) = delete;

    // Shows the start page (the first of the run).
    void Begin();
    void PressNext();
    void PressBack();
    // Finish and Cancel end the sheet; nothing is saved or undone.
    void PressFinish();
    void PressCancel();

    void SetWizardButtons(unsigned flags);
    unsigned WizardButtons() const { return m_buttons; }
    int GetPageCount() const { return int(m_pages.size()); }
    CFirmwareUpdateWizardPage* GetPage(int index) const { return m_pages[size_t(index)]; }
    CFirmwareUpdateWizardPage* GetActivePage() const { return m_active < 0 ? nullptr : GetPage(m_active); }
    // The template id of the page showing, 0 before Begin.
    int ActiveTemplate() const;
    int PageIndexOf(int templateId) const;
    BOOL IsEnded() const { return m_bEnded; }
    int Result() const { return m_nResult; }

    void AttachView(FirmwareWizardSheetView* view) { m_pView = view; }
    QWidget* Parent() const { return m_pParent; }

    const QString m_strCaption = QStringLiteral("Firmware Update Wizard");
    const int m_nStartPage = 0;
    std::weak_ptr<CDevice> m_device;
    FirmwareWizardState& m_state;
    CInternetFirmwareUpdate& m_client;

    CFirmwareUpdateWizardStart m_Start;
    CFirmwareUpdateWizardNoConnection m_NoConnection;
    CFirmwareUpdateWizardConnected m_Connected;
    CFirmwareUpdateWizardIdentifyScope m_IdentifyScope;
    CFirmwareUpdateWizardSelectScope m_SelectScope;
    CFirmwareUpdateWizardScopeData m_ScopeData;
    CFirmwareUpdateWizardShowUpdate m_ShowUpdate;
    CFirmwareUpdateWizardUpdateFlash m_UpdateFlash;
    CFirmwareUpdateWizardCreateFloppy m_CreateFloppy;
    CFirmwareUpdateWizardProcedure m_Procedure;
    CFirmwareUpdateWizardNotAvailable m_NotAvailable;
    CFirmwareUpdateWizardOtherFiles m_OtherFiles;
    CFirmwareUpdateWizardEnd m_End;
    CFirmwareUpdateWizardNoUpdate m_NoUpdate;

private:
    void Activate(int index);
    void GoTo(int templateId);

    QWidget* m_pParent;
    std::vector<CFirmwareUpdateWizardPage*> m_pages;
    std::vector<bool> m_initialised;
    int m_active = -1;
    unsigned m_buttons = 0;
    BOOL m_bEnded = FALSE;
    int m_nResult = 0;
    FirmwareWizardSheetView* m_pView = nullptr;
};

// The active instrument as the device list shares it; empty when no instrument is chosen.
std::weak_ptr<CDevice> ActiveDeviceShared();
