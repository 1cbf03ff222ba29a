// Documents: titles, views, and closing.
#include "framework/Document.h"

#include "framework/DocTemplate.h"
#include "framework/FrameWindow.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "framework/View.h"

#include <QFileInfo>

// Keeps a document's title and path and the two-way link with its views; frames are not stored but
// found through the views. The close command asks SaveModified and then calls OnCloseDocument,
// which asks nothing itself, cuts the views loose, destroys the frames and deletes the document.
Document::Document() {
    MapCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
}

Document::~Document() {
    // Views that outlive their document (a frame closing late) must not reach back into it.
    for (View* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL Document::OnNewDocument() {
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL Document::OnOpenDocument(const QString& path) {
    const QFileInfo info(path);
    // Checked before DeleteContents, so a refused path leaves the present contents alone.
    if (!info.isFile() || !info.isReadable()) {
        QvMessageBox(QStringLiteral("Failed to open document.\n%1").arg(path), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void Document::OnCloseDocument() {
    // Taken before the views are let go, since Frames finds the frames through them.
    const QList<FrameWindow*> frames = Frames();
    for (View* v : m_views)
        v->m_pDocument = nullptr;
    m_views.clear();
    for (FrameWindow* f : frames)
        f->DestroyFrame();
    DeleteContents();
    // No member may be touched after this, and callers must drop their pointer.
    delete this;
}

BOOL Document::CanCloseFrame(FrameWindow*) {
    return SaveModified();
}

void Document::SetTitle(const QString& title) {
    m_title = title;
    for (FrameWindow* f : Frames())
        f->SetWindowTitle(title);
}

void Document::SetPathName(const QString& path) {
    m_pathName = path;
    SetTitle(QFileInfo(path).fileName());
}

void Document::AddView(View* view) {
    if (!view || m_views.contains(view))
        return;
    // A view belongs to one document at a time, so it leaves the old one first.
    if (view->m_pDocument)
        view->m_pDocument->RemoveView(view);
    m_views.append(view);
    view->m_pDocument = this;
}

void Document::RemoveView(View* view) {
    if (m_views.removeOne(view))
        view->m_pDocument = nullptr;
}

QList<FrameWindow*> Document::Frames() const {
    QList<FrameWindow*> frames;
    for (View* v : m_views) {
        if (v->GetParentFrame() && !frames.contains(v->GetParentFrame()))
            frames.append(v->GetParentFrame());
    }
    return frames;
}

void Document::UpdateAllViews(View* sender, long hint) {
    // A copy, so an OnUpdate that adds or removes views does not upset the loop.
    const QList<View*> views = m_views;
    for (View* v : views) {
        if (v != sender)
            v->OnUpdate(sender, hint);
    }
}
