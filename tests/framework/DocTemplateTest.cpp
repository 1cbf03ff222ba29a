// Document templates: the seven document-string fields, default titles, open documents per template,
// failed openings, closing, and the framework's New and Open commands.
#include "framework/Application.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "support/PlainWindows.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct CountingView : View {
    static inline int alive = 0;
    int initialUpdates = 0;
    CountingView() { ++alive; }
    ~CountingView() override { --alive; }
    void OnInitialUpdate() override { ++initialUpdates; }
};

// The factory creates the document inside OpenDocumentFile, so a test cannot reach the instance
// before OnNewDocument runs. The static failNew lets it order the failure beforehand.
struct TestDoc : Document {
    static inline bool failNew = false;
    static inline int alive = 0;
    TestDoc() { ++alive; }
    ~TestDoc() override { --alive; }
    BOOL OnNewDocument() override { return failNew ? FALSE : Document::OnNewDocument(); }
};

// Fields are separated by newlines and found by position. The leading newline makes the window
// title empty, and the empty fourth and fifth fields mean no file filter and no extension.
const char* const kTerminal = "\nTerminal\nTerminal\n\n\nQVTerminal.Document\nQVTerminal Document";
const char* const kDisplay =
    "\nDisplay\nDisplay\nBitmap (*.bmp)\n.bmp\nQVDisplay.Document\nQVDisplay Document";

class DocTemplateTest : public ::testing::Test {
protected:
    DocTemplate* Add(int id, const char* docString) {
        auto* t = new DocTemplate(
            id, QString::fromUtf8(docString), [] { return new TestDoc; }, PlainFrame::Factory(),
            [](QWidget*) { return new CountingView; });
        app.AddDocTemplate(t);
        return t;
    }
    // failNew is static and would outlast the test, so it is reset here. The counts are read only
    // after closing, while the fixture's application and main window still exist.
    void TearDown() override {
        TestDoc::failNew = false;
        app.CloseAllDocuments();
        EXPECT_EQ(TestDoc::alive, 0);
        EXPECT_EQ(CountingView::alive, 0);
    }

    // Members are built in this order and destroyed in reverse, so the profile and prompter are in
    // place before the application and outlive it.
    TestProfile profile;
    ScriptedPrompter prompter;
    Application app;
    PlainMainWindow main;
};
} // namespace

