// Wiring the Qt windows into the application object.
#include "shell/ui/QuorvexUi.h"

#include "comm/ui/CommDialogs.h"
#include "display/ui/AnnotationDialog.h"
#include "display/ui/FrontPanels.h"
#include "display/ui/PostIt.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "firmware/ui/FirmwareWizardDialog.h"
#include "firmware/ui/UpdateScopeFirmwareDialog.h"
#include "framework/ui/QtServices.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/QuorvexDoc.h"
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/QtProgressWindow.h"
#include "shell/ui/QuorvexView.h"
#include "shell/ui/ScopeSelectorDialog.h"
#include "shell/ui/SharedDialogs.h"
#include "shell/ui/SplashWnd.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"
#include "shell/ui/TerminalOutputView.h"
#include "storage/ui/FileWindow.h"
#include "waveform/PanelListDoc.h"
#include "waveform/ui/PanelListView.h"
#include "waveform/ui/TraceListDoc.h"
#include "waveform/ui/TraceListView.h"

// Connects the application object to the Qt windows. It installs the shared services and dialog
// hosts first, then fills app.m_windows with callbacks and registers a template factory for the
// window kinds. The main frame, the dialogs and the templates are made inside these lambdas, so
// only when one is called. The lambdas capture nothing and reach the application through theApp
// where they need it.
void InstallQuorvexUi(CQuorvexApp& app) {
    InstallQtServices();
    // Install receives only the address, so the host is static to outlive this function.
    static QtProgressHost progressWindows;
    ProgressWindowHost::Install(&progressWindows);
    InstallCommDialogs();
    InstallThreeButtonQuestion();
    InstallNoteChoosers();

    app.m_windows.createMainFrame = []() -> MainWindow* { return new CMainFrame; };
    app.m_windows.enableSplashScreen = [](BOOL enable) { CSplashWnd::EnableSplashScreen(enable); };
    app.m_windows.welcome = [] {
        CWelcomeDialog welcome;
        return welcome.DoModal();
    };
    // The dialog's parent is the given one, else the main window's widget, else none while there
    // is no main window. Both option numbers are narrowed to eight bits, so they must lie in 0 to
    // 255; 256 would arrive as 0.
    app.m_windows.scopeSelector = [](BOOL autoSearch, QWidget* parent, int networkDialogOption,
                                     int imageVariant) {
        MainWindow* main = theApp.GetMainWnd();
        CScopeSelectorDialog selector(&theApp.m_DeviceList, autoSearch,
                                      parent ? parent
                                      : main ? main->Widget()
                                             : nullptr,
                                      static_cast<uint8_t>(networkDialogOption),
                                      static_cast<uint8_t>(imageVariant));
        // DoModal returns once the dialog is closed, so the active device read below is the one in
        // force after the choice.
        selector.DoModal();
        // The status bar names the instrument chosen.
        if (main)
            main->SetPaneText(ID_INDICATOR_DEVICE, CQuorvexApp::DevicePaneText(theApp.GetActiveDevice()));
    };
    app.m_windows.about = [] {
        CAboutDialog about;
        about.DoModal();
    };
    // The wizard finds the active instrument in the device list itself, to keep it as the list shares it.
    // The idle processing brings the note moved last to the top once.
    app.m_windows.raiseMovedNote = [] { RaiseMovedPostIt(); };
    app.m_windows.firmwareWizard = [](CDevice*) { RunFirmwareUpdateWizard(); };
    app.m_windows.firmwareFromFile = [](CDevice* device) { return RunUpdateScopeFirmwareDialog(device); };

    // The panel list registers its own menu before its template is made. The menus of the
    // explorer, the display and the terminal come from MainMenu::Register instead.
    app.RegisterWindowKind(IDR_PANEL_LIST, [] {
        CPanelListView::RegisterMenu();
        return MakeDocTemplate<CPanelListDoc, CChildFrame, CPanelListView>(IDR_PANEL_LIST);
    });
    app.RegisterWindowKind(IDR_EXPLORER, [] {
        return MakeDocTemplate<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    });
    // The program's composition: the one place in shell/ that names windows of the areas to its right.
    app.RegisterWindowKind(IDR_DISPLAY, [] {
        return MakeDocTemplate<CScopeDisplayDoc, CChildFrame, CScopeDisplayView>(IDR_DISPLAY);
    });
    // The terminal's template below names only the input view. The frame gets its output view
    // through this factory, which must be set before a terminal window is created.
    CTerminalChildFrm::SetOutputViewFactory(ViewFactoryFor<CTerminalOutputView>());
    RegisterFileWindow(app);
    app.RegisterWindowKind(IDR_TERMINAL, [] {
        return MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL);
    });
    RegisterFrontPanelKinds(app);
    app.RegisterWindowKind(IDR_TRACE_LIST, [] {
        return MakeDocTemplate<CTraceListDoc, CChildFrame, CTraceListView>(IDR_TRACE_LIST);
    });
}
