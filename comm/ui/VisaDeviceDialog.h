// The "VISA Device" dialog: the host name or IP address of an instrument reached through VISA.
#pragma once

#include "comm/ui/AddressDialog.h"

class CVisaDeviceDialog : public CAddressDialog {
    Q_OBJECT
public:
    enum { IDD = 290, IDC_ADDRESS = 1232 };

    explicit CVisaDeviceDialog(QWidget* parent = nullptr);
};
