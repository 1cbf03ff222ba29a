// A scripted device for the storage tests: it records every command written and answers from a table
// of replies keyed by the command's exact text.
//
//   ScriptedDevice dev;
//   dev.Answer("FCRD?", "FCRD OK,RW,1000,2000,BATTERY OK\n");
//   disk.GetMediaInfo(...);
//   EXPECT_EQ(dev.Writes(), QStringList{"FCRD?"});
//
// Replies are messages queued in the link as a network instrument's are: a read takes at most its
// maximum of the front message and the rest stays for the next read (with LineReads set, a line read
// also stops after a line feed, as on GPIB). END is reported with the last byte of a message. A read of an
// empty link fails with ERR and a time-out. A device clear empties the link. Stale text can be left in the
// link with Leave.
#pragma once

#include "QtPrinters.h"
#include "comm/Device.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstring>

class ScriptedDevice : public CDevice {
public:
    explicit ScriptedDevice(int bus = BUS_NET, int family = FAMILY_CLASSIC) {
        DeviceBus = bus;
        ModelFamily = family;
    }

    // Each write of command queues reply; given several times, the replies are used in turn and the
    // last one from then on. silentReads reads of the link time out before the reply shows up.
    void Answer(const QByteArray& command, const QByteArray& reply, int silentReads = 0) {
        m_replies[command].append({reply, silentReads});
    }
    // Each write of command queues these replies as separate messages (as a serial instrument sends
    // its lines).
    void AnswerMessages(const QByteArray& command, const QList<QByteArray>& messages) {
        m_messages[command] = messages;
    }
    // A command that gets no reply at all (the instrument stays silent).
    void Silence(const QByteArray& command) { m_replies[command].append({QByteArray(), -1}); }
    // Text already waiting in the link.
    void Leave(const QByteArray& message) { m_queue.append({message, true}); }

    // Replies are sent in parts of at most this many bytes (0: in one part), only the last one ending
    // the message, as an instrument may send a long reply.
    void SetMessageSize(int bytes) { m_messageSize = bytes; }
    bool LineReads = false;

    QStringList Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }
    int PendingMessages() const { return static_cast<int>(m_queue.size()); }
    int TimedOutReads() const { return m_timedOutReads; }
    int Reads() const { return m_reads; }
    // The time-out in force at each read, in order.
    QList<float> ReadTimeouts() const { return m_readTimeouts; }

    QString GetAddressString() override { return QStringLiteral("scripted"); }
    void DeviceClear(int force) override {
        m_writes << QStringLiteral("<clear %1>").arg(force);
        m_queue.clear();
        m_silentReads = 0;
    }
    int WriteString(const char* format, ...) override QV_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        char text[DEVICE_FORMAT_BUFFER + 1];
        const int length = FormatCommand(text, format, args);
        va_end(args);
        return Write(QByteArray(text, length));
    }
    int ReadString(char* buffer, int max) override {
        const int n = Read(buffer, max, false);
        if (n < 1)
            return 0;
        buffer[n] = '\0';
        return 1;
    }
    int ReadLine(char* buffer, int max) override { return Read(buffer, max, LineReads) > 0 ? 1 : 0; }
    int ReadBinary(char* buffer, int max) override { return Read(buffer, max, false); }
    int GetStatus(int* status, int* error, int* count) override {
        *status = m_status.ibsta;
        *error = m_status.iberr;
        *count = m_status.ibcnt;
        return 1;
    }
    int WaitForOPC() override { return ExchangeOPC(80); }

private:
    struct Reply {
        QByteArray text;
        int silentReads; // -1: no reply
    };

    int Write(const QByteArray& text) {
        m_writes << QString::fromLatin1(text);
        for (const QByteArray& message : m_messages.value(text))
            m_queue.append({message, true});
        auto found = m_replies.find(text);
        if (found != m_replies.end()) {
            const Reply reply = found->size() > 1 ? found->takeFirst() : found->first();
            if (reply.silentReads >= 0) {
                m_silentReads = reply.silentReads;
                const int size = m_messageSize > 0 ? m_messageSize : static_cast<int>(reply.text.size());
                for (qsizetype at = 0; at < reply.text.size(); at += size)
                    m_queue.append({reply.text.mid(at, size), at + size >= reply.text.size()});
            }
        }
        m_status = {IBSTA_SEND_DONE, IBERR_NONE, static_cast<int>(text.size())};
        return 1;
    }

    int Read(char* buffer, int max, bool stopAtLineFeed) {
        ++m_reads;
        m_readTimeouts << m_Timeout;
        if (m_silentReads > 0 || m_queue.isEmpty()) {
            if (m_silentReads > 0)
                --m_silentReads;
            ++m_timedOutReads;
            m_status = {IBSTA_ERR | IBSTA_TIMO, IBERR_TRANSFER, 0};
            return 0;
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

    struct Part {
        QByteArray bytes;
        bool eoi;
    };

    QMap<QByteArray, QList<Reply>> m_replies;
    QMap<QByteArray, QList<QByteArray>> m_messages;
    QList<Part> m_queue;
    QStringList m_writes;
    int m_silentReads = 0;
    int m_messageSize = 0;
    int m_timedOutReads = 0;
    int m_reads = 0;
    QList<float> m_readTimeouts;
    DeviceStatus m_status;
};
