// The operating system's TCP sockets, as the instrument link uses them, behind one small interface.
//
// The platform side lives in Socket_posix.cpp. A test installs its own SocketApi (usually one that
// forwards to System() and counts) to see what a TCP peer cannot: how many send calls a message took
// and how large each receive was.
//
// Every wait is bounded: a peer that stops reading or writing fails the call after the time given,
// so that nothing here can hang the program.
#pragma once

#include "framework/Service.h"

#include <QByteArray>

#include <cstdint>

using SocketHandle = int;
constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;

class SocketApi : public Service<SocketApi> {
public:
    // Starts the socket library once per process; false when it cannot be started.
    virtual bool Startup() = 0;
    // The first IPv4 address of a host name, in host byte order; false when the name does not resolve.
    virtual bool Resolve(const QByteArray& host, uint32_t* address) = 0;
    // A TCP socket over IPv4, or INVALID_SOCKET_HANDLE.
    virtual SocketHandle Create() = 0;
    virtual bool SetNoDelay(SocketHandle s) = 0;
    // Closing then resets the connection at once.
    virtual bool SetLingerZero(SocketHandle s) = 0;
    // Connects to address (host byte order) and port, waiting at most ms; true only when the connection
    // was established (a refusal is a failure, however soon it comes).
    virtual bool Connect(SocketHandle s, uint32_t address, uint16_t port, int ms) = 0;
    // One send call: all count bytes, waiting at most ms whenever the peer takes none. The count, or -1.
    virtual long Send(SocketHandle s, const char* data, long count, int ms) = 0;
    // One receive call of at most count bytes, waiting at most ms for the first of them: the number
    // received, 0 when the peer closed the connection, -1 on an error or when nothing came in time.
    virtual long Receive(SocketHandle s, char* data, long count, int ms) = 0;
    // Out-of-band (urgent) data: one byte each way; the receive waits at most ms. 1 or -1.
    virtual long SendUrgent(SocketHandle s, uint8_t byte) = 0;
    virtual long ReceiveUrgent(SocketHandle s, uint8_t* byte, int ms) = 0;
    // True when the last failed call failed because its time ran out.
    virtual bool LastErrorWasTimeout() = 0;
    virtual void Close(SocketHandle s) = 0;

    // The system's sockets: the ones in use when none is installed, and the ones an installed api
    // forwards to.
    static SocketApi& System();
    static SocketApi& Fallback() { return System(); }
};
