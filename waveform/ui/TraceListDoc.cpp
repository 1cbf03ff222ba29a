// The trace list window's document.
#include "waveform/ui/TraceListDoc.h"

BOOL CTraceListDoc::OnNewDocument() {
    if (!Document::OnNewDocument())
        return FALSE;
    // The title ends after the first "ist": the window is one of a kind, without a number.
    const QString title = GetTitle();
    const qsizetype at = title.indexOf(QLatin1String("ist"));
    if (at >= 0)
        SetTitle(title.left(at + 3));
    return TRUE;
}
