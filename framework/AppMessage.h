// Application messages: a message number and two values, posted to one window or delivered to every window
// inside the main window (MainWindow::SendMessageToDescendants). A window that acts on them implements
// AppMessageHandler.
#pragma once

#include <QEvent>

class QObject;

class AppMessageHandler {
public:
    virtual ~AppMessageHandler() = default;
    virtual void OnAppMessage(int message, qintptr wParam, qintptr lParam) = 0;
};

class AppMessageEvent : public QEvent {
public:
    AppMessageEvent(int message, qintptr wParam, qintptr lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    static QEvent::Type EventType();

    int Message() const { return m_message; }
    qintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }

private:
    int m_message;
    qintptr m_wParam, m_lParam;
};

// Queues the message for target; it arrives as an AppMessageEvent once the event loop runs.
void PostAppMessage(QObject* target, int message, qintptr wParam, qintptr lParam);
// Hands an AppMessageEvent to o when o is an AppMessageHandler. True when it was one.
bool DeliverAppMessage(QObject* o, const AppMessageEvent& e);
