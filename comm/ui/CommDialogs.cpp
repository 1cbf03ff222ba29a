// Installs the buses' settings dialogs as the hooks their Configure operations call.
#include "comm/ui/CommDialogs.h"

#include "comm/NetworkDevice.h"
#include "comm/ui/NetworkDeviceDialog.h"

void InstallCommDialogHooks() {
    SetNetworkDeviceDialogHook([](NetworkDeviceSettings& settings) {
        // No parent: the dialog is its own window, as the selector and the finder expect.
        CNetworkDeviceDialog dialog(nullptr);
        dialog.SetSettings(settings);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        settings = dialog.Settings();
        return true;
    });
}
