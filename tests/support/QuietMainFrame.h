// The main frame for window tests and benchmarks: the first start and What's New already behind the
// profile, no splash screen, the frame loaded as the application's main window and its one
// identification of the active device done (so that it does not start at the first idle moment).
//
//   CMainFrame* frame = StartQuietMainFrame(app);   // null when the frame could not be loaded
#pragma once

#include "framework/Profile.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"

inline CMainFrame* StartQuietMainFrame(CQuorvexApp& app) {
    Profile::WriteInt("General", "WhatsNew", 200);
    Profile::WriteInt("General", "FoundDevicesBefore", 1);
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return nullptr;
    frame->IdentifyActiveDeviceOnce();
    return frame;
}
