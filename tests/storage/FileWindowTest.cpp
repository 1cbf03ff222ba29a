// The mass-storage window on the main frame against the simulated instrument, in both dialects: the
// rebuild with its exact commands and progress, selection changes, refreshes, sorting, the file and
// directory commands, View/Open in each of its ways, the device going away, and pictures.
#include "FileWindowFixture.h"

#include "QtPrinters.h"
#include "QtTestSupport.h"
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
#include "shell/ui/Pictures.h"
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

namespace {

// Compares the complete command sequence of a classic rebuild, so a command that is added, dropped
// or moved fails the test. The options name three media; the directory file of the last one, the
// virtual disk, ends up selected and listed.
TEST_F(FileWindowTest, ClassicRebuildShowsTheMediaOfTheOptionsAndListsTheLastDirectoryFile) {
    StartInstrument(false, "MC0,HD0,VD0");
    // Must exist before the window opens, because the rebuild reports its progress during
    // OpenWindow.
    FakeHost progress;
    OpenWindow();
    EXPECT_EQ(Outline(tree->topLevelItem(0)),
              (QStringList{"My DSO: [20]", "  Hard Disk [33]", "    VELMAR_1.DIR [7]", "  Memory Card [31]",
                           "    VELMAR_1.DIR [7]", "  Virtual Disk [34]", "    VELMAR_1.DIR [7]"}));
    EXPECT_EQ(progress.caption, "Retrieving remote media information: VELMAR_1.DIR");
    const QStringList commands = TakeCommands();
    // Each present medium is polled and its root read; then the last directory file is entered and
    // listed once.
    QStringList expected = {"*opt?", "$$OP_PRESENT? HW"};
    for (const char* medium : {"CARD", "HDD", "VDISK"}) {
        const QString m = QString::fromLatin1(medium);
        // The card is polled with a shorter name of its own, FCRD?, while the others put F before
        // the medium: FHDD? and FVDISK?.
        const QString poll = m == "CARD" ? "FCRD?" : "F" + m + "?";
        expected << "*OPC?"
                 << "CHDR?"
                 << "CHDR OFF"
                 << "DIRECTORY DISK," + m + ",ACTION,SWITCH,'\\'" << poll << "DIR? DISK," + m + ",'\\'"
                 << "CHDR OFF";
    }
    // The directory is first entered by its full path from the root, then again by its bare name
    // for the listing, with a fresh poll of the medium in between.
    expected << "DIRECTORY DISK,VDISK,ACTION,SWITCH,'\\VELMAR_1.DIR\\'"
             << "*OPC?"
             << "CHDR?"
             << "CHDR OFF"
             << "DIRECTORY DISK,VDISK,ACTION,SWITCH,'VELMAR_1.DIR'"
             << "FVDISK?"
             << "DIR? DISK,VDISK,'VELMAR_1.DIR'"
             << "CHDR OFF";
    EXPECT_EQ(commands, expected) << commands.join('\n').toStdString();
    EXPECT_EQ(tree->currentItem()->text(0), "VELMAR_1.DIR");
    EXPECT_EQ(tree->CurrentDiskName, "Virtual Disk");
    EXPECT_EQ(tree->CurrentDir, "\\VELMAR_1.DIR\\");
    EXPECT_EQ(doc->GetTitle(), "DSO Mass Storage"); // no running number
    // The window title follows the selection through a timer. The wait lets it fire, after which
    // TitleTimer is back at 0.
    QTest::qWait(300);
    EXPECT_EQ(child->windowTitle(), "DSO Mass Storage - Virtual Disk:\\VELMAR_1.DIR\\");
    EXPECT_EQ(tree->TitleTimer, 0);

    // Focus on the window stops the display windows' auto-refresh.
    g_bDisplayAutoRefresh = TRUE;
    frame->activateWindow();
    list->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(g_bDisplayAutoRefresh, FALSE);
}

// Two drives are added before the window opens: F with a network label and G with a label that has
// parentheses of its own. The rebuild asks about all 26 letters but shows just the four drives
// that exist.
TEST_F(FileWindowTest, DriveRebuildShowsEveryReportedDriveAndStepsForEveryLetter) {
    StartInstrument(true);
    sim.Instrument().Update([&](SimState& s) {
        SimMedium share;
        share.folder = Media("F");
        QDir().mkpath(share.folder);
        share.typeWord = "Remote";
        // The network path is turned round for display: \\srv\data appears as "data on srv (F:)".
        share.label = "\\\\srv\\data";
        s.storage.drives.insert('F', share);
        SimMedium label;
        label.folder = Media("G");
        QDir().mkpath(label.folder);
        label.label = "Data (old)";
        s.storage.drives.insert('G', label);
    });
    FakeHost progress;
    std::vector<int> positions;
    // Keeps every position reported, so that the steps can be counted and not just the last one
    // seen.
    progress.atPos = [&](int pos) { positions.push_back(pos); };
    OpenWindow();
    EXPECT_EQ(Outline(tree->topLevelItem(0)),
              (QStringList{"My DSO: [20]", "  SYSTEM (C:) [45]", "  PROBE (D:) [44]",
                           "  data on srv (F:) [46]", "  Data (old) (G:) [45]"}));
    // The rebuild's window: one step per letter, drive or not (its range is 0 to 26).
    EXPECT_EQ(progress.range, qMakePair(0, 26));
    EXPECT_EQ(progress.created, 1);
    EXPECT_EQ(positions.size(), 28u); // the start, the first position, then one step per letter
    const QStringList commands = TakeCommands();
    // One query for each letter from A to Z, whether there is a drive or not.
    EXPECT_EQ(Count(commands, "CHDR OFF;DIR? DISK,"), 26) << commands.join('\n').toStdString();
    EXPECT_EQ(commands.mid(0, 3), (QStringList{"*opt?", "$$OP_PRESENT? HW", "CHDR OFF;DIR? DISK,A,INFOS"}));
    // C, D, F and G in letter order, which makes G the entry at index 3.
    EXPECT_EQ(tree->Disks.size(), 4u);
    EXPECT_EQ(tree->Disks[3]->DriveLetter, 'G');
    // Nothing is selected after a drive-letter rebuild: the list is empty and no title timer runs.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(tree->TitleTimer, 0);

    // The path of a drive comes from its medium, not from the first "(" of its label.
    QString path;
    ASSERT_TRUE(tree->GetItemPath(Find(*tree, "Data (old) (G:)"), path));
    EXPECT_EQ(path, "G:\\");
}

TEST_F(FileWindowTest, SelectingADriveAndADirectoryListsEachOnceAndFollowsOnTheInstrument) {
    StartInstrument(true);
    OpenWindow();
    // Throws away the commands of the opening, so the counts below belong to the selections.
    TakeCommands();
    Select("SYSTEM (C:)");
    EXPECT_EQ(Outline(Find(*tree, "SYSTEM (C:)")), (QStringList{"SYSTEM (C:) [45]", "  DATA [7]"}));
    QStringList commands = TakeCommands();
    EXPECT_EQ(Count(commands, "DIR? DISK,C"), 2) << commands.join('\n').toStdString(); // directories, files
    // An empty listing is shown as two rows of text in the name column.
    EXPECT_EQ(Column(*list, 0), (QStringList{"No files, or", "media not inserted."}));

    Select("DATA");
    commands = TakeCommands();
    EXPECT_TRUE(commands.contains("DIRECTORY DISK,C,ACTION,SWITCH,'\\DATA\\'"))
        << commands.join('\n').toStdString();
    // Again one query for directories and one for files; selecting must not list the same
    // directory twice.
    EXPECT_EQ(Count(commands, "DIR? DISK,C"), 2) << commands.join('\n').toStdString();
    EXPECT_EQ(tree->CurrentDir, "\\DATA\\");
    EXPECT_EQ(Column(*list, 0), QStringList{"REPORT.TXT"});
    EXPECT_EQ(Column(*list, 1), QStringList{"1'234"});
    EXPECT_EQ(Column(*list, 2), QStringList{"ASCII text"});
    EXPECT_EQ(list->topLevelItem(0)->data(0, kRowImageRole).toInt(), 22);
    EXPECT_EQ(list->EntryCount, 1);
    EXPECT_EQ(child->windowTitle(), "DSO Mass Storage - C:\\DATA\\");
    // Selecting DATA also read its subdirectories, so SUB now hangs below it.
    EXPECT_EQ(Outline(Find(*tree, "DATA")), (QStringList{"DATA [7]", "  SUB [7]"}));

    // F5 with a directory selected reloads that branch only; with the root it rebuilds everything.
    ASSERT_TRUE(app.ExecuteCommand(ID_REFRESH));
    commands = TakeCommands();
    // A rebuild begins with *opt?, so its absence shows that F5 reloaded the branch alone.
    EXPECT_EQ(Count(commands, "*opt?"), 0);
    EXPECT_EQ(Count(commands, "DIR? DISK,C"), 2) << commands.join('\n').toStdString();
    tree->setCurrentItem(tree->topLevelItem(0));
    ASSERT_TRUE(app.ExecuteCommand(ID_REFRESH));
    commands = TakeCommands();
    EXPECT_EQ(Count(commands, "*opt?"), 1);
    EXPECT_EQ(Count(commands, "CHDR OFF;DIR? DISK,"), 26);
}

// Covers two ways to end up with nothing but the root: an instrument whose options name no medium,
// which brings a message, and one that no longer answers, which changes the root's text without a
// message.
TEST_F(FileWindowTest, NoMediaAndNoAnswer) {
    StartInstrument(false, "KTRZ");
    // The message appears while the window opens, so its answer has to be queued first.
    prompter.Answer(IDOK);
    OpenWindow();
    EXPECT_EQ(prompter.Texts(), QStringList{"No mass storage devices available on this DSO."});
    EXPECT_EQ(Outline(tree->topLevelItem(0)), QStringList{"My DSO: [20]"});
    EXPECT_EQ(tree->TitleTimer, 0);

    // The instrument stops answering: the root says so and nothing else is asked or shown.
    sim.Stop();
    // Forgets the earlier message, so the empty list at the end means that no new one came.
    prompter.Clear();
    auto* device = app.m_DeviceList.GetAt(0);
    // The query is going to fail; a short timeout keeps the test from waiting the usual time for
    // it.
    device->SetTimeout(0.2f);
    tree->OnUpdate(nullptr, 0);
    EXPECT_EQ(Outline(tree->topLevelItem(0)), QStringList{"DSO not available [2]"});
    EXPECT_EQ(prompter.Texts(), QStringList{});
}

// The first click on Size sorts from large to small (3000, 200, 10) and marks the title with v;
// the second turns the order round and marks it with ^. A click on Name takes the mark away again.
TEST_F(FileWindowTest, SortingBySizeNameAndDateMarksTheColumn) {
    StartInstrument(true);
    QDir().mkpath(Media("C/MANY"));
    const struct {
        const char* name;
        int size;
    } files[] = {{"b.txt", 10}, {"a.txt", 3000}, {"C.txt", 200}};
    // The sizes are in neither name order nor size order as listed, so each sort has to move rows.
    for (const auto& f : files) {
        QFile file(Media(QStringLiteral("C/MANY/") + f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.size, 'x'));
    }
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("MANY");
    auto titles = [&] {
        QStringList t;
        for (int c = 0; c < 4; ++c)
            t << list->headerItem()->text(c);
        return t;
    };
    list->OnColumnClick(CFileList::kColumnSize);
    EXPECT_EQ(Column(*list, 0), (QStringList{"a.txt", "C.txt", "b.txt"}));
    EXPECT_EQ(titles(), (QStringList{"Name", "Size  v", "Type", "Date"}));
    list->OnColumnClick(CFileList::kColumnSize);
    EXPECT_EQ(Column(*list, 0), (QStringList{"b.txt", "C.txt", "a.txt"}));
    EXPECT_EQ(titles(), (QStringList{"Name", "Size  ^", "Type", "Date"}));
    list->OnColumnClick(CFileList::kColumnName);
    // Names are compared without regard to case; by character codes the capital C would come
    // first.
    EXPECT_EQ(Column(*list, 0), (QStringList{"a.txt", "b.txt", "C.txt"}));
    EXPECT_EQ(titles(), (QStringList{"Name", "Size", "Type", "Date"}));
}

// Goes through refusal, a single file, several files and a file the instrument keeps. The checks
// look at the media folder as well as the list.
TEST_F(FileWindowTest, DeletingOneAndSeveralFilesAsksOnceAndRefreshes) {
    StartInstrument(true);
    QDir().mkpath(Media("C/DEL"));
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        QFile file(Media(QStringLiteral("C/DEL/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DEL");
    SelectRows({"one.txt"});
    // No must leave the file and its selection as they are, so the second OnDelete asks about the
    // same file again.
    prompter.Answer(IDNO);
    list->OnDelete();
    EXPECT_TRUE(QFile::exists(Media("C/DEL/one.txt")));
    prompter.Answer(IDYES);
    list->OnDelete();
    EXPECT_FALSE(QFile::exists(Media("C/DEL/one.txt")));
    SelectRows({"two.txt", "three.txt"});
    prompter.Answer(IDYES);
    list->OnDelete();
    // Two questions for the single file, one refused and one accepted, and one question for the
    // pair, which names the count instead of the files.
    EXPECT_EQ(prompter.Texts(), (QStringList{"Delete File one.txt ?", "Delete File one.txt ?",
                                             "Are you sure you want to delete 2 files?"}));
    EXPECT_FALSE(QFile::exists(Media("C/DEL/two.txt")));
    EXPECT_FALSE(QFile::exists(Media("C/DEL/three.txt")));
    EXPECT_EQ(Column(*list, 0), (QStringList{"No files, or", "media not inserted."}));

    // A file the instrument will not delete: one message after all were tried.
    sim.Instrument().Update([](SimState& s) { s.storage.drives['C'].ignoreDeletes = true; });
    Select("DATA");
    SelectRows({"REPORT.TXT"});
    prompter.Clear();
    // Yes is for the delete question and OK for the failure message after it, which is therefore
    // the text at index 1.
    prompter.Answer(IDYES);
    prompter.Answer(IDOK);
    list->OnDelete();
    EXPECT_EQ(prompter.Texts().value(1), "File(s) can not be deleted. Protected ?");
    EXPECT_EQ(Column(*list, 0), QStringList{"REPORT.TXT"});
}

// A directory with contents is refused with a message before any delete command is sent. An empty
// one is deleted without a question: no answer is queued here, and TearDown would report an
// unexpected message.
TEST_F(FileWindowTest, DeleteDirectoryOnlyWhenEmpty) {
    StartInstrument(true);
    QDir().mkpath(Media("C/EMPTY"));
    OpenWindow();
    Select("SYSTEM (C:)");
    // Not on a drive: the command would name the drive's root.
    app.RunIdle();
    EXPECT_FALSE(app.UpdateCommand(ID_FILES_DELETE_DIRECTORY).IsEnabled());
    Select("DATA");
    // With the focus in the tree, the command is asked of the view that holds the selected
    // directory.
    tree->setFocus();
    EXPECT_TRUE(app.UpdateCommand(ID_FILES_DELETE_DIRECTORY).IsEnabled());
    TakeCommands();
    prompter.Answer(IDOK);
    tree->OnDeleteDirectory();
    EXPECT_EQ(prompter.Texts(),
              QStringList{"The directory C:\\DATA\\ is not empty.\nYou must empty it first."});
    // The message alone would not show that nothing was sent, so the transcript is checked as
    // well.
    EXPECT_EQ(Count(TakeCommands(), "DIR DISK,C,ACTION,DELETE"), 0);
    EXPECT_TRUE(QFileInfo(Media("C/DATA")).isDir());

    Select("EMPTY");
    tree->OnDeleteDirectory();
    EXPECT_FALSE(QFileInfo::exists(Media("C/EMPTY")));
    // With its item gone, the selection moves up to the parent.
    EXPECT_EQ(tree->currentItem()->text(0), "SYSTEM (C:)");
    EXPECT_FALSE(Find(*tree, "EMPTY"));
}

TEST_F(FileWindowTest, CreatingASubdirectoryAsksForItsName) {
    StartInstrument(true);
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    QString prompt;
    // The script is queued first because OnCreateSubDirectory does not return until the dialog has
    // closed.
    dialogs.Act([&](QDialog& d) {
        auto& requester = dynamic_cast<CTextRequesterDialog&>(d);
        // Controls carry their resource number, written as text, as object name; that is how they
        // are found here.
        prompt = requester.findChild<QLabel*>(QString::number(CTextRequesterDialog::IDC_PROMPT))->text();
        requester.findChild<QLineEdit*>(QString::number(CTextRequesterDialog::IDC_ANSWER))->setText("NEW");
        requester.accept();
        return IDOK;
    });
    list->OnCreateSubDirectory();
    EXPECT_EQ(prompt, "\nEnter a name for the directory you want to add under\nC:\\DATA\\");
    // Checked on the instrument's side first, then in the tree, which must show the new directory
    // without a manual refresh.
    EXPECT_TRUE(QFileInfo(Media("C/DATA/NEW")).isDir());
    EXPECT_TRUE(Find(*tree, "NEW"));
}

// Removes the device while its window is still open. The commands called afterwards must do
// nothing, and the window must let go of its disks.
TEST_F(FileWindowTest, TheDeviceGoingAwayDropsTheDisks) {
    StartInstrument(true);
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    app.m_DeviceList.RemoveAt(0);
    SelectRows({"REPORT.TXT"});
    list->OnDelete(); // nothing asked, nothing sent
    list->OnViewOpen();
    tree->OnRefreshBranch();
    EXPECT_TRUE(tree->Disks.empty());
    // The list keeps a disk pointer of its own, which has to be cleared together with the tree's
    // collection.
    EXPECT_EQ(list->Disk, nullptr);
    EXPECT_EQ(prompter.Texts(), QStringList{});
}

TEST_F(FileWindowTest, ViewOpenFetchesOtherFilesIntoThePrivateFolderUnderPlainNamesOnly) {
    StartInstrument(true);
    {
        QFile file(Media("C/DATA/notes.xyz"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Bytes outside plain text show that the contents arrive unchanged, with no conversion on
        // the way.
        file.write("\x01\x02\xFFpayload");
    }
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    SelectRows({"notes.xyz"});
    // One message has to be answered before the fetched copy is opened.
    prompter.Answer(IDOK);
    TakeCommands();
    list->OnViewOpen();
    const QString fetched = AppPaths::ViewFolder() + "/notes.xyz";
    EXPECT_EQ(shell.opened, QStringList{fetched});
    QFile file(fetched);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x01\x02\xFFpayload"));
    // The copy may not be executable by anyone, nor readable by group or others.
    EXPECT_EQ(file.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther |
                                    QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    struct stat st = {};
    // lstat describes the entry itself, so a link to some folder would not be taken for the
    // folder. The mode must be exactly 0700.
    ASSERT_EQ(::lstat(QFile::encodeName(AppPaths::ViewFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // In this dialect the medium is given as HDD and the drive letter is part of the quoted path.
    EXPECT_TRUE(TakeCommands().contains("CHDR OFF;TRANSFER_FILE? DISK,HDD,FILE,'C:\\DATA\\notes.xyz'"));

    // A folder planted as a link is not followed.
    QDir(AppPaths::ViewFolder()).removeRecursively();
    QDir().mkpath(m_dir.filePath("elsewhere"));
    // The view folder's path is now a link to another folder of the test. View/Open must fail with
    // a message instead of writing through it.
    ASSERT_TRUE(QFile::link(m_dir.filePath("elsewhere"), AppPaths::ViewFolder()));
    prompter.Clear();
    prompter.Answer(IDOK);
    list->OnViewOpen();
    EXPECT_EQ(prompter.Texts(), QStringList{"Error: cannot open file\n" + fetched});
    EXPECT_FALSE(QFile::exists(m_dir.filePath("elsewhere/notes.xyz")));
    // Still the one file opened in the first half.
    EXPECT_EQ(shell.opened.size(), 1);
}

TEST_F(FileWindowTest, ViewOpenRefusesNamesThatAreNoPlainFileName) {
    StartInstrument(true);
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    // A listing may name anything: the row stands for what a hostile instrument could list. The first
    // two are served (the instrument reads them as a path and a plain name) and refused on our side.
    QDir().mkpath(Media("C/DATA/sub"));
    QFile::copy(Media("C/DATA/REPORT.TXT"), Media("C/DATA/sub/evil.abc"));
    // A colon is an ordinary character in the file system under the simulator, so this copy can be
    // made and served.
    QFile::copy(Media("C/DATA/REPORT.TXT"), Media("C/DATA/a:b.abc"));
    // The third name is stopped earlier than the others: a control character may not go into a
    // command, so nothing is fetched. The message shows that character as a question mark,
    // x?y.abc.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"sub\\evil.abc",
         "The file name \"sub\\evil.abc\" from the DSO cannot be used on this PC:\nit holds a "
         "path separator, a drive or a control character."},
        {"a:b.abc", "The file name \"a:b.abc\" from the DSO cannot be used on this PC:\nit holds a path "
                    "separator, a drive or a control character."},
        {"x\x01y.abc", "The name \"C:\\DATA\\x?y.abc\" cannot be used in a command to the DSO:"},
    };
    for (const auto& c : cases) {
        // The rows are built by hand, so EntryCount has to be set too; otherwise it would not
        // match the one row put in.
        list->clear();
        auto* row = new QTreeWidgetItem(QStringList{QString::fromLatin1(c.name)});
        list->addTopLevelItem(row);
        row->setSelected(true);
        list->EntryCount = 1;
        prompter.Clear();
        // Queued anew in each pass, because every case brings a message of its own.
        prompter.Answer(IDOK);
        list->OnViewOpen();
        EXPECT_EQ(shell.opened, QStringList{}) << c.name;
        EXPECT_TRUE(prompter.Texts().value(0).startsWith(QString::fromLatin1(c.message)))
            << prompter.Texts().join('|').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(AppPaths::ViewFolder() + "/sub"));
    // None of the three names may leave a file or a subfolder behind.
    EXPECT_TRUE(QDir(AppPaths::ViewFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Four extensions take three ways: the trace does nothing, the .yss file is fetched and handed to
// the editor, and a missing or unknown extension brings the message that the program cannot guess
// what to do.
TEST_F(FileWindowTest, ViewOpenBranchesByType) {
    StartInstrument(true);
    for (const char* name : {"scope.trc", "setup.yss", "NOEXT", "long.text"}) {
        QFile file(Media(QStringLiteral("C/DATA/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("v");
    }
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    SelectRows({"scope.trc"});
    list->OnViewOpen(); // a trace of this dialect: nothing
    SelectRows({"NOEXT"});
    prompter.Answer(IDOK);
    list->OnViewOpen();
    SelectRows({"long.text"});
    prompter.Answer(IDOK);
    list->OnViewOpen();
    const QString guess =
        "Sorry but Quorvex can't guess what to do\nwith this type of file !\n\nYou may want to "
        "copy this file to you PC the run it from there...";
    // Just two messages at this point, which also shows that the trace before them was passed over
    // silently.
    EXPECT_EQ(prompter.Texts(), (QStringList{guess, guess}));
    SelectRows({"setup.yss"});
    prompter.Answer(IDOK);
    list->OnViewOpen();
    EXPECT_EQ(shell.edited, QStringList{AppPaths::ViewFolder() + "/setup.yss"});
    // Editing and opening are recorded separately; nothing here went the way of opening.
    EXPECT_EQ(shell.opened, QStringList{});
}

// Follows the classic file kinds through View/Open: a panel, a trace and an AutoExec file, the
// last one edited and later executed. The instrument's recorded commands are compared at the end,
// for all of them together.
TEST_F(FileWindowTest, ClassicPanelsTracesAndAutoExecFiles) {
    StartInstrument(false);
    // Extensions no table row names get the desktop's type name.
    struct DesktopTypes : FileTypeNames {
        // Installed for the lifetime of the local object, which therefore has to stay alive while
        // the list is filled and used.
        DesktopTypes() { Install(this); }
        ~DesktopTypes() override { Install(nullptr); }
        QString TypeName(const QString& name) override { return "desktop: " + name; }
    } desktopTypes;
    const QString dir = Media("CARD/VELMAR_1.DIR/");
    {
        QFile file(dir + "AUTO.DSO");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line1\nline2\xE9\n");
        QFile trace(dir + "SC2.001");
        ASSERT_TRUE(trace.open(QIODevice::WriteOnly));
        trace.write("t");
    }
    app.m_DeviceList.GetAt(0)->FirmwareVersionNumber = 80500; // no mask options: no Execute
    OpenWindow();
    QTreeWidgetItem* card = Find(*tree, "Memory Card");
    ASSERT_TRUE(card);
    tree->setCurrentItem(card->child(0));
    // The standard files P1.PNL and SC1.TRC and the two written above.
    ASSERT_EQ(list->EntryCount, 4) << Column(*list, 0).join(',').toStdString();
    // In name order: AUTO.DSO, P1.PNL, SC1.TRC, SC2.001. The .TRC row has the desktop's name,
    // while .001 is known as a trace by its own rule.
    EXPECT_EQ(Column(*list, 2), (QStringList{"Autoexec", "DSO panel", "desktop: SC1.TRC", "Trace"}))
        << Column(*list, 0).join(',').toStdString();

    SelectRows({"P1.PNL"});
    prompter.Answer(IDYES);
    list->OnViewOpen();
    EXPECT_EQ(prompter.Prompts().value(0).caption, "Quorvex");
    SelectRows({"SC2.001"});
    QString recallText;
    // Memory and trace are counted from zero: memory 1 becomes M2 and trace 2 becomes TC. The
    // commands checked below are therefore M2:RECALL and a definition of TC as a zoom of M2.
    dialogs.Act([&](QDialog& d) {
        auto& recall = dynamic_cast<CRecallDialog&>(d);
        recallText = recall.m_strText;
        recall.m_nMemory = 1;
        recall.m_nTrace = 2;
        return IDOK;
    });
    list->OnViewOpen();
    EXPECT_EQ(recallText, "Select the destination\nfor the following trace:\nSC2.001");

    // AutoExec: Execute is off with 8.5.0 and no mask option; Edit writes the text back with one zero.
    SelectRows({"AUTO.DSO"});
    bool executeEnabled = true, noteShown = false;
    QString edited;
    // Two dialogs follow each other, so two scripts are queued: this one presses Edit, and the
    // next one serves the editor that Edit brings up.
    dialogs.Act([&](QDialog& d) {
        executeEnabled = d.findChild<QPushButton*>("4")->isEnabled();
        // Asks whether the note would be visible inside its dialog, which works even if the dialog
        // itself is not on screen.
        noteShown = d.findChild<QLabel*>("1302")->isVisibleTo(&d);
        d.findChild<QPushButton*>("3")->click();
        return IDOK;
    });
    dialogs.Act([&](QDialog& d) {
        auto* text = d.findChild<QPlainTextEdit*>();
        edited = text->toPlainText();
        // The added line ends in CR LF while the rest has plain line feeds; the file written back
        // must have a single CR LF after every line.
        text->setPlainText(text->toPlainText() + "line3\r\n");
        d.accept();
        return IDOK;
    });
    list->OnViewOpen();
    EXPECT_FALSE(executeEnabled);
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(edited, QString::fromLatin1("line1\nline2\xE9\n"));
    QFile back(dir + "AUTO.DSO");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The three lines take 7, 8 and 7 bytes with their line ends, 22 together. The explicit length
    // keeps the literal's own terminator out, and the one zero expected in the file is added
    // separately.
    EXPECT_EQ(back.readAll(), QByteArray("line1\r\nline2\xE9\r\nline3\r\n", 22) + QByteArray(1, '\0'));

    // 8.5.0 with the mask option executes through the pass/fail memory.
    app.m_DeviceList.GetAt(0)->Options += ",PMSK";
    // The same row is still selected. The added option counts at once, without opening the window
    // again.
    dialogs.Act([&](QDialog& d) {
        d.findChild<QPushButton*>("4")->click();
        return IDOK;
    });
    list->OnViewOpen();
    const QStringList recorded = Recorded();
    EXPECT_TRUE(recorded.contains("RECALL_PANEL DISK,CARD,FILE,'P1.PNL'"))
        << recorded.join('\n').toStdString();
    EXPECT_TRUE(recorded.contains("M2:RECALL DISK,CARD,FILE,'SC2.001'")) << recorded.join('\n').toStdString();
    EXPECT_TRUE(recorded.contains("TC:DEF EQN,'ZOOMONLY(M2)'")) << recorded.join('\n').toStdString();
    // The AutoExec file is recalled into the pass/fail memory PM1, and C1:MASK follows to run it.
    EXPECT_TRUE(recorded.contains("PM1:RECALL DISK,CARD,FILE,'AUTO.DSO'"))
        << recorded.join('\n').toStdString();
    EXPECT_TRUE(recorded.contains("C1:MASK")) << recorded.join('\n').toStdString();
}

TEST_F(FileWindowTest, FormatStartsFromTheLastClickAndPropertiesShowTheMedium) {
    StartInstrument(false);
    OpenWindow();
    QTreeWidgetItem* card = Find(*tree, "Memory Card");
    ASSERT_TRUE(card);
    // The item's number goes from 1 to 0 together with the children once the card has been
    // formatted.
    ASSERT_EQ(card->data(0, kItemDataRole).toInt(), 1);
    // The point on the root names no medium: nothing is asked or formatted.
    tree->ClickPoint = tree->visualItemRect(tree->topLevelItem(0)).center();
    tree->OnFormat();
    // Format takes the medium under the stored click point and not the current item, so the point
    // is set by hand. The rectangle's centre is certain to hit the row.
    tree->ClickPoint = tree->visualItemRect(card).center();
    prompter.Answer(IDYES);
    tree->OnFormat();
    EXPECT_EQ(Recorded(), QStringList{}); // formatting is not a recorded command
    // A single entry: the first call, with the point on the root, formatted nothing.
    EXPECT_EQ(sim.Instrument().State().storage.transfers.formatted, QList<QByteArray>{"CARD"});
    EXPECT_EQ(prompter.Texts().size(), 1);
    // Read again after the format, which left the card empty.
    EXPECT_EQ(card->childCount(), 0);
    EXPECT_EQ(card->data(0, kItemDataRole).toInt(), 0);

    tree->setCurrentItem(card);
    EXPECT_TRUE(app.UpdateCommand(ID_MEDIA_PROPERTIES).IsEnabled());
    prompter.Clear();
    prompter.Answer(IDOK);
    tree->OnProperties();
    ASSERT_EQ(prompter.Prompts().size(), 1);
    EXPECT_EQ(prompter.Prompts()[0].caption, "Memory Card properties:");
    // Beginning and end are compared separately, because the text between them is not fixed by
    // this test.
    EXPECT_TRUE(prompter.Prompts()[0].text.endsWith(
        "\nFree space 1'000'000\nSize: 2'000'000\nBattery status: BATTERY OK"))
        << prompter.Prompts()[0].text.toStdString();
    EXPECT_TRUE(prompter.Prompts()[0].text.startsWith("Read/Write: "))
        << prompter.Prompts()[0].text.toStdString();
}

// A template opens in a read-only editor after a notice. The second half opens a directory file
// from the list, which has to move the tree's selection instead of fetching anything.
TEST_F(FileWindowTest, ClassicTemplatesAreShownReadOnlyAndDirectoryFilesOpenFromTheMedium) {
    StartInstrument(false);
    {
        QFile file(Media("CARD/VELMAR_1.DIR/SETUP.TPL"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\nb");
    }
    OpenWindow();
    QTreeWidgetItem* card = Find(*tree, "Memory Card");
    tree->setCurrentItem(card->child(0));
    SelectRows({"SETUP.TPL"});
    prompter.Answer(IDOK);
    bool readOnly = false;
    QString caption, text;
    dialogs.Act([&](QDialog& d) {
        auto& editor = dynamic_cast<CTextEditorDialog&>(d);
        readOnly = editor.m_bReadOnly;
        caption = editor.m_strCaption;
        text = editor.m_strText;
        return IDCANCEL;
    });
    list->OnViewOpen();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(caption, "SETUP.TPL on DSO's CARD");
    // The file has a bare line feed; the editor receives CR LF.
    EXPECT_EQ(text, "a\r\nb");
    EXPECT_EQ(prompter.Texts(),
              QStringList{
                  "Changes made to this document will not be copied back to the DSO's mass-storage device."});

    // With the medium itself selected, the list's directory file is opened in the tree.
    {
        // Without signals the selection changes but the tree's handler does not run, so the list
        // is not filled for the card. The row is then put in by hand.
        const QSignalBlocker block(tree);
        tree->setCurrentItem(card);
    }
    list->clear();
    auto* row = new QTreeWidgetItem(QStringList{"VELMAR_1.DIR"});
    list->addTopLevelItem(row);
    row->setSelected(true);
    list->EntryCount = 1;
    list->OnViewOpen();
    // The blocker is gone by now, so this selection does run the handler, and the list shows the
    // directory's files with P1.PNL first.
    EXPECT_EQ(tree->currentItem(), card->child(0));
    EXPECT_EQ(Column(*list, 0).value(0), "P1.PNL");
}

// Saves pictures of the window and the AutoExec dialog to the build's binary folder for looking
// at. The images are not compared with anything; the one check is that the script's result comes
// back from DoModal.
TEST_F(FileWindowTest, Pictures) {
    StartInstrument(true);
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    child->grab().save(QStringLiteral(QUORVEX_BIN_DIR "/mass-drives.png"));
    CAutoExecDialog dialog;
    dialog.FileName = "AUTO.DSO";
    dialogs.Act([&](QDialog& d) {
        // The dialog takes its natural size before it is drawn.
        d.adjustSize();
        d.grab().save(QStringLiteral(QUORVEX_BIN_DIR "/mass-autoexec.png"));
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(FileWindowTest, ClassicPicture) {
    StartInstrument(false);
    OpenWindow();
    QTreeWidgetItem* card = Find(*tree, "Memory Card");
    ASSERT_TRUE(card);
    tree->setCurrentItem(card->child(0));
    EXPECT_EQ(Column(*list, 0), (QStringList{"P1.PNL", "SC1.TRC"}));
    // The expected texts use the separator of the current locale, so 2048 and 12345 match wherever
    // the test runs.
    EXPECT_EQ(Column(*list, 1), (QStringList{"2" + QString(LocaleThousandsSeparator()) + "048",
                                             "12" + QString(LocaleThousandsSeparator()) + "345"}));
    child->grab().save(QStringLiteral(QUORVEX_BIN_DIR "/mass-classic.png"));
}

} // namespace

// Runs both transfer commands through the window's command routing, with the folder and file
// choosers scripted. The files are compared on disk at both ends, and the folder picked once must
// be offered again the next time.
TEST_F(FileWindowTest, TransferCommandsMoveFilesBothWaysAndRememberTheFolder) {
    StartInstrument(true);
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");
    const QString pc = m_dir.filePath("pc");
    ASSERT_TRUE(QDir().mkpath(pc));

    // to the PC: the selected row, into the folder picked, which is remembered
    SelectRows({"REPORT.TXT"});
    {
        // Each chooser lives in a block of its own, so its requests belong to the one command
        // called there.
        ScriptedFolderChooser chooser;
        chooser.Select(pc);
        EXPECT_TRUE(list->OnCmdMsg(ID_FILES_TO_PC, nullptr));
    }
    QFile original(Media("C/DATA/REPORT.TXT"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile copy(pc + "/REPORT.TXT");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    // The folder is stored with a slash at its end, though it was picked without one.
    EXPECT_EQ(Profile::GetString("MassStorage", "DropPath"), pc + "/");

    // the next transfer, also after a restart (the profile read afresh), opens the browser there
    Profile::UseFile(profile.File());
    {
        ScriptedFolderChooser chooser;
        // Cancelling is enough here: the test wants to see where the chooser starts, and no copy
        // is made.
        chooser.CancelAtEnd();
        EXPECT_TRUE(list->OnCmdMsg(ID_FILES_TO_PC, nullptr));
        ASSERT_EQ(chooser.requests.size(), 1);
        EXPECT_EQ(chooser.requests[0].startFolder, pc + "/");
    }

    // nothing selected: the message, no folder asked for
    list->clearSelection();
    {
        ScriptedFolderChooser chooser;
        // With no row selected a message comes instead of the folder chooser, so it is the
        // prompter that needs an answer.
        prompter.Answer(IDOK);
        list->OnTransferDsoToPc();
        EXPECT_TRUE(chooser.requests.isEmpty());
    }
    EXPECT_EQ(prompter.Texts().value(0), "You should first select the DSO file(s) to be transfered !");

    // to the instrument: the chosen PC file lands in the selected directory and the list shows it
    {
        QFile file(pc + "/upload.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("uploaded bytes");
    }
    ScriptedFileDialogs files;
    files.ChooseMany({pc + "/upload.bin"});
    // The upload is started from the tree, which knows the directory that is selected.
    EXPECT_TRUE(tree->OnCmdMsg(ID_FILES_TO_DSO, nullptr));
    QFile uploaded(Media("C/DATA/upload.bin"));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), "uploaded bytes");
    // The list must have been read again after the upload, because the test does not refresh it.
    EXPECT_TRUE(Column(*list, 0).contains("upload.bin"));
}

// Installs the real dialog as the replace question and asks through the common interface, so the
// mapping from button to choice is tested as the transfers use it.
TEST(ConfirmFileReplaceDialog, EachButtonGivesItsChoiceAndTheFieldsShowTheTexts) {
    InstallConfirmFileReplaceDialog();
    // The fields are, in order, the name, the existing file's size and date, and the new file's
    // size and date. The labels are read in that same order below.
    const ReplaceQuestionTexts texts{"REPORT.TXT", "1'234", "12-MAR-2007 14:25", "99",
                                     "09-FEB-2024 07:05:03"};
    const struct {
        int button;
        ReplaceChoice choice;
    } cases[] = {{CConfirmFileReplaceDialog::IDC_YES, REPLACE_YES},
                 {CConfirmFileReplaceDialog::IDC_YES_TO_ALL, REPLACE_YES_TO_ALL},
                 {CConfirmFileReplaceDialog::IDC_NO, REPLACE_NO},
                 {CConfirmFileReplaceDialog::IDC_CANCEL, REPLACE_CANCEL},
                 {0, REPLACE_CANCEL}}; // Escape or the close box
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        QStringList shown;
        dialogs.Act([&](QDialog& dialog) {
            auto& d = static_cast<CConfirmFileReplaceDialog&>(dialog);
            for (int id :
                 {CConfirmFileReplaceDialog::IDC_FILE_NAME, CConfirmFileReplaceDialog::IDC_EXISTING_SIZE,
                  CConfirmFileReplaceDialog::IDC_EXISTING_DATE, CConfirmFileReplaceDialog::IDC_NEW_SIZE,
                  CConfirmFileReplaceDialog::IDC_NEW_DATE})
                shown << d.GetDlgItem<QLabel>(id)->text();
            // A rejected dialog with no button pressed has to count as Cancel, so closing the box
            // stops the transfer.
            if (!c.button)
                return int(QDialog::Rejected);
            d.GetDlgItem<QPushButton>(c.button)->click();
            // The click has already ended the dialog with its result, which the script passes on
            // as the modal result.
            return d.result();
        });
        EXPECT_EQ(ReplaceQuestion::Instance().Ask(texts), c.choice) << c.button;
        EXPECT_EQ(shown,
                  (QStringList{"REPORT.TXT", "1'234", "12-MAR-2007 14:25", "99", "09-FEB-2024 07:05:03"}));
    }
    // Takes the dialog out again, so later tests do not meet it by accident.
    ReplaceQuestion::Install(nullptr);
}

TEST(ConfirmFileReplaceDialog, BothFilesHaveTheFilePictureBesideThem) {
    // Checks the picture itself first. If it could not be loaded, the label checks below would
    // fail without showing why.
    ASSERT_FALSE(LoadIconResource(CConfirmFileReplaceDialog::IDC_ICON_FILE).isNull());
    InstallConfirmFileReplaceDialog();
    ScriptedDialogs dialogs;
    int pictures = 0;
    dialogs.Act([&](QDialog& dialog) {
        auto& d = static_cast<CConfirmFileReplaceDialog&>(dialog);
        EXPECT_FALSE(d.GetDlgItem<QLabel>(CConfirmFileReplaceDialog::IDC_ICON_FILE)->pixmap().isNull());
        // Counts every label with a picture, so a picture that is missing or one too many changes
        // the total.
        for (QLabel* label : d.findChildren<QLabel*>())
            pictures += label->pixmap().isNull() ? 0 : 1;
        d.grab().save(QStringLiteral(QUORVEX_BIN_DIR "/replace-dialog.png"));
        return int(QDialog::Rejected);
    });
    // The answer is of no interest here and is dropped; the script closes the dialog once the
    // pictures are counted.
    ReplaceQuestion::Instance().Ask(
        {"REPORT.TXT", "1'234", "12-MAR-2007 14:25", "99", "09-FEB-2024 07:05:03"});
    EXPECT_EQ(pictures, 3); // the question, the existing file, the new file
    ReplaceQuestion::Install(nullptr);
}
