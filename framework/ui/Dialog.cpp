// The dialog base.
#include "framework/ui/Dialog.h"

#include "framework/ui/DialogRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Runs a dialog from set-up to answer: DoModal calls OnInitDialog, hands the dialog to the runner
// and translates Qt's result into the framework's codes. The OK and choice buttons both go through
// accept, where OnOK can refuse and keep the dialog open; EndDialog skips that check. The static
// helpers build common rows and validate integer fields.
Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

int Dialog::DoModal() {
    OnInitDialog();
    return ResultCode(RunModal(*this));
}

void Dialog::EndDialog(int result) {
    // Cancel has to become Qt's Rejected so that ResultCode can turn it back into IDCANCEL. Other
    // numbers pass through both ways: EndDialog(4) makes DoModal answer 4.
    done(result == IDCANCEL ? QDialog::Rejected : result);
}

int Dialog::ResultCode(int qtResult) {
    if (qtResult == QDialog::Accepted)
        return IDOK;
    if (qtResult == QDialog::Rejected)
        return IDCANCEL;
    return qtResult;
}

void Dialog::accept() {
    if (OnOK())
        QDialog::accept();
}

QVBoxLayout* Dialog::IconBesideTexts(Dialog* dialog, QBoxLayout* layout, int iconId, const QPixmap& picture) {
    auto* top = new QHBoxLayout;
    auto* icon = WithId(new QLabel(dialog), iconId);
    icon->setPixmap(picture);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    top->addLayout(texts, 1);
    layout->addLayout(top);
    return texts;
}

void Dialog::ChoiceButtons(Dialog* dialog, QHBoxLayout* row, std::initializer_list<ChoiceButton> buttons,
                           int* choice) {
    for (const ChoiceButton& b : buttons) {
        auto* button = WithId(new QPushButton(QString::fromLatin1(b.text), dialog), b.id);
        const int value = b.value;
        // The value is stored before accept, so OnOK can already read it; it stays stored even if
        // OnOK refuses. The int behind choice must live as long as the buttons can be clicked.
        connect(button, &QPushButton::clicked, dialog, [dialog, choice, value] {
            *choice = value;
            dialog->accept();
        });
        row->addWidget(button);
    }
}

QHBoxLayout* Dialog::OkCancelRow(Dialog* dialog, QPushButton** ok, QPushButton** cancel) {
    auto* row = new QHBoxLayout;
    auto* okButton = WithId(new QPushButton(QStringLiteral("OK"), dialog), IDOK);
    auto* cancelButton = WithId(new QPushButton(QStringLiteral("Cancel"), dialog), IDCANCEL);
    // With auto-default off on both buttons, Enter presses OK even while Cancel has the focus.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &Dialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &Dialog::reject);
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    if (ok)
        *ok = okButton;
    if (cancel)
        *cancel = cancelButton;
    return row;
}

QString Dialog::IntegerProblem(const QString& text, int min, int max) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text, "2.5" and a number too large for int all fail the conversion and get this
    // message, not the range one. For 1 to 10, " 7 " passes and "11" gets the range message.
    if (!ok)
        return QStringLiteral("Please enter an integer.");
    if (value < min || value > max)
        return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
    return QString();
}

BOOL Dialog::TakeInteger(QLineEdit* edit, int min, int max, int& value) {
    const QString problem = IntegerProblem(edit->text(), min, max);
    if (!problem.isEmpty()) {
        QvMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return FALSE;
    }
    // The same trimmed text has just passed IntegerProblem, so this second conversion needs no
    // check.
    value = edit->text().trimmed().toInt();
    return TRUE;
}
