// Wiring the Qt windows into the application object.
#include "shell/ui/QuorvexUi.h"

#include "comm/ui/CommDialogs.h"
#include "firmware/ui/FirmwareWizardDialog.h"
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
#include "shell/ui/SharedDialogs.h"
#include "shell/ui/SplashWnd.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"
#include "shell/ui/TerminalOutputView.h"
#include "waveform/ui/TraceListDoc.h"
#include "waveform/ui/TraceListView.h"

void InstallQuorvexUi(CQuorvexApp& app) {
    InstallQtServices();
    static QtProgressHost progressWindows;
    ProgressWindowHost::Install(&progressWindows);
    InstallCommDialogs();
    InstallThreeButtonQuestion();

    app.m_windows.createMainFrame = []() -> MainWindow* { return new CMainFrame; };
    app.m_windows.enableSplashScreen = [](BOOL enable) { CSplashWnd::EnableSplashScreen(enable); };
    app.m_windows.welcome = [] {
        CWelcomeDialog welcome;
        return welcome.DoModal();
    };
    app.m_windows.about = [] {
        CAboutDialog about;
        about.DoModal();
    };
    // The wizard finds the active instrument in the device list itself, to keep it as the list shares it.
    app.m_windows.firmwareWizard = [](CDevice*) { RunFirmwareUpdateWizard(); };

    app.RegisterWindowKind(IDR_EXPLORER, [] {
        return MakeDocTemplate<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    });
    CTerminalChildFrm::SetOutputViewFactory(ViewFactoryFor<CTerminalOutputView>());
    app.RegisterWindowKind(IDR_TERMINAL, [] {
        return MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL);
    });
    app.RegisterWindowKind(IDR_TRACE_LIST, [] {
        return MakeDocTemplate<CTraceListDoc, CChildFrame, CTraceListView>(IDR_TRACE_LIST);
    });
}
