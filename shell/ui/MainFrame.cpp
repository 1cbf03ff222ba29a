// The main window.
#include "shell/ui/MainFrame.h"

#include "comm/Device.h"
#include "framework/DocTemplate.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/TextEditKeys.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/SplashWnd.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <QStatusBar>
#include <QToolBar>
#include <climits>

namespace {
// These texts are both compared with the templates' regFileTypeId string and passed to
// OpenDocumentOfType, so they must match the registered types exactly.
const QString kTerminalType = QStringLiteral("QVTerminal.Document");
const QString kDisplayType = QStringLiteral("QVDisplay.Document");
const QString kPanelListType = QStringLiteral("QVPanelList.Document");
const QString kTraceListType = QStringLiteral("QVTraceList.Document");
const QString kFileTreeType = QStringLiteral("QVFileTree.Document");

// Lets one update handler serve four commands. Another id gives an empty type.
QString TypeOfNewCommand(int id) {
    switch (id) {
    case ID_FILE_NEW_TERMINAL:
        return kTerminalType;
    case ID_FILE_NEW_DISPLAY:
        return kDisplayType;
    case ID_FILE_NEW_PANEL_LIST:
        return kPanelListType;
    case ID_FILE_NEW_TRACE_LIST:
        return kTraceListType;
    default:
        return QString();
    }
}

// A window placed where no screen shows it is brought back onto the nearest screen, as the window
// system does with a placement from another screen layout.
QRect KeptOnScreen(const QRect& r) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return r;
    for (QScreen* s : screens) {
        // Any overlap is enough: a window that shows only a corner on some screen stays where it
        // is.
        if (s->availableGeometry().intersects(r))
            return r;
    }
    // Moves the window to the top left of the primary screen's available area and keeps its size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(area.topLeft(), r.size());
}
} // namespace

CMainFrame::CMainFrame() {
    MainMenu::Register();
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));
    m_textEditKeys = std::make_unique<TextEditKeys>();

    // The four commands share one handler, which tells them apart by the id in the command state.
    for (int id : {ID_FILE_NEW_TERMINAL, ID_FILE_NEW_DISPLAY, ID_FILE_NEW_PANEL_LIST, ID_FILE_NEW_TRACE_LIST})
        MapUpdate(id, this, &CMainFrame::OnUpdateNewInstrumentWindow);
    MapUpdate(ID_FILE_NEW_MASS_STORAGE, this, &CMainFrame::OnUpdateNewMassStorage);
    MapUpdate(ID_FILE_NEW_FRONT_PANEL, this, &CMainFrame::OnUpdateNewFrontPanel);
    MapUpdate(ID_CONVERT_WAVEFORM, this, &CMainFrame::OnUpdateConversion);
    MapUpdate(ID_BATCH_CONVERT_WAVEFORM, this, &CMainFrame::OnUpdateConversion);
    MapUpdate(ID_SET_SCOPE_CLOCK, this, &CMainFrame::OnUpdateSetScopeClock);

    MapCommand(ID_FILE_NEW_TERMINAL, this, &CMainFrame::OnFileNewTerminal);
    MapCommand(ID_FILE_NEW_DISPLAY, this, &CMainFrame::OnFileNewDisplay);
    MapCommand(ID_FILE_NEW_PANEL_LIST, this, &CMainFrame::OnFileNewPanelList);
    MapCommand(ID_FILE_NEW_TRACE_LIST, this, &CMainFrame::OnFileNewTraceList);
    MapCommand(ID_FILE_NEW_MASS_STORAGE, this, &CMainFrame::OnFileNewMassStorage);
    MapCommand(ID_FILE_NEW_FRONT_PANEL, this, &CMainFrame::OnFileNewFrontPanel);
    MapCommand(ID_SET_SCOPE_CLOCK, this, &CMainFrame::OnSetScopeClock);
    MapCommand(ID_CONVERT_WAVEFORM, this, &CMainFrame::OnConvertWaveform);
    MapCommand(ID_BATCH_CONVERT_WAVEFORM, this, &CMainFrame::OnBatchConvertWaveform);
    MapCommand(ID_WHATS_NEW, this, &CMainFrame::OnWhatsNew);
    MapCommand(ID_AUTHORS, this, &CMainFrame::OnAuthors);
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP})
        MapCommand(id, this, &CMainFrame::OnHelp);
}

CMainFrame::~CMainFrame() = default;

