// The network bus: the ROLP link (connect on demand, the header and payload state machine, sequence
// numbers and stale replies, service requests, device clear, both serial polls) and CNetworkDevice.
#include "comm/NetworkDevice.h"

#include "comm/BusDialogs.h"
#include "framework/Clock.h"
#include "framework/Prompter.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Shared by all links, so the socket library is started by the first one that manages it. After a
// failed start it stays false and the next link constructed tries again.
bool g_socketsStarted = false;

// The link measures its time-outs on the monotonic clock: its waits are real socket waits, which an
// installed test clock could not shorten anyway.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The time allowed for a connect that a device operation, a reconnect or a device clear sets off.
// It is separate from the read and write time-out.
constexpr int CONNECT_SECONDS = 2;
constexpr uint32_t BROADCAST_ADDRESS = 0xFFFFFFFFu;

// Four dotted decimal numbers, each 0-255; anything else is a name for the resolver.
bool ParseDottedQuad(const QByteArray& text, uint32_t* address) {
    // The first number ends up in the highest byte: parts 1, 2, 3 and 4 give 0x01020304. The
    // result is written only on success, so a rejected text leaves the caller's variable as it
    // was.
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    uint32_t value = 0;
    for (const QByteArray& part : parts) {
        // At most three digits keeps number at 999 or less, so it cannot overflow before the range
        // check. Leading zeros are read as decimal: "010" is 10.
        if (part.isEmpty() || part.size() > 3)
            return false;
        int number = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + (c - '0');
        }
        if (number > 255)
            return false;
        value = (value << 8) | static_cast<uint32_t>(number);
    }
    *address = value;
    return true;
}

} // namespace

// ---- CNetworkLink ---------------------------------------------------------------------------------

CNetworkLink::CNetworkLink(const QString& address) {
    SetAddress(address);
    if (!g_socketsStarted) {
        g_socketsStarted = SocketApi::Instance().Startup();
        if (!g_socketsStarted)
            QvMessageBox(QStringLiteral("Failure to startup WinSock (WSAStartup)"), MB_OK | MB_ICONERROR,
                         QStringLiteral("Error"));
    }
    // The link keeps the outcome as it stood at its construction. If the start failed, its Connect
    // fails with IBERR_TRANSFER, even if a later link gets the sockets started.
    m_socketsReady = g_socketsStarted;
}

CNetworkLink::~CNetworkLink() {
    CloseSocket();
}

void CNetworkLink::SetAddress(const QString& address) {
    m_address = address.left(255);
}

void CNetworkLink::SetTimeout(float seconds) {
    m_timeout = seconds;
}

