// The program-wide flags of the display windows' auto-refresh. They live in the shell, whose commands set
// them; the display windows (to the shell's right) read them.
#pragma once

#include "framework/Types.h"

// The display windows refresh on their timer only while this is set; a display view's focus sets it,
// and whatever starts other instrument work clears it first.
extern BOOL g_bDisplayAutoRefresh;
// Raised while a New command opens a window, so that the new window's focus does not start an
// auto-refresh again.
extern BOOL g_bAutoRefreshSuspended;
