// Whether the instrument answers, against the simulated instrument: the exchanges of each family, the
// second try, the messages, and the time-out put back on every way out.
#include "comm/NetworkDevice.h"
#include "shell/QuorvexApp.h"
#include "sim/core/RolpServer.h"
#include "support/ScriptedPrompter.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
const QString kNotResponding =
    "Scope is not responding to remote control\nIf the remote port and/or address has "
    "changed\nuse the 'Scope Finder' to locate it and try again";

class DeviceCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.Start()); }
    BOOL Check(int family) {
        CNetworkDevice device(BUS_NET, sim.Address(), QString());
        device.ModelFamily = family;
        device.SetTimeout(7.5f);
        const BOOL ok = CQuorvexApp::CheckDeviceResponds(&device);
        EXPECT_EQ(device.GetTimeout(), 7.5f);
        return ok;
    }

    SimInstance sim;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(DeviceCheckTest, AnsweringInstrumentsPass) {
    EXPECT_TRUE(Check(FAMILY_CLASSIC));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*OPC?"}));
    sim.Transcript().Clear();
    sim.Instrument().Update([](SimState& s) { s.idn = "VELMAR,QL2042,QL0001,1.0"; });
    EXPECT_TRUE(Check(FAMILY_QUILLON));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*IDN?"}));
    sim.Instrument().Update([](SimState& s) { s.idn = "Velmar,QL2042,QL0001,1.0"; });
    EXPECT_TRUE(Check(FAMILY_QUILLON)); // as identification takes the maker's name
    EXPECT_TRUE(prompter.Prompts().isEmpty());
}

TEST_F(DeviceCheckTest, ASecondTryAfterADeviceClear) {
    // An instrument that is not ready answers the completion query with something other than 1.
    auto answers = std::make_shared<QList<QByteArray>>(QList<QByteArray>{"0", "1", "0", "0"});
    sim.Instrument().AddCommand({"*OPC?"}, [answers](SimCommand& c) {
        c.Reply("*OPC", "*OPC", answers->isEmpty() ? QByteArray("1") : answers->takeFirst());
    });
    EXPECT_TRUE(Check(FAMILY_KIVO));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*OPC?", "*OPC?"}));
    EXPECT_TRUE(prompter.Prompts().isEmpty());

    sim.Transcript().Clear();
    EXPECT_FALSE(Check(FAMILY_CLASSIC));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*OPC?", "*OPC?"}));
    EXPECT_EQ(prompter.Texts(), QStringList({kNotResponding}));
    // A device clear before the second try, and one after the failure (the last one needs no answer, so
    // the simulator may still be taking it in).
    EXPECT_TRUE(sim.Transcript().WaitFor(4, 5000));
    int clears = 0;
    for (const SimRecord& r : sim.Transcript().Records())
        clears += (r.flags & ROLP_CLEAR) ? 1 : 0;
    EXPECT_EQ(clears, 2);
}

TEST_F(DeviceCheckTest, AnotherMakersReplyFailsTheQuillonCheck) {
    sim.Instrument().Update([](SimState& s) { s.idn = "ACME,QL2042,1,1.0"; });
    EXPECT_FALSE(Check(FAMILY_QUILLON));
    EXPECT_EQ(sim.Transcript().Commands(), QStringList({"*IDN?"}));
    EXPECT_EQ(prompter.Texts(), QStringList({kNotResponding}));
}

TEST_F(DeviceCheckTest, NoInstrumentChosen) {
    CQuorvexApp app;
    EXPECT_FALSE(app.CheckDeviceResponds());
    EXPECT_EQ(prompter.Texts(),
              QStringList({"Invalid Device Bus\nUse Scope Finder to attach to a scope\nthen try again"}));
    EXPECT_TRUE(sim.Transcript().Records().isEmpty());
}
