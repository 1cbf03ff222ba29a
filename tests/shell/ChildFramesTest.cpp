// The child frames of the window kinds and the explorer window.
#include "shell/ui/ChildFrames.h"
#include "shell/QuorvexDoc.h"
#include "shell/ui/QuorvexView.h"

#include "framework/Application.h"
#include "framework/StandardIds.h"
#include "framework/ui/QtServices.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QFile>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Opens documents through templates in an MDI main window and checks what each kind of child frame
// does with its size, buttons, panes and place. SetUp gives the application its main window before
// a test opens documents. Add ties a document, a frame and a view class to a resource id, and
// FrameOf finds the way back from an opened document through its first view to the frame. TextView
// and PanelView are bare views, so the frames can be tested without the contents of the program's
// own windows. TearDown closes the documents and then clears the output pane factory, which is
// shared by all terminal frames.
class TextView : public QPlainTextEdit, public View {
public:
    explicit TextView(QWidget* parent) : QPlainTextEdit(parent) {}
};

// A fixed-size view, as a front panel is.
class PanelView : public QWidget, public View {
public:
    explicit PanelView(QWidget* parent) : QWidget(parent) { setFixedSize(320, 200); }
};

class ChildFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = new MdiMainWindow;
        app.SetMainWnd(main);
        // A failed assertion here keeps the test body from running, so the tests can take a loaded
        // main window for granted.
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
        main->resize(1000, 800);
        main->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        app.CloseAllDocuments();
        FlushDeletes();
        // The factory is static and would outlive this test. The test of a terminal without its
        // output pane relies on finding none set.
        CTerminalChildFrm::SetOutputViewFactory(nullptr);
    }
    template <class Doc, class Frame, class V> DocTemplate* Add(int id) {
        DocTemplate* t = MakeDocTemplate<Doc, Frame, V>(id);
        app.AddDocTemplate(t);
        return t;
    }
    static MdiChildFrame* FrameOf(Document* doc) {
        // A null document and a frame of another kind both give null, so one assertion in the test
        // catches either. The document must have a view.
        return doc ? dynamic_cast<MdiChildFrame*>(doc->GetFirstView()->GetParentFrame()) : nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the profile is there before the
    // application and outlives it.
    TestProfile profile;
    Application app;
    MdiMainWindow* main = nullptr;
};
} // namespace

TEST_F(ChildFramesTest, ListAndDisplayFramesKeepAMinimumSize) {
    DocTemplate* t = Add<Document, CChildFrame, TextView>(IDR_PANEL_LIST);
    MdiChildFrame* frame = FrameOf(t->OpenDocumentFile(QString()));
    ASSERT_TRUE(frame);
    // Both sides are asked to go below the limit of 100. The later 300 by 200 is taken exactly,
    // which shows that the limit is a floor and not a fixed size.
    frame->resize(40, 30);
    EXPECT_GE(frame->width(), 100);
    EXPECT_GE(frame->height(), 100);
    frame->resize(300, 200);
    EXPECT_EQ(frame->size(), QSize(300, 200));
    EXPECT_FALSE(frame->windowIcon().isNull());
}

TEST_F(ChildFramesTest, FrontPanelFramesCannotBeResizedOrMaximised) {
    DocTemplate* t = Add<Document, CChildFrame2, PanelView>(240);
    MdiChildFrame* frame = FrameOf(t->OpenDocumentFile(QString()));
    ASSERT_TRUE(frame);
    QCoreApplication::processEvents();
    const QSize size = frame->size();
    EXPECT_GE(size.width(), 320);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    // With equal minimum and maximum sizes, Qt clamps the larger size straight back to the old
    // one.
    frame->resize(size + QSize(100, 100));
    EXPECT_EQ(frame->size(), size);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
}

TEST_F(ChildFramesTest, TheExplorerOpensAsAStripOverTheLeftQuarter) {
    DocTemplate* t = Add<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    // The expected strip is worked out from this area with whole-number division: a viewport 998
    // wide gives a strip 249 wide.
    const QSize client = main->MdiArea()->viewport()->size();
    // The count is shared by all explorer documents, so the test needs it at zero to begin with.
    // Each open document then adds one, and closing them brings it back to zero.
    EXPECT_EQ(CQuorvexDoc::AutomationLocks(), 0);
    Document* first = t->OpenDocumentFile(QString());
    Document* second = t->OpenDocumentFile(QString());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(CQuorvexDoc::AutomationLocks(), 2);
    for (Document* d : {first, second}) {
        MdiChildFrame* frame = FrameOf(d);
        EXPECT_EQ(frame->geometry(), QRect(0, 0, client.width() / 4, client.height()));
        EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    }
    // Moved away and activated again, it goes back.
    FrameOf(first)->move(300, 200);
    FrameOf(first)->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_EQ(FrameOf(first)->geometry(), QRect(0, 0, client.width() / 4, client.height()));
    t->CloseAllDocuments();
    FlushDeletes();
    EXPECT_EQ(CQuorvexDoc::AutomationLocks(), 0);
}

