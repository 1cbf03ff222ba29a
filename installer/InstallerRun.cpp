// The installer run: usage or log, then the switches' steps in their fixed order.
#include "installer/InstallerRun.h"

#include "installer/DriverInstaller.h"

#include <cstdio>

namespace {

// The example device of the usage text.
const char* const kExampleHardwareId = "USB\\VID_1234&PID_5678";
const char* const kExampleClass = "USB";

const char* const kLogRule = "\n===========================================\n";

} // namespace

// With "/r USB\VID_1234&PID_5678 /c", at is 0, start is 2 and the next slash is at 25, so Mid
// takes 23 characters and the trims leave the 21 of the id.
CBstrString GetSwitchArgument(const CBstrString& commandLine, const CBstrString& switchText, BOOL& found) {
    const int at = commandLine.Find(switchText, 0, FALSE);
    if (at < 0) {
        found = FALSE;
        return CBstrString(OLESTR(""));
    }
    found = TRUE;
    // The switch text is taken to be two characters long; a longer one would leave its tail in the
    // argument.
    const int start = at + 2;
    // A slash ends the argument wherever it stands, so an argument cannot hold one itself. In
    // "/i/s" the slash of /s directly follows /i, which gives an empty argument with found still
    // TRUE.
    int end = commandLine.Find(OLESTR("/"), start, TRUE);
    if (end < 0)
        end = commandLine.Length();
    CBstrString argument = commandLine.Mid(start, end - start);
    argument.TrimLeft();
    argument.TrimRight();
    return argument;
}

// Length and content are tested, not the order of the parts. The usage text's example passes with
// 21 characters. The /c switch does not come through here and applies its own shorter minimum.
BOOL IsValidDeviceName(const CBstrString& text) {
    return text.Length() >= 20 && text.Contains(OLESTR("\\"), TRUE) && text.Contains(OLESTR("&"), TRUE)
               ? TRUE
               : FALSE;
}

std::string UsageText() {
    const std::string id = kExampleHardwareId;
    // The fourth field is left open for a file pattern. With "*.INF" added, the text splits into
    // the four parts that RunInstaller demands for /c.
    const std::string cleanExample = id + ";" + kExampleClass + ";DeviceList;";
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\n"; };
    line("Wrong or missing parameters.");
    line("This program is design to be executed from an installer. (ex NSIS).");
    line("Parameters are:");
    line("");
    line("/r  Remove a device. (Unplug a device by software).");
    line("    1 Sub parameter: device name.");
    line("    ex: " + id + ".");
    line("");
    line("/c  Clean INF.(Delete one or more specific inf file from Windows).");
    line("    4 Sub parameters: device name;classname;sectioname;inf filer.");
    line("    ex: " + cleanExample + "*.INF");
    line("");
    line(
        "/i  Install one or more INF,SYS,DLL files. (File(s) to install must be into the same directory than "
        "this program).");
    line("    SYS files are copied to %windir%\\system32\\drivers.");
    line("    DLL files are copied to %windir%\\system32.");
    line("    INF files are pre-installed to %windir%\\inf\\oemX.inf. (Not simply copied)");
    line("    Don't remove the files after installation. Windows needs them when the device is detected.");
    line("    no sub parameter.");
    line("");
    line("/s  Scan for HW changes.(Force the system to re-scan for hardware changes).");
    line("    no sub parameter.");
    line("");
    line("Examples:");
    line("    Fennick.exe /i");
    line("    Fennick.exe /r " + id);
    line("    Fennick.exe /c " + cleanExample + "oem*.INF /i");
    // Added directly rather than through line, so the text ends without a newline.
    text += "    Fennick.exe /r " + id + " /c " + cleanExample + "oem*.INF /i/s";
    return text;
}

void ShowUsage(InstallerPlatform& platform) {
    platform.ShowMessage(UsageText(), "Velmar Generic driver installer", MB_ICONWARNING | MB_OK);
}

std::string FormatLogTime(const std::tm& time) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An index outside the table falls back to its first entry, so a bad tm prints a wrong name
    // instead of reading past the array.
    const int day = time.tm_wday >= 0 && time.tm_wday < 7 ? time.tm_wday : 0;
    const int month = time.tm_mon >= 0 && time.tm_mon < 12 ? time.tm_mon : 0;
    char text[64];
    // tm_year counts from 1900, so 80 prints as 1980. %2d pads the day with a blank, which keeps
    // the columns aligned.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d\n", kDays[day], kMonths[month],
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, time.tm_year + 1900);
    return text;
}

