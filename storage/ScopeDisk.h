// CScopeDisk: one storage medium of the instrument and the remote commands that work on it.
//
// Classic instruments (ModelFamily 0) have up to four fixed media named by keyword ("CARD", "FLPY",
// "HDD", "VDISK"), offered when the instrument's option list holds the medium's option code. Every other
// family names its media by drive letter, like a PC, and describes each drive through a query. The
// object holds the medium's identity, the directory its commands work in and its last listing.
//
// Names and paths that go into quoted command arguments are checked first (storage/CommandName.h): an
// operation handed a name that would break out of its quotes says so and sends nothing.
//
// The device is not owned. Whoever keeps disks beyond one operation must Attach them to the device in
// use again (or drop them) when the device list changes.
#pragma once

#include "framework/Types.h"
#include "storage/ListingParser.h"
#include "storage/ScopeFileEntry.h"

#include <QList>
#include <QString>

#include <cstdint>

class CDevice;
class CProgressDialog;

// Fixed media of classic instruments (ScopeDiskType).
enum : int {
    DISK_NONE = -1,
    DISK_CARD = 0,
    DISK_FLOPPY = 1,
    DISK_HARD_DISK = 2,
    DISK_VIRTUAL = 3,
};

// Drive type words of drive-letter media (DriveTypeIndex); 0 also stands for a word not recognised.
enum : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT = 1,
    DRIVE_FLOPPY = 2,
    DRIVE_REMOVABLE = 3,
    DRIVE_LOCAL = 4,
    DRIVE_REMOTE = 5,
    DRIVE_CD = 6,
    DRIVE_RAMDISK = 7,
};

class CScopeDisk {
public:
    // Empty texts, then Attach. A disk built without a type for a drive-letter instrument is a drive
    // (type 2), so the operations that check the type treat it as a medium.
    explicit CScopeDisk(int diskType = DISK_NONE, CDevice* device = nullptr);

    // Empties Files, stores the device; ScopeDiskType becomes the given type when it is 0..3 and the
    // device's Options hold the type's option code, else -1 (a drive-letter disk given no type: 2);
    // CurrentDirectory becomes "\".
    void Attach(int diskType, CDevice* device);

    // Drive-letter instruments: the drive letter; classic: the medium's keyword ("CARD" for any type
    // but 1, 2 and 3).
    QString GetDiskKeyword() const;
    QString SetDiskType(int type);
    // "MC0", "FD0", "HD0", "VD0" ("MC0" for any other type).
    static QString GetOptionCode(int type);
    // The keyword of a fixed medium type 0..3 ("" otherwise), and the type a keyword names (DISK_NONE).
    static QString KeywordOfType(int type);
    static int TypeOfKeyword(const QString& keyword);
    // Classic: "Memory Card", "Floppy Disk", "Hard Disk", "Virtual Disk" ("Memory Card" for any other
    // type); drive-letter: DisplayName.
    QString GetDiskName(int type) const;
    // Drive-letter: always 2; classic: the type whose name matches without regard to case, else -1.
    int DiskTypeFromName(const QString& name) const;
    void SetDisplayName(const QString& name) { DisplayName = name; }

    // Drive-letter instruments are every family but the classic one.
    bool IsDriveLetterDevice() const;

