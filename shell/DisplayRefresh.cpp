// The refresh of the first display window, found through the display kind's template.
#include "shell/DisplayRefresh.h"

#include "framework/CommandTarget.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"

BOOL RefreshFirstDisplayWindow() {
    DocTemplate* display = theApp.FindTemplate(IDR_DISPLAY);
    if (!display)
        return FALSE;
    // The display windows are the ones titled "Display..." (Save As keeps that title).
    for (Document* doc : display->Documents())
        for (FrameWindow* frame : doc->Frames()) {
            if (!frame->GetWindowTitle().toLower().startsWith(QLatin1String("display")))
                continue;
            View* view = frame->GetActiveView();
            if (!view && !doc->Views().isEmpty())
                view = doc->Views().first();
            return CommandRouter::Execute({view, doc, frame}, ID_REFRESH);
        }
    return FALSE;
}
