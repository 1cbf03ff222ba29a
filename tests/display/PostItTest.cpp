// Notes on the display picture in a display window on the main frame, against the simulated instrument:
// Annotate's placement and font scaling, Cancel, an emptied text and the 21st note, the annotation
// dialog with its choosers, Defaults, size check and settings, dragging, resizing, Edit's font and
// pull-in, the PostIt menu, the notes burnt by Copy and Save As and printed to a PDF, and pictures of a
// window with two notes and of the dialog.
#include "BmpFixtures.h"
#include "DisplayWindowFixture.h"

#include "comm/NetworkDevice.h"
#include "display/DisplayRules.h"
#include "display/PostItRules.h"
#include "display/ui/AnnotationDialog.h"
#include "display/ui/PostIt.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/QtServices.h"
#include "framework/ui/ViewPrinting.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "sim/core/RolpServer.h"
#include "support/ScriptedNoteChoosers.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {
const QString kSection = QStringLiteral("ScopeDisplay");
const QSize kImage(640, 480);

// The pixels where two images of one size differ.
QRect ChangedPixels(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

void Send(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A left-button drag on w from its point at by delta, as the mouse does it.
void Drag(QWidget* w, const QPoint& at, const QPoint& delta) {
    Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(w, QEvent::MouseMove, at + delta, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, at + delta, Qt::LeftButton);
}

class PostItTest : public DisplayWindowFixture {
protected:
    void SetUp() override {
        DisplayWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        frame->resize(1700, 1300); // room for a view at twice the picture's size
        UseSim();
        doc = Open();
        ASSERT_TRUE(doc);
        view = doc->DisplayView();
        ASSERT_TRUE(view);
        SizeClient(kImage);
        original = fixtures::Oracle(doc->WorkingImage().Bytes()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(original.size(), kImage);
    }
    void TearDown() override {
        DisplayWindowFixture::TearDown();
        EXPECT_EQ(choosers.unexpected, 0);
    }
    void SizeClient(const QSize& client) {
        view->SizeFrameToClient(client.width(), client.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(view->size(), client);
    }
    // The next annotation dialog: text typed (LF lines), Defaults pressed when asked, then OK.
    void WriteNote(const QString& text, bool defaults = true) {
        dialogs.Act([text, defaults](QDialog& d) {
            auto& dialog = static_cast<CAnnotationDialog&>(d);
            dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT)->setPlainText(text);
            if (defaults)
                dialog.GetDlgItem<QPushButton>(CAnnotationDialog::IDC_DEFAULTS)->click();
            dialog.accept();
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
    }
    // The next annotation dialog: text typed, the two colours chosen through the choosers, then
    // (after look, when given) OK.
    void WriteColouredNote(const QString& text, COLORREF textColour, COLORREF backColour,
                           std::function<void(CAnnotationDialog&)> look = nullptr) {
        dialogs.Act([=, this](QDialog& d) {
            auto& dialog = static_cast<CAnnotationDialog&>(d);
            dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT)->setPlainText(text);
            choosers.AnswerColor(textColour);
            choosers.AnswerColor(backColour);
            dialog.OnTextColor();
            dialog.OnBackColor();
            if (look)
                look(dialog);
            dialog.accept();
            return IDOK;
        });
    }
    CPostIt* Note(int i) const {
        const std::vector<const DisplayNote*> notes = view->Notes();
        return i < int(notes.size()) ? dynamic_cast<CPostIt*>(const_cast<DisplayNote*>(notes[i])) : nullptr;
    }
    CPostIt* Annotate(const QString& text) {
        WriteNote(text);
        const size_t before = view->Notes().size();
        app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
        return view->Notes().size() == before + 1 ? Note(int(before)) : nullptr;
    }
    // The picture as Save As writes it.
    QImage Saved() {
        files.Choose(folder.filePath("saved.bmp"));
        app.ExecuteCommand(ID_FILE_SAVE_AS);
        return QImage(folder.filePath("saved.bmp")).convertToFormat(QImage::Format_RGB32);
    }
    QImage Copied() {
        app.ExecuteCommand(ID_EDIT_COPY);
        return fixtures::Oracle(clipboard.Image()).convertToFormat(QImage::Format_RGB32);
    }
    // What Save As and Copy burn lies inside the note's picture rectangle, covers most of it, and that
    // rectangle is where the note is seen on screen, mapped to the picture.
    void ExpectBurntWhereSeen(const CPostIt* note) {
        const QRect inImage = note->ImageRect();
        const QRect onScreen = note->m_pMoverWnd->geometry();
        const QSize client = view->size();
        EXPECT_LE((ScalePoint(onScreen.topLeft(), kImage, client) - inImage.topLeft()).manhattanLength(), 1);
        const QSize seen = ScaleSize(onScreen.size(), kImage, client);
        EXPECT_LE(std::abs(seen.width() - inImage.width()), 3);
        EXPECT_LE(std::abs(seen.height() - inImage.height()), 3);
        const QImage saved = Saved();
        const QImage copied = Copied();
        EXPECT_EQ(saved, copied);
        const QRect changed = ChangedPixels(original, saved);
        EXPECT_TRUE(inImage.contains(changed)) << changed.x() << "," << changed.y() << " " << changed.width();
        EXPECT_GT(changed.width(), inImage.width() / 2);
        EXPECT_GT(changed.height(), inImage.height() / 2);
        EXPECT_EQ(fixtures::Oracle(doc->WorkingImage().Bytes()).convertToFormat(QImage::Format_RGB32),
                  original);
    }

    ScriptedNoteChoosers choosers;
    QTemporaryDir folder;
    CScopeDisplayDoc* doc = nullptr;
    CScopeDisplayView* view = nullptr;
    QImage original;

    // The page Print renders, at 50 dots per inch.
    QImage PrintedPage(const QString& name) {
        const QString pdf = folder.filePath(name + ".pdf");
        SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
        SharedPrinter().setOutputFileName(pdf);
        app.ExecuteCommand(ID_FILE_PRINT_DIRECT);
        SharedPrinter().setOutputFileName(QString());
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        EXPECT_FALSE(pdftoppm.isEmpty()) << "needs pdftoppm (poppler-utils, installed by scripts/bootstrap)";
        QProcess render;
        render.start(pdftoppm, {"-png", "-r", "50", "-singlefile", pdf, folder.filePath(name)});
        EXPECT_TRUE(render.waitForFinished(30000));
        return QImage(folder.filePath(name + ".png")).convertToFormat(QImage::Format_RGB32);
    }
};
} // namespace

TEST_F(PostItTest, ANewNoteIsCentredAndItsFontFollowsTheWindow) {
    const QString text = "Trigger\r\n\r\nhere";
    CPostIt* note = Annotate("Trigger\n\nhere");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->m_strText, text);
    EXPECT_EQ(note->m_CreationFont.faceName, "Arial");
    EXPECT_EQ(note->m_CreationFont.height, -13);
    EXPECT_EQ(note->m_crTextColor, 0u);
    EXPECT_EQ(note->m_crBackColor, 0x0080FFFFu);
    EXPECT_EQ(Profile::GetInt(kSection, "BackColor", 0), 0x0080FFFF);
    EXPECT_EQ(Profile::GetInt(kSection, "TextColor", -1), 0);
    // Its size in the picture is the text's at the creation font, and it sits in the middle of both.
    const QFont font = FontOf(note->m_CreationFont);
    const QSize measured = MeasureNoteText(text, font);
    EXPECT_EQ(note->m_sizeImage, measured);
    EXPECT_EQ(measured.height(), 3 * QFontMetrics(font).height() + 2); // the empty line counts
    EXPECT_EQ(note->m_ptImage, CentredIn(kImage, measured));
    EXPECT_EQ(note->m_ptView, CentredIn(kImage, measured));
    EXPECT_EQ(note->m_pTextWnd->Font().height, -13);
    EXPECT_EQ(note->m_pMoverWnd->geometry(), note->m_pTextWnd->geometry());
    EXPECT_TRUE(note->m_pMoverWnd->isVisible());
    // The mover lies directly above the text window; both carry the window id.
    const QObjectList order = view->children();
    EXPECT_EQ(order.indexOf(note->m_pTextWnd.data()) + 1, order.indexOf(note->m_pMoverWnd.data()));
    EXPECT_EQ(note->m_pMoverWnd->objectName(), QString::number(20 * CScopeDisplayView::ViewsCreated()));
    EXPECT_EQ(MovedPostIt(), note);
    RaiseMovedPostIt();
    EXPECT_EQ(MovedPostIt(), nullptr);

    // Twice the picture's size: the same spot of the picture, about twice the font and the box.
    SizeClient(kImage * 2);
    EXPECT_EQ(note->m_pTextWnd->Font().height, -26);
    EXPECT_EQ(note->m_ptView, note->m_ptImage * 2);
    EXPECT_EQ(note->m_sizeView, measured * 2);
    EXPECT_NEAR(note->m_sizeView.width(), 2 * measured.width(), 8);
    EXPECT_EQ(note->m_ptImage, CentredIn(kImage, measured)); // resizing never moves it in the picture
    // A note made at that size has the larger font from the start, centred in the view's pixels.
    CPostIt* second = Annotate("Second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_pTextWnd->Font().height, -26);
    EXPECT_EQ(second->m_ptView, CentredIn(kImage * 2, ScaleSize(second->m_sizeImage, kImage * 2, kImage)));
    EXPECT_EQ(second->m_pMoverWnd->objectName(), QString::number(1 + 20 * CScopeDisplayView::ViewsCreated()));
    // An odd size: scaled each way on its own, the smaller scale for the font.
    SizeClient(QSize(960, 600));
    EXPECT_EQ(note->m_pTextWnd->Font().height, ScaledFontHeight(-13, 1.5, 1.25));
    EXPECT_EQ(note->m_ptView, ScalePoint(note->m_ptImage, QSize(960, 600), kImage));
}

TEST_F(PostItTest, CancelAnEmptyTextAndTheTwentyFirstNoteLeaveNoNote) {
    dialogs.Answer(IDCANCEL);
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    WriteNote("");
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    EXPECT_EQ(dialogs.Runs(), QStringList({"CAnnotationDialog", "CAnnotationDialog"}));
    EXPECT_TRUE(view->Notes().empty());
    EXPECT_TRUE(view->findChildren<CPostItTextWnd*>().isEmpty());
    EXPECT_TRUE(view->findChildren<CPostItMoverWnd*>().isEmpty());
    EXPECT_FALSE(Profile::HasValue(kSection, "BackColor")); // nothing was placed, nothing is kept

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Annotate(QString("note %1").arg(i))) << i;
    prompter.Answer(IDOK);
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    EXPECT_EQ(prompter.Texts(), QStringList({"Too many labels !\nMaximum allowed is 20"}));
    EXPECT_EQ(view->Notes().size(), 20u);
    EXPECT_EQ(view->findChildren<CPostItTextWnd*>().size(), 20);
    EXPECT_EQ(dialogs.Runs().size(), 22); // no dialog for the 21st
}

TEST_F(PostItTest, TheDialogsChoosersDefaultsSizeCheckAndSettings) {
    LogFont stored;
    stored.faceName = "Courier";
    stored.height = -20;
    stored.weight = 700;
    stored.italic = 1;
    CAnnotationDialog::WriteProfileFont(stored);
    LogFont picked;
    picked.faceName = "DejaVu Sans";
    picked.height = -16;
    picked.weight = 400;
    dialogs.Act([&](QDialog& d) {
        auto& dialog = static_cast<CAnnotationDialog&>(d);
        dialog.show();
        auto label = [&](int id) { return dialog.GetDlgItem<QLabel>(id)->text(); };
        // A new note starts from the settings' font.
        EXPECT_EQ(dialog.m_LogFont, stored);
        EXPECT_EQ(label(CAnnotationDialog::IDC_FONT_NAME), "Courier");
        EXPECT_EQ(label(CAnnotationDialog::IDC_POINT_SIZE), "15");
        EXPECT_EQ(dialog.GetDlgItem<CColorSwatch>(CAnnotationDialog::IDC_BACK_SWATCH)->Color(), 0x0080FFFFu);
        // The swatch and the buttons open the colour chooser on the colour they show.
        choosers.AnswerColor(RGB(255, 0, 0));
        QTest::mouseClick(dialog.GetDlgItem<QWidget>(CAnnotationDialog::IDC_TEXT_SWATCH), Qt::LeftButton);
        EXPECT_EQ(dialog.m_crTextColor, RGB(255, 0, 0));
        EXPECT_EQ(dialog.GetDlgItem<CColorSwatch>(CAnnotationDialog::IDC_TEXT_SWATCH)->Color(),
                  RGB(255, 0, 0));
        choosers.CancelColor();
        dialog.GetDlgItem<QPushButton>(CAnnotationDialog::IDC_BACK_COLOR)->click();
        EXPECT_EQ(dialog.m_crBackColor, 0x0080FFFFu);
        EXPECT_EQ(choosers.colourRequests, QList<uint32_t>({0u, 0x0080FFFFu}));
        // The font chooser: its choice shown and kept in the settings; Cancel keeps the font.
        choosers.AnswerFont(picked);
        dialog.GetDlgItem<QPushButton>(CAnnotationDialog::IDC_FONT)->click();
        EXPECT_EQ(choosers.fontRequests.value(0), stored);
        EXPECT_EQ(label(CAnnotationDialog::IDC_FONT_NAME), "DejaVu Sans");
        EXPECT_EQ(label(CAnnotationDialog::IDC_POINT_SIZE), "12");
        EXPECT_EQ(CAnnotationDialog::ProfileFont(), picked);
        choosers.CancelFont();
        QTest::mouseClick(dialog.GetDlgItem<QWidget>(CAnnotationDialog::IDC_FONT_FIELDS), Qt::LeftButton);
        EXPECT_EQ(choosers.fontRequests.size(), 2);
        EXPECT_EQ(dialog.m_LogFont, picked);
        // Defaults: Arial at 10 points, black on light yellow; weight and style stay; nothing stored.
        dialog.GetDlgItem<QPushButton>(CAnnotationDialog::IDC_DEFAULTS)->click();
        EXPECT_EQ(label(CAnnotationDialog::IDC_FONT_NAME), "Arial");
        EXPECT_EQ(label(CAnnotationDialog::IDC_POINT_SIZE), "10");
        EXPECT_EQ(dialog.m_crTextColor, 0u);
        EXPECT_EQ(dialog.m_LogFont.weight, 400);
        EXPECT_EQ(CAnnotationDialog::ProfileFont(), picked);
        // A text too large for the picture keeps the dialog open.
        prompter.Answer(IDOK);
        dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT)->setPlainText(QString(120, 'W'));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompter.Texts().value(0), LoadResString(IDS_NOTE_TOO_LARGE));
        dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT)->setPlainText("Fits\nnow");
        dialog.accept();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    ASSERT_EQ(view->Notes().size(), 1u);
    const CPostIt* note = Note(0);
    EXPECT_EQ(note->m_strText, "Fits\r\nnow");
    EXPECT_EQ(note->m_CreationFont.faceName, "Arial");
    EXPECT_EQ(note->m_CreationFont.height, -13);
    EXPECT_EQ(note->m_crTextColor, 0u);
    EXPECT_EQ(note->m_crBackColor, 0x0080FFFFu);

    // The next note's dialog reads the font chosen before; a size outside 4 ... 72 points is refused.
    LogFont huge = picked;
    huge.height = -200;
    dialogs.Act([&](QDialog& d) {
        auto& dialog = static_cast<CAnnotationDialog&>(d);
        dialog.show();
        EXPECT_EQ(dialog.m_LogFont, picked);
        choosers.AnswerFont(huge);
        dialog.GetDlgItem<QPushButton>(CAnnotationDialog::IDC_FONT)->click();
        EXPECT_EQ(dialog.GetDlgItem<QLabel>(CAnnotationDialog::IDC_POINT_SIZE)->text(), "150");
        prompter.Answer(IDOK);
        dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT)->setPlainText("x");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompter.Texts().value(1), "Please enter an integer between 4 and 72.");
        return IDCANCEL;
    });
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    EXPECT_EQ(view->Notes().size(), 1u);
}

