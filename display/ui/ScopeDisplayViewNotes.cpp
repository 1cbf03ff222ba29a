// The display view's note commands: Annotate, Edit (and Properties) and Delete.
#include "display/ui/AnnotationDialog.h"
#include "display/ui/PostIt.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"

namespace {
// The profile section in which the colours of the last accepted annotation are kept for the next
// one.
const QString kSection = QStringLiteral("ScopeDisplay");
} // namespace

void CScopeDisplayView::MapNoteCommands() {
    MapCommand(ID_DISPLAY_ANNOTATE, this, &CScopeDisplayView::OnDisplayAnnotate);
    MapCommand(ID_POSTIT_EDIT, this, &CScopeDisplayView::OnPostItEdit);
    MapCommand(ID_POSTIT_PROPERTIES, this, &CScopeDisplayView::OnPostItEdit);
    MapCommand(ID_POSTIT_DELETE, this, &CScopeDisplayView::OnPostItDelete);
}

// Only the address is compared, so a pointer that is not in this view's list, null included,
// changes nothing. The search runs from the newest note back.
void CScopeDisplayView::RemoveNote(const DisplayNote* note) {
    for (auto it = m_Notes.rbegin(); it != m_Notes.rend(); ++it) {
        if (it->get() == note) {
            // Dropped before the erase destroys the note, so that Edit and Delete cannot reach it
            // afterwards.
            if (m_pCurrentNote == note)
                m_pCurrentNote = nullptr;
            // erase needs a forward iterator, and base() points one place past the reverse one,
            // hence the extra step: with three notes and the last one matching, base() alone would
            // be end(), while next(it).base() is index 2.
            m_Notes.erase(std::next(it).base());
            return;
        }
    }
}

void CScopeDisplayView::OnDisplayAnnotate() {
    // Counted before the note joins the list. With at most 20 notes it runs from 0 to 19, so view
    // 2 uses window ids 40 to 59 and view 3 starts at 60.
    const int index = int(m_Notes.size());
    auto owned = std::make_unique<CPostIt>();
    // The list takes ownership below, so this plain pointer serves the rest of the method; once
    // AddNote refuses, it must not be used.
    CPostIt* note = owned.get();
    if (!AddNote(std::move(owned))) {
        QvMessageBox(QString::asprintf(qPrintable(LoadResString(IDS_TOO_MANY_NOTES)), int(kMaxNotes)),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The note gets its windows before the dialog opens, because the dialog is handed its text
    // window. The size stays zero until there is a text to measure.
    note->Create(this, 0, 0, 0, 0, index + 20 * m_nViewNumber);
    note->m_ptImage = QPoint(0, 0);

    CAnnotationDialog dialog(this);
    dialog.m_crBackColor = COLORREF(
        Profile::GetInt(kSection, QStringLiteral("BackColor"), int(CAnnotationDialog::DefaultBackColor())));
    dialog.m_crTextColor = COLORREF(Profile::GetInt(kSection, QStringLiteral("TextColor"), 0));
    dialog.m_pTextWnd = note->m_pTextWnd;
    dialog.m_pView = this;
    // The note is already in the list by now, so a cancelled dialog or an empty text has to take
    // it out again. The stored colours stay as they were.
    if (dialog.DoModal() != IDOK || dialog.m_strText.isEmpty()) {
        RemoveNote(note);
        return;
    }
    Profile::WriteInt(kSection, QStringLiteral("BackColor"), int(dialog.m_crBackColor));
    Profile::WriteInt(kSection, QStringLiteral("TextColor"), int(dialog.m_crTextColor));

    // The dialog gave the note its size in the picture; it goes in the middle, in the picture and here.
    const QSize image = note->ImageSize();
    const QSize client = size();
    // From picture pixels to view pixels: with an 800 x 600 picture in a 400 x 300 client, a 100 x
    // 40 note shows as 50 x 20, and is centred at (350, 280) in the picture and (175, 140) in the
    // view.
    const QSize inView = ScaleSize(note->m_sizeImage, client, image);
    note->m_ptImage = CentredIn(image, note->m_sizeImage);
    const QPoint place = CentredIn(client, inView);
    note->SetCreationFont(dialog.m_LogFont);
    note->SetText(dialog.m_strText);
    note->SetBackColor(dialog.m_crBackColor);
    note->SetTextColor(dialog.m_crTextColor);
    note->m_pMoverWnd->MoveTo(place.x(), place.y());
    note->m_pMoverWnd->SizeTo(inView.width(), inView.height());
    note->Raise();
    SetMovedPostIt(note);
}

void CScopeDisplayView::OnPostItEdit() {
    CPostIt* note = m_pCurrentNote;
    if (!note || !note->m_pTextWnd || !note->m_pMoverWnd)
        return;
    CAnnotationDialog dialog(this);
    dialog.m_strText = note->m_strText;
    dialog.m_crBackColor = note->m_crBackColor;
    dialog.m_crTextColor = note->m_crTextColor;
    dialog.m_LogFont = note->m_CreationFont;
    dialog.m_strFontName = note->m_CreationFont.faceName;
    dialog.m_nPointSize = PointSizeOf(note->m_CreationFont.height, logicalDpiY());
    dialog.m_pTextWnd = note->m_pTextWnd;
    dialog.m_pView = this;
    if (dialog.DoModal() != IDOK)
        return;
    // Accepting an empty text deletes the note, which leaves the local pointer dangling, so
    // nothing may follow but the return.
    if (dialog.m_strText.isEmpty()) {
        OnPostItDelete();
        return;
    }
    const QSize image = note->ImageSize();
    const QSize client = size();
    note->SetCreationFont(dialog.m_LogFont);
    // Measured with the dialog's text and font, since either may have changed the size.
    const QSize measured = note->m_pTextWnd->MeasureText(dialog.m_strText, &dialog.m_LogFont);
    const QSize inView = ScaleSize(measured, client, image);
    note->SetText(dialog.m_strText);
    note->SetBackColor(dialog.m_crBackColor);
    note->SetTextColor(dialog.m_crTextColor);
    note->Raise();
    note->m_pMoverWnd->activateWindow();
    note->m_pMoverWnd->SizeTo(inView.width(), inView.height());

    // A note that grew past the client's edge comes back inside, and its place in the picture follows
    // it, so that saving, copying, printing and the next resize show it where it is seen.
    const QPoint pulled = PulledIntoClient(note->m_ptView, note->m_sizeView, client);
    // A note that stayed put keeps its exact place in the picture, which working back from view
    // pixels could round.
    if (pulled != note->m_ptView) {
        note->m_pMoverWnd->MoveTo(pulled.x(), pulled.y());
        // An empty picture gives no scale to convert with, so the old place is kept.
        if (!image.isEmpty())
            note->m_ptImage = ScalePoint(pulled, image, client);
    }
    note->Raise();
    SetMovedPostIt(note);
}

// RemoveNote clears the current note itself when it finds it; clearing it here as well covers one
// that the list does not hold.
void CScopeDisplayView::OnPostItDelete() {
    if (m_pCurrentNote)
        RemoveNote(m_pCurrentNote);
    m_pCurrentNote = nullptr;
}
