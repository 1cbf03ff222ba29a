// The simulated instrument's transcript, in memory and as JSON lines.
#include "sim/core/SimTranscript.h"

#include "comm/Rolp.h"

#include <chrono>

// Records what the instrument receives in a list in memory, a file of JSON lines, or both, with
// one mutex guarding them. Append feeds both places and wakes WaitFor. Records, WaitFor and
// Commands look at the list alone, so after KeepInMemory(false) they find nothing, even while the
// file goes on growing. The destructor closes the file without taking the lock, so other threads
// must be done with the object by then.
SimTranscript::~SimTranscript() {
    if (m_file)
        std::fclose(m_file);
}

bool SimTranscript::WriteTo(const QString& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    // Mode "w" empties an existing file. If the open fails, m_file becomes null and Append carries
    // on with memory alone.
    m_file = std::fopen(path.toLocal8Bit().constData(), "w");
    return m_file != nullptr;
}

QByteArray SimTranscript::ToJson(const SimRecord& r) {
    static const char hex[] = "0123456789abcdef";
    QByteArray out = "{";
    if (r.urgent)
        out += "\"urgent\":true,";
    out += "\"flags\":" + QByteArray::number(r.flags) + ",\"seq\":" + QByteArray::number(r.sequence) +
           ",\"length\":" + QByteArray::number(r.length) + ",\"payload\":\"";
    out.reserve(out.size() + r.payload.size() + 3);
    for (char ch : r.payload) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could turn negative, miss
        // the range test below and index hex out of bounds.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += "\"}";
    return out;
}

void SimTranscript::KeepInMemory(bool keep) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keep = keep;
    // Switching off also drops the records already held, so switching on again starts from an
    // empty list.
    if (!keep)
        m_records.clear();
}

void SimTranscript::Append(const SimRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keep)
        m_records.append(record);
    if (m_file) {
        const QByteArray line = ToJson(record) + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_file);
        // Flushing after each line lets a reader follow the file while the simulator runs.
        std::fflush(m_file);
    }
    m_changed.notify_all();
}

QList<SimRecord> SimTranscript::Records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void SimTranscript::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

bool SimTranscript::WaitFor(int count, int ms) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count is of all records held, not of those arriving after the call, so the wait ends at
    // once when enough are already in.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_records.size() >= count; });
}

QStringList SimTranscript::Commands() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList commands;
    QByteArray current;
    for (const SimRecord& r : m_records) {
        if (r.urgent || (r.flags & (ROLP_CLEAR | ROLP_POLL)))
            continue;
        // "*ID" without EOI followed by "N?" with EOI comes out as the one command "*IDN?".
        current += r.payload;
        if (r.flags & ROLP_EOI) {
            commands << QString::fromLatin1(current);
            current.clear();
        }
    }
    // Parts of a message not yet ended (a block header sent without EOI) are not a command yet.
    return commands;
}
