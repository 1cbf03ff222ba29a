// Byte arrays to files and back, file facts, locks, listing folders and opening them.
#include "shell/FileUtils.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each test gets its own temporary folder and a scripted prompter, so messages raised by the
// functions are collected as texts instead of shown. A test writes files by short name, calls the
// function with the full path, then checks both the bytes on disk and the collected texts.
class FileUtilsTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A file that can't be opened reads as "<missing>", which keeps it apart from an existing
    // empty file, read as an empty array.
    QByteArray Read(const QString& name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
    // runs on after a failed open. The file is flushed and closed when f goes out of scope.
    void Write(const QString& name, const QByteArray& data) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Exports without a dialog; answers the file's bytes.
    QByteArray Export(const QByteArray& data, int digits) {
        QString folder, path = Path("out.bin");
        // The last argument is the number of size digits in the block header, and 0 writes the
        // data raw. Changes to folder and path are dropped here, as both are local.
        ExportByteArray(folder, path, &data, FALSE, "", "", digits);
        return Read("out.bin");
    }

    QTemporaryDir m_dir;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(FileUtilsTest, ExportWithAndWithoutBlockHeader) {
    const QByteArray hundred(100, 'x');
    // The header is '#', the digit count, then the size padded with zeros: 100 in nine digits
    // gives "#9" and "000000100".
    EXPECT_EQ(Export(hundred, 9), "#9000000100" + hundred);
    EXPECT_EQ(Export(hundred, 8), "#800000100" + hundred);
    // Empty data gets no header, even with nine digits asked for. All exports here share out.bin,
    // so this also shows that the previous content is cut off.
    EXPECT_EQ(Export(QByteArray(), 9), QByteArray());
    // A size wider than the digits is written whole rather than cut.
    EXPECT_EQ(Export(hundred, 2), "#2100" + hundred);

    // A raw block loses a blank checksum trailer, in any letter case, and nothing else.
    const struct {
        QByteArray data, written;
    } raw[] = {
        {"panelFFFFFFFF", "panel"},
        {"panelffffffff", "panel"},
        {"panelFfFfFfFf", "panel"},
        {"ffffffff", ""},
        {"fffffff", "fffffff"},
        {"panelffffffff\n", "panelffffffff\n"},
        {"panelffffff00", "panelffffff00"},
        {QByteArray(), QByteArray()},
    };
    // Only the last eight characters count as the trailer: seven are kept, eight followed by a
    // newline are kept, and eight alone leave an empty file.
    for (const auto& c : raw)
        EXPECT_EQ(Export(c.data, 0), c.written) << c.data.constData();
    // An empty array is exported without a message; only a null pointer is reported as an empty
    // array.
    EXPECT_TRUE(prompter.Prompts().isEmpty());
}

TEST_F(FileUtilsTest, ExportAsksForTheFileAndRemembersTheFolder) {
    ScriptedFileDialogs dialogs;
    const QByteArray data("trace");
    QString folder = "/start/here", path = "trace.trc";
    dialogs.Cancel();
    ExportByteArray(folder, path, &data, TRUE, "trc", "Traces (*.trc)|*.trc||", 9);
    // Folder and path are both input and output, so a cancelled dialog must leave the two as they
    // were.
    EXPECT_EQ(folder, "/start/here");
    EXPECT_EQ(path, "trace.trc");
    ASSERT_EQ(dialogs.Requests().size(), 1);
    const FileDialogRequest& r = dialogs.Requests()[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.initialFolder, "/start/here");
    EXPECT_EQ(r.fileName, "trace.trc");
    EXPECT_EQ(r.defaultExtension, "trc");
    EXPECT_EQ(r.flags, unsigned(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));

    // The folder has to exist first, because the export fails in a folder that is missing.
    QDir(m_dir.path()).mkdir("sub");
    dialogs.Choose(Path("sub/saved.trc"));
    ExportByteArray(folder, path, &data, TRUE, "trc", "Traces (*.trc)|*.trc||", 9);
    EXPECT_EQ(path, Path("sub/saved.trc"));
    // The folder becomes the directory of the chosen file, without a trailing slash, ready to be
    // the next dialog's starting point.
    EXPECT_EQ(folder, Path("sub"));
    EXPECT_EQ(Read("sub/saved.trc"), "#9000000005trace");
}

TEST_F(FileUtilsTest, ExportFailuresAreToldAndWriteNothing) {
    QString folder, path = Path("x.bin");
    // A null array is reported and leaves no file behind, although the path itself could be
    // written.
    ExportByteArray(folder, path, nullptr, FALSE, "", "", 0);
    path = Path("no/such/folder/x.bin");
    const QByteArray data("abc");
    ExportByteArray(folder, path, &data, FALSE, "", "", 0);
    EXPECT_EQ(prompter.Texts(), QStringList({"Cannot export data, empty array",
                                             "ExportByteArray: Error occured while writing file"}));
    EXPECT_FALSE(QFile::exists(Path("x.bin")));
}

TEST_F(FileUtilsTest, ImportReadsWholeFilesAndTellsWhatWentWrong) {
    Write("panel.pnl", "#9000000003abc");
    QString path = Path("panel.pnl");
    QByteArray data = "old";
    // Import gives back the bytes as they stand: the block header is neither checked off nor
    // removed.
    EXPECT_TRUE(ImportByteArray(path, &data, FALSE, "pnl", ""));
    EXPECT_EQ(data, "#9000000003abc");

    // An empty file reads nothing, says nothing, and leaves the array alone.
    Write("empty.pnl", "");
    path = Path("empty.pnl");
    data = "old";
    // FALSE comes without a message here, so a caller can't take the result alone as a sign that
    // the user was told something.
    EXPECT_FALSE(ImportByteArray(path, &data, FALSE, "pnl", ""));
    EXPECT_EQ(data, "old");
    EXPECT_TRUE(prompter.Prompts().isEmpty());

    // A missing file is said to be missing, and is not created.
    path = Path("missing.pnl");
    EXPECT_FALSE(ImportByteArray(path, &data, FALSE, "pnl", ""));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(ImportByteArray(path, nullptr, FALSE, "pnl", ""));
    EXPECT_EQ(prompter.Texts(),
              QStringList({"Error occured while reading file " + path + "\nFile probably does not exist",
                           "Cannot import data, empty array"}));
    EXPECT_EQ(data, "old");
}

TEST_F(FileUtilsTest, ImportAsksForTheFile) {
    ScriptedFileDialogs dialogs;
    Write("chosen.trc", "data");
    QString path = "first.trc";
    QByteArray data;
    dialogs.Cancel();
    // Cancel gives the same FALSE as a failed read, and the suggested path stays for the next
    // call.
    EXPECT_FALSE(ImportByteArray(path, &data, TRUE, "trc", "Traces (*.trc)|*.trc||"));
    EXPECT_EQ(path, "first.trc");
    dialogs.Choose(Path("chosen.trc"));
    EXPECT_TRUE(ImportByteArray(path, &data, TRUE, "trc", "Traces (*.trc)|*.trc||"));
    EXPECT_EQ(path, Path("chosen.trc"));
    EXPECT_EQ(data, "data");
    ASSERT_EQ(dialogs.Requests().size(), 2);
    EXPECT_FALSE(dialogs.Requests()[0].save);
    // Only this bit is tested, so other flags may be set as well; the export test compares the
    // whole value.
    EXPECT_TRUE(dialogs.Requests()[0].flags & OFN_PATHMUSTEXIST);
    EXPECT_EQ(dialogs.Requests()[0].fileName, "first.trc");
}

TEST_F(FileUtilsTest, LockedFilesAreNeitherReadNorWritten) {
    Write("held.bin", "kept");
    const QString path = Path("held.bin");
    // An flock lock belongs to the open file description, not to the process. A second open of the
    // same file in this process therefore meets the lock, and the test needs no helper process.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock that can't be had fail the test at once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileLocked(path));
    QString p = path, folder;
    QByteArray data;
    EXPECT_FALSE(ImportByteArray(p, &data, FALSE, "", ""));
    const QByteArray other("new");
    ExportByteArray(folder, p, &other, FALSE, "", "", 0);
    ::close(fd);
    // The old content must survive, so the export may not truncate the file before it knows that
    // the file is free.
    EXPECT_EQ(Read("held.bin"), "kept");
    ASSERT_EQ(prompter.Texts().size(), 2);
    EXPECT_EQ(prompter.Texts()[0], "ImportByteArray: Error occured while reading file " + path +
                                       "\nFile may be locked by another process\nor does not exist.");
    EXPECT_TRUE(prompter.Texts()[1].startsWith("ExportByteArray: Error occured while reading file " + path));
    // Closing the descriptor released the lock, so the same path now counts as free.
    EXPECT_FALSE(IsFileLocked(path));
    EXPECT_FALSE(IsFileLocked(Path("missing")));
    // Asking about a missing file answers FALSE and must not create it.
    EXPECT_FALSE(QFile::exists(Path("missing")));
}

// A FIFO without a writer is refused at once, never waited on. The checks run on a thread, so that a
// regression fails here instead of hanging the test program.
TEST_F(FileUtilsTest, AFifoIsRefusedWithoutWaiting) {
    const QString fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The lambda uses the test's locals by reference, so the test may not return before the thread
    // has ended. The prompter is filled on that thread and read only after get().
    auto check = std::async(std::launch::async, [&] {
        QString p = fifo, folder;
        QByteArray data;
        const QByteArray other("new");
        const BOOL locked = IsFileLocked(fifo);
        const BOOL imported = ImportByteArray(p, &data, FALSE, "", "");
        ExportByteArray(folder, p, &other, FALSE, "", "", 0);
        return std::make_pair(locked, imported);
    });
    if (check.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "opening a FIFO waited for a writer";
        // Be the other end, so that the stuck open returns and the thread can end.
        const int end = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        // The other end stays open until the thread is done, since calls after the stuck one may
        // open the pipe too. Without this release, the future's destructor would wait for the
        // thread and hang the program.
        check.wait();
        ::close(end);
        return;
    }
    const auto [locked, imported] = check.get();
    // A FIFO is reported as locked although nobody holds a lock on it.
    EXPECT_TRUE(locked);
    EXPECT_FALSE(imported);
    ASSERT_EQ(prompter.Texts().size(), 2);
    EXPECT_TRUE(prompter.Texts()[0].startsWith("ImportByteArray: Error occured while reading file " + fifo));
    EXPECT_TRUE(prompter.Texts()[1].startsWith("ExportByteArray: Error occured while reading file " + fifo));
}

TEST_F(FileUtilsTest, FileInfoSizesTimesAndPatterns) {
    // The values start as non-zero and the time as valid, so the checks show that a failed call
    // clears all three outputs.
    uint32_t low = 7, high = 7;
    QDateTime time = QDateTime::currentDateTime();
    EXPECT_FALSE(GetFileInfo(Path("missing.trc"), &low, &high, &time));
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_FALSE(time.isValid());

    // A sparse file of 5 GiB: the size's upper half is 1.
    QFile big(Path("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 x 2^30 is 2^32 + 2^30, hence 1 in the upper half and 2^30 in the lower. The LL is needed
    // because the product doesn't fit in 32 bits.
    ASSERT_TRUE(big.resize(5LL << 30));
    big.close();
    EXPECT_TRUE(GetFileInfo(Path("big.bin"), &low, &high, &time));
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 1u << 30);
    EXPECT_TRUE(time.isValid());

    Write("wave.trc", "12345");
    Write("[a].txt", "1");
    // A pattern is answered with the facts of a matching file, here the five bytes of wave.trc.
    // The time pointer may be null.
    EXPECT_TRUE(GetFileInfo(Path("*.trc"), &low, &high, nullptr));
    EXPECT_EQ(low, 5u);
    // Brackets are plain characters: read as a character set, "[a].txt" would match "a.txt" and
    // miss this file.
    EXPECT_TRUE(FileExists(Path("[a].txt")));
    EXPECT_TRUE(FileExists(Path("wav?.trc")));
    EXPECT_FALSE(FileExists(Path("*.pnl")));
}

TEST_F(FileUtilsTest, ListFilesGivesTheFolderFilesOnly) {
    Write("a.trc", "1");
    Write(".hidden", "1");
    Write("b c.pnl", "1");
    QDir(m_dir.path()).mkdir("subfolder");
    // Hidden files are listed and subfolders are not. Comparing sets leaves the order of the list
    // open.
    const QSet<QString> expected{Path("a.trc"), Path(".hidden"), Path("b c.pnl")};
    CFileLister lister;
    // A trailing slash and blanks around the folder change nothing, and the paths returned contain
    // no doubled slash.
    for (const QString& folder : {m_dir.path(), m_dir.path() + "/", "  " + m_dir.path() + " "}) {
        QStringList files{"stale"};
        EXPECT_EQ(lister.ListFiles(folder, files), 3);
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()), expected) << folder.toStdString();
    }
    QStringList none{"stale"};
    // A missing folder counts as empty, and the caller's old entries are cleared all the same.
    EXPECT_EQ(lister.ListFiles(Path("missing"), none), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(FileUtilsTest, FoldersAreOpenedAndChosenThroughTheDesktop) {
    RecordingShell shell;
    CountingCursor cursor;
    OpenExplorer(m_dir.path());
    EXPECT_EQ(shell.explored, QStringList({m_dir.path()}));
    EXPECT_EQ(cursor.begins, 1);
    // A depth of zero after one begin shows that the busy cursor was ended again.
    EXPECT_EQ(cursor.depth, 0);

    ScriptedFolderChooser chooser;
    QString folder = "/old";
    chooser.CancelAtEnd();
    EXPECT_FALSE(BrowseForFolder(nullptr, "Choose the destination", folder));
    EXPECT_EQ(folder, "/old");
    // The first chooser is still alive here; the one made last answers the call.
    ScriptedFolderChooser picking;
    picking.Select(m_dir.path());
    EXPECT_TRUE(BrowseForFolder(nullptr, "Choose the destination", folder));
    EXPECT_EQ(folder, m_dir.path());
    ASSERT_EQ(picking.requests.size(), 1);
    EXPECT_EQ(picking.requests[0].title, "Choose the destination");
    // The plain chooser asks for no status line, unlike CBrowseFolderDialog.
    EXPECT_FALSE(picking.requests[0].statusText);
    EXPECT_TRUE(picking.statusTexts.isEmpty());
}
