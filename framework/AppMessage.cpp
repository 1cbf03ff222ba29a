// Posting and delivering application messages.
#include "framework/AppMessage.h"

#include <QCoreApplication>

// Carries numbered messages through Qt's event queue under one event type, registered on first use
// and kept in a static.
QEvent::Type AppMessageEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostAppMessage(QObject* target, int message, qintptr wParam, qintptr lParam) {
    // The queue takes ownership of the event and deletes it after delivery.
    if (target)
        QCoreApplication::postEvent(target, new AppMessageEvent(message, wParam, lParam));
}

bool DeliverAppMessage(QObject* o, const AppMessageEvent& e) {
    auto* handler = dynamic_cast<AppMessageHandler*>(o);
    if (!handler)
        return false;
    handler->OnAppMessage(e.Message(), e.WParam(), e.LParam());
    return true;
}
