// The diagnostic trace: regions and messages reported to the maker's diagnostic tool.
//
// Tracing is off unless the diagnostic tool is present and reports tracing on; then CTraceClient hands
// it events labelled with class, method and step names joined by colons ("CDevice::Identify",
// "CScopeDevice::GetHardcopy:ReadHardcopyOutput"). When the tool is absent every call returns at once,
// nothing is created and the caller's work goes on unchanged.
//
//   CTraceScope scope(&TraceClient, "CDevice::Identify", this);   // enter now, exit at end of scope
//   TraceClient.LogMessage("CScopeDisplayDoc::ReadNewImage:AfterRefreshOptions", this);
#pragma once

#include "framework/Types.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Results of the component's methods, numbered as COM numbers them.
using TraceResult = int32_t;
constexpr TraceResult TRACE_OK = 0;
constexpr TraceResult TRACE_E_DISABLED = static_cast<TraceResult>(0x80040007u);

// Event kinds.
enum : int { TRACE_EVENT_MESSAGE = 1, TRACE_EVENT_ENTER = 2, TRACE_EVENT_EXIT = 3 };

// The diagnostic tool's component: the three methods the client uses.
class TraceComponent {
public:
    virtual ~TraceComponent() = default;
    // Hands out a numeric id for a label text.
    virtual TraceResult RegisterLabel(const QString& label, int* id) = 0;
    // Logs one event: the label's id, the owner's address, the kind and a value (always 0 here).
    virtual TraceResult LogEvent(int id, quintptr context, int kind, int value) = 0;
    virtual TraceResult IsTracingEnabled(bool* enabled) = 0;
};

// Makes the component when the diagnostic tool has announced itself; null otherwise (tracing off).
using TraceComponentFactory = std::function<std::unique_ptr<TraceComponent>()>;

class CTraceClient {
public:
    CTraceClient();
    ~CTraceClient();

    // The lazy start: runs once, at the first use of any other operation.
    void Init();
    // Enabled: the component's register method. Otherwise id -1 and TRACE_E_DISABLED.
    TraceResult RegisterName(const QString& label, int* id);
    // The label's id, registered on first use; -1 when tracing is off or the component refused it.
    int GetNameId(const QString& label);
    // A free message; TRUE when the component took it.
    BOOL LogMessage(const QString& label, const void* context);
    // Logs one event through the component when tracing is on.
    BOOL LogEvent(int id, const void* context, int kind);
    bool IsEnabled();

    // Where every client's lazy start looks for the component (nullptr: nowhere, tracing stays off).
    // Set before the first client starts; a client that has started keeps what it found. Until it is
    // set, the diagnostic tool's component when the tool has announced itself (comm/TraceTool.h).
    static void SetComponentFactory(TraceComponentFactory factory);

private:
    int m_enabled = 0;
    int m_initialised = 0;
    std::unique_ptr<TraceComponent> m_component;
    QMap<QString, int> m_labelIds;

    CTraceClient(const CTraceClient&) = delete;
    CTraceClient& operator=(const CTraceClient&) = delete;
};

// One traced region: the enter event now, the exit event when the scope ends.
class CTraceScope {
public:
    CTraceScope(CTraceClient* client, const QString& label, const void* context);
    ~CTraceScope();

private:
    CTraceClient* m_client = nullptr; // null when tracing is off: the scope is inactive
    int m_id = -1;
    const void* m_context = nullptr;
    QString m_label;

    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;
};
