// CMainFrame: the program's main window. It holds the windows of the program, the menu, the main toolbar
// and the status bar whose pane names the active instrument; it keeps its place on the screen between
// runs, shows What's New once and the splash screen at its creation, opens the windows of each kind,
// sets the instrument's clock, and passes soft-key presses on to every window.
//
// The first time one of its New commands is asked whether it is enabled (the toolbar's update at the
// first idle time after start-up), it identifies the active instrument, once, with a one-second time-out.
//
// Commands whose window kind is not built into the program stay disabled: a New command needs its kind's
// template, and New Front Panel and the waveform conversions need their command handlers in this class
// (the code of the front-panel choice and of the conversion dialogs maps them in the constructor; their
// enable rules are in place already).
#pragma once

#include "framework/ui/MdiMainWindow.h"
#include "shell/MainFrameRules.h"

#include <QDateTime>
#include <QRect>

#include <functional>
#include <memory>

class CDevice;
class CQuorvexApp;
class QToolBar;
class TextEditKeys;

class CMainFrame : public MdiMainWindow {
    Q_OBJECT
public:
    enum { kDevicePaneWidth = 170 };

    CMainFrame();
    ~CMainFrame() override;

    // The stored placement (Settings/WindowPos); FALSE unless all ten numbers were read.
    BOOL ReadWindowPlacement(WindowPlacement& placement) const;
    void WriteWindowPlacement(const WindowPlacement& placement) const;
    // Where the window is now: its show command and normal rectangle.
    WindowPlacement GetWindowPlacement() const;
    // Moves and sizes the window to the placement's normal rectangle (kept on a screen) and shows it with
    // the placement's show command (minimised comes back normal).
    void SetWindowPlacement(const WindowPlacement& placement);

    // Docks bar in the toolbar row of neighbour, to its right.
    void DockControlBarLeftOf(QToolBar* bar, QToolBar* neighbour);
    // Docks bar in the main toolbar's row: the windows' own toolbars sit there.
    void DockBesideMainToolBar(QToolBar* bar);
    QToolBar* MainToolBar() const { return m_wndToolBar; }

    // The soft-key relay: WM_APP goes on to every window inside this one.
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override;

    // The first identification of the active instrument; does nothing after the first call.
    void IdentifyActiveDeviceOnce();
    BOOL HasIdentified() const { return m_pApp != nullptr; }
    // New Front Panel: the panel of the active instrument's family, opened or brought forward; the display
    // view's auto-size command asks for it too.
    void OnFileNewFrontPanel();

    // Converts the waveform file source into the text file dest (no result; failures are told in message
    // boxes), with the waveform template beside the program. Defined with the conversion's dialogs.
    void ConvertWaveformFile(const QString& source, const QString& dest, BOOL timeColumn, char delimiter,
                             BOOL rawValues, BOOL header, const std::function<int(int, int)>& progress);

    // The PC's local time, for the clock command.
    std::function<QDateTime()> m_localTime = [] { return QDateTime::currentDateTime(); };

protected:
    BOOL OnCreate() override;
    // Stores the placement, then closes as the framework does.
    BOOL OnClose() override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CDevice& ActiveDevice() const;
    // True when a window kind with that document type is built into the program.
    static bool HasDocumentType(const QString& type);
    void RememberNormalGeometry();

    void OnUpdateNewInstrumentWindow(CommandState& state);
    void OnUpdateNewMassStorage(CommandState& state);
    void OnUpdateNewFrontPanel(CommandState& state);
    void OnUpdateConversion(CommandState& state);
    void OnUpdateSetScopeClock(CommandState& state);

    // The New commands that open a window while the display's auto-refresh waits.
    void OpenWithRefreshSuspended(const QString& type);
    void OnFileNewTerminal();
    void OnFileNewDisplay();
    void OnFileNewPanelList();
    void OnFileNewTraceList();
    void OnFileNewMassStorage();
    void OnSetScopeClock();
    // Tools: one waveform file, or a folder of them, to text (waveform/ui/ConvertWaveformCommands.cpp).
    void OnConvertWaveform();
    void OnBatchConvertWaveform();
    void OnWhatsNew();
    void OnAuthors();
    void OnHelp();

    // Set at the first identification (and the marker of it).
    CQuorvexApp* m_pApp = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    // The normal rectangle while the window is maximised or minimised.
    QRect m_normalGeometry;
    std::unique_ptr<TextEditKeys> m_textEditKeys;
};
