// The panel list's document.
#include "waveform/PanelListDoc.h"

BOOL CPanelListDoc::OnNewDocument() {
    if (!Document::OnNewDocument())
        return FALSE;
    const QString title = GetTitle();
    // In "Panel List1" the match is at 7, so 10 characters stay; without a match the title is
    // kept.
    const qsizetype cut = title.indexOf(QStringLiteral("ist"));
    if (cut >= 0)
        SetTitle(title.left(cut + 3));
    return TRUE;
}
