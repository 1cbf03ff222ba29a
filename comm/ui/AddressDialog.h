// What the network and VISA settings dialogs share: one edit field for the instrument's host name or IP
// address, the notes of the bus, OK and Cancel.
#pragma once

#include "comm/NetworkDevice.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;

class CAddressDialog : public QDialog {
    Q_OBJECT
public:
    CAddressDialog(const QString& title, int maxLength, const QStringList& notes, QWidget* parent);

    // The values the dialog shows and, after OK, the edited ones (only the address is edited here).
    void SetSettings(const NetworkDeviceSettings& settings);
    NetworkDeviceSettings Settings() const;

    QLineEdit* AddressEdit() const { return m_address; }

private:
    QLineEdit* m_address;
    NetworkDeviceSettings m_settings;
};
