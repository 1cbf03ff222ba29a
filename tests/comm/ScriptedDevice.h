// A device for tests that answers from a script and records everything sent to it.
//
//   ScriptedDevice device(BUS_GPIB0, "5");
//   device.Reply("*IDN?", "VELMAR,R8234,R8234-00123,9.2.0\n");
//   device.FailRead("CHDR OFF;$$IDN?");         // the read after this command fails
//   device.Identify(0, 1.0f, 0);
//   EXPECT_EQ(device.Transcript, (QStringList{"<clear 0>", "*IDN?", ...}));
//
// A command without a scripted reply gets none: the next read fails, or, when EmptyReadSucceeds is set
// (GPIB and RS-232 deliver empty messages), succeeds with nothing.
#pragma once

#include "comm/Device.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>

class ScriptedDevice : public CDevice {
public:
    explicit ScriptedDevice(int bus = BUS_GPIB0, const QString& address = QStringLiteral("5"))
        : m_address(address) {
        DeviceBus = bus;
    }

    void Reply(const QByteArray& command, const QByteArray& reply) { m_replies.insert(command, reply); }
    void NoReply(const QByteArray& command) { m_replies.remove(command); }
    void FailWrite(const QByteArray& command) { m_failWrites.insert(command); }
    void FailRead(const QByteArray& command) { m_failReads.insert(command); }

    // Commands as sent, with "<clear N>" for a device clear and "<remote>" for Remote.
    QStringList Transcript;
    // The argument of every SetTimeout call, in order.
    QList<float> Timeouts;
    bool EmptyReadSucceeds = false;

    QString GetAddressString() override { return m_address; }
    void DeviceClear(int force) override { Transcript << QStringLiteral("<clear %1>").arg(force); }
    int Remote() override {
        Transcript << QStringLiteral("<remote>");
        return 1;
    }
    float SetTimeout(float seconds) override {
        Timeouts << seconds;
        return CDevice::SetTimeout(seconds);
    }

    int WriteString(const char* format, ...) override QV_PRINTF_FORMAT(2, 3) {
        char buffer[DEVICE_FORMAT_BUFFER + 1];
        va_list args;
        va_start(args, format);
        const int length = FormatCommand(buffer, format, args);
        va_end(args);
        const QByteArray command(buffer, length);
        Transcript << QString::fromLatin1(command);
        m_lastCommand = command;
        m_pending =
            m_replies.contains(command) ? std::optional<QByteArray>(m_replies.value(command)) : std::nullopt;
        if (m_failWrites.contains(command)) {
            m_pending.reset();
            return 0;
        }
        return 1;
    }

    int ReadString(char* buffer, int max) override {
        const bool failed = m_failReads.contains(m_lastCommand);
        const std::optional<QByteArray> reply = m_pending;
        m_pending.reset();
        m_lastCommand.clear();
        if (failed || (!reply && !EmptyReadSucceeds)) {
            m_count = 0;
            return 0;
        }
        const QByteArray bytes = reply.value_or(QByteArray());
        m_count = std::min(static_cast<int>(bytes.size()), max);
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(m_count));
        buffer[m_count] = '\0';
        return 1;
    }

    int GetStatus(int* status, int* error, int* count) override {
        *status = IBSTA_END;
        *error = 0;
        *count = m_count;
        return 1;
    }

private:
    QString m_address;
    QHash<QByteArray, QByteArray> m_replies;
    QSet<QByteArray> m_failWrites;
    QSet<QByteArray> m_failReads;
    QByteArray m_lastCommand;
    std::optional<QByteArray> m_pending;
    int m_count = 0;
};
