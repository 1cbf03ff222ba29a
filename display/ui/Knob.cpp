// The front panels' knob.
#include "display/ui/Knob.h"

#include <QMouseEvent>
#include <QtMath>

namespace {
// Turns drags, wheel steps and keys into signed notch counts of 360 / 24 = 15 degrees. Drags go
// through TurnBy, other value changes through ValueChanged, and m_shown keeps the last value seen
// by either.
constexpr double kNotchDegrees = 360.0 / CKnob::kNotches;
}

CKnob::CKnob(QWidget* parent) : QDial(parent) {
    setRange(0, kNotches - 1);
    setWrapping(true);
    setNotchesVisible(true);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QDial::valueChanged, this, &CKnob::ValueChanged);
}

double CKnob::AngleAt(const QPointF& pos) const {
    const QPointF d = pos - QPointF(width() / 2.0, height() / 2.0);
    return qRadiansToDegrees(std::atan2(d.y(), d.x())); // clockwise on the screen grows
}

void CKnob::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_angle = AngleAt(event->position());
    setSliderDown(true);
    event->accept();
}

void CKnob::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Brought into -180 to 180, so crossing the left side stays a small turn: from 170 to -170 is
    // -340, which becomes 20.
    double diff = AngleAt(event->position()) - m_angle;
    while (diff > 180)
        diff -= 360;
    while (diff <= -180)
        diff += 360;
    const int notches = int(diff / kNotchDegrees);
    if (notches != 0) {
        // Moves on by whole notches only; of 20 degrees, 5 remain for the next move.
        m_angle += notches * kNotchDegrees;
        TurnBy(notches);
    }
    event->accept();
}

void CKnob::mouseReleaseEvent(QMouseEvent* event) {
    setSliderDown(false);
    event->accept();
}

void CKnob::TurnBy(int notches) {
    m_turning = true;
    // The double modulo keeps the result in 0 to 23: 1 - 3 gives 22. m_turning stops ValueChanged
    // from emitting the turn a second time.
    setValue(((value() + notches) % kNotches + kNotches) % kNotches);
    m_shown = value();
    m_turning = false;
    emit Turned(notches);
}

void CKnob::ValueChanged(int value) {
    if (m_turning)
        return;
    // The wheel and the keys step the dial; the shorter way round is the turn.
    int notches = value - m_shown;
    // From 23 to 0 the difference is -23, which becomes +1.
    if (notches > kNotches / 2)
        notches -= kNotches;
    else if (notches < -kNotches / 2)
        notches += kNotches;
    m_shown = value;
    if (notches != 0)
        emit Turned(notches);
}
