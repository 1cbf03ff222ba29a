// CDriverInstaller's device steps: removal of the present devices by hardware id (/r) and the
// re-scan of the device tree (/s).
#include "installer/DriverInstaller.h"

#include <vector>

namespace {

// The texts of a multi-string, up to its empty text or the end of the bytes the system gave.
std::vector<std::string> SplitMultiString(const std::vector<unsigned char>& bytes) {
    // Bytes "AB", 0, "CD", 0, 0 give two texts: pos 0 to end 2, then pos 3 to end 5, and the zero
    // at 6 stops the walk. An empty buffer gives an empty list.
    std::vector<std::string> texts;
    size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != 0) {
        size_t end = pos;
        // The size check lets a last text without its closing zero end with the buffer; pos then
        // lands one past the size and the outer loop stops.
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        texts.emplace_back(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos);
        pos = end + 1;
    }
    return texts;
}

} // namespace

// Works in two steps: the parameters are first attached to the device in the set, then the class
// installer is called to act on them. If the first step fails, the second is not tried. The new
// state is the caller's choice, in spite of the name.
DWORD DisableDevice(DeviceInfoSet& set, const DeviceInfoData& device, DWORD stateChange, DWORD scope,
                    InstallerPlatform& platform) {
    PropChangeParams params;
    params.installFunction = DIF_PROPERTYCHANGE;
    params.stateChange = stateChange;
    params.scope = scope;
    // Profile 0 stands for the current hardware profile, which counts when the scope is
    // config-specific.
    params.hwProfile = 0;
    if (set.SetClassInstallParams(device, params) && set.CallClassInstaller(DIF_PROPERTYCHANGE, device))
        return ERROR_SUCCESS;
    return platform.LastError();
}

// Walks the present devices of all classes and, for those with a hardware id that starts with a
// wanted text, asks for a disable and then a removal. A device that fails either request is logged
// and the walk goes on; a failed id read, other than the two errors handled below, ends it.
BOOL CDriverInstaller::RemoveDevices(BOOL& needsReboot) {
    Log("\n");
    Log("removing device \n");
    Log("--------------- \n");
    FlushLog();
    // Set before the early returns, so that the caller finds a defined value on those paths too.
    needsReboot = FALSE;
    if (m_devicesToRemove.empty()) {
        Log("no HW to remove\n");
        return TRUE;
    }

    std::unique_ptr<DeviceInfoSet> set = m_platform.GetClassDevs(DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (!set) {
        LogFailure("GetClassDevs(All Present Devices)", 0);
        return TRUE;
    }

    int removed = 0;
    DeviceInfoData device;
    for (DWORD index = 0; set->EnumDeviceInfo(index, device); ++index) {
        std::vector<unsigned char> buffer;
        DWORD size = 0;
        bool noIds = false;
        // The first pass offers no buffer and learns the size needed; the next one reads into a
        // buffer of that size. Being a loop, it also copes with a size that grows between the
        // calls.
        while (!set->GetDeviceRegistryProperty(device, SPDRP_HARDWAREID,
                                               buffer.empty() ? nullptr : buffer.data(), DWORD(buffer.size()),
                                               &size)) {
            const DWORD error = m_platform.LastError();
            if (error == ERROR_INVALID_DATA) {
                // A flag is needed because a continue here would repeat the property read instead
                // of moving to the next device.
                noIds = true;
                break;
            }
            if (error == ERROR_INSUFFICIENT_BUFFER) {
                buffer.assign(size, 0);
                continue;
            }
            LogFailure("GetDeviceRegistryProperty", 0);
            set.reset();
            Log("number of devices deleted: %d\n", removed);
            return m_platform.LastError() != ERROR_SUCCESS ? TRUE : FALSE;
        }
        if (noIds)
            continue;

        const std::vector<std::string> hardwareIds = SplitMultiString(buffer);
        for (const std::string& wanted : m_devicesToRemove) {
            for (const std::string& id : hardwareIds) {
                // A case-sensitive prefix test: "USB\VID_1234" selects "USB\VID_1234&PID_0001",
                // while an id shorter than the wanted text cannot match. An empty wanted text
                // would match any id, so the list must not hold one.
                if (id.compare(0, wanted.size(), wanted) != 0)
                    continue;
                if (DisableDevice(*set, device, DICS_DISABLE, DICS_FLAG_CONFIGSPECIFIC, m_platform) != 0) {
                    LogFailure("DisableDevice(DIF_REMOVE)", 0);
                } else {
                    Log("disabled [%s]\n", id.c_str());
                    DWORD flags = 0;
                    if (!set->GetDeviceInstallParams(device, flags))
                        LogFailure("SetupDiGetDeviceInstallParams()", 0);
                    if (flags & (DI_NEEDRESTART | DI_NEEDREBOOT)) {
                        Log("NEEDS REBOOT!!\n");
                        needsReboot = TRUE;
                    } else {
                        needsReboot = FALSE;
                    }
                }
                // A device that could not be disabled is still offered for removal.
                if (set->CallClassInstaller(DIF_REMOVE, device)) {
                    Log("Removed [%s]\n", id.c_str());
                    ++removed;
                } else {
                    LogFailure("SetupDiCallClassInstaller(DIF_REMOVE)", 0);
                }
                // A device often has several ids with the same beginning; without this it would be
                // removed again for each of them under the same wanted text.
                break;
            }
        }
    }
    if (m_platform.LastError() != ERROR_NO_MORE_ITEMS)
        LogFailure("EnumDeviceInfo", 0);

    set.reset();
    Log("number of devices deleted: %d\n", removed);
    return m_platform.LastError() != ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CDriverInstaller::ScanForHardwareChanges() {
    DEVINST root = 0;
    // A null device id asks for the root of the device tree, so the re-enumeration below covers
    // the whole tree.
    CONFIGRET result = m_platform.LocateDevNode(root, nullptr, CM_LOCATE_DEVNODE_NORMAL);
    if (result != CR_SUCCESS) {
        Log("CM_Locate_DevNode failed: %x\n", unsigned(result));
        return FALSE;
    }
    result = m_platform.ReenumerateDevNode(root, 0);
    if (result != CR_SUCCESS) {
        Log("CM_Reenumerate_DevNode failed: %x\n", unsigned(result));
        return FALSE;
    }
    return TRUE;
}
