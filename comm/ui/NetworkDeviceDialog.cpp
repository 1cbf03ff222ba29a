// The "Network Device" dialog.
#include "comm/ui/NetworkDeviceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CNetworkDeviceDialog::CNetworkDeviceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Network Device"));
    auto* layout = new QVBoxLayout(this);

    auto* prompt =
        new QLabel(QStringLiteral("Enter the instrument's IP address directly, or its DNS name:"), this);
    layout->addWidget(prompt);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setMaxLength(255);
    prompt->setBuddy(m_address);
    layout->addWidget(m_address);

    const QString notes[] = {
        QStringLiteral(
            "Do not enter a static IP address for an instrument whose address is assigned by DHCP."),
        QStringLiteral("Older Velmar oscilloscopes (YCxxx, Halcyra, Dunmere) need static IP addresses; "
                       "Corvane-based ones (Ostrell) can use either."),
        QStringLiteral(
            "Note: Remote control of a networked scope uses TCP port 1861. Ensure that this port is "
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

void CNetworkDeviceDialog::SetSettings(const NetworkDeviceSettings& settings) {
    m_settings = settings;
    m_address->setText(settings.Address);
}

NetworkDeviceSettings CNetworkDeviceDialog::Settings() const {
    NetworkDeviceSettings settings = m_settings;
    settings.Address = m_address->text();
    return settings;
}
