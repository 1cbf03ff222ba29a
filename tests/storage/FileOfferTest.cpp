// The rules of handing the file list's files over: when a data source renders and fetches, the fetch
// progress, and what a drop onto the tree or the list accepts.
#include "storage/FileOffer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Plays a sequence of events on one data source's gate and the drop source; one letter per request:
// '-' refused, 'F' fetched, '!' a fetch that failed, 'R' rendered from the copies already fetched.
//   m  a request while the drag moves (button held)     d  a request after the button was released
//   e  Escape during the drag                            r  a request (a paste, or after the drag)
//   x  the copies fetched so far are no longer whole     f  the next fetch fails
QString Play(bool clipboardCopy, const std::string& events, int* renderCount = nullptr) {
    FileRenderGate gate(clipboardCopy);
    CFileDropSource source;
    bool whole = true, failNext = false;
    QString out;
    for (char e : events) {
        if (e == 'x') {
            whole = false;
            continue;
        }
        if (e == 'f') {
            failNext = true;
            continue;
        }
        if (e == 'e') {
            gate.SetDragState(source.QueryContinueDrag(true, Qt::LeftButton));
            continue;
        }
        if (e == 'm' || e == 'd')
            gate.SetDragState(source.QueryContinueDrag(false, e == 'm' ? Qt::LeftButton : Qt::NoButton));
        const FileRenderGate::Decision decision = gate.Request(whole);
        const bool ok = !(decision.fetch && failNext);
        if (decision.fetch) {
            failNext = false;
            whole = ok;
        }
        gate.Rendered(decision.fetch, ok);
        out += !decision.render ? '-' : !decision.fetch ? 'R' : ok ? 'F' : '!';
    }
    if (renderCount)
        *renderCount = gate.RenderCount();
    return out;
}

TEST(FileRenderGate, EachSequenceFetchesWhenTheRulesSay) {
    const std::string manyMoves(150, 'm');
    const struct {
        const char* what;
        bool copy;
        std::string events;
        const char* expected;
    } cases[] = {
        {"a drag asks while moving, then after the drop", false, "mmdrr", "--FRR"},
        {"a drag cancelled with Escape reads nothing", false, "mer", "--"},
        {"a drag whose first request is the drop", false, "dr", "FR"},
        {"150 requests refused during the drag still leave the fetch to the drop", false, manyMoves + "dr",
         nullptr},
        {"a copy fetches at its first two requests, then names the copies", true, "rrrr", "FFRR"},
        {"copies gone since: fetched again", true, "rrrxrr", "FFRFR"},
        {"a failed fetch is tried again at the next request", false, "mfdr", "-!F"},
        {"a failed first copy request", true, "frrrr", "!FFR"},
    };
    for (const auto& c : cases) {
        const QString expected = c.expected ? QString::fromLatin1(c.expected) : QString(150, '-') + "FR";
        EXPECT_EQ(Play(c.copy, c.events), expected) << c.what;
    }
    int count = 0;
    Play(false, manyMoves + "d", &count);
    EXPECT_EQ(count, 151); // every request counts, refused or not
}

TEST(FileRenderGate, TheDropSourceEndsTheListDragOnDropAndCancel) {
    CFileDropSource source;
    const struct {
        bool escape;
        Qt::MouseButtons buttons;
        DragState state;
        bool stillDragging;
    } cases[] = {{false, Qt::LeftButton, DragState::Moving, true},
                 {false, Qt::RightButton, DragState::Moving, true},
                 {false, Qt::NoButton, DragState::Dropped, false},
                 {true, Qt::LeftButton, DragState::Cancelled, false}};
    for (const auto& c : cases) {
        CFileDropSource::DraggingFromList = true;
        EXPECT_EQ(source.QueryContinueDrag(c.escape, c.buttons), c.state);
        EXPECT_EQ(source.LastDragState, c.state);
        EXPECT_EQ(CFileDropSource::DraggingFromList, c.stillDragging);
    }
    CFileDropSource::DraggingFromList = false;

    // once a drag is over, what it came to stays with its own source
    FileRenderGate gate(false);
    gate.SetDragState(DragState::Dropped);
    gate.SetDragState(DragState::Cancelled);
    EXPECT_EQ(gate.State(), DragState::Dropped);
}