int RunInstaller(const std::string& commandLine, InstallerPlatform& platform) {
    const CBstrString command = CBstrString::FromNarrow(commandLine);
    // "/?" anywhere beats the other switches, and fewer than two characters cannot hold a switch.
    // Both cases leave before the log is opened, so showing the usage writes nothing to it.
    if (command.Contains(OLESTR("/?"), TRUE) || command.Length() < 2) {
        ShowUsage(platform);
        return 0;
    }

    CDriverInstaller installer(platform);
    if (const DWORD error = installer.OpenLog()) {
        // Nothing can be logged: the debugger output is the only place left to say why.
        const std::string reason = platform.SystemMessage(error);
        char text[96];
        // The doubled percent signs print as single ones, so the message shows %WINDIR% literally
        // rather than the folder's path.
        std::snprintf(text, sizeof text, "Cannot open the log file %%WINDIR%%%cFennick.log (0x%x)\n",
                      kPathSeparator, unsigned(error));
        platform.DebugOutput(text + (reason.empty() ? std::string() : reason + "\n"));
        return int(error);
    }
    // FormatLogTime already ends in a newline, so the one in the format leaves an empty line below
    // the header.
    installer.Log("%sOpen log file! %s\n", kLogRule, FormatLogTime(platform.LocalTime()).c_str());

    // The order matters and does not follow the command line: old devices go before their INF
    // files, new files come in before the tree is scanned for the devices that need them.
    BOOL found = FALSE;
    // GetSwitchArgument sets found on both of its paths, so one variable can serve the four
    // switches without carrying over an earlier answer.
    CBstrString argument = GetSwitchArgument(command, OLESTR("/r"), found);
    if (found) {
        if (IsValidDeviceName(argument)) {
            // RemoveDevices is given no device id, so the id has to be handed over before it is
            // called.
            installer.AddDeviceToRemove(argument.ToNarrow());
            BOOL needsReboot = FALSE;
            installer.RemoveDevices(needsReboot);
        } else {
            installer.Log("Error invalid sub parameter for switch /r\n");
            installer.Log("Device name sounds to be wrong. Must have a \\ and a &. /r\n");
            installer.Log("Minium device name string length is 20\n");
        }
    }

    argument = GetSwitchArgument(command, OLESTR("/c"), found);
    if (found) {
        const std::vector<CBstrString> parts = argument.Split(OLESTR(";"));
        // The count is tested first because the later branches index parts[0] to parts[3]. Each
        // failed test logs its reason and skips only this step; the run goes on with /i and /s.
        if (parts.size() != 4) {
            installer.Log("Error invalid sub parameters for switch /c\n");
            installer.Log("Needs 4 sub paramters. \n");
        } else if (parts[0].Length() < 10) {
            installer.Log("Error invalid sub parameter N°1 for switch /c\n");
            installer.Log("Device name sounds to be wrong.\n");
            installer.Log("Minium device name string length is 10\n");
        } else if (parts[1].Length() < 2) {
            installer.Log("Error invalid sub parameter for switch /c\n");
            installer.Log("Sub parameter n°2 must be at least 2 characters length \n");
        } else if (parts[2].Length() < 2) {
            installer.Log("Error invalid sub parameter for switch /c\n");
            installer.Log("Sub parameter n°3 must be at least 2 characters length \n");
        } else if (!parts[3].Contains(OLESTR(".inf"), FALSE)) {
            installer.Log("Error invalid sub parameter for switch /c\n");
            installer.Log("Sub parameter n°4 must contain 'INF' string. \n");
        } else {
            // CleanInf takes no arguments and relies on these four values being set first.
            installer.SetCleanInfParameters(parts[0].ToNarrow(), parts[1].ToNarrow(), parts[2].ToNarrow(),
                                            parts[3].ToNarrow());
            installer.CleanInf();
        }
    }

    // Only found matters here; text between /i and the next slash is ignored.
    GetSwitchArgument(command, OLESTR("/i"), found);
    if (found) {
        std::string folder;
        // The files are taken from the process's current folder. Without it there is no source, so
        // all three copies are skipped.
        if (!platform.CurrentFolder(folder, MAX_PATH)) {
            installer.Log("Error in GetCurrentDirectory. %#x\n", unsigned(platform.LastError()));
        } else {
            // The three copies are independent: a failed one is logged and the next still runs.
            // LastError is read while the arguments of Log are built, before Log itself can change
            // it.
            if (!installer.CopyNewINFFilesToWindowsDirectory(folder))
                installer.Log("Error in CopyNewINFFilesToWindowsDirectory. %#x\n",
                              unsigned(platform.LastError()));
            // The trailing separator belongs to the path: C:\Windows gives C:\Windows\system32\,
            // and the drivers folder below is made by appending to it.
            const std::string system32 =
                installer.WindowsFolder() + kPathSeparator + "system32" + kPathSeparator;
            if (!installer.CopyFilesByPattern(folder, system32, "*.dll"))
                installer.Log("Error in copy *.dll files to %s. %#x\n", system32.c_str(),
                              unsigned(platform.LastError()));
            const std::string drivers = system32 + "drivers" + kPathSeparator;
            if (!installer.CopyFilesByPattern(folder, drivers, "*.sys"))
                installer.Log("Error in copy *.sys files to %s. %#x\n", drivers.c_str(),
                              unsigned(platform.LastError()));
        }
    }

    GetSwitchArgument(command, OLESTR("/s"), found);
    if (found)
        installer.ScanForHardwareChanges();

    // The footer has to be written before CloseLog, while the log is still open.
    installer.Log("%sClose log file! %s\n", kLogRule, FormatLogTime(platform.LocalTime()).c_str());
    installer.CloseLog();
    return 0;
}
