// The transcript of everything the simulated instrument received: each message with its flags,
// sequence number, length and payload, and each urgent byte. Kept in memory for tests and, when asked,
// written to a file as one JSON object a line:
//   {"flags":129,"seq":1,"length":5,"payload":"*IDN?"}
//   {"urgent":true,"flags":0,"seq":0,"length":1,"payload":"S"}
// Payload bytes are written as text; control characters and bytes from 0x80 up as \u00XX escapes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>

struct SimRecord {
    bool urgent = false; // an out-of-band byte rather than a message
    uint8_t flags = 0;
    uint8_t sequence = 0;
    uint32_t length = 0;
    QByteArray payload;
};

class SimTranscript {
public:
    SimTranscript() = default;
    ~SimTranscript();

    // Also writes every record to path from now on (the file is created anew). False when it cannot.
    bool WriteTo(const QString& path);

    // Whether records are also kept in memory (the default); a long-running simulator writing only its
    // file turns this off so that it does not grow without end.
    void KeepInMemory(bool keep);

    void Append(const SimRecord& record);
    QList<SimRecord> Records() const;
    void Clear();
    // Waits until at least count records are in, at most ms; true when they are.
    bool WaitFor(int count, int ms) const;

    // The complete commands received, oldest first: the payloads of the parts of each message joined up
    // to the part with EOI. Empty control messages (remote, local, clear, poll) are left out.
    QStringList Commands() const;

    static QByteArray ToJson(const SimRecord& record);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<SimRecord> m_records;
    bool m_keep = true;
    std::FILE* m_file = nullptr;
};
