// Commands by id along the route active view, document, child frame, main window, application, and the
// update pass that decides their states.
#include "framework/Application.h"
#include "support/PlainWindows.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
QStringList g_log;

// A target whose handlers are set up per test: "c" maps a command, "u+" an update that enables,
// "u-" one that disables.
template <class Base> class Scripted : public Base {
public:
    explicit Scripted(const char* name) : m_name(name) {}
    void Command(int id) {
        this->MapCommand(id, [this, id] { g_log << QStringLiteral("%1:%2").arg(m_name).arg(id); });
    }
    void Update(int id, bool enable, int check = -1, const char* text = nullptr) {
        this->MapUpdate(id, [=](CommandState& s) {
            s.Enable(enable);
            if (check >= 0)
                s.SetCheck(check);
            if (text)
                s.SetText(QString::fromUtf8(text));
        });
    }

private:
    QString m_name;
};

struct RouteFixture {
    Scripted<View> view{"view"};
    Scripted<Document> doc{"doc"};
    Scripted<PlainFrame> frame{"frame"};
    Scripted<Application> app{"app"};
    Scripted<PlainMainWindow> main{"main"};

    RouteFixture() {
        frame.AttachView(&view, &doc, false);
        main.active = &frame;
        app.SetMainWnd(&main);
        g_log.clear();
    }
    ~RouteFixture() {
        app.SetMainWnd(nullptr);
        main.active = nullptr;
        doc.RemoveView(&view);
    }
};
} // namespace

TEST(CommandRouting, RouteOrderIsViewDocumentFrameMainApplication) {
    RouteFixture f;
    const CommandRoute route = f.app.GetCommandRoute();
    ASSERT_EQ(route.size(), 5);
    EXPECT_EQ(route[0], static_cast<CommandTarget*>(&f.view));
    EXPECT_EQ(route[1], static_cast<CommandTarget*>(&f.doc));
    EXPECT_EQ(route[2], static_cast<CommandTarget*>(&f.frame));
    EXPECT_EQ(route[3], static_cast<CommandTarget*>(&f.main));
    EXPECT_EQ(route[4], static_cast<CommandTarget*>(&f.app));

    // Without an active frame the route is the main window and the application.
    f.main.active = nullptr;
    EXPECT_EQ(f.app.GetCommandRoute().size(), 2);
}

TEST(CommandRouting, FirstCommandHandlerOnTheRouteRuns) {
    RouteFixture f;
    f.doc.Command(100);
    f.app.Command(100);
    f.main.Command(101);
    f.app.Command(102);
    EXPECT_TRUE(f.app.ExecuteCommand(100));
    EXPECT_TRUE(f.app.ExecuteCommand(101));
    EXPECT_TRUE(f.app.ExecuteCommand(102));
    EXPECT_FALSE(f.app.ExecuteCommand(103));
    EXPECT_EQ(g_log, QStringList({"doc:100", "main:101", "app:102"}));
}

TEST(CommandRouting, UpdatePassStates) {
    RouteFixture f;
    f.view.Command(200); // handler, no update: enabled
    f.view.Command(201); // handler in the view, update further on: the update decides
    f.main.Update(201, false);
    f.doc.Update(202, true, 1, "Checked one"); // update without any command handler still decides
    f.frame.Update(203, false);
    f.app.Update(203, true); // the first update on the route wins
    const struct {
        int id;
        bool enabled, handled, checkSet;
        const char* text;
    } cases[] = {
        {200, true, true, false, nullptr},      {201, false, true, false, nullptr},
        {202, true, true, true, "Checked one"}, {203, false, true, false, nullptr},
        {204, false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        const CommandState s = f.app.UpdateCommand(c.id);
        EXPECT_EQ(s.IsEnabled(), c.enabled) << c.id;
        EXPECT_EQ(s.IsHandled(), c.handled) << c.id;
        EXPECT_EQ(s.CheckSet(), c.checkSet) << c.id;
        EXPECT_EQ(s.Text(), QString::fromUtf8(c.text ? c.text : "")) << c.id;
    }
    // A disabled command does not run, however it is invoked.
    EXPECT_FALSE(f.app.ExecuteCommand(201));
    EXPECT_TRUE(f.app.ExecuteCommand(200));
    EXPECT_EQ(g_log, QStringList({"view:200"}));
}

TEST(CommandRouting, RangesPassTheirIdAndLaterMappingsWin) {
    struct Target : CommandTarget {
        QList<int> seen;
        Target() {
            MapCommandRange(10, 19, [this](int id) { seen << id; });
            MapCommand(15, [this] { seen << -15; });
            MapUpdateRange(10, 19, [](CommandState& s) { s.Enable(s.m_nID % 2 == 0); });
        }
    } t;
    const CommandRoute route{&t};
    EXPECT_TRUE(CommandRouter::Execute(route, 12));
    EXPECT_FALSE(CommandRouter::Execute(route, 13)); // odd ids are disabled by the range's update
    EXPECT_TRUE(CommandRouter::Execute(route, 14));
    EXPECT_FALSE(CommandRouter::Execute(route, 20));
    EXPECT_EQ(t.seen, QList<int>({12, 14}));
    EXPECT_FALSE(CommandRouter::Update(route, 15).IsEnabled());
    EXPECT_TRUE(t.HasCommand(15));
    t.seen.clear();
    t.OnCmdMsg(15, nullptr);
    EXPECT_EQ(t.seen, QList<int>({-15}));
}

TEST(CommandRouting, NullTargetsAreSkipped) {
    struct Target : CommandTarget {
        int runs = 0;
        Target() {
            MapCommand(7, [this] { ++runs; });
        }
    } t;
    EXPECT_TRUE(CommandRouter::Execute({nullptr, &t, nullptr}, 7));
    EXPECT_EQ(t.runs, 1);
}
