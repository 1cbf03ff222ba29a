// The diagnostic tool's stand-in: tracing stays off until the tool's marker exists, then the clients
// started from that moment record into the tool's recorder; the recorder's own answers (tracing off,
// refused labels) reach the client.
#include "comm/TraceTool.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class TraceToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A marker of this process's own, so that no other test run sees it or is seen.
        TraceTool::SetMarkerName(
            QStringLiteral("Quorvex trace test %1").arg(QCoreApplication::applicationPid()));
        TraceTool::Withdraw();
        CTraceClient::SetComponentFactory(TraceTool::DiagnosticToolFactory());
        TraceRecorder::Tool().Clear();
    }
    void TearDown() override {
        TraceTool::Withdraw();
        TraceTool::SetMarkerName(QString::fromLatin1(TraceTool::MARKER));
        TraceRecorder::Tool().SetTracingOn(true);
    }
};

TEST_F(TraceToolTest, TracingFollowsTheToolsMarker) {
    const int made = TraceRecorder::Tool().ComponentsMade();
    EXPECT_FALSE(TraceTool::Announced());
    CTraceClient before;
    {
        CTraceScope scope(&before, "CDevice::Identify", this);
        EXPECT_FALSE(before.LogMessage("CDevice::Identify:Check*IDN?", this));
    }
    EXPECT_FALSE(before.IsEnabled());
    EXPECT_EQ(TraceRecorder::Tool().ComponentsMade(), made);

    ASSERT_TRUE(TraceTool::Announce());
    EXPECT_TRUE(TraceTool::Announced());
    // A client that started before the tool does not notice it; one started now does.
    EXPECT_FALSE(before.IsEnabled());
    CTraceClient after;
    {
        CTraceScope scope(&after, "CDevice::Identify", this);
        EXPECT_TRUE(after.LogMessage("CDevice::Identify:Check*IDN?", this));
    }
    EXPECT_TRUE(after.IsEnabled());
    EXPECT_EQ(TraceRecorder::Tool().Labels(),
              (QStringList{"CDevice::Identify", "CDevice::Identify:Check*IDN?", "CDevice::Identify"}));
    const QList<TraceEvent> events = TraceRecorder::Tool().Events();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].kind, TRACE_EVENT_ENTER);
    EXPECT_EQ(events[1].kind, TRACE_EVENT_MESSAGE);
    EXPECT_EQ(events[2].kind, TRACE_EVENT_EXIT);
    EXPECT_EQ(events[0].context, reinterpret_cast<quintptr>(this));

    TraceTool::Withdraw();
    EXPECT_FALSE(CTraceClient().IsEnabled());
}

TEST_F(TraceToolTest, TracingOffAndRefusedLabels) {
    TraceRecorder recorder;
    CTraceClient::SetComponentFactory(recorder.Factory());
    recorder.SetTracingOn(false);
    {
        CTraceClient client;
        CTraceScope scope(&client, "CScopeDevice::GetHardcopy", this);
        EXPECT_FALSE(client.IsEnabled());
    }
    // Asked once, released at once, never called again.
    EXPECT_EQ(recorder.ComponentsMade(), 1);
    EXPECT_EQ(recorder.ComponentsReleased(), 1);
    EXPECT_TRUE(recorder.Registered().isEmpty());

    recorder.SetTracingOn(true);
    recorder.RefuseLabel("refused");
    {
        CTraceClient client;
        CTraceScope refused(&client, "refused", this);
        CTraceScope twice(&client, "CScopeDevice::GetHardcopy", this);
        CTraceScope again(&client, "CScopeDevice::GetHardcopy", this);
    }
    // A refused label is entered and left with id -1; an accepted one is registered once.
    EXPECT_EQ(recorder.Registered(), (QStringList{"refused", "CScopeDevice::GetHardcopy"}));
    QList<int> ids;
    for (const TraceEvent& e : recorder.Events())
        ids << e.id;
    EXPECT_EQ(ids, (QList<int>{-1, 1, 1, 1, 1, -1}));
    CTraceClient::SetComponentFactory(TraceTool::DiagnosticToolFactory());
}

} // namespace
