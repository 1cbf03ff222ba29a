// The waveform tests run with a QApplication: the trace list window and its dialogs are real widgets.
#define QV_TEST_MAIN
#include "QtTestSupport.h"