TEST_F(PostItTest, ADraggedNoteStopsAtTheEdgeKeepsItsPlaceInThePictureAndIsBurntThere) {
    CPostIt* note = Annotate("Drag me");
    ASSERT_TRUE(note);
    RaiseMovedPostIt();
    CPostItMoverWnd* mover = note->m_pMoverWnd;
    const QSize box = note->m_sizeView;
    // Far past the bottom right: it stops at the edge.
    Drag(mover, QPoint(3, 3), QPoint(2000, 2000));
    EXPECT_EQ(note->m_ptView, QPoint(640 - box.width(), 480 - box.height()));
    EXPECT_EQ(note->m_pTextWnd->pos(), note->m_ptView);
    EXPECT_FALSE(mover->IsDragging());
    EXPECT_EQ(MovedPostIt(), note);
    RaiseMovedPostIt();
    EXPECT_EQ(view->children().last(), mover);
    // Past the top left.
    Drag(mover, QPoint(3, 3), QPoint(-2000, -2000));
    EXPECT_EQ(note->m_ptView, QPoint(0, 0));
    // Somewhere in the middle, at half the picture's size: the picture position follows the drag.
    SizeClient(kImage / 2);
    Drag(mover, QPoint(2, 2), QPoint(101, 77));
    EXPECT_EQ(note->m_ptView, QPoint(101, 77));
    EXPECT_EQ(note->m_ptImage, QPoint(202, 154));
    ExpectBurntWhereSeen(note);
    // After resizes the note stays over the same part of the picture and is burnt there.
    SizeClient(QSize(900, 700));
    EXPECT_EQ(note->m_ptImage, QPoint(202, 154));
    EXPECT_EQ(note->m_ptView, ScalePoint(QPoint(202, 154), QSize(900, 700), kImage));
    ExpectBurntWhereSeen(note);
}

