// CDeviceList: the list of known instruments and its profile storage.
#include "comm/DeviceList.h"

#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "comm/VisaDevice.h"
#include "framework/Profile.h"

#include <QtGlobal>

#include <algorithm>

namespace {

const QString kDevices = QStringLiteral("Devices");

// The values of an entry after its bus, address and settings, in the order they are written, with the
// defaults a missing value reads as. These defaults differ from a new device's on purpose: an entry
// counts as alive and testable until it is identified again.
struct StoredValue {
    const char* entry;
    int CDevice::*number;   // an integer value, or
    QString CDevice::*text; // a text value (read default empty)
    int defaultNumber;
};

const StoredValue kStoredValues[] = {
    {"ModelFamily", &CDevice::ModelFamily, nullptr, FAMILY_CLASSIC},
    {"NbChannels", &CDevice::NbChannels, nullptr, 4},
    {"NbFunctions", &CDevice::NbFunctions, nullptr, 4},
    {"NbParameters", &CDevice::NbParameters, nullptr, 4},
    {"NbMemories", &CDevice::NbMemories, nullptr, 4},
    {"NbTests", &CDevice::NbTests, nullptr, 4},
    {"Model", nullptr, &CDevice::Model, 0},
    {"Options", nullptr, &CDevice::Options, 0},
    {"SerialNumber", nullptr, &CDevice::SerialNumber, 0},
    {"BuildNumber", &CDevice::BuildNumber, nullptr, -1},
    {"Alive", &CDevice::Alive, nullptr, 1},
    {"IsColorScope", &CDevice::IsColorScope, nullptr, 0},
    {"IsKivoScope", &CDevice::IsKivoScope, nullptr, 0},
    {"IsMassStorageCapable", &CDevice::IsMassStorageCapable, nullptr, 0},
    {"CanTest", &CDevice::CanTest, nullptr, 1},
    {"PowerOn", &CDevice::PowerOn, nullptr, 1},
    {"ProcessorMemory", &CDevice::ProcessorMemory, nullptr, 0},
    {"AcquisitionMemory", &CDevice::AcquisitionMemory, nullptr, 0},
    {"Channels", &CDevice::Channels, nullptr, 0},
    {"SimDesc", nullptr, &CDevice::SimDesc, 0},
    {"SimFamily", nullptr, &CDevice::SimFamily, 0},
    {"SimSampleRate", nullptr, &CDevice::SimSampleRate, 0},
    {"SimMemory", nullptr, &CDevice::SimMemory, 0},
    {"SimChannels", nullptr, &CDevice::SimChannels, 0},
    {"Enabled", &CDevice::Enabled, nullptr, 1},
};

// The next item of a stored name list: the text from *cursor up to the next comma. An empty item is no
// name (the caller puts its default in): an empty remote name would address no function on the
// instrument, and an empty alias would list a trace without a name. The cursor still moves past its
// comma so that the items after it stay paired with their functions.
bool NextListItem(const QString& list, qsizetype* cursor, QString* item) {
    const qsizetype comma = list.indexOf(QLatin1Char(','), *cursor);
    if (comma < 0)
        return false;
    *item = list.mid(*cursor, comma - *cursor);
    *cursor = comma + 1;
    return !item->isEmpty();
}

} // namespace

CDeviceList::CDeviceList(uint8_t dialogOption, uint8_t readThreadOption, uint8_t pumpPollingOption)
    : m_dialogOption(dialogOption), m_readThreadOption(readThreadOption),
      m_pumpPollingOption(pumpPollingOption) {}

CDeviceList::~CDeviceList() {
    // A list that was never loaded nor changed (a start-up that ended early) holds nothing of the
    // user's: saving it would wipe the stored list.
    if (m_touched)
        Save();
    RemoveAll();
}

int CDeviceList::GetCount() const {
    return static_cast<int>(m_devices.size());
}

int CDeviceList::GetActiveIndex() const {
    return std::clamp(m_activeIndex, 0, GetCount());
}

