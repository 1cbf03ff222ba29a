// A document: the data of one window kind, its title and its views.
//
// Documents are made by their template (DocTemplate), which owns them: OnCloseDocument destroys the
// document's frames and then the document itself. The document is on the command route behind its active
// view, so commands that concern the data rather than the picture belong here.
#pragma once

#include "framework/CommandTarget.h"

#include <QList>
#include <QString>

class DocTemplate;
class FrameWindow;
class View;

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    // A new, empty document: DeleteContents and not modified. FALSE stops the opening.
    virtual BOOL OnNewDocument();
    // A document read from path: the default checks that the file can be read, then starts empty.
    virtual BOOL OnOpenDocument(const QString& path);
    // Destroys the frames (and with them the views) and then this document.
    virtual void OnCloseDocument();
    // Asked before the last frame of the document closes: may the document go? The default asks
    // SaveModified.
    virtual BOOL CanCloseFrame(FrameWindow* frame);
    // TRUE when the document may be discarded. Documents of this program keep nothing to save, so the
    // default says yes.
    virtual BOOL SaveModified() { return TRUE; }
    virtual void DeleteContents() {}

    const QString& GetTitle() const { return m_title; }
    // Sets the title and the captions of the document's frames.
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path);
    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // Views in the order they were added.
    const QList<View*>& Views() const { return m_views; }
    View* GetFirstView() const { return m_views.isEmpty() ? nullptr : m_views.first(); }
    void AddView(View* view);
    void RemoveView(View* view);
    // The distinct frames of the views, in view order.
    QList<FrameWindow*> Frames() const;
    // Tells every view but sender that the document changed.
    void UpdateAllViews(View* sender, long hint = 0);

private:
    friend class DocTemplate;
    DocTemplate* m_pDocTemplate = nullptr;
    QString m_title;
    QString m_pathName;
    BOOL m_bModified = FALSE;
    QList<View*> m_views;
};
