// The installer run: switches, the usage text, the fixed order of the steps, the log and its
// failures, with the program itself run on a temporary Windows tree.
#include "InstallerTestSupport.h"

#include "installer/InstallerRun.h"

#include <gtest/gtest.h>

namespace {

// Checks the installer from the parsing of its command line to the log it leaves. The first tests
// call the parsing functions directly; the others run the program on a temporary Windows tree,
// then compare exit code, output, log and the files left behind. Steps run in a fixed order
// whatever the order of the switches: remove, clean, install, re-scan. A refused argument is
// logged and the later steps still run, but without a log no step runs at all.
const char* const kId = "USB\\VID_1234&PID_5678";

// Compared with the program's output as a whole, so spelling, blank lines and spacing all count.
// The line break at its end is not part of what UsageText() returns.
const char* const kUsage = R"(Velmar Generic driver installer

Wrong or missing parameters.
This program is design to be executed from an installer. (ex NSIS).
Parameters are:

/r  Remove a device. (Unplug a device by software).
    1 Sub parameter: device name.
    ex: USB\VID_1234&PID_5678.

/c  Clean INF.(Delete one or more specific inf file from Windows).
    4 Sub parameters: device name;classname;sectioname;inf filer.
    ex: USB\VID_1234&PID_5678;USB;DeviceList;*.INF

/i  Install one or more INF,SYS,DLL files. (File(s) to install must be into the same directory than this program).
    SYS files are copied to %windir%\system32\drivers.
    DLL files are copied to %windir%\system32.
    INF files are pre-installed to %windir%\inf\oemX.inf. (Not simply copied)
    Don't remove the files after installation. Windows needs them when the device is detected.
    no sub parameter.

/s  Scan for HW changes.(Force the system to re-scan for hardware changes).
    no sub parameter.

Examples:
    Fennick.exe /i
    Fennick.exe /r USB\VID_1234&PID_5678
    Fennick.exe /c USB\VID_1234&PID_5678;USB;DeviceList;oem*.INF /i
    Fennick.exe /r USB\VID_1234&PID_5678 /c USB\VID_1234&PID_5678;USB;DeviceList;oem*.INF /i/s
)";

TEST(CommandLine, GetSwitchArgument) {
    const struct {
        const char* line;
        const char* sw;
        BOOL found;
        const char* argument;
    } cases[] = {
        {"/r  USB\\VID_1234&PID_5678  /s", "/r", TRUE, "USB\\VID_1234&PID_5678"},
        {"/R abc", "/r", TRUE, "abc"},               // any case
        {"/r first /r second", "/r", TRUE, "first"}, // the first occurrence counts
        {"/i/s", "/i", TRUE, ""},
        {"/s /i", "/i", TRUE, ""},
        {"x /c a;b; c ;d", "/c", TRUE, "a;b; c ;d"}, // trimmed only at its ends
        {"/i   /s", "/i", TRUE, "   "},              // nothing but blanks stays as it is
        {"/s", "/r", FALSE, ""},
        {"", "/r", FALSE, ""},
    };
    // An argument runs from behind its switch to the next slash or the end of the line, which is
    // why "/i/s" gives an empty one. Blanks inside it are kept, as in "a;b; c ;d".
    for (const auto& c : cases) {
        // 2 is neither TRUE nor FALSE, so a call that leaves the flag unset fails the comparison.
        BOOL found = 2;
        const CBstrString argument =
            GetSwitchArgument(CBstrString::FromNarrow(c.line), CBstrString::FromNarrow(c.sw), found);
        EXPECT_EQ(found, c.found) << c.line << " " << c.sw;
        EXPECT_EQ(argument.ToNarrow(), c.argument) << c.line << " " << c.sw;
    }
}

TEST(CommandLine, IsValidDeviceName) {
    const struct {
        const char* text;
        BOOL valid;
    } cases[] = {
        {"USB\\VID_1234&PID_5678", TRUE}, {"USB\\VID_1234&PID_567", TRUE}, // 20 characters
        {"USB\\VID_123&PID_567", FALSE},                                   // 19
        {"USB/VID_1234&PID_5678", FALSE}, {"USB\\VID_1234_PID_5678", FALSE}, {"", FALSE},
    };
    // A name needs a backslash, an ampersand and at least 20 characters; each refused row breaks
    // one of these, and the empty one all three.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDeviceName(CBstrString::FromNarrow(c.text)), c.valid) << c.text;
}