// Builds the toolbar and the status pane first, then shows What's New if it is due, then restores
// the stored placement, and brings up the splash screen last. Only a missing toolbar makes it
// fail.
BOOL CMainFrame::OnCreate() {
    m_wndToolBar = AddCommandToolBar(QStringLiteral("Standard"),
                                     {ID_SCOPE_FINDER, 0, ID_FILE_NEW_TERMINAL, ID_FILE_NEW_DISPLAY,
                                      ID_FILE_NEW_PANEL_LIST, ID_FILE_NEW_TRACE_LIST, ID_FILE_NEW_FRONT_PANEL,
                                      ID_FILE_NEW_MASS_STORAGE, 0, ID_REFRESH, ID_EDIT_COPY});
    if (!m_wndToolBar)
        return FALSE;
    m_wndToolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    const QList<QPixmap> buttons = SplitBitmap(LoadBitmapResource(IDR_MAINFRAME), 16);
    int button = 0;
    // The cell number advances for commands only, so the two separators do not shift the pictures:
    // ID_SCOPE_FINDER takes cell 0 and ID_FILE_NEW_TERMINAL, after the separator, cell 1.
    for (QAction* a : m_wndToolBar->actions()) {
        if (!a->isSeparator() && button < buttons.size())
            a->setIcon(QIcon(buttons[button++]));
    }
    AddStatusPane(ID_INDICATOR_DEVICE, kDevicePaneWidth, LoadResString(ID_INDICATOR_DEVICE));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    DockControlBarLeftOf(m_wndToolBar, nullptr);

    // The dialog is modal, so the steps below wait until the user closes it, and it is marked as
    // seen only after that.
    if (IsWhatsNewDue()) {
        CWhatsNewDialog whatsNew(this);
        whatsNew.DoModal();
        MarkWhatsNewSeen();
    }
    if (auto* app = dynamic_cast<CQuorvexApp*>(Application::Current())) {
        const int tips = SoftKeyTipSetting();
        app->m_bSoftKeyTipEnabled = static_cast<uint8_t>(tips);
        app->m_bSoftKeyTipPending = static_cast<uint8_t>(tips);
    }
    // Without a stored placement the frame keeps the geometry it was created with.
    WindowPlacement placement;
    if (ReadWindowPlacement(placement))
        SetWindowPlacement(placement);
    CSplashWnd::ShowSplashScreen(this);
    return TRUE;
}

BOOL CMainFrame::OnClose() {
    // Read and stored before the base class handles the close, while the window still has its
    // state, and whatever the base class then answers.
    WindowPlacement placement = GetWindowPlacement();
    // showCmd holds one state only, and minimised is tested first. The flag records separately
    // that the window is maximised as well.
    placement.flags = isMaximized() ? unsigned(WPF_RESTORETOMAXIMIZED) : 0u;
    WriteWindowPlacement(placement);
    return MdiMainWindow::OnClose();
}

// ---- Placement ------------------------------------------------------------------------------------

BOOL CMainFrame::ReadWindowPlacement(WindowPlacement& placement) const {
    return ReadWindowPlacementProfile(placement);
}

void CMainFrame::WriteWindowPlacement(const WindowPlacement& placement) const {
    WriteWindowPlacementProfile(placement);
}

WindowPlacement CMainFrame::GetWindowPlacement() const {
    WindowPlacement w;
    w.showCmd = static_cast<unsigned>(isMinimized()   ? SW_SHOWMINIMIZED
                                      : isMaximized() ? SW_SHOWMAXIMIZED
                                                      : SW_SHOWNORMAL);
    // A maximised or minimised window reports the normal rectangle remembered earlier, so that it
    // can return to it. If none was ever remembered, the current one has to do.
    const QRect normal = w.showCmd == unsigned(SW_SHOWNORMAL) || !m_normalGeometry.isValid()
                             ? QRect(pos(), size())
                             : m_normalGeometry;
    w.left = normal.x();
    w.top = normal.y();
    // Right and bottom lie just past the window, unlike QRect::right(), which is one less: x 100
    // and width 800 give 900, and SetWindowPlacement gets 800 back from 900 - 100.
    w.right = normal.x() + normal.width();
    w.bottom = normal.y() + normal.height();
    return w;
}