TEST_F(PostItTest, EditKeepsTheNotesOwnFontAndAPulledInNoteIsBurntWhereItIsSeen) {
    LogFont stored;
    stored.faceName = "Courier";
    stored.height = -20;
    CAnnotationDialog::WriteProfileFont(stored);
    CPostIt* note = Annotate("Corner");
    ASSERT_TRUE(note);
    Drag(note->m_pMoverWnd, QPoint(2, 2), QPoint(2000, 2000));
    const QPoint corner = note->m_ptView;
    // A double click edits: the dialog shows the note's own text, colours and font.
    dialogs.Act([&](QDialog& d) {
        auto& dialog = static_cast<CAnnotationDialog&>(d);
        auto* edit = dialog.GetDlgItem<QTextEdit>(CAnnotationDialog::IDC_TEXT);
        EXPECT_EQ(edit->toPlainText(), "Corner");
        EXPECT_EQ(dialog.m_LogFont.faceName, "Arial");
        EXPECT_EQ(dialog.m_LogFont.height, -13);
        EXPECT_EQ(dialog.GetDlgItem<QLabel>(CAnnotationDialog::IDC_FONT_NAME)->text(), "Arial");
        EXPECT_EQ(dialog.GetDlgItem<QLabel>(CAnnotationDialog::IDC_POINT_SIZE)->text(), "10");
        EXPECT_EQ(dialog.m_crBackColor, 0x0080FFFFu);
        edit->setPlainText("Corner, with a much longer text\nover two lines");
        dialog.accept();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    Send(note->m_pMoverWnd, QEvent::MouseButtonDblClick, QPoint(2, 2), Qt::LeftButton);
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(view->CurrentNote(), note);
    EXPECT_EQ(note->m_CreationFont.faceName, "Arial");
    EXPECT_EQ(note->m_sizeImage, MeasureNoteText(note->m_strText, FontOf(note->m_CreationFont)));
    // Back inside the client, and in the picture where it now shows (not at its top left).
    const QRect seen(note->m_ptView, note->m_sizeView);
    EXPECT_LT(seen.right() + 1, 640);
    EXPECT_LT(seen.bottom() + 1, 480);
    EXPECT_EQ(note->m_ptView, PulledIntoClient(corner, note->m_sizeView, kImage));
    EXPECT_EQ(note->m_ptImage, note->m_ptView);
    EXPECT_NE(note->m_ptImage, QPoint(0, 0));
    ExpectBurntWhereSeen(note);

    // Properties with the text emptied deletes the note; later note commands without a note do nothing.
    WriteNote("", false);
    app.ExecuteCommand(ID_POSTIT_PROPERTIES);
    EXPECT_TRUE(view->Notes().empty());
    EXPECT_EQ(view->CurrentNote(), nullptr);
    EXPECT_EQ(MovedPostIt(), nullptr);
    app.ExecuteCommand(ID_POSTIT_EDIT);
    app.ExecuteCommand(ID_POSTIT_DELETE);
    EXPECT_EQ(dialogs.Runs().size(), 3);
}

TEST_F(PostItTest, TheNotesMenuGreysEditAndDeletesTheNote) {
    CPostIt* first = Annotate("first");
    CPostIt* second = Annotate("second");
    ASSERT_TRUE(first && second);
    Drag(second->m_pMoverWnd, QPoint(2, 2), QPoint(0, 100));
    Send(first->m_pMoverWnd, QEvent::MouseButtonPress, QPoint(2, 2), Qt::RightButton);
    EXPECT_EQ(view->CurrentNote(), first);
    // The context-menu event that follows stops at the note: the view's Display menu does not open too.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(2, 2));
    context.ignore();
    QApplication::sendEvent(first->m_pMoverWnd, &context);
    EXPECT_TRUE(context.isAccepted());
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    }
    ASSERT_TRUE(menu);
    QStringList texts;
    QAction* remove = nullptr;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        if (a->text() == "&Delete")
            remove = a;
        EXPECT_EQ(a->isEnabled(), a->text() != "&Edit") << a->text().toStdString();
    }
    EXPECT_EQ(texts, QStringList({"&Edit", "&Delete", "&Properties"}));
    ASSERT_TRUE(remove);
    remove->trigger();
    menu->close();
    ASSERT_EQ(view->Notes().size(), 1u);
    EXPECT_EQ(Note(0), second);
    EXPECT_EQ(view->findChildren<CPostItTextWnd*>().size(), 1);
}

