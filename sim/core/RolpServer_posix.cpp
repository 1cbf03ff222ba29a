// The simulated instrument's ROLP server on POSIX sockets: one thread polls the listening socket, the
// connections and a wake pipe.
#include "sim/core/RolpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

// One server thread polls a wake pipe, the listening socket and the open connections, and does all
// receiving, executing and replying itself, so a slow or delayed reply on one connection holds up
// the others. Received bytes gather in input, are cut into messages by their headers, joined up to
// EOI, run by the instrument and answered on the same connection. Handlers end a connection by
// setting closed; the poll loop then closes the descriptor and drops the entry. Other threads
// reach the running server through atomics, the mutex-guarded fault queue and the wake pipe. Start
// and Stop touch the sockets and the list while no server thread runs.
struct RolpServer::Connection {
    int fd = -1;
    QByteArray input;   // bytes received and not yet taken as messages
    QByteArray message; // the parts of the message being joined, up to EOI
    bool closed = false;
};

namespace {

// A reply that stops moving for this long is given up: the client has gone away without closing.
constexpr int SEND_GIVE_UP_MS = 30000;

// Names the kinds that are taken elsewhere, so a kind added to RolpFault counts as a reply fault
// by default and then needs a case in SendReply.
bool AppliesToReply(RolpFault f) {
    return f != RolpFault::DropConnection && f != RolpFault::NoUrgentReply && f != RolpFault::CorruptByte;
}
bool IsDrop(RolpFault f) {
    return f == RolpFault::DropConnection;
}
bool IsNoUrgentReply(RolpFault f) {
    return f == RolpFault::NoUrgentReply;
}

} // namespace

RolpServer::RolpServer(SimInstrument& instrument, SimTranscript& transcript)
    : m_instrument(instrument), m_transcript(transcript) {}

RolpServer::~RolpServer() {
    Stop();
}

bool RolpServer::Start(const QString& address, uint16_t port) {
    // Makes a second Start a restart: the old thread is joined and its descriptors are closed
    // before the members are set again.
    Stop();
    in_addr parsed{};
    // Takes a dotted IPv4 address only, not a host name. It comes before the socket is opened, so
    // there is nothing to release on failure.
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A restart on the same address must not wait for the old connections' TIME_WAIT; a second
    // listener on the same address and port is still refused.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr = parsed;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    // Both ends are non-blocking: Run's drain loop ends when the pipe is empty, and Wake cannot
    // hang on a full one.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_address = address;
    m_port = port;
    // Stop leaves the flag true, so it must be cleared before the thread starts or Run would
    // return at once. The members above are also set first, because the thread reads m_listener.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool RolpServer::StartOnFreeLoopback(uint16_t port) {
    std::random_device seed;
    // Process id and clock are mixed in so that processes started together try different addresses
    // even where random_device repeats itself.
    std::mt19937 random(seed() ^ static_cast<unsigned>(::getpid()) ^
                        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> byte(0, 255), last(2, 254);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const QString candidate =
            QStringLiteral("127.%1.%2.%3").arg(byte(random)).arg(byte(random)).arg(last(random));
        // Binding is itself the test for a free address, so no other process can slip in between a
        // check and its use. Any other failure, such as a port the process may not bind, also runs
        // through all 500 attempts.
        if (Start(candidate, port))
            return true;
    }
    return false;
}

