// The application object: start-up, idle work, the shared services and the application's commands.
#include "shell/QuorvexApp.h"

#include "comm/NetworkDevice.h"
#include "comm/TextHelpers.h"
#include "framework/Clock.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/ProgressDialog.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {
// The progress service's window and the total last given to it, one each for the whole program.
// Shared so that an update keeps its window alive while it pumps events, even if something handled in
// that pump starts or ends the progress service.
std::shared_ptr<CProgressDialog> g_pProgressDialog;
int g_nProgressTotal = 0;

const QString kAutomationClassId = QStringLiteral("{0ADA6722-0972-11D0-A3CA-0000F840FC5E}");

QString TypeIdOf(const DocTemplate* t) {
    return t->GetDocString(DocTemplate::regFileTypeId);
}
} // namespace

CQuorvexApp::CQuorvexApp() {
    MapCommand(ID_SCOPE_FINDER, this, &CQuorvexApp::OnScopeFinder);
    MapUpdate(ID_SCOPE_FINDER, [this](CommandState& s) { s.Enable(m_windows.scopeSelector != nullptr); });
    MapCommand(ID_APP_ABOUT, this, &CQuorvexApp::OnAppAbout);
    MapUpdate(ID_APP_ABOUT, [this](CommandState& s) { s.Enable(m_windows.about != nullptr); });
    MapCommand(ID_FIRMWARE_UPDATE_WIZARD, this, &CQuorvexApp::OnFirmwareUpdateWizard);
    MapCommand(ID_FIRMWARE_UPDATE_FROM_FILE, this, &CQuorvexApp::OnFirmwareUpdateFromFile);
    MapUpdate(ID_FIRMWARE_UPDATE_WIZARD, this, &CQuorvexApp::OnUpdateFirmwareCommands);
    MapUpdate(ID_FIRMWARE_UPDATE_FROM_FILE, this, &CQuorvexApp::OnUpdateFirmwareCommands);
}

CQuorvexApp::~CQuorvexApp() {
    g_pProgressDialog.reset();
}

CQuorvexApp& CQuorvexApp::Get() {
    return *static_cast<CQuorvexApp*>(Application::Current());
}

const QList<int>& CQuorvexApp::TemplateOrder() {
    static const QList<int> order{
        IDR_EXPLORER,         IDR_DISPLAY,         IDR_TERMINAL,         IDR_TRACE_LIST,
        IDR_PANEL_LIST,       IDR_FRONTPANEL_YC,   IDR_FRONTPANEL_OS,    IDR_FRONTPANEL_HA2,
        IDR_FRONTPANEL_HA,    IDR_FRONTPANEL_BR2,  IDR_FRONTPANEL_BR4,   IDR_FRONTPANEL_FW,
        IDR_FRONTPANEL_HAZU2, IDR_FRONTPANEL_HAZU, IDR_FRONTPANEL_BRZO2, IDR_FRONTPANEL_BRZO4,
        IDR_FRONTPANEL_FP,    IDR_FRONTPANEL_RKM,  IDR_FRONTPANEL_DU,    IDR_FRONTPANEL_YT,
        IDR_FRONTPANEL_YP,    IDR_FRONTPANEL_YS,   IDR_FRONTPANEL_RKA,   IDR_FRONTPANEL_RKP,
        IDR_FRONTPANEL_R8X4,  IDR_FRONTPANEL_R8X2, IDR_MASS_STORAGE,
    };
    return order;
}

void CQuorvexApp::RegisterWindowKind(int resourceId, std::function<DocTemplate*()> make) {
    m_kinds.insert(resourceId, std::move(make));
}

