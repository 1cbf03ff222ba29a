// The few Windows-style names the whole program shares: BOOL results, TRUE and FALSE.
// Functions return BOOL or int as the rest of the code expects; nothing of ours throws.
#pragma once

#include <cstdint>

#ifndef _WIN32
using BOOL = int;
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
