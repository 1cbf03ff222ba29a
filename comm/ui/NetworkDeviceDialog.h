// The "Network Device" dialog: the instrument's host name or IP address.
#pragma once

#include "comm/ui/AddressDialog.h"

class CNetworkDeviceDialog : public CAddressDialog {
    Q_OBJECT
public:
    enum { IDD = 158, IDC_ADDRESS = 1232 };

    explicit CNetworkDeviceDialog(QWidget* parent = nullptr);
};
