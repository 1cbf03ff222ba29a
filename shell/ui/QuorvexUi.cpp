// Wiring the Qt windows into the application object.
#include "shell/ui/QuorvexUi.h"

#include "comm/ui/CommDialogs.h"
#include "framework/ui/QtServices.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/QtProgressWindow.h"
#include "shell/ui/StartMainWindow.h"

void InstallQuorvexUi(CQuorvexApp& app) {
    InstallQtServices(app);
    static QtProgressHost progressWindows;
    ProgressWindowHost::Install(&progressWindows);
    InstallCommDialogHooks();

    app.m_windows.createMainFrame = []() -> MainWindow* { return new StartMainWindow; };
}
