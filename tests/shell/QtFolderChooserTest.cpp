// The Qt folder chooser behind the folder dialogs: the initial selection and the status line reach it,
// OK answers the selected folder, Cancel answers nothing.
#include "framework/ui/DialogRunner.h"
#include "framework/ui/QtServices.h"
#include "shell/BrowseFolderDialog.h"

#include "QtTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Closes the chooser once it shows, after noting the texts it shows.
void CloseWhenShown(bool accept, QStringList* texts) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            CloseWhenShown(accept, texts);
            return;
        }
        for (QLabel* l : dialog->findChildren<QLabel*>())
            *texts << l->text();
        accept ? dialog->accept() : dialog->reject();
    });
}
} // namespace

TEST(QtFolderChooser, InitialSelectionStatusLineAndAnswer) {
    QtFolderChooser chooser;
    FolderChooser::Install(&chooser);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    QStringList texts;
    CBrowseFolderDialog dialog(folder);
    CloseWhenShown(true, &texts);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolderPath(), folder);
    EXPECT_TRUE(texts.contains("Original Path:\n\n" + folder));
    EXPECT_TRUE(texts.contains(CBrowseFolderDialog::ShortenPath(folder)));

    CloseWhenShown(false, &texts);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    FolderChooser::Install(nullptr);
}

// A folder deep in a long listing: the browser opens with it selected and in sight, also once the
// folders around it have been read; a start folder that does not exist leaves the tree unselected.
TEST(QtFolderChooser, OpensAtTheStartFolderSelectedAndInSight) {
    QtFolderChooser chooser;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString start = root + "/d71";

    ScriptedDialogs dialogs;
    QString selected;
    bool inSight = false;
    dialogs.Act([&](QDialog& dialog) {
        dialog.show();
        auto* tree = dialog.findChild<QTreeView*>();
        const QModelIndex parent = tree->currentIndex().parent();
        // wait until every sibling has arrived, then let the model sort them
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(parent) == 80; }, 10000));
        QTest::qWait(300);
        const QModelIndex current = tree->currentIndex();
        selected = current.data(QFileSystemModel::FilePathRole).toString();
        inSight = tree->viewport()->rect().contains(tree->visualRect(current));
        return int(QDialog::Accepted);
    });
    FolderRequest request;
    request.startFolder = start + "/"; // as the transfers remember it
    QString folder;
    EXPECT_TRUE(chooser.Choose(request, folder));
    EXPECT_EQ(folder, start);
    EXPECT_EQ(selected, start);
    EXPECT_TRUE(inSight);

    dialogs.Act([&](QDialog& dialog) {
        selected = dialog.findChild<QTreeView*>()->currentIndex().isValid() ? "selected" : "";
        return int(QDialog::Accepted);
    });
    request.startFolder = root + "/missing";
    folder = "untouched";
    EXPECT_FALSE(chooser.Choose(request, folder));
    EXPECT_EQ(folder, "untouched");
    EXPECT_EQ(selected, "");
    EXPECT_EQ(dialogs.UnusedSteps(), 0);
}
