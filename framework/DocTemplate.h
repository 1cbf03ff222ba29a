// Document templates: one per window kind, binding a document class, a frame class and a view class to
// the kind's resource id (its menu, icon and document string) and keeping the kind's open documents.
//
// The document string has seven fields, each behind a line break: window title, document name (the
// default titles are the document name and a running number, "Terminal1"), file-new name, filter name
// ("Bitmap (*.bmp)"), filter extension (".bmp"), type id ("QVTerminal.Document"), type name.
#pragma once

#include "framework/Types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Document;
class FrameWindow;
class View;
class QWidget;

class DocTemplate {
public:
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };

    // The frame factory makes the frame of a new document and its views (calling CreateView for each),
    // places it among the main window's frames, hidden; null when that fails.
    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<FrameWindow*(Document* doc, DocTemplate* tmpl)>;
    using ViewFactory = std::function<View*(QWidget* parent)>;

    DocTemplate(int resourceId, const QString& docString, DocumentFactory makeDocument,
                FrameFactory makeFrame, ViewFactory makeView);
    ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    // The kind's resource id: its document string, menu and icon.
    int GetResourceId() const { return m_nIDResource; }
    // Field index of the document string; empty when the string has fewer fields.
    QString GetDocString(DocStringIndex index) const;

    int GetDocumentCount() const { return static_cast<int>(m_docs.size()); }
    const QList<Document*>& Documents() const { return m_docs; }

    // Makes a document, its frame and its views, and either starts it empty (path empty) or reads path.
    // With makeVisible the frame is shown and activated. Null when any step fails (nothing is left open).
    Document* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE);
    // A view for a frame under construction (frames call this from their client creation).
    View* CreateView(QWidget* parent) const;
    // The document's default title: the document name and a running number of this kind.
    void SetDefaultTitle(Document* doc);
    // Closes every document of this kind.
    void CloseAllDocuments();

    void AddDocument(Document* doc);
    void RemoveDocument(Document* doc);

private:
    const int m_nIDResource;
    QStringList m_fields;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    QList<Document*> m_docs;
    int m_nUntitledCount = 0;
};