    // Switches the instrument's directory on this medium ("\" for an empty path) and remembers it.
    // FALSE, with nothing sent, for a path that cannot be quoted.
    BOOL ChangeDirectory(const QString& path);
    // Finds and switches to the directory a classic listing reads: an empty name becomes the
    // instrument's current directory ("VELMAR_1.DIR" when it names none).
    BOOL EnterDirectory(const QString& name, const QString& keyword);
    // Asks for the drive's description and fills DriveLetter, DriveTypeIndex, VolumeLabel, FreeBytes,
    // TotalBytes and FileSystem (index 0, empty texts and zero counts when the reply does not parse).
    // Leaves the instrument's header mode off.
    void QueryDriveInfo(char letter, CDevice* device);
    // The medium's state: status ("OK"/"NONE" on drive-letter instruments), the second text (classic:
    // the read/write state; drive-letter: the file system), the free and total byte counts and the
    // trailing text (the memory card's battery status). FALSE when the state cannot be read.
    BOOL GetMediaInfo(int type, QString& status, QString& second, uint64_t& first, uint64_t& secondCount,
                      QString& trailing);
    BOOL GetMediaInfoByName(const QString& name, QString& status, QString& second, uint64_t& first,
                            uint64_t& secondCount, QString& trailing);
    // Sets the instrument up from a stored panel file.
    BOOL RecallPanel(const QString& file);
    // Recalls a stored trace into destination ("M1", "PM1", ...), or executes the file when destination
    // is empty.
    BOOL RecallFile(const QString& file, const QString& destination);
    BOOL GetMenuText(QString& text);
    BOOL PressFrontPanelKey(int code);
    // Sends text as one command, as it stands.
    BOOL SendCommand(const QString& text);

    // Drive-letter instruments: creates name under parent (a path "\a\b\" on this drive); deletes the
    // directory path. Both FALSE, with nothing sent, on classic instruments and for names that cannot be
    // quoted. The instrument does not answer them; ReadErrorRegister tells how they went.
    BOOL CreateDirectory(const QString& parent, const QString& name);
    BOOL DeleteDirectory(const QString& path);
    // The instrument's execution-error code ("EXR?"), which also clears the register. FALSE when no
    // readable reply came.
    BOOL ReadErrorRegister(int* code);

    // Formats the medium after asking the user (storage/ScopeDiskFormat.cpp): the classic memory card,
    // floppy (high or low density) and virtual disk, and floppy drives of drive-letter instruments
    // (quick or full). TRUE when the instrument reports no error afterwards. FALSE when the user
    // declines, for any other medium (nothing asked, nothing sent), and when the instrument reports an
    // error or no result in time (shown to the user; the device is cleared when the result is unknown).
    // The time-out is as before.
    BOOL FormatMedia();

    // Lists one directory into Files (storage/ScopeDiskListing.cpp). Drive-letter instruments list
    // CurrentDirectory and ignore path. flags: LISTING_DIRECTORIES, LISTING_FILES or both. TRUE when
    // the listing arrived whole, or when the medium is not there (an empty list). FALSE when the
    // instrument does not answer, when the listing was cut short (Files then holds the entries read
    // before the break, which are not the whole directory), when the path cannot be quoted, or for a
    // drive that has no letter yet.
    BOOL ReadDirectory(const QString& path, CProgressDialog* progress, int flags, float timeoutSeconds);

    // The drive type word of an index ("Floppy", "Local", ...; "Unknown" outside 0..7).
    static QString DriveTypeWord(int index);
    // The text a drive is shown by: "data on srv (F:)" for the share \\srv\data, "Local Disk (C:)" for
    // an unlabelled local disk, "PROBE (D:)" for the label PROBE.
    static QString MakeDisplayName(const QString& label, int driveTypeIndex, char letter);
    // The drive letter of such a text, read from its closing "(X:)" whatever the label holds; 0 when the
    // text does not end that way.
    static char DriveLetterOfDisplayName(const QString& name);

    // ---- Fields, in declaration order ------------------------------------------------------------
    QList<ScopeFileEntry> Files;
    char DriveLetter = 0;
    int DriveTypeIndex = DRIVE_UNKNOWN;
    QString VolumeLabel;
    QString DisplayName;
    uint64_t FreeBytes = 0;
    uint64_t TotalBytes = 0;
    QString FileSystem;
    QString CurrentDirectory;
    int ScopeDiskType = DISK_NONE;
    CDevice* m_pDevice = nullptr;

private:
    // A drive-letter medium that knows its letter.
    bool HasDriveLetter() const;
    // Reads and drops one reply of at most max bytes, and whatever follows it while reads fill the
    // buffer, so that a long reply cannot spoil the next exchange.
    void DropReply(int max);
    bool ParseDriveDescription(const QByteArray& reply);
    void ClearDriveDescription();
};
