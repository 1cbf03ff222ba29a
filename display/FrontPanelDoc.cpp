// The front-panel documents.
#include "display/FrontPanelDoc.h"

#include "shell/QuorvexApp.h"

// Puts a front panel's document in its starting state: building it can return the active
// instrument to local control, and OnNewDocument, once the base class succeeds, trims the title.
QString CutFrontPanelTitle(const QString& title) {
    const qsizetype at = title.indexOf(QLatin1String("trol"));
    return at >= 1 ? title.left(at + 4) : title;
}

CFrontPanelDoc::CFrontPanelDoc(bool goLocal) {
    if (goLocal) {
        CDevice* device = theApp.GetActiveDevice();
        device->Local();
        device->LocalAll();
    }
}

BOOL CFrontPanelDoc::OnNewDocument() {
    if (!Document::OnNewDocument())
        return FALSE;
    const QString cut = CutFrontPanelTitle(GetTitle());
    if (cut != GetTitle())
        SetTitle(cut);
    return TRUE;
}
