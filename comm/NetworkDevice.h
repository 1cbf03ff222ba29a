// The network bus: CNetworkDevice reaches the instrument over TCP port 1861 with ROLP framing through
// its CNetworkLink, which holds the socket, the framing state and the link's status triple.
//
// The link connects on demand before each operation and keeps the connection until Disconnect, the
// destructor, a device clear that reconnects, or a header it cannot trust. Sequence numbers let the
// instrument match replies to commands: every part of one message carries the same number, and the
// number moves on after the part with EOI; replies to older commands are dropped.
#pragma once

#include "comm/Device.h"
#include "comm/Rolp.h"
#include "comm/Socket.h"

#include <QString>

#include <cstdint>

class CNetworkLink {
public:
    explicit CNetworkLink(const QString& address);
    ~CNetworkLink();

    // Connects unless connected, waiting at most seconds; 1 when connected.
    int Connect(int seconds);
    // A TCP socket with TCP_NODELAY and a zero linger time; FALSE when no socket could be made.
    BOOL CreateSocket();
    void CloseSocket();
    // Sends one message part: the header and count bytes. 1 when every byte went out.
    int Send(const char* bytes, int count, int eoi, int clear, int poll);
    // Waits for and reads one header; 1 with its fields, 0 when none came (the caller loops until
    // its time-out, see Receive).
    int ReadHeader(uint32_t* length, int* eoi, int* srq, int* sequence);
    // Reads up to max bytes of one reply into buffer (which may be null in flush mode). flushOnly
    // discards the rest of a pending payload; stopAtSrq ends the read after a service-request message.
    // Returns the number of bytes read.
    int Receive(char* buffer, int max, int flushOnly, int stopAtSrq);
    // Receives and throws away count payload bytes of the current read, within its budget (see
    // FLOOR_BYTES_PER_SECOND); false, with the link closed, when they did not all come.
    bool dumpData(uint32_t count);
    // A device clear message; force (or a failed send, or a peer that does not number its messages)
    // also reconnects.
    void DeviceClear(int force);
    // The status byte (0-255); ERR in the status when none came.
    int serialPoll();
    // Sends byte as urgent data and waits for the urgent reply byte; TRUE when one came.
    BOOL ExchangeOutOfBand(uint8_t byte, uint8_t* reply);
    // The instrument's IPv4 address (host byte order); false when the address is empty, does not
    // resolve, or is a dotted text with a number above 255 that does not resolve either.
    bool GetDeviceIPAddress(uint32_t* address);

    // True when a reply with this sequence number answers a command older than the last one sent.
    static bool IsStaleReply(int lastSequence, int receivedSequence, bool srqMessage);

    QString GetAddress() const { return m_address; }
    // At most 255 characters are kept. The new address is used from the next connection.
    void SetAddress(const QString& address);
    float GetTimeout() const { return m_timeout; }
    void SetTimeout(float seconds);
    void SetRemote(int remote) { m_remote = remote; }
    int IsConnected() const { return m_connected; }
    bool PeerNumbersMessages() const { return m_peerNumbers != 0; }
    int NextSequence() const { return m_nextSequence; }
    int LastSequence() const { return m_lastSequence; }
    DeviceStatus Status() const { return {m_status, m_error, m_count}; }
    void SetUserAbort(uint8_t abort) { m_userAbort = abort; }
    uint8_t UserAbort() const { return m_userAbort; }

    // Largest single receive.
    static constexpr int PIECE_SIZE = 512;
    // Payloads shorter than this go out in one send together with their header.
    static constexpr int SINGLE_SEND_LIMIT = ROLP_SINGLE_SEND_LIMIT;
    // Longest wait for the next header before the read's time-out is checked again.
    static constexpr int HEADER_WAIT_MS = 250;
    // The slowest a payload may come. Every wait is bounded by the time-out, but a peer that sends one
    // byte now and then would keep each wait short and still hold the program for as long as its
    // announced length lasts (decades for 2 GiB at two bytes a second). So a read has its time-out plus
    // what the payload bytes it has moved so far need at this rate: one that falls behind ends as a stall
    // does. A read of n bytes thus ends within the time-out plus n at this rate; no Ethernet instrument
    // is this slow.
    static constexpr int64_t FLOOR_BYTES_PER_SECOND = 64 * 1024;

private:
    enum Pending { PENDING_NONE = 0, PENDING_PAYLOAD = 1, PENDING_ERROR = 2 };

