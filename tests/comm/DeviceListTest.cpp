// The device list: its entries and active index, the bus class made for each stored bus kind, the
// profile round trip, sparse and legacy profiles, the stored math names, and the sharing of devices with
// the windows.
#include "support/ScriptedDevice.h"

#include "comm/DeviceList.h"
#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "comm/VisaDevice.h"
#include "framework/Profile.h"
#include "support/TestProfile.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A device that counts its destruction.
class CountedDevice : public ScriptedDevice {
public:
    CountedDevice(int bus, const QString& address, int* destroyed)
        : ScriptedDevice(bus, address), m_destroyed(destroyed) {}
    ~CountedDevice() override { ++*m_destroyed; }

private:
    // Borrowed, not owned. Each test declares the int ahead of its list, so the counter still
    // exists when the list's own destruction frees the last devices and they add to it.
    int* m_destroyed;
};

// Gathers the addresses in list order, so one comparison checks which entries are left and also
// their sequence.
QStringList Addresses(const CDeviceList& list) {
    QStringList addresses;
    for (int i = 0; i < list.GetCount(); ++i)
        addresses << list.GetAt(i)->GetAddressString();
    return addresses;
}

// Googletest makes a new fixture object for each test, so no test sees the TestProfile member of
// the one before it. What does outlive a test is the process environment, which SetUp and TearDown
// handle as a pair.
class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No real port or bus library is touched by the devices a load creates.
        qputenv("QUORVEX_GPIB_LIBRARY", QByteArray(QUORVEX_FIXTURES "/no-such-gpib-library.so"));
        qputenv("QUORVEX_VISA_LIBRARY", QByteArray(QUORVEX_FIXTURES "/no-such-visa-library.so"));
        // Ports 1 to 8 get a path that does not exist. The serial entry stored below uses port 3,
        // which lies in this range; a test that stores a higher port would need the loop here and
        // the one in TearDown widened.
        for (int port = 1; port <= 8; ++port)
            qputenv(QStringLiteral("QUORVEX_COM%1").arg(port).toLatin1(), QByteArray("/nonexistent/tty"));
    }
    // The environment belongs to the whole process, so a variable left set would reach the tests
    // that run later. The variables are removed, not put back to an earlier value.
    void TearDown() override {
        qunsetenv("QUORVEX_GPIB_LIBRARY");
        qunsetenv("QUORVEX_VISA_LIBRARY");
        for (int port = 1; port <= 8; ++port)
            qunsetenv(QStringLiteral("QUORVEX_COM%1").arg(port).toLatin1());
    }

    // As a member it is built before SetUp and destroyed after TearDown. A list local to a test
    // body saves itself when it goes out of scope, and that write therefore still happens while
    // the profile exists.
    TestProfile profile;
};

// Every stored field of a device, with values unlike the defaults.
void FillIdentity(CDevice& d, int seed) {
    d.ModelFamily = FAMILY_KIVO;
    // The seed makes the entries differ from one another, so a field read from a neighbour's
    // section shows up: seed 0 gives 2 channels and model BR620, seed 5 gives 7 channels and
    // BR625.
    d.NbChannels = 2 + seed;
    d.NbFunctions = 3;
    d.NbParameters = 10 + seed;
    d.NbMemories = 11 + seed;
    d.NbTests = 12 + seed;
    d.Model = QStringLiteral("BR62%1").arg(seed);
    d.Options = QStringLiteral("MC0,KTRZ,HW");
    d.SerialNumber = QStringLiteral("SN-%1").arg(seed);
    d.BuildNumber = 40000 + seed;
    // The flags are set against what a load assumes for a missing value. Alive, CanTest, PowerOn
    // and Enabled read as 1 when absent, so 0 is used here; the colour, Kivo and mass storage
    // flags read as 0, so they are 1. A flag that was never written would thus fail the
    // comparison.
    d.Alive = 0;
    d.IsColorScope = 1;
    d.IsKivoScope = 1;
    d.IsMassStorageCapable = 1;
    d.CanTest = 0;
    d.PowerOn = 0;
    d.ProcessorMemory = 64 + seed;
    d.AcquisitionMemory = 128 + seed;
    d.Channels = 4;
    d.SimDesc = QStringLiteral("desc %1").arg(seed);
    d.SimFamily = QStringLiteral("family");
    d.SimSampleRate = QStringLiteral("10 GS/s");
    d.SimMemory = QStringLiteral("8M");
    d.SimChannels = QStringLiteral("4");
    d.Enabled = 0;
    // The number of pairs has to equal NbFunctions, 3 here, because a load builds as many pairs as
    // the stored function count. With a count of 4 the loaded device would gain an F4 pair and the
    // sizes would differ. F3 keeps its own name as alias to cover a function that was not renamed.
    d.MathNamePairs = {{"F1", "Sum"}, {"F2", "Diff"}, {"F3", "F3"}};
    // Not stored: these come from the next identification.
    d.FirmwareVersion = QStringLiteral("9.4.0");
    // These are filled with something other than empty or zero so that finding them empty after a
    // load proves they were left out of the profile.
    d.FirmwareVersionNumber = 90400;
    d.HostName = QStringLiteral("lab-scope");
    d.InstrumentFamily = QStringLiteral("scope");
}