TEST_F(PostItTest, APrintedPageShowsTheNoteWhereItLiesOnThePicture) {
    // A solid red note, printed, then the page printed without it.
    WriteColouredNote("PRINTED NOTE\nPRINTED NOTE", RGB(255, 0, 0), RGB(255, 0, 0));
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    ASSERT_EQ(view->Notes().size(), 1u);
    CPostIt* note = Note(0);
    Drag(note->m_pMoverWnd, QPoint(2, 2), QPoint(-200, -150));
    const QRect inImage = note->ImageRect();
    SizeClient(QSize(500, 400)); // the window's size does not matter to the page

    const QImage page = PrintedPage("with");
    EXPECT_EQ(view->size(), QSize(500, 400));
    view->SetCurrentNote(note);
    app.ExecuteCommand(ID_POSTIT_DELETE);
    const QImage bare = PrintedPage("without");
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), bare.size());
    // The picture: everything that is not the white paper; the note: what it changes on the page.
    QRect picture;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            const QRgb p = bare.pixel(x, y);
            if (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200)
                picture |= QRect(x, y, 1, 1);
        }
    }
    const QRect drawn = ChangedPixels(bare, page);
    ASSERT_FALSE(drawn.isEmpty());
    ASSERT_GT(picture.width(), 100);
    const double sx = double(picture.width()) / kImage.width();
    const double sy = double(picture.height()) / kImage.height();
    EXPECT_NEAR(drawn.left(), picture.left() + inImage.left() * sx, 3);
    EXPECT_NEAR(drawn.top(), picture.top() + inImage.top() * sy, 3);
    EXPECT_NEAR(drawn.width(), inImage.width() * sx, 3);
    EXPECT_NEAR(drawn.height(), inImage.height() * sy, 3);
}

