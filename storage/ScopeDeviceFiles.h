// The file operations of CScopeDevice on the instrument's disks: SendFile writes a PC file to a disk,
// GetFile reads one back, RemoveFile deletes one and checks that it is gone.
//
// They take the operations object rather than being its members because they need the disk object and
// the check of names that live here, beside the mass-storage commands, and comm/ may not include them.
//
//   CScopeDevice scope(device);
//   if (!SendFile(scope, bytes, disk.GetDiskKeyword(), "TRACE1.TRC")) ... // the caller words the failure
//   QByteArray back;
//   if (GetFile(scope, back, disk.GetDiskKeyword(), "TRACE1.TRC")) ...   // failures already shown
//
// Files travel as definite-length blocks whose count includes the eight-digit CRC-32 trailer behind the
// data. None of them is offered to the Quillon family: they return at once without a command. A file
// name that cannot stand between quotes is refused with a message and nothing is sent.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

class CScopeDevice;
class CScopeDisk;

// The most data one upload can carry: the block count (data and trailer) has nine digits.
constexpr long long FILE_MAX_UPLOAD_BYTES = 999999991LL;

// Writes data to fileName (relative to the disk's current directory) on the disk named by diskKeyword
// ("CARD", "FLPY", "HDD", "VDISK" or a drive letter) and waits for the instrument to finish, 100 s on
// the floppy, else 30 s. TRUE when it reports completion. FALSE without a command for empty data or
// data past FILE_MAX_UPLOAD_BYTES; FALSE after a device clear when a chunk does not go out whole, so
// that nothing more enters the unfinished block. Shows no message.
BOOL SendFile(CScopeDevice& scope, const QByteArray& data, const QString& diskKeyword,
              const QString& fileName);

// Reads fileName from the disk into data. FALSE, with a message and data empty, for a reply that is no
// block, an empty file, a count that cannot be a file, a file too large to hold, or a payload that
// comes short (the device is cleared); the trailer is read but not compared. The header mode and the
// time-out are as before on every way out.
BOOL GetFile(CScopeDevice& scope, QByteArray& data, const QString& diskKeyword, const QString& fileName);

// Deletes fileName from disk's current directory and reads that directory again to check. 0: the file
// is gone (or the keyword or name is empty: nothing to do); a positive value: the instrument's
// execution-error code for a file still listed; -1: still listed without a code, the check listing
// failed or was cut short, the name cannot be sent, or a Quillon instrument. The device keeps the
// time-out the check listing leaves.
int RemoveFile(CScopeDevice& scope, CScopeDisk* disk, const QString& fileName);
