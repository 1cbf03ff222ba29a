// CDeviceList: the application's list of known instruments, the active one among them, and their
// storage in the profile between runs (section "Devices", one section "Devices\Device<n>" per entry).
//
// The list and the windows share the devices. The list holds each device through a shared pointer; a
// window that keeps a device beyond the call it is working in keeps a weak pointer from GetShared and
// locks it for each action:
//
//   std::weak_ptr<CDevice> m_device = list.GetShared(list.GetActiveIndex());
//   ...
//   if (std::shared_ptr<CDevice> device = m_device.lock()) { ... }   // null: removed from the list
//
// So removing an entry, a search or a reload never leaves a window with a freed device: a removed device
// is destroyed as soon as no operation is using it, and the windows see it gone.
#pragma once

#include "comm/Device.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class CDeviceList {
public:
    // The options are passed on to the network devices the list creates (the dialog option also to the
    // VISA devices).
    CDeviceList(uint8_t dialogOption, uint8_t readThreadOption, uint8_t pumpPollingOption);
    // Saves the list to the profile (unless it was never loaded nor changed), then removes every device.
    ~CDeviceList();

    int GetCount() const;
    // The active index, at most the count (one past the last device when the list shrank under it).
    int GetActiveIndex() const;
    // Stores index clamped to [0, count].
    void SetActiveIndex(int index);

    // The device at index; null when index is at or past the end. A negative index is a caller's error
    // (a warning is logged) and gives null too.
    CDevice* GetAt(int index) const;
    // The device at index; null, with a warning, for any index outside the list.
    CDevice* GetAtChecked(int index) const;
    // The device at index for keeping (see above); null outside the list.
    std::shared_ptr<CDevice> GetShared(int index) const;

    // Appends device, which the list now owns, and returns its index.
    int Add(CDevice* device);
    int Add(std::shared_ptr<CDevice> device);
    // Removes the entry; the device is destroyed once no one is using it. An index outside the list is
    // ignored.
    void RemoveAt(int index);
    void RemoveAll();
    // Removes every device that is not on the network (BUS_NET or BUS_NET_VXI11): a search finds the
    // GPIB and RS-232 instruments again, never those added by hand by their network address, so these
    // keep their places. The active index is left as it is.
    void RemoveAllButNetwork();
    // The index of the first device on the same bus kind whose address text equals the device's without
    // regard to case; -1 when none.
    int Find(CDevice* device) const;

    void Save() const;
    // Empties the list and rebuilds it from the profile.
    void Load();

    // The bus class for a bus kind, built with the list's options: BUS_RS232 a CSerialDevice, BUS_NET a
    // CNetworkDevice, BUS_NET_VXI11 a CVisaDevice, any other kind a CGpibDevice. A dialog option of 0 or
    // more replaces the list's for the network and VISA devices.
    CDevice* CreateDevice(int bus, const QString& address, const QString& settings,
                          int dialogOption = -1) const;

    // The profile section of entry index: "Devices\Device<index>".
    static QString SectionName(int index);

    // More entries than this in a profile are not read: a damaged count must not make start-up build
    // millions of devices.
    static constexpr int MAX_STORED_DEVICES = 1024;
    // Likewise for the math names rebuilt from a stored function count.
    static constexpr int MAX_STORED_FUNCTIONS = 256;

private:
    void SaveDevice(int index, CDevice& device) const;
    std::shared_ptr<CDevice> LoadDevice(int index) const;

    int m_activeIndex = 0;
    bool m_touched = false; // loaded or changed since construction
    QList<std::shared_ptr<CDevice>> m_devices;
    uint8_t m_dialogOption;
    uint8_t m_readThreadOption;
    uint8_t m_pumpPollingOption;

    CDeviceList(const CDeviceList&) = delete;
    CDeviceList& operator=(const CDeviceList&) = delete;
};

// The math (remote name, alias) pairs of a device rebuilt from the two stored lists ("F1,F2," and
// "Sum,Diff,") for count functions.
QList<MathNamePair> MathNamePairsFromLists(const QString& remoteNames, const QString& aliases, int count);
// The two lists the pairs are stored as, each item followed by a comma.
void MathNamePairsToLists(const QList<MathNamePair>& pairs, QString* remoteNames, QString* aliases);

// The address text a legacy integer "DeviceAddress" stands for: for the network bus an IPv4 address kept
// in network byte order (first part in the lowest byte), for the other buses the number as unsigned
// decimal text.
QString LegacyAddressText(int bus, int address);
