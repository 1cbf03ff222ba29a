// The system's requests to end the program (kill's SIGTERM, Ctrl+C's SIGINT, the desktop's logout)
// close the main window as File > Exit does, so that what closing saves (the window's placement, the
// device list) is saved, and a document may still ask about its changes.
//
// The signal handler only writes one byte to a socket pair (all it may safely do); the event loop
// reads it and runs the Exit command. A second signal that arrives while that close is still running
// (a question on screen, say) ends the program at once, as the signal's default does, so that a user
// can always stop it.
//
//   QuitSignals quitSignals(app);   // between InitInstance and Run
//   return app.Run();
#pragma once

#include <QObject>

class Application;
class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Takes SIGTERM and SIGINT over while it lives (one object at a time); the handlers found before
    // come back when it goes.
    explicit QuitSignals(Application& app, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the socket pair or the handlers could not be set up (the signals then act as before).
    bool IsActive() const { return m_notifier != nullptr; }

private:
    void OnSignal();

    Application& m_app;
    QSocketNotifier* m_notifier = nullptr;
};
