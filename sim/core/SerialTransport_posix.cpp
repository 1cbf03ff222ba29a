// The simulated instrument's RS-232 side on a pseudo-terminal.
#include "sim/core/SerialTransport.h"

#include "comm/Rolp.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Bytes the program writes to its terminal are read by one server thread, which parses them one at
// a time into escapes, block data and lines. Each finished line goes to the simulated instrument,
// and its reply is queued for the same thread to write back. Start() opens the terminal and
// launches the thread; Stop() ends it before the descriptors are closed. The log, the reply ending
// and the queue are shared with other threads under m_mutex, while the parser's fields belong to
// the server thread and need no lock.
constexpr char ESC = 0x1B;

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The fields of an argument list split at the commas outside quotes.
QList<QByteArray> Fields(const QByteArray& text) {
    // Quotes stay in the field so that EndingOf can tell a quoted ending from a character code.
    // EO,'a,b',13 gives three fields, EO, 'a,b' and 13; an empty text gives one empty field.
    QList<QByteArray> fields;
    QByteArray current;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            fields << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    fields << current.trimmed();
    return fields;
}

// A quoted ending with backslash escapes ('\n\r'), or a character code (13).
QByteArray EndingOf(const QByteArray& field) {
    // Inside the quotes \n, \r and \t become control characters and a backslash before anything
    // else yields that character, so '\n\r' gives two bytes. A lone backslash at the end is kept
    // as it is.
    if (field.size() >= 2 && (field[0] == '\'' || field[0] == '"') && field.back() == field[0]) {
        QByteArray ending;
        const QByteArray inner = field.mid(1, field.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size()) {
                const char e = inner[++i];
                ending += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            } else {
                ending += inner[i];
            }
        }
        return ending;
    }
    // 13 gives a single carriage return. Zero, 256 and text that is no number give an empty array,
    // which EndLine takes as a reason to keep the ending it has.
    bool ok = false;
    const int code = field.toInt(&ok);
    return ok && code > 0 && code < 256 ? QByteArray(1, static_cast<char>(code)) : QByteArray();
}

} // namespace

SerialTransport::SerialTransport(SimInstrument& instrument, SimTranscript& transcript)
    : m_instrument(instrument), m_transcript(transcript) {}

SerialTransport::~SerialTransport() {
    Stop();
}

bool SerialTransport::Start() {
    // A second Start() must first join the running thread, since assigning to a joinable
    // std::thread terminates the process.
    Stop();
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return false;
    const char* name = nullptr;
    // The slave side can't be opened until it is granted and unlocked. The name is copied right
    // below because ptsname may return a static buffer.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || !(name = ::ptsname(m_master))) {
        ::close(m_master);
        m_master = -1;
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Stop() also cleans up a half-made start: it skips descriptors that are still -1 and a
        // thread that never ran.
        Stop();
        return false;
    }
    // Raw from the start: a terminal's default echo would send the program's own bytes back to it.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    // Run writes while holding m_mutex, so a full terminal buffer must make the write return short
    // instead of blocking the accessors.
    SetNonBlocking(m_master);
    // Stop() above left the flag set; unless it is cleared before the thread starts, Run returns
    // at once.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The order matters: flag, wake-up, join, and only then the closing, because the thread uses these
// descriptors until it has ended. Calling it with nothing started is harmless.
void SerialTransport::Stop() {
    m_stop = true;
    // Without this byte the thread could sit in poll for up to a second before it sees the flag.
    if (m_wake[1] >= 0) {
        const char c = 0;
        (void)!::write(m_wake[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int* fd : {&m_master, &m_slave, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

QByteArray SerialTransport::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

QStringList SerialTransport::Escapes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_escapes;
}

// Only the log is emptied; the reply ending and the bytes still to be written stay.
void SerialTransport::ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_escapes.clear();
}

QByteArray SerialTransport::ReplyEnding() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ending;
}

void SerialTransport::Inject(const QByteArray& bytes) {
    Write(bytes);
}

// Only queues the bytes and wakes the server thread, which does the writing. It may be called from
// any thread, the server's own included, but not with m_mutex held, as that mutex is not
// recursive.
void SerialTransport::Write(const QByteArray& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending += bytes;
    }
    const char c = 0;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], &c, 1);
}

void SerialTransport::Run() {
    char chunk[4096];
    while (!m_stop) {
        bool pending = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pending = !m_pending.isEmpty();
        }
        // POLLOUT is asked for only when there is something to write, or poll would return at once
        // and the loop would spin. Bytes queued after the check above are not forgotten, since
        // their wake-up byte ends the poll.
        pollfd fds[2] = {{m_master, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0},
                         {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
            break;
        // The pipe is emptied completely, so several wake-ups cost one pass and none is left to
        // end the next poll early.
        if (fds[1].revents & POLLIN)
            while (::read(m_wake[0], chunk, sizeof chunk) > 0) {
            }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.append(chunk, n);
                }
                // Runs with the lock released, because Take locks m_mutex itself to note escapes
                // and queue replies.
                for (ssize_t i = 0; i < n; ++i)
                    Take(chunk[i]);
            }
        }
        if (fds[0].revents & POLLOUT) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The write may take only part of the queue, and the rest waits for the next round. An
            // ESC 'C' handled just above may also have emptied it.
            const ssize_t n = ::write(m_master, m_pending.constData(), static_cast<size_t>(m_pending.size()));
            if (n > 0)
                m_pending.remove(0, n);
        }
    }
}

