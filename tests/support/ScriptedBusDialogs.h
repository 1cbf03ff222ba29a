// The buses' settings dialogs for tests: installs itself while it lives; each dialog runs the function
// the test gives it (it edits the settings and answers OK with true), and a dialog without one is
// cancelled.
//
//   ScriptedBusDialogs dialogs;
//   dialogs.gpib = [](GpibDeviceSettings& s) { s.Address = 12; return true; };
//   device.Configure();
#pragma once

#include "comm/BusDialogs.h"
#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"

#include <functional>

class ScriptedBusDialogs : public BusDialogs {
public:
    ScriptedBusDialogs() { BusDialogs::Install(this); }
    ~ScriptedBusDialogs() override { BusDialogs::Install(nullptr); }
    ScriptedBusDialogs(const ScriptedBusDialogs&) = delete;
    ScriptedBusDialogs& operator=(const ScriptedBusDialogs&) = delete;

    std::function<bool(NetworkDeviceSettings&)> network;
    std::function<bool(GpibDeviceSettings&)> gpib;
    std::function<bool(SerialDeviceSettings&)> serial;
    std::function<bool(NetworkDeviceSettings&, bool visaDialog)> visa;

    bool EditNetwork(NetworkDeviceSettings& s) override { return network && network(s); }
    bool EditGpib(GpibDeviceSettings& s) override { return gpib && gpib(s); }
    bool EditSerial(SerialDeviceSettings& s) override { return serial && serial(s); }
    bool EditVisa(NetworkDeviceSettings& s, bool visaDialog) override { return visa && visa(s, visaDialog); }
};