// The field checks do not stop at the first difference, so one run reports every field that was
// lost. The four values that are not stored are left out here; the caller checks them on the
// loaded device alone.
void ExpectSameStoredFields(CDevice& a, CDevice& b) {
    EXPECT_EQ(a.GetDeviceBus(), b.GetDeviceBus());
    EXPECT_EQ(a.GetAddressString(), b.GetAddressString());
    EXPECT_EQ(a.DeviceAux1, b.DeviceAux1);
    EXPECT_EQ(a.ModelFamily, b.ModelFamily);
    EXPECT_EQ(a.NbChannels, b.NbChannels);
    EXPECT_EQ(a.NbFunctions, b.NbFunctions);
    EXPECT_EQ(a.NbParameters, b.NbParameters);
    EXPECT_EQ(a.NbMemories, b.NbMemories);
    EXPECT_EQ(a.NbTests, b.NbTests);
    EXPECT_EQ(a.Model, b.Model);
    EXPECT_EQ(a.Options, b.Options);
    EXPECT_EQ(a.SerialNumber, b.SerialNumber);
    EXPECT_EQ(a.BuildNumber, b.BuildNumber);
    EXPECT_EQ(a.Alive, b.Alive);
    EXPECT_EQ(a.IsColorScope, b.IsColorScope);
    EXPECT_EQ(a.IsKivoScope, b.IsKivoScope);
    EXPECT_EQ(a.IsMassStorageCapable, b.IsMassStorageCapable);
    EXPECT_EQ(a.CanTest, b.CanTest);
    EXPECT_EQ(a.PowerOn, b.PowerOn);
    EXPECT_EQ(a.ProcessorMemory, b.ProcessorMemory);
    EXPECT_EQ(a.AcquisitionMemory, b.AcquisitionMemory);
    EXPECT_EQ(a.Channels, b.Channels);
    EXPECT_EQ(a.SimDesc, b.SimDesc);
    EXPECT_EQ(a.SimFamily, b.SimFamily);
    EXPECT_EQ(a.SimSampleRate, b.SimSampleRate);
    EXPECT_EQ(a.SimMemory, b.SimMemory);
    EXPECT_EQ(a.SimChannels, b.SimChannels);
    EXPECT_EQ(a.Enabled, b.Enabled);
    // A fatal check, since the loop indexes both lists by the size of the first. It leaves only
    // this helper: the calling test carries on with its next entry.
    ASSERT_EQ(a.MathNamePairs.size(), b.MathNamePairs.size());
    for (qsizetype i = 0; i < a.MathNamePairs.size(); ++i) {
        EXPECT_EQ(a.MathNamePairs[i].RemoteName, b.MathNamePairs[i].RemoteName);
        EXPECT_EQ(a.MathNamePairs[i].Alias, b.MathNamePairs[i].Alias);
    }
}

