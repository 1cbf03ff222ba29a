// What the test programs with windows share: a main() that makes the QApplication first (on the offscreen
// platform unless told otherwise, also when the build lists the tests), readable QString failures, and
// a pump for the deletions that windows leave to the event loop.
//
// Include it in exactly one file of a test program, with QV_TEST_MAIN defined there.
#pragma once

#include <QApplication>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Runs the deferred deletions of closed windows, as the event loop would.
inline void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#ifdef QV_TEST_MAIN
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
#endif
