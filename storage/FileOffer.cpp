/*
 * Decides when files dragged or copied from the instrument's list are handed to another program,
 * and fetches them into a local folder at that moment. A drag's state and the number of successful
 * fetches settle whether a request is answered, and whether from the instrument or from copies
 * already made. The fetch then empties the folder, selects the directory on classic instruments,
 * and reads and writes the files one by one. Drop targets share one static flag with the drag
 * source, so the list's own files are not dropped back where they came from.
 */
#include "storage/FileOffer.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/Clock.h"
#include "framework/Prompter.h"
#include "resources/Strings.h"
#include "shell/PrivateFolder.h"
#include "shell/ProgressDialog.h"
#include "shell/RemoteFileName.h"
#include "storage/FileTransfers.h"
#include "storage/ScopeDeviceFiles.h"
#include "storage/ScopeDisk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

enum : int {
    IDS_CANNOT_OPEN_FILE = 10942,
    IDS_FILE_EXCEPTION = 10949,
    IDS_UNSAFE_NAME = 10950,
    IDS_BYTES_FROM_SCOPE = 10952,
    IDS_TRANSFER_PROGRESS = 10953,
    IDS_FETCH_FAILED = 10954,
};

// Counts up to 0xFFFFFFFF take the locale's separator; larger ones need the 64-bit form with its
// apostrophes.
QString SizeText(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? FormatSizeText64(bytes) : FormatSizeText(uint32_t(bytes));
}

} // namespace

QString FileOffer::DiskKeyword() const {
    return DriveLetters ? QStringLiteral("HDD") : Path;
}

QString FileOffer::InstrumentName(qsizetype i) const {
    // Path already ends with a backslash on drive-letter instruments, so the name is simply
    // appended. Classic names stay bare because FetchFilesToTemp changes to the directory first.
    // An index out of range gives an empty name.
    return DriveLetters ? Path + FileNames.value(i) : FileNames.value(i);
}

bool CFileDropSource::DraggingFromList = false;

CFileDropSource& CFileDropSource::Program() {
    static CFileDropSource source;
    return source;
}

DragState CFileDropSource::QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons) {
    // Escape is tested first, so letting go of the button while it is pressed still cancels.
    // Buttons other than left and right do not keep the drag going.
    if (escapePressed)
        LastDragState = DragState::Cancelled;
    else if (!(buttons & (Qt::LeftButton | Qt::RightButton)))
        LastDragState = DragState::Dropped;
    else
        LastDragState = DragState::Moving;
    if (LastDragState != DragState::Moving)
        DraggingFromList = false;
    return LastDragState;
}

FileRenderGate::Decision FileRenderGate::Request(bool copiesWhole) {
    ++m_requests;
    Decision decision;
    // A clipboard copy may render at once, a drag only after its drop. With whole copies and
    // successful fetches, a clipboard source fetches at requests 1 and 2 and reuses the files from
    // request 3 on.
    decision.render = m_clipboardCopy || m_dragState == DragState::Dropped;
    // Refused requests never count towards the fetches, so the first real rendering always fetches.
    decision.fetch = decision.render && (m_fetches < (m_clipboardCopy ? 2 : 1) || !copiesWhole);
    return decision;
}

void FileRenderGate::Rendered(bool fetched, bool ok) {
    if (fetched && ok)
        ++m_fetches;
}

void FileRenderGate::SetDragState(DragState state) {
    // Only Moving can be left, so a late report cannot turn a cancelled drag into a dropped one.
    if (m_dragState == DragState::Moving)
        m_dragState = state;
}

int FetchStartPosition(qsizetype fileCount) {
    return fileCount > 1 ? 44 : 1;
}

int FetchProgressPosition(uint64_t bytesSoFar, uint64_t totalBytes) {
    if (totalBytes == 0)
        return 100;
    // The division is done in double because bytesSoFar * 100 could overflow 64 bits. 512 of 2048
    // bytes gives 25; files that turn out larger than the list showed are held at 100.
    const double percent = double(bytesSoFar) * 100.0 / double(totalBytes);
    return int(std::clamp(percent, 0.0, 100.0));
}

QStringList LocalPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

bool AcceptsDraggedFiles(bool offersFiles, const QList<QUrl>& urls) {
    if (!offersFiles)
        return false;
    if (urls.isEmpty())
        return true; // not to be had while the drag moves: the list's own files
    if (!urls.first().isLocalFile())
        return false;
    // A folder opens for reading on this system too, so the test is for a regular file; a FIFO is never
    // opened here (that would wait for a writer).
    const QFileInfo first(urls.first().toLocalFile());
    return first.isFile() && first.isReadable();
}