TEST_F(PostItTest, PicturesOfAWindowWithTwoNotesAndOfTheDialog) {
    CPostIt* first = Annotate("Rising edge\nof channel 1");
    ASSERT_TRUE(first);
    Drag(first->m_pMoverWnd, QPoint(2, 2), QPoint(-180, -150));
    WriteColouredNote("Glitch: 12 ns", RGB(255, 255, 255), RGB(0, 64, 160), [](CAnnotationDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(QStringLiteral(QUORVEX_BIN_DIR "/postit-dialog.png"));
        EXPECT_GT(ColoursIn(dialog.grab().toImage()), 4);
    });
    app.ExecuteCommand(ID_DISPLAY_ANNOTATE);
    ASSERT_EQ(view->Notes().size(), 2u);
    Drag(Note(1)->m_pMoverWnd, QPoint(2, 2), QPoint(150, 120));
    RaiseMovedPostIt();
    QTest::qWait(50);
    const QImage shot = view->grab().toImage();
    shot.save(QStringLiteral(QUORVEX_BIN_DIR "/postit-display.png"));
    // Both notes show on screen in their colours.
    EXPECT_EQ(shot.pixel(Note(1)->m_ptView + QPoint(1, 1)), qRgb(0, 64, 160));
    EXPECT_EQ(shot.pixel(first->m_ptView + QPoint(1, 1)), qRgb(255, 255, 128));
    frame->grab().save(QStringLiteral(QUORVEX_BIN_DIR "/postit-frame.png"));
}
