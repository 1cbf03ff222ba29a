// The file, byte-array and folder utilities.
#include "shell/FileUtils.h"

#include "framework/FileDialogs.h"
#include "framework/FolderChooser.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
void Tell(const QString& text) {
    QvMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The last eight bytes of a raw block read "ffffffff": a checksum trailer that was never filled in.
bool EndsWithBlankTrailer(const QByteArray& data) {
    return data.size() >= 8 && data.right(8).toLower() == "ffffffff";
}

// Looks for the literal name first and scans the folder only as a fallback. When nothing fits, the
// answer is the info of the path as it was given, so callers have to test exists().
QFileInfo FindFile(const QString& path) {
    const QFileInfo direct(path);
    if (direct.exists() || path.isEmpty())
        return direct;
    // Wildcards are legal in file names here, so they are only patterns when no file has the name.
    const QString name = direct.fileName();
    // Only the last part of the path can be a pattern; wildcards in a folder name are taken
    // literally.
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return direct;
    // AllEntries lets a pattern match a folder too, and hidden and system entries count. Where
    // several match, the first one listed wins, with no sorting.
    QDirIterator it(direct.absolutePath(), {name},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return it.hasNext() ? QFileInfo(it.next()) : direct;
}
} // namespace

// The checks run from cheap to costly, and array is assigned only after a complete read, so every
// FALSE leaves its content alone. With ask, path may already hold the newly chosen name when a
// later step fails.
BOOL ImportByteArray(QString& path, QByteArray* array, BOOL ask, const QString& defaultExtension,
                     const QString& filter) {
    if (!array) {
        Tell(QStringLiteral("Cannot import data, empty array"));
        return FALSE;
    }
    if (ask && ChooseFileToOpen(path, defaultExtension, filter) != IDOK)
        return FALSE;
    // A missing file passes this test and is reported by the failed open below, while an empty
    // path counts as locked and stops here. The test also turns away a FIFO, on which the open
    // would wait.
    if (IsFileLocked(path)) {
        Tell(QStringLiteral(
                 "ImportByteArray: Error occured while reading file %1\nFile may be locked by another "
                 "process\nor does not exist.")
                 .arg(path));
        return FALSE;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(QStringLiteral("Error occured while reading file %1\nFile probably does not exist").arg(path));
        return FALSE;
    }
    // An empty file ends the import without a message, unlike the other failures after the dialog.
    const qint64 length = file.size();
    if (length < 1)
        return FALSE;
    QByteArray data = file.readAll();
    // The size taken before the read is the yardstick: a file that shrank or grew in between is
    // refused, not imported in part.
    if (data.size() != length || file.error() != QFileDevice::NoError) {
        Tell(QStringLiteral("Error occured while reading file %1\nFile probably does not exist").arg(path));
        return FALSE;
    }
    *array = std::move(data);
    return TRUE;
}

namespace {
// Writes header and then count bytes of data to path; tells the user when that failed.
BOOL WriteExportFile(const QString& path, const QByteArray& header, const char* data, qsizetype count) {
    // This has to come before the open, which truncates: a file held by another process would
    // otherwise lose its content. A missing file passes and is then created.
    if (IsFileLocked(path)) {
        Tell(QStringLiteral(
                 "ExportByteArray: Error occured while reading file %1\nFile may be locked by another "
                 "process\nor does not exist.")
                 .arg(path));
        return FALSE;
    }
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok && !header.isEmpty())
        ok = file.write(header) == header.size();
    // With a count of zero, data is not touched and may be null, as it is for an empty export.
    if (ok && count > 0)
        ok = file.write(data, count) == count;
    // QFile buffers what it is given, so a full disk may show only when the buffer is flushed.
    if (ok)
        ok = file.flush();
    file.close();
    // ok carries the result of the writes and the flush, and error() adds a failure seen while
    // closing; both are needed.
    if (!ok || file.error() != QFileDevice::NoError) {
        Tell(QStringLiteral("ExportByteArray: Error occured while writing file"));
        return FALSE;
    }
    return TRUE;
}
} // namespace

