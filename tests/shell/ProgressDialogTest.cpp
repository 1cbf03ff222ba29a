// The progress window: the owner's input while it shows, positions, the cancel flag, and the Qt window
// (not a child of the window it disables, Escape only asks to stop, events pumped on each update).
#include "shell/ProgressDialog.h"
#include "shell/ui/QtProgressWindow.h"

#include "FakeProgressHost.h"

#include "QtTestSupport.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Any non-null parent will do for the fake host.
QWidget* AnyParent() {
    // No widget lies at this address. The pointer may be compared with null but never followed, so
    // it must not be used with QtProgressHost.
    return reinterpret_cast<QWidget*>(static_cast<quintptr>(0x1000));
}
} // namespace

// The fake host is declared before the dialog and so outlives it, which lets the test read the
// owner's state after the dialog has been destroyed.
TEST(ProgressDialog, DisablesAnEnabledOwnerWhileItShows) {
    FakeHost host;
    {
        // The arguments after the caption are the range 0 to 50, the step 5 and the flag that
        // hides the Cancel button.
        CProgressDialog progress(AnyParent(), "Reading", 0, 50, 5, TRUE);
        EXPECT_TRUE(progress.IsWindow());
        EXPECT_FALSE(host.ownerEnabled);
        EXPECT_EQ(host.caption, "Reading");
        EXPECT_EQ(host.range, qMakePair(0, 50));
        EXPECT_EQ(host.pos, 0);
        EXPECT_TRUE(host.cancelHidden);
        progress.SetText("file 1");
        EXPECT_EQ(host.text, "file 1");
    }
    EXPECT_EQ(host.open, 0);
    EXPECT_TRUE(host.ownerEnabled);

    // An owner that was already disabled stays so.
    host.ownerEnabled = false;
    {
        CProgressDialog progress(AnyParent(), "Reading");
        EXPECT_TRUE(progress.DestroyWindow());
        // The second call finds no window and says so. The destructor then runs after a window
        // already closed by hand, and the owner must still be disabled.
        EXPECT_FALSE(progress.DestroyWindow());
    }
    EXPECT_FALSE(host.ownerEnabled);

    // A window that cannot be made gives the owner back at once.
    host.ownerEnabled = true;
    // The dialog object outlives the failed creation, so the owner has to be enabled again right
    // then and not in the destructor.
    host.failCreate = true;
    CProgressDialog failed(AnyParent(), "Reading");
    EXPECT_FALSE(failed.IsWindow());
    EXPECT_TRUE(host.ownerEnabled);
}

TEST(ProgressDialog, WithoutAWindowTheOperationRunsBlind) {
    FakeHost host;
    CProgressDialog noParent(nullptr, "Reading");
    EXPECT_FALSE(noParent.IsWindow());
    EXPECT_EQ(host.open, 0);
    EXPECT_TRUE(host.ownerEnabled);
    // Without a window each position call returns -1, which cannot be taken for a previous
    // position in the default range. Callers can therefore leave out any check of their own.
    EXPECT_EQ(noParent.SetPos(10), -1);
    EXPECT_EQ(noParent.OffsetPos(1), -1);
    EXPECT_EQ(noParent.StepIt(), -1);
    EXPECT_EQ(noParent.SetStep(3), -1);
    noParent.SetText("nowhere");
    EXPECT_FALSE(noParent.CheckCancelled());
    CProgressDialog later(nullptr, "Reading", 0, 100, 1, FALSE, FALSE);
    EXPECT_FALSE(later.Create(nullptr));
}

TEST(ProgressDialog, PositionsAnswerThePreviousOneAndStayInRange) {
    FakeHost host;
    CProgressDialog progress(AnyParent(), "Flashing", 10, 20, 4);
    const struct {
        // p stands for SetPos, o for OffsetPos and s for StepIt, which ignores arg.
        char op;
        int arg, previous, now;
    } steps[] = {
        {'p', 15, 10, 15}, {'o', 3, 15, 18},  {'s', 0, 18, 10}, // 18 + 4 runs past 20: the bar starts over
        {'s', 0, 10, 14},  {'p', 99, 14, 20}, {'p', -5, 20, 10}, {'o', -100, 10, 10},
    };
    // The range is 10 to 20 and the step 4. SetPos and OffsetPos stop at the ends, so 99 becomes
    // 20 and -5 becomes 10, while StepIt goes back to the start: 18 + 4 = 22 gives 10. The answer
    // is the position before the call.
    for (const auto& s : steps) {
        const int previous = s.op == 'p'   ? progress.SetPos(s.arg)
                             : s.op == 'o' ? progress.OffsetPos(s.arg)
                                           : progress.StepIt();
        EXPECT_EQ(previous, s.previous) << s.op << s.arg;
        EXPECT_EQ(host.pos, s.now) << s.op << s.arg;
    }
    EXPECT_EQ(progress.SetStep(2), 4);
    progress.SetRange(0, 1000);
    EXPECT_EQ(host.range, qMakePair(0, 1000));
}

