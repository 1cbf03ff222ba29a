// The diagnostic tool's stand-in: the recording component and the default component factory.
#include "comm/TraceTool.h"

namespace {

// Records what trace clients report and decides whether they get a component at all. The default
// factory looks for the marker and, when it exists, makes a component that writes into the shared
// recorder. That component numbers each label it accepts and later stores events under those
// numbers. Components keep no records themselves: labels, events and counts live in the recorder,
// and its one mutex guards them when several threads report.
QString& Marker() {
    static QString name = QString::fromLatin1(TraceTool::MARKER);
    return name;
}

} // namespace

namespace TraceTool {

QString MarkerName() {
    return Marker();
}

void SetMarkerName(const QString& name) {
    Marker() = name;
}

// The marker is looked for each time the returned function runs, not when it is made, so a factory
// set before the tool starts can still find it.
TraceComponentFactory DiagnosticToolFactory() {
    return []() -> std::unique_ptr<TraceComponent> {
        if (!Announced())
            return nullptr;
        return TraceRecorder::Tool().Factory()();
    };
}

} // namespace TraceTool

class TraceRecorder::Component : public TraceComponent {
public:
    explicit Component(TraceRecorder& recorder) : m_recorder(recorder) {
        std::lock_guard<std::mutex> lock(m_recorder.m_mutex);
        ++m_recorder.m_made;
    }
    ~Component() override {
        std::lock_guard<std::mutex> lock(m_recorder.m_mutex);
        ++m_recorder.m_released;
    }

    // An id is one more than the number of labels accepted so far. Registering A, a refused B and
    // then C gives 1, -1 and 2, while all three texts appear in Registered().
    TraceResult RegisterLabel(const QString& label, int* id) override {
        std::lock_guard<std::mutex> lock(m_recorder.m_mutex);
        m_recorder.m_registered << label;
        if (m_recorder.m_refused.contains(label)) {
            *id = -1;
            return TRACE_OK;
        }
        *id = static_cast<int>(m_recorder.m_labels.size()) + 1;
        m_recorder.m_labels.insert(*id, label);
        return TRACE_OK;
    }

    TraceResult LogEvent(int id, quintptr context, int kind, int value) override {
        std::lock_guard<std::mutex> lock(m_recorder.m_mutex);
        if (m_recorder.m_events.size() >= EVENT_LIMIT)
            m_recorder.m_events.removeFirst();
        // The text is stored with the event, so a list taken from Events() stays readable after
        // Clear().
        m_recorder.m_events.append({m_recorder.m_labels.value(id), id, context, kind});
        return TRACE_OK;
    }

    TraceResult IsTracingEnabled(bool* enabled) override {
        std::lock_guard<std::mutex> lock(m_recorder.m_mutex);
        *enabled = m_recorder.m_on;
        return TRACE_OK;
    }

private:
    TraceRecorder& m_recorder;
};

TraceRecorder::TraceRecorder() = default;

TraceRecorder::~TraceRecorder() = default;

TraceRecorder& TraceRecorder::Tool() {
    static TraceRecorder recorder;
    return recorder;
}

TraceComponentFactory TraceRecorder::Factory() {
    return [this]() -> std::unique_ptr<TraceComponent> { return std::make_unique<Component>(*this); };
}

void TraceRecorder::SetTracingOn(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_on = on;
}

void TraceRecorder::RefuseLabel(const QString& label) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused << label;
}

QStringList TraceRecorder::Registered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

QList<TraceEvent> TraceRecorder::Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

QStringList TraceRecorder::Labels(int kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList labels;
    for (const TraceEvent& e : m_events)
        if (kind < 0 || e.kind == kind)
            labels << e.label;
    return labels;
}

int TraceRecorder::ComponentsMade() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_made;
}

int TraceRecorder::ComponentsReleased() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_released;
}

// The tracing switch, the refused labels and the component counts are kept; ids start from 1
// again.
void TraceRecorder::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registered.clear();
    m_labels.clear();
    m_events.clear();
}