int CNetworkLink::TimeoutMs() const {
    const double ms = static_cast<double>(m_timeout) * 1000.0;
    if (!(ms > 0))
        return 0;
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool CNetworkLink::GetDeviceIPAddress(uint32_t* address) {
    const QByteArray text = m_address.toLatin1();
    // An empty address names no instrument; it must never fall back to this computer.
    if (text.isEmpty())
        return false;
    if (ParseDottedQuad(text, address))
        return true;
    return SocketApi::Instance().Resolve(text, address);
}

// An old socket is closed first so that its handle is not lost. A socket option that cannot be set
// is reported but is not fatal: the link still works with the socket it has.
BOOL CNetworkLink::CreateSocket() {
    CloseSocket();
    SocketApi& api = SocketApi::Instance();
    m_socket = api.Create();
    if (m_socket == INVALID_SOCKET_HANDLE)
        return FALSE;
    // Commands must reach the instrument at once, and a closed link must not linger.
    if (!api.SetNoDelay(m_socket))
        QvMessageBox(QStringLiteral("Could not set socket option 'TCP_NODELAY'"), MB_OK | MB_ICONERROR,
                     QStringLiteral("Error"));
    if (!api.SetLingerZero(m_socket))
        QvMessageBox(QStringLiteral("Could not set socket option 'SO_LINGER'"), MB_OK | MB_ICONERROR,
                     QStringLiteral("Error"));
    return TRUE;
}

// Besides the handle, this forgets what belonged to the connection: a half-read message and
// whether the peer numbers its messages. The send sequence is left alone and runs on across
// connections. Calling it with no socket open only resets the state.
void CNetworkLink::CloseSocket() {
    if (m_socket != INVALID_SOCKET_HANDLE)
        SocketApi::Instance().Close(m_socket);
    m_pending = PENDING_NONE;
    m_connected = 0;
    m_peerNumbers = 0;
    m_socket = INVALID_SOCKET_HANDLE;
}

// Returns 1 at once when a connection is already held. That says nothing about the peer, whose
// loss shows only at the next send or receive. Every failure goes through fail, which leaves no
// socket open and sets IBSTA_ERR, with IBERR_ADDRESS for an unusable address and IBERR_TRANSFER
// for the rest.
int CNetworkLink::Connect(int seconds) {
    if (m_connected)
        return 1;
    auto fail = [this](int error) {
        CloseSocket();
        m_status = IBSTA_ERR;
        m_error = error;
        m_count = 0;
        return 0;
    };
    if (!m_socketsReady)
        return fail(IBERR_TRANSFER);
    uint32_t address = 0;
    // 0.0.0.0 would reach this computer and the broadcast address no instrument: both are bad addresses.
    if (!GetDeviceIPAddress(&address) || address == 0 || address == BROADCAST_ADDRESS)
        return fail(IBERR_ADDRESS);
    if (!CreateSocket())
        return fail(IBERR_TRANSFER);
    m_peerAddress = address;
    // The seconds are limited before the multiplication so that it cannot overflow: 3000000
    // becomes 2147483 and then 2147483000 ms. Zero or less gives 0.
    const int ms = seconds > 0 ? std::min(seconds, INT_MAX / 1000) * 1000 : 0;
    if (!SocketApi::Instance().Connect(m_socket, address, ROLP_PORT, ms))
        return fail(IBERR_TRANSFER);
    m_connected = 1;
    return 1;
}

void CNetworkLink::Reconnect() {
    CloseSocket();
    Connect(CONNECT_SECONDS);
}

// Sends one header and its payload. A count of 0 with null bytes is valid and sends the header
// alone, which is how the remote state, a device clear and a serial poll travel. Returns 1 only
// when everything went out.
int CNetworkLink::Send(const char* bytes, int count, int eoi, int clear, int poll) {
    // The unread rest of an earlier message is thrown away first, otherwise the next read would
    // continue it instead of reading the new reply. If that fails, dumpData has closed the socket
    // and the m_connected check below fails the send.
    if (m_pending == PENDING_PAYLOAD)
        Receive(nullptr, 0, 1, 0);
    m_status &= IBSTA_RQS;
    m_error = IBERR_NONE;
    m_count = 0;
    if (count < 0 || (count > 0 && !bytes) || !m_connected) {
        m_status |= IBSTA_ERR;
        m_error = IBERR_TRANSFER;
        return 0;
    }

    RolpHeader header;
    header.flags = ROLP_DATA;
    if (eoi)
        header.flags |= ROLP_EOI;
    if (m_remote)
        header.flags |= ROLP_REMOTE;
    if (clear)
        header.flags |= ROLP_CLEAR;
    if (poll)
        header.flags |= ROLP_POLL;
    // Every part of one message carries the same number; it moves on after the part with EOI.
    m_lastSequence = m_nextSequence;
    // Numbers run from 1 to 255 and then start at 1 again. Zero is left out because IsStaleReply
    // and m_peerNumbers take a 0 as "not numbered".
    if (eoi && ++m_nextSequence == 256)
        m_nextSequence = 1;
    header.sequence = static_cast<uint8_t>(m_lastSequence);
    header.length = static_cast<uint32_t>(count);

    SocketApi& api = SocketApi::Instance();
    bool ok;
    // A short message is joined to its header and handed over in one call; with TCP_NODELAY set,
    // two calls could put the header on the wire by itself. A longer one is sent in two calls,
    // which avoids copying the payload.
    if (count < SINGLE_SEND_LIMIT) {
        char message[ROLP_HEADER_SIZE + SINGLE_SEND_LIMIT];
        EncodeRolpHeader(header, reinterpret_cast<unsigned char*>(message));
        if (count > 0)
            std::memcpy(message + ROLP_HEADER_SIZE, bytes, static_cast<size_t>(count));
        const long total = ROLP_HEADER_SIZE + count;
        ok = api.Send(m_socket, message, total, TimeoutMs()) == total;
    } else {
        unsigned char head[ROLP_HEADER_SIZE];
        EncodeRolpHeader(header, head);
        ok = api.Send(m_socket, reinterpret_cast<const char*>(head), ROLP_HEADER_SIZE, TimeoutMs()) ==
                 ROLP_HEADER_SIZE &&
             api.Send(m_socket, bytes, count, TimeoutMs()) == count;
    }
    if (ok) {
        // The count covers the payload only, without the header bytes.
        m_count = count;
        m_status = IBSTA_SEND_DONE;
        return 1;
    }
    m_status |= IBSTA_ERR;
    if (api.LastErrorWasTimeout())
        m_status |= IBSTA_TIMO;
    m_error = IBERR_TRANSFER;
    // The link is dead or out of step: the next operation connects again.
    CloseSocket();
    return 0;
}

// Gives 0 for three different cases that Receive must tell apart. m_waiting at 0 means the read's
// time-out has passed; m_connected at 0 means the link is lost; with both still set, only this
// wait ended or the link was reconnected, and the caller may try again.
int CNetworkLink::ReadHeader(uint32_t* length, int* eoi, int* srq, int* sequence) {
    const int64_t elapsed = NowMs() - m_readStart;
    // The comparison is strict, so a time-out of 0 still gets one look at what has already
    // arrived, as long as no full millisecond has passed.
    if (elapsed > TimeoutMs()) {
        m_waiting = 0;
        m_readStart = 0;
        return 0;
    }
    m_waiting = 1;
    if (m_socket == INVALID_SOCKET_HANDLE)
        return 0;
    SocketApi& api = SocketApi::Instance();
    unsigned char bytes[ROLP_HEADER_SIZE] = {};
    // The first wait lasts no longer than what is left of the read's time-out, so that a short read
    // returns in about its own time.
    const int firstWait = static_cast<int>(std::min<int64_t>(HEADER_WAIT_MS, TimeoutMs() - elapsed));
    long got = api.Receive(m_socket, reinterpret_cast<char*>(bytes), ROLP_HEADER_SIZE, firstWait);
    if (got < 0 && api.LastErrorWasTimeout())
        return 0;
    // Once a header has begun, its remaining bytes are waited for even if the read's time-out runs
    // out meanwhile. Giving up here would leave the stream in the middle of a header.
    while (got > 0 && got < ROLP_HEADER_SIZE) {
        const long r = api.Receive(m_socket, reinterpret_cast<char*>(bytes) + got, ROLP_HEADER_SIZE - got,
                                   HEADER_WAIT_MS);
        if (r <= 0)
            break;
        got += r;
    }
    const RolpHeader header = DecodeRolpHeader(bytes);
    // This also catches a closed connection and a receive error other than a time-out, since got
    // is then below the header size. After a successful reconnect the read goes on waiting on the
    // new connection with the time it has left.
    if (got < ROLP_HEADER_SIZE || !IsValidRolpHeader(header)) {
        // The stream can no longer be trusted to be in step with the messages.
        Reconnect();
        return 0;
    }
    *length = header.length;
    *eoi = (header.flags & ROLP_EOI) ? 1 : 0;
    *srq = (header.flags & ROLP_SRQ) ? 1 : 0;
    *sequence = header.sequence;
    return 1;
}

// A reply is stale when its number lies behind the last one sent. With 5 sent, a reply numbered 4
// gives d = 1 and is dropped. Across the wrap, 2 sent and 254 received gives -252, corrected by
// 255 to 3, also stale. The correction is 255, not 256, because 0 is not in the cycle. Unnumbered
// replies and service requests are not judged by age.
bool CNetworkLink::IsStaleReply(int lastSequence, int receivedSequence, bool srqMessage) {
    int d = lastSequence - receivedSequence;
    if (d < -128)
        d += 255;
    return receivedSequence != 0 && d > 0 && !srqMessage;
}

int64_t CNetworkLink::ReadBudgetLeftMs() const {
    // Each byte moved extends the budget at the floor rate. With a time-out of 2000 ms and three
    // times FLOOR_BYTES_PER_SECOND moved, the budget is 5000 ms, so 1000 ms are left after 4000.
    // The result is negative once the transfer has fallen behind.
    const int64_t budget = TimeoutMs() + static_cast<int64_t>(m_readMoved * 1000 / FLOOR_BYTES_PER_SECOND);
    return budget - (NowMs() - m_readStart);
}

// Reads exactly count bytes, or fails part-way. A null dest discards them. *got is added to, not
// reset, so the caller sets it to 0 first and may use it over several calls. It is right after a
// failure too, as is m_messageRead, from which Receive works out what is left.
bool CNetworkLink::ReceivePayload(char* dest, uint32_t count, uint32_t* got) {
    SocketApi& api = SocketApi::Instance();
    char scratch[PIECE_SIZE];
    while (count > 0) {
        // m_pieceSize must be above 0 and no larger than PIECE_SIZE, because discarded bytes are
        // written into scratch.
        const long piece = static_cast<long>(std::min<uint32_t>(count, static_cast<uint32_t>(m_pieceSize)));
        // A peer that stalls mid-payload fails the read at its time-out, and one that trickles fails it
        // once it falls behind the floor rate; a transfer that keeps moving may take as long as it needs.
        // With the budget spent, bytes already here are still taken.
        const int64_t left = ReadBudgetLeftMs();
        const int wait = static_cast<int>(std::clamp<int64_t>(left, 0, TimeoutMs()));
        const long r = api.Receive(m_socket, dest ? dest : scratch, piece, wait);
        if (r <= 0)
            return false;
        if (dest)
            dest += r;
        count -= static_cast<uint32_t>(r);
        m_messageRead += static_cast<uint32_t>(r);
        m_readMoved += static_cast<uint64_t>(r);
        *got += static_cast<uint32_t>(r);
    }
    return true;
}

// Discards payload bytes under the same time budget as a normal read, so m_readStart and
// m_readMoved must have been set by Receive before. A false result means the socket is already
// closed.
bool CNetworkLink::dumpData(uint32_t count) {
    uint32_t got = 0;
    if (ReceivePayload(nullptr, count, &got))
        return true;
    CloseSocket(); // out of step with the messages: the next operation connects again
    return false;
}

// Collects a reply that may span several messages, until one with EOI ends, max bytes are in, or
// an error occurs. With flushOnly it only discards the rest of a message already begun, and does
// nothing if there is none. The returned count includes bytes that arrived before a failure, so
// the status, not the count, tells whether the reply is whole. No terminator is added.
int CNetworkLink::Receive(char* buffer, int max, int flushOnly, int stopAtSrq) {
    m_status &= IBSTA_RQS;
    m_error = IBERR_NONE;
    m_count = 0;
    if (max < 0)
        max = 0;
    // A read that brings nothing leaves an empty string rather than the buffer's old content.
    if (buffer && max > 0)
        buffer[0] = '\0';
    m_waiting = 1;
    m_readStart = NowMs();
    m_readMoved = 0;
    uint32_t read = 0;

    while (m_waiting) {
        if (m_pending == PENDING_NONE) {
            if (flushOnly)
                break;
            uint32_t length = 0;
            int eoi = 0, srq = 0, sequence = 0;
            if (!ReadHeader(&length, &eoi, &srq, &sequence)) {
                if (!m_connected) {
                    // The link went down and could not be restored: nothing more can come.
                    m_status |= IBSTA_ERR;
                    m_error = IBERR_TRANSFER;
                    break;
                }
                // Only one wait inside the read has ended, or the link was restored: ask for a
                // header again until ReadHeader finds the time-out passed.
                if (m_waiting)
                    continue;
                m_status |= IBSTA_ERR | IBSTA_TIMO;
                m_error = IBERR_TRANSFER;
                break;
            }
            m_pending = PENDING_PAYLOAD;
            m_messageLength = length;
            m_messageEoi = eoi;
            m_messageSrq = srq;
            m_messageRead = 0;
            const bool stale = IsStaleReply(m_lastSequence, sequence, srq != 0);
            // Taken from each header, service requests included. DeviceClear and serialPoll choose
            // their method by it.
            m_peerNumbers = sequence != 0;
            if (stale) {
                // The reply to an older command: drop it and wait for the next header.
                dumpData(length);
                // If the discarding failed, the socket is closed, so the next ReadHeader returns 0
                // with the link down and the loop ends with an error instead of running on.
                m_pending = PENDING_NONE;
                continue;
            }
        }

        // A message can be taken over several reads. With 100 bytes and a max of 40, the first
        // read takes 40 and leaves 60, the second leaves 20, and the third takes those and reports
        // IBSTA_END if the message carried EOI.
        const uint32_t left = m_messageLength - m_messageRead;
        if (flushOnly) {
            if (!dumpData(left)) {
                m_status |= IBSTA_ERR | IBSTA_TIMO;
                m_error = IBERR_TRANSFER;
            }
            m_pending = PENDING_NONE;
            break;
        }

        uint32_t got = 0;
        bool ok;
        if (m_messageSrq) {
            // A service-request report: its first byte says whether the request stands; its bytes are
            // not part of the reply.
            char first = '\0';
            // The check for 0 comes first because left - 1 would wrap to a huge count. An empty
            // report leaves first at '\0' and so clears the request.
            ok = left == 0 || (ReceivePayload(&first, 1, &got) && ReceivePayload(nullptr, left - 1, &got));
            if (ok) {
                m_pending = PENDING_NONE;
                if (first == '1')
                    m_status |= IBSTA_RQS;
                else
                    m_status &= ~IBSTA_RQS;
                // A caller that does not stop here goes on with its reply; the bytes already read
                // stay in place and counted.
                if (stopAtSrq)
                    break;
                continue;
            }
        } else {
            // Limited by both the room in the buffer and the message, so neither the buffer nor
            // the next header is run into.
            const uint32_t n = std::min(static_cast<uint32_t>(max) - read, left);
            ok = ReceivePayload(buffer ? buffer + read : nullptr, n, &got);
            read += got;
        }
        if (!ok) {
            m_status |= IBSTA_ERR | IBSTA_TIMO;
            m_pending = PENDING_ERROR;
            m_error = IBERR_TRANSFER;
            // Part of a payload is lost: the next operation starts on a fresh connection.
            CloseSocket();
            break;
        }
        if (m_messageRead == m_messageLength) {
            m_pending = PENDING_NONE;
            // A complete message without EOI is only a part of the reply, so the loop goes on to
            // the next header if there is still room.
            if (m_messageEoi) {
                m_status |= IBSTA_END;
                break;
            }
        }
        // A message longer than max stays pending; the next read goes on with its payload.
        if (read >= static_cast<uint32_t>(max))
            break;
    }
    if (m_pending == PENDING_ERROR)
        m_pending = PENDING_NONE;
    m_waiting = 0;
    m_count = static_cast<int>(read);
    return m_count;
}

// A peer not yet seen to number its messages gets a new connection, which gets rid of any old
// reply still on its way. As CloseSocket resets m_peerNumbers, this holds for each fresh
// connection until a numbered header has been read.
void CNetworkLink::DeviceClear(int force) {
    if (m_pending == PENDING_PAYLOAD)
        Receive(nullptr, 0, 1, 0);
    // Sent without EOI, so the clear does not use up a sequence number.
    const int sent = Send(nullptr, 0, 0, 1, 0);
    // A peer that numbers its messages can tell old replies from new ones and keeps its connection.
    if (!sent || force || !m_peerNumbers) {
        // With zero linger, closing drops bytes not yet sent; the pause gives the clear time to
        // leave.
        QvSleep(100);
        CloseSocket();
        Connect(CONNECT_SECONDS);
    }
}

// One urgent byte each way, beside the normal stream, so a half-read payload stays pending and can
// still be read afterwards.
BOOL CNetworkLink::ExchangeOutOfBand(uint8_t byte, uint8_t* reply) {
    if (m_socket == INVALID_SOCKET_HANDLE)
        return FALSE;
    SocketApi& api = SocketApi::Instance();
    if (api.SendUrgent(m_socket, byte) != 1)
        return FALSE;
    uint8_t answer = 0;
    if (api.ReceiveUrgent(m_socket, &answer, TimeoutMs()) != 1)
        return FALSE;
    if (reply)
        *reply = answer;
    return TRUE;
}

// Returns the status byte, or 0 on failure. As 0 is also a valid status byte, callers must look at
// IBSTA_ERR.
int CNetworkLink::serialPoll() {
    m_status = 0;
    m_error = IBERR_NONE;
    if (m_peerNumbers) {
        uint8_t statusByte = 0;
        if (ExchangeOutOfBand('S', &statusByte))
            return statusByte;
        m_status = IBSTA_ERR;
        m_error = IBERR_TRANSFER;
        return 0;
    }
    if (m_pending == PENDING_PAYLOAD)
        Receive(nullptr, 0, 1, 0);
    // The result needs no check: a failed send leaves the link closed, so the Receive below brings
    // nothing and the poll ends in the error.
    Send(nullptr, 0, 0, 0, 1);
    char reply[3] = {};
    if (Receive(reply, 2, 0, 0) >= 1) {
        m_status = IBSTA_CMPL;
        // The cast keeps a byte of 0x80 or more from becoming negative where char is signed.
        return static_cast<unsigned char>(reply[0]);
    }
    m_status = IBSTA_ERR;
    m_error = IBERR_TRANSFER;
    return 0;
}

// ---- The settings dialog --------------------------------------------------------------------------

NetworkDeviceSettings DialogSettingsOf(const CDevice& device, const QString& address) {
    // The dialog works on this copy, so a cancelled dialog leaves the device unchanged.
    NetworkDeviceSettings settings;
    settings.Address = address;
    settings.SimDesc = device.SimDesc;
    settings.SimFamily = device.SimFamily;
    settings.SimSampleRate = device.SimSampleRate;
    settings.SimChannels = device.SimChannels;
    settings.SimMemory = device.SimMemory;
    return settings;
}

void KeepSimSettings(const NetworkDeviceSettings& settings, CDevice& device) {
    device.SimDesc = settings.SimDesc;
    device.SimFamily = settings.SimFamily;
    device.SimSampleRate = settings.SimSampleRate;
    device.SimChannels = settings.SimChannels;
    device.SimMemory = settings.SimMemory;
}

// ---- CNetworkDevice -------------------------------------------------------------------------------

CNetworkDevice::CNetworkDevice(int bus, const QString& address, const QString& settings, uint8_t dialogOption,
                               uint8_t readThreadOption, uint8_t pumpPollingOption)
    : m_Link(address) {
    // Nothing is connected yet; the first operation that needs the link does that.
    DeviceBus = bus;
}

CNetworkDevice::~CNetworkDevice() {
    m_Link.CloseSocket();
}

void CNetworkDevice::Disconnect() {
    // Not final: the next operation connects again through EnsureConnected.
    m_Link.CloseSocket();
}

QString CNetworkDevice::GetAddressString() {
    return m_Link.GetAddress();
}

int CNetworkDevice::Init() {
    // Init and IsPresent succeed without touching the network, so their 1 does not show that the
    // instrument can be reached.
    return 1;
}

int CNetworkDevice::IsPresent() {
    return 1;
}

int CNetworkDevice::Remote() {
    m_Link.SetRemote(1);
    // An empty message carries the new state in its header flags at once. Its result is ignored,
    // so Remote and Local return 1 even without a connection.
    WriteBinaryNOEOI(nullptr, 0);
    return 1;
}

int CNetworkDevice::Local() {
    m_Link.SetRemote(0);
    WriteBinaryNOEOI(nullptr, 0);
    return 1;
}

int CNetworkDevice::LocalAll() {
    // Sends nothing: the changed state goes out with the next message.
    m_Link.SetRemote(0);
    return 1;
}

int CNetworkDevice::Configure() {
    NetworkDeviceSettings settings = DialogSettingsOf(*this, m_Link.GetAddress());
    if (!BusDialogs::Instance().EditNetwork(settings))
        return 0;
    // Cut to the length SetAddress keeps, or a longer text would look changed each time and close
    // the connection needlessly.
    const QString address = settings.Address.left(255);
    if (address != m_Link.GetAddress()) {
        // A connection to the old address would otherwise serve the new one.
        m_Link.CloseSocket();
        m_Link.SetAddress(address);
    }
    KeepSimSettings(settings, *this);
    return 1;
}

// Only results[0] is written, with 0 on failure; the other four entries are left alone.
int CNetworkDevice::SerialPoll(unsigned short results[5]) {
    if (!EnsureConnected(CONNECT_SECONDS)) {
        results[0] = 0;
        return 0;
    }
    const int statusByte = m_Link.serialPoll();
    if (m_Link.Status().ibsta & IBSTA_ERR) {
        results[0] = 0;
        return 0;
    }
    results[0] = static_cast<unsigned short>(statusByte & 0xFF);
    return 1;
}

float CNetworkDevice::SetTimeout(float seconds) {
    m_Link.SetTimeout(seconds);
    // The base class's return value is passed on; Identify saves it and later uses it to restore
    // the time-out.
    return CDevice::SetTimeout(seconds);
}

int CNetworkDevice::SendText(const char* text, int length, bool endMessage) {
    if (!EnsureConnected(CONNECT_SECONDS))
        return 0;
    // Parts sent with endMessage false share one sequence number, and the part that ends the
    // message closes it.
    return m_Link.Send(text, length, endMessage ? 1 : 0, 0, 0);
}

int CNetworkDevice::WriteBinary(const char* bytes, int count) {
    if (!EnsureConnected(CONNECT_SECONDS))
        return 0;
    return m_Link.Send(bytes, count, 1, 0, 0);
}

int CNetworkDevice::WriteBinaryNOEOI(const char* bytes, int count) {
    if (!EnsureConnected(CONNECT_SECONDS))
        return 0;
    return m_Link.Send(bytes, count, 0, 0, 0);
}

// Returns the bytes received, which can be part of a reply that failed; GetStatus tells. Without a
// connection the buffer is not touched.
int CNetworkDevice::Read(char* buffer, int max) {
    if (!EnsureConnected(CONNECT_SECONDS))
        return 0;
    const int count = m_Link.Receive(buffer, max, 0, 0);
    m_UserAbort = m_Link.UserAbort();
    return count;
}

int CNetworkDevice::ReadString(char* buffer, int max) {
    const int count = Read(buffer, max);
    if (count < 1)
        return 0;
    // The terminator comes after up to max bytes, so the buffer needs room for max + 1.
    buffer[count] = '\0';
    return 1;
}

int CNetworkDevice::ReadLine(char* buffer, int max) {
    // Does not stop at a line feed and adds no terminator: it ends as Read does, and reports only
    // whether anything came.
    return Read(buffer, max) >= 1 ? 1 : 0;
}

int CNetworkDevice::ReadBinary(char* buffer, int max) {
    return Read(buffer, max);
}

int CNetworkDevice::GetStatus(int* status, int* error, int* count) {
    return ReportStatus(m_Link.Status(), status, error, count);
}

int CNetworkDevice::WaitForOPC() {
    return ExchangeOPC(80);
}

void CNetworkDevice::DeviceClear(int force) {
    if (!EnsureConnected(CONNECT_SECONDS))
        return;
    m_Link.DeviceClear(force);
}

int CNetworkDevice::SupportsBinaryTransfers() {
    return 1;
}

void CNetworkDevice::SetUserAbort(uint8_t abort) {
    CDevice::SetUserAbort(abort);
    m_Link.SetUserAbort(abort);
}

int CNetworkDevice::EnsureConnected(int seconds) {
    // Costs nothing while connected, so the operations that use the link call it first, and a link
    // closed by an error comes back at the next one.
    return m_Link.Connect(seconds);
}
