// What a copy or a drag from the mass-storage window's file list offers other programs, and the rules
// of handing it over, without a widget.
//
// Nothing is read from the instrument when the copy is made or the drag starts: the files are fetched
// into the program's drop folder (AppPaths::DropFolder) only when a drop has happened or a paste asks,
// and the data names those local copies.
//
//   FileOffer offer = ...;                  // the selected files, fixed at copy or drag time
//   FileRenderGate gate(true);              // a clipboard copy
//   FileRenderGate::Decision d = gate.Request(copiesWhole);
//   bool ok = true;
//   if (d.fetch) ok = FetchFilesToTemp(offer, folder, parent, &paths);
//   gate.Rendered(d.fetch, ok);             // d.render: the copies are named
//
// The offer keeps the instrument path of every file, so a paste after the window changed directory,
// was refreshed or closed still reads the files that were copied.
#pragma once

#include "framework/Types.h"
#include "storage/FileListRules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>

#include <cstdint>
#include <memory>

class CDevice;
class QWidget;

struct FileOffer {
    std::weak_ptr<CDevice> Device;
    bool DriveLetters = false;
    // The directory's path as the tree gives it: the disk keyword (classic) or "<L>:<directory>\".
    QString Path;
    // Classic instruments: the directory file the files are in, switched to before they are read.
    QString Directory;
    QStringList FileNames;
    // The sum of the sizes the list showed.
    uint64_t TotalBytes = 0;

    // The disk keyword and the instrument name file i is read under.
    QString DiskKeyword() const;
    QString InstrumentName(qsizetype i) const;
};

enum class DragState { Moving, Dropped, Cancelled };

// The drag from the file list; one for the program.
class CFileDropSource {
public:
    static CFileDropSource& Program();

    // What the drag does next: Escape cancels it, no held button drops it, otherwise it goes on. The
    // answer is kept in LastDragState; a drop or a cancel ends DraggingFromList.
    DragState QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons);

    DragState LastDragState = DragState::Moving;
    // A drag from the file list is in progress: the list refuses drops and the tree its selected item.
    static bool DraggingFromList;
};

// When one data source renders its files. Every request counts; data is given only once the drag
// was dropped or when the source was made by Copy. A drag fetches the files at its first rendering, a
// clipboard copy at its first two; later renderings name the copies already fetched, unless one of
// them is no longer there whole. Each source keeps its own state: what another source's drag does
// never changes whether this one renders.
class FileRenderGate {
public:
    explicit FileRenderGate(bool clipboardCopy) : m_clipboardCopy(clipboardCopy) {}

    struct Decision {
        bool render = false;
        bool fetch = false;
    };
    // One request for the data; copiesWhole: every copy of the last fetch is still there, whole.
    Decision Request(bool copiesWhole);
    // After a rendering: whether it fetched and whether it succeeded. A failed fetch is tried again.
    void Rendered(bool fetched, bool ok);
    // What the drag of this source has come to; a drop or cancel stays.
    void SetDragState(DragState state);

    DragState State() const { return m_dragState; }
    int RenderCount() const { return m_requests; }

private:
    bool m_clipboardCopy;
    DragState m_dragState = DragState::Moving;
    int m_requests = 0;
    int m_fetches = 0;
};

// The fetch progress: where it starts (44 for several files, else 1), then the bytes so far in
// percent of the total, within 0 to 100 for every total (100 when there is nothing to fetch).
int FetchStartPosition(qsizetype fileCount);
int FetchProgressPosition(uint64_t bytesSoFar, uint64_t totalBytes);

// Drag enter: a drag that offers files may be dropped when the first of them is a readable regular file
// (a folder is not). When their names cannot be had yet (the list's own, while it is being dragged)
// the drag is taken on trust.
bool AcceptsDraggedFiles(bool offersFiles, const QList<QUrl>& urls);
// The local paths among urls, in order.
QStringList LocalPaths(const QList<QUrl>& urls);
// Drag over the tree: onto an item (any on drive-letter instruments, a directory file on classic ones),
// and, while the list's own files are dragged, not onto the directory they are in.
bool TreeTakesDrop(bool accepted, FileTreeItemKind kind, bool driveLetters, bool isSelectedItem);
// Drag over the list: while it shows a directory (drive-letter) or a directory file (classic), and not
// while its own files are dragged.
bool ListTakesDrop(bool accepted, FileTreeItemKind shownKind, bool driveLetters);

// Reads the offer's files from the instrument into folder, which is made private and emptied of plain
// files first, with a progress window over parent. A file whose name cannot be a PC file name, or
// whose copy cannot be made whole, is reported and left out; the others still follow. paths: the
// copies made whole, in order. FALSE when the instrument is gone, a file cannot be read (the fetch
// ends there) or no copy was made.
BOOL FetchFilesToTemp(const FileOffer& offer, const QString& folder, QWidget* parent, QStringList* paths);