TEST(FetchProgress, StaysWithinZeroAndAHundredForEveryTotal) {
    EXPECT_EQ(FetchStartPosition(3), 44);
    EXPECT_EQ(FetchStartPosition(1), 1);
    constexpr uint64_t MB = 1000000, GB = 1000 * MB;
    const struct {
        uint64_t done, total;
        int position;
    } cases[] = {
        {MB, 3 * MB, 33}, {2 * MB, 3 * MB, 66},         {3 * MB, 3 * MB, 100},      {0, 0, 100},
        {5, 0, 100},      {5 * GB, 6 * GB, 83},         {4295 * MB, 8590 * MB, 50}, {7 * MB, 3 * MB, 100},
        {0, 5 * GB, 0},   {UINT64_MAX, UINT64_MAX, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(FetchProgressPosition(c.done, c.total), c.position) << c.done << " of " << c.total;
}

TEST(DropRules, DragEnterTakesARegularFileFirstAndTrustsTheListsOwnDrag) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    auto url = [&](const char* name) { return QUrl::fromLocalFile(dir.filePath(name)); };
    const struct {
        const char* what;
        bool offers;
        QList<QUrl> urls;
        bool accepted;
    } cases[] = {
        {"a PC file", true, {url("a.bin")}, true},
        {"a PC file, then a folder: only the first is looked at", true, {url("a.bin"), url("folder")}, true},
        {"a folder", true, {url("folder")}, false},
        {"a FIFO", true, {url("fifo")}, false},
        {"a missing file", true, {url("gone.bin")}, false},
        {"no local file", true, {QUrl("https://example.invalid/a.bin")}, false},
        {"no files on offer", false, {}, false},
        {"the list's own files while they are dragged", true, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptsDraggedFiles(c.offers, c.urls), c.accepted) << c.what;
    EXPECT_EQ(LocalPaths({url("a.bin"), QUrl("https://example.invalid/b"), url("folder")}),
              (QStringList{dir.filePath("a.bin"), dir.filePath("folder")}));
}

TEST(DropRules, TreeAndListTakeDropsWhereFilesCanGo) {
    const struct {
        bool accepted;
        FileTreeItemKind kind;
        bool driveLetters, selected, dragging;
        bool tree, list;
    } cases[] = {
        {true, ITEM_DIRECTORY, true, false, false, true, true},
        {true, ITEM_MEDIUM, true, false, false, true, true},
        {true, ITEM_ROOT, true, false, false, true, false},
        {true, ITEM_NONE, true, false, false, false, false},
        {true, ITEM_DIRECTORY_FILE, false, false, false, true, true},
        {true, ITEM_MEDIUM, false, false, false, false, false},
        {false, ITEM_DIRECTORY, true, false, false, false, false},
        // the list's own files: not onto their own directory, and never onto the list
        {true, ITEM_DIRECTORY, true, true, true, false, false},
        {true, ITEM_DIRECTORY, true, false, true, true, false},
        {true, ITEM_DIRECTORY, true, true, false, true, true},
    };
    for (const auto& c : cases) {
        CFileDropSource::DraggingFromList = c.dragging;
        EXPECT_EQ(TreeTakesDrop(c.accepted, c.kind, c.driveLetters, c.selected), c.tree)
            << c.kind << c.driveLetters << c.selected << c.dragging;
        EXPECT_EQ(ListTakesDrop(c.accepted, c.kind, c.driveLetters), c.list)
            << c.kind << c.driveLetters << c.dragging;
    }
    CFileDropSource::DraggingFromList = false;
}

} // namespace