TEST_F(ChildFramesTest, TheExplorerTreeShowsTheScopeWithItsTwoWindowsAndStartsNothing) {
    DocTemplate* t = Add<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    Document* doc = t->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    auto* tree = dynamic_cast<CQuorvexView*>(doc->GetFirstView());
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->Root();
    EXPECT_EQ(root, tree->topLevelItem(0));
    EXPECT_EQ(root->text(0), "My Scope");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Terminal");
    EXPECT_EQ(root->child(1)->text(0), "Scope Display");
    for (QTreeWidgetItem* item : {root, root->child(0), root->child(1)})
        EXPECT_FALSE(item->icon(0).isNull()) << item->text(0).toStdString();
    // The scope's picture is not the terminal's.
    EXPECT_NE(root->icon(0).pixmap(16, 15).toImage(), root->child(0)->icon(0).pixmap(16, 15).toImage());

    tree->setCurrentItem(root->child(1));
    EXPECT_EQ(tree->SelectedItemData(), 0);
    // The signal is sent by hand in place of a mouse double click. The counts after it must still
    // be those of the explorer alone.
    emit tree->itemDoubleClicked(root->child(0), 0);
    EXPECT_EQ(t->GetDocumentCount(), 1);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
}

TEST_F(ChildFramesTest, TheExplorerPrintsAnEmptyPage) {
    DocTemplate* t = Add<CQuorvexDoc, CQuorvexChildFrm, CQuorvexView>(IDR_EXPLORER);
    ASSERT_TRUE(t->OpenDocumentFile(QString()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("explorer.pdf");
    SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    SharedPrinter().setOutputFileName(pdf);
    EXPECT_TRUE(app.ExecuteCommand(ID_FILE_PRINT_DIRECT));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The line end after the name keeps the "/Type /Pages" node of the PDF's page tree from being
    // counted as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 1);
    // The printer is shared, so it must not go on pointing at a file in a folder that is removed
    // when this test ends.
    SharedPrinter().setOutputFileName(QString());
}

TEST_F(ChildFramesTest, TheTerminalFrameHasTheInputPaneAboveTheOutputPane) {
    // The factory has to be set before the document opens: without it the terminal is not opened
    // at all, as the next test shows.
    CTerminalChildFrm::SetOutputViewFactory(ViewFactoryFor<TextView>());
    DocTemplate* t = Add<Document, CTerminalChildFrm, TextView>(IDR_TERMINAL);
    Document* doc = t->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Views().size(), 2);
    auto* frame = dynamic_cast<CTerminalChildFrm*>(FrameOf(doc));
    ASSERT_TRUE(frame);
    frame->resize(600, 400);
    QCoreApplication::processEvents();
    QSplitter* splitter = frame->Splitter();
    ASSERT_TRUE(splitter);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0), dynamic_cast<QWidget*>(doc->Views()[0]));
    EXPECT_EQ(splitter->widget(1), dynamic_cast<QWidget*>(doc->Views()[1]));
    // The input pane gets a fixed 80 pixels of the height and the output pane takes what is left
    // of the 400.
    EXPECT_EQ(splitter->sizes().first(), 80);
    EXPECT_GT(splitter->sizes().last(), 80);
    // The input pane takes commands first.
    EXPECT_EQ(frame->GetActiveView(), doc->Views()[0]);
}

TEST_F(ChildFramesTest, ATerminalWithoutItsOutputPaneIsNotOpened) {
    DocTemplate* t = Add<Document, CTerminalChildFrm, TextView>(IDR_TERMINAL);
    // A failed opening must leave nothing behind, neither a document in the template nor, once
    // deletions are flushed, an empty child window.
    EXPECT_EQ(t->OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(t->GetDocumentCount(), 0);
    FlushDeletes();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}