TEST(CommandLine, UsageOnlyForQuestionMarkOrTooShortLine) {
    // A question mark wins wherever it stands, even glued to the end of another switch's argument.
    // A single character is too short to be a command line, while two are enough, as "ab" in the
    // next test shows.
    const std::vector<std::vector<std::string>> lines = {
        {"/?"},
        {"/i", "/r", std::string(kId) + "/?"},
        {},
        {"a"},
    };
    for (const auto& args : lines) {
        WindowsTree tree;
        const ProgramResult run = tree.Run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kUsage);
        // The second line also asks for /i and /r, so a missing log shows that neither step was
        // begun.
        EXPECT_FALSE(tree.Exists("Windows/Fennick.log")) << "nothing else happens";
    }
    EXPECT_EQ(UsageText().back(), 's'); // the text itself ends without a line break
}

TEST(CommandLine, HeaderAndFooterWhenNoSwitchApplies) {
    WindowsTree tree;
    // Both lines are long enough to avoid the usage text but hold no known switch, so only the
    // header and footer are logged.
    for (const char* line : {"/x", "ab"}) {
        const ProgramResult run = tree.Run({line});
        EXPECT_EQ(run.exitCode, 0) << line;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(tree.Log(), LogSection("") + LogSection("")); // each run adds its section
}

TEST(CommandLine, StepsRunInTheirFixedOrder) {
    WindowsTree tree;
    tree.Write("Windows/DeviceTree.ini",
               "[USB\\VID_1234&PID_5678\\1]\nHardwareIds = USB\\VID_1234&PID_5678\n");
    // The switches are given almost in reverse, to show that the log follows the program's order
    // and not the line's. Of the two removals the first counts, written as "/R"; the second name
    // appears nowhere in the log.
    const ProgramResult run = tree.Run({"/s", "/i", "/c", std::string(kId) + ";USB;DeviceList;oem*.inf", "/R",
                                        kId, "/r", "USB\\VID_9999&PID_9999"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(R"(
removing device 
--------------- 
disabled [USB\VID_1234&PID_5678]
Removed [USB\VID_1234&PID_5678]
number of devices deleted: 1

Cleaning old INF files from $W/inf
-----------------
Search path: $W/inf/oem*.inf
number of .inf searched: 0
number of .inf removed: 0
number of .pnf removed: 0
)" + std::string(kNoInfFilesCopied) + kNoLibraryOrDriverFilesCopied));
    // The re-scan came last: the removed device was found again.
    const std::string after = tree.Read("Windows/DeviceTree.ini");
    EXPECT_NE(after.find("Reenumerations = 1"), std::string::npos) << after;
    EXPECT_NE(after.find("State = started"), std::string::npos) << after;
    // A device without an Installs entry counts as installed once, so removing it and finding it
    // again gives 2.
    EXPECT_NE(after.find("Installs = 2"), std::string::npos) << after;
}

TEST(CommandLine, RefusedRemovalArguments) {
    const char* const refusal = "Error invalid sub parameter for switch /r\n"
                                "Device name sounds to be wrong. Must have a \\ and a &. /r\n"
                                "Minium device name string length is 20\n";
    // In turn: one character short of the 20 required, no ampersand, no backslash, and no name at
    // all. All four get the same refusal text.
    for (const char* id : {"USB\\VID_123&PID_567", "USB\\VID_1234_PID_5678", "USBxVID_1234&PID_5678", ""}) {
        WindowsTree tree;
        // This device's id begins with the 19-character name of the first round, so if that name
        // were let through, a removal would appear in the log.
        const std::string treeText = "[USB\\VID_123&PID_5670\\1]\nHardwareIds = USB\\VID_123&PID_5670\n";
        tree.Write("Windows/DeviceTree.ini", treeText);
        std::vector<std::string> args{"/r"};
        // For the empty name no argument is passed, so /s follows /r directly.
        if (*id)
            args.push_back(id);
        args.push_back("/s");
        EXPECT_EQ(tree.Run(args).exitCode, 0);
        EXPECT_EQ(tree.Log(), LogSection(refusal)) << id;
        // Nothing was removed; the re-scan still ran.
        const std::string after = tree.Read("Windows/DeviceTree.ini");
        EXPECT_NE(after.find("State = started"), std::string::npos) << after;
        EXPECT_NE(after.find("Reenumerations = 1"), std::string::npos) << after;
    }
}

TEST(CommandLine, RefusedCleaningArguments) {
    const std::string id = kId;
    const struct {
        std::string argument;
        const char* lines;
    } cases[] = {
        {id + ";USB;DeviceList;oem*.inf;",
         "Error invalid sub parameters for switch /c\nNeeds 4 sub paramters. \n"},
        {id + ";USB;DeviceList", "Error invalid sub parameters for switch /c\nNeeds 4 sub paramters. \n"},
        {"USB\\VID_1;USB;DeviceList;*.inf", "Error invalid sub parameter N°1 for switch /c\n"
                                            "Device name sounds to be wrong.\n"
                                            "Minium device name string length is 10\n"},
        {id + ";U;DeviceList;*.inf", "Error invalid sub parameter for switch /c\n"
                                     "Sub parameter n°2 must be at least 2 characters length \n"},
        {id + ";USB;D;*.inf", "Error invalid sub parameter for switch /c\n"
                              "Sub parameter n°3 must be at least 2 characters length \n"},
        {id + ";USB;DeviceList;*.in", "Error invalid sub parameter for switch /c\n"
                                      "Sub parameter n°4 must contain 'INF' string. \n"},
        // The first short part is the one reported.
        {"short;U;D;x", "Error invalid sub parameter N°1 for switch /c\n"
                        "Device name sounds to be wrong.\n"
                        "Minium device name string length is 10\n"},
    };
    // The text must split into exactly four parts, so a closing semicolon is refused as a fifth,
    // empty one. The first part needs only 10 characters here, against 20 for /r: "USB\VID_1" has
    // 9 and fails.
    for (const auto& c : cases) {
        WindowsTree tree;
        // The file names the device that most rows ask for, so its survival shows that a refused
        // argument cleans nothing.
        tree.Write("Windows/inf/oem1.inf", MakeInf("USB", {"%Dev% = Install, " + id}));
        EXPECT_EQ(tree.Run({"/c", c.argument}).exitCode, 0);
        EXPECT_EQ(tree.Log(), LogSection(c.lines)) << c.argument;
        EXPECT_TRUE(tree.Exists("Windows/inf/oem1.inf")) << c.argument;
    }
    // "*.INF" passes the test for ".inf", in any case.
    WindowsTree tree;
    EXPECT_EQ(tree.Run({"/c", id + ";USB;DeviceList;*.INF"}).exitCode, 0);
    EXPECT_NE(tree.Log().find("Search path: $W/inf/*.INF\n"), std::string::npos);
}

TEST(CommandLine, LogThatCannotBeOpened) {
    WindowsTree tree;
    // The folder has 251 characters and "/Fennick.log" adds 12 more, which makes 263 and goes past
    // the 260 of MAX_PATH.
    const std::string longFolder = "/" + std::string(250, 'w');
    const struct {
        const char* windir;
        int exitCode;
    } cases[] = {
        {nullptr, 203},                     // WINDIR not set
        {"", 0},                            // (the tree's own Windows folder, for contrast)
        {"/nonexistent-windows-folder", 3}, // the folder is not there
        {longFolder.c_str(), 206},          // the log's path would not fit MAX_PATH
    };
    for (const auto& c : cases) {
        // The tree file is written anew for each round, so the count that the successful round
        // saves in it cannot be mistaken for the work of a later one.
        tree.Write("Windows/DeviceTree.ini",
                   "[USB\\VID_1234&PID_5678\\1]\nHardwareIds = USB\\VID_1234&PID_5678\n");
        // Only WINDIR changes from row to row. The exit code is the system error that kept the log
        // from being opened, and 0 when it could be.
        const ProgramResult run = tree.Run({"/r", kId, "/s"}, {}, c.windir);
        EXPECT_EQ(run.exitCode, c.exitCode) << (c.windir ? c.windir : "<unset>");
        const bool ran = c.exitCode == 0;
        EXPECT_EQ(tree.Read("Windows/DeviceTree.ini").find("Reenumerations") != std::string::npos, ran)
            << "no step runs without a log";
        if (!ran) {
            // With no log to write to, the reason goes to the error output.
            EXPECT_NE(run.err.find("Cannot open the log file"), std::string::npos) << run.err;
        }
        ::unlink(tree.Path("Windows/DeviceTree.ini").c_str());
    }
}

TEST(CommandLine, CurrentFolderTooLongForTheInstallStep) {
    WindowsTree tree;
    std::string folder = "source";
    // The path grows by 61 characters a round until it is well past MAX_PATH. Many folders are
    // needed because file systems commonly limit a single name to 255 characters.
    while (tree.Path(folder).size() < 300) {
        folder += "/" + std::string(60, 'd');
        tree.MakeFolder(folder);
    }
    tree.Write(folder + "/a.dll", "new");
    EXPECT_EQ(tree.Run({"/i"}, tree.Path(folder)).exitCode, 0);
    // 0xce is 206, the same error that a log path of excessive length gives as exit code. Here the
    // log itself opens, so the error is only logged and the run still ends with 0.
    EXPECT_EQ(tree.Log(), LogSection("Error in GetCurrentDirectory. 0xce\n"));
    EXPECT_FALSE(tree.Exists("Windows/system32/a.dll"));
}

} // namespace
