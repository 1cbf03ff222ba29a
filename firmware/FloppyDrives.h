// The floppy drives the firmware wizard writes to: folders named by the settings (AppPaths), whose free
// space is that of the file system they are on.
#pragma once

#include "framework/Service.h"

#include <QString>

class FloppyDrives : public Service<FloppyDrives> {
public:
    // Bytes free on the file system of folder; 0 when the folder is missing (no floppy in the drive).
    virtual qint64 FreeSpace(const QString& folder);
    static FloppyDrives& Fallback();
};

// The root of drive 0 (A:) or 1 (B:), and its letter.
QString FloppyDriveRoot(int drive);
char FloppyDriveLetter(int drive);
// The folder the firmware floppies hold their files in: "VELMAR_P" inside the drive's root.
QString FloppyFirmwareFolder(int drive);
