// Idle time: calls a function once after each burst of events of the program's main event loop, once
// nothing more is waiting.
//
// The hook watches the application's events; when the loop is about to wait and something happened since
// the last idle call, it arms a zero-time timer, so the idle work runs from the loop like any timer and
// never inside the dispatcher's own notification; when more events arrived by the time it fires, the
// burst is not over and the timer is armed again at the next wait. Paints, layout and other bookkeeping
// events do not count as happenings (idle work causes those itself, and would otherwise call itself again
// forever), and nested loops of modal dialogs get no idle time.
#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

class IdleHook : public QObject {
public:
    // Needs the application object (QCoreApplication) to exist.
    explicit IdleHook(std::function<void()> onIdle);
    ~IdleHook() override;

    // Counts as a happening: the next wait brings an idle call.
    void Poke() { m_pending = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void AboutToBlock();

    std::function<void()> m_onIdle;
    QBasicTimer m_timer;
    bool m_pending = true;
    bool m_running = false;
    int m_deferred = 0;
};
