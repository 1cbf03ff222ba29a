// The instrument link's sockets on POSIX: BSD sockets with poll, MSG_NOSIGNAL and urgent data.
#include "comm/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Carries the instrument link over IPv4 TCP sockets with time limits. Send and Receive try the
// transfer without blocking first and turn to WaitFor, which sits in poll, only when the kernel
// has no room or no data; Connect waits the same way for its handshake. Whether a wait ran out is
// kept in this per-thread flag. Connecting and transferring clear it on entry, so
// LastErrorWasTimeout has to be asked on the same thread, before the next such call.
thread_local bool t_lastTimedOut = false;

using SteadyClock = std::chrono::steady_clock;

// Never returns a negative number, because poll takes a negative time-out as "wait for ever".
int MsUntil(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on s; 1 ready, 0 time ran out, -1 failed. Signals do not cut the wait short.
int WaitFor(SocketHandle s, short events, int ms) {
    if (s < 0)
        return -1;
    // The deadline is fixed once, so a wait resumed after a signal gets only what is left: with
    // 500 ms and a signal after 200, the next poll gets about 300.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    for (;;) {
        pollfd p{s, events, 0};
        const int r = ::poll(&p, 1, MsUntil(deadline));
        // Error and hang-up events count as ready too; the caller learns of them from its next
        // socket call or from SO_ERROR.
        if (r > 0)
            return 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

class PosixSockets : public SocketApi {
public:
    bool Startup() override { return true; }

    bool Resolve(const QByteArray& host, uint32_t* address) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (host.isEmpty() || ::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
            return false;
        bool ok = false;
        for (addrinfo* a = found; a; a = a->ai_next) {
            // The first IPv4 entry wins. It is turned into host byte order here, and Connect turns
            // it back with htonl.
            if (a->ai_family == AF_INET && a->ai_addr) {
                *address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
                ok = true;
                break;
            }
        }
        ::freeaddrinfo(found);
        return ok;
    }

    SocketHandle Create() override {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return s >= 0 ? s : INVALID_SOCKET_HANDLE;
    }

    bool SetNoDelay(SocketHandle s) override {
        int on = 1;
        return ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
    }

    bool SetLingerZero(SocketHandle s) override {
        // Linger on with zero seconds: close then drops unsent data and resets the connection
        // instead of finishing it in the background.
        linger l{1, 0};
        return ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0;
    }

    bool Connect(SocketHandle s, uint32_t address, uint16_t port, int ms) override {
        t_lastTimedOut = false;
        // The socket is non-blocking only while connecting, so that connect returns at once and
        // the wait can be limited to ms. The saved flags are put back on success and on failure
        // alike once the attempt has been made.
        const int flags = ::fcntl(s, F_GETFL, 0);
        if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
            return false;
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        peer.sin_addr.s_addr = htonl(address);
        bool ok = false;
        if (::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            const int w = WaitFor(s, POLLOUT, ms);
            t_lastTimedOut = w == 0;
            // A refused connection also makes the socket writable: only SO_ERROR tells them apart.
            int error = 0;
            socklen_t len = sizeof error;
            // The order matters: SO_ERROR is read only after the socket became ready, since a
            // pending connection would still show no error and look established.
            ok = w == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        ::fcntl(s, F_SETFL, flags);
        return ok;
    }

    long Send(SocketHandle s, const char* data, long count, int ms) override {
        t_lastTimedOut = false;
        long sent = 0;
        while (sent < count) {
            // MSG_DONTWAIT makes just this call non-blocking and leaves the socket's mode alone.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE, which would end the process by default.
            const ssize_t r =
                ::send(s, data + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r > 0) {
                // The kernel may take only part: if 4 of 10 bytes go, the next round sends 6 from
                // data + 4.
                sent += r;
                continue;
            }
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Each wait gets the full ms again, so the limit applies to a stall and not to the
                // whole message. A failure part way returns -1, and the count already sent is not
                // reported.
                const int w = WaitFor(s, POLLOUT, ms);
                if (w == 1)
                    continue;
                t_lastTimedOut = w == 0;
            }
            return -1;
        }
        return sent;
    }

    long Receive(SocketHandle s, char* data, long count, int ms) override {
        t_lastTimedOut = false;
        // Only one wait is allowed. If the socket was reported ready but still has no data, the
        // call fails with the time-out flag clear, rather than waiting another full ms.
        bool waited = false;
        for (;;) {
            const ssize_t r = ::recv(s, data, static_cast<size_t>(count), MSG_DONTWAIT);
            if (r >= 0)
                return r;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || waited)
                return -1;
            const int w = WaitFor(s, POLLIN, ms);
            if (w != 1) {
                t_lastTimedOut = w == 0;
                return -1;
            }
            waited = true;
        }
    }

    long SendUrgent(SocketHandle s, uint8_t byte) override {
        t_lastTimedOut = false;
        const char c = static_cast<char>(byte);
        return ::send(s, &c, 1, MSG_OOB | MSG_NOSIGNAL) == 1 ? 1 : -1;
    }

    long ReceiveUrgent(SocketHandle s, uint8_t* byte, int ms) override {
        t_lastTimedOut = false;
        // One deadline covers all rounds, so retries for a late byte cannot stretch the wait
        // beyond ms.
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
        for (;;) {
            const int w = WaitFor(s, POLLPRI, MsUntil(deadline));
            if (w != 1) {
                t_lastTimedOut = w == 0;
                return -1;
            }
            char c = 0;
            const ssize_t r = ::recv(s, &c, 1, MSG_OOB | MSG_DONTWAIT);
            if (r == 1) {
                *byte = static_cast<uint8_t>(c);
                return 1;
            }
            // The urgent mark can come a moment before its byte; anything else is a failure.
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && MsUntil(deadline) > 0)
                continue;
            return -1;
        }
    }

    bool LastErrorWasTimeout() override { return t_lastTimedOut; }

    void Close(SocketHandle s) override {
        if (s >= 0)
            ::close(s);
    }
};

} // namespace

SocketApi& SocketApi::System() {
    // Built on first use and shared by all callers; it holds no members, since the only state is
    // the per-thread flag.
    static PosixSockets system;
    return system;
}
