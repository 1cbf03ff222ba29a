// The simulated networked instruments behind the fake VISA library.
#include "sim/core/SimVisaBus.h"

#include "comm/Rolp.h"

#include <algorithm>
#include <cstring>

namespace {

// Addresses are stored and compared in this form, so " Scope " and "scope" name the same
// instrument.
QString Key(const QString& address) {
    return address.trimmed().toLower();
}

QString AttributeName(ViAttr attribute) {
    switch (attribute) {
    case VI_ATTR_TMO_VALUE:
        return QStringLiteral("TMO_VALUE");
    case VI_ATTR_SEND_END_EN:
        return QStringLiteral("SEND_END_EN");
    }
    return QStringLiteral("0x%1").arg(attribute, 8, 16, QLatin1Char('0'));
}

QString Text(const unsigned char* data, ViUInt32 count) {
    const char* bytes = reinterpret_cast<const char*>(data);
    // The text goes into the call log. Anything over 64 bytes, or with a byte outside printable
    // ASCII, is shown by its size alone, so "*IDN?" with a newline at its end is logged as <6
    // bytes>.
    bool printable = count <= 64;
    for (ViUInt32 i = 0; printable && i < count; ++i)
        printable = bytes[i] >= 0x20 && bytes[i] < 0x7F;
    if (!printable)
        return QStringLiteral("<%1 bytes>").arg(count);
    return QLatin1Char('"') + QString::fromLatin1(bytes, static_cast<qsizetype>(count)) + QLatin1Char('"');
}

// The address of "TCPIP0::<address>::INSTR" (the board number may be left out), or an empty text.
QString AddressOf(const QString& resource) {
    // Exactly three parts are accepted: "TCPIP0::scope::INSTR" gives "scope", while a name with a
    // device part such as "inst0" in the middle has four and gives an empty text.
    const QStringList parts = resource.split(QStringLiteral("::"));
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("TCPIP"), Qt::CaseInsensitive) ||
        parts[2].compare(QLatin1String("INSTR"), Qt::CaseInsensitive) != 0)
        return QString();
    return parts[1];
}

} // namespace

SimVisaBus::SimVisaBus() = default;

SimVisaBus::~SimVisaBus() = default;

// Takes no lock of its own, as AddInstrument locks for each address. Blank entries are dropped.
void SimVisaBus::AddInstruments(const QString& list) {
    for (const QString& address : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        AddInstrument(address);
}

// m_nextSession is left alone, so a handle from before the reset does not match a session opened
// after it.
void SimVisaBus::Reset() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_instruments.clear();
    m_sessions.clear();
    m_calls.clear();
    m_faults.clear();
    m_opened = 0;
}

void SimVisaBus::AddInstrument(const QString& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Adding an address that is already there puts a fresh instrument in its place. Sessions
    // already open keep the old one alive through their shared pointer.
    if (!Key(address).isEmpty())
        m_instruments.insert(Key(address), std::make_shared<Instrument>());
}

void SimVisaBus::RemoveInstrument(const QString& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // DropConnections locks the mutex again on the same thread, which works because it is
    // recursive. The sessions stay in the table, marked lost, until they are closed.
    DropConnections(address);
    m_instruments.remove(Key(address));
}

void SimVisaBus::UpdateInstrument(const QString& address, const std::function<void(SimState&)>& change) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An address that is not known is passed over. The change runs with the bus locked, so other
    // threads' calls wait until it returns.
    if (auto instrument = m_instruments.value(Key(address)))
        instrument->core.Update(change);
}

SimState SimVisaBus::InstrumentState(const QString& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto instrument = m_instruments.value(Key(address));
    return instrument ? instrument->core.State() : SimState();
}

QStringList SimVisaBus::Commands(const QString& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto instrument = m_instruments.value(Key(address));
    return instrument ? instrument->transcript.Commands() : QStringList();
}

QStringList SimVisaBus::Calls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_calls;
}

void SimVisaBus::ClearCalls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}

