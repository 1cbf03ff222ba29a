// A scripted device for tests of the operations built on CDevice: it records every command written and
// answers reads from a table of replies keyed by command.
//
//   FakeDevice dev;
//   dev.Answer("CHDR?", "CHDR SHORT\n");
//   dev.PushHeaderMode();
//   EXPECT_EQ(dev.Writes(), QStringList{"CHDR?"});
//
// A command with no entry gets no reply: the next read fails with ERR and a time-out, as a silent
// instrument's would. A reply given to Answer several times is used in turn, the last one from then on.
#pragma once

#include "comm/Device.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstring>

class FakeDevice : public CDevice {
public:
    explicit FakeDevice(int bus = BUS_NET, const QString& address = QStringLiteral("fake"))
        : m_address(address) {
        DeviceBus = bus;
    }

    void Answer(const QByteArray& command, const QByteArray& reply) { m_replies[command].append(reply); }
    QStringList Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }
    // What the last formatted write sent, whole.
    QByteArray LastSent() const { return m_lastSent; }

    QString GetAddressString() override { return m_address; }
    void DeviceClear(int force) override { m_writes << QStringLiteral("<clear %1>").arg(force); }

    int WriteString(const char* format, ...) override QV_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        const int result = WriteFormatted(format, args);
        va_end(args);
        return result;
    }
    int WriteStringNOEOI(const char* format, ...) override QV_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        const int result = WriteFormatted(format, args);
        va_end(args);
        return result;
    }
    int WriteBinary(const char* bytes, int count) override { return Write(QByteArray(bytes, count)); }

    int ReadString(char* buffer, int max) override {
        const int n = Read(buffer, max);
        if (n < 1)
            return 0;
        buffer[n] = '\0';
        return 1;
    }
    int ReadBinary(char* buffer, int max) override { return Read(buffer, max); }
    int GetStatus(int* status, int* error, int* count) override {
        *status = m_status.ibsta;
        *error = m_status.iberr;
        *count = m_status.ibcnt;
        return 1;
    }
    int WaitForOPC() override { return ExchangeOPC(80); }

private:
    int WriteFormatted(const char* format, va_list args) QV_PRINTF_FORMAT(2, 0) {
        char text[DEVICE_FORMAT_BUFFER + 1];
        const int length = FormatCommand(text, format, args);
        return Write(QByteArray(text, length));
    }
    int Write(const QByteArray& text) {
        m_lastSent = text;
        m_writes << QString::fromLatin1(text);
        auto found = m_replies.find(text);
        m_pending.clear();
        m_hasPending = found != m_replies.end();
        if (m_hasPending) {
            m_pending = found->size() > 1 ? found->takeFirst() : found->first();
        }
        m_status = {IBSTA_SEND_DONE, IBERR_NONE, static_cast<int>(text.size())};
        return 1;
    }

    int Read(char* buffer, int max) {
        if (!m_hasPending) {
            m_status = {IBSTA_ERR | IBSTA_TIMO, IBERR_TRANSFER, 0};
            return 0;
        }
        const int n = std::min<int>(max, static_cast<int>(m_pending.size()));
        std::memcpy(buffer, m_pending.constData(), static_cast<size_t>(n));
        m_pending.remove(0, n);
        m_hasPending = !m_pending.isEmpty();
        m_status = {IBSTA_END, IBERR_NONE, n};
        return n;
    }

    QString m_address;
    QMap<QByteArray, QList<QByteArray>> m_replies;
    QStringList m_writes;
    QByteArray m_lastSent;
    QByteArray m_pending;
    bool m_hasPending = false;
    DeviceStatus m_status;
};
