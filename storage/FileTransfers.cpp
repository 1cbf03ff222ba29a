/*
 * Moves files between the PC and the instrument in both directions, and empties the folder used
 * for temporary copies. An upload derives the name on the target, reads the PC file, checks the
 * medium and its room, deletes an old copy and only then sends. A download checks each name, reads
 * the data, asks about an existing PC file where the dialect calls for it, and writes. Questions
 * go through a replaceable service that answers no by default. Lookups for existing files use the
 * list held by the disk object, so a directory has to be listed before it is searched.
 */
#include "storage/FileTransfers.h"

#include "comm/ScopeDevice.h"
#include "framework/Prompter.h"
#include "resources/Strings.h"
#include "shell/PrivateFolder.h"
#include "shell/RemoteFileName.h"
#include "storage/CommandName.h"
#include "storage/FileListRules.h"
#include "storage/ScopeDeviceFiles.h"
#include "storage/ScopeDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

enum : int { IDS_UNSAFE_NAME = 10950 };

class NoReplace : public ReplaceQuestion {
public:
    // With no real question installed, existing files are kept: an upload is declined and a
    // download skips that file.
    ReplaceChoice Ask(const ReplaceQuestionTexts&) override { return REPLACE_NO; }
};

// A PC file name as the instrument's name for it: the part behind the last '/'.
QString PcFileName(const QString& pcPath) {
    return QFileInfo(pcPath).fileName();
}

