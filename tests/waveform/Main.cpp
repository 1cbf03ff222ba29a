// The waveform tests run with a QApplication.
#define QV_TEST_MAIN
#include "QtTestSupport.h"
