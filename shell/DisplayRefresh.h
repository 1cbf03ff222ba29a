// Making the display window show the instrument's screen again after a window changed the instrument's
// state (a panel or a trace sent), without knowing the display window's classes.
#pragma once

#include "framework/Types.h"

// Runs Refresh Image (ID_REFRESH) on the command route of the first open display window (the first
// frame of the display kind whose title begins "display"): its active view, its document and its frame. FALSE
// when no display window is open or none took the command.
BOOL RefreshFirstDisplayWindow();
