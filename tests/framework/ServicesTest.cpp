// The desktop services: file-dialog filters and answers, the fallbacks, and the wait cursor's pairing.
#include "support/ScriptedServices.h"

#include "QtTestSupport.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

TEST(FileDialogs, FiltersInQtForm) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||", "Bitmap (*.bmp);;All Files (*)"},
        {"Panel Files (*.pnl)|*.pnl||", "Panel Files (*.pnl)"},
        {"DSO Files (*.*)|*.*||", "DSO Files (*)"},
        {"Traces|*.trc;*.trj||", "Traces (*.trc *.trj)"},
        {"Images (*.img)|*.img;*.bin||", "Images (*.img *.bin)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToQtFileFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
    // Only the first description and pattern pair counts: its two patterns are split at the
    // semicolon, and the later "*.*" is left out.
    EXPECT_EQ(FirstFilterPatterns("Traces|*.trc;*.trj|All|*.*||"), QStringList({"*.trc", "*.trj"}));
}

TEST(FileDialogs, DefaultExtension) {
    EXPECT_EQ(WithDefaultExtension("/t/panel", "pnl"), "/t/panel.pnl");
    EXPECT_EQ(WithDefaultExtension("/t/panel", ".pnl"), "/t/panel.pnl");
    EXPECT_EQ(WithDefaultExtension("/t/panel.txt", "pnl"), "/t/panel.txt");
    // An empty extension adds nothing, not even a dot.
    EXPECT_EQ(WithDefaultExtension("/t.d/panel", ""), "/t.d/panel");
}

TEST(FileDialogs, ScriptedAnswersAndTheFallback) {
    FileDialogRequest request;
    EXPECT_EQ(RunFileDialog(request), IDCANCEL); // no window system: cancelled
    {
        ScriptedFileDialogs dialogs;
        // Answers are used up in the order they are queued, so the first dialog returns both paths
        // and the second is cancelled.
        dialogs.ChooseMany({"/a/1.trc", "/a/2.trc"});
        dialogs.Cancel();
        EXPECT_EQ(RunFileDialog(request), IDOK);
        EXPECT_EQ(request.chosenPath, "/a/1.trc");
        EXPECT_EQ(request.chosenPaths.size(), 2);
        EXPECT_EQ(RunFileDialog(request), IDCANCEL);
        // The same request is used again, so a cancelled dialog has to clear the path that the
        // accepted one left in it.
        EXPECT_TRUE(request.chosenPath.isEmpty());
    }
    EXPECT_FALSE(FileDialogs::IsInstalled());
}

TEST(Services, FallbacksDoNothingHarmful) {
    QString folder = "/kept";
    // The folder is both input and output, and a refused choice must leave the caller's value as
    // it was.
    EXPECT_FALSE(FolderChooser::Instance().Choose({}, folder));
    EXPECT_EQ(folder, "/kept");
    EXPECT_FALSE(Shell::Instance().Open("/tmp"));
    Clipboard::Instance().SetText("x");
    EXPECT_EQ(Clipboard::Instance().Text(), "x");
    EXPECT_FALSE(Clipboard::Instance().SetImage("not a bmp"));
}

TEST(Services, TheMemoryClipboardOwnsItsDataAndTellsWhenFilesAreOnOffer) {
    MemoryClipboard clipboard;
    EXPECT_EQ(clipboard.MimeData(), nullptr);
    EXPECT_FALSE(clipboard.OffersFileUrls());
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile("/tmp/a.bin")});
    // QPointer turns null when its object is destroyed, so the deletion can be seen without
    // touching the freed data.
    QPointer<QMimeData> watch(files);
    clipboard.SetMimeData(files);
    EXPECT_EQ(clipboard.MimeData(), files);
    EXPECT_TRUE(clipboard.OffersFileUrls());
    EXPECT_TRUE(clipboard.Text().isEmpty());

    // text replaces the data, which the clipboard deletes; text alone offers no files
    clipboard.SetText("x");
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(clipboard.MimeData(), nullptr);
    EXPECT_FALSE(clipboard.OffersFileUrls());
    auto* text = new QMimeData;
    text->setText("plain");
    clipboard.SetMimeData(text);
    EXPECT_FALSE(clipboard.OffersFileUrls());
    EXPECT_TRUE(clipboard.Text().isEmpty());
    clipboard.SetMimeData(nullptr);
    EXPECT_EQ(clipboard.MimeData(), nullptr);
}

TEST(Services, WaitCursorsNestAndEndOnce) {
    CountingCursor cursor;
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_EQ(cursor.depth, 2);
            // Ending by hand takes the depth from 2 to 1. The destructor at the end of the block
            // must not count again, or the outer cursor would be ended too early.
            inner.End();
            EXPECT_EQ(cursor.depth, 1);
        }
        EXPECT_EQ(cursor.depth, 1);
    }
    EXPECT_EQ(cursor.depth, 0);
    EXPECT_EQ(cursor.begins, 2);
}
