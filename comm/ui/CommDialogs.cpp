// The buses' settings dialogs as the BusDialogs service their Configure operations ask.
#include "comm/ui/CommDialogs.h"

#include "comm/BusDialogs.h"
#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "comm/VisaDevice.h"
#include "comm/ui/GpibDeviceDialog.h"
#include "comm/ui/NetworkDeviceDialog.h"
#include "comm/ui/SerialDeviceDialog.h"
#include "comm/ui/VisaDeviceDialog.h"

namespace {

// Shows the dialog on settings; on OK the edited values go back into settings.
template <typename Dialog, typename Settings> bool RunDialog(Settings& settings) {
    // No parent: the dialog is its own window, as the selector and the finder expect.
    Dialog dialog(nullptr);
    dialog.SetSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}

class QtBusDialogs : public BusDialogs {
public:
    bool EditNetwork(NetworkDeviceSettings& settings) override {
        return RunDialog<CNetworkDeviceDialog>(settings);
    }
    bool EditGpib(GpibDeviceSettings& settings) override { return RunDialog<CGpibDeviceDialog>(settings); }
    bool EditSerial(SerialDeviceSettings& settings) override {
        return RunDialog<CSerialDeviceDialog>(settings);
    }
    bool EditVisa(NetworkDeviceSettings& settings, bool visaDialog) override {
        return visaDialog ? RunDialog<CVisaDeviceDialog>(settings)
                          : RunDialog<CNetworkDeviceDialog>(settings);
    }
};

} // namespace

void InstallCommDialogs() {
    static QtBusDialogs dialogs;
    BusDialogs::Install(&dialogs);
}
