// The data a copy or a drag from the file list offers: the selected instrument files as a list of file
// URLs, made only when a drop has happened or a paste asks (storage/FileOffer.h has the rules).
//
// The source carries the files' instrument paths and the device, so it needs no window: the clipboard
// owns a copied source and may outlive the list that made it.
#pragma once

#include "storage/FileOffer.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <functional>

class CFileDataSource : public QMimeData {
    Q_OBJECT
public:
    // The formats on offer: the file URLs, and the same as the desktop's file managers paste them.
    static QString UriListFormat() { return QStringLiteral("text/uri-list"); }
    static QString CopiedFilesFormat() { return QStringLiteral("x-special/gnome-copied-files"); }

    // Whether a drag entering the tree or the list may be dropped (AcceptsDraggedFiles on its data).
    static bool AcceptsDrag(const QMimeData* data);
    // The PC files a drop or a paste brings; empty when it brings none.
    static QStringList DroppedPaths(const QMimeData* data);

    CFileDataSource(FileOffer offer, bool clipboardCopy);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Set while this source is being dragged: a request then asks the drag whether it was dropped.
    void SetDragging(bool dragging) { m_dragging = dragging; }
    // What the drag came to once it ended (a drop that asked for no data still counts as one).
    void DragEnded(Qt::DropAction action);

    const FileRenderGate& Gate() const { return m_gate; }

    // The window the progress shows over, while it exists.
    QPointer<QWidget> Owner;
    // Run after each fetch (a classic instrument's window puts its medium back into its directory).
    std::function<void()> AfterFetch;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // One request: renders when the rules allow; the copies to name, empty when nothing is given.
    QStringList Render();
    bool CopiesWhole() const;

    FileOffer m_offer;
    FileRenderGate m_gate;
    bool m_dragging = false;
    // A request that comes while a rendering waits for the instrument (events run meanwhile) gets
    // nothing: the link carries one transfer at a time.
    bool m_rendering = false;
    QStringList m_copies;
    QList<qint64> m_copySizes;
    // The formats one paste asks for count as one request.
    QStringList m_pasteFormats;
    QElapsedTimer m_sinceRendered;
};
