// The places on this machine where the program keeps files of its own. Each fixed folder or file name
// of the program is named here, once.
#pragma once

#include <QString>

namespace AppPaths {
// The per-user data folder (created when first asked for). QUORVEX_DATA_DIR in the environment
// overrides it, which tests and the demo use to keep their files apart.
QString UserDataFolder();
// The per-user temporary folder.
QString UserTempFolder();
// The folder that files fetched from an instrument to be opened on the PC go into, "Opened from DSO"
// in the per-user data folder (not made here: the one who writes there makes it private first).
QString ViewFolder();
// The folder that files fetched from an instrument for a drop or a paste go into, "Quorvx" in the
// per-user data folder (made private by whoever fetches into it).
QString DropFolder();
// The firmware update's error log, "Quorvxp.TXT", in the per-user data folder.
QString ErrorLogFile();
// The folder the firmware update downloads into, "Firmware" in the per-user data folder (not made here).
QString FirmwareFolder();
// The instrument setups of the panel list, "Panels" in the per-user data folder (not made here).
QString PanelsFolder();

// The folder of the PC's trace files, "Traces" in the per-user data folder (not made here): the trace
// list saves into it and the batch conversion reads from it.
QString TracesFolder();
// The batch conversion's text files, "ASCIITraces" in the per-user data folder (not made here).
QString AsciiTracesFolder();
// The folder that stands for floppy drive 'A' or 'B': profile "FirmwareUpdate", "FloppyA" / "FloppyB",
// by default the system's floppy mount points /media/floppy0 and /media/floppy1.
QString FloppyDriveFolder(char letter);
// The folder the firmware floppies hold their files in, inside the drive's folder.
inline constexpr const char* kFloppyFirmwareFolder = "VELMAR_P";
} // namespace AppPaths
