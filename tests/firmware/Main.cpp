// The firmware tests run with a QApplication: downloads pump events, and the dialogs need widgets.
#define QV_TEST_MAIN
#include "QtTestSupport.h"