// The result points into disk.Files, so it is valid only until that list changes. Case is ignored
// when comparing.
const ScopeFileEntry* FindEntry(const CScopeDisk& disk, const QString& name) {
    for (const ScopeFileEntry& entry : disk.Files) {
        if (entry.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

uint64_t EntryBytes(const ScopeFileEntry& entry) {
    // Size64 wins when it is positive; otherwise the 32-bit size counts, and a negative one such
    // as the classic -1 becomes 0.
    if (entry.Size64 > 0)
        return uint64_t(entry.Size64);
    return entry.Size > 0 ? uint64_t(entry.Size) : 0;
}

// The name the file has on the target: a classic medium keeps 8.3 names.
QString TargetName(const CScopeDisk& target, const QString& pcPath) {
    // The replace question and the upload both take the name from here, so the file asked about is
    // the file that is replaced.
    const QString name = PcFileName(pcPath);
    return target.IsDriveLetterDevice() ? name : ShortName83(name);
}

} // namespace

ReplaceQuestion& ReplaceQuestion::Fallback() {
    static NoReplace none;
    return none;
}

QString MonthName(int month) {
    static const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QString PcFileDateText(const QDateTime& time) {
    const QDateTime t = time.toLocalTime();
    // The byte array behind constData() is a temporary that lives until the end of this statement,
    // long enough for asprintf. A result looks like "05-NOV-2023 14:30:00".
    return QString::asprintf("%02d-%s-%d %02d:%02d:%02d", t.date().day(),
                             MonthName(t.date().month()).toLatin1().constData(), t.date().year(),
                             t.time().hour(), t.time().minute(), t.time().second());
}

QString InstrumentDateText(const QByteArray& reply) {
    // Fields that sscanf does not reach keep these values, so an empty reply gives "01-JAN-1900
    // 00:00" and "05.11.2023,14:30," gives "05-NOV-2023 14:30".
    int day = 1, month = 1, year = 1900, hour = 0, minute = 0;
    const QByteArray text = reply.left(299);
    std::sscanf(text.constData(), "%d.%d.%d,%d:%d,", &day, &month, &year, &hour, &minute);
    return QString::asprintf("%02d-%s-%d %02d:%02d", day, MonthName(month).toLatin1().constData(), year, hour,
                             minute);
}

QString ShortName83(const QString& fileName) {
    // "My Report.text" splits at the last dot. The base loses its blank and becomes "MYREPORT",
    // the extension is cut to "TEX", and because something changed the base is shortened:
    // "MYREPO~1.TEX". A leading dot starts no extension, so ".profile" becomes "_PROFI~1".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? fileName.left(dot) : fileName;
    QString extension = dot > 0 ? fileName.mid(dot + 1) : QString();
    bool changed = false;
    auto clean = [&changed](const QString& part) {
        QString out;
        for (QChar c : part) {
            const char l = c.toLatin1();
            // Codes above 127 are handled first, so the next branch compares plain ASCII only.
            // Blanks vanish, while the other characters caught here turn into an underscore.
            if (c.unicode() > 127 || l == ' ' || l == '.') {
                changed = true;
                if (l != ' ')
                    out += QLatin1Char('_');
            } else if (std::strchr("\"*+,/:;<=>?[\\]|", l) || l < 32) {
                changed = true;
                out += QLatin1Char('_');
            } else {
                // Upper-casing does not count as a change: "data.txt" becomes "DATA.TXT" without a
                // "~1".
                out += c.toUpper();
            }
        }
        return out;
    };
    base = clean(base);
    extension = clean(extension);
    if (extension.size() > 3) {
        extension.truncate(3);
        changed = true;
    }
    // A base of blanks only is empty by now. " .txt" gets "_" here and ends as "_~1.TXT".
    if (base.isEmpty())
        base = QStringLiteral("_");
    if (changed || base.size() > 8)
        base = base.left(6) + QStringLiteral("~1");
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

PcFileForUpload ReadPcFileForUpload(const QString& pcPath) {
    PcFileForUpload result;
    // Drops data read so far, so that empty data always marks a failed result. The caller tells
    // the cases apart by silent and problem.
    auto unreadable = [&](int cause) {
        result.data.clear();
        result.problem = QString::asprintf(
            "Error occured while reading file %s\nFile probably does not exist\nerror = %d\n"
            "Note that directories cannot be dropped...",
            QFile::encodeName(pcPath).constData(), cause);
        return result;
    };
    // Folders, FIFOs and devices are refused before anything opens them: opening a FIFO would wait
    // for a writer.
    const QFileInfo info(pcPath);
    if (!info.isFile())
        return unreadable(info.exists() ? int(QFileDevice::OpenError) : int(QFileDevice::ReadError));
    // An empty file is passed over without a message: silent is set and problem stays empty.
    if (info.size() == 0) {
        result.silent = true;
        return result;
    }
    if (info.size() > FILE_MAX_UPLOAD_BYTES) {
        result.problem = pcPath + QStringLiteral("\nFile too large !");
        return result;
    }
    QFile file(pcPath);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(int(file.error()));
    result.data = file.readAll();
    // A file that shrank, grew or failed during the read differs from the size taken earlier and
    // counts as unreadable, so no partial content is uploaded.
    if (result.data.size() != info.size())
        return unreadable(int(QFileDevice::ReadError));
    return result;
}

ReplaceChoice ConfirmReplaceOnScope(CScopeDisk& target, const QString& pcPath, const QString& directory) {
    const QString name = TargetName(target, pcPath);
    // Without a listing nobody can tell whether the file exists, so the answer is no. A listing
    // without the name means yes, with no question asked.
    if (!target.ReadDirectory(directory, nullptr, LISTING_FILES, 3.0f))
        return REPLACE_NO;
    const ScopeFileEntry* existing = FindEntry(target, name);
    if (!existing)
        return REPLACE_YES;
    const QFileInfo info(pcPath);
    if (!info.isFile())
        return REPLACE_NO;
    if (info.size() > FILE_MAX_UPLOAD_BYTES) {
        QvMessageBox(pcPath + QStringLiteral("\nFile too large !"));
        return REPLACE_NO;
    }
    ReplaceQuestionTexts texts;
    texts.FileName = name;
    const bool driveLetters = target.IsDriveLetterDevice();
    const uint64_t newBytes = uint64_t(info.size());
    texts.ExistingSize = driveLetters ? FormatSizeText64(EntryBytes(*existing))
                                      : FormatSizeText(uint32_t(EntryBytes(*existing)));
    texts.NewSize = driveLetters ? FormatSizeText64(newBytes) : FormatSizeText(uint32_t(newBytes));
    texts.ExistingDate = existing->DateText;
    texts.NewDate = PcFileDateText(info.lastModified());
    return ReplaceQuestion::Instance().Ask(texts);
}

int CopyFileToScope(CScopeDevice& scope, CScopeDisk& target, const QString& mediumText,
                    const QString& pcPath) {
    const QString name = TargetName(target, pcPath);
    // The checks run from the cheapest to the one that changes something: name, PC file, medium,
    // room. The old copy is deleted only after all of them have passed.
    if (!CheckQuotableName(name))
        return 0;
    const PcFileForUpload file = ReadPcFileForUpload(pcPath);
    if (file.data.isEmpty()) {
        if (!file.silent)
            QvMessageBox(file.problem, MB_ICONSTOP);
        return 0;
    }
    QString status, second, trailing;
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!target.GetMediaInfo(target.ScopeDiskType, status, second, freeBytes, totalBytes, trailing))
        return 0;
    if (status.compare(QLatin1String("WP"), Qt::CaseInsensitive) == 0 ||
        second.compare(QLatin1String("WP"), Qt::CaseInsensitive) == 0) {
        QvMessageBox(QStringLiteral("Target media is write protected.\n\nTransfer aborted."), MB_ICONSTOP);
        return 0;
    }
    if (status.compare(QLatin1String("No media"), Qt::CaseInsensitive) == 0 ||
        status.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
        QvMessageBox(QStringLiteral("Target media not inserted.\n\nTransfer aborted."), MB_ICONSTOP);
        return 0;
    }
    // The room the file has once the old copy is gone; a directory that cannot be listed whole gives
    // the old copy no room.
    uint64_t oldBytes = 0;
    const bool listed = target.ReadDirectory(target.CurrentDirectory, nullptr, LISTING_FILES, 3.0f);
    const ScopeFileEntry* existing = listed ? FindEntry(target, name) : nullptr;
    if (existing)
        oldBytes = EntryBytes(*existing);
    const uint64_t size = uint64_t(file.data.size());
    // A file that fits exactly is refused too. With 600 bytes free and an old copy of 400, a file
    // of 1000 is turned down and one of 999 goes through.
    if (size >= freeBytes + oldBytes) {
        QvMessageBox(
            QString::asprintf("File %s\nFile size is %s\nRemaining space on %s: %s\n\nTransfer aborted.",
                              QFile::encodeName(pcPath).constData(),
                              FormatSizeText(uint32_t(size)).toLatin1().constData(),
                              mediumText.toLatin1().constData(),
                              FormatSizeText64(freeBytes + oldBytes).toLatin1().constData()),
            MB_ICONSTOP);
        return 0;
    }
    // The old copy's size was taken before this call, and existing is not followed afterwards. Any
    // result but 0 means the old copy may still be there, so nothing is sent.
    if (existing && RemoveFile(scope, &target, name) != 0) {
        QvMessageBox(QStringLiteral("The DSO did not delete its copy of %1.\n\nTransfer aborted.").arg(name),
                     MB_ICONSTOP);
        return 0;
    }
    QString instrumentName = name;
    QString keyword = target.GetDiskKeyword();
    // Drive-letter instruments take the full path in the name and the fixed keyword: letter C,
    // directory "\DATA\" and "A.TRC" give "C:\DATA\A.TRC". Classic ones get the bare name and the
    // medium's own keyword.
    if (target.IsDriveLetterDevice()) {
        instrumentName =
            QString(QLatin1Char(target.DriveLetter)) + QLatin1Char(':') + target.CurrentDirectory + name;
        keyword = QStringLiteral("HDD");
    }
    return SendFile(scope, file.data, keyword, instrumentName) ? 1 : 0;
}

BOOL WriteDownloadedFile(const QString& folder, const QString& instrumentName, const QByteArray& data,
                         QString* writtenPath) {
    if (!IsSafeRemoteFileName(instrumentName)) {
        QvMessageBox(LoadResString(IDS_UNSAFE_NAME).arg(instrumentName), MB_ICONEXCLAMATION);
        return FALSE;
    }
    const QString path = QDir(folder).filePath(instrumentName);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed download
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        QvMessageBox(QString::asprintf("Error: cannot open file\n%s", QFile::encodeName(path).constData()));
        return FALSE;
    }
    // A short write skips the commit, and the temporary file is then discarded when file goes out
    // of scope.
    if (file.write(data) != data.size() || !file.commit()) {
        QvMessageBox(QString::asprintf("Error: exception #%d on file\n%s", int(file.error()),
                                       QFile::encodeName(path).constData()));
        return FALSE;
    }
    if (writtenPath)
        *writtenPath = path;
    return TRUE;
}

int TransferFilesToPc(CScopeDevice& scope, bool driveLetters, const QString& directoryPath,
                      const QStringList& names, const QString& folder,
                      const std::function<void(int)>& position) {
    int written = 0;
    ReplaceChoice choice = REPLACE_YES;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A no holds for one file only and is reset here; yes to all stays in force for the rest
        // of the list.
        if (choice == REPLACE_NO)
            choice = REPLACE_YES;
        if (position)
            position(int(i) + 2);
        const QString& name = names[i];
        if (!IsSafeRemoteFileName(name)) {
            WriteDownloadedFile(folder, name, QByteArray()); // says why the name is refused
            continue;
        }
        const QString instrumentName = driveLetters ? directoryPath + name : name;
        const QString keyword = driveLetters ? QStringLiteral("HDD") : directoryPath;
        QByteArray data;
        // Unlike the fetch for a drop, a file that cannot be read is reported and the remaining
        // ones still follow.
        if (!GetFile(scope, data, keyword, instrumentName)) {
            QvMessageBox(QStringLiteral("TRANSFER_FILE failed for file:\n\n%1").arg(instrumentName));
            continue;
        }
        const QFileInfo pcFile(QDir(folder).filePath(name));
        // Classic downloads overwrite existing PC files without a question.
        if (!driveLetters) {
            choice = REPLACE_YES_TO_ALL;
        } else if (choice != REPLACE_YES_TO_ALL && pcFile.exists()) {
            ReplaceQuestionTexts texts;
            texts.FileName = name;
            texts.ExistingSize = pcFile.size() > 0xFFFFFFFFLL ? FormatSizeText64(uint64_t(pcFile.size()))
                                                              : FormatSizeText(uint32_t(pcFile.size()));
            texts.ExistingDate = PcFileDateText(pcFile.lastModified());
            texts.NewSize = QString::number(data.size());
            QByteArray reply;
            // Both texts go into the command, so it is built only when they can be quoted.
            // Otherwise the reply stays empty and the question shows the default date of
            // InstrumentDateText.
            if (IsQuotableName(directoryPath) && IsQuotableName(instrumentName)) {
                const QByteArray command =
                    "DIR? DISK," + directoryPath.toLatin1() + ",FILE,\"" + instrumentName.toLatin1() + '"';
                bool whole = false;
                reply = scope.m_pDevice->Query(command.constData(), 299, &whole);
                // A cut reply could give a wrong date, so it is treated like none.
                if (!whole)
                    reply.clear();
            }
            texts.NewDate = InstrumentDateText(reply);
            choice = ReplaceQuestion::Instance().Ask(texts);
            // Cancel ends the run but still reports the files written before it.
            if (choice == REPLACE_CANCEL)
                return written;
            if (choice == REPLACE_NO)
                continue;
        }
        if (WriteDownloadedFile(folder, name, data))
            ++written;
    }
    return written;
}

BOOL PrepareTempFolder(const QString& folder, bool keep, QString* problem) {
    QString reason;
    // Nothing is deleted unless the folder could first be made private. The caller may pass null
    // for problem.
    if (!MakePrivateFolder(folder, &reason)) {
        if (problem)
            *problem = reason;
        return FALSE;
    }
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // QDir::System also lists FIFOs and devices, which isFile() leaves out. Names starting
        // with a dot and subfolders stay too.
        if (!entry.fileName().startsWith(QLatin1Char('.')) && entry.isFile())
            QFile::remove(entry.absoluteFilePath());
    }
    // links are removed themselves, never followed
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
            QFile::remove(entry.absoluteFilePath());
    }
    // rmdir removes only an empty folder, so one with anything left in it stays, and the result is
    // TRUE either way.
    if (!keep)
        dir.rmdir(folder);
    return TRUE;
}
