// The program's main window for tests of its commands and the windows inside it: What's New counts as
// seen, an instrument as found before (no welcome) and the splash screen is off.
//
//   CQuorvexApp app;
//   CMainFrame* frame = CreateTestMainFrame(app);
//   ASSERT_TRUE(frame);
#pragma once

#include "framework/Profile.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"

// The main window of app, made and loaded; null when it could not be loaded.
inline CMainFrame* CreateTestMainFrame(CQuorvexApp& app) {
    Profile::WriteInt("General", "WhatsNew", 200);
    Profile::WriteInt("General", "FoundDevicesBefore", 1);
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    return frame->LoadFrame(IDR_MAINFRAME) ? frame : nullptr;
}
