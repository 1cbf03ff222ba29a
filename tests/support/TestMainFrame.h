// The program's main window for a window test: made as at start-up, without What's New, the first-run
// welcome or the splash screen, and set as the application's main window. The application deletes it.
#pragma once

#include "framework/Profile.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"

inline CMainFrame* CreateTestMainFrame(CQuorvexApp& app) {
    Profile::WriteInt(QStringLiteral("General"), QStringLiteral("WhatsNew"), 200);
    Profile::WriteInt(QStringLiteral("General"), QStringLiteral("FoundDevicesBefore"), 1);
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    return frame->LoadFrame(IDR_MAINFRAME) ? frame : nullptr;
}
