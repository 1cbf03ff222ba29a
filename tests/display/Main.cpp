// The display tests run with a QApplication (the window tests need one).
#define QV_TEST_MAIN
#include "QtTestSupport.h"
