// Quorvex: the program.
#include "framework/ui/QuitSignals.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/QuorvexUi.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    // The command line as it was given, before the toolkit takes its own switches out of it.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);

    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationName(QStringLiteral("Quorvex"));

    CQuorvexApp app;
    app.SetCommandLine(words);
    InstallQuorvexUi(app);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    // From here on, kill and Ctrl+C close the main window as File > Exit does.
    QuitSignals quitSignals(app);
    return app.Run();
}
