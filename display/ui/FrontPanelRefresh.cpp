// Finding the display window below a front panel and refreshing it: the display view's own refresh
// when it is one, otherwise the window's Refresh Image command on its route.
#include "display/ui/FrontPanelRefresh.h"

#include "display/ui/ScopeDisplayView.h"

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/ui/MdiChildFrame.h"
#include "resources/ResourceIds.h"

#include <QMdiArea>

namespace {
bool IsDisplayWindow(MdiChildFrame* frame) {
    Document* doc = frame && !frame->IsDestroying() ? frame->GetActiveDocument() : nullptr;
    DocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    return tmpl && tmpl->GetDocString(DocTemplate::regFileTypeId) == QLatin1String("QVDisplay.Document");
}
} // namespace

bool RefreshDisplayBelow(FrameWindow* panel) {
    auto* frame = panel ? dynamic_cast<MdiChildFrame*>(panel) : nullptr;
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return false;
    // Bottom first: the windows below the panel come before it.
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (qsizetype i = stack.indexOf(frame) - 1; i >= 0; --i) {
        auto* below = dynamic_cast<MdiChildFrame*>(stack[i]);
        if (!IsDisplayWindow(below))
            continue;
        View* view = below->GetActiveView();
        if (!view)
            return false;
        if (auto* display = dynamic_cast<CScopeDisplayView*>(view)) {
            display->RefreshImage();
            return true;
        }
        const CommandRoute route{view, view->GetDocument(), static_cast<FrameWindow*>(below)};
        return CommandRouter::Execute(route, ID_REFRESH) != FALSE;
    }
    return false;
}
