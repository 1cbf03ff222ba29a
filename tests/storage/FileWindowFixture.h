// The mass-storage window on the main frame against the simulated instrument, as the window tests
// share it: the instrument in either dialect with the standard media and files, the window, and the
// helpers that read what the tree and the list show and what the instrument received.
#pragma once

#include "QtPrinters.h"

#include "comm/NetworkDevice.h"
#include "framework/AppPaths.h"
#include "framework/Clock.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/FakeProgressHost.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SharedDialogs.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "storage/ScopeDisk.h"
#include "storage/ui/ConfirmFileReplaceDialog.h"
#include "storage/ui/FileList.h"
#include "storage/ui/FileTreeView.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

// The item texts of a tree, one line per item, indented by depth, with the item's image.
inline QStringList Outline(const QTreeWidgetItem* item, int depth = 0) {
    // Two spaces per level: a directory under a medium is at depth 2 and gets four, as in "
    // VELMAR_1.DIR [7]". Showing the image number lets one comparison cover both the structure and
    // the icons.
    QStringList lines{QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QStringLiteral(" [") +
                      QString::number(item->data(0, kItemImageRole).toInt()) + QLatin1Char(']')};
    for (int i = 0; i < item->childCount(); ++i)
        lines << Outline(item->child(i), depth + 1);
    return lines;
}

// Reads the top-level rows in the order shown, so the result also tells how the list is sorted.
inline QStringList Column(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(column);
    return texts;
}

// Searches the first column at all depths and gives null when nothing matches. A text that occurs
// more than once, such as VELMAR_1.DIR under each classic medium, yields just one of its items;
// tests that need a certain one go through the medium's child(0).
inline QTreeWidgetItem* Find(QTreeWidget& tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// A test calls StartInstrument, then OpenWindow. Extra media files belong between the two, after
// the standard media are laid out and before the window reads them. Members are destroyed in
// reverse order, so the application goes before the simulator and the scripted services, and the
// temporary folder goes last.
class FileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the main frame is built, so that code reading the variable during start-up
        // already finds the temporary folder.
        qputenv("QUORVEX_DATA_DIR", m_dir.filePath("data").toLocal8Bit());
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        frame->show();
    }
    void TearDown() override {
        // Documents are closed and pending deletions carried out before the counts are checked, so
        // a dialog or message raised while closing is counted too. The variable is unset after
        // that.
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
        qunsetenv("QUORVEX_DATA_DIR");
    }

    // The instrument in the dialect asked for, with the standard media and files, then the window.
    void StartInstrument(bool driveLetters, const QByteArray& options = "MC0,FD0,HD0,VD0") {
        // The options argument counts for the classic dialect alone; with drive letters the "kivo"
        // personality is applied and the argument is not used.
        sim.Instrument().Update([&](SimState& s) {
            if (driveLetters)
                ApplySimPersonality("kivo", s);
            else
                s.options = options;
            SetUpSimStorage(s.storage, m_dir.filePath("media"));
        });
        // The server has to run before its address is handed to the device.
        ASSERT_TRUE(sim.Start());
        auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        device->ModelFamily = driveLetters ? FAMILY_KIVO : FAMILY_CLASSIC;
        device->Model = driveLetters ? QStringLiteral("BR640") : QStringLiteral("R8434");
        device->IsMassStorageCapable = 1;
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
    }
    void OpenWindow() {
        auto* t = MakeDocTemplate<CFileTreeDoc, CFileChildFrm, CFileTreeView>(IDR_MASS_STORAGE);
        app.AddDocTemplate(t);
        // Opening the document also builds the tree. Answers to messages that can appear then must
        // be queued, and a FakeHost created, before OpenWindow is called.
        doc = t->OpenDocumentFile(QString(), TRUE);
        ASSERT_TRUE(doc);
        for (View* v : doc->Views()) {
            if (auto* t = dynamic_cast<CFileTreeView*>(v))
                tree = t;
            if (auto* l = dynamic_cast<CFileList*>(v))
                list = l;
        }
        ASSERT_TRUE(tree && list);
        // A document without a frame leaves child null, and the resize is skipped.
        child = dynamic_cast<QWidget*>(doc->Frames().value(0));
        if (child)
            child->resize(760, 380);
        QCoreApplication::processEvents();
    }
    // What the instrument has received since the last call (a query answered first, so that all of it
    // is in), without that query.
    QStringList TakeCommands() {
        CNetworkDevice probe(BUS_NET, sim.Address(), QString());
        EXPECT_TRUE(probe.WriteString("*OPC?"));
        // Room for 31 characters and the terminating zero.
        char reply[32] = {};
        EXPECT_TRUE(probe.ReadString(reply, 31));
        QStringList commands = sim.Transcript().Commands();
        // The last entry is the probe's own *OPC?.
        if (!commands.isEmpty())
            commands.removeLast();
        sim.Transcript().Clear();
        return commands;
    }
    // Matches the beginning only, so "DIR? DISK," does not count the "CHDR OFF;DIR? DISK," queries
    // of a drive rebuild.
    int Count(const QStringList& commands, const QString& start) {
        return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                              [&](const QString& c) { return c.startsWith(start); }));
    }
    // Changing the current item runs the tree's selection handling, which sends commands and fills
    // the list. A failed ASSERT leaves this helper but not the calling test.
    void Select(const QString& text) {
        QTreeWidgetItem* item = Find(*tree, text);
        ASSERT_TRUE(item) << text.toStdString();
        tree->setCurrentItem(item);
    }
    // Sets the state of every row. A name that is not in the list is passed over silently, so a
    // wrong name results in no selection.
    void SelectRows(const QStringList& names) {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(names.contains(list->topLevelItem(i)->text(0)));
    }
    // The folder behind the simulated media, for placing and checking files without going through
    // the instrument.
    QString Media(const QString& relative) const { return m_dir.filePath("media/" + relative); }
    QStringList Recorded() {
        // Called for its probe, which makes sure that earlier commands have been handled. It also
        // empties the transcript, while the recorded list keeps growing over the whole test.
        TakeCommands();
        QStringList recorded;
        for (const QByteArray& r : sim.Instrument().State().storage.recorded)
            recorded << QString::fromLatin1(r);
        return recorded;
    }

    QTemporaryDir m_dir;
    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeClock clock;
    SimInstance sim;
    CQuorvexApp app;
    // These pointers are not owned here. The frame is set by SetUp and the rest by OpenWindow.
    CMainFrame* frame = nullptr;
    Document* doc = nullptr;
    CFileTreeView* tree = nullptr;
    CFileList* list = nullptr;
    QWidget* child = nullptr;
};
