// The parts of the window interfaces that follow from the rest.
#include "framework/FrameWindow.h"

#include "framework/View.h"

Document* FrameWindow::GetActiveDocument() const {
    View* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

View* MainWindow::GetActiveView() const {
    FrameWindow* frame = GetActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}
