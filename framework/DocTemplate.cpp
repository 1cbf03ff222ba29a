// Document templates: making documents with their frames and views, and keeping count of them.
#include "framework/DocTemplate.h"

#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"

// Makes a document, its frame and its views through the factories it is given, and lists the
// document until it closes. OpenDocumentFile goes in order through document, frame, contents,
// caption, first view update and activation; a failure before the caption undoes what was made.
// AddDocument and RemoveDocument keep the list and the document's back pointer in step.
DocTemplate::DocTemplate(int resourceId, const QString& docString, DocumentFactory makeDocument,
                         FrameFactory makeFrame, ViewFactory makeView)
    : m_nIDResource(resourceId), m_fields(docString.split(QLatin1Char('\n'))),
      m_makeDocument(std::move(makeDocument)), m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

DocTemplate::~DocTemplate() {
    // Documents still open when the program ends go with their template.
    while (!m_docs.isEmpty()) {
        Document* doc = m_docs.takeLast();
        // Cleared first, so that the document's destructor does not call back into this template.
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

QString DocTemplate::GetDocString(DocStringIndex index) const {
    return index < m_fields.size() ? m_fields[index] : QString();
}

Document* DocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible) {
    Document* doc = m_makeDocument ? m_makeDocument() : nullptr;
    if (!doc)
        return nullptr;
    // Listed before its frame exists; deleting it on failure also takes it off the list, through
    // its destructor.
    AddDocument(doc);
    FrameWindow* frame = m_makeFrame ? m_makeFrame(doc, this) : nullptr;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    const auto fail = [&]() -> Document* {
        frame->DestroyFrame();
        delete doc;
        return nullptr;
    };
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
            return fail();
        // Counted only on success and never lowered: after Terminal1 and Terminal2 the next is
        // Terminal3, even if both are closed.
        ++m_nUntitledCount;
    } else {
        if (!doc->OnOpenDocument(path))
            return fail();
        doc->SetPathName(path);
    }
    frame->SetWindowTitle(doc->GetTitle());
    // The views start only now, when the document has its contents.
    for (View* v : doc->Views()) {
        if (v->GetParentFrame() == frame)
            v->OnInitialUpdate();
    }
    if (makeVisible)
        frame->ActivateFrame();
    return doc;
}

View* DocTemplate::CreateView(QWidget* parent) const {
    return m_makeView ? m_makeView(parent) : nullptr;
}

void DocTemplate::SetDefaultTitle(Document* doc) {
    const QString name = GetDocString(docName);
    doc->SetTitle(name.isEmpty() ? QStringLiteral("Untitled") : name + QString::number(m_nUntitledCount + 1));
}

void DocTemplate::CloseAllDocuments() {
    while (!m_docs.isEmpty()) {
        Document* doc = m_docs.last();
        // Document's own version deletes doc, which leaves the list as it goes; RemoveDocument
        // then only compares the old pointer, finds no match and does not use it.
        doc->OnCloseDocument();
        // A document that would not go is let go of rather than asked forever.
        RemoveDocument(doc);
    }
}

void DocTemplate::AddDocument(Document* doc) {
    if (doc->m_pDocTemplate && doc->m_pDocTemplate != this)
        doc->m_pDocTemplate->RemoveDocument(doc);
    doc->m_pDocTemplate = this;
    if (!m_docs.contains(doc))
        m_docs.append(doc);
}

void DocTemplate::RemoveDocument(Document* doc) {
    if (m_docs.removeOne(doc))
        doc->m_pDocTemplate = nullptr;
}
