// The settings dialogs of the four buses, as one replaceable service, so that the communication code
// needs no widgets: CDevice::Configure of each bus asks BusDialogs::Instance(). The program installs the
// Qt dialogs at start-up (comm/ui/CommDialogs.h); tests install tests/support/ScriptedBusDialogs.h.
// With none installed every dialog answers "cancelled", so Configure changes nothing.
//
//   NetworkDeviceSettings settings = ...;
//   if (BusDialogs::Instance().EditNetwork(settings)) ... // the user pressed OK: apply settings
#pragma once

#include "framework/Service.h"

struct GpibDeviceSettings;
struct NetworkDeviceSettings;
struct SerialDeviceSettings;

class BusDialogs : public Service<BusDialogs> {
public:
    // Each shows one bus's dialog on settings: true when the user pressed OK, with the edited values in
    // settings.
    // The "Network Device" dialog.
    virtual bool EditNetwork(NetworkDeviceSettings& settings) = 0;
    // The "GPIB Device" dialog.
    virtual bool EditGpib(GpibDeviceSettings& settings) = 0;
    // The "RS232 Device" dialog.
    virtual bool EditSerial(SerialDeviceSettings& settings) = 0;
    // The VISA bus's dialog: the "VISA Device" dialog when visaDialog is set, the "Network Device" dialog
    // otherwise (both edit the same values).
    virtual bool EditVisa(NetworkDeviceSettings& settings, bool visaDialog) = 0;

    // No dialogs: every one is cancelled.
    static BusDialogs& Fallback();
};
