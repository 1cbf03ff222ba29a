// The splash screen.
#include "shell/ui/SplashWnd.h"

#include "framework/Application.h"
#include "framework/FrameWindow.h"
#include "resources/ResourceIds.h"
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/Pictures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace {
// Starts off, so ShowSplashScreen does nothing until EnableSplashScreen has been called with a
// true value.
BOOL g_bShowSplashWnd = FALSE;
// The splash that is up. Create sets it, and HideSplashScreen clears it before the widget is
// deleted, so null means "none showing" and not "none in memory".
CSplashWnd* g_pSplashWnd = nullptr;

// Hands the program's events to PreTranslateAppMessage while a splash is up.
class SplashFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return CSplashWnd::PreTranslateAppMessage(watched, event) != FALSE;
    }
};
// Installed on the application object by Create and kept while a splash is up. The destructor that
// finds no splash showing takes it out again.
SplashFilter* g_filter = nullptr;
} // namespace

void CSplashWnd::EnableSplashScreen(BOOL enable) {
    g_bShowSplashWnd = enable;
}

BOOL CSplashWnd::IsSplashScreenEnabled() {
    return g_bShowSplashWnd;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
    // A second call while a splash is up leaves that one and its running timer alone.
    if (!g_bShowSplashWnd || g_pSplashWnd)
        return;
    auto* splash = new CSplashWnd;
    if (!splash->Create(parent)) {
        // Create fails only before it sets a parent, the global pointer or the timer, so a plain
        // delete is enough here.
        delete splash;
        return;
    }
    // Paints at once. An update() would wait for the event loop, which may not be running yet
    // during start-up.
    splash->repaint();
}

void CSplashWnd::HideSplashScreen() {
    CSplashWnd* splash = g_pSplashWnd;
    if (!splash)
        return;
    // Cleared first, so that a call to HideSplashScreen caused by hide() or activateWindow() below
    // finds no splash and returns.
    g_pSplashWnd = nullptr;
    splash->m_timer.stop();
    QWidget* owner = splash->parentWidget();
    // Has to be read before hide(), because a hidden window is no longer the active one.
    const bool wasActive = splash->isActiveWindow();
    splash->hide();
    // As an owned window does when it goes, the owner gets the keyboard back.
    if (owner && owner->isVisible() && (wasActive || !QApplication::activeWindow()))
        owner->activateWindow();
    // Not at once: this may run inside one of the splash's own event handlers.
    splash->deleteLater();
    if (Application* app = Application::Current(); app && app->GetMainWnd())
        app->GetMainWnd()->UpdateWindow();
}

CSplashWnd* CSplashWnd::Current() {
    return g_pSplashWnd;
}

BOOL CSplashWnd::PreTranslateAppMessage(QObject* receiver, QEvent* event) {
    // Qt passes native input to the QWindow first and then to the widget under it. Both kinds are
    // taken, so a press is stopped at the window already; events for other objects pass.
    if (!g_pSplashWnd || !receiver || (!receiver->isWidgetType() && !receiver->isWindowType()))
        return FALSE;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut runs; the key press that follows hides the splash.
        event->accept();
        return TRUE;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        HideSplashScreen();
        return TRUE;
    default:
        return FALSE;
    }
}

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd() {
    // With deleteLater this can run after a new splash has come up. The pointer then belongs to
    // the new one, and both it and the filter stay.
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
    if (!g_pSplashWnd && g_filter) {
        QCoreApplication::instance()->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

BOOL CSplashWnd::Create(QWidget* parent) {
    QPixmap picture = LoadBitmapResource(IDB_SPLASH);
    if (picture.isNull() || !QCoreApplication::instance())
        return FALSE;
    {
        // The inner block ends the painter before the picture is copied to m_bitmap, since a
        // pixmap should not be copied while it is being painted on.
        QPainter p(&picture);
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(230, 236, 250));
        const QString version = QStringLiteral("Product Version: ") + ProgramVersionValue("ProductVersion") +
                                QStringLiteral("   Build: ") + ProgramVersionValue("FileVersion");
        p.drawText(QRect(20, 214, picture.width() - 40, 20), Qt::AlignLeft | Qt::AlignTop, version);
        p.drawText(QRect(20, 238, picture.width() - 40, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("       ") + ProgramVersionValue("LegalCopyright"));
    }
    m_bitmap = picture;

    // It never takes the keyboard from the main window.
    setParent(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
    // Centred over the main window when it is up, else on its screen.
    QRect area;
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // For an area centred at (500, 400) and a 300 x 200 splash, the top left corner goes to (350,
    // 300). This needs the fixed size set above. Without a valid area the position is left to the
    // window system.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));

    g_pSplashWnd = this;
    if (!g_filter) {
        g_filter = new SplashFilter;
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
    show();
    // A QBasicTimer repeats until stopped; timerEvent and HideSplashScreen both stop it.
    m_timer.start(kTimeoutMs, this);
    return TRUE;
}

void CSplashWnd::OnTimer(int id) {
    if (id == kTimerId)
        HideSplashScreen();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event) {
    // Qt chooses the real timer id, so it is compared with the timer object and passed on as
    // kTimerId, the number OnTimer tests.
    if (event->timerId() == m_timer.timerId()) {
        m_timer.stop();
        OnTimer(kTimerId);
        return;
    }
    QWidget::timerEvent(event);
}
