// The program's main frame for a window test: made on the test's profile as a start with nothing to show
// first (What's New seen, an instrument found before, no splash screen), loaded, and past its first
// identification (of no instrument yet: nothing is sent), so that the windows a test opens inside it
// talk to the instrument the test makes active.
//
//   frame = MakeTestMainFrame(app);
//   ASSERT_TRUE(frame);
#pragma once

#include "framework/Profile.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"

// The frame, the application's main window; null when it could not be loaded.
inline CMainFrame* MakeTestMainFrame(CQuorvexApp& app) {
    Profile::WriteInt(QStringLiteral("General"), QStringLiteral("WhatsNew"), 200);
    Profile::WriteInt(QStringLiteral("General"), QStringLiteral("FoundDevicesBefore"), 1);
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return nullptr;
    frame->IdentifyActiveDeviceOnce();
    return frame;
}