// Can be called repeatedly or before any Start, but not from the server thread, which would be
// joining itself. The waits in SendReply, Trickle and SendAll watch m_stop, so a long injected
// delay does not hold up the join.
void RolpServer::Stop() {
    if (m_thread.joinable()) {
        m_stop = true;
        Wake();
        m_thread.join();
    }
    // The thread has ended, so the list needs no lock here.
    for (auto& c : m_connections)
        ::close(c->fd);
    m_connections.clear();
    m_open = 0;
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    for (int& fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void RolpServer::Wake() {
    if (m_wake[1] >= 0) {
        const char c = 1;
        // The result does not matter: if the pipe is full, it is readable already and poll wakes
        // anyway.
        [[maybe_unused]] const ssize_t r = ::write(m_wake[1], &c, 1);
    }
}

void RolpServer::InjectFault(RolpFault fault, int argument) {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    m_faults.append({fault, argument});
}

// Takes every matching fault in one call and keeps the order in both lists. From Delay,
// DropConnection, SplitReply, a reply takes Delay and SplitReply and leaves DropConnection. Two
// queued DropConnection faults are both used up by one command.
QList<RolpServer::Fault> RolpServer::TakeFaults(bool (*applies)(RolpFault)) {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    QList<Fault> taken, kept;
    for (const Fault& f : m_faults)
        (applies(f.kind) ? taken : kept).append(f);
    m_faults = kept;
    return taken;
}

void RolpServer::CorruptMessage(QByteArray& message) {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        const Fault& f = m_faults[i];
        // A fault whose offset lies beyond this message stays queued for a longer one. With
        // argument 2, "*IDN?" has its 'D' (0x44) turned into 0xBB.
        if (f.kind == RolpFault::CorruptByte && f.argument >= 0 && f.argument < message.size()) {
            message[f.argument] = static_cast<char>(~message[f.argument]);
            m_faults.removeAt(i);
            return;
        }
    }
}

void RolpServer::Run() {
    while (!m_stop) {
        // Rebuilt on each pass because connections come and go: entry 0 is the wake pipe, 1 the
        // listener, and from 2 on the connections in list order.
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listener, POLLIN, 0});
        for (auto& c : m_connections)
            fds.push_back({c->fd, static_cast<short>(POLLIN | POLLPRI), 0});
        // After an interrupted poll the revents are still the zeros set above, so the pass does
        // nothing and polls again. The one-second limit lets m_stop be noticed even without a wake
        // byte.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char drain[64];
            // Emptied completely, or the next poll would return at once for the same bytes.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (m_stop)
            break;
        // One connection is accepted per pass; others waiting keep the listener readable, so the
        // next poll returns immediately.
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // A large reply leaves as a header and a payload in two sends; without this the
                // payload waits for the client's delayed acknowledgement of the header (some 40 ms).
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                m_connections.push_back(std::move(c));
                ++m_accepted;
                ++m_open;
            }
        }
        size_t i = 2;
        for (auto& c : m_connections) {
            // A connection accepted in this pass stands at the end of the list without a pollfd.
            // With one older connection fds holds 3 entries, so the new one meets i == 3 and waits
            // for the next pass.
            if (i >= fds.size())
                break;
            const short events = fds[i++].revents;
            if (events & POLLPRI)
                HandleUrgent(*c);
            // Hang-ups and errors go to Serve too, where recv reports them and marks the
            // connection closed.
            if (!c->closed && (events & (POLLIN | POLLHUP | POLLERR)))
                Serve(*c);
        }
        // Erasing waits until the loop above is done, since that loop pairs list entries with fds
        // by position.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->closed) {
                ::close((*it)->fd);
                it = m_connections.erase(it);
                --m_open;
            } else {
                ++it;
            }
        }
    }
}

void RolpServer::HandleUrgent(Connection& c) {
    char byte = 0;
    // The urgent byte is read apart from the normal stream, so it never gets into c.input or
    // upsets the message framing.
    if (::recv(c.fd, &byte, 1, MSG_OOB | MSG_DONTWAIT) != 1)
        return;
    SimRecord record;
    record.urgent = true;
    record.length = 1;
    record.payload = QByteArray(1, byte);
    m_transcript.Append(record);
    // The byte is tested first, so a NoUrgentReply fault is used up only by an 'S'; other bytes
    // get no answer in any case.
    if (byte != 'S' || !TakeFaults(IsNoUrgentReply).isEmpty())
        return;
    const char status = static_cast<char>(m_instrument.State().statusByte);
    ::send(c.fd, &status, 1, MSG_OOB | MSG_NOSIGNAL);
}

void RolpServer::Serve(Connection& c) {
    char buffer[65536];
    const ssize_t r = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero means the client closed its side; a part of a message still in input is then dropped.
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        c.closed = true;
        return;
    }
    if (r < 0)
        return;
    c.input.append(buffer, r);
    // One recv may bring several messages or a fraction of one. With an 8-byte header announcing 6
    // bytes, 10 bytes received wait for more, while 20 give one message and leave 6 for the next
    // round.
    while (!c.closed && c.input.size() >= ROLP_HEADER_SIZE) {
        const RolpHeader header =
            DecodeRolpHeader(reinterpret_cast<const unsigned char*>(c.input.constData()));
        if (!IsValidRolpHeader(header)) {
            // An instrument cannot find the next message in a stream it is out of step with.
            SimRecord record;
            record.flags = header.flags;
            record.sequence = header.sequence;
            record.length = header.length;
            m_transcript.Append(record);
            c.closed = true;
            return;
        }
        // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap round and
        // look complete.
        if (static_cast<uint64_t>(c.input.size()) < ROLP_HEADER_SIZE + uint64_t(header.length))
            return;
        const QByteArray payload = c.input.mid(ROLP_HEADER_SIZE, header.length);
        c.input.remove(0, ROLP_HEADER_SIZE + header.length);
        HandleMessage(c, header, payload);
    }
}

