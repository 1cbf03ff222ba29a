// SIGTERM and SIGINT close the main window as File > Exit does: the window's placement is stored and
// the window is gone; once the handler object goes, the handlers found before are back.
#include "framework/ui/QuitSignals.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "support/ScriptedPrompter.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the event loop until the window has gone or five seconds have passed.
bool ClosesSoon(QWidget& window) {
    QDeadlineTimer deadline(5000);
    while (window.isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !window.isVisible();
}

TEST(QuitSignals, TermAndIntCloseTheMainWindowAsExitDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TestProfile profile;
        ScriptedPrompter prompter;
        ScriptedDialogs dialogs;
        Profile::WriteInt("General", "WhatsNew", 200);
        Profile::WriteString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,40,30,840,630");
        CSplashWnd::EnableSplashScreen(FALSE);
        CQuorvexApp app;
        // The application deletes its main window when it goes.
        auto* frame = new CMainFrame;
        app.SetMainWnd(frame);
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        frame->show();
        frame->move(60, 70);
        frame->resize(500, 400);
        QCoreApplication::processEvents();

        // What was there before (here: ignore) comes back when the handlers go.
        struct sigaction ignore {
        }, before{}, after{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ASSERT_EQ(::sigaction(signal, &ignore, &before), 0);
        {
            QuitSignals quitSignals(app);
            ASSERT_TRUE(quitSignals.IsActive());
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(ClosesSoon(*frame));
        }
        ::sigaction(signal, &before, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN);
        EXPECT_EQ(Profile::GetString("Settings", "WindowPos"), "0,1,-1,-1,-1,-1,60,70,560,470");
        EXPECT_EQ(prompter.UnexpectedCount(), 0);
    }
}

} // namespace
