// The program's start on its Qt windows: the main window the start-up makes, What's New and the welcome
// of a first start, its title and the pane that names the active instrument, filled at idle time; and Exit.
#include "framework/Clipboard.h"
#include "framework/Clock.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialogs.h"
#include "framework/FolderChooser.h"
#include "framework/Shell.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/DialogRunner.h"
#include "resources/ResourceIds.h"
#include "shell/ProgressDialog.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/QuorvexUi.h"
#include "shell/ui/SplashWnd.h"
#include "support/ScriptedPrompter.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

TEST(StartWindow, TheProgramStartsOnItsMainWindowWithTheDevicePane) {
    TestProfile profile;
    {
        CQuorvexApp app;
        InstallQuorvexUi(app);
        ScriptedPrompter prompter; // after the Qt services, so that no real message box can block
        ScriptedDialogs dialogs;
        FakeClock clock;
        dialogs.Answer(QDialog::Accepted); // What's New, at the main window's creation
        dialogs.Answer(4);                 // the welcome: "No, Search Later"
        app.SetCommandLine({"quorvex"});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(dialogs.Runs(), QStringList({"CWhatsNewDialog", "CWelcomeDialog"}));
        EXPECT_EQ(clock.TotalSlept(), 3333u);
        auto* main = dynamic_cast<CMainFrame*>(app.GetMainWnd());
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->MainToolBar());
        EXPECT_TRUE(CSplashWnd::Current());
        EXPECT_EQ(main->windowTitle(), "Quorvex - Terminal"); // the terminal opens at every normal start
        EXPECT_EQ(main->GetPaneText(ID_INDICATOR_DEVICE), "Velmar DSO");
        // The program's window kinds are all in, the 21 front panels among them.
        int panels = 0;
        for (const DocTemplate* t : app.DocTemplates())
            panels += t->GetDocString(DocTemplate::regFileTypeId).startsWith("QVFrontPanel");
        EXPECT_EQ(panels, 21);
        app.RunIdle();
        EXPECT_EQ(main->GetPaneText(ID_INDICATOR_DEVICE), "Unknown or no Device");
        EXPECT_TRUE(app.ExecuteCommand(ID_APP_EXIT));
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(app.GetMainWnd(), nullptr);
        EXPECT_TRUE(prompter.Prompts().isEmpty());
    }
    FileDialogs::Install(nullptr);
    FolderChooser::Install(nullptr);
    Shell::Install(nullptr);
    Clipboard::Install(nullptr);
    CursorService::Install(nullptr);
    ProgressWindowHost::Install(nullptr);
    FlushDeletes();
}
