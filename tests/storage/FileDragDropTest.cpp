// Files leaving and entering the mass-storage window by drag and drop and by the clipboard, against the
// simulated instrument with a real PC folder: nothing is read before a drop or a paste asks, drops land
// in the directory under the point, and copied files stay reachable after the window moved on.
#include "FileWindowFixture.h"

#include "QtPrinters.h"
#include "framework/AppPaths.h"
#include "framework/Clipboard.h"
#include "framework/CommandTarget.h"
#include "framework/StandardIds.h"
#include "framework/ui/QtServices.h"
#include "resources/ResourceIds.h"
#include "storage/FileOffer.h"
#include "storage/FileTransfers.h"
#include "storage/ui/FileDataSource.h"
#include "support/ScriptedDrag.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

class ScriptedReplace : public ReplaceQuestion {
public:
    explicit ScriptedReplace(QList<ReplaceChoice> answers) : m_answers(std::move(answers)) { Install(this); }
    ~ScriptedReplace() override { Install(nullptr); }
    ReplaceChoice Ask(const ReplaceQuestionTexts& texts) override {
        asked << texts.FileName + QLatin1Char(' ') + texts.ExistingSize;
        return m_answers.isEmpty() ? REPLACE_NO : m_answers.takeFirst();
    }
    QStringList asked;

private:
    QList<ReplaceChoice> m_answers;
};

