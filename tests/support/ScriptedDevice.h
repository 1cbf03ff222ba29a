// A device for tests that answers from a script and records everything sent to it.
//
//   ScriptedDevice dev(BUS_GPIB0);
//   dev.Answer("CHDR?", "CHDR SHORT\n");
//   dev.FailRead("CHDR OFF;$$IDN?"); // the read after this command times out
//   dev.PushHeaderMode();
//   EXPECT_EQ(dev.Writes(), QStringList{"CHDR?"});
//
// The link to the instrument is a queue of messages, as on a network link: each write of a scripted
// command queues its reply, and a reply not read stays for the next read. A read takes at most its maximum
// of the front message and leaves the rest (with LineReads set, a line read also stops after a line feed,
// as on GPIB); END is reported with the last byte of a message. A read of an empty link times out with ERR
// and TIMO, unless EmptyReadSucceeds is set (GPIB and RS-232 instruments deliver empty messages): then it
// succeeds with nothing. A device clear empties the link.
//
// Header-only: this folder holds no test program of its own.
#pragma once

#include "comm/Device.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>

class ScriptedDevice : public CDevice {
public:
    explicit ScriptedDevice(int bus = BUS_NET, const QString& address = QStringLiteral("scripted"))
        : m_address(address) {
        DeviceBus = bus;
    }
    ScriptedDevice(int bus, int family) : ScriptedDevice(bus) { ModelFamily = family; }

    // ---- The script ---------------------------------------------------------------------------------

    // Each write of command queues reply; given several times, the replies are used in turn and the
    // last one from then on. An empty reply is an empty message. silentReads reads of the link time out
    // before the reply shows up.
    void Answer(const QByteArray& command, const QByteArray& reply, int silentReads = 0) {
        m_replies[command].append({reply, silentReads, true});
    }
    // The one reply to command from now on, whatever was scripted for it before.
    void ReplaceAnswer(const QByteArray& command, const QByteArray& reply) {
        NoReply(command);
        Answer(command, reply);
    }
    // A turn in which command gets no reply at all (the instrument stays silent).
    void Silence(const QByteArray& command) { m_replies[command].append({QByteArray(), 0, false}); }
    // Command gets no reply from now on: what was scripted for it is dropped.
    void NoReply(const QByteArray& command) { m_replies.remove(command); }
    // Each write of command queues these replies as separate messages (as a serial instrument sends its
    // lines).
    void AnswerMessages(const QByteArray& command, const QList<QByteArray>& messages) {
        m_messages[command] = messages;
    }
    // Writing command fails; nothing is queued.
    void FailWrite(const QByteArray& command) { m_failWrites.insert(command); }
    // The read after command times out, and its reply is lost.
    void FailRead(const QByteArray& command) { m_failReads.insert(command); }
    // The read after command stops when bytes of its reply have come: the time-out cuts the reply
    // short. The read succeeds with those bytes and reports ERR and TIMO, as a network link delivers what
    // came before its time-out; the rest of the reply is lost.
    void CutShort(const QByteArray& command, int bytes) { m_cutShort[command] = bytes; }
    // Text already waiting in the link.
    void Leave(const QByteArray& message) { m_queue.append({message, true}); }
    // Replies are sent in parts of at most this many bytes (0: in one part), only the last one ending
    // the message, as an instrument may send a long reply.
    void SetMessageSize(int bytes) { m_messageSize = bytes; }

    // The binary chunk of this number (0 for the first sent without ending the message) reports one
    // byte fewer than it was given, as a link that broke off in the middle of it.
    void ShortChunk(int index) { m_shortChunk = index; }

    bool LineReads = false;
    bool EmptyReadSucceeds = false;
    // What Init, Remote and SupportsBinaryTransfers answer (0 by default, as the base's).
    int InitAnswer = 0;
    int RemoteAnswer = 0;
    int BinaryTransfers = 0;

    // ---- What happened ------------------------------------------------------------------------------

    // Commands as sent, with "<clear N>" for a device clear and "<remote>" for Remote.
    QStringList Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }
    // The bytes of the chunks sent without ending the message, joined. Writes() shows each as
    // "<chunk N>".
    QByteArray ChunkBytes() const { return m_chunkBytes; }
    // What the last write sent, whole.
    QByteArray LastSent() const { return m_lastSent; }
    // The argument of every SetTimeout call, in order.
    QList<float> Timeouts() const { return m_timeouts; }
    void ClearTimeouts() { m_timeouts.clear(); }
    // The time-out in force at each read, in order.
    QList<float> ReadTimeouts() const { return m_readTimeouts; }
    int Reads() const { return m_reads; }
    int TimedOutReads() const { return m_timedOutReads; }
    int PendingMessages() const { return static_cast<int>(m_queue.size()); }

    // ---- The device ---------------------------------------------------------------------------------

    QString GetAddressString() override { return m_address; }
    void DeviceClear(int force) override {
        m_writes << QStringLiteral("<clear %1>").arg(force);
        m_queue.clear();
        m_silentReads = 0;
    }
    int Init() override { return InitAnswer; }
    int Remote() override {
        m_writes << QStringLiteral("<remote>");
        return RemoteAnswer;
    }
    int SupportsBinaryTransfers() override { return BinaryTransfers; }
    float SetTimeout(float seconds) override {
        m_timeouts << seconds;
        return CDevice::SetTimeout(seconds);
    }

    int WriteBinary(const char* bytes, int count) override { return Write(QByteArray(bytes, count)); }
    int WriteBinaryNOEOI(const char* bytes, int count) override {
        m_writes << QStringLiteral("<chunk %1>").arg(count);
        m_chunkBytes.append(bytes, count);
        m_status = {IBSTA_SEND_DONE, IBERR_NONE, m_chunks++ == m_shortChunk ? count - 1 : count};
        return 1;
    }

    int ReadString(char* buffer, int max) override {
        const int n = Read(buffer, max, false);
        if (n < 0)
            return 0;
        buffer[n] = '\0';
        return 1;
    }
    int ReadLine(char* buffer, int max) override { return Read(buffer, max, LineReads) >= 0 ? 1 : 0; }
    int ReadBinary(char* buffer, int max) override { return std::max(Read(buffer, max, false), 0); }
    int GetStatus(int* status, int* error, int* count) override {
        return ReportStatus(m_status, status, error, count);
    }
    int WaitForOPC() override { return ExchangeOPC(80); }

