// The floppy drives as folders.
#include "firmware/FloppyDrives.h"

#include "framework/AppPaths.h"

#include <QFileInfo>
#include <QStorageInfo>

qint64 FloppyDrives::FreeSpace(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return 0;
    // The folder may be any path inside a volume, as QStorageInfo finds the file system that holds
    // it.
    const QStorageInfo storage(folder);
    // Qt gives -1 for a size it cannot tell, so the clamp keeps negative byte counts from callers.
    return storage.isValid() && storage.isReady() ? std::max<qint64>(storage.bytesAvailable(), 0) : 0;
}

FloppyDrives& FloppyDrives::Fallback() {
    static FloppyDrives drives;
    return drives;
}

char FloppyDriveLetter(int drive) {
    // Drive numbers other than 1, negative ones included, count as A.
    return drive == 1 ? 'B' : 'A';
}

QString FloppyDriveRoot(int drive) {
    return AppPaths::FloppyDriveFolder(FloppyDriveLetter(drive));
}

QString FloppyFirmwareFolder(int drive) {
    return FloppyDriveRoot(drive) + QLatin1Char('/') + QLatin1String(AppPaths::kFloppyFirmwareFolder);
}
