// The update the firmware wizard works on: filled from the database by the lookups of
// CInternetFirmwareUpdate and read by the wizard's pages. One record outlives each wizard run; only the
// lookups change it.
#pragma once

#include <QString>
#include <QStringList>

struct FirmwareUpdateRecord {
    int Available = 0; // 1 when the update's "available" value is YES in any case
    QString Model;     // the model the record was looked up for
    QString MinVer;    // lowest installed version the update may be applied to
    QString CurVer;    // version the update installs
    QString BootDisk;  // file names, each a plain name in the download or CD folder, "" when none
    QString FlaFile;
    QString RelNotes;
    int OtherFileCount = 0;
    QStringList OtherFileNames;        // further downloadable files,
    QStringList OtherFileDescriptions; // paired with these by index
    QStringList CandidateUpdates;      // every update that applies to the model, in database order
    int UseFlashImage = 1;             // 1 flash the image, 0 make the boot-disk floppy instead
};
