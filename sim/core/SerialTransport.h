// The simulated instrument on a pseudo-terminal: its RS-232 side, served by a thread of its own.
//
// The program opens SlavePath() as its COM port (QUORVEX_COM<n> names it). Commands arrive as lines
// ended by a carriage return (a zero byte right after it, as binary writes send, is dropped; a
// definite-length block inside a line is taken byte for byte). Escape sequences are handled wherever
// they come: ESC '[' is a prefix, ESC '(' / ESC ')' prepare the link, ESC 'R' and ESC 'L' put the
// instrument in remote and local, ESC 'C' clears its input and output, ESC ']' c echoes c at once
// (so the presence test is answered "ABC"), and ESC '[' followed by anything but ESC is ignored.
// Replies end with a carriage return until "COMM_RS232 ...,EO,'<ending>',..." names another ending.
#pragma once

#include "sim/core/SimInstrument.h"
#include "sim/core/SimTranscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

class SerialTransport {
public:
    SerialTransport(SimInstrument& instrument, SimTranscript& transcript);
    ~SerialTransport();

    // Makes a pseudo-terminal and starts serving it; false (and nothing started) when none can be had.
    bool Start();
    void Stop();

    // The terminal's device path, for the program to open as its port.
    QString SlavePath() const { return m_slavePath; }

    // Every byte received, and the escape sequences in the order they came ("prepare hardware",
    // "prepare xon/xoff", "remote", "local", "clear", "echo A", "ignored Z").
    QByteArray Received() const;
    QStringList Escapes() const;
    void ClearLog();
    // The ending of text replies now.
    QByteArray ReplyEnding() const;
    // An instrument that answers neither escapes nor commands (a port with something else on it).
    void SetSilent(bool silent) { m_silent = silent; }
    // An instrument that answers its commands but not the presence test (it echoes no escape).
    void SetEchoes(bool echoes) { m_echoes = echoes; }
    // Sends bytes to the program as they are, as a line fault or an unasked message would.
    void Inject(const QByteArray& bytes);

private:
    enum class Escape { None, Started, Prefix, Echo };

    void Run();
    void Take(char c);
    void EndLine();
    void Record(const QByteArray& line);
    void Write(const QByteArray& bytes);

    SimInstrument& m_instrument;
    SimTranscript& m_transcript;
    int m_master = -1;
    int m_slave = -1; // kept open so that the terminal lives while the program closes and reopens it
    int m_wake[2] = {-1, -1};
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_echoes{true};

    mutable std::mutex m_mutex; // guards what the accessors read
    QByteArray m_received;
    QStringList m_escapes;
    QByteArray m_ending = "\r";
    QByteArray m_pending; // bytes for the program not yet written

    // The server thread's own.
    Escape m_escape = Escape::None;
    QByteArray m_line;
    bool m_afterCr = false;
    qint64 m_blockLeft = 0;   // bytes of a definite-length block still to come
    qsizetype m_blockEnd = 0; // where the last block of the line ended: no header is looked for before
};
