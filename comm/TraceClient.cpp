// The diagnostic trace client and its regions: silent unless the diagnostic tool's component is there
// and reports tracing on.
#include "comm/TraceClient.h"

#include "comm/TraceTool.h"

namespace {
// Until someone installs another, the diagnostic tool's: nothing unless the tool has announced itself.
TraceComponentFactory& Factory() {
    static TraceComponentFactory factory = TraceTool::DiagnosticToolFactory();
    return factory;
}
} // namespace

void CTraceClient::SetComponentFactory(TraceComponentFactory factory) {
    Factory() = std::move(factory);
}

CTraceClient::CTraceClient() = default;

CTraceClient::~CTraceClient() {
    m_labelIds.clear();
    m_component.reset();
}

void CTraceClient::Init() {
    if (m_initialised)
        return;
    m_initialised = 1;
    // Without the tool there is no factory (or it makes nothing): no object, no call, tracing off.
    if (!Factory())
        return;
    std::unique_ptr<TraceComponent> component = Factory()();
    if (!component)
        return;
    bool on = false;
    if (component->IsTracingEnabled(&on) == TRACE_OK && on) {
        m_component = std::move(component);
        m_enabled = 1;
    }
}

bool CTraceClient::IsEnabled() {
    Init();
    return m_enabled != 0;
}

TraceResult CTraceClient::RegisterName(const QString& label, int* id) {
    Init();
    if (!m_enabled) {
        *id = -1;
        return TRACE_E_DISABLED;
    }
    return m_component->RegisterLabel(label, id);
}

int CTraceClient::GetNameId(const QString& label) {
    Init();
    if (!m_enabled)
        return -1;
    const auto found = m_labelIds.constFind(label);
    if (found != m_labelIds.constEnd())
        return found.value();
    int id = -1;
    if (RegisterName(label, &id) != TRACE_OK)
        id = -1;
    if (id != -1)
        m_labelIds.insert(label, id);
    return id;
}

BOOL CTraceClient::LogEvent(int id, const void* context, int kind) {
    Init();
    if (!m_enabled)
        return FALSE;
    return m_component->LogEvent(id, reinterpret_cast<quintptr>(context), kind, 0) == TRACE_OK ? TRUE : FALSE;
}

BOOL CTraceClient::LogMessage(const QString& label, const void* context) {
    if (!IsEnabled())
        return FALSE;
    return LogEvent(GetNameId(label), context, TRACE_EVENT_MESSAGE);
}

CTraceScope::CTraceScope(CTraceClient* client, const QString& label, const void* context) {
    if (!client || !client->IsEnabled())
        return;
    m_client = client;
    m_label = label;
    m_context = context;
    m_id = client->GetNameId(label);
    m_client->LogEvent(m_id, m_context, TRACE_EVENT_ENTER);
}

CTraceScope::~CTraceScope() {
    if (m_client)
        m_client->LogEvent(m_id, m_context, TRACE_EVENT_EXIT);
}
