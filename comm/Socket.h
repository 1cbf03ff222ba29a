// The operating system's TCP sockets, as the instrument link uses them, behind one small interface.
//
// The platform side lives in Socket_posix.cpp. A test installs its own SocketApi (usually one that
// forwards to the system's and counts) to see what a TCP peer cannot: how many send calls a message took
// and how large each receive was.
#pragma once

#include <QByteArray>

#include <cstdint>

using SocketHandle = int;
constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;

enum class SocketWait {
    Ready,    // the socket is readable (or has urgent data)
    TimedOut, // nothing came in the time given
    Failed,   // the wait itself failed, or the socket is invalid
};

class SocketApi {
public:
    virtual ~SocketApi() = default;

    // Starts the socket library once per process; false when it cannot be started.
    virtual bool Startup() = 0;
    // The first IPv4 address of a host name, in host byte order; false when the name does not resolve.
    virtual bool Resolve(const QByteArray& host, uint32_t* address) = 0;
    // A TCP socket over IPv4, or INVALID_SOCKET_HANDLE.
    virtual SocketHandle Create() = 0;
    virtual bool SetNoDelay(SocketHandle s) = 0;
    // Closing then resets the connection at once.
    virtual bool SetLingerZero(SocketHandle s) = 0;
    // Bounds each blocking send: a peer that stops reading fails the send after ms milliseconds.
    virtual bool SetSendTimeout(SocketHandle s, int ms) = 0;
    virtual bool SetNonBlocking(SocketHandle s, bool on) = 0;
    // Starts a connection to address (host byte order) and port; false when it failed at once.
    virtual bool StartConnect(SocketHandle s, uint32_t address, uint16_t port) = 0;
    // Waits up to ms for a started connection; true only when it was established.
    virtual bool WaitConnected(SocketHandle s, int ms) = 0;
    virtual SocketWait WaitReadable(SocketHandle s, int ms) = 0;
    virtual SocketWait WaitUrgent(SocketHandle s, int ms) = 0;
    // One send call: the number of bytes sent, or -1. Urgent sends out-of-band data.
    virtual long Send(SocketHandle s, const char* data, long count, bool urgent) = 0;
    // One receive call: the number of bytes, 0 when the peer closed, -1 on an error.
    virtual long Receive(SocketHandle s, char* data, long count, bool urgent) = 0;
    // True when the last failed call failed because its time ran out.
    virtual bool LastErrorWasTimeout() = 0;
    virtual void Close(SocketHandle s) = 0;

    // The sockets in use; never null.
    static SocketApi& Instance();
    // Makes api the sockets in use (nullptr: the system's). The caller keeps ownership.
    static void Install(SocketApi* api);
    // The system's sockets, for an installed api to forward to.
    static SocketApi& System();
};
