// The mass-storage window's file list with a directory of 10,000 files from the simulated instrument:
// seconds to read and show it, and seconds to sort it by each column, for both dialects.
#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "storage/ScopeDisk.h"
#include "storage/ui/FileList.h"
#include "storage/ui/FileTreeView.h"
#include "tests/support/TestMainFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Also the exact row count Run demands of the list, so a missing or extra row fails the benchmark.
// MakeFiles relies on it sharing no factor with 7919: the numbers it computes are then a
// permutation of 0 to 9999 and no two files share a name.
constexpr int ENTRIES = 10000;

void MakeFiles(const QString& folder, bool shortNames) {
    QDir().mkpath(folder);
    for (int i = 0; i < ENTRIES; ++i) {
        // Names, sizes and types in an order that no column already has.
        const int k = (i * 7919) % ENTRIES;
        static const char* const kExtensions[] = {"TRC", "TXT", "PNL", "BMP", "MSK"};
        // For i = 1, k is 7919, giving F0007919.TXT or "capture 7919 of the long run.TXT"; for i =
        // 2, k wraps to 5838 and the extension is PNL.
        const QString name =
            shortNames ? QStringLiteral("F%1.%2").arg(k, 7, 10, QLatin1Char('0')).arg(kExtensions[i % 5])
                       : QStringLiteral("capture %1 of the long run.%2").arg(k).arg(kExtensions[i % 5]);
        QFile file(folder + QLatin1Char('/') + name);
        // Sizes run from 0 to 4999 bytes and each occurs twice, so the size sort meets ties and
        // two files are empty. A file that cannot be opened is skipped here and shows up later as
        // a wrong row count.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray((i * 31) % 5000, 'x'));
    }
}

// Returns 0 on success and 1 at the first failed step. driveLetters has to pick the simulator's
// personality, the folder, the name style and the device's model family together, since both ends
// must speak the same dialect. The locals are destroyed in reverse order, so the application goes
// before the simulator and the simulator before its media folder.
int Run(const char* dialect, bool driveLetters) {
    QTemporaryDir media;
    SimInstance sim;
    sim.Transcript().KeepInMemory(false);
    sim.Instrument().Update([&](SimState& s) {
        if (driveLetters)
            ApplySimPersonality("kivo", s);
        else
            s.options = "MC0";
        SetUpSimStorage(s.storage, media.path(), false);
    });
    MakeFiles(driveLetters ? media.filePath("C/MANY") : media.filePath("CARD/VELMAR_1.DIR"), !driveLetters);
    if (!sim.Start()) {
        std::fprintf(stderr, "file_list: the simulated instrument did not start\n");
        return 1;
    }
    CQuorvexApp app;
    CMainFrame* frame = MakeTestMainFrame(app);
    if (!frame)
        return 1;
    auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
    device->ModelFamily = driveLetters ? FAMILY_KIVO : FAMILY_CLASSIC;
    app.m_DeviceList.Add(device);
    app.m_DeviceList.SetActiveIndex(0);
    auto* t = MakeDocTemplate<CFileTreeDoc, CFileChildFrm, CFileTreeView>(IDR_MASS_STORAGE);
    app.AddDocTemplate(t);
    Document* doc = t->OpenDocumentFile(QString(), TRUE);
    if (!doc)
        return 1;
    CFileTreeView* tree = nullptr;
    CFileList* list = nullptr;
    for (View* v : doc->Views()) {
        if (auto* found = dynamic_cast<CFileTreeView*>(v))
            tree = found;
        if (auto* found = dynamic_cast<CFileList*>(v))
            list = found;
    }
    if (!tree || !list)
        return 1;
    frame->show();
    // The drive is selected before the folder is looked up, as MANY can only be found once the
    // tree holds an item for it. A failed search yields null, which the check on the current item
    // below catches. The classic dialect takes whatever item the tree has current after opening.
    if (driveLetters) {
        tree->setCurrentItem(
            tree->findItems(QStringLiteral("SYSTEM (C:)"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        tree->setCurrentItem(
            tree->findItems(QStringLiteral("MANY"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    }
    QTreeWidgetItem* shown = tree->currentItem();
    if (!shown) {
        std::fprintf(stderr, "file_list: the directory is not in the tree\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    list->ShowDirectory(shown->parent()->text(0), tree->CurrentDir, shown);
    // Runs the pending layout and paint events inside the timed span, so the figure covers showing
    // the rows as well as reading them.
    QCoreApplication::processEvents();
    const double fill = timer.nsecsElapsed() / 1e9;
    if (list->topLevelItemCount() != ENTRIES) {
        std::fprintf(stderr, "file_list: %d rows instead of %d\n", list->topLevelItemCount(), ENTRIES);
        return 1;
    }
    std::printf("%-13s read and show %d files: %7.3f s\n", dialect, ENTRIES, fill);
    const char* const kColumns[] = {"Name", "Size", "Type", "Date"};
    // The indexes follow the order of kColumns. Each column is clicked once, and each sort starts
    // from the order the previous one left.
    for (int column = 0; column < 4; ++column) {
        timer.restart();
        list->OnColumnClick(column);
        QCoreApplication::processEvents();
        std::printf("%-13s sort by %-4s:            %7.3f s\n", dialect, kColumns[column],
                    timer.nsecsElapsed() / 1e9);
    }
    app.CloseAllDocuments();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A profile of its own, never the user's; windows off screen unless asked for.
    QTemporaryDir profileDir;
    Profile::UseFile(profileDir.filePath(QStringLiteral("Quorvex.ini")));
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (const int failed = Run("classic", false))
        return failed;
    return Run("drive-letter", true);
}