int SimVisaBus::OpenSessions() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Resource managers count as sessions too, so one manager with one instrument open gives 2.
    return static_cast<int>(m_sessions.size());
}

int SimVisaBus::SessionsOpened() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A running total: viClose does not lower it, but Reset sets it back to 0.
    return m_opened;
}

void SimVisaBus::FailNext(const QString& function, ViStatus status) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Statuses queue up per function and are used one per call, in the order given. The name must
    // be spelled as in the call, such as "viRead".
    m_faults[function].append(status);
}

void SimVisaBus::DropConnections(const QString& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Managers are left alone, so a program can open the instrument again through the manager it
    // already has.
    for (Session& s : m_sessions)
        if (!s.manager && Key(s.address) == Key(address))
            s.lost = true;
}

// The caller must hold m_mutex. The callers log the call first and act on the session only
// afterwards, so a call with a queued fault shows in the log but changes no session or instrument.
// Without a fault, status is left untouched.
bool SimVisaBus::TakeFault(const char* function, ViStatus* status) {
    auto found = m_faults.find(QLatin1String(function));
    if (found == m_faults.end() || found->isEmpty())
        return false;
    *status = found->takeFirst();
    return true;
}

// The caller must hold m_mutex and use the pointer before the session table changes. A manager or
// unknown handle is an invalid object, while a session that was dropped is still known and reports
// the lost connection.
SimVisaBus::Session* SimVisaBus::InstrumentSession(ViSession session, ViStatus* status) {
    auto found = m_sessions.find(session);
    if (found == m_sessions.end() || found->manager) {
        *status = VI_ERROR_INV_OBJECT;
        return nullptr;
    }
    if (found->lost) {
        *status = VI_ERROR_CONN_LOST;
        return nullptr;
    }
    return &*found;
}

ViStatus SimVisaBus::viOpenDefaultRM(ViSession* manager) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls << QStringLiteral("viOpenDefaultRM");
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viOpenDefaultRM", &status))
        return status;
    if (!manager)
        return VI_ERROR_SYSTEM_ERROR;
    Session s;
    s.manager = true;
    *manager = m_nextSession++;
    m_sessions.insert(*manager, s);
    ++m_opened;
    return VI_SUCCESS;
}

ViStatus SimVisaBus::viOpen(ViSession manager, const char* resource, ViUInt32 accessMode,
                            ViUInt32 openTimeout, ViSession* instrument) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString name = QString::fromLatin1(resource ? resource : "");
    m_calls << QStringLiteral("viOpen(%1)").arg(name);
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viOpen", &status))
        return status;
    auto found = m_sessions.find(manager);
    if (found == m_sessions.end() || !found->manager || !instrument)
        return VI_ERROR_INV_OBJECT;
    const QString address = AddressOf(name);
    // A resource name that cannot be parsed gives an empty address. AddInstrument refuses blank
    // addresses, so such a name ends as not found, just like an unknown one.
    auto target = m_instruments.value(Key(address));
    if (!target)
        return VI_ERROR_RSRC_NFOUND;
    Session s;
    s.parent = manager;
    s.address = address;
    // Sessions to the same address share one instrument, and with it the pending input and the
    // unread output.
    s.instrument = target;
    *instrument = m_nextSession++;
    m_sessions.insert(*instrument, s);
    ++m_opened;
    return VI_SUCCESS;
}

ViStatus SimVisaBus::viClose(ViObject object) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls << QStringLiteral("viClose");
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viClose", &status))
        return status;
    // Looked up directly rather than through InstrumentSession, so that managers and lost sessions
    // can be closed as well.
    auto found = m_sessions.find(object);
    if (found == m_sessions.end())
        return VI_ERROR_INV_OBJECT;
    // Closing a resource manager closes every session opened through it.
    if (found->manager)
        for (auto it = m_sessions.begin(); it != m_sessions.end();)
            it = it->parent == object ? m_sessions.erase(it) : std::next(it);
    // Removed by its handle, since the erasing above may have made found invalid.
    m_sessions.remove(object);
    return VI_SUCCESS;
}