void RolpServer::HandleMessage(Connection& c, const RolpHeader& header, const QByteArray& payload) {
    SimRecord record;
    record.flags = header.flags;
    record.sequence = header.sequence;
    record.length = header.length;
    record.payload = payload;
    // Recorded before anything acts on it, so the transcript also holds clears, polls, single
    // parts and commands that are then dropped.
    m_transcript.Append(record);

    // Every message sets this state, polls and clears included: one without the REMOTE flag puts
    // the instrument back to local.
    m_instrument.Update([&](SimState& s) { s.remote = (header.flags & ROLP_REMOTE) != 0; });
    if (header.flags & ROLP_CLEAR) {
        // Device clear: whatever was half received is dropped.
        c.message.clear();
        return;
    }
    // A poll leaves c.message alone, so it can come between the parts of a longer message.
    if (header.flags & ROLP_POLL) {
        const char status = static_cast<char>(m_instrument.State().statusByte);
        SendMessage(c, ROLP_DATA | ROLP_EOI, m_numbered ? header.sequence : 0, QByteArray(1, status));
        return;
    }
    c.message += payload;
    if (!(header.flags & ROLP_EOI))
        return;
    QByteArray message = c.message;
    c.message.clear();
    // Checked before Execute, so the instrument never sees the dropped command, and a queued
    // CorruptByte fault is kept for a later one.
    if (!TakeFaults(IsDrop).isEmpty()) {
        c.closed = true;
        return;
    }
    CorruptMessage(message);
    QList<QByteArray> later;
    const QByteArray reply = m_instrument.Execute(message, &later);
    // A command without a reply takes no reply faults; they wait for the next one that answers.
    if (!reply.isEmpty())
        SendReply(c, header.sequence, reply);
    // These follow the reply under the same number and without faults. If the reply closed the
    // connection, the first SendMessage returns false and ends the loop.
    for (const QByteArray& bytes : later) {
        if (!SendMessage(c, ROLP_DATA | ROLP_EOI, m_numbered ? header.sequence : 0, bytes))
            break;
    }
}

void RolpServer::SendReply(Connection& c, uint8_t commandSequence, const QByteArray& reply) {
    const uint8_t sequence = m_numbered ? commandSequence : 0;
    int splitSize = 0, shortHeader = -1, stallAfter = -1, trickleMs = -1;
    uint8_t version = ROLP_VERSION, dataFlag = ROLP_DATA;
    // StaleReply, SrqMessage and Delay act at once, in queue order; the others only set values
    // that shape the reply below, where the last of a kind wins.
    for (const Fault& f : TakeFaults(AppliesToReply)) {
        switch (f.kind) {
        case RolpFault::SplitReply:
            splitSize = f.argument;
            break;
        case RolpFault::StaleReply: {
            // With argument 0, command 5 gives 4 and command 1 gives 255, passing over 0, the
            // number of unnumbered messages.
            const int stale = f.argument ? f.argument : (commandSequence > 1 ? commandSequence - 1 : 255);
            if (!SendMessage(c, ROLP_DATA | ROLP_EOI, static_cast<uint8_t>(stale), "STALE\n"))
                return;
            break;
        }
        case RolpFault::SrqMessage:
            if (!SendMessage(c, ROLP_DATA | ROLP_SRQ | ROLP_EOI, sequence, QByteArray(1, char(f.argument))))
                return;
            break;
        case RolpFault::BadVersion:
            version = 2;
            break;
        case RolpFault::NoDataFlag:
            dataFlag = 0;
            break;
        case RolpFault::ShortHeader:
            shortHeader = f.argument;
            break;
        case RolpFault::StallPayload:
            stallAfter = f.argument;
            break;
        case RolpFault::TrickleReply:
            trickleMs = f.argument;
            break;
        case RolpFault::Delay:
            // Sleeps in short steps so that Stop can cut a long delay short.
            for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(f.argument);
                 !m_stop && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
        case RolpFault::DropConnection:
        case RolpFault::NoUrgentReply:
        case RolpFault::CorruptByte:
            break;
        }
    }

    qsizetype offset = 0;
    bool first = true;
    do {
        // A 10-byte reply split at 4 goes out as 4, 4 and 2 bytes, with EOI on the third. Without
        // a split the loop runs once.
        const qsizetype size =
            splitSize > 0 ? std::min<qsizetype>(splitSize, reply.size() - offset) : reply.size();
        const bool last = offset + size >= reply.size();
        RolpHeader h;
        // The header faults mark only the first part; later parts carry the normal flag and
        // version.
        h.flags = static_cast<uint8_t>((first ? dataFlag : uint8_t(ROLP_DATA)) | (last ? ROLP_EOI : 0));
        h.version = first ? version : ROLP_VERSION;
        h.sequence = sequence;
        h.length = static_cast<uint32_t>(size);
        unsigned char head[ROLP_HEADER_SIZE];
        EncodeRolpHeader(h, head);
        if (first && shortHeader >= 0) {
            // Capped one below the header size so that the client never gets a whole header. This
            // fault comes before TrickleReply and StallPayload when several are queued.
            SendAll(c, reinterpret_cast<const char*>(head), std::min(shortHeader, ROLP_HEADER_SIZE - 1));
            c.closed = true;
            return;
        }
        if (first && trickleMs >= 0) {
            Trickle(c, head, reply.mid(offset, size), trickleMs);
            return;
        }
        if (first && stallAfter >= 0) {
            SendFramed(c, head, reply.constData() + offset, std::min<size_t>(stallAfter, size));
            return; // the rest never comes; the connection stays open until the client gives up
        }
        if (!SendFramed(c, head, reply.constData() + offset, static_cast<size_t>(size)))
            return;
        offset += size;
        first = false;
    } while (offset < reply.size());
}

