// The display windows' auto-refresh flags.
#include "display/DisplayFlags.h"

BOOL g_bDisplayAutoRefresh = FALSE;
BOOL g_bAutoRefreshSuspended = FALSE;
