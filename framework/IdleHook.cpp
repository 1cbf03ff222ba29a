// Finding the idle moments of the event loop.
#include "framework/IdleHook.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

namespace {
// Events that the program's own idle work (or the window system's housekeeping) makes; they are no reason
// for another idle call.
bool IsHousekeeping(QEvent::Type t) {
    switch (t) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::ActionChanged:
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::DeferredDelete:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::PlatformSurface:
    case QEvent::Expose:
    case QEvent::DynamicPropertyChange:
    case QEvent::ModifiedChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::EnabledChange:
    case QEvent::ZOrderChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ParentAboutToChange:
        return true;
    default:
        return false;
    }
}
} // namespace

IdleHook::IdleHook(std::function<void()> onIdle) : m_onIdle(std::move(onIdle)) {
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleHook::AboutToBlock);
}

IdleHook::~IdleHook() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this && !m_running && !IsHousekeeping(event->type()))
        m_pending = true;
    return false;
}

void IdleHook::AboutToBlock() {
    // Only the main loop: a modal dialog's loop runs one level deeper.
    if (m_pending && !m_timer.isActive() && thread()->loopLevel() <= 1) {
        m_pending = false;
        m_timer.start(0, this);
    }
}

void IdleHook::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId())
        return;
    m_timer.stop();
    // Events that came in the same round as the timer mean the burst is not over: wait for the next
    // round, but not for ever, so that a fast timer elsewhere cannot starve the idle work.
    if (m_pending && ++m_deferred < 3)
        return;
    m_deferred = 0;
    m_pending = false;
    m_running = true;
    m_onIdle();
    m_running = false;
}
