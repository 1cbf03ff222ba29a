// CKnob: a turning knob of the front panels. Each turn (a drag round its centre, the wheel or the arrow
// keys) raises one Turned event whose value is the number of notches turned, clockwise positive. A press
// alone turns nothing: the knob never jumps to where it was clicked.
#pragma once

#include <QDial>

class CKnob : public QDial {
    Q_OBJECT
public:
    enum { kNotches = 24 };
    explicit CKnob(QWidget* parent = nullptr);

signals:
    void Turned(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double AngleAt(const QPointF& pos) const;
    void TurnBy(int notches);
    void ValueChanged(int value);

    double m_angle = 0;
    int m_shown = 0;
    bool m_turning = false;
};