void RolpServer::Trickle(Connection& c, const unsigned char head[ROLP_HEADER_SIZE], const QByteArray& bytes,
                         int intervalMs) {
    // Decoded and encoded again so that only the length changes, and flags, version and number set
    // by other faults survive.
    RolpHeader h = DecodeRolpHeader(head);
    h.length = 0x7fffffffu;
    unsigned char announced[ROLP_HEADER_SIZE];
    EncodeRolpHeader(h, announced);
    if (!SendAll(c, reinterpret_cast<const char*>(announced), ROLP_HEADER_SIZE))
        return;
    for (const char byte : bytes) {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
             !m_stop && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Ends when the client has given up and closed the connection.
        if (m_stop || !SendAll(c, &byte, 1))
            return;
    }
}

bool RolpServer::SendMessage(Connection& c, uint8_t flags, uint8_t sequence, const QByteArray& payload) {
    RolpHeader h;
    h.flags = flags;
    h.sequence = sequence;
    h.length = static_cast<uint32_t>(payload.size());
    unsigned char head[ROLP_HEADER_SIZE];
    EncodeRolpHeader(h, head);
    return SendFramed(c, head, payload.constData(), static_cast<size_t>(payload.size()));
}

bool RolpServer::SendFramed(Connection& c, const unsigned char head[ROLP_HEADER_SIZE], const char* payload,
                            size_t size) {
    // Strictly below the limit, so header and payload fit in the buffer. Larger payloads are sent
    // from where they are, without a copy.
    if (size < size_t(ROLP_SINGLE_SEND_LIMIT)) {
        char message[ROLP_HEADER_SIZE + ROLP_SINGLE_SEND_LIMIT];
        std::memcpy(message, head, ROLP_HEADER_SIZE);
        if (size > 0)
            std::memcpy(message + ROLP_HEADER_SIZE, payload, size);
        return SendAll(c, message, ROLP_HEADER_SIZE + size);
    }
    return SendAll(c, reinterpret_cast<const char*>(head), ROLP_HEADER_SIZE) && SendAll(c, payload, size);
}

// Sends everything or marks the connection closed and returns false; on a connection already
// closed it sends nothing. MSG_NOSIGNAL turns a vanished client into an error return instead of a
// SIGPIPE that would end the process.
bool RolpServer::SendAll(Connection& c, const char* data, size_t count) {
    auto lastProgress = std::chrono::steady_clock::now();
    while (count > 0 && !c.closed) {
        const ssize_t r = ::send(c.fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            ++m_sendCalls;
            data += r;
            count -= static_cast<size_t>(r);
            // The limit runs from the last byte moved, not from the start, so a slow but steady
            // reader can take a reply of any length.
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            c.closed = true;
            break;
        }
        // Closes rather than just returning, because a message cut off midway would leave the
        // client out of step with the stream.
        if (m_stop ||
            std::chrono::steady_clock::now() - lastProgress > std::chrono::milliseconds(SEND_GIVE_UP_MS)) {
            c.closed = true;
            break;
        }
        // Waits at most 100 ms for room, so m_stop and the time limit are looked at again soon.
        pollfd p{c.fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return !c.closed;
}
