// What the storage tests against the simulated instrument share: qvsim on its own loopback address with
// its media in a temporary folder, a classic instrument's device on it, and the instrument's transcript
// and state read once it has worked through every command sent.
#pragma once

#include "comm/NetworkDevice.h"
#include "sim/core/RolpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SimStorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_sim.Instrument().Update([&](SimState& s) { SetUpSimStorage(s.storage, m_dir.path()); });
        ASSERT_TRUE(m_sim.Start());
        m_device = std::make_unique<CNetworkDevice>(BUS_NET, m_sim.Address(), QString());
        m_device->ModelFamily = FAMILY_CLASSIC;
        m_device->Options = "MC0,FD0,HD0,VD0";
    }

    void Change(const std::function<void(SimState&)>& change) { m_sim.Instrument().Update(change); }
    // What the instrument has received so far. Commands without a reply are recorded a moment after
    // they are sent, so a query goes through first; it is not part of the answer.
    QStringList Commands() {
        Sync();
        QStringList commands = m_sim.Transcript().Commands();
        commands.removeLast();
        return commands;
    }
    // The same for what came since the last call, with the parts of each message.
    QStringList TakeCommands() {
        const QStringList commands = Commands();
        m_sim.Transcript().Clear();
        return commands;
    }
    QList<SimRecord> TakeRecords() {
        Sync();
        QList<SimRecord> records = m_sim.Transcript().Records();
        records.removeLast();
        m_sim.Transcript().Clear();
        return records;
    }
    SimState State() {
        Sync();
        return m_sim.Instrument().State();
    }
    // A query answered: the instrument has worked through everything sent before it.
    void Sync() {
        ASSERT_TRUE(m_device->WriteString("*OPC?"));
        char reply[32] = {};
        ASSERT_TRUE(m_device->ReadString(reply, 31));
    }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir m_dir;
    SimInstance m_sim;
    std::unique_ptr<CNetworkDevice> m_device;
};
