// The "Network Device" dialog shows the settings it is given and gives back what the user typed.
#include "comm/ui/NetworkDeviceDialog.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(NetworkDeviceDialog, ShowsAndReturnsTheSettings) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    CNetworkDeviceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Network Device");
    dialog.SetSettings({"10.0.0.5", "desc", "family", "rate", "4", "mem"});
    EXPECT_EQ(dialog.AddressEdit()->text(), "10.0.0.5");
    EXPECT_EQ(dialog.AddressEdit()->maxLength(), 255);
    dialog.AddressEdit()->setText("scope.lab");
    const NetworkDeviceSettings s = dialog.Settings();
    EXPECT_EQ(s.Address, "scope.lab");
    EXPECT_EQ(s.SimDesc, "desc");
    EXPECT_EQ(s.SimMemory, "mem");
}

} // namespace
