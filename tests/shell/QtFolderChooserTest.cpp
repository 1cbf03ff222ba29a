// The Qt folder chooser behind the folder dialogs: the initial selection and the status line reach it,
// OK answers the selected folder, Cancel answers nothing.
#include "framework/ui/QtServices.h"
#include "shell/BrowseFolderDialog.h"

#include "QtTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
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
