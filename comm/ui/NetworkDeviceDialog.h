// The "Network Device" dialog: the instrument's host name or IP address.
#pragma once

#include "comm/NetworkDevice.h"

#include <QDialog>

class QLineEdit;

class CNetworkDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 158, IDC_ADDRESS = 1232 };

    explicit CNetworkDeviceDialog(QWidget* parent = nullptr);

    // The values the dialog shows and, after OK, the edited ones.
    void SetSettings(const NetworkDeviceSettings& settings);
    NetworkDeviceSettings Settings() const;

    QLineEdit* AddressEdit() const { return m_address; }

private:
    QLineEdit* m_address;
    NetworkDeviceSettings m_settings;
};
