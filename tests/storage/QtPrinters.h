// How test failures show Qt texts. Every test file of this folder includes it, so that all of them
// print QString and QByteArray the same way (the printers are templates each file instantiates).
#pragma once

#include "QtTestSupport.h"

#include <QByteArray>

#include <ostream>

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
