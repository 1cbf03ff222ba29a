// The address dialog the network and VISA dialogs are made of.
#include "comm/ui/AddressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds a dialog with one address field, a label for each note and the OK and Cancel buttons, and
// carries a settings record through it. The caller hands the record to SetSettings, runs the
// dialog and, after OK, takes the result from Settings().
CAddressDialog::CAddressDialog(const QString& title, int maxLength, const QStringList& notes, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);

    auto* prompt =
        new QLabel(QStringLiteral("Enter the instrument's IP address directly, or its DNS name:"), this);
    layout->addWidget(prompt);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    // The limit also holds for text set by the program: SetSettings shows a longer address cut to
    // maxLength.
    m_address->setMaxLength(maxLength);
    prompt->setBuddy(m_address);
    layout->addWidget(m_address);

    for (const QString& text : notes) {
        auto* note = new QLabel(text, this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CAddressDialog::SetSettings(const NetworkDeviceSettings& settings) {
    m_settings = settings;
    m_address->setText(settings.Address);
}

NetworkDeviceSettings CAddressDialog::Settings() const {
    // Starting from the stored record returns the fields that have no edit here unchanged.
    NetworkDeviceSettings settings = m_settings;
    settings.Address = m_address->text();
    return settings;
}
