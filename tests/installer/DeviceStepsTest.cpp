// Device removal by hardware id and the re-scan of the device tree, on the simulated tree of a
// temporary Windows folder.
#include "InstallerTestSupport.h"

#include "installer/DeviceTree.h"
#include "installer/DriverInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks device removal and the re-scan on a simulated device tree kept in an INI file. Most tests
// write that file, run the installer with /r or /s, and then compare the log and the tree that the
// run saved. Entries such as FailRemove in the file make one simulated call fail with the given
// error, which is how each failure path is reached. The last tests turn to the file itself: counts
// at their limit, and ids that must survive saving and loading.
const char* const kId = "USB\\VID_1234&PID_5678";

// Five devices: two revisions of the wanted one, one that names it second, one in another letter
// case, one without hardware ids, one unplugged and one already removed.
const char* const kTree = R"(
[USB\VID_1234&PID_5678\A]
HardwareIds = USB\VID_1234&PID_5678&REV_0100, USB\VID_1234&PID_5678
[PCI\VEN_8086\B]
HardwareIds = PCI\VEN_8086&DEV_1234
[USB\VID_1234&PID_5678&MI_00\C]
HardwareIds = USB\COMPOSITE, USB\VID_1234&PID_5678&MI_00
[USB\VID_1234&PID_5678\D]
HardwareIds = usb\vid_1234&pid_5678
[ROOT\NOIDS\E]
State = started
[USB\VID_1234&PID_5678\F]
HardwareIds = USB\VID_1234&PID_5678
Plugged = 0
[USB\VID_1234&PID_5678\G]
HardwareIds = USB\VID_1234&PID_5678
State = removed
)";

// Loads the saved tree anew and returns the states in the order of the file, so a test can compare
// all devices at once. A file that does not load fails the calling test here.
std::vector<SimulatedDevice::State> States(const WindowsTree& tree) {
    DeviceTree devices;
    EXPECT_EQ(devices.Load(tree.Path("Windows/DeviceTree.ini")), ERROR_SUCCESS);
    std::vector<SimulatedDevice::State> states;
    for (const SimulatedDevice& d : devices.devices)
        states.push_back(d.state);
    return states;
}

using S = SimulatedDevice::State;

