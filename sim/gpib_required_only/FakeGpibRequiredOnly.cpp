// A fake GPIB library that exports only the entry points a program cannot bind without: the optional
// ones (time-out, high speed, remote and local, serial poll, bus commands) are missing.
#define QVSIM_GPIB_REQUIRED_ONLY
#include "sim/gpib/GpibExports.h"
