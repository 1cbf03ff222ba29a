/*
 * Offers instrument files as URLs of copies in the drop folder, and fetches those copies only when
 * some program asks for data. A request enters at retrieveData, which either reuses the copies for
 * another format of the same paste or calls Render. Render asks m_gate whether to give anything
 * and whether to fetch, then reports the outcome back to it.
 */
#include "storage/ui/FileDataSource.h"

#include "framework/AppPaths.h"
#include "framework/DragRunner.h"
#include "framework/WaitCursor.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

namespace {
// Formats asked for within this time of a rendering, each for the first time, belong to one paste.
constexpr qint64 kOnePasteMs = 2000;
} // namespace

bool CFileDataSource::AcceptsDrag(const QMimeData* data) {
    const bool offers = data && data->hasFormat(UriListFormat());
    return AcceptsDraggedFiles(offers, offers ? data->urls() : QList<QUrl>());
}

QStringList CFileDataSource::DroppedPaths(const QMimeData* data) {
    return data && data->hasFormat(UriListFormat()) ? LocalPaths(data->urls()) : QStringList();
}

CFileDataSource::CFileDataSource(FileOffer offer, bool clipboardCopy)
    : m_offer(std::move(offer)), m_gate(clipboardCopy) {}

QStringList CFileDataSource::formats() const {
    return {UriListFormat(), CopiedFilesFormat()};
}

bool CFileDataSource::hasFormat(const QString& mimeType) const {
    return mimeType == UriListFormat() || mimeType == CopiedFilesFormat();
}

void CFileDataSource::DragEnded(Qt::DropAction action) {
    m_dragging = false;
    // With m_dragging off, Render no longer polls the drag, so the state set here is the one that
    // later requests are judged by.
    m_gate.SetDragState(action == Qt::IgnoreAction ? DragState::Cancelled : DragState::Dropped);
}

bool CFileDataSource::CopiesWhole() const {
    // A copy that was deleted or changed in length since the fetch makes the set incomplete. With
    // no copies at all the answer is true.
    for (qsizetype i = 0; i < m_copies.size(); ++i) {
        const QFileInfo copy(m_copies[i]);
        if (!copy.isFile() || copy.size() != m_copySizes.value(i))
            return false;
    }
    return true;
}

QStringList CFileDataSource::Render() {
    if (m_rendering)
        return {};
    m_rendering = true;
    // Clears the flag on every way out, including the early return when the gate refuses.
    const auto done = qScopeGuard([this] { m_rendering = false; });
    if (m_dragging) {
        DragRunner& drag = DragRunner::Instance();
        m_gate.SetDragState(
            CFileDropSource::Program().QueryContinueDrag(drag.EscapePressed(), drag.Buttons()));
    }
    const FileRenderGate::Decision decision = m_gate.Request(CopiesWhole());
    if (!decision.render)
        return {};
    WaitCursor wait;
    bool ok = true;
    if (decision.fetch) {
        QStringList copies;
        ok = FetchFilesToTemp(m_offer, AppPaths::DropFolder(), Owner.data(), &copies) != FALSE;
        if (AfterFetch)
            AfterFetch();
        // Both lists are emptied even when the fetch failed, so older copies are not offered in
        // its place. They are filled together because CopiesWhole pairs them by index.
        m_copies.clear();
        m_copySizes.clear();
        if (ok) {
            m_copies = copies;
            for (const QString& copy : copies)
                m_copySizes << QFileInfo(copy).size();
        }
    }
    m_gate.Rendered(decision.fetch, ok);
    return ok ? m_copies : QStringList();
}

QVariant CFileDataSource::retrieveData(const QString& mimeType, QMetaType type) const {
    Q_UNUSED(type);
    if (!hasFormat(mimeType))
        return {};
    auto* self = const_cast<CFileDataSource*>(this);
    QStringList copies;
    // Example: URLs are rendered, and 300 ms later the file-manager format is asked for, so the
    // same copies serve. The same format again, or a request after 2000 ms, goes through Render.
    const bool samePaste = !m_pasteFormats.isEmpty() && !m_pasteFormats.contains(mimeType) &&
                           m_sinceRendered.isValid() && m_sinceRendered.elapsed() < kOnePasteMs;
    if (samePaste) {
        copies = m_copies;
        self->m_pasteFormats << mimeType;
    } else {
        copies = self->Render();
        self->m_pasteFormats.clear();
        if (!copies.isEmpty()) {
            self->m_pasteFormats << mimeType;
            self->m_sinceRendered.start();
        }
    }
    if (copies.isEmpty())
        return {};
    QByteArrayList urls;
    for (const QString& copy : copies)
        urls << QUrl::fromLocalFile(copy).toEncoded();
    // This format starts with the verb line and has no line end after the last URL; the URI list
    // ends each line with CR LF.
    if (mimeType == CopiedFilesFormat())
        return QByteArray("copy\n") + urls.join('\n');
    return urls.join("\r\n") + "\r\n";
}