ViStatus SimVisaBus::viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls << QStringLiteral("viSetAttribute(%1,%2)").arg(AttributeName(attribute)).arg(value);
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viSetAttribute", &status))
        return status;
    Session* s = InstrumentSession(object, &status);
    if (!s)
        return status;
    // The time-out is stored, but viRead does not wait for it. The end setting decides in viWrite
    // whether a message is complete.
    if (attribute == VI_ATTR_TMO_VALUE)
        s->timeoutMs = value;
    else if (attribute == VI_ATTR_SEND_END_EN)
        s->sendEnd = value != 0;
    else
        return VI_ERROR_NSUP_ATTR;
    return VI_SUCCESS;
}

ViStatus SimVisaBus::viRead(ViSession session, unsigned char* buffer, ViUInt32 count, ViUInt32* returned) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls << QStringLiteral("viRead(%1)").arg(count);
    // Cleared before the first possible return, so a failed read reports 0 bytes.
    if (returned)
        *returned = 0;
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viRead", &status))
        return status;
    Session* s = InstrumentSession(session, &status);
    if (!s)
        return status;
    QByteArray& out = s->instrument->output;
    // Nothing to read: the read waits out its time-out (the simulation does not wait).
    if (out.isEmpty())
        return VI_ERROR_TMO;
    // A reply can be read in pieces: with 10 bytes waiting and a count of 4, the reads return 4, 4
    // and 2 bytes. The first two report VI_SUCCESS_MAX_CNT because more is left, the last
    // VI_SUCCESS.
    const ViUInt32 n = std::min<ViUInt32>(count, static_cast<ViUInt32>(out.size()));
    if (n > 0)
        std::memcpy(buffer, out.constData(), n);
    out.remove(0, n);
    if (returned)
        *returned = n;
    return out.isEmpty() ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
}

ViStatus SimVisaBus::viWrite(ViSession session, const unsigned char* buffer, ViUInt32 count,
                             ViUInt32* returned) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (returned)
        *returned = 0;
    // This first lookup serves the log alone, so that even a call about to fail is noted with its
    // missing END. Testing with contains first keeps operator[] from adding an entry for an
    // unknown handle.
    Session* s = m_sessions.contains(session) ? &m_sessions[session] : nullptr;
    m_calls << QStringLiteral("viWrite(%1%2)").arg(Text(buffer, count), s && !s->sendEnd ? ",no END" : "");
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viWrite", &status))
        return status;
    s = InstrumentSession(session, &status);
    if (!s)
        return status;
    Instrument& instrument = *s->instrument;
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(count));
    SimRecord record;
    // The EOI flag follows the session's end setting, and by it the transcript's Commands joins
    // the parts of one message.
    record.flags = ROLP_DATA | (s->sendEnd ? ROLP_EOI : 0);
    record.length = count;
    record.payload = bytes;
    instrument.transcript.Append(record);
    // Parts gather here until one is sent with END: "*ID" without it and then "N?" with it run as
    // "*IDN?". A new answer replaces one that was not read to its end.
    instrument.input += bytes;
    if (s->sendEnd) {
        const QByteArray message = instrument.input;
        instrument.input.clear();
        // A message that ends (an empty one too) is executed; one with nothing in it answers nothing.
        if (!message.isEmpty())
            instrument.output = instrument.core.Execute(message);
    }
    if (returned)
        *returned = count;
    return VI_SUCCESS;
}

ViStatus SimVisaBus::viClear(ViSession session) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls << QStringLiteral("viClear");
    ViStatus status = VI_SUCCESS;
    if (TakeFault("viClear", &status))
        return status;
    Session* s = InstrumentSession(session, &status);
    if (!s)
        return status;
    // Both directions are dropped: a message sent in part and an answer not yet read. The record
    // added below has no payload, and its clear flag keeps it out of the list of commands.
    s->instrument->input.clear();
    s->instrument->output.clear();
    SimRecord record;
    record.flags = ROLP_DATA | ROLP_CLEAR;
    s->instrument->transcript.Append(record);
    return VI_SUCCESS;
}
