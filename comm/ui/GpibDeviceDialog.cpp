// The "GPIB Device" dialog.
#include "comm/ui/GpibDeviceDialog.h"

#include "framework/Prompter.h"
#include "framework/ui/Dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds a form that edits the two numbers of a GPIB device as plain text. SetSettings fills the
// two edits, accept checks them when OK is pressed, and Settings turns the text back into
// integers. The edits are the only state, so a caller sets the values before showing the dialog
// and reads them after it was accepted.
CGpibDeviceDialog::CGpibDeviceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("GPIB Device"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_board = new QLineEdit(this);
    m_board->setObjectName(QStringLiteral("board"));
    auto* boardLabel = new QLabel(QStringLiteral("GPIB Board \nDefault = GPIB0 = 0"), this);
    boardLabel->setBuddy(m_board);
    form->addRow(boardLabel, m_board);

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    auto* addressLabel = new QLabel(QStringLiteral("GPIB Address (1-30)"), this);
    addressLabel->setBuddy(m_address);
    form->addRow(addressLabel, m_address);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Both numbers are shown as they are, even out of range; the check waits until OK.
void CGpibDeviceDialog::SetSettings(const GpibDeviceSettings& settings) {
    m_board->setText(QString::number(settings.Board));
    m_address->setText(QString::number(settings.Address));
}

// toInt gives 0 for text that is no number, so the result is only meaningful once accept has let
// the text through.
GpibDeviceSettings CGpibDeviceDialog::Settings() const {
    GpibDeviceSettings settings;
    settings.Board = m_board->text().trimmed().toInt();
    settings.Address = m_address->text().trimmed().toInt();
    return settings;
}

QString CGpibDeviceDialog::CheckInteger(const QString& text, int min, int max) {
    return Dialog::IntegerProblem(text, min, max);
}

void CGpibDeviceDialog::accept() {
    struct Field {
        QLineEdit* edit;
        int min;
        int max;
    };
    for (const Field& f :
         {Field{m_address, ADDRESS_MIN, ADDRESS_MAX}, Field{m_board, BOARD_MIN, BOARD_MAX}}) {
        const QString problem = CheckInteger(f.edit->text(), f.min, f.max);
        // The first bad field ends the check, so the user sees one message at a time. Returning
        // before QDialog::accept is what keeps the dialog open.
        if (!problem.isEmpty()) {
            QvMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
            f.edit->setFocus();
            f.edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}
