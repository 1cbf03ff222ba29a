// Idle time: one call after each burst of events, none for the idle work's own paints, none inside a
// modal loop, and the application's idle period of counted calls.
#include "framework/IdleHook.h"
#include "framework/Application.h"
#include "support/PlainWindows.h"

#include "QtTestSupport.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(IdleHook, OneCallPerBurstAndNoneForItsOwnPaints) {
    int calls = 0;
    QLabel label;
    label.show();
    // The idle work repaints, as the status pane and the toolbars do; that must not bring more idle calls.
    IdleHook hook([&] {
        ++calls;
        label.setText(QString::number(calls));
        label.repaint();
        label.update();
    });
    QObject target;
    int before = -1, afterBurst = -1, afterQuiet = -1;
    QEventLoop loop;
    QTimer::singleShot(10, [&] { before = calls; });
    QTimer::singleShot(60, [&] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    });
    QTimer::singleShot(110, [&] { afterBurst = calls; });
    QTimer::singleShot(160, [&] { afterQuiet = calls; });
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(before, 1);
    // One call for the first timer, one for the burst (its timer and the three events together), one for
    // the timer that looked, and none for the repaints in between.
    EXPECT_EQ(afterBurst - before, 2);
    EXPECT_EQ(afterQuiet - afterBurst, 1);
}

TEST(IdleHook, NoIdleTimeInsideAModalLoop) {
    int calls = 0;
    IdleHook hook([&] { ++calls; });
    int before = -1, inside = -1;
    QEventLoop loop;
    QTimer::singleShot(10, [&] {
        before = calls;
        QEventLoop modal;
        QObject target;
        QTimer::singleShot(5, [&] { QCoreApplication::postEvent(&target, new QEvent(QEvent::User)); });
        QTimer::singleShot(30, &modal, &QEventLoop::quit);
        modal.exec();
        inside = calls - before;
    });
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(inside, 0);
    EXPECT_GT(calls, before); // the main loop's idle time came back after the modal loop ended
}

TEST(Application, IdlePeriodCallsUntilOnIdleSaysDone) {
    struct CountingApp : Application {
        QList<long> counts;
        BOOL OnIdle(long count) override {
            counts << count;
            const BOOL base = Application::OnIdle(count);
            return count < 5 ? TRUE : base;
        }
    } app;
    PlainMainWindow main;
    app.RunIdle();
    EXPECT_EQ(app.counts, QList<long>({0, 1, 2, 3, 4, 5}));
    // The framework's count-0 work: the toolbars' update pass.
    EXPECT_EQ(main.idleUpdates, 1);
    EXPECT_FALSE(app.Application::OnIdle(1));
    EXPECT_TRUE(app.Application::OnIdle(0));
}
