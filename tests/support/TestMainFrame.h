// The program's main frame for window tests: started as after the first run (no What's New, no
// welcome, no splash), its one start-up identification done while no instrument is chosen, and then a
// network instrument made the active device.
//
//   CMainFrame* frame = StartTestMainFrame(app);
//   CNetworkDevice* device = AddActiveNetworkDevice(app, sim.Address(), FAMILY_CLASSIC, "DX424");
#pragma once

#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"

// The main frame, now the application's main window; null when it could not be made.
inline CMainFrame* StartTestMainFrame(CQuorvexApp& app) {
    Profile::WriteInt("General", "WhatsNew", 200);
    Profile::WriteInt("General", "FoundDevicesBefore", 1);
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return nullptr;
    frame->IdentifyActiveDeviceOnce();
    return frame;
}

// A network instrument at address, added to the device list as the active one (the list owns it).
inline CNetworkDevice* AddActiveNetworkDevice(CQuorvexApp& app, const QString& address, int family,
                                              const QString& model) {
    auto* device = new CNetworkDevice(BUS_NET, address, QString());
    device->ModelFamily = family;
    device->Model = model;
    app.m_DeviceList.Add(device);
    app.m_DeviceList.SetActiveIndex(app.m_DeviceList.GetCount() - 1);
    return device;
}