bool TreeTakesDrop(bool accepted, FileTreeItemKind kind, bool driveLetters, bool isSelectedItem) {
    if (!accepted || kind == ITEM_NONE)
        return false;
    if (!driveLetters && kind != ITEM_DIRECTORY_FILE)
        return false;
    // The selected item is refused only while the list's own drag runs; files from another program
    // may be dropped on it.
    return !(CFileDropSource::DraggingFromList && isSelectedItem);
}

bool ListTakesDrop(bool accepted, FileTreeItemKind shownKind, bool driveLetters) {
    if (!accepted || CFileDropSource::DraggingFromList)
        return false;
    return driveLetters ? shownKind == ITEM_MEDIUM || shownKind == ITEM_DIRECTORY
                        : shownKind == ITEM_DIRECTORY_FILE;
}

BOOL FetchFilesToTemp(const FileOffer& offer, const QString& folder, QWidget* parent, QStringList* paths) {
    paths->clear();
    // The lock keeps the device alive for the whole fetch, since the disk and scope objects below
    // get only its raw pointer.
    const std::shared_ptr<CDevice> device = offer.Device.lock();
    if (!device) {
        QvMessageBox(LoadResString(IDS_FETCH_FAILED), MB_ICONEXCLAMATION);
        return FALSE;
    }
    QString problem;
    if (!PrepareTempFolder(folder, true, &problem)) {
        QvMessageBox(LoadResString(IDS_CANNOT_OPEN_FILE).arg(folder) + QLatin1Char('\n') + problem,
                     MB_ICONEXCLAMATION);
        return FALSE;
    }
    CProgressDialog progress(parent, LoadResString(IDS_TRANSFER_PROGRESS), 0, 100, 1, TRUE, TRUE);
    progress.SetText(SizeText(offer.TotalBytes) + LoadResString(IDS_BYTES_FROM_SCOPE));
    progress.SetPos(FetchStartPosition(offer.FileNames.size()));

    if (!offer.DriveLetters) {
        // The files are read relative to the medium's directory: the one they were copied from.
        CScopeDisk disk(CScopeDisk::TypeOfKeyword(offer.Path), device.get());
        // An unknown keyword stops here before any directory change is tried.
        if (disk.ScopeDiskType == DISK_NONE || !disk.ChangeDirectory(offer.Directory)) {
            progress.DestroyWindow();
            QvMessageBox(LoadResString(IDS_FETCH_FAILED), MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    CScopeDevice scope(device.get());
    uint64_t bytesSoFar = 0;
    for (qsizetype i = 0; i < offer.FileNames.size(); ++i) {
        const QString& name = offer.FileNames[i];
        // The name becomes part of a local path, so it is checked before the file is read. A
        // refused name costs only that file.
        if (!IsSafeRemoteFileName(name)) {
            QvMessageBox(LoadResString(IDS_UNSAFE_NAME).arg(name), MB_ICONEXCLAMATION);
            continue;
        }
        QByteArray data;
        if (!GetFile(scope, data, offer.DiskKeyword(), offer.InstrumentName(i))) {
            progress.DestroyWindow();
            QvMessageBox(LoadResString(IDS_FETCH_FAILED), MB_ICONEXCLAMATION);
            // A read failure ends the fetch, and the list is cleared so that the caller does not
            // offer part of the files.
            paths->clear();
            return FALSE;
        }
        const QString path = QDir(folder).filePath(name);
        bool opened = false;
        if (!WritePrivateFile(path, data, &opened, &problem)) {
            // A copy that is not whole is never offered as one.
            QFile::remove(path);
            QvMessageBox(opened ? LoadResString(IDS_FILE_EXCEPTION).arg(problem, path)
                                : LoadResString(IDS_CANNOT_OPEN_FILE).arg(path),
                         MB_ICONEXCLAMATION);
            continue;
        }
        paths->append(path);
        // Skipped files add nothing, so the bar may stay short of the end until it is set to 100
        // after the loop.
        bytesSoFar += uint64_t(data.size());
        progress.SetPos(FetchProgressPosition(bytesSoFar, offer.TotalBytes));
    }
    progress.SetPos(100);
    QvSleep(50);
    progress.DestroyWindow();
    return paths->isEmpty() ? FALSE : TRUE;
}