BOOL CQuorvexApp::InitInstance() {
    InitCommonControls();

    CommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (m_windows.enableSplashScreen)
        m_windows.enableSplashScreen(cmdInfo.m_bShowSplash);

    if (!SocketInit()) {
        QvMessageBox(LoadResString(IDP_SOCKETS_INIT_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!OleInit()) {
        QvMessageBox(LoadResString(IDP_OLE_INIT_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    EnableControlContainer();

    SetRegistryKey(QStringLiteral("Quorvex"));
    LoadStdProfileSettings(4);
    m_DeviceList.Load();

    AddDocTemplates();

    // The hidden switch counts wherever it stands and in any letter case; nothing else of the command
    // line is acted on (no file named there is opened, no print or registration request carried out).
    if (CommandLine().toLower().contains(QLatin1String("/tunbek")))
        m_bSecret = 1;

    RegisterClassFactories();

    MainWindow* frame = m_windows.createMainFrame ? m_windows.createMainFrame() : nullptr;
    if (!frame)
        return FALSE;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return FALSE;
    }
    SetMainWnd(frame);

    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated)
        return TRUE;

    m_OleTemplateServer.UpdateRegistry(QStringLiteral("Quorvex.Document"));

    if (DocTemplate* terminal = FindTemplate(IDR_TERMINAL))
        terminal->OpenDocumentFile(QString(), TRUE);

    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();

    m_hHandCursor = Qt::PointingHandCursor;

    ShowFirstRunWelcome();
    return TRUE;
}

void CQuorvexApp::AddDocTemplates() {
    for (int id : TemplateOrder()) {
        DocTemplate* t = nullptr;
        if (auto make = m_kinds.value(id))
            t = make();
        if (t)
            AddDocTemplate(t);
        // The automation class creates explorer documents.
        if (id == IDR_EXPLORER)
            m_OleTemplateServer.ConnectTemplate(kAutomationClassId, t, FALSE);
    }
}

BOOL CQuorvexApp::OnIdle(long count) {
    const BOOL more = Application::OnIdle(count);
    if (count == 100) {
        if (m_pMainWnd)
            m_pMainWnd->SetPaneText(ID_INDICATOR_DEVICE, DevicePaneText(GetActiveDevice()));
    } else if (count == 1000) {
        if (m_windows.raiseMovedNote)
            m_windows.raiseMovedNote();
        return more;
    }
    return TRUE;
}

QString CQuorvexApp::DevicePaneText(CDevice* device) {
    if (!device)
        return QString();
    const int bus = device->GetDeviceBus();
    const QString model = device->Model;
    switch (bus) {
    case BUS_INVALID:
        return QStringLiteral("Unknown or no Device");
    case BUS_GPIB0:
    case BUS_GPIB1:
    case BUS_GPIB2:
    case BUS_GPIB3:
        return QStringLiteral("%1 at GPIB%2 addr %3")
            .arg(model)
            .arg(bus - BUS_GPIB0)
            .arg(device->GetAddressString());
    case BUS_RS232:
    case BUS_NET:
        return QStringLiteral("Net %1 on %2").arg(model, device->GetAddressString());
    case BUS_NET_VXI11:
        return QStringLiteral("Net-VXI11  %1 on %2").arg(model, device->GetAddressString());
    default:
        return QString();
    }
}

CDevice* CQuorvexApp::GetActiveDevice() {
    const int active = m_DeviceList.GetActiveIndex();
    if (active >= 0 && active < m_DeviceList.GetCount())
        return m_DeviceList.GetAt(active);
    // One inert device for the whole run, never deleted: windows may hold it as long as they like. Its
    // empty address makes every operation fail at once with the error status, without any I/O.
    static CNetworkDevice* fallback = new CNetworkDevice(BUS_INVALID, QString(), QString(), 1, 0, 0);
    return fallback;
}

BOOL CQuorvexApp::CheckDeviceResponds() {
    return CheckDeviceResponds(GetActiveDevice());
}

BOOL CQuorvexApp::CheckDeviceResponds(CDevice* device) {
    if (!device || device->GetDeviceBus() == BUS_INVALID) {
        QvMessageBox(
            QStringLiteral("Invalid Device Bus\nUse Scope Finder to attach to a scope\nthen try again"),
            MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const float oldTimeout = device->SetTimeout(4.0f);
    BOOL ok = FALSE;
    if (device->ModelFamily == FAMILY_QUILLON) {
        device->DeviceClear(0);
        char reply[64] = {};
        if (device->WriteString("*IDN?"))
            device->ReadString(reply, 63);
        reply[63] = '\0';
        // The maker's name as identification accepts it, so that an instrument it took for one of the
        // maker's is not then reported dead.
        ok = NamesTheMaker(QByteArray(reply));
        if (!ok) {
            QvMessageBox(LoadResString(IDS_SCOPE_NOT_RESPONDING), MB_OK | MB_ICONEXCLAMATION);
            device->DeviceClear(0);
        }
    } else {
        ok = device->WaitForOPC();
        if (!ok) {
            device->DeviceClear(0);
            ok = device->WaitForOPC();
            if (!ok) {
                QvMessageBox(LoadResString(IDS_SCOPE_NOT_RESPONDING), MB_OK | MB_ICONEXCLAMATION);
                device->DeviceClear(0);
            }
        }
    }
    device->SetTimeout(oldTimeout);
    return ok ? TRUE : FALSE;
}

void CQuorvexApp::OpenDocumentOfType(const QString& type, BOOL activate) {
    const QList<DocTemplate*>& templates = DocTemplates();
    int displays = 0;
    qsizetype i = 0;
    DocTemplate* found = nullptr;
    for (; i < templates.size(); ++i) {
        DocTemplate* t = templates[i];
        if (TypeIdOf(t).startsWith(QLatin1String("QVDisplay")))
            displays += qMin(2, t->GetDocumentCount());
        if (TypeIdOf(t) == type) {
            found = t;
            break;
        }
    }
    if (!found)
        return;

    if (activate && found->GetDocumentCount() > 0) {
        View* view = found->Documents().first()->GetFirstView();
        if (view && view->GetParentFrame()) {
            view->GetParentFrame()->ActivateFrame(SW_SHOWNORMAL);
            return;
        }
        found->OpenDocumentFile(QString(), TRUE);
        return;
    }

    bool align = false;
    if (type.startsWith(QLatin1String("QVFrontPanel"))) {
        for (++i; i < templates.size(); ++i) {
            if (TypeIdOf(templates[i]).startsWith(QLatin1String("QVDisplay")))
                displays += qMin(2, templates[i]->GetDocumentCount());
        }
        if (displays == 1 && m_bOfferPanelAlignment == 1)
            align = QvMessageBox(LoadResString(IDS_ALIGN_FRONT_PANEL), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    found->OpenDocumentFile(QString(), TRUE);
    if (align) {
        if (View* display = DisplayViewToAlign())
            CommandRouter::Execute({display}, ID_AUTOSIZE_FIT_FRONTPANEL);
    }
}

View* CQuorvexApp::DisplayViewToAlign() const {
    if (View* v = m_pDisplayView.view())
        return v;
    // The view that registered last has gone; the one display window counted above is the one to align.
    for (DocTemplate* t : DocTemplates()) {
        if (!TypeIdOf(t).startsWith(QLatin1String("QVDisplay")))
            continue;
        for (Document* d : t->Documents()) {
            if (View* v = d->GetFirstView())
                return v;
        }
    }
    return nullptr;
}

ProgressCallback CQuorvexApp::StartProgress(const QString& caption, const QString& text, int total,
                                            BOOL hideCancel) {
    // A second start before the end: the first window goes first, so that its owner gets its input back.
    EndProgress();
    QWidget* owner = m_pMainWnd ? m_pMainWnd->Widget() : nullptr;
    g_pProgressDialog = std::make_shared<CProgressDialog>(owner, caption, 0, 100, 1, hideCancel, TRUE);
    g_pProgressDialog->SetText(text);
    g_nProgressTotal = total;
    return &CQuorvexApp::UpdateProgress;
}

void CQuorvexApp::SetProgressText(const QString& text) {
    if (g_pProgressDialog)
        g_pProgressDialog->SetText(text);
}

void CQuorvexApp::EndProgress() {
    g_pProgressDialog.reset();
}

int CQuorvexApp::UpdateProgress(int done, int total) {
    if (total > 0)
        g_nProgressTotal = total;
    const std::shared_ptr<CProgressDialog> window = g_pProgressDialog;
    if (!window)
        return 0;
    if (g_nProgressTotal > 0) {
        // In 64 bits: done x 100 overflows an int from about 21 MB on.
        const qint64 percent = qint64(done) * 100 / g_nProgressTotal;
        window->SetPos(static_cast<int>(qBound<qint64>(qint64(0), percent, qint64(100))));
    }
    return window->CheckCancelled();
}

QString CQuorvexApp::GetAppDirectory() {
    if (!QCoreApplication::instance())
        return QString();
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/');
}

void CQuorvexApp::ShowFirstRunWelcome() {
    if (m_bWelcomeShown || !m_windows.welcome)
        return;
    if (Profile::GetInt(QStringLiteral("General"), QStringLiteral("FoundDevicesBefore"), 0) != 0)
        return;
    m_bWelcomeShown = true;
    // Gives the main window time to come up before the welcome covers it.
    QvSleep(3333);
    if (m_windows.welcome() == 3 && m_windows.scopeSelector)
        m_windows.scopeSelector(TRUE, nullptr, 1, 0);
}

void CQuorvexApp::PauseDisplayAutoRefresh() {
    if (g_bDisplayAutoRefresh) {
        g_bDisplayAutoRefresh = FALSE;
        // Lets a refresh already under way finish before the instrument is talked to.
        QvSleep(500);
    }
}

void CQuorvexApp::OnScopeFinder() {
    WaitCursor wait;
    PauseDisplayAutoRefresh();
    if (m_windows.scopeSelector)
        m_windows.scopeSelector(FALSE, nullptr, 1, 0);
}

void CQuorvexApp::OnAppAbout() {
    if (m_windows.about)
        m_windows.about();
}

void CQuorvexApp::OnFirmwareUpdateWizard() {
    // A display's refresh timer fires in the wizard's loop and in every progress window's event pump; its
    // screen-image requests must not reach an instrument being identified or flashed.
    PauseDisplayAutoRefresh();
    if (m_windows.firmwareWizard)
        m_windows.firmwareWizard(GetActiveDevice());
}

void CQuorvexApp::OnFirmwareUpdateFromFile() {
    // As for the wizard: no display may ask for a screen image while the flash is sent and polled.
    PauseDisplayAutoRefresh();
    if (m_windows.firmwareFromFile && m_windows.firmwareFromFile(GetActiveDevice()))
        OnFirmwareUpdateWizard();
}

void CQuorvexApp::OnUpdateFirmwareCommands(CommandState& state) {
    const bool plugged = state.m_nID == ID_FIRMWARE_UPDATE_WIZARD ? m_windows.firmwareWizard != nullptr
                                                                  : m_windows.firmwareFromFile != nullptr;
    state.Enable(plugged && GetActiveDevice()->ModelFamily == FAMILY_CLASSIC);
}
