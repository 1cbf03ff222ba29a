// The simulated device tree of a Windows folder without a configuration manager: the devices that
// the device functions enumerate, disable, remove and re-detect, kept in a text file so that each
// run of the installer sees what the runs before it did.
//
// The file is INF-like. The [Tree] section holds the tree's own values; every other section is one
// device, named by its instance id:
//
//   [Tree]
//   Reenumerations = 0            ; re-scans of the tree so far
//   [USB\VID_1234&PID_5678\0001]
//   HardwareIds = USB\VID_1234&PID_5678&REV_0100, USB\VID_1234&PID_5678
//   State = started               ; started, disabled or removed
//   Plugged = 1                   ; 0: unplugged, so a re-scan does not detect it again
//   Installs = 1                  ; times the device was detected and installed
//   NeedsReboot = reboot          ; after disabling: reboot or restart
//
// A device's section may come again further down; its lines then set those values anew, which is how
// a change to one device reaches the file at once without writing the whole tree again. A device
// without HardwareIds has none. To make the failures of a real system happen on demand,
// a device may carry FailProperty, FailDisable, FailInstallParams and FailRemove (a system error
// code for that call), and [Tree] FailClassDevs (a system error code), FailEnumAt = index, code
// (the enumeration fails at that index), FailLocate and FailReenumerate (configuration manager
// codes). Numbers are decimal or 0x hexadecimal.
#pragma once

#include "installer/WinDefs.h"

#include <string>
#include <vector>

// Adds one to a count of the tree, which stays at its largest value rather than wrap: a count the
// file already holds at its limit must still read back as a count.
inline void CountUp(DWORD& count) {
    if (count < 0xFFFFFFFFu)
        ++count;
}

struct SimulatedDevice {
    enum State { Started, Disabled, Removed };

    std::string instanceId;
    std::vector<std::string> hardwareIds;
    State state = Started;
    bool plugged = true;
    DWORD installs = 1;    // counts up to 0xFFFFFFFF and stays there
    DWORD needsReboot = 0; // DI_NEEDREBOOT or DI_NEEDRESTART
    DWORD failProperty = 0;
    DWORD failDisable = 0;
    DWORD failInstallParams = 0;
    DWORD failRemove = 0;

    // Present devices are the ones a device information set of present devices holds.
    bool IsPresent() const { return plugged && state != Removed; }
};

class DeviceTree {
public:
    // Reads the tree; a missing file is an empty tree. 0 or a system error code (ERROR_INVALID_DATA
    // for a file that is not a tree).
    DWORD Load(const std::string& path);
    // Writes the tree through a temporary file beside it, so that a failed write keeps the old tree.
    DWORD Save(const std::string& path) const;
    // Adds the device's state at the end of the file: 0 or a system error code.
    static DWORD AppendState(const std::string& path, const SimulatedDevice& device);

    std::vector<SimulatedDevice> devices;
    DWORD reenumerations = 0; // counts up to 0xFFFFFFFF and stays there
    DWORD failClassDevs = 0;
    int failEnumIndex = -1;
    DWORD failEnumCode = 0;
    CONFIGRET failLocate = CR_SUCCESS;
    CONFIGRET failReenumerate = CR_SUCCESS;
};