// The dialog comes first because it settles path; cancelling leaves path, folder and the disk
// untouched.
void ExportByteArray(QString& folder, QString& path, const QByteArray* array, BOOL ask,
                     const QString& defaultExtension, const QString& filter, int headerDigits) {
    if (!array) {
        Tell(QStringLiteral("Cannot export data, empty array"));
        return;
    }
    if (ask) {
        FileDialogRequest request;
        request.save = true;
        request.defaultExtension = defaultExtension;
        request.fileName = path;
        request.filter = filter;
        request.initialFolder = folder;
        request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (RunFileDialog(request) != IDOK)
            return;
        path = request.chosenPath;
        // For "/data/run/a.bin" the folder becomes "/data/run"; a bare "a.bin" makes it empty.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        folder = slash >= 0 ? path.left(slash) : QString();
    }
    if (headerDigits < 1) {
        // A raw block of 108 bytes that ends in the blank trailer is written as 100 bytes. With a
        // header the trailer stays, as the header states the full size.
        const qsizetype count = EndsWithBlankTrailer(*array) ? array->size() - 8 : array->size();
        WriteExportFile(path, QByteArray(), array->constData(), count);
    } else if (array->isEmpty()) {
        WriteExportFile(path, QByteArray(), nullptr, 0);
    } else {
        // "#", the digit count, and the size zero-padded to that many digits: "#9000000100".
        const QByteArray header = "#" + QByteArray::number(headerDigits) +
                                  QByteArray::number(array->size()).rightJustified(headerDigits, '0');
        WriteExportFile(path, header, array->constData(), array->size());
    }
}

// Going straight to the writer passes by the trailer rule of ExportByteArray, so data that happens
// to end in "ffffffff" is kept whole.
BOOL SaveByteArrayExactly(const QString& path, const QByteArray& array) {
    return WriteExportFile(path, QByteArray(), array.constData(), array.size());
}

BOOL GetFileInfo(const QString& path, uint32_t* sizeLow, uint32_t* sizeHigh, QDateTime* lastWrite) {
    const QFileInfo info = FindFile(path);
    const bool found = info.exists();
    // A folder counts as found but reports size 0. A size of 4294967301 bytes splits into low 5
    // and high 1.
    const quint64 size = found && !info.isDir() ? static_cast<quint64>(info.size()) : 0;
    if (sizeLow)
        *sizeLow = static_cast<uint32_t>(size & 0xFFFFFFFFu);
    if (sizeHigh)
        *sizeHigh = static_cast<uint32_t>(size >> 32);
    if (lastWrite)
        *lastWrite = found ? info.lastModified().toUTC() : QDateTime();
    return found ? TRUE : FALSE;
}

// Takes over the wildcard fallback of GetFileInfo, and is TRUE for folders as well.
BOOL FileExists(const QString& path) {
    return GetFileInfo(path, nullptr, nullptr, nullptr);
}

void OpenExplorer(const QString& folder) {
    WaitCursor wait;
    Shell::Instance().ExploreFolder(folder);
}

BOOL BrowseForFolder(QWidget* owner, const QString& title, QString& folder) {
    FolderRequest request;
    request.owner = owner;
    request.title = title;
    QString chosen;
    // An empty choice counts as cancelled, so folder is never replaced by an empty path.
    if (!FolderChooser::Instance().Choose(request, chosen) || chosen.isEmpty())
        return FALSE;
    folder = chosen;
    return TRUE;
}

int CFileLister::ListFiles(const QString& folder, QStringList& files) {
    QString dir = folder.trimmed();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    files.clear();
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        // Paths are built from the folder as passed in, so a relative folder gives relative paths.
        files << dir + it.fileName();
    }
    return static_cast<int>(files.size());
}
