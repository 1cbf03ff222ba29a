// A drag without a mouse: Run plays a script instead of the window system's drag, and the buttons the
// drag reports are the ones the script holds. The script gets the dragged data and answers the action
// the drop took.
//
//   ScriptedDrag drag;
//   drag.script = [&](QMimeData* data) { drag.buttons = Qt::LeftButton; ...; return Qt::CopyAction; };
#pragma once

#include "framework/DragRunner.h"

#include <functional>
#include <memory>

class ScriptedDrag : public DragRunner {
public:
    ScriptedDrag() { Install(this); }
    ~ScriptedDrag() override { Install(nullptr); }

    Qt::DropAction Run(QObject*, QMimeData* data, Qt::DropActions actions, Qt::DropAction) override {
        ++runs;
        offered = actions;
        buttons = Qt::LeftButton;
        escape = false;
        std::unique_ptr<QMimeData> owned(data); // the drag owns its data, and drops it at the end
        const Qt::DropAction done = script ? script(data) : Qt::IgnoreAction;
        buttons = Qt::NoButton;
        return done;
    }
    Qt::MouseButtons Buttons() override { return buttons; }
    bool EscapePressed() override { return escape; }

    std::function<Qt::DropAction(QMimeData*)> script;
    Qt::MouseButtons buttons = Qt::NoButton;
    bool escape = false;
    int runs = 0;
    Qt::DropActions offered;
};
