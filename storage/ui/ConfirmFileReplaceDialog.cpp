/*
 * Builds the question put before a file is overwritten and plugs it into the transfer code as the
 * installed ReplaceQuestion. The constructor lays out labels that stay empty under their control
 * ids; Ask fills the public text fields, and OnInitDialog copies them into those labels. The
 * answer travels back through Result, which Ask reads once DoModal returns. The texts must
 * therefore be set before DoModal, because nothing refreshes the labels later.
 */
#include "storage/ui/ConfirmFileReplaceDialog.h"

#include "shell/ui/Pictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CConfirmFileReplaceDialog::CConfirmFileReplaceDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Confirm File Replace"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* texts = IconBesideTexts(this, layout, IDC_ICON, LoadIconResource(IDC_ICON).pixmap(32, 32));
    texts->addWidget(new QLabel(QStringLiteral("This media already contains a file named :"), this));
    texts->addWidget(WithId(new QLabel(this), IDC_FILE_NAME));
    texts->addWidget(new QLabel(QStringLiteral("Would you like to replace the existing file"), this));
    auto* grid = new QGridLayout;
    auto* fileIcon = WithId(new QLabel(this), IDC_ICON_FILE);
    fileIcon->setPixmap(LoadIconResource(IDC_ICON_FILE).pixmap(32, 32));
    // The picture covers rows 0 and 1, so size and date stack beside it. The new file repeats the
    // pattern in rows 3 and 4, below the caption in row 2.
    grid->addWidget(fileIcon, 0, 0, 2, 1);
    grid->addWidget(WithId(new QLabel(this), IDC_EXISTING_SIZE), 0, 1);
    grid->addWidget(WithId(new QLabel(this), IDC_EXISTING_DATE), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("With this one ?"), this), 2, 0, 1, 2);
    auto* newIcon = new QLabel(this);
    newIcon->setPixmap(LoadIconResource(IDC_ICON_FILE).pixmap(32, 32));
    grid->addWidget(newIcon, 3, 0, 2, 1);
    grid->addWidget(WithId(new QLabel(this), IDC_NEW_SIZE), 3, 1);
    grid->addWidget(WithId(new QLabel(this), IDC_NEW_DATE), 4, 1);
    grid->setColumnStretch(1, 1); // the texts stand next to their file picture
    texts->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    ChoiceButtons(this, buttons,
                  {{IDC_YES, "Yes", REPLACE_YES},
                   {IDC_YES_TO_ALL, "Yes to all", REPLACE_YES_TO_ALL},
                   {IDC_NO, "No", REPLACE_NO},
                   {IDC_CANCEL, "Cancel", REPLACE_CANCEL}},
                  &Result);
    GetDlgItem<QPushButton>(IDC_YES)->setDefault(true);
    layout->addLayout(buttons);
}

void CConfirmFileReplaceDialog::OnInitDialog() {
    GetDlgItem<QLabel>(IDC_FILE_NAME)->setText(FileName);
    GetDlgItem<QLabel>(IDC_EXISTING_SIZE)->setText(ExistingSize);
    GetDlgItem<QLabel>(IDC_EXISTING_DATE)->setText(ExistingDate);
    GetDlgItem<QLabel>(IDC_NEW_SIZE)->setText(NewSize);
    GetDlgItem<QLabel>(IDC_NEW_DATE)->setText(NewDate);
    // Escape and the close box stop the whole transfer, as Cancel does.
    Result = REPLACE_CANCEL;
    // The window is shown and activated before Yes gets the focus, so the focus lands in a
    // visible, active window.
    show();
    raise();
    activateWindow();
    GetDlgItem<QPushButton>(IDC_YES)->setFocus();
}

namespace {
class DialogReplaceQuestion : public ReplaceQuestion {
public:
    // Each question gets its own dialog, so no text or answer is carried over from the previous
    // file. The cast relies on Result holding only REPLACE_ values.
    ReplaceChoice Ask(const ReplaceQuestionTexts& texts) override {
        CConfirmFileReplaceDialog dialog;
        dialog.FileName = texts.FileName;
        dialog.ExistingSize = texts.ExistingSize;
        dialog.ExistingDate = texts.ExistingDate;
        dialog.NewSize = texts.NewSize;
        dialog.NewDate = texts.NewDate;
        dialog.DoModal();
        return ReplaceChoice(dialog.Result);
    }
};
} // namespace

void InstallConfirmFileReplaceDialog() {
    // Static, because Install is handed a pointer that has to stay valid after this function
    // returns.
    static DialogReplaceQuestion question;
    ReplaceQuestion::Install(&question);
}