    int TimeoutMs() const;
    // What is left of the current read's budget: its time-out plus m_readMoved bytes at the floor rate,
    // counted from its start; zero or less when it is spent.
    int64_t ReadBudgetLeftMs() const;
    // Receives count bytes of the current payload into dest (null: throws them away), adding what came
    // to *got; false when the peer closed, a receive failed, or no byte came within the time-out or what
    // is left of the read's budget.
    bool ReceivePayload(char* dest, uint32_t count, uint32_t* got);
    void Reconnect();

    bool m_socketsReady = false; // the socket library started for this link
    QString m_address;
    float m_timeout = 10.0f;
    int m_remote = 0;
    int m_connected = 0;
    SocketHandle m_socket = INVALID_SOCKET_HANDLE;
    uint32_t m_peerAddress = 0;
    int m_status = 0;
    int m_error = 0;
    int m_count = 0;
    int m_pieceSize = PIECE_SIZE;
    int m_pending = PENDING_NONE;
    uint8_t m_peerNumbers = 0;
    uint8_t m_waiting = 0;
    int64_t m_readStart = 0;  // monotonic milliseconds at which the current read began
    uint64_t m_readMoved = 0; // payload bytes the current read has received, kept or thrown away
    int m_nextSequence = 1;
    int m_lastSequence = 1;
    uint8_t m_userAbort = 0;
    // The message being read.
    uint32_t m_messageLength = 0;
    int m_messageEoi = 0;
    int m_messageSrq = 0;
    uint32_t m_messageRead = 0;

    CNetworkLink(const CNetworkLink&) = delete;
    CNetworkLink& operator=(const CNetworkLink&) = delete;
};

// What the "Network Device" dialog edits.
struct NetworkDeviceSettings {
    QString Address;
    QString SimDesc;
    QString SimFamily;
    QString SimSampleRate;
    QString SimChannels;
    QString SimMemory;
};

// What the dialog starts from: address, and the simulation values device keeps.
NetworkDeviceSettings DialogSettingsOf(const CDevice& device, const QString& address);
// Keeps the simulation values the dialog edited; the address is the bus's own to apply.
void KeepSimSettings(const NetworkDeviceSettings& settings, CDevice& device);

class CNetworkDevice : public CDevice {
public:
    // The dialog, read-thread and pump-polling options are those the device list passes; this bus has
    // one dialog and reads on the calling thread, so it keeps none of them. The settings text is not
    // kept either.
    CNetworkDevice(int bus, const QString& address, const QString& settings, uint8_t dialogOption = 1,
                   uint8_t readThreadOption = 0, uint8_t pumpPollingOption = 0);
    ~CNetworkDevice() override;

    void Disconnect() override;
    QString GetAddressString() override;
    int Init() override;
    int Remote() override;
    int Local() override;
    int IsPresent() override;
    int Configure() override;
    int LocalAll() override;
    int SerialPoll(unsigned short results[5]) override;
    float SetTimeout(float seconds) override;
    int WriteBinary(const char* bytes, int count) override;
    int WriteBinaryNOEOI(const char* bytes, int count) override;
    int ReadString(char* buffer, int max) override;
    int ReadLine(char* buffer, int max) override;
    int ReadBinary(char* buffer, int max) override;
    int GetStatus(int* status, int* error, int* count) override;
    int WaitForOPC() override;
    void DeviceClear(int force) override;
    int SupportsBinaryTransfers() override;
    void SetUserAbort(uint8_t abort) override;

    // Connects unless connected, waiting at most seconds; returns the result of the link's Connect.
    // Every operation that moves data calls it first, with 2 seconds.
    int EnsureConnected(int seconds);

    CNetworkLink& Link() { return m_Link; }

protected:
    // A complete message is one ROLP message with EOI.
    int SendText(const char* text, int length, bool endMessage) override;

private:
    int Read(char* buffer, int max);

    CNetworkLink m_Link;
};
