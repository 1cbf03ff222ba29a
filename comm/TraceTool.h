// The stand-in for the diagnostic tool behind the trace client: how the tool announces itself, and a
// component that records what the clients report, so that a test (or someone looking at the program in
// a debugger) can enable tracing and read the labels.
//
// The tool announces itself while it runs by a named marker, "Velmar Brindlewick Enabled" (a named
// semaphore here). A client's lazy start then asks for the component the tool offers under
// "Velmar.BrindlewickClient": here the recording component of TraceRecorder::Tool(). Without the marker
// nothing is made and no component method is ever called.
//
//   TraceRecorder recorder;
//   CTraceClient::SetComponentFactory(recorder.Factory());   // before the first client starts
//   ... traced work ...
//   EXPECT_EQ(recorder.Labels(TRACE_EVENT_ENTER), QStringList{"CVisaDevice::connectToDevice"});
#pragma once

#include "comm/TraceClient.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace TraceTool {

constexpr const char* MARKER = "Velmar Brindlewick Enabled";
constexpr const char* COMPONENT = "Velmar.BrindlewickClient";

// The marker's name in use: MARKER unless a test chose its own (so that it never meets another
// process's marker).
QString MarkerName();
void SetMarkerName(const QString& name);

// True while the marker exists.
bool Announced();
// Makes the marker and removes it again, as the tool does when it starts and when it ends.
bool Announce();
void Withdraw();

// What every client looks for by default: when the marker exists, a component recording into
// TraceRecorder::Tool(); nothing otherwise.
TraceComponentFactory DiagnosticToolFactory();

} // namespace TraceTool

// One event a client reported.
struct TraceEvent {
    QString label; // the text the id was registered for ("" for an id never handed out, such as -1)
    int id = -1;
    quintptr context = 0;
    int kind = 0; // TRACE_EVENT_MESSAGE, _ENTER, _EXIT
};

class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();

    // The recorder of the tool that DiagnosticToolFactory offers.
    static TraceRecorder& Tool();

    // Makes components that record here; they may outlive neither the recorder nor each other's use.
    TraceComponentFactory Factory();

    // What the components answer: whether tracing is on (on at the start), and labels to refuse.
    void SetTracingOn(bool on);
    void RefuseLabel(const QString& label);

    // The registered labels in the order of registration, and the events (at most EVENT_LIMIT, the
    // oldest dropped first).
    QStringList Registered() const;
    QList<TraceEvent> Events() const;
    // The labels of the events of one kind (all kinds with -1), in order.
    QStringList Labels(int kind = -1) const;
    int ComponentsMade() const;
    int ComponentsReleased() const;
    void Clear();

    static constexpr int EVENT_LIMIT = 100000;

private:
    class Component;
    friend class Component;

    mutable std::mutex m_mutex;
    bool m_on = true;
    QStringList m_refused;
    QStringList m_registered;
    QMap<int, QString> m_labels;
    QList<TraceEvent> m_events;
    int m_made = 0;
    int m_released = 0;
};
