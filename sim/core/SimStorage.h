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

    // The folder every medium's folder lives in. Set up by SetUpSimStorage, or made on first use.
    QString root;
    std::shared_ptr<QTemporaryDir> ownRoot;
};

// Gives storage a medium of each kind under root (created as needed): the four classic media, each
// holding VELMAR_1.DIR, and the drives C (local, "SYSTEM") and D (removable, "PROBE"). withFiles puts a
// few sample files in them.
void SetUpSimStorage(SimStorage& storage, const QString& root, bool withFiles = true);
