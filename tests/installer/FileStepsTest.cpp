// The file steps on a temporary Windows tree: the cleaning of OEM INF files, the pre-installation
// of INF files and the copying of library and driver files, their log lines and the tree they leave.
#include "InstallerTestSupport.h"

#include "installer/DriverInstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Each test fills a temporary tree with source and Windows files, runs the installer on it with
// /c, /i or both, then compares the log and the files left behind. Failures of single files or
// steps are expected in the log, not in the exit code, which stays 0. In expected logs $W stands
// for the tree's Windows folder and $S for its source folder. Tests that count waits or force a
// failure pass their own platform object to RunHere and read its counters afterwards.
const std::string kId = "USB\\VID_1234&PID_5678";
// The /c argument has four fields parted by semicolons: the text to search for, the class the INF
// must have, the section whose lines are searched, and the file filter applied in the INF folder.
const std::string kClean = kId + ";USB;DeviceList;oem*.INF";

// The platform of the program with the waits counted instead of waited, and a few failures that
// the file system cannot be made to show on demand.
class TestPlatform : public PosixInstallerPlatform {
public:
    // Returns at once and only adds up, so a test can check both the number of waits and their
    // total length without taking that time.
    void Sleep(DWORD ms) override {
        ++sleeps;
        slept += ms;
    }
    // The path must equal stalePath exactly, as the caller spells it. Each faked answer uses up
    // one of the counted reads, after which the real attributes show through.
    DWORD Attributes(const std::string& path) override {
        if (staleAttributeReads > 0 && path == stalePath) {
            --staleAttributeReads;
            return FILE_ATTRIBUTE_READONLY;
        }
        return PosixInstallerPlatform::Attributes(path);
    }
    // The source is matched by its ending, so tests need not know the tree's full path. The size
    // test comes before the subtraction, which would wrap for a shorter path, and the empty test
    // is needed because every path ends with an empty string. A forced failure returns before the
    // real copy, so it writes nothing.
    BOOL CopyFileTo(const std::string& source, const std::string& target, BOOL failIfExists) override {
        if (!failCopiesOf.empty() && source.size() >= failCopiesOf.size() &&
            source.compare(source.size() - failCopiesOf.size(), failCopiesOf.size(), failCopiesOf) == 0) {
            SetLastErrorCode(ERROR_DISK_FULL);
            return FALSE;
        }
        return PosixInstallerPlatform::CopyFileTo(source, target, failIfExists);
    }
    // The path is noted before the attempt, so the list also holds deletions that were refused.
    BOOL RemoveFile(const std::string& path) override {
        removed.push_back(path);
        return PosixInstallerPlatform::RemoveFile(path);
    }
    // Matched by the ending of the target, not of the source: a move is told apart by the name it
    // puts in place. Neither file is touched when the failure is forced.
    BOOL MoveFileOver(const std::string& source, const std::string& target) override {
        if (!failMovesTo.empty() && target.size() >= failMovesTo.size() &&
            target.compare(target.size() - failMovesTo.size(), failMovesTo.size(), failMovesTo) == 0) {
            SetLastErrorCode(ERROR_IO_DEVICE);
            return FALSE;
        }
        return PosixInstallerPlatform::MoveFileOver(source, target);
    }
    void DebugOutput(const std::string& text) override { debug += text; }

    int sleeps = 0;
    DWORD slept = 0;
    std::string stalePath;
    int staleAttributeReads = 0;
    std::string failCopiesOf;
    std::string failMovesTo;
    std::vector<std::string> removed;
    std::string debug;
};

