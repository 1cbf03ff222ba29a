// The "VISA Device" dialog: the host name or IP address of an instrument reached through VISA.
#pragma once

#include "comm/NetworkDevice.h"

#include <QDialog>

class QLineEdit;

class CVisaDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 290, IDC_ADDRESS = 1232 };

    explicit CVisaDeviceDialog(QWidget* parent = nullptr);

    void SetSettings(const NetworkDeviceSettings& settings);
    NetworkDeviceSettings Settings() const;

    QLineEdit* AddressEdit() const { return m_address; }

private:
    QLineEdit* m_address;
    NetworkDeviceSettings m_settings;
};
