// The main window the program starts on until its full main frame is built: the MDI area, the title and
// the status-bar pane that names the active instrument.
#pragma once

#include "framework/ui/MdiMainWindow.h"

class StartMainWindow : public MdiMainWindow {
    Q_OBJECT
public:
    StartMainWindow() = default;

protected:
    BOOL OnCreate() override;
};
