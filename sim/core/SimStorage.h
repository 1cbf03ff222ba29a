// The simulated instrument's mass storage: the classic fixed media (CARD, FLPY, HDD, VDISK) and the
// drives A to Z of drive-letter instruments, each backed by a folder on the PC so that a test sees on
// disk what the commands did (SimStorageCommands.cpp).
//
// A classic medium's folder holds directory files (folders named like VELMAR_1.DIR) with 8.3 files in
// them; a drive's folder holds nested directories with long names. Which dialect a client speaks shows
// in its commands (keywords or drive letters), so both kinds of media live side by side.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryDir;

struct SimMedium {
    QString folder; // the medium's root on the PC; empty: not set up
    bool present = true;
    bool writeProtected = false;
    bool damaged = false;
    uint64_t freeBytes = 1000000;
    uint64_t totalBytes = 2000000;
    // Classic status reply: "<header> <status>,<rw>,<free>,<total>[,<battery>]".
    QByteArray presentStatus = "OK";
    QByteArray absentStatus = "NONE";
    QByteArray battery = "BATTERY OK"; // memory card only
    // The status query waits this long before it answers; pollSilent: it never answers.
    int pollDelayMs = 0;
    bool pollSilent = false;

    // Drive-letter description ("DIR? DISK,C,INFOS"): type word, second text, label, file system.
    QByteArray typeWord = "Local";
    QByteArray text;
    QByteArray label;
    QByteArray fileSystem = "NTFS";

    // The directory the commands work in: "\" or, classic, "\VELMAR_1.DIR\"; drive-letter "\a\b\".
    QByteArray currentDirectory = "\\";

    // Listing faults: "." and ".." entries in drive-letter listings; no summary lines; the listing stops
    // after this many entries (-1: never), without its summary.
    bool dotEntries = false;
    bool leaveOutSummary = false;
    int stopAfterEntries = -1;

    // "DELETE_FILE" on this medium does nothing and leaves no error code.
    bool ignoreDeletes = false;
};

// File uploads and downloads, the firmware flash and formatting.
struct SimFileTransfers {
    // Uploads whose CRC trailer did not match their data, by file name as sent; such a file is not
    // stored and the upload leaves an error code.
    QList<QByteArray> crcMismatches;
    // Downloads: the trailer carries a wrong CRC; the reply ends after this many bytes of the file's
    // data (-1: it does not), while its header still announces the whole file.
    bool wrongDownloadCrc = false;
    int cutDownloadAfter = -1;

    // "TRMD STOP" was received.
    bool acquisitionStopped = false;
    // The sizes of the flash images received, how many of them had a wrong trailer and how many a
    // block count other than the bytes that came; the last image received, as it came.
    QList<qsizetype> flashSizes;
    int flashCrcMismatches = 0;
    int flashCountMismatches = 0;
    QByteArray flashImage;
    // The instrument answers a flash this long after receiving it: "1" when count and trailer matched,
    // else "0". -1: it never answers. Before that answer it sends flashBusyReplies replies "0" (still
    // writing), one after the other; with -1 those are all it sends.
    int flashAnswerDelayMs = 0;
    int flashBusyReplies = 0;
    // "$$DBE? 'BOOT'" received: the instrument was told to reboot.
    int reboots = 0;

    // Formatting takes this long before the command returns; the media formatted, in order
    // ("CARD", "FLPY HD", "A QUICK", ...).
    int formatDurationMs = 0;
    QList<QByteArray> formatted;
};

struct SimStorage {
    // Classic media by keyword ("CARD", "FLPY", "HDD", "VDISK") and drives by letter ('A'..'Z').
    QMap<QByteArray, SimMedium> classic;
    QMap<char, SimMedium> drives;
    // The instrument names its media by drive letter: "DISK,HDD" in a recall then means its current
    // drive rather than the classic hard disk.
    bool driveLetters = false;
    // The drive "DIR? DISK,<L>,CURRENT" moved to last.
    char currentDrive = 'C';
    QByteArray menuText = "\"CARD UTIL\"";
    // Recall, execute, key and other recorded commands, as received.
    QList<QByteArray> recorded;
    SimFileTransfers transfers;

    // The folder every medium's folder lives in. Set up by SetUpSimStorage, or made on first use.
    QString root;
    std::shared_ptr<QTemporaryDir> ownRoot;
};

// Gives storage a medium of each kind under root (created as needed): the four classic media, each
// holding VELMAR_1.DIR, and the drives C (local, "SYSTEM") and D (removable, "PROBE"). withFiles puts a
// few sample files in them.
void SetUpSimStorage(SimStorage& storage, const QString& root, bool withFiles = true);
