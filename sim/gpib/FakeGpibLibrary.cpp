// The fake GPIB library with every entry point: the simulated bus the tests and the demo use.
#include "sim/gpib/GpibExports.h"
