// The waveform tests run with a QApplication: the conversion's dialogs and commands need widgets.
#define QV_TEST_MAIN
#include "QtTestSupport.h"
