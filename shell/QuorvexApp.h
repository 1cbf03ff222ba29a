// CQuorvexApp: the program's application object. It runs the start-up, registers the templates of every
// window kind, and offers what all windows share: the active instrument, a check that it answers,
// opening or activating a window by its document type, the progress service of long transfers and the
// program's folder. It fills the status-bar pane that names the active instrument, carries the flags the
// display and front-panel windows share, and handles the application's own commands.
//
// Exactly one exists while the program runs; every part reaches it as theApp.
//
// The windows of other parts (main frame, welcome, scope selector, About, firmware dialogs, the window
// kinds' templates) are plugged in by the user-interface layer through m_windows and RegisterWindowKind,
// so that this object and its tests need no widgets.
#pragma once

#include "comm/Device.h"
#include "comm/DeviceList.h"
#include "framework/Application.h"
#include "framework/AutomationServer.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

class CScopeDisplayView;
class QWidget;

class CQuorvexApp : public Application {
public:
    CQuorvexApp();
    ~CQuorvexApp() override;

    // The one in use; it must exist.
    static CQuorvexApp& Get();

    BOOL InitInstance() override;
    BOOL OnIdle(long count) override;

    // The active instrument; never null. With no instrument chosen it is one inert device of bus kind 0,
    // the same on every call, whose operations fail without any I/O.
    CDevice* GetActiveDevice();
    // Whether the active instrument answers; tells the user when it does not.
    BOOL CheckDeviceResponds();
    static BOOL CheckDeviceResponds(CDevice* device);
    // Brings the first window of that document type to the front (with activate), or opens a new one.
    void OpenDocumentOfType(const QString& type, BOOL activate);
    // A progress window over the main window for a transfer of total units; the callback it answers
    // moves the bar and reports Cancel. One at a time: a second start ends the first.
    ProgressCallback StartProgress(const QString& caption, const QString& text, int total, BOOL hideCancel);
    void SetProgressText(const QString& text);
    void EndProgress();
    // The folder of the running program, with a trailing separator; empty when it cannot be told.
    QString GetAppDirectory();
    // Once per run, while no instrument was ever found: a pause, the welcome, and on its "search now"
    // the scope selector with its search started.
    void ShowFirstRunWelcome();

    // The progress callback StartProgress answers: a total above 0 replaces the remembered one; the bar
    // goes to done as a percentage of it (0 to 100); nonzero when the user pressed Cancel.
    static int UpdateProgress(int done, int total);
    // The status-bar pane's text for a device.
    static QString DevicePaneText(CDevice* device);

    // Window kinds: a kind's template is made at start-up, in the program's order of kinds, when its
    // maker is registered (by the user-interface layer, before InitInstance).
    void RegisterWindowKind(int resourceId, std::function<DocTemplate*()> make);
    // The order in which the kinds' templates are registered.
    static const QList<int>& TemplateOrder();

    // The windows of the other parts.
    struct Windows {
        std::function<MainWindow*()> createMainFrame;
        std::function<void(BOOL enable)> enableSplashScreen;
        // The welcome dialog's answer: 3 "OK, Search Now", 4 "No, Search Later".
        std::function<int()> welcome;
        std::function<void(BOOL autoSearch, QWidget* parent, int networkDialogOption, int imageVariant)>
            scopeSelector;
        std::function<void()> about;
        std::function<void(CDevice* device)> firmwareWizard;
        // Runs the local flash-file dialog; TRUE when the user asked for the wizard instead.
        std::function<BOOL(CDevice* device)> firmwareFromFile;
        // Raises a note of the display image that was just dragged, once the drag is over.
        std::function<void()> raiseMovedNote;
    } m_windows;

    // The show command of the main window's first showing.
    int m_nCmdShow = SW_SHOW;

    int m_bSecret = 0;
    // 1 while any front-panel view exists: the views count themselves in and out, so closing one of two
    // panels leaves it set.
    uint8_t m_bFrontPanelOpen = 0;
    void FrontPanelViewCreated() { m_bFrontPanelOpen = ++m_nFrontPanelViews > 0 ? 1 : 0; }
    void FrontPanelViewDestroyed() { m_bFrontPanelOpen = --m_nFrontPanelViews > 0 ? 1 : 0; }
    Qt::CursorShape m_hHandCursor = Qt::ArrowCursor;
    uint8_t m_bOfferPanelAlignment = 1;
    uint8_t m_bSoftKeyTipEnabled = 1;
    uint8_t m_bSoftKeyTipPending = 1;
    // The display view that registered itself last; null once that view is gone.
    ViewRef<CScopeDisplayView> m_pDisplayView;
    // The known instruments and the active one. Declared before the automation server so that it goes
    // last at exit, saving itself to the profile.
    CDeviceList m_DeviceList{1, 0, 0};
    AutomationServer m_OleTemplateServer;

protected:
    void OnScopeFinder();
    void OnAppAbout();
    void OnFirmwareUpdateWizard();
    void OnFirmwareUpdateFromFile();
    void OnUpdateFirmwareCommands(CommandState& state);

private:
    // Stops the display windows' auto-refresh, giving one under way time to finish.
    void PauseDisplayAutoRefresh();
    void AddDocTemplates();
    // The view to size beside a new front panel: the registered one, or that of the open display.
    View* DisplayViewToAlign() const;

    QMap<int, std::function<DocTemplate*()>> m_kinds;
    int m_nFrontPanelViews = 0;
    bool m_bWelcomeShown = false;
};

// The application object, as every part of the program names it.
#define theApp (CQuorvexApp::Get())
