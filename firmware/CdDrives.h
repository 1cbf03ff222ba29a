// The CD drives the firmware update looks for the maker's firmware folder on, lettered D: to Z:. They are
// the mounted optical discs, lettered from D in the order they were mounted, or, when the profile's
// "FirmwareUpdate" section lists them in "CdFolders" (folders separated by ";"), those folders in that
// order.
#pragma once

#include <QList>
#include <QString>

struct CdDrive {
    char letter; // 'D' ... 'Z'
    QString root;
};

QList<CdDrive> CdDrives();

// The folder named "qvdsofirmware" in any case at the root, or "" when there is none; a file of that
// name counts too (its path is given, as the drive then holds no folder to read).
QString FindFirmwareFolder(const QString& root);
