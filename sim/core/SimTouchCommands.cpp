// The simulated instrument's touch screen: "$$SY_XY <event>,<x>,<y>" with the event LBUTTONDOWN,
// LBUTTONUP or LBUTTONDBLCLKE and the position as fractions of the screen's width and height, written
// with a '.' decimal point. A press moves the cross the screen shows; anything else (another event, a
// position outside 0 ... 1, numbers with a decimal comma, which split into more fields) is a command
// error.
#include "sim/core/SimHardcopy.h"
#include "sim/core/SimInstrument.h"

namespace {
bool TakeFraction(const QByteArray& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok); // C locale: '.' only
    return ok && *value >= 0.0 && *value <= 1.0;
}
} // namespace

void RegisterTouchCommands(SimDispatcher& d) {
    d.Add({"$$SY_XY"}, [](SimCommand& c) {
        SimHardcopy& hc = c.state.hardcopy;
        const QList<QByteArray> fields = c.arguments.split(',');
        double x = 0, y = 0;
        const QByteArray event = fields.value(0).trimmed().toUpper();
        if (fields.size() != 3 || !TakeFraction(fields[1], &x) || !TakeFraction(fields[2], &y) ||
            (event != "LBUTTONDOWN" && event != "LBUTTONUP" && event != "LBUTTONDBLCLKE")) {
            ++c.state.commandErrors;
            return;
        }
        hc.lastTouch = c.arguments;
        ++hc.touches;
        if (event != "LBUTTONUP") {
            hc.touchX = x;
            hc.touchY = y;
        }
    });
}