void CDeviceList::SetActiveIndex(int index) {
    m_touched = true;
    m_activeIndex = std::clamp(index, 0, GetCount());
}

CDevice* CDeviceList::GetAt(int index) const {
    if (index < 0) {
        qWarning("CDeviceList::GetAt: negative index %d", index);
        return nullptr;
    }
    return index < GetCount() ? m_devices[index].get() : nullptr;
}

CDevice* CDeviceList::GetAtChecked(int index) const {
    if (index < 0 || index >= GetCount()) {
        qWarning("CDeviceList::GetAtChecked: index %d outside the list of %d", index, GetCount());
        return nullptr;
    }
    return m_devices[index].get();
}

std::shared_ptr<CDevice> CDeviceList::GetShared(int index) const {
    return index >= 0 && index < GetCount() ? m_devices[index] : nullptr;
}

int CDeviceList::Add(CDevice* device) {
    return Add(std::shared_ptr<CDevice>(device));
}

int CDeviceList::Add(std::shared_ptr<CDevice> device) {
    m_touched = true;
    m_devices.append(std::move(device));
    return GetCount() - 1;
}

void CDeviceList::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        return;
    m_touched = true;
    m_devices.removeAt(index);
}

void CDeviceList::RemoveAll() {
    while (!m_devices.isEmpty())
        RemoveAt(0);
}

void CDeviceList::RemoveAllButNetwork() {
    for (int i = GetCount() - 1; i >= 0; --i) {
        const int bus = m_devices[i]->GetDeviceBus();
        if (bus != BUS_NET && bus != BUS_NET_VXI11)
            RemoveAt(i);
    }
}

