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
    if (!display || display->Documents().isEmpty())
        return FALSE;
    Document* doc = display->Documents().first();
    if (doc->Views().isEmpty())
        return FALSE;
    View* view = doc->Views().first();
    FrameWindow* frame = view->GetParentFrame();
    if (frame && frame->GetActiveView())
        view = frame->GetActiveView();
    return CommandRouter::Execute({view, doc, frame}, ID_REFRESH);
}