class FileDragDropTest : public FileWindowTest {
protected:
    // A drag's enter, move and, when the move was taken and drop is set, its drop, sent to the view's
    // viewport at the point; the action the drop took (IgnoreAction when it was refused).
    static Qt::DropAction DragOnto(QAbstractItemView* view, QMimeData* data, QPoint at, bool drop = true) {
        QWidget* viewport = view->viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        if (!move.isAccepted() || !drop) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(viewport, &leave);
            return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        }
        QDropEvent dropped(QPointF(at), actions, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    QPoint PointOf(const QString& text) {
        QTreeWidgetItem* item = Find(*tree, text);
        EXPECT_TRUE(item) << text.toStdString();
        if (!item)
            return {};
        tree->scrollToItem(item);
        return tree->visualItemRect(item).center();
    }
    static QMimeData* PcFiles(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
    QString PcFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath("pc/" + name);
        QDir().mkpath(m_dir.filePath("pc"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool PasteEnabled(int id) {
        CommandState state(id);
        EXPECT_TRUE(list->OnCmdMsg(id, &state));
        return state.IsEnabled();
    }
    int Fetches() { return int(TakeCommands().filter("TRANSFER_FILE?").size()); }
    void StartDrives() {
        StartInstrument(true);
        OpenWindow();
        Select("SYSTEM (C:)");
        Select("DATA");
        {
            const QSignalBlocker quiet(tree); // every item in view, the selection unchanged
            tree->expandAll();
        }
        TakeCommands();
    }

    TestClipboard clipboard;
};

TEST_F(FileDragDropTest, DroppedPcFilesGoWhereTheyAreDroppedAndFoldersAreRefused) {
    StartDrives();
    const QString file = PcFile("drop.bin", "dropped bytes");
    std::unique_ptr<QMimeData> data(PcFiles({file}));

    // onto a directory of the tree: a copy, written there
    EXPECT_EQ(DragOnto(tree, data.get(), PointOf("SUB")), Qt::CopyAction);
    EXPECT_EQ(Read(Media("C/DATA/SUB/drop.bin")), "dropped bytes");
    EXPECT_EQ(tree->currentItem()->text(0), "SUB"); // the target was reloaded and is shown
    EXPECT_EQ(Column(*list, 0), QStringList{"drop.bin"});
    // onto the list: into the directory it shows
    Select("DATA");
    EXPECT_EQ(DragOnto(list, data.get(), QPoint(20, 10)), Qt::CopyAction);
    EXPECT_EQ(Read(Media("C/DATA/drop.bin")), "dropped bytes");
    EXPECT_TRUE(Column(*list, 0).contains("drop.bin"));

    // a folder, or a folder first, is refused at drag enter: no effect anywhere
    QDir().mkpath(m_dir.filePath("pc/folder"));
    std::unique_ptr<QMimeData> folder(PcFiles({m_dir.filePath("pc/folder"), file}));
    EXPECT_EQ(DragOnto(tree, folder.get(), PointOf("SUB"), false), Qt::IgnoreAction);
    EXPECT_EQ(DragOnto(list, folder.get(), QPoint(20, 10), false), Qt::IgnoreAction);
    // the root is an item, but no medium's: nothing is written
    TakeCommands();
    EXPECT_EQ(DragOnto(tree, data.get(), PointOf("My DSO:")), Qt::CopyAction);
    EXPECT_TRUE(TakeCommands().filter("TRANSFER_FILE").isEmpty());

    // onto another medium holding the name: that medium's listing is asked about first
    const QString same = PcFile("trace 1.trc", "new trace");
    std::unique_ptr<QMimeData> trace(PcFiles({same}));
    {
        ScriptedReplace replace({REPLACE_NO});
        EXPECT_EQ(DragOnto(tree, trace.get(), PointOf("PROBE (D:)")), Qt::CopyAction);
        EXPECT_EQ(replace.asked, QStringList{"trace 1.trc 100"});
    }
    EXPECT_EQ(Read(Media("D/trace 1.trc")), QByteArray(100, 'x'));
    {
        ScriptedReplace replace({REPLACE_YES});
        DragOnto(tree, trace.get(), PointOf("PROBE (D:)"));
    }
    EXPECT_EQ(Read(Media("D/trace 1.trc")), "new trace");

    // nothing written (No to the question): the window and the medium stay in the directory shown,
    // so a refresh, a delete or a drag there still means that directory
    Select("DATA");
    {
        QFile there(Media("C/DATA/SUB/REPORT.TXT"));
        ASSERT_TRUE(there.open(QIODevice::WriteOnly));
        there.write("sub's own");
    }
    const QString report = PcFile("REPORT.TXT", "from the PC");
    std::unique_ptr<QMimeData> reportData(PcFiles({report}));
    TakeCommands();
    {
        ScriptedReplace replace({REPLACE_NO});
        DragOnto(tree, reportData.get(), PointOf("SUB"));
        EXPECT_EQ(replace.asked.size(), 1);
    }
    EXPECT_EQ(tree->CurrentDir, "\\DATA\\");
    const QStringList switches = TakeCommands().filter("DIRECTORY DISK,C,ACTION,SWITCH");
    ASSERT_GE(switches.size(), 2);
    EXPECT_EQ(switches.first(), "DIRECTORY DISK,C,ACTION,SWITCH,'\\DATA\\SUB\\'");
    EXPECT_EQ(switches.last(), "DIRECTORY DISK,C,ACTION,SWITCH,'\\DATA\\'");
    tree->OnUpdate(nullptr, 0);
    EXPECT_EQ(tree->currentItem()->text(0), "DATA");
    EXPECT_TRUE(Find(*tree, "SUB"));
    EXPECT_TRUE(Column(*list, 1).contains("1'234")); // DATA's REPORT.TXT, not SUB's
    EXPECT_EQ(Read(Media("C/DATA/SUB/REPORT.TXT")), "sub's own");
}

TEST_F(FileDragDropTest, ADragFromTheListReadsNothingUntilTheDropAndThenWritesItThere) {
    StartDrives();
    SelectRows({"REPORT.TXT"});
    ScriptedDrag drag;
    QStringList seen;
    drag.script = [&](QMimeData* data) {
        // a target asking during the move gets nothing, and nothing is read
        EXPECT_TRUE(data->urls().isEmpty());
        EXPECT_TRUE(CFileDropSource::DraggingFromList);
        // the list's own directory and the list refuse the drag, another directory takes it
        seen << QString::number(DragOnto(tree, data, PointOf("DATA"), false))
             << QString::number(DragOnto(list, data, QPoint(20, 10), false))
             << QString::number(DragOnto(tree, data, PointOf("SUB"), false));
        EXPECT_EQ(Fetches(), 0);
        drag.buttons = Qt::NoButton; // released over SUB
        return DragOnto(tree, data, PointOf("SUB"));
    };
    list->OnBeginDrag();
    EXPECT_EQ(drag.runs, 1);
    EXPECT_TRUE(drag.offered & Qt::MoveAction);
    EXPECT_EQ(seen, (QStringList{"0", "0", QString::number(Qt::CopyAction)}));
    EXPECT_FALSE(CFileDropSource::DraggingFromList);
    EXPECT_EQ(Read(Media("C/DATA/SUB/REPORT.TXT")), QByteArray(1234, 'r'));
    EXPECT_EQ(Read(Media("C/DATA/REPORT.TXT")), QByteArray(1234, 'r'));

    // Escape: nothing read, nothing written
    SelectRows({"REPORT.TXT"});
    TakeCommands();
    drag.script = [&](QMimeData* data) {
        drag.escape = true;
        EXPECT_TRUE(data->urls().isEmpty());
        return Qt::IgnoreAction;
    };
    list->OnBeginDrag();
    EXPECT_TRUE(TakeCommands().filter("TRANSFER_FILE").isEmpty());
    EXPECT_FALSE(CFileDropSource::DraggingFromList);

    // nothing selected, or the root selected: no drag at all
    list->clearSelection();
    list->OnBeginDrag();
    Select("My DSO:");
    list->OnBeginDrag();
    EXPECT_EQ(drag.runs, 2);
}

TEST_F(FileDragDropTest, CopiedFilesPasteIntoAnotherDirectoryAlsoAfterARefreshADragAndTheWindowClosing) {
    StartDrives();
    EXPECT_FALSE(PasteEnabled(ID_EDIT_PASTE));
    SelectRows({"REPORT.TXT"});
    EXPECT_TRUE(list->OnCmdMsg(ID_EDIT_COPY, nullptr));
    EXPECT_TRUE(clipboard.OffersFileUrls());
    EXPECT_EQ(Fetches(), 0); // the copy reads nothing

    // paste into SUB: fetched (first request), then written
    Select("SUB");
    EXPECT_TRUE(PasteEnabled(ID_FILES_PASTE));
    EXPECT_TRUE(list->OnCmdMsg(ID_FILES_PASTE, nullptr));
    EXPECT_EQ(Read(Media("C/DATA/SUB/REPORT.TXT")), QByteArray(1234, 'r'));
    EXPECT_EQ(Fetches(), 1);

    // after a refresh, and a cancelled drag of other files, into D: (second request fetches again)
    tree->OnUpdate(nullptr, 0);
    Select("PROBE (D:)");
    SelectRows({"trace 1.trc"});
    {
        ScriptedDrag drag;
        drag.script = [&](QMimeData*) {
            drag.escape = true;
            return Qt::IgnoreAction;
        };
        list->OnBeginDrag();
    }
    TakeCommands();
    EXPECT_TRUE(list->OnCmdMsg(ID_EDIT_PASTE, nullptr));
    EXPECT_EQ(Read(Media("D/REPORT.TXT")), QByteArray(1234, 'r'));
    EXPECT_EQ(Fetches(), 1);

    // the third request names the copies already fetched
    const auto* source = dynamic_cast<const CFileDataSource*>(clipboard.MimeData());
    ASSERT_TRUE(source);
    const QList<QUrl> urls = clipboard.MimeData()->urls();
    EXPECT_EQ(urls, QList<QUrl>{QUrl::fromLocalFile(AppPaths::DropFolder() + "/REPORT.TXT")});
    EXPECT_EQ(Fetches(), 0);
    // one paste asking for both formats is one request
    EXPECT_EQ(clipboard.MimeData()->data(CFileDataSource::CopiedFilesFormat()),
              "copy\n" + urls.first().toEncoded());
    EXPECT_EQ(source->Gate().RenderCount(), 3);

    // the window closes, taking its copies along; the clipboard's files are fetched again
    app.CloseAllDocuments();
    FlushDeletes();
    EXPECT_FALSE(QFileInfo::exists(AppPaths::DropFolder()));
    EXPECT_EQ(LocalPaths(clipboard.MimeData()->urls()), QStringList{AppPaths::DropFolder() + "/REPORT.TXT"});
    EXPECT_EQ(Read(AppPaths::DropFolder() + "/REPORT.TXT"), QByteArray(1234, 'r'));
    EXPECT_EQ(Fetches(), 1);
    EXPECT_EQ(QFileInfo(AppPaths::DropFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // the instrument gone as well, and the copy with it: a message, no files
    app.m_DeviceList.RemoveAll();
    ASSERT_TRUE(QFile::remove(AppPaths::DropFolder() + "/REPORT.TXT"));
    prompter.Answer(IDOK);
    EXPECT_TRUE(clipboard.MimeData()->urls().isEmpty());
    EXPECT_EQ(prompter.Texts().value(0), "Failed to get file from scope");

    // text on the clipboard offers no files to paste
    clipboard.SetText("other");
    EXPECT_FALSE(clipboard.OffersFileUrls());
}

TEST_F(FileDragDropTest, TheWindowSystemsClipboardCarriesACopyToItsPaste) {
    StartDrives();
    QtClipboard system;
    Clipboard::Install(&system);
    SelectRows({"REPORT.TXT"});
    list->OnCopy();
    ASSERT_TRUE(system.OffersFileUrls());
    EXPECT_TRUE(dynamic_cast<const CFileDataSource*>(system.MimeData()));
    EXPECT_EQ(Fetches(), 0);
    Select("SUB");
    list->OnPaste();
    EXPECT_EQ(Read(Media("C/DATA/SUB/REPORT.TXT")), QByteArray(1234, 'r'));
    system.SetMimeData(nullptr);
    EXPECT_FALSE(system.OffersFileUrls());
    Clipboard::Install(&clipboard);
}

TEST_F(FileDragDropTest, TheFetchShowsItsProgressAndLeavesOutWhatCannotBeAPcFileWhole) {
    StartInstrument(true);
    for (const char* name : {"A.BIN", "B.BIN", "C.BIN", "a:b.txt"}) {
        QFile file(Media(QStringLiteral("C/DATA/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name[1] == ':' ? 10 : 1000000, name[0]));
    }
    OpenWindow();
    Select("SYSTEM (C:)");
    Select("DATA");

    // three files of a million bytes: 44 at the start, then 33, 66 and 100
    SelectRows({"A.BIN", "B.BIN", "C.BIN"});
    list->OnCopy();
    {
        FakeHost progress;
        QList<int> positions;
        int nested = -1;
        progress.atPos = [&](int pos) {
            positions << pos;
            // another request while the files are read (events run meanwhile) gets nothing
            if (pos == 44)
                nested = int(clipboard.MimeData()->urls().size());
        };
        EXPECT_EQ(clipboard.MimeData()->urls().size(), 3);
        EXPECT_EQ(positions, (QList<int>{0, 44, 33, 66, 100, 100}));
        EXPECT_EQ(nested, 0);
        EXPECT_EQ(Fetches(), 3);
        EXPECT_EQ(progress.caption, "Quorvex File transfer progress");
        EXPECT_TRUE(progress.text.endsWith(" bytes will be transfered from the scope.\nPlease be patient !"))
            << progress.text.toStdString();
        EXPECT_TRUE(progress.cancelHidden);
        EXPECT_EQ(progress.open, 0);
    }

    // a copy that cannot be made whole (a folder holds its name) and a name that is no PC file name:
    // each reported and left out, the others still fetched
    SelectRows({"A.BIN", "B.BIN", "a:b.txt", "C.BIN"});
    list->OnCopy();
    ASSERT_TRUE(QFile::remove(AppPaths::DropFolder() + "/B.BIN")); // the first fetch's copy
    ASSERT_TRUE(QDir().mkpath(AppPaths::DropFolder() + "/B.BIN"));
    prompter.Answer(IDOK);
    prompter.Answer(IDOK);
    EXPECT_EQ(LocalPaths(clipboard.MimeData()->urls()),
              (QStringList{AppPaths::DropFolder() + "/A.BIN", AppPaths::DropFolder() + "/C.BIN"}));
    const QStringList texts = prompter.Texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.filter("Error: cannot open file\n" + AppPaths::DropFolder() + "/B.BIN").size(), 1)
        << texts.join('|').toStdString();
    EXPECT_EQ(texts.filter("The file name \"a:b.txt\" from the DSO cannot be used").size(), 1);
    EXPECT_EQ(Read(AppPaths::DropFolder() + "/C.BIN"), QByteArray(1000000, 'C'));
}

TEST_F(FileDragDropTest, ClassicFilesAreReadFromTheirOwnDirectoryFileAndTheWindowKeepsItsOwn) {
    StartInstrument(false);
    OpenWindow();
    // a medium selected lists its directory files: nothing to copy
    Select("Memory Card");
    SelectRows({"VELMAR_1.DIR"});
    list->OnCopy();
    EXPECT_EQ(clipboard.MimeData(), nullptr);

    QTreeWidgetItem* card = Find(*tree, "Memory Card");
    ASSERT_TRUE(card && card->childCount() > 0);
    tree->setCurrentItem(card->child(0));
    SelectRows({"SC1.TRC"});
    list->OnCopy();
    ASSERT_TRUE(clipboard.MimeData());

    // paste into the hard disk's directory file
    QTreeWidgetItem* hdd = Find(*tree, "Hard Disk");
    ASSERT_TRUE(hdd && hdd->childCount() > 0);
    tree->setCurrentItem(hdd->child(0));
    TakeCommands();
    list->OnPaste();
    EXPECT_EQ(Read(Media("HDD/VELMAR_1.DIR/SC1.TRC")), QByteArray(12345, 't'));
    const QStringList commands = TakeCommands();
    // the card is switched to the copied directory file before the read, and back to the window's
    // directory after it
    const qsizetype fetch = commands.indexOf("CHDR OFF;TRANSFER_FILE? DISK,CARD,FILE,'SC1.TRC'");
    ASSERT_GE(fetch, 1) << commands.join('\n').toStdString();
    EXPECT_GE(commands.lastIndexOf("DIRECTORY DISK,CARD,ACTION,SWITCH,'\\VELMAR_1.DIR\\'", fetch), 0);
    const qsizetype restore = commands.indexOf("DIRECTORY DISK,CARD,ACTION,SWITCH,'VELMAR_1.DIR'", fetch);
    EXPECT_GT(restore, fetch);
    EXPECT_GT(commands.indexOf(QRegularExpression("TRANSFER_FILE DISK,HDD,FILE,'SC1.TRC',#9.*")), restore);
}

} // namespace
