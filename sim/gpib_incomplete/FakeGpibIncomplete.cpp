// A fake GPIB library that lacks one of the required entry points (WaitSRQ), so binding it fails.
#define QVSIM_GPIB_WITHOUT_WAITSRQ
#include "sim/gpib/GpibExports.h"
