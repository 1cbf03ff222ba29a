// The "VISA Device" dialog.
#include "comm/ui/VisaDeviceDialog.h"

#include "comm/VisaDevice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CVisaDeviceDialog::CVisaDeviceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VISA Device"));
    auto* layout = new QVBoxLayout(this);

    auto* prompt =
        new QLabel(QStringLiteral("Enter the instrument's IP address directly, or its DNS name:"), this);
    layout->addWidget(prompt);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setMaxLength(CVisaDevice::ADDRESS_LIMIT);
    prompt->setBuddy(m_address);
    layout->addWidget(m_address);

    const QString notes[] = {
        QStringLiteral(
            "Do not enter a static IP address for an instrument whose address is assigned by DHCP."),
        QStringLiteral(
            "Note: Remote control of a VISA networked scope uses TCP port 111. Ensure that this port is "
            "open on any firewalls between the PC and the DSO."),
        QStringLiteral("Also note that both UDP and TCP access to this port must be allowed"),
    };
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

void CVisaDeviceDialog::SetSettings(const NetworkDeviceSettings& settings) {
    m_settings = settings;
    m_address->setText(settings.Address);
}

NetworkDeviceSettings CVisaDeviceDialog::Settings() const {
    NetworkDeviceSettings settings = m_settings;
    settings.Address = m_address->text();
    return settings;
}
