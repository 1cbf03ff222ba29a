// Where the program's own files live on this machine.
#include "framework/AppPaths.h"

#include "framework/Profile.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

// Builds the paths of the program's own files, nearly all below UserDataFolder. Asking for one of
// those creates the data folder itself, but not the subfolder or file named.
QString UserDataFolder() {
    QString folder = qEnvironmentVariable("QUORVEX_DATA_DIR");
    // A variable that is set but empty counts as not set.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvex";
    // Makes missing parent folders too, and does nothing when the folder exists.
    QDir().mkpath(folder);
    return folder;
}

QString UserTempFolder() {
    return QDir::tempPath();
}

QString ViewFolder() {
    return UserDataFolder() + "/Opened from DSO";
}

QString DropFolder() {
    return UserDataFolder() + "/Quorvx";
}

QString ErrorLogFile() {
    return UserDataFolder() + "/Quorvxp.TXT";
}

QString FirmwareFolder() {
    return UserDataFolder() + "/Firmware";
}

QString PanelsFolder() {
    return UserDataFolder() + "/Panels";
}

QString TracesFolder() {
    return UserDataFolder() + "/Traces";
}

QString AsciiTracesFolder() {
    return UserDataFolder() + "/ASCIITraces";
}

QString FloppyDriveFolder(char letter) {
    // Letters other than B in either case mean the first drive, so 'C' reads FloppyA.
    const bool b = letter == 'B' || letter == 'b';
    return Profile::GetString(QStringLiteral("FirmwareUpdate"),
                              b ? QStringLiteral("FloppyB") : QStringLiteral("FloppyA"),
                              b ? QStringLiteral("/media/floppy1") : QStringLiteral("/media/floppy0"));
}

} // namespace AppPaths