TEST_F(DeviceListTest, SaveAndLoadEveryBusKind) {
    struct Entry {
        int bus;
        const char* address;
        const char* settings;
    } entries[] = {
        {BUS_INVALID, "12", ""},
        {BUS_GPIB0, "5", ""},
        {BUS_GPIB2, "7", ""},
        {BUS_GPIB3, "30", ""},
        {BUS_RS232, "3", "9600,7,E,2,x"},
        {BUS_NET, "10.0.0.5", ""},
        {BUS_NET_VXI11, "host.example", ""},
    };
    CDeviceList saved(1, 0, 0);
    for (const Entry& e : entries) {
        CDevice* d = saved.CreateDevice(e.bus, QLatin1String(e.address), QLatin1String(e.settings));
        // The count is taken before the device is added, so it equals the index the entry is about
        // to get, and the seeds run from 0 to 6.
        FillIdentity(*d, saved.GetCount());
        saved.Add(d);
    }
    // Any index but 0 would do, since 0 is also what a list starts with and what a rejected stored
    // index becomes.
    saved.SetActiveIndex(4);
    // Saved explicitly because the second list loads while this one is still alive; the save in
    // the destructor would come too late.
    saved.Save();

    CDeviceList loaded(1, 0, 0);
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), saved.GetCount());
    EXPECT_EQ(loaded.GetActiveIndex(), 4);
    for (int i = 0; i < loaded.GetCount(); ++i) {
        SCOPED_TRACE(i);
        CDevice* d = loaded.GetAt(i);
        ExpectSameStoredFields(*saved.GetAt(i), *d);
        EXPECT_TRUE(d->FirmwareVersion.isEmpty());
        EXPECT_EQ(d->FirmwareVersionNumber, 0);
        EXPECT_TRUE(d->HostName.isEmpty());
        EXPECT_TRUE(d->InstrumentFamily.isEmpty());
    }
    // The class follows the stored bus kind, with two cases that are easy to miss: entry 0 has the
    // invalid bus and still becomes a GPIB object, and entry 6, a VXI-11 address, becomes a VISA
    // object and not a network one.
    EXPECT_NE(dynamic_cast<CGpibDevice*>(loaded.GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CGpibDevice*>(loaded.GetAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<CSerialDevice*>(loaded.GetAt(4)), nullptr);
    EXPECT_EQ(loaded.GetAt(4)->DeviceAux1, QStringLiteral("9600,7,E,2,x"));
    EXPECT_NE(dynamic_cast<CNetworkDevice*>(loaded.GetAt(5)), nullptr);
    EXPECT_NE(dynamic_cast<CVisaDevice*>(loaded.GetAt(6)), nullptr);

    // The profile's layout: one group per entry, named as the sections are.
    Profile::Flush();
    // A separate settings object reads the file itself, so these checks do not depend on the
    // Profile functions agreeing with themselves. It sees only what has reached the disk, hence
    // the flush before it.
    QSettings file(profile.File(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Devices/NumDevices")).toInt(), 7);
    // Sections are numbered from 0, so Device5 is the sixth entry of the table above.
    EXPECT_EQ(file.value(QStringLiteral("Devices/Device5/DeviceAddressString")).toString(),
              QStringLiteral("10.0.0.5"));
    // Each name is closed by a comma, the last one included. The reader depends on this:
    // MathNamePairsFromLists does not take an item that lacks its comma.
    EXPECT_EQ(file.value(QStringLiteral("Devices/Device1/MathRemoteNames")).toString(),
              QStringLiteral("F1,F2,F3,"));
    EXPECT_EQ(file.value(QStringLiteral("Devices/Device1/MathAliasNames")).toString(),
              QStringLiteral("Sum,Diff,F3,"));
}

// Values missing from the profile, out of range, or kept in the older integer form.
TEST_F(DeviceListTest, SparseAndLegacyProfiles) {
    // SectionName takes the zero-based index of an entry, so s1 describes the second device of the
    // list and the results are found again at GetAt(1) and so on.
    const QString s1 = CDeviceList::SectionName(1), s2 = CDeviceList::SectionName(2),
                  s3 = CDeviceList::SectionName(3), s4 = CDeviceList::SectionName(4),
                  s5 = CDeviceList::SectionName(5), s6 = CDeviceList::SectionName(6),
                  s7 = CDeviceList::SectionName(7), s8 = CDeviceList::SectionName(8);
    Profile::WriteInt(QStringLiteral("Devices"), QStringLiteral("NumDevices"), 9);
    // Device0 has no section at all.
    Profile::WriteInt(s1, QStringLiteral("DeviceBus"), 9);
    // The bus kind 9 is not a known one and loads as BUS_INVALID, but the address stored beside it
    // is kept as "4".
    Profile::WriteString(s1, QStringLiteral("DeviceAddressString"), QStringLiteral("4"));
    Profile::WriteInt(s2, QStringLiteral("DeviceBus"), BUS_NET);
    Profile::WriteInt(s2, QStringLiteral("DeviceAddress"), 0x0500000A); // 10.0.0.5, first part lowest
    Profile::WriteInt(s3, QStringLiteral("DeviceBus"), BUS_NET);
    // The bytes from the lowest up are C0, A8, 01 and FE, which is 192, 168, 1 and 254. The top
    // bit is set, so the stored int is negative and has to be taken apart as an unsigned value.
    Profile::WriteInt(s3, QStringLiteral("DeviceAddress"), static_cast<int>(0xFE01A8C0u)); // 192.168.1.254
    Profile::WriteInt(s4, QStringLiteral("DeviceBus"), BUS_GPIB1);
    // Off the network bus the old integer is written out as a plain unsigned decimal, not in
    // dotted form, so -1 comes back as 4294967295.
    Profile::WriteInt(s4, QStringLiteral("DeviceAddress"), -1);
    Profile::WriteInt(s5, QStringLiteral("DeviceBus"), BUS_NET);
    // Both forms are present here, and the address string wins over the older integer.
    Profile::WriteInt(s5, QStringLiteral("DeviceAddress"), 0x0500000A);
    Profile::WriteString(s5, QStringLiteral("DeviceAddressString"), QStringLiteral("scope.lab"));
    Profile::WriteInt(s6, QStringLiteral("DeviceBus"), -3);
    Profile::WriteString(s6, QStringLiteral("Alive"), QStringLiteral("yes")); // not a number: the default
    // A number stored as text is still read as a number. It also selects the five-function case
    // checked at the end of this test.
    Profile::WriteString(s6, QStringLiteral("NbFunctions"), QStringLiteral("5"));
    // A stored bus kind that does not fit an int, or is no number at all, names no bus either.
    Profile::WriteString(s7, QStringLiteral("DeviceBus"), QStringLiteral("99999999999999999999"));
    Profile::WriteString(s7, QStringLiteral("NbChannels"), QStringLiteral("99999999999999999999"));
    Profile::WriteString(s8, QStringLiteral("DeviceBus"), QStringLiteral("GPIB"));

    CDeviceList list(1, 0, 0);
    list.Load();
    ASSERT_EQ(list.GetCount(), 9);
    const struct {
        int bus;
        const char* address;
    } expected[] = {
        {BUS_GPIB0, "0"},           {BUS_INVALID, "4"},        {BUS_NET, "10.0.0.5"},
        {BUS_NET, "192.168.1.254"}, {BUS_GPIB1, "4294967295"}, {BUS_NET, "scope.lab"},
        {BUS_INVALID, "0"},         {BUS_INVALID, "0"},        {BUS_INVALID, "0"},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetAt(i)->GetDeviceBus(), expected[i].bus);
        EXPECT_EQ(list.GetAt(i)->GetAddressString(), QLatin1String(expected[i].address));
    }
    EXPECT_NE(dynamic_cast<CGpibDevice*>(list.GetAt(1)), nullptr); // an unknown bus kind is a GPIB object
    EXPECT_NE(dynamic_cast<CNetworkDevice*>(list.GetAt(2)), nullptr);

    // The read defaults, which differ from a new device's on purpose: a stored entry counts as alive and
    // testable until it is identified again.
    CDevice& d = *list.GetAt(0);
    EXPECT_EQ(d.ModelFamily, FAMILY_CLASSIC);
    EXPECT_EQ(d.NbChannels, 4);
    EXPECT_EQ(d.NbFunctions, 4);
    EXPECT_EQ(d.NbParameters, 4);
    EXPECT_EQ(d.NbMemories, 4);
    EXPECT_EQ(d.NbTests, 4);
    EXPECT_EQ(d.BuildNumber, -1);
    EXPECT_EQ(d.Alive, 1);
    EXPECT_EQ(d.CanTest, 1);
    EXPECT_EQ(d.PowerOn, 1);
    EXPECT_EQ(d.IsMassStorageCapable, 0);
    EXPECT_EQ(d.IsColorScope, 0);
    EXPECT_EQ(d.IsKivoScope, 0);
    EXPECT_EQ(d.Enabled, 1);
    EXPECT_TRUE(d.Model.isEmpty());
    EXPECT_TRUE(d.DeviceAux1.isEmpty());
    // With no lists stored, the default count of 4 functions gives the pairs F1 to F4, each its
    // own alias.
    ASSERT_EQ(d.MathNamePairs.size(), 4);
    EXPECT_EQ(d.MathNamePairs[3].RemoteName, QStringLiteral("F4"));
    EXPECT_EQ(d.MathNamePairs[3].Alias, QStringLiteral("F4"));

    EXPECT_EQ(list.GetAt(6)->Alive, 1);
    // Five functions and no stored lists give a different set of aliases: F1 is called Math, and
    // not F1 as it would be with a count of 4.
    ASSERT_EQ(list.GetAt(6)->MathNamePairs.size(), 5);
    EXPECT_EQ(list.GetAt(6)->MathNamePairs[0].Alias, QStringLiteral("Math"));
    EXPECT_EQ(list.GetAt(7)->NbChannels, 4); // too large for an int: the default
}

TEST_F(DeviceListTest, StoredActiveIndex) {
    // A load accepts only an index that names an entry. With 2 devices, 1 is kept, while -1, 2 and
    // 5 all become 0. This is stricter than SetActiveIndex, which lets the index stand at the
    // count.
    const struct {
        int stored, count, loaded;
    } cases[] = {{5, 2, 0}, {-1, 2, 0}, {1, 2, 1}, {0, 0, 0}, {2, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Profile::WriteInt(QStringLiteral("Devices"), QStringLiteral("ActiveDevice"), c.stored);
        Profile::WriteInt(QStringLiteral("Devices"), QStringLiteral("NumDevices"), c.count);
        CDeviceList list(1, 0, 0);
        list.Load();
        EXPECT_EQ(list.GetActiveIndex(), c.loaded);
        list.RemoveAll(); // keep the destructor's save from rewriting the case
        Profile::WriteInt(QStringLiteral("Devices"), QStringLiteral("NumDevices"), 0);
    }
}

TEST_F(DeviceListTest, ActiveIndexIsClampedToTheCount) {
    CDeviceList list(1, 0, 0);
    EXPECT_EQ(list.GetActiveIndex(), 0);
    for (int i = 0; i < 3; ++i)
        list.Add(new ScriptedDevice(BUS_GPIB0, QString::number(i + 1)));
    list.SetActiveIndex(99);
    EXPECT_EQ(list.GetActiveIndex(), 3); // one past the last: no device
    EXPECT_EQ(list.GetAt(list.GetActiveIndex()), nullptr);
    list.SetActiveIndex(-4);
    EXPECT_EQ(list.GetActiveIndex(), 0);

    // Removing entries does not move the active index. It stays at 2 while the count drops from 3
    // to 1, and GetActiveIndex limits it to the count only when it is read.
    list.SetActiveIndex(2);
    list.RemoveAt(0);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetActiveIndex(), 1); // the stored 2, read back clamped
    list.Save();
    // Save writes the index as it is held, 2, and not the 1 that GetActiveIndex reports.
    EXPECT_EQ(Profile::GetInt(QStringLiteral("Devices"), QStringLiteral("ActiveDevice"), -1), 2);
    EXPECT_EQ(Profile::GetInt(QStringLiteral("Devices"), QStringLiteral("NumDevices"), -1), 1);

    list.RemoveAt(0);
    list.SetActiveIndex(0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetActiveIndex(), 0);
}

TEST_F(DeviceListTest, EntriesFindAndRemoval) {
    int destroyed = 0;
    CDeviceList list(1, 0, 0);
    EXPECT_EQ(list.Add(new CountedDevice(BUS_GPIB0, "5", &destroyed)), 0);
    list.Add(new CountedDevice(BUS_NET, "Scope-A.lab", &destroyed));
    list.Add(new CountedDevice(BUS_RS232, "1", &destroyed));
    list.Add(new CountedDevice(BUS_NET, "10.0.0.7", &destroyed));
    list.Add(new CountedDevice(BUS_NET_VXI11, "10.0.0.8", &destroyed));
    list.SetActiveIndex(4);

    // Find compares bus kind and address, not object identity, so a separate probe device will do.
    // Letter case in the address is ignored: "scope-a.LAB" finds "Scope-A.lab".
    ScriptedDevice probe(BUS_NET, QStringLiteral("scope-a.LAB"));
    EXPECT_EQ(list.Find(&probe), 1);
    // The same host on another bus kind is a different device.
    ScriptedDevice otherBus(BUS_NET_VXI11, QStringLiteral("scope-a.lab"));
    EXPECT_EQ(list.Find(&otherBus), -1);
    ScriptedDevice gpib(BUS_GPIB0, QStringLiteral("5"));
    EXPECT_EQ(list.Find(&gpib), 0);

    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAtChecked(5), nullptr);
    EXPECT_EQ(list.GetAtChecked(-1), nullptr);
    EXPECT_EQ(list.GetAtChecked(4), list.GetAt(4));

    // An index outside the list removes nothing, and no device is freed.
    list.RemoveAt(7);
    list.RemoveAt(-1);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(destroyed, 0);

    list.RemoveAllButNetwork();
    // The network entries stay, VXI-11 ones too: a search cannot find them again.
    EXPECT_EQ(Addresses(list), (QStringList{"Scope-A.lab", "10.0.0.7", "10.0.0.8"}));
    // The GPIB and the serial device were freed, leaving three of the five; RemoveAll then brings
    // the counter to 5.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.GetActiveIndex(), 3); // unchanged, now past the end

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(destroyed, 5);
}

// A window keeps the device it works on; the list may remove or reload its entries meanwhile.
TEST_F(DeviceListTest, WindowsNeverHoldAFreedDevice) {
    int destroyed = 0;
    CDeviceList list(1, 0, 0);
    list.Add(new CountedDevice(BUS_NET, "10.0.0.1", &destroyed));
    list.Add(new CountedDevice(BUS_NET, "10.0.0.2", &destroyed));
    // A weak pointer watches the device without keeping it alive, so a window that holds one must
    // lock it for the length of each operation and be ready to get null.
    std::weak_ptr<CDevice> window = list.GetShared(0);
    std::weak_ptr<CDevice> other = list.GetShared(1);
    EXPECT_EQ(list.GetShared(2), nullptr);

    {
        // An operation in progress on the first device (its messages pumped) while the user removes it.
        std::shared_ptr<CDevice> inUse = window.lock();
        ASSERT_NE(inUse, nullptr);
        // The list gives up its share, but the locked pointer still holds one. The device
        // therefore stays usable inside this block, although the list has already moved the second
        // entry to index 0.
        list.RemoveAt(0);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(inUse->GetAddressString(), QStringLiteral("10.0.0.1"));
        EXPECT_EQ(list.GetAt(0)->GetAddressString(), QStringLiteral("10.0.0.2"));
    }
    EXPECT_EQ(destroyed, 1); // gone as soon as the operation ended
    EXPECT_EQ(window.lock(), nullptr);

    // Load takes its entries from the profile, so the remaining one has to be saved first or the
    // list would come back without it.
    list.Save();
    list.Load(); // a reload replaces every device
    // The counter goes up for the old object at 10.0.0.2. Its replacement has the same address but
    // is a new object, so pointers to the old one do not follow it.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(other.lock(), nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetAddressString(), QStringLiteral("10.0.0.2"));
}

TEST_F(DeviceListTest, DestructorSaves) {
    {
        CDeviceList list(1, 0, 0);
        // There is no call to Save: leaving the scope must be enough for the entry to reach the
        // profile.
        list.Add(list.CreateDevice(BUS_NET, QStringLiteral("10.1.2.3"), QString()));
    }
    CDeviceList again(1, 0, 0);
    again.Load();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAt(0)->GetAddressString(), QStringLiteral("10.1.2.3"));
}

