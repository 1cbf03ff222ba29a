// The start-up main window.
#include "shell/ui/StartMainWindow.h"

#include "resources/ResourceIds.h"
#include "resources/Strings.h"

BOOL StartMainWindow::OnCreate() {
    AddStatusPane(ID_INDICATOR_DEVICE, 170, LoadResString(ID_INDICATOR_DEVICE));
    // The window the program shows on a first start, normal at the top left.
    setGeometry(0, 0, 1128, 774);
    show();
    return TRUE;
}