// Of the nine files the filter finds, 1, 4, 5 and 6 go. The others each miss one condition: 2
// lacks the ID, 3 has another class, 7 has the line in another section, 8 has no signature and 9
// spells the ID in another case.
TEST(InfCleaning, DeletesTheMatchingInfFilesAndTheirPnfFiles) {
    WindowsTree tree;
    const std::string line = "%Dev% = Install, " + kId;
    // The matching line is the second one, so the search has to go on past a line that names
    // another device.
    tree.Write("Windows/inf/oem1.inf", MakeInf("USB", {"%Dev% = Install, USB\\VID_9999&PID_0001", line}));
    tree.Write("Windows/inf/oem1.pnf", "pnf");
    tree.Write("Windows/inf/oem2.inf", MakeInf("USB", {"%Dev% = Install, USB\\VID_9999&PID_0001"}));
    tree.Write("Windows/inf/oem2.pnf", "pnf");
    tree.Write("Windows/inf/oem3.inf", MakeInf("Ports", {line}));         // another class
    tree.Write("Windows/inf/oem4.inf", MakeInf("MultiFunction", {line})); // opened as Multifunction
    tree.Write("Windows/inf/oem5.inf", MakeInf("usb", {line}));           // read-only, class in any case
    tree.Write("Windows/inf/oem5.pnf", "pnf");
    tree.SetReadOnly("Windows/inf/oem5.inf", true);
    // The overlong line comes first: a line that cannot be read is skipped and must not end the
    // search before the matching one.
    tree.Write("Windows/inf/oem6.inf",
               MakeInf("USB", {"k = " + std::string(300, 'x'), line})); // unreadable line
    tree.Write("Windows/inf/oem7.inf",
               "[Version]\nSignature=\"$Windows NT$\"\nClass=USB\n[Other]\n" + line + "\n");
    tree.Write("Windows/inf/oem8.inf", "[Version]\nClass=USB\n[DeviceList]\n" + line + "\n"); // no signature
    // The ID is compared with regard to case, unlike the class, so this file stays.
    tree.Write("Windows/inf/oem9.inf", MakeInf("USB", {"%Dev% = Install, usb\\vid_1234&pid_5678"}));
    tree.Write("Windows/inf/usb.inf", MakeInf("USB", {line})); // not matched by the filter
    tree.Write("Windows/inf/usb.pnf", "pnf");

    EXPECT_EQ(tree.Run({"/c", kClean}).exitCode, 0);
    // A missing PNF counts as removed. Only oem1.pnf and oem5.pnf existed, yet the count is 4,
    // because oem4.pnf and oem6.pnf are reported as deleted too.
    EXPECT_EQ(tree.Log(), LogSection(R"(
Cleaning old INF files from $W/inf
-----------------
Search path: $W/inf/oem*.INF
Deleted oem1.inf
Deleted oem1.pnf
Deleted oem4.inf
cannot find oem4.pnf, considering it deleted
Deleted oem4.pnf
maybe Write Only flag... try to change file attribute (0x5)
Deleted oem5.inf
Deleted oem5.pnf
Deleted oem6.inf
cannot find oem6.pnf, considering it deleted
Deleted oem6.pnf
no more inf files 
number of .inf searched: 9
number of .inf removed: 4
number of .pnf removed: 4
)"));
    EXPECT_EQ(tree.List("Windows/inf"),
              (std::vector<std::string>{"oem2.inf", "oem2.pnf", "oem3.inf", "oem7.inf", "oem8.inf",
                                        "oem9.inf", "usb.inf", "usb.pnf"}));
}

// With no file found the counts are still written, all zero, but the line about no more INF files
// is not.
TEST(InfCleaning, FilterMatchingNothing) {
    WindowsTree tree;
    tree.Write("Windows/inf/oem1.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    EXPECT_EQ(tree.Run({"/c", kId + ";USB;DeviceList;nothing*.inf"}).exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(R"(
Cleaning old INF files from $W/inf
-----------------
Search path: $W/inf/nothing*.inf
number of .inf searched: 0
number of .inf removed: 0
number of .pnf removed: 0
)"));
}

// The log ends after the heading, without even a search path. The folder can be removed with rmdir
// only because nothing was written into it first.
TEST(InfCleaning, MissingInfFolderEndsTheStepWithoutCounts) {
    WindowsTree tree;
    ::rmdir(tree.Path("Windows/inf").c_str());
    EXPECT_EQ(tree.Run({"/c", kClean}).exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection("\nCleaning old INF files from $W/inf\n-----------------\n"));
}

TEST(InfCleaning, GivesTheCurrentFolderBackForTheInstallStep) {
    WindowsTree tree;
    tree.Write("Windows/inf/oem1.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    // This line contains the searched ID as well, so the new INF would be deleted again if the
    // cleaning ran after the installation.
    tree.Write("source/new.inf", MakeInf("USB", {"%Dev% = Install, " + kId + "&REV_0200"}));
    EXPECT_EQ(tree.Run({"/i", "/c", kClean}).exitCode, 0);
    // The old package went, and the new one came from the source folder, not from the INF folder.
    EXPECT_EQ(tree.List("Windows/inf"), (std::vector<std::string>{"oem0.inf", "oem0.pnf"}));
    EXPECT_EQ(tree.Read("Windows/inf/oem0.inf"), tree.Read("source/new.inf"));
}

TEST(InfCleaning, ReadOnlyFileWhoseAttributeShowsLate) {
    WindowsTree tree;
    tree.Write("Windows/inf/oem1.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    tree.SetReadOnly("Windows/inf/oem1.inf", true);
    TestPlatform platform;
    // A bare name, because the cleaning deletes files relative to the INF folder, which it makes
    // current.
    platform.stalePath = "oem1.inf";
    // After the refused deletion the attribute is cleared and read back. Three reads still show
    // read-only and cost one wait of 100 ms each, 300 ms in all; the fourth shows the real state
    // and the file is deleted.
    platform.staleAttributeReads = 3;
    EXPECT_EQ(tree.RunHere("/c " + kClean, platform), 0);
    EXPECT_EQ(platform.sleeps, 3);
    EXPECT_EQ(platform.slept, 300u);
    EXPECT_NE(tree.Log().find("maybe Write Only flag... try to change file attribute (0x5)\n"
                              "File not deleted: sleep 100 mSec (Try loop 1)\n"
                              "File not deleted: sleep 100 mSec (Try loop 2)\n"
                              "File not deleted: sleep 100 mSec (Try loop 3)\n"
                              "Deleted oem1.inf\n"),
              std::string::npos)
        << tree.Log();
    EXPECT_FALSE(tree.Exists("Windows/inf/oem1.inf"));
}

// Numbers 0 and 2 are taken, the latter in capitals, so A.INF gets 1 and b.inf gets 3. The second
// run finds the same contents already installed and reports the same names instead of going on to
// 4.
TEST(InfPreInstallation, TakesTheNextFreeOemNamesAndKeepsThemOnASecondRun) {
    WindowsTree tree;
    tree.Write("Windows/inf/oem0.inf", MakeInf("USB", {"%Dev% = Install, USB\\OTHER"}));
    tree.Write("Windows/inf/OEM2.INF", MakeInf("USB", {"%Dev% = Install, USB\\THIRD"}));
    tree.Write("source/b.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    tree.Write("source/A.INF", MakeInf("Ports", {"%Dev% = Install, " + kId + "&MI_01"}));
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    const std::string section = R"(
Copying INF files
-----------------
A.INF was copied to $W/inf/oem1.inf
b.inf was copied to $W/inf/oem3.inf
number of INF files copied: 2
)" + std::string(kNoLibraryOrDriverFilesCopied);
    // The log is appended to, so two equal runs leave two equal sections.
    EXPECT_EQ(tree.Log(), LogSection(section) + LogSection(section));
    EXPECT_EQ(tree.List("Windows/inf"), (std::vector<std::string>{"OEM2.INF", "oem0.inf", "oem1.inf",
                                                                  "oem1.pnf", "oem3.inf", "oem3.pnf"}));
    EXPECT_EQ(tree.Read("Windows/inf/oem1.inf"), tree.Read("source/A.INF"));
    EXPECT_EQ(tree.Read("Windows/inf/oem3.inf"), tree.Read("source/b.inf"));
}

// The INF before the refused one stays installed and c.inf is not tried, but the library and
// driver steps still run. The line with the number of INF files is missing, since the step ended
// early.
TEST(InfPreInstallation, FirstRefusedInfStopsIt) {
    WindowsTree tree;
    tree.Write("source/a.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    tree.Write("source/b.inf", "[Version]\nClass=USB\n"); // no signature: not a Windows 4 INF
    tree.Write("source/c.inf", MakeInf("USB", {"%Dev% = Install, " + kId + "&MI_01"}));
    tree.Write("source/d.dll", "library");
    const ProgramResult run = tree.Run({"/i"});
    EXPECT_EQ(run.exitCode, 0);
    const char* const refusal = "File not found, was looking for b.inf\n current dir is $S\n"
                                "SetupCopyOEMInf fail: 0xe0000100\n";
    EXPECT_EQ(tree.Log(), LogSection(std::string(R"(
Copying INF files
-----------------
a.inf was copied to $W/inf/oem0.inf
)") + refusal + R"(Error in CopyNewINFFilesToWindowsDirectory. 0xe0000100

Copying *.dll files
-----------------
$S/d.dll was copied to 
	$W/system32/d.dll
 number of DLL files copied: 1

Copying *.sys files
-----------------
 number of SYS files copied: 0
)"));
    EXPECT_EQ(tree.List("Windows/inf"), (std::vector<std::string>{"oem0.inf", "oem0.pnf"}));
    // The same lines go to the error output, where they carry real paths, so the expected text is
    // expanded first.
    EXPECT_NE(run.err.find(tree.Expand(std::string("a.inf was copied to $W/inf/oem0.inf\n") + refusal)),
              std::string::npos)
        << run.err;
}

// The code in the log is 0 because the refusal comes from comparing the folders, not from a failed
// system call. No PNF appears beside oem0.inf, which shows that nothing was installed.
TEST(InfPreInstallation, SourceFolderMayNotBeTheInfFolder) {
    WindowsTree tree;
    tree.Write("Windows/inf/oem0.inf", MakeInf("USB", {"%Dev% = Install, " + kId}));
    EXPECT_EQ(tree.Run({"/i"}, tree.Windows() + "/inf").exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(R"(
Copying INF files
-----------------
Source directory cannot be $W/inf Error in CopyNewINFFilesToWindowsDirectory. 0
)" + std::string(kNoLibraryOrDriverFilesCopied)));
    EXPECT_EQ(tree.List("Windows/inf"), std::vector<std::string>{"oem0.inf"});

    // Compared without regard to case, as Windows names folders.
    ::setenv("WINDIR", tree.Windows().c_str(), 1);
    TestPlatform platform;
    {
        // The installer is used directly here, so WINDIR has to be set by hand beforehand. The
        // inner scope destroys the installer before the variable is removed again.
        CDriverInstaller installer(platform);
        ASSERT_EQ(installer.OpenLog(), ERROR_SUCCESS);
        std::string upper = tree.Windows() + "/INF";
        // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
        // behaviour is undefined.
        for (char& c : upper)
            c = char(std::toupper((unsigned char)c));
        EXPECT_FALSE(installer.CopyNewINFFilesToWindowsDirectory(upper));
        // An empty source folder name is refused as well.
        EXPECT_FALSE(installer.CopyNewINFFilesToWindowsDirectory(""));
    }
    ::unsetenv("WINDIR");
}

// Each of the three steps still writes its heading and a count of zero.
TEST(FileCopying, EmptySourceFolder) {
    WindowsTree tree;
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(std::string(kNoInfFilesCopied) + kNoLibraryOrDriverFilesCopied));
}

// The old a.dll is replaced without remark, while the read-only c.sys is refused once with 0x5 and
// succeeds after its attribute is cleared. B.DLL shows that the file filter ignores case and that
// the copy keeps the name as spelled in the source.
TEST(FileCopying, ReplacesOldCopiesReadOnlyOnesToo) {
    WindowsTree tree;
    tree.Write("source/a.dll", "new a");
    tree.Write("source/B.DLL", "new b");
    tree.Write("source/c.sys", "new c");
    tree.SetReadOnly("source/c.sys", true);
    tree.Write("Windows/system32/a.dll", "old a");
    tree.Write("Windows/system32/drivers/c.sys", "old c");
    tree.SetReadOnly("Windows/system32/drivers/c.sys", true);
    tree.Write("source/notes.txt", "not copied");
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    EXPECT_EQ(tree.Log(), LogSection(R"(
Copying INF files
-----------------
number of INF files copied: 0

Copying *.dll files
-----------------
$S/a.dll was copied to 
	$W/system32/a.dll
$S/B.DLL was copied to 
	$W/system32/B.DLL
 number of DLL files copied: 2

Copying *.sys files
-----------------
maybe Write Only flag... try to change file attribute (0x5)
$S/c.sys was copied to 
	$W/system32/drivers/c.sys
 number of SYS files copied: 1
)"));
    EXPECT_EQ(tree.Read("Windows/system32/a.dll"), "new a");
    EXPECT_EQ(tree.Read("Windows/system32/B.DLL"), "new b");
    EXPECT_EQ(tree.Read("Windows/system32/drivers/c.sys"), "new c");
    EXPECT_TRUE(tree.IsReadOnly("Windows/system32/drivers/c.sys")) << "a copy keeps the source's attributes";
    // The whole folder is compared so that a temporary copy left behind would show.
    EXPECT_EQ(tree.List("Windows/system32"), (std::vector<std::string>{"B.DLL", "a.dll", "drivers"}));
    EXPECT_EQ(tree.List("Windows/system32/drivers"), std::vector<std::string>{"c.sys"});
}

// A file that cannot be copied is logged and left out of the count, and the step goes on with the
// next one.
TEST(FileCopying, FailedCopyKeepsTheOldFile) {
    WindowsTree tree;
    // A folder where a file is expected cannot be read as one: the copy fails on the system too.
    tree.MakeFolder("source/broken.sys");
    tree.Write("source/good.sys", "new good");
    tree.Write("Windows/system32/drivers/broken.sys", "old broken");
    tree.Write("Windows/system32/drivers/good.sys", "old good");
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    EXPECT_NE(tree.Log().find(R"(
Copying *.sys files
-----------------
Could not copy $S/broken.sys to $W/system32/drivers/broken.sys: 0x5
$S/good.sys was copied to 
	$W/system32/drivers/good.sys
 number of SYS files copied: 1
)"),
              std::string::npos)
        << tree.Log();
    EXPECT_EQ(tree.Read("Windows/system32/drivers/broken.sys"), "old broken");
    EXPECT_EQ(tree.Read("Windows/system32/drivers/good.sys"), "new good");
    EXPECT_EQ(tree.List("Windows/system32/drivers"), (std::vector<std::string>{"broken.sys", "good.sys"}));

    // A copy that fails part way (here: the disk is full) leaves the old file and nothing beside it.
    TestPlatform platform;
    // The leading slash ties the match to the whole file name.
    platform.failCopiesOf = "/good.sys";
    tree.Write("source/good.sys", "newer good");
    EXPECT_EQ(tree.RunHere("/i", platform), 0);
    EXPECT_NE(tree.Log().find("Could not copy $S/good.sys to $W/system32/drivers/good.sys: 0x70\n"),
              std::string::npos);
    // Still the text from the first run: the failed second copy did not reach it.
    EXPECT_EQ(tree.Read("Windows/system32/drivers/good.sys"), "new good");
    EXPECT_EQ(tree.List("Windows/system32/drivers"), (std::vector<std::string>{"broken.sys", "good.sys"}));
}

// The old driver is never deleted to make room: one move puts the complete new copy in its place, so
// a failure (or a kill) at that moment leaves the old driver whole under its name.
TEST(FileCopying, FailedReplacementKeepsTheOldDriver) {
    WindowsTree tree;
    tree.Write("source/x.sys", "new x");
    tree.Write("Windows/system32/drivers/x.sys", "old x");
    // Spelled in full, since it is compared with the recorded paths for equality.
    const std::string target = tree.Windows() + "/system32/drivers/x.sys";
    TestPlatform platform;
    // The new copy is first written under another name, which does not end this way, so the copy
    // succeeds and only the final move onto x.sys fails.
    platform.failMovesTo = "/x.sys";
    EXPECT_EQ(tree.RunHere("/i", platform), 0);
    EXPECT_NE(tree.Log().find("Copying *.sys files\n-----------------\n"
                              "Could not copy $S/x.sys to $W/system32/drivers/x.sys: 0x45d\n"
                              " number of SYS files copied: 0\n"),
              std::string::npos)
        << tree.Log();
    EXPECT_EQ(tree.Read("Windows/system32/drivers/x.sys"), "old x");
    EXPECT_EQ(tree.List("Windows/system32/drivers"), std::vector<std::string>{"x.sys"})
        << "no copy left beside it";

    // The same platform is used again, so the list of removed paths covers the failed run and the
    // successful one. Deleting the temporary copy is allowed; only the driver's own path must not
    // appear.
    platform.failMovesTo.clear();
    EXPECT_EQ(tree.RunHere("/i", platform), 0);
    EXPECT_EQ(tree.Read("Windows/system32/drivers/x.sys"), "new x");
    EXPECT_EQ(std::count(platform.removed.begin(), platform.removed.end(), target), 0)
        << "the old driver was deleted before its replacement was in place";
}

// The deletion is retried ten times with a wait before each new try, then given up with the last
// error, 0x5. The attribute message is written once, ahead of the retries.
TEST(FileCopying, TargetThatCannotBeReplacedStaysAndTheNewCopyIsDropped) {
    WindowsTree tree;
    tree.Write("source/x.dll", "new x");
    tree.MakeFolder("Windows/system32/x.dll"); // a folder: deleting it is refused, and stays refused
    TestPlatform platform;
    EXPECT_EQ(tree.RunHere("/i", platform), 0);
    std::string waits;
    for (int i = 1; i <= 10; ++i)
        waits += "File not deleted: sleep 100 mSec (Try loop " + std::to_string(i) + ")\n";
    EXPECT_NE(tree.Log().find("Copying *.dll files\n-----------------\n"
                              "maybe Write Only flag... try to change file attribute (0x5)\n" +
                              waits +
                              "Could not copy $S/x.dll to $W/system32/x.dll: 0x5\n"
                              " number of DLL files copied: 0\n"),
              std::string::npos)
        << tree.Log();
    EXPECT_EQ(platform.sleeps, 10);
    // Only the folder is left under the name, with no new copy next to it.
    EXPECT_EQ(tree.List("Windows/system32"), (std::vector<std::string>{"drivers", "x.dll"}));
}

TEST(FileCopying, LeftoverOfAnInterruptedCopyIsCleared) {
    WindowsTree tree;
    tree.Write("source/x.sys", "new x");
    // The temporary copy takes the target's full name plus this ending, in the same folder. A run
    // that was cut short can leave it there, and being read-only it would block the next copy
    // unless it is cleared first.
    tree.Write("Windows/system32/drivers/x.sys.fennick-new", "half");
    tree.SetReadOnly("Windows/system32/drivers/x.sys.fennick-new", true);
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    EXPECT_EQ(tree.List("Windows/system32/drivers"), std::vector<std::string>{"x.sys"});
    EXPECT_EQ(tree.Read("Windows/system32/drivers/x.sys"), "new x");
}

// The target folder is not created: the copy fails with 0x3, path not found, and the step ends
// with a count of zero.
TEST(FileCopying, MissingTargetFolder) {
    WindowsTree tree;
    tree.Write("source/x.sys", "new x");
    ::rmdir(tree.Path("Windows/system32/drivers").c_str());
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 0);
    EXPECT_NE(tree.Log().find("Could not copy $S/x.sys to $W/system32/drivers/x.sys: 0x3\n"
                              " number of SYS files copied: 0\n"),
              std::string::npos)
        << tree.Log();
}

} // namespace
