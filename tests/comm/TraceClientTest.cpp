// The trace client: silent without the diagnostic tool, and the label and event rules with a recording
// component standing in for it.
#include "comm/TraceClient.h"

#include <gtest/gtest.h>

namespace {

// Replaces the diagnostic tool with a component that writes whatever the trace client does into a
// log. The fixture owns the log and installs a factory; the client obtains its component from that
// factory, and the tests then compare labels, events and lifetimes. The factory must be in place
// before a client is used.
struct Log {
    QStringList registered;
    QList<QPair<int, int>> events; // (id, kind)
    int made = 0;
    int released = 0;
};

class RecordingComponent : public TraceComponent {
public:
    RecordingComponent(Log& log, bool on) : m_log(log), m_on(on) { ++m_log.made; }
    ~RecordingComponent() override { ++m_log.released; }
    // Ids are 1, 2, 3 in order of registration, as the label is added before the size is taken. A
    // refused label gets -1 while the call itself still succeeds.
    TraceResult RegisterLabel(const QString& label, int* id) override {
        m_log.registered << label;
        *id = label.contains("refused") ? -1 : static_cast<int>(m_log.registered.size());
        return TRACE_OK;
    }
    TraceResult LogEvent(int id, quintptr, int kind, int value) override {
        m_log.events.append({id, kind});
        return value == 0 ? TRACE_OK : TRACE_E_DISABLED;
    }
    TraceResult IsTracingEnabled(bool* enabled) override {
        *enabled = m_on;
        return TRACE_OK;
    }

private:
    // A reference, so that the counts can still be read after the component is gone; the log must
    // outlive it.
    Log& m_log;
    bool m_on;
};

class TraceClientTest : public ::testing::Test {
protected:
    void Install(bool present, bool on) {
        CTraceClient::SetComponentFactory([this, present, on]() -> std::unique_ptr<TraceComponent> {
            if (!present)
                return nullptr;
            return std::make_unique<RecordingComponent>(log, on);
        });
    }
    // The factory points to this fixture, so it must not stay installed after the test.
    void TearDown() override { CTraceClient::SetComponentFactory(nullptr); }
    Log log;
};

TEST_F(TraceClientTest, WithoutTheToolNothingIsMadeOrCalled) {
    for (bool present : {false, true}) {
        Install(present, false);
        CTraceClient client;
        // Repeated so that a client which asked the factory again for each call would raise the
        // count of components made.
        for (int i = 0; i < 3; ++i) {
            CTraceScope scope(&client, "CDevice::Identify", this);
            EXPECT_FALSE(client.LogMessage("CDevice::Identify:Step", this));
        }
        int id = 0;
        EXPECT_EQ(client.RegisterName("x", &id), TRACE_E_DISABLED);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(client.GetNameId("x"), -1);
    }
    // Present but off: made once, released at once, never called again.
    EXPECT_EQ(log.made, 1);
    EXPECT_EQ(log.released, 1);
    EXPECT_TRUE(log.registered.isEmpty());
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(TraceClientTest, RegionsAndMessagesWhenTracingIsOn) {
    Install(true, true);
    {
        CTraceClient client;
        {
            // Two regions with one label share id 1, and the label is registered only once.
            CTraceScope outer(&client, "CDevice::Identify", this);
            CTraceScope inner(&client, "CDevice::Identify", this);
            EXPECT_TRUE(client.LogMessage("CDevice::Identify:Step", this));
            CTraceScope refused(&client, "refused label", this);
        }
        EXPECT_EQ(log.registered,
                  (QStringList{"CDevice::Identify", "CDevice::Identify:Step", "refused label"}));
        // Scopes close in reverse order, the refused one first; its events are still passed on,
        // with id -1.
        const QList<QPair<int, int>> expected = {
            {1, TRACE_EVENT_ENTER}, {1, TRACE_EVENT_ENTER}, {2, TRACE_EVENT_MESSAGE}, {-1, TRACE_EVENT_ENTER},
            {-1, TRACE_EVENT_EXIT}, {1, TRACE_EVENT_EXIT},  {1, TRACE_EVENT_EXIT},
        };
        EXPECT_EQ(log.events, expected);
        EXPECT_EQ(log.released, 0);
    }
    // The component lives as long as its client, so the release shows only after the block.
    EXPECT_EQ(log.released, 1);
}

} // namespace