TEST_F(DeviceListTest, AListNeverLoadedLeavesTheStoredOneAlone) {
    {
        CDeviceList list(1, 0, 0);
        list.Add(list.CreateDevice(BUS_NET, QStringLiteral("10.1.2.3"), QString()));
    }
    { CDeviceList unused(1, 0, 0); } // a start-up that ended before the list was read
    // The unused list was neither loaded nor filled. If its destructor saved regardless, it would
    // store a count of 0 and nothing would be left to load here.
    CDeviceList again(1, 0, 0);
    again.Load();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAt(0)->GetAddressString(), QStringLiteral("10.1.2.3"));
}

TEST(MathNameLists, StoredListsToPairs) {
    // Names and aliases are matched by position, and a gap is filled on its own: in "Fa,,Fc," the
    // second name becomes F2 but keeps the alias Sb. If either list is empty, both are ignored and
    // the defaults are used, which for a count of 5 are Math and Z1 to Z4. That set is not used to
    // pad a list that was parsed, which is filled up with F3, F4 and F5.
    const struct {
        const char* names;
        const char* aliases;
        // Sets how many pairs come back: missing ones are filled in, and zero or a negative count
        // gives none.
        int count;
        QStringList pairs; // "name=alias"
    } cases[] = {
        {"Fa,Fb,", "Sa,Sb,", 4, {"Fa=Sa", "Fb=Sb", "F3=F3", "F4=F4"}},
        {"Fa,Fb,", "", 4, {"F1=F1", "F2=F2", "F3=F3", "F4=F4"}}, // without aliases nothing is parsed
        {"", "", 5, {"F1=Math", "F2=Z1", "F3=Z2", "F4=Z3", "F5=Z4"}},
        {"", "Sa,", 5, {"F1=Math", "F2=Z1", "F3=Z2", "F4=Z3", "F5=Z4"}},
        {"Fa,Fb,", "Sa,Sb,", 5, {"Fa=Sa", "Fb=Sb", "F3=F3", "F4=F4", "F5=F5"}},
        {"Fa,Fb,Fc,", "Sa,", 3, {"Fa=Sa", "Fb=Fb", "Fc=Fc"}},
        {"Fa,,Fc,", "Sa,Sb,Sc,", 3, {"Fa=Sa", "F2=Sb", "Fc=Sc"}},
        {",Fb,", ",Sb,", 2, {"F1=F1", "Fb=Sb"}},
        {"Fa,Fb,Fc,", "Sa,,Sc,", 3, {"Fa=Sa", "Fb=Fb", "Fc=Sc"}}, // an empty alias is its name
        {",,", ",,", 2, {"F1=F1", "F2=F2"}},
        {"Fa,Fb", "Sa,Sb", 2, {"Fa=Sa", "F2=F2"}}, // an item without its comma is not taken
        {"Fa,", "Sa,", 0, {}},
        {"Fa,", "Sa,", -2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(c.names, c.aliases).arg(c.count).toStdString());
        QStringList pairs;
        for (const MathNamePair& p :
             MathNamePairsFromLists(QLatin1String(c.names), QLatin1String(c.aliases), c.count))
            pairs << p.RemoteName + QLatin1Char('=') + p.Alias;
        EXPECT_EQ(pairs, c.pairs);
    }

    QString names, aliases;
    MathNamePairsToLists({{"F1", "Sum"}, {"F2", "F2"}}, &names, &aliases);
    EXPECT_EQ(names, QStringLiteral("F1,F2,"));
    EXPECT_EQ(aliases, QStringLiteral("Sum,F2,"));
    // The same two strings are passed again while they still hold the earlier lists, so an empty
    // set of pairs has to clear them and not just append nothing.
    MathNamePairsToLists({}, &names, &aliases);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(aliases.isEmpty());
}

} // namespace
