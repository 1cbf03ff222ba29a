// The display windows' auto-refresh flags, kept by the shell, whose commands set them.
#include "shell/DisplayFlags.h"

BOOL g_bDisplayAutoRefresh = FALSE;
BOOL g_bAutoRefreshSuspended = FALSE;