protected:
    // The device's own formatted writes end here, as on every bus.
    int SendText(const char* text, int length, bool endMessage) override {
        return Write(QByteArray(text, length));
    }

private:
    struct Reply {
        QByteArray text;
        int silentReads;
        bool replies; // false: the instrument stays silent
    };
    struct Part {
        QByteArray bytes;
        bool eoi;
    };

    int Write(const QByteArray& text) {
        m_writes << QString::fromLatin1(text);
        m_lastSent = text;
        m_cutAfter = m_cutShort.value(text, -1);
        if (m_failWrites.contains(text)) {
            m_status = {IBSTA_ERR, IBERR_TRANSFER, 0};
            return 0;
        }
        m_status = {IBSTA_SEND_DONE, IBERR_NONE, static_cast<int>(text.size())};
        if (m_failReads.contains(text)) {
            m_silentReads = 1;
            return 1;
        }
        for (const QByteArray& message : m_messages.value(text))
            m_queue.append({message, true});
        auto found = m_replies.find(text);
        if (found == m_replies.end())
            return 1;
        const Reply reply = found->size() > 1 ? found->takeFirst() : found->first();
        if (!reply.replies)
            return 1;
        m_silentReads = reply.silentReads;
        const qsizetype size = m_messageSize > 0 ? m_messageSize : std::max<qsizetype>(reply.text.size(), 1);
        qsizetype at = 0;
        do {
            m_queue.append({reply.text.mid(at, size), at + size >= reply.text.size()});
            at += size;
        } while (at < reply.text.size());
        return 1;
    }

    // The bytes read, or -1 when the read timed out.
    int Read(char* buffer, int max, bool stopAtLineFeed) {
        ++m_reads;
        m_readTimeouts << m_Timeout;
        if (m_silentReads > 0 || (m_queue.isEmpty() && !EmptyReadSucceeds)) {
            if (m_silentReads > 0)
                --m_silentReads;
            ++m_timedOutReads;
            m_status = {IBSTA_ERR | IBSTA_TIMO, IBERR_TRANSFER, 0};
            return -1;
        }
        if (m_queue.isEmpty()) {
            m_status = {IBSTA_END, IBERR_NONE, 0};
            return 0;
        }
        if (m_cutAfter >= 0) {
            const int n = std::min({max, m_cutAfter, static_cast<int>(m_queue.front().bytes.size())});
            std::memcpy(buffer, m_queue.front().bytes.constData(), static_cast<size_t>(n));
            m_queue.clear();
            m_cutAfter = -1;
            ++m_timedOutReads;
            m_status = {IBSTA_ERR | IBSTA_TIMO, IBERR_TRANSFER, n};
            return n;
        }
        // Like the buses, a read goes on through the parts of a message until its end or max.
        int n = 0;
        int status = IBSTA_CMPL;
        while (n < max && !m_queue.isEmpty()) {
            QByteArray& front = m_queue.front().bytes;
            qsizetype take = std::min<qsizetype>(max - n, front.size());
            bool lineEnd = false;
            if (stopAtLineFeed) {
                const qsizetype lf = front.indexOf('\n');
                if (lf >= 0 && lf < take) {
                    take = lf + 1;
                    lineEnd = true;
                }
            }
            std::memcpy(buffer + n, front.constData(), static_cast<size_t>(take));
            n += static_cast<int>(take);
            front.remove(0, take);
            if (front.isEmpty()) {
                const bool eoi = m_queue.front().eoi;
                m_queue.removeFirst();
                if (eoi) {
                    status |= IBSTA_END;
                    break;
                }
            }
            if (lineEnd)
                break;
        }
        m_status = {status, IBERR_NONE, n};
        return n;
    }

    QString m_address;
    QMap<QByteArray, QList<Reply>> m_replies;
    QMap<QByteArray, QList<QByteArray>> m_messages;
    QSet<QByteArray> m_failWrites;
    QSet<QByteArray> m_failReads;
    QMap<QByteArray, int> m_cutShort;
    QList<Part> m_queue;
    QStringList m_writes;
    QByteArray m_lastSent;
    QList<float> m_timeouts;
    QList<float> m_readTimeouts;
    int m_silentReads = 0;
    int m_cutAfter = -1; // the next read stops after this many bytes (-1: it does not)
    int m_messageSize = 0;
    int m_shortChunk = -1;
    int m_chunks = 0;
    QByteArray m_chunkBytes;
    int m_timedOutReads = 0;
    int m_reads = 0;
    DeviceStatus m_status;
};