TEST_F(DocTemplateTest, DocumentStringFields) {
    DocTemplate* t = Add(135, kDisplay);
    const struct {
        DocTemplate::DocStringIndex index;
        const char* text;
    } fields[] = {
        {DocTemplate::windowTitle, ""},
        {DocTemplate::docName, "Display"},
        {DocTemplate::fileNewName, "Display"},
        {DocTemplate::filterName, "Bitmap (*.bmp)"},
        {DocTemplate::filterExt, ".bmp"},
        {DocTemplate::regFileTypeId, "QVDisplay.Document"},
        {DocTemplate::regFileTypeName, "QVDisplay Document"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(t->GetDocString(f.index), QString::fromUtf8(f.text)) << f.index;
    // Only two fields are given, so asking for a later one must yield an empty string. The
    // factories can be null because no document is opened.
    DocTemplate shortOne(1, QStringLiteral("\nName"), nullptr, nullptr, nullptr);
    EXPECT_EQ(shortOne.GetDocString(DocTemplate::regFileTypeId), QString());
}

TEST_F(DocTemplateTest, NewDocumentsGetNumberedTitlesAndCount) {
    // An empty path asks for a new document, and the second argument says whether its frame is
    // shown.
    DocTemplate* t = Add(134, kTerminal);
    Document* first = t->OpenDocumentFile(QString(), TRUE);
    Document* second = t->OpenDocumentFile(QString(), FALSE);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Terminal1");
    EXPECT_EQ(second->GetTitle(), "Terminal2");
    EXPECT_EQ(t->GetDocumentCount(), 2);
    EXPECT_EQ(first->GetDocTemplate(), t);

    // The frame carries the title; only the visible one was activated; each view had its initial update.
    ASSERT_EQ(main.frames.size(), 2);
    EXPECT_EQ(main.frames[0]->GetWindowTitle(), "Terminal1");
    EXPECT_TRUE(main.frames[0]->visible);
    EXPECT_FALSE(main.frames[1]->visible);
    // The cast holds because the view factory in Add makes nothing but CountingView.
    EXPECT_EQ(static_cast<CountingView*>(first->GetFirstView())->initialUpdates, 1);
    EXPECT_EQ(main.GetActiveFrame(), main.frames[0]);

    // Closing a document takes its frame and views along and the count down; numbering goes on.
    first->OnCloseDocument();
    EXPECT_EQ(t->GetDocumentCount(), 1);
    EXPECT_EQ(main.frames.size(), 1);
    // The number comes from a running counter, not from the open count: one document is open here,
    // and count plus one would give a second "Terminal2".
    EXPECT_EQ(t->OpenDocumentFile(QString())->GetTitle(), "Terminal3");
}

TEST_F(DocTemplateTest, FailedNewDocumentLeavesNothingOpen) {
    DocTemplate* t = Add(134, kTerminal);
    TestDoc::failNew = true;
    EXPECT_EQ(t->OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(t->GetDocumentCount(), 0);
    EXPECT_TRUE(main.frames.isEmpty());
    // The factory had already made the document when OnNewDocument failed, so zero shows that it
    // was deleted and not merely left off the template's list.
    EXPECT_EQ(TestDoc::alive, 0);
    // A failed attempt does not use up a number.
    TestDoc::failNew = false;
    EXPECT_EQ(t->OpenDocumentFile(QString())->GetTitle(), "Terminal1");

    // Without a frame there is no document either.
    DocTemplate noFrame(
        9, QString::fromUtf8(kTerminal), [] { return new TestDoc; },
        [](Document*, DocTemplate*) -> FrameWindow* { return nullptr; }, nullptr);
    // This template is not registered with the application. A document left behind by the missing
    // frame would still show in TearDown's count.
    EXPECT_EQ(noFrame.OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(noFrame.GetDocumentCount(), 0);
}

TEST_F(DocTemplateTest, UpdateAllViewsSkipsTheSender) {
    struct HintView : View {
        QList<long> hints;
        void OnUpdate(View*, long hint) override { hints << hint; }
    } a, b;
    TestDoc doc;
    doc.AddView(&a);
    doc.AddView(&b);
    // The hint goes to each attached view except the one named as sender, so 7 reaches b alone.
    doc.UpdateAllViews(&a, 7);
    EXPECT_TRUE(a.hints.isEmpty());
    EXPECT_EQ(b.hints, QList<long>({7}));
    doc.RemoveView(&a);
    EXPECT_EQ(a.GetDocument(), nullptr);
    EXPECT_EQ(doc.Views().size(), 1);
    // Views and document are all locals here, so b is detached by hand before they are destroyed.
    doc.RemoveView(&b);
}

TEST_F(DocTemplateTest, ViewRefForgetsADestroyedView) {
    ViewRef<CountingView> ref;
    EXPECT_FALSE(ref);
    {
        CountingView v;
        // The reference does not own the view. When v leaves its scope, ref turns null without
        // being reset.
        ref = &v;
        EXPECT_EQ(ref.get(), &v);
    }
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(DocTemplateTest, FileNewOffersTheTemplatesWithAFileNewName) {
    Add(134, kTerminal);
    DocTemplate* display = Add(135, kDisplay);
    // The third field, the File New name, is empty here, so this template must not be offered
    // although it has a document name.
    Add(9, "\nHidden\n\n\n\nQVHidden.Document\nQVHidden Document");
    QStringList offered;
    ScriptedCommandDialogs chooser;
    chooser.choose = [&](const QList<DocTemplate*>& list) -> DocTemplate* {
        for (DocTemplate* t : list)
            offered << t->GetDocString(DocTemplate::fileNewName);
        // Templates are offered in the order they were added, so index 1 is Display.
        return list[1];
    };
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(offered, QStringList({"Terminal", "Display"}));
    EXPECT_EQ(display->GetDocumentCount(), 1);

    // Cancelling the chooser opens nothing.
    chooser.choose = [](const QList<DocTemplate*>&) -> DocTemplate* { return nullptr; };
    app.ExecuteCommand(ID_FILE_NEW);
    EXPECT_EQ(display->GetDocumentCount(), 1);
}

TEST_F(DocTemplateTest, FileOpenPicksTheTemplateByExtensionAndRemembersTheFile) {
    DocTemplate* terminal = Add(134, kTerminal);
    DocTemplate* display = Add(135, kDisplay);
    // The recent-file list is set up before the first open, so that the opened path is recorded in
    // it.
    app.LoadStdProfileSettings(4);
    QTemporaryDir dir;
    const QString bmp = dir.filePath("screen.bmp");
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM");
    f.close();

    ScriptedFileDialogs dialogs;
    dialogs.Choose(bmp);
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_OPEN));
    ASSERT_EQ(dialogs.Requests().size(), 1);
    // Terminal has no filter name and adds no entry. Display gives one pair of description and
    // pattern, followed by the pair for all files and the closing double bar.
    EXPECT_EQ(dialogs.Requests()[0].filter, "Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    EXPECT_FALSE(dialogs.Requests()[0].save);
    EXPECT_EQ(display->GetDocumentCount(), 1);
    EXPECT_EQ(terminal->GetDocumentCount(), 0);
    EXPECT_EQ(display->Documents()[0]->GetTitle(), "screen.bmp");
    EXPECT_EQ(app.GetRecentFileList()->At(0), bmp);

    // The same file again activates the open document.
    EXPECT_EQ(app.OpenDocumentFile(bmp), display->Documents()[0]);
    EXPECT_EQ(display->GetDocumentCount(), 1);

    // The recent-file entry reopens it; one whose file went away is dropped from the list with a message.
    display->CloseAllDocuments();
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(display->GetDocumentCount(), 1);
    display->CloseAllDocuments();
    QFile::remove(bmp);
    // The command counts as handled even though the file is gone; the failure shows in the
    // document count, the shortened list and the message.
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(display->GetDocumentCount(), 0);
    EXPECT_EQ(app.GetRecentFileList()->Count(), 0);
    // The prompter has recorded since the start of the test, so one prompt also means that the
    // earlier openings were silent.
    EXPECT_EQ(prompter.Prompts().size(), 1);
    EXPECT_TRUE(prompter.Texts()[0].startsWith("Failed to open document."));
}

TEST_F(DocTemplateTest, RecentFileMenuEntries) {
    app.LoadStdProfileSettings(4);
    // With an empty list the first entry stays as a disabled placeholder and the entries after it
    // are hidden.
    EXPECT_EQ(app.UpdateCommand(ID_FILE_MRU_FILE1).Text(), "Recent File");
    EXPECT_FALSE(app.UpdateCommand(ID_FILE_MRU_FILE1).IsEnabled());
    EXPECT_FALSE(app.UpdateCommand(ID_FILE_MRU_FILE1 + 1).IsVisible());
    app.GetRecentFileList()->Add("/data/one.bmp");
    app.GetRecentFileList()->Add("/data/two&three.bmp");
    // The newest file comes first. The ampersand before the digit marks the access key, while the
    // one in the path is doubled so that the menu shows it literally.
    EXPECT_EQ(app.UpdateCommand(ID_FILE_MRU_FILE1).Text(), "&1 /data/two&&three.bmp");
    EXPECT_EQ(app.UpdateCommand(ID_FILE_MRU_FILE1 + 1).Text(), "&2 /data/one.bmp");
    EXPECT_FALSE(app.UpdateCommand(ID_FILE_MRU_FILE1 + 2).IsVisible());
}