TEST(ProgressDialog, CancelIsReportedOnceToTheFirstPoll) {
    FakeHost host;
    CProgressDialog progress(AnyParent(), "Reading");
    ASSERT_TRUE(host.events);
    host.events->OnCancel();
    // Two requests before a poll count as one: the first CheckCancelled reports and clears them,
    // and the second finds nothing.
    host.events->OnCancel();
    EXPECT_TRUE(progress.CheckCancelled());
    EXPECT_FALSE(progress.CheckCancelled());
}

class QtProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgressWindowHost::Install(&host);
        owner.resize(400, 300);
        owner.show();
    }
    // The host is a member of this fixture, so it is taken out of use before it is destroyed.
    void TearDown() override { ProgressWindowHost::Install(nullptr); }
    static QDialog* ProgressWindowOnScreen() {
        // The progress window is not a child of the owner, so it has to be looked for among all
        // top-level windows and is known by its bar, the object named "1029".
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->findChild<QProgressBar*>("1029"))
                return qobject_cast<QDialog*>(w);
        }
        return nullptr;
    }
    // Sends the key straight to the widget, so the result does not depend on which window is
    // active or has the focus.
    static void Key(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    QtProgressHost host;
    QMainWindow owner;
};

TEST_F(QtProgressTest, TheOwnerIsDisabledAndTheWindowStaysUsable) {
    auto* child = new QLabel("inside", &owner);
    {
        // The parent passed in is a label inside the main window, yet it is the whole main window
        // that gets disabled.
        CProgressDialog progress(child, "Transfer", 0, 100, 1);
        QDialog* window = ProgressWindowOnScreen();
        ASSERT_TRUE(window);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_NE(window->parentWidget(), &owner);
        EXPECT_EQ(window->windowTitle(), "Transfer");
        progress.SetText("Copying a.trc");
        EXPECT_EQ(window->findChild<QLabel*>("1031")->text(), "Copying a.trc");
        // a text longer than the window was made for: the window grows to show all of it
        progress.SetText(
            "52,428,800 bytes will be transfered from the scope.\nPlease be patient ! And more.");
        QCoreApplication::processEvents();
        auto* label = window->findChild<QLabel*>("1031");
        // Checked against the label's own size hint, so the test holds for whatever font is in
        // use.
        EXPECT_GE(label->width(), label->sizeHint().width());
        progress.SetPos(40);
        EXPECT_EQ(window->findChild<QProgressBar*>("1029")->value(), 40);

        // Escape and the close box only ask to stop; Enter does nothing.
        Key(window, Qt::Key_Return);
        EXPECT_FALSE(progress.CheckCancelled());
        Key(window, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        // Each poll uses up one request, so Escape, the close box and the button are shown
        // separately to ask for a stop. The last poll, with nothing new, is false.
        EXPECT_TRUE(progress.CheckCancelled());
        window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(progress.CheckCancelled());
        window->findChild<QPushButton*>("2")->click();
        EXPECT_TRUE(progress.CheckCancelled());
        EXPECT_FALSE(progress.CheckCancelled());
    }
    EXPECT_EQ(ProgressWindowOnScreen(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(QtProgressTest, HiddenCancelStillListensToEscape) {
    CProgressDialog progress(&owner, "Transfer", 0, 100, 1, TRUE);
    QDialog* window = ProgressWindowOnScreen();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->findChild<QPushButton*>("2")->isVisible());
    // Hiding the button removes only the button; the request still arrives through the keyboard.
    Key(window, Qt::Key_Escape);
    EXPECT_TRUE(progress.CheckCancelled());
}

TEST_F(QtProgressTest, PositionUpdatesLetWaitingEventsRun) {
    CProgressDialog progress(&owner, "Transfer");
    bool ran = false;
    // A zero timer fires only when events are processed. The test never does that itself, so ran
    // can become true only through SetPos.
    QTimer::singleShot(0, [&] { ran = true; });
    progress.SetPos(1);
    EXPECT_TRUE(ran);
}
