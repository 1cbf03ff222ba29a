// CSplashWnd: the splash screen shown over the main window while the program starts. It shows the splash
// picture with the program's version and copyright, and goes after 3.5 seconds or at the first key or
// mouse-button press anywhere in the program, which it takes for itself (the press does nothing else).
#pragma once

#include "framework/Types.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    enum { kTimerId = 1, kTimeoutMs = 3500 };

    // Whether ShowSplashScreen shows anything (the start-up passes the command line's choice).
    static void EnableSplashScreen(BOOL enable);
    static BOOL IsSplashScreenEnabled();
    // Shows the splash over parent, when enabled and none is showing.
    static void ShowSplashScreen(QWidget* parent);
    // Removes the splash (when there is one) and repaints the main window.
    static void HideSplashScreen();
    // The splash that is up now, or null.
    static CSplashWnd* Current();
    // While a splash is up: a key press or a mouse-button press hides it and is consumed (TRUE); other
    // events pass (FALSE).
    static BOOL PreTranslateAppMessage(QObject* receiver, QEvent* event);

    // The picture with the version lines drawn into it.
    const QPixmap& Picture() const { return m_bitmap; }
    // The timer's tick (timer 1 hides the splash).
    void OnTimer(int id);

    ~CSplashWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd();
    BOOL Create(QWidget* parent);

    QPixmap m_bitmap;
    QBasicTimer m_timer;
};