void SerialTransport::Take(char c) {
    auto note = [this](const QString& escape) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_escapes << escape;
    };
    // Block data comes before any other test, so an ESC or a carriage return inside a block is
    // kept as data.
    if (m_blockLeft > 0) {
        m_line += c;
        if (--m_blockLeft == 0)
            m_blockEnd = m_line.size();
        return;
    }
    switch (m_escape) {
    case Escape::Started:
        // Reset first, since most sequences end with this byte; only '[' and ']' set a further
        // state. The line collected so far is untouched, so an escape may come in the middle of a
        // command.
        m_escape = Escape::None;
        switch (c) {
        case '[':
            m_escape = Escape::Prefix;
            return;
        case '(':
            note(QStringLiteral("prepare hardware"));
            return;
        case ')':
            note(QStringLiteral("prepare xon/xoff"));
            return;
        case 'R':
            note(QStringLiteral("remote"));
            m_instrument.Update([](SimState& s) { s.remote = true; });
            return;
        case 'L':
            note(QStringLiteral("local"));
            m_instrument.Update([](SimState& s) { s.remote = false; });
            return;
        case 'C': {
            note(QStringLiteral("clear"));
            m_line.clear();
            // m_blockEnd is a position in m_line and has to go back to zero with it.
            m_blockEnd = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pending.clear();
            }
            SimRecord record;
            record.flags = ROLP_DATA | ROLP_CLEAR;
            m_transcript.Append(record);
            return;
        }
        case ']':
            m_escape = Escape::Echo;
            return;
        }
        note(QStringLiteral("ignored %1").arg(QLatin1Char(c)));
        return;
    case Escape::Prefix:
        m_escape = Escape::None;
        // The prefix leads into a normal sequence: ESC '[' ESC 'R' ends up as remote.
        if (c == ESC) {
            m_escape = Escape::Started;
            return;
        }
        note(QStringLiteral("ignored %1").arg(QLatin1Char(c)));
        return;
    case Escape::Echo:
        m_escape = Escape::None;
        // The escape is noted even when the echo is held back, so the log still shows that the
        // test was made.
        note(QStringLiteral("echo %1").arg(QLatin1Char(c)));
        if (!m_silent && m_echoes)
            Write(QByteArray(1, c));
        return;
    case Escape::None:
        break;
    }
    if (c == ESC) {
        m_escape = Escape::Started;
        return;
    }
    const bool afterCr = m_afterCr;
    m_afterCr = false;
    if (c == '\r') {
        EndLine();
        m_afterCr = true;
        return;
    }
    // The zero byte that follows the carriage return of a binary write, and line feeds between lines.
    if ((c == '\0' && afterCr) || (c == '\n' && m_line.isEmpty()))
        return;
    m_line += c;
    // A definite-length block header just completed: its bytes are data, carriage returns included.
    const qsizetype hash = m_line.lastIndexOf('#');
    // With "WF #15hello" the '#' is at 3 and one length digit follows, so the header is complete
    // at size 6 and the next 5 bytes are data. A '#' before m_blockEnd lies in an earlier block's
    // data and is no header.
    if (hash >= m_blockEnd && hash + 1 < m_line.size() && m_line[hash + 1] >= '1' &&
        m_line[hash + 1] <= '9') {
        const int digits = m_line[hash + 1] - '0';
        if (m_line.size() == hash + 2 + digits) {
            bool ok = false;
            const qint64 length = m_line.mid(hash + 2, digits).toLongLong(&ok);
            if (ok && length > 0)
                m_blockLeft = length;
            m_blockEnd = m_line.size();
        }
    }
}

void SerialTransport::Record(const QByteArray& line) {
    SimRecord record;
    record.flags = ROLP_DATA | ROLP_EOI;
    record.length = static_cast<uint32_t>(line.size());
    record.payload = line;
    m_transcript.Append(record);
}

void SerialTransport::EndLine() {
    const QByteArray line = m_line;
    m_line.clear();
    m_blockEnd = 0;
    if (line.isEmpty())
        return;
    // A silent instrument keeps a record of the line but runs nothing and leaves the reply ending
    // alone.
    if (m_silent) {
        Record(line);
        return;
    }
    // The line settings command belongs to the port; everything else goes to the instrument.
    QList<QByteArray> forInstrument;
    for (const QByteArray& command : SimInstrument::SplitCommands(line)) {
        const QByteArray text = command.trimmed();
        if (text.left(10).toUpper() != "COMM_RS232") {
            forInstrument << command;
            continue;
        }
        const QList<QByteArray> fields = Fields(text.mid(10).trimmed());
        // The name needs a value after it, hence i + 1. If EO comes twice, the last usable ending
        // wins.
        for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
            if (fields[i].toUpper() == "EO") {
                const QByteArray ending = EndingOf(fields[i + 1]);
                if (!ending.isEmpty()) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_ending = ending;
                }
            }
        }
    }
    // Recorded once the line's settings are in force, so that whoever waits for the record sees them.
    Record(line);
    if (forInstrument.isEmpty())
        return;
    QByteArray reply = m_instrument.Execute(forInstrument.join(';'));
    if (reply.isEmpty())
        return;
    // Only a reply that ends in a line feed gets the current ending in its place; one without it
    // is sent unchanged. An ending set earlier in this same line already applies.
    if (reply.endsWith('\n')) {
        reply.chop(1);
        reply += ReplyEnding();
    }
    Write(reply);
}
