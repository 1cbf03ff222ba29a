// Installs the buses' settings dialogs as the hooks their Configure operations call.
#include "comm/ui/CommDialogs.h"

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

} // namespace

void InstallCommDialogHooks() {
    SetNetworkDeviceDialogHook(RunDialog<CNetworkDeviceDialog, NetworkDeviceSettings>);
    SetGpibDeviceDialogHook(RunDialog<CGpibDeviceDialog, GpibDeviceSettings>);
    SetSerialDeviceDialogHook(RunDialog<CSerialDeviceDialog, SerialDeviceSettings>);
    SetVisaDeviceDialogHook([](NetworkDeviceSettings& settings, bool visaDialog) {
        return visaDialog ? RunDialog<CVisaDeviceDialog>(settings)
                          : RunDialog<CNetworkDeviceDialog>(settings);
    });
}