void CMainFrame::SetWindowPlacement(const WindowPlacement& placement) {
    // The stored text may be damaged or edited by hand: an empty or inverted rectangle leaves the window
    // where it was created, and one more than twice as large as all screens together is cut to that (a
    // window of 40000 x 40000 pixels would take gigabytes).
    const qint64 width = qint64(placement.right) - placement.left;
    // Both differences are taken in 64 bits, because damaged values such as 2000000000 and
    // -2000000000 lie further apart than an int can hold.
    const qint64 height = qint64(placement.bottom) - placement.top;
    if (width > 0 && height > 0) {
        // Without a screen the only limit is the range of int. With two screens of 1920 x 1080
        // side by side, all of it available, the limit is 7680 x 2160, and a stored 40000 x 40000
        // is cut to that.
        QSize limit(int(qMin<qint64>(width, INT_MAX)), int(qMin<qint64>(height, INT_MAX)));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            limit = screen->availableVirtualGeometry().size() * 2;
        const QRect wanted(placement.left, placement.top, int(qMin<qint64>(width, limit.width())),
                           int(qMin<qint64>(height, limit.height())));
        const QRect r = KeptOnScreen(wanted);
        move(r.topLeft());
        resize(qMax(1, r.width()), qMax(1, r.height()));
        // Remembered directly, since Qt holds back the move and resize events of a hidden window,
        // and ShowWindow below may maximise it before they arrive.
        RememberNormalGeometry();
    }
    // Outside the test above, so the stored show state applies even when the rectangle was
    // rejected.
    ShowWindow(ShowCommandToApply(placement));
}

void CMainFrame::RememberNormalGeometry() {
    // A maximised, minimised or full-screen geometry must not replace the remembered one, or the
    // window would have no normal size to return to.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_normalGeometry = QRect(pos(), size());
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    MdiMainWindow::moveEvent(event);
    RememberNormalGeometry();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    MdiMainWindow::resizeEvent(event);
    RememberNormalGeometry();
}

// ---- Toolbars -------------------------------------------------------------------------------------

void CMainFrame::DockControlBarLeftOf(QToolBar* bar, QToolBar* neighbour) {
    if (!bar)
        return;
    // Without a neighbour, or with one that is not docked in this window, the bar goes to the top.
    Qt::ToolBarArea area = neighbour ? toolBarArea(neighbour) : Qt::TopToolBarArea;
    if (area == Qt::NoToolBarArea)
        area = Qt::TopToolBarArea;
    if (toolBarArea(bar) != Qt::NoToolBarArea)
        removeToolBar(bar);
    // Added to the end of the area's last row: the neighbour's row, right of what sits there already.
    addToolBar(area, bar);
    // Needed because removeToolBar hides the bar it takes out.
    bar->show();
}

void CMainFrame::DockBesideMainToolBar(QToolBar* bar) {
    DockControlBarLeftOf(bar, m_wndToolBar);
}

// ---- Soft keys ------------------------------------------------------------------------------------

void CMainFrame::OnAppMessage(int message, qintptr wParam, qintptr lParam) {
    // Passes the message on unchanged to the windows below the frame; other messages are ignored
    // here.
    if (message == WM_APP)
        SendMessageToDescendants(WM_APP, wParam, lParam);
}

// ---- Identification and enable rules --------------------------------------------------------------

CDevice& CMainFrame::ActiveDevice() const {
    // Needs an active device in the application. The reference is fetched anew at each call, so
    // callers should not keep it.
    return *theApp.GetActiveDevice();
}

void CMainFrame::IdentifyActiveDeviceOnce() {
    // m_pApp doubles as the mark that identification has been done. Update handlers call this
    // again and again, and without the mark each call would query the instrument. It works once
    // per frame, not once per device.
    if (m_pApp)
        return;
    // Set before Identify, so a call that arrives while Identify is still running returns at once.
    m_pApp = &theApp;
    m_pApp->GetActiveDevice()->Identify(0, 1.0f, 0);
}

// Lets a command be disabled when no template is registered for the window it would open.
bool CMainFrame::HasDocumentType(const QString& type) {
    for (const DocTemplate* t : theApp.DocTemplates()) {
        if (t->GetDocString(DocTemplate::regFileTypeId) == type)
            return true;
    }
    return false;
}

void CMainFrame::OnUpdateNewInstrumentWindow(CommandState& state) {
    IdentifyActiveDeviceOnce();
    state.Enable(CanOpenInstrumentWindow(ActiveDevice()) && HasDocumentType(TypeOfNewCommand(state.m_nID)));
}

void CMainFrame::OnUpdateNewMassStorage(CommandState& state) {
    IdentifyActiveDeviceOnce();
    state.Enable(CanOpenMassStorage(ActiveDevice()) && HasDocumentType(kFileTreeType));
}

