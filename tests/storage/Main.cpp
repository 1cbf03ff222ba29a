// The storage tests run with a QApplication: the format questions are also shown as the real dialog.
#define QV_TEST_MAIN
#include "QtTestSupport.h"