int CDeviceList::Find(CDevice* device) const {
    const QString address = device->GetAddressString();
    for (int i = 0; i < GetCount(); ++i) {
        CDevice& listed = *m_devices[i];
        if (listed.GetDeviceBus() == device->GetDeviceBus() &&
            listed.GetAddressString().compare(address, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

CDevice* CDeviceList::CreateDevice(int bus, const QString& address, const QString& settings,
                                   int dialogOption) const {
    const uint8_t dialog = dialogOption >= 0 ? static_cast<uint8_t>(dialogOption) : m_dialogOption;
    switch (bus) {
    case BUS_RS232:
        return new CSerialDevice(bus, address, settings);
    case BUS_NET:
        return new CNetworkDevice(bus, address, settings, dialog, m_readThreadOption, m_pumpPollingOption);
    case BUS_NET_VXI11:
        return new CVisaDevice(bus, address, settings, dialog, 0, 0);
    default:
        return new CGpibDevice(bus, address, settings);
    }
}

QString CDeviceList::SectionName(int index) {
    return QStringLiteral("Devices\\Device%1").arg(index);
}

void CDeviceList::Save() const {
    Profile::WriteInt(kDevices, QStringLiteral("ActiveDevice"), m_activeIndex);
    Profile::WriteInt(kDevices, QStringLiteral("NumDevices"), GetCount());
    for (int i = 0; i < GetCount(); ++i)
        SaveDevice(i, *m_devices[i]);
}

void CDeviceList::SaveDevice(int index, CDevice& d) const {
    const QString section = SectionName(index);
    Profile::WriteInt(section, QStringLiteral("DeviceBus"), d.DeviceBus);
    Profile::WriteString(section, QStringLiteral("DeviceAddressString"), d.GetAddressString());
    Profile::WriteString(section, QStringLiteral("DeviceAux1"), d.DeviceAux1);
    for (const StoredValue& v : kStoredValues) {
        if (v.number)
            Profile::WriteInt(section, QLatin1String(v.entry), d.*v.number);
        else
            Profile::WriteString(section, QLatin1String(v.entry), d.*v.text);
    }
    QString remoteNames, aliases;
    MathNamePairsToLists(d.MathNamePairs, &remoteNames, &aliases);
    Profile::WriteString(section, QStringLiteral("MathRemoteNames"), remoteNames);
    Profile::WriteString(section, QStringLiteral("MathAliasNames"), aliases);
}

void CDeviceList::Load() {
    m_touched = true;
    RemoveAll();
    const int count =
        std::min(Profile::GetInt(kDevices, QStringLiteral("NumDevices"), 0), MAX_STORED_DEVICES);
    int active = Profile::GetInt(kDevices, QStringLiteral("ActiveDevice"), 0);
    if (active < 0 || active > count - 1)
        active = 0;
    m_activeIndex = active;
    for (int i = 0; i < count; ++i)
        Add(LoadDevice(i));
}

std::shared_ptr<CDevice> CDeviceList::LoadDevice(int index) const {
    const QString section = SectionName(index);
    // An entry stored without a bus kind is a GPIB device on board 0. One whose stored kind names no bus
    // (outside 0..7, not a number, or too large for one) gets the invalid kind, so that a damaged
    // entry never talks to a real bus.
    const QString busEntry = QStringLiteral("DeviceBus");
    int bus =
        Profile::HasValue(section, busEntry) ? Profile::GetInt(section, busEntry, BUS_INVALID) : BUS_GPIB0;
    if (bus < BUS_INVALID || bus > BUS_NET_VXI11)
        bus = BUS_INVALID;
    const QString legacyAddress =
        LegacyAddressText(bus, Profile::GetInt(section, QStringLiteral("DeviceAddress"), 0));
    const QString address = Profile::GetString(section, QStringLiteral("DeviceAddressString"), legacyAddress);
    const QString aux = Profile::GetString(section, QStringLiteral("DeviceAux1"));

    std::shared_ptr<CDevice> device(CreateDevice(bus, address, aux));
    CDevice& d = *device;
    for (const StoredValue& v : kStoredValues) {
        if (v.number)
            d.*v.number = Profile::GetInt(section, QLatin1String(v.entry), v.defaultNumber);
        else
            d.*v.text = Profile::GetString(section, QLatin1String(v.entry));
    }
    d.MathNamePairs = MathNamePairsFromLists(Profile::GetString(section, QStringLiteral("MathRemoteNames")),
                                             Profile::GetString(section, QStringLiteral("MathAliasNames")),
                                             std::min(d.NbFunctions, MAX_STORED_FUNCTIONS));
    return device;
}

QList<MathNamePair> MathNamePairsFromLists(const QString& remoteNames, const QString& aliases, int count) {
    QList<MathNamePair> pairs;
    const bool stored = !remoteNames.isEmpty() && !aliases.isEmpty();
    qsizetype nameCursor = 0, aliasCursor = 0;
    for (int k = 0; k < count; ++k) {
        const QString defaultName = QStringLiteral("F%1").arg(k + 1);
        MathNamePair pair;
        if (stored) {
            if (!NextListItem(remoteNames, &nameCursor, &pair.RemoteName))
                pair.RemoteName = defaultName;
            if (!NextListItem(aliases, &aliasCursor, &pair.Alias))
                pair.Alias = pair.RemoteName;
        } else {
            pair.RemoteName = defaultName;
            // Five functions without stored names: the math trace and the four zooms.
            if (count == 5)
                pair.Alias = k == 0 ? QStringLiteral("Math") : QStringLiteral("Z%1").arg(k);
            else
                pair.Alias = pair.RemoteName;
        }
        pairs.append(pair);
    }
    return pairs;
}

void MathNamePairsToLists(const QList<MathNamePair>& pairs, QString* remoteNames, QString* aliases) {
    remoteNames->clear();
    aliases->clear();
    for (const MathNamePair& pair : pairs) {
        *remoteNames += pair.RemoteName + QLatin1Char(',');
        *aliases += pair.Alias + QLatin1Char(',');
    }
}

QString LegacyAddressText(int bus, int address) {
    const uint32_t value = static_cast<uint32_t>(address);
    if (bus == BUS_NET)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(value & 0xFF)
            .arg((value >> 8) & 0xFF)
            .arg((value >> 16) & 0xFF)
            .arg((value >> 24) & 0xFF);
    return QString::number(value);
}