void CMainFrame::OnUpdateNewFrontPanel(CommandState& state) {
    IdentifyActiveDeviceOnce();
    // The panel's document type is chosen only when the command runs, so this asks about the
    // command instead of a type.
    state.Enable(CanOpenFrontPanel(ActiveDevice()) && HasCommand(state.m_nID));
}

void CMainFrame::OnUpdateConversion(CommandState& state) {
    IdentifyActiveDeviceOnce();
    state.Enable(CanConvertWaveforms(ActiveDevice()) && HasCommand(state.m_nID));
}

void CMainFrame::OnUpdateSetScopeClock(CommandState& state) {
    // Does not identify the device first, unlike the other update handlers; OnSetScopeClock does
    // that when the command runs.
    state.Enable(CanSetScopeClock(ActiveDevice()));
}

// ---- Commands -------------------------------------------------------------------------------------

void CMainFrame::OpenWithRefreshSuspended(const QString& type) {
    WaitCursor wait;
    if (g_bDisplayAutoRefresh) {
        // The new window takes the focus from the display; its refresh must not start again meanwhile.
        g_bDisplayAutoRefresh = FALSE;
        g_bAutoRefreshSuspended = TRUE;
    }
    theApp.OpenDocumentOfType(type, TRUE);
    // Ends the suspension only; g_bDisplayAutoRefresh is not set again here.
    g_bAutoRefreshSuspended = FALSE;
}

void CMainFrame::OnFileNewTerminal() {
    OpenWithRefreshSuspended(kTerminalType);
}

void CMainFrame::OnFileNewDisplay() {
    // Passes TRUE like the other windows, unless several display windows are allowed. The refresh
    // flags stay as they are.
    theApp.OpenDocumentOfType(kDisplayType, !AllowMultipleDisplayWindows());
}

void CMainFrame::OnFileNewPanelList() {
    OpenWithRefreshSuspended(kPanelListType);
}

void CMainFrame::OnFileNewTraceList() {
    IdentifyActiveDeviceOnce();
    OpenWithRefreshSuspended(kTraceListType);
}

void CMainFrame::OnFileNewMassStorage() {
    CDevice& device = ActiveDevice();
    // Both bus checks return before OpenWithRefreshSuspended, so a refused command leaves the
    // display's refresh alone. A device without a valid bus is cleared before the message appears.
    if (device.GetDeviceBus() == BUS_INVALID) {
        device.DeviceClear(0);
        QvMessageBox(LoadResString(IDS_SCOPE_NOT_RESPONDING), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (device.GetDeviceBus() == BUS_RS232) {
        QvMessageBox(QStringLiteral(
                         "Sorry, but Mass Storage transfers cannot be done via RS232.\nUse GPIB or TCP/IP."),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    OpenWithRefreshSuspended(kFileTreeType);
}

void CMainFrame::OnFileNewFrontPanel() {
    // No wait cursor and the display's refresh flags untouched: a panel sits beside a refreshing display.
    IdentifyActiveDeviceOnce();
    CDevice& device = ActiveDevice();
    // Checked before the panel is chosen, because the choice depends on the family, model and
    // channel count of the device.
    if (device.Alive != 1) {
        device.DeviceClear(0);
        QvMessageBox(LoadResString(IDS_SCOPE_NOT_RESPONDING), MB_OK);
        return;
    }
    theApp.OpenDocumentOfType(ChooseFrontPanelType(device.ModelFamily, device.Model, device.Channels), TRUE);
}

void CMainFrame::OnSetScopeClock() {
    IdentifyActiveDeviceOnce();
    // The time is read after identification, so a slow reply does not make the clock setting late.
    SendClockCommand(ActiveDevice(), m_localTime());
}

void CMainFrame::OnWhatsNew() {
    // Opened from the menu, the dialog does not touch the seen mark that OnCreate sets.
    CWhatsNewDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnAuthors() {
    CAuthorsDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnHelp() {
    // The help pages, when installed, sit beside the program.
    const QString folder = theApp.GetAppDirectory();
    // The name is appended directly, so the folder has to end with a separator.
    const QString help = folder + QStringLiteral("Quorvex.html");
    // Tested from left to right: the page is opened only when the folder is known and the file
    // exists. A failure at any of the three steps gives the same message.
    if (folder.isEmpty() || !QFileInfo::exists(help) || !Shell::Instance().Open(help))
        QvMessageBox(QStringLiteral("Failed to launch help."), MB_OK | MB_ICONEXCLAMATION);
}
