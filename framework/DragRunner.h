// Drags that leave a window, as a service: the program's runs the window system's drag, tests run a
// scripted one that delivers data requests and drop events without a mouse.
//
//   Qt::DropAction done = DragRunner::Instance().Run(listWidget, data, Qt::MoveAction | Qt::CopyAction,
//                                                    Qt::MoveAction);
#pragma once

#include "framework/Service.h"

#include <QMimeData>
#include <Qt>

class QObject;

class DragRunner : public Service<DragRunner> {
public:
    // Drags data (which the drag owns from then on) from source until it is dropped or cancelled; the
    // action the drop target took, Qt::IgnoreAction when none did.
    virtual Qt::DropAction Run(QObject* source, QMimeData* data, Qt::DropActions actions,
                               Qt::DropAction defaultAction) = 0;
    // While a drag runs: the mouse buttons held down, and whether Escape ended it.
    virtual Qt::MouseButtons Buttons() = 0;
    virtual bool EscapePressed() = 0;

    // Without a window system nothing can be dragged: the data goes and nothing is dropped.
    static DragRunner& Fallback();
};