TEST(DeviceRemoval, RemovesEveryPresentDeviceWhoseIdBeginsWithTheRequestedOne) {
    WindowsTree tree;
    tree.Write("Windows/DeviceTree.ini", kTree);
    // The requested id is compared as a prefix, with letter case, against each hardware id of a
    // device. Device C matches through its second id. Device A matches with both of its ids but is
    // removed once, and the log shows the id that matched first, not the instance name.
    EXPECT_EQ(tree.Run({"/r", kId}).exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(R"(
removing device 
--------------- 
disabled [USB\VID_1234&PID_5678&REV_0100]
Removed [USB\VID_1234&PID_5678&REV_0100]
disabled [USB\VID_1234&PID_5678&MI_00]
Removed [USB\VID_1234&PID_5678&MI_00]
number of devices deleted: 2
)"));
    // The lower-case id does not match; the unplugged device is not present and stays as it was.
    EXPECT_EQ(States(tree), (std::vector<S>{S::Removed, S::Started, S::Removed, S::Started, S::Started,
                                            S::Started, S::Removed}));
}

TEST(DeviceRemoval, FailuresAreLoggedAndTheRunGoesOn) {
    const struct {
        const char* name;
        const char* tree;
        const char* lines;
        // The states expected after the run, in the order of the file. They show how far a step
        // got: a device whose removal is refused stays disabled, because disabling comes first.
        std::vector<S> states;
    } cases[] = {
        {"needs a reboot",
         "[A]\nHardwareIds = USB\\VID_1234&PID_5678\nNeedsReboot = reboot\n"
         "[B]\nHardwareIds = USB\\VID_1234&PID_5678&REV_2\nNeedsReboot = restart\n",
         "disabled [USB\\VID_1234&PID_5678]\nNEEDS REBOOT!!\nRemoved [USB\\VID_1234&PID_5678]\n"
         "disabled [USB\\VID_1234&PID_5678&REV_2]\nNEEDS REBOOT!!\nRemoved [USB\\VID_1234&PID_5678&REV_2]\n"
         "number of devices deleted: 2\n",
         {S::Removed, S::Removed}},
        {"disabling refused: removed all the same",
         "[A]\nHardwareIds = USB\\VID_1234&PID_5678\nFailDisable = 5\n",
         "DisableDevice(DIF_REMOVE) FAILURE: Access is denied.\nRemoved [USB\\VID_1234&PID_5678]\n"
         "number of devices deleted: 1\n",
         {S::Removed}},
        {"install parameters unreadable",
         "[A]\nHardwareIds = USB\\VID_1234&PID_5678\nFailInstallParams = 0xE000020B\n",
         "disabled [USB\\VID_1234&PID_5678]\nSetupDiGetDeviceInstallParams() FAILURE: The device instance "
         "does not "
         "exist.\nRemoved [USB\\VID_1234&PID_5678]\nnumber of devices deleted: 1\n",
         {S::Removed}},
        {"removal refused",
         "[A]\nHardwareIds = USB\\VID_1234&PID_5678\nFailRemove = 0xE000ABCD\n"
         "[B]\nHardwareIds = USB\\VID_1234&PID_5678\n",
         "disabled [USB\\VID_1234&PID_5678]\nSetupDiCallClassInstaller(DIF_REMOVE) FAILURE: (0xe000abcd)\n"
         "disabled [USB\\VID_1234&PID_5678]\nRemoved [USB\\VID_1234&PID_5678]\nnumber of devices deleted: "
         "1\n",
         {S::Disabled, S::Removed}},
        {"hardware ids unreadable: the step ends",
         "[A]\nHardwareIds = USB\\VID_1234&PID_5678\n"
         "[B]\nHardwareIds = USB\\X\nFailProperty = 31\n"
         "[C]\nHardwareIds = USB\\VID_1234&PID_5678\n",
         "disabled [USB\\VID_1234&PID_5678]\nRemoved [USB\\VID_1234&PID_5678]\n"
         "GetDeviceRegistryProperty FAILURE: A device attached to the system is not functioning.\n"
         "number of devices deleted: 1\n",
         {S::Removed, S::Started, S::Started}},
        {"enumeration broken off",
         "[Tree]\nFailEnumAt = 1, 8\n[A]\nHardwareIds = USB\\VID_1234&PID_5678\n"
         "[B]\nHardwareIds = USB\\VID_1234&PID_5678\n",
         "disabled [USB\\VID_1234&PID_5678]\nRemoved [USB\\VID_1234&PID_5678]\n"
         "EnumDeviceInfo FAILURE: Not enough memory is available for this operation.\nnumber of devices "
         "deleted: 1\n",
         {S::Removed, S::Started}},
        {"no device list",
         "[Tree]\nFailClassDevs = 5\n[A]\nHardwareIds = USB\\VID_1234&PID_5678\n",
         "GetClassDevs(All Present Devices) FAILURE: Access is denied.\n",
         {S::Started}},
        {"no tree file", nullptr, "number of devices deleted: 0\n", {}},
    };
    // A failure at one device does not stop the others, but one in reading ids or in enumerating
    // ends the loop: in "hardware ids unreadable" device C would match and yet stays started. The
    // count is still logged then. Only when the device list itself cannot be had is there no count
    // line. An error without a known text is shown as its number, as with 0xe000abcd.
    for (const auto& c : cases) {
        WindowsTree tree;
        // The last row has no tree file, which counts as a tree without devices and not as an
        // error.
        if (c.tree)
            tree.Write("Windows/DeviceTree.ini", c.tree);
        const ProgramResult run = tree.Run({"/r", kId});
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(tree.Log(), LogSection(std::string("\nremoving device \n--------------- \n") + c.lines))
            << c.name;
        // Without a tree file there are no states to compare.
        if (c.tree) {
            EXPECT_EQ(States(tree), c.states) << c.name;
        }
        // Every failure line also goes to the debugger output, after its "ERROR".
        const bool failed = std::string(c.lines).find("FAILURE") != std::string::npos;
        // Comparing the two flags checks both directions: rows without a failure, such as the one
        // that only needs a reboot, must leave no "ERROR" line either.
        EXPECT_EQ(run.err.find("ERROR\n") != std::string::npos, failed) << c.name << ": " << run.err;
    }
}

TEST(DeviceRemoval, MalformedTreeIsAClearFailure) {
    // An unknown state, a word where a number belongs, a line outside any section, and an unknown
    // entry under [Tree]: each makes the whole file unreadable.
    for (const char* text :
         {"[A]\nState = sleeping\n", "[A]\nPlugged = yes\n", "no section\n", "[Tree]\nOther = 1\n"}) {
        WindowsTree tree;
        tree.Write("Windows/DeviceTree.ini", text);
        EXPECT_EQ(tree.Run({"/r", kId, "/s"}).exitCode, 0);
        // Both steps report the unreadable tree in their own way and the exit code stays 0. The 13
        // is hexadecimal, because the re-scan prints its codes that way; see the row with 0x0D
        // below, logged as "d".
        EXPECT_EQ(tree.Log(), LogSection("\nremoving device \n--------------- \n"
                                         "GetClassDevs(All Present Devices) FAILURE: The data is invalid.\n"
                                         "CM_Locate_DevNode failed: 13\n"))
            << text;
        EXPECT_EQ(tree.Read("Windows/DeviceTree.ini"), text) << "a tree it cannot read is left alone";
    }
}

TEST(DeviceRemoval, EmptyListOfIds) {
    WindowsTree tree;
    tree.Write("Windows/DeviceTree.ini", kTree);
    ::setenv("WINDIR", tree.Windows().c_str(), 1);
    // The installer is driven directly because the command line refuses /r without a name, so an
    // empty list never gets through that way. WINDIR has to be set before OpenLog, which finds the
    // log's folder through it.
    PosixInstallerPlatform platform;
    {
        // The block ends the installer's life before WINDIR is unset and the log is read.
        CDriverInstaller installer(platform);
        ASSERT_EQ(installer.OpenLog(), ERROR_SUCCESS);
        // Starts as TRUE so that the check below proves the call clears it.
        BOOL needsReboot = TRUE;
        EXPECT_TRUE(installer.RemoveDevices(needsReboot));
        EXPECT_FALSE(needsReboot);
    }
    ::unsetenv("WINDIR");
    // Compared without LogSection: the header and footer belong to the program run, not to this
    // step.
    EXPECT_EQ(tree.Read("Windows/Fennick.log"), "\nremoving device \n--------------- \nno HW to remove\n");
}

TEST(HardwareScan, ReenumeratesFromTheRoot) {
    const struct {
        const char* tree;
        const char* lines;
        DWORD reenumerations;
    } cases[] = {
        {"[Tree]\nFailLocate = 0x0D\n", "CM_Locate_DevNode failed: d\n", 0},
        {"[Tree]\nFailReenumerate = 0x33\n", "CM_Reenumerate_DevNode failed: 33\n", 0},
        {"[A]\nHardwareIds = USB\\VID_1234&PID_5678\nState = removed\n", "", 1},
    };
    // The codes are logged in hexadecimal without a prefix, so 0x0D appears as "d" and 0x33 as
    // "33". A scan that fails at either call is not counted in the tree; one that succeeds logs
    // nothing and adds one.
    for (const auto& c : cases) {
        WindowsTree tree;
        tree.Write("Windows/DeviceTree.ini", c.tree);
        EXPECT_EQ(tree.Run({"/s"}).exitCode, 0);
        EXPECT_EQ(tree.Log(), LogSection(c.lines)) << c.tree;
        DeviceTree devices;
        ASSERT_EQ(devices.Load(tree.Path("Windows/DeviceTree.ini")), ERROR_SUCCESS);
        EXPECT_EQ(devices.reenumerations, c.reenumerations) << c.tree;
        if (c.reenumerations) {
            // The removed device that is still plugged in was found again and installed anew.
            ASSERT_EQ(devices.devices.size(), 1u);
            EXPECT_EQ(devices.devices[0].state, S::Started);
            EXPECT_EQ(devices.devices[0].installs, 2u);
        }
    }
}

// Counts that a file holds at their limit stay there: the runs after go on reading the tree.
TEST(DeviceTreeFile, CountsAtTheirLimitStayThere) {
    WindowsTree tree;
    tree.Write("Windows/DeviceTree.ini",
               "[Tree]\nReenumerations = 0xFFFFFFFF\n"
               "[A]\nHardwareIds = USB\\VID_1234&PID_5678\nState = removed\n"
               "Installs = 4294967295\n"
               "[B]\nHardwareIds = USB\\VID_1234&PID_5678&MI_00\nInstalls = 0x80000001\n");
    // The first scan finds A again, whose count is already 0xFFFFFFFF and must not wrap to 0; the
    // tree's own count is at the same limit. B is still started, so its count does not move yet.
    EXPECT_EQ(tree.Run({"/s"}).exitCode, 0);
    // The second run removes both devices and finds both again. Only now does B's count go from
    // 0x80000001 to 0x80000002.
    EXPECT_EQ(tree.Run({"/r", kId, "/s"}).exitCode, 0);
    EXPECT_NE(
        tree.Log().find("disabled [USB\\VID_1234&PID_5678]\nRemoved [USB\\VID_1234&PID_5678]\n"
                        "disabled [USB\\VID_1234&PID_5678&MI_00]\nRemoved [USB\\VID_1234&PID_5678&MI_00]\n"
                        "number of devices deleted: 2\n"),
        std::string::npos)
        << tree.Log();
    // The re-scan's error lines contain "failed", so neither run may have logged one.
    EXPECT_EQ(tree.Log().find("fail"), std::string::npos) << tree.Log();
    DeviceTree devices;
    ASSERT_EQ(devices.Load(tree.Path("Windows/DeviceTree.ini")), ERROR_SUCCESS);
    EXPECT_EQ(devices.reenumerations, 0xFFFFFFFFu);
    ASSERT_EQ(devices.devices.size(), 2u);
    EXPECT_EQ(devices.devices[0].installs, 0xFFFFFFFFu);
    EXPECT_EQ(devices.devices[1].installs, 0x80000002u) << "a count above 2^31 is a count like any other";
    EXPECT_EQ(devices.devices[0].state, S::Started);
    EXPECT_EQ(devices.devices[1].state, S::Started);
}

// Hardware ids holding characters that the file's grammar reads in its own way are written so that
// they read back as they were: load, save and load give the same tree.
TEST(DeviceTreeFile, SaveAndLoadGiveTheSameTree) {
    // A comma separates the ids of one entry, so "USB\A,B" written as it stands would come back as
    // two ids. Blanks after that comma are dropped in reading, so " lead" would lose its first
    // character.
    const std::vector<std::string> ids = {"ROOT\\X;Y",
                                          "USB\\A,B",
                                          "PCI\\50%",
                                          "%Maker%",
                                          "%%",
                                          "say \"hi\"",
                                          " lead",
                                          "trail\t",
                                          "end\\",
                                          "k=v",
                                          "\"",
                                          "a;b,c%d\"e",
                                          "USB\\VID_1234&PID_5678"};
    DeviceTree original;
    original.reenumerations = 7;
    for (size_t i = 0; i < ids.size(); ++i) {
        SimulatedDevice d;
        d.instanceId = "ROOT\\DEVICE\\" + std::to_string(i);
        // Each device gets a second id, so that the separator between ids is tested along with the
        // special characters inside them.
        d.hardwareIds = {ids[i], "ROOT\\SECOND;" + std::to_string(i)};
        // The remainder runs from 0 to 2, so the 13 devices go through three states in turn. The
        // fields below vary in a similar way, to have both zero and other values written and read.
        d.state = SimulatedDevice::State(i % 3);
        d.plugged = i % 2 == 0;
        d.installs = DWORD(i);
        d.needsReboot = i % 2 ? DI_NEEDREBOOT : 0;
        d.failRemove = i == 3 ? 0xE000ABCD : 0;
        original.devices.push_back(d);
    }
    // Turns a tree into lines of text, so that a mismatch is printed readably. The angle brackets
    // make blanks at the ends of an id visible. Only the fields listed here are compared; a new
    // field of the device has to be added to be covered.
    auto summary = [](const DeviceTree& t) {
        std::vector<std::string> lines{std::to_string(t.reenumerations)};
        for (const SimulatedDevice& d : t.devices) {
            std::string line = d.instanceId + "|" + std::to_string(d.state) + std::to_string(d.plugged) +
                               "|" + std::to_string(d.installs) + "|" + std::to_string(d.needsReboot) + "|" +
                               std::to_string(d.failRemove);
            for (const std::string& id : d.hardwareIds)
                line += "|<" + id + ">";
            lines.push_back(line);
        }
        return lines;
    };
    WindowsTree tree;
    const std::string path = tree.Path("Windows/DeviceTree.ini");
    ASSERT_EQ(original.Save(path), ERROR_SUCCESS);
    DeviceTree loaded;
    // On failure the file's text is printed, since it shows which id was written in a form that
    // cannot be read.
    ASSERT_EQ(loaded.Load(path), ERROR_SUCCESS) << tree.Read("Windows/DeviceTree.ini");
    EXPECT_EQ(summary(loaded), summary(original)) << tree.Read("Windows/DeviceTree.ini");
    const std::string saved = tree.Read("Windows/DeviceTree.ini");
    ASSERT_EQ(loaded.Save(path), ERROR_SUCCESS);
    // Saving what was loaded must give the same bytes again, so repeated runs do not slowly change
    // ids by protecting them twice.
    EXPECT_EQ(tree.Read("Windows/DeviceTree.ini"), saved);
}

} // namespace
