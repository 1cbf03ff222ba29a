// The rules of the transfers between the instrument's media and PC folders, without a widget: the
// replace question's texts, the checks a PC file and the target medium pass before the instrument's old
// copy is touched, the upload of one PC file, the writing of one downloaded file into a PC folder and
// the private folder that holds the copies fetched for drag and drop and the clipboard.
//
//   CScopeDisk& target = ...;                      // the medium the file goes to, in its directory
//   if (ConfirmReplaceOnScope(target, path, dir) == REPLACE_YES) CopyFileToScope(scope, target, text, path);
//
// PC paths keep their '/' and instrument paths their '\': the two are never converted into each other.
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CScopeDevice;
class CScopeDisk;

enum ReplaceChoice : int {
    REPLACE_YES = 0,
    REPLACE_YES_TO_ALL = 1,
    REPLACE_NO = 2,
    REPLACE_CANCEL = 3,
};

// What the replace question shows.
struct ReplaceQuestionTexts {
    QString FileName;
    QString ExistingSize;
    QString ExistingDate;
    QString NewSize;
    QString NewDate;
};

// Asks whether an existing file is replaced. The program installs the dialog (storage/ui); the fallback
// answers No, so nothing is replaced unasked.
class ReplaceQuestion : public Service<ReplaceQuestion> {
public:
    virtual ReplaceChoice Ask(const ReplaceQuestionTexts& texts) = 0;
    static ReplaceQuestion& Fallback();
};

// "JAN".."DEC" for 1..12, "" otherwise.
QString MonthName(int month);
// A PC file's time as "%02d-%s-%d %02d:%02d:%02d" in local time.
QString PcFileDateText(const QDateTime& time);
// The reply to the file date query read from its start as "day.month.year,hour:minute,"; what cannot be
// read stays 1.1.1900 00:00. Written "%02d-%s-%d %02d:%02d".
QString InstrumentDateText(const QByteArray& reply);

// The 8.3 name a classic instrument stores a long PC name under: upper case, characters a FAT name
// cannot hold replaced by '_', the base cut to six characters and "~1" when it is longer than eight or
// had to be changed, the extension (behind the last dot) cut to three. "report 2024.final.txt" gives
// "REPORT~1.TXT", "SC1.TRC" stays.
QString ShortName83(const QString& fileName);

// The PC file as an upload can carry it: its bytes, or why it cannot go. silent: the file is empty,
// which is skipped without a message.
struct PcFileForUpload {
    QByteArray data;
    QString problem;
    bool silent = false;
};
// Only a readable regular file with 1 to FILE_MAX_UPLOAD_BYTES bytes is read; folders, FIFOs and
// devices are refused without being opened for reading.
PcFileForUpload ReadPcFileForUpload(const QString& pcPath);

// Asks before a PC file replaces a file of the same name (ignoring case) in directory of the target
// medium. REPLACE_YES when the directory holds none; REPLACE_NO when the PC file cannot be read or is
// too large (the latter with a message), and when the target directory cannot be listed whole.
ReplaceChoice ConfirmReplaceOnScope(CScopeDisk& target, const QString& pcPath, const QString& directory);

// Writes the PC file into target's current directory. Every check comes before the instrument's copy
// of that name is deleted: the PC file (ReadPcFileForUpload), the medium's state (present, writable)
// and its room, counting the old copy's size. A refused file leaves the old copy alone. mediumText
// names the medium in the space message. 1 when the file was written, else 0 (the reason shown).
int CopyFileToScope(CScopeDevice& scope, CScopeDisk& target, const QString& mediumText,
                    const QString& pcPath);

// Writes one downloaded file into folder under the instrument's name for it, through a save file so that
// a write cut short leaves the old PC file as it was. FALSE with a message for a name that is no plain
// file name or a file that cannot be written.
BOOL WriteDownloadedFile(const QString& folder, const QString& instrumentName, const QByteArray& data,
                         QString* writtenPath = nullptr);

// Reads the named files of one instrument directory into folder, in order. directoryPath: the disk
// keyword on classic instruments, "<L>:<directory>" on drive-letter ones. Drive-letter instruments ask
// before a PC file is replaced (Yes to all asks no more, No skips the file, Cancel ends the transfer);
// classic ones overwrite. position, when given, is told i + 2 before file i. Failures are shown and
// the next file follows. The number of files written.
int TransferFilesToPc(CScopeDevice& scope, bool driveLetters, const QString& directoryPath,
                      const QStringList& names, const QString& folder,
                      const std::function<void(int)>& position = {});

// Creates folder (private to the user) when missing and deletes the plain files in it, following no
// link and leaving subfolders; unless keep is set the folder is then removed when empty. FALSE, with
// the reason in problem, when the folder cannot be made or is not the user's own.
BOOL PrepareTempFolder(const QString& folder, bool keep, QString* problem = nullptr);
