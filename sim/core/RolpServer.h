// The simulated instrument's ROLP server: TCP port 1861 (or another) on one IPv4 address, served by a
// thread of its own so that a test can run it in its own process.
//
// It checks each header, joins the parts of a message up to EOI, hands the message to the instrument
// and sends the reply numbered like the command. Empty messages carry remote, local, clear and poll; an
// urgent 'S' is answered by an urgent status byte. Faults are injected for the next reply (or the next
// command or urgent byte), in the order they were injected; several may apply to one reply.
#pragma once

#include "comm/Rolp.h"
#include "sim/core/SimInstrument.h"
#include "sim/core/SimTranscript.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

enum class RolpFault {
    SplitReply,     // the reply goes out in parts of at most argument bytes, EOI on the last only
    StaleReply,     // first a whole reply "STALE\n" numbered argument (0: one below the command's number)
    SrqMessage,     // first a service-request message whose payload is the character argument ('1', '0')
    BadVersion,     // the reply's header carries version 2
    NoDataFlag,     // the reply's header lacks the DATA flag
    ShortHeader,    // only argument bytes (fewer than 8) of the reply's header, then the connection closes
    StallPayload,   // the header and argument bytes of the payload, then nothing more; the connection stays
    TrickleReply,   // the header announces 0x7fffffff bytes; the reply's bytes follow one at a time,
                    // argument ms apart, then nothing more; the connection stays
    Delay,          // the reply waits argument milliseconds
    DropConnection, // the next command closes the connection instead of being answered
    NoUrgentReply,  // the next urgent byte gets no answer
    CorruptByte,    // the byte at offset argument of the next message received (its parts joined up to
                    // EOI) that is long enough to hold it reaches the instrument inverted; the transcript
                    // keeps what was sent
};

class RolpServer {
public:
    RolpServer(SimInstrument& instrument, SimTranscript& transcript);
    ~RolpServer();

    // Listens on address:port and starts serving; false (and nothing started) when it cannot bind.
    bool Start(const QString& address, uint16_t port = ROLP_PORT);
    // Listens on port of a loopback address 127.x.y.z that no one else uses, trying random candidates,
    // so that parallel tests and parallel checkouts never clash; false when none was found.
    bool StartOnFreeLoopback(uint16_t port = ROLP_PORT);
    // Closes every connection and the listening socket and ends the thread.
    void Stop();

    QString Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    // Replies carry the command's sequence number (the default) or 0, as from a peer that does not
    // number its messages.
    void SetNumbered(bool numbered) { m_numbered = numbered; }
    void InjectFault(RolpFault fault, int argument = 0);
    // Connections accepted since the start, and those open now.
    int Connections() const { return m_accepted; }
    int OpenConnections() const { return m_open; }
    // Send calls that moved bytes since the start: a small reply takes one, header and payload together.
    int SendCalls() const { return m_sendCalls; }

private:
    struct Connection;
    struct Fault {
        RolpFault kind;
        int argument;
    };

    void Run();
    void Wake();
    void Serve(Connection& c);
    void HandleUrgent(Connection& c);
    void HandleMessage(Connection& c, const RolpHeader& header, const QByteArray& payload);
    void SendReply(Connection& c, uint8_t commandSequence, const QByteArray& reply);
    bool SendMessage(Connection& c, uint8_t flags, uint8_t sequence, const QByteArray& payload);
    // A header and its payload, in one write when the payload is small (ROLP_SINGLE_SEND_LIMIT).
    bool SendFramed(Connection& c, const unsigned char head[ROLP_HEADER_SIZE], const char* payload,
                    size_t size);
    // The TrickleReply fault: head with its length made 0x7fffffff, then bytes one at a time.
    void Trickle(Connection& c, const unsigned char head[ROLP_HEADER_SIZE], const QByteArray& bytes,
                 int intervalMs);
    bool SendAll(Connection& c, const char* data, size_t count);
    // Takes the queued faults that apply to a reply; the others stay queued.
    QList<Fault> TakeFaults(bool (*applies)(RolpFault));
    // Applies the first queued CorruptByte fault that fits in message, taking it from the queue.
    void CorruptMessage(QByteArray& message);

    SimInstrument& m_instrument;
    SimTranscript& m_transcript;
    QString m_address;
    uint16_t m_port = ROLP_PORT;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_numbered{true};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_open{0};
    std::atomic<int> m_sendCalls{0};
    std::mutex m_faultMutex;
    QList<Fault> m_faults;
    std::list<std::unique_ptr<Connection>> m_connections; // the server thread's only
};

// One simulated instrument reachable over ROLP on its own loopback address: what a test starts.
//
//   SimInstance sim;
//   ASSERT_TRUE(sim.Start());
//   CNetworkDevice device(BUS_NET, sim.Address(), QString());
//   ... device.WriteString("*IDN?") ...
//   EXPECT_EQ(sim.Transcript().Commands(), QStringList{"*IDN?"});
class SimInstance {
public:
    SimInstance() : m_server(m_instrument, m_transcript) {}
    bool Start() { return m_server.StartOnFreeLoopback(); }
    void Stop() { m_server.Stop(); }

    QString Address() const { return m_server.Address(); }
    SimInstrument& Instrument() { return m_instrument; }
    SimTranscript& Transcript() { return m_transcript; }
    RolpServer& Server() { return m_server; }

private:
    SimInstrument m_instrument;
    SimTranscript m_transcript;
    RolpServer m_server;
};
