// The firmware flash: its block, its one-second polls on a fake clock with the progress window moving,
// what it puts back on every way out, and a flash end to end against the simulated instrument.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "firmware/ScopeDeviceFlash.h"
#include "framework/Clock.h"
#include "shell/FakeProgressHost.h"
#include "sim/core/RolpServer.h"
#include "support/ScriptedDevice.h"

#include "QtTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Byte i holds i * 13 + 5 cut to eight bits: 5, 18, 31 and so on, with i = 20 giving 265, which
// wraps to 9. Neighbouring bytes differ, so a dropped or altered byte shows when the received
// bytes are compared with the image.
QByteArray Image(int size) {
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 13 + 5);
    return image;
}

class FlashFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Six seconds differs from the one second used for polling, so each test can tell that the
        // caller's timeout was put back.
        dev.SetTimeout(6.0f);
        dev.Answer("CHDR?", "CHDR SHORT\n");
        host.atPos = [this](int pos) { positions << pos; };
    }
    // Gives the expected writes up to the end of the block. The header is a fixed text: after #9
    // come nine digits, 000010008, which are 10000 image bytes plus the eight CRC digits. The list
    // therefore fits an image of 10000 bytes only, cut into chunks of 4096, 4096 and 1808.
    QStringList BlockWrites(const QByteArray& image) const {
        QStringList writes{"TRMD STOP", "CHDR?", "CHDR OFF;$$SY_FLASH BOTH,#9000010008"};
        for (int at = 0; at < image.size(); at += 4096)
            writes << QStringLiteral("<chunk %1>").arg(std::min(4096, int(image.size()) - at));
        return writes << QString::fromLatin1(CScopeDevice::CrcTrailer(image));
    }

    FakeClock clock;
    FakeHost host;
    QWidget owner;
    ScriptedDevice dev{BUS_NET, FAMILY_CLASSIC};
    QList<int> positions;
};

TEST_F(FlashFirmwareTest, TheAnswerOnTheThirdPoll) {
    const QByteArray image = Image(10000);
    // The answer is tied to the CRC trailer because that is the last thing written before polling
    // starts.
    dev.Answer(CScopeDevice::CrcTrailer(image), "1\n", 2); // two polls go unanswered
    CProgressDialog progress(&owner, "Flash");
    CScopeDevice scope(&dev);
    EXPECT_EQ(FlashFirmware(scope, image, &progress), TRUE);
    EXPECT_EQ(dev.Writes(), BlockWrites(image) << "CHDR SHORT");
    EXPECT_EQ(dev.ChunkBytes(), image);
    EXPECT_EQ(clock.SleepCount(), 3);
    EXPECT_EQ(clock.TotalSlept(), 3000u);
    EXPECT_EQ(host.range, qMakePair(0, 100));
    // Opening gives 0, the flash itself 1, and the three polls 2, 3 and 4.
    EXPECT_EQ(positions, QList<int>({0, 1, 2, 3, 4})) << "the window opens at 0";
    EXPECT_EQ(dev.ReadTimeouts(), QList<float>({6, 1, 1, 1})) << "the header-mode query, then the polls";
    EXPECT_EQ(dev.GetTimeout(), 6.0f);
}

TEST_F(FlashFirmwareTest, NoAnswerEndsAfterNinetyEightPolls) {
    const QByteArray image = Image(10000);
    CProgressDialog progress(&owner, "Flash");
    CScopeDevice scope(&dev);
    EXPECT_EQ(FlashFirmware(scope, image, &progress), FALSE);
    EXPECT_EQ(dev.Writes(), BlockWrites(image) << "CHDR SHORT") << "nothing is sent while it polls";
    EXPECT_EQ(clock.SleepCount(), 98);
    // The one extra read fetches the reply to CHDR?.
    EXPECT_EQ(dev.Reads(), 1 + 98);
    EXPECT_EQ(positions.size(), 1 + 1 + 98);
    // The first poll moves the window to 2, so the 98th ends at 99, still inside the range of 0 to
    // 100.
    EXPECT_EQ(positions.last(), 99);
    EXPECT_EQ(dev.GetTimeout(), 6.0f);
}

TEST_F(FlashFirmwareTest, AShortChunkIsClearedBeforeTheHeaderModeGoesBack) {
    const QByteArray image = Image(10000);
    // The index counts from 0: the second chunk is the one cut short.
    dev.ShortChunk(1);
    CScopeDevice scope(&dev);
    EXPECT_EQ(FlashFirmware(scope, image, nullptr), FALSE);
    // The header promised 10008 bytes and fewer arrived. The clear has to come first, or the text
    // of CHDR SHORT could be taken as more block data. The last chunk and the trailer are not
    // sent.
    EXPECT_EQ(dev.Writes(), QStringList({"TRMD STOP", "CHDR?", "CHDR OFF;$$SY_FLASH BOTH,#9000010008",
                                         "<chunk 4096>", "<chunk 4096>", "<clear 0>", "CHDR SHORT"}));
    EXPECT_EQ(clock.SleepCount(), 0);
    EXPECT_EQ(dev.GetTimeout(), 6.0f);
}

TEST_F(FlashFirmwareTest, RefusedWithoutACommand) {
    CScopeDevice scope(&dev);
    // Two separate reasons to refuse: an empty image for a family that can flash, then a filled
    // image for a family that has no flash command. Neither may even stop the acquisition.
    EXPECT_EQ(FlashFirmware(scope, QByteArray(), nullptr), FALSE);
    ScriptedDevice quillon(BUS_NET, FAMILY_QUILLON);
    CScopeDevice quillonScope(&quillon);
    EXPECT_EQ(FlashFirmware(quillonScope, Image(100), nullptr), FALSE);
    EXPECT_TRUE(dev.Writes().isEmpty());
    EXPECT_TRUE(quillon.Writes().isEmpty());
}

TEST(FlashFirmwareSim, TheImageArrivesWholeAndTheAnswerIsNumberedLikeIt) {
    SimInstance sim;
    sim.Instrument().Update([](SimState& s) {
        s.headerMode = SimHeaderMode::Short;
        s.storage.transfers.flashAnswerDelayMs = 300;
    });
    ASSERT_TRUE(sim.Start());
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_CLASSIC;
    FakeClock clock;
    const QByteArray image = Image(10000);
    CScopeDevice scope(&device);
    EXPECT_EQ(FlashFirmware(scope, image, nullptr), TRUE);
    // How many polls pass before the delayed answer arrives is not fixed, so only a lower bound is
    // checked.
    EXPECT_GE(clock.SleepCount(), 1);
    EXPECT_EQ(device.GetTimeout(), 10.0f);

    // A query after the flash shows that the link is still in step, and its reply means the
    // simulator has taken everything sent before. It is then dropped from the transcript.
    device.WriteString("*OPC?");
    char reply[16] = {};
    ASSERT_TRUE(device.ReadString(reply, 15));
    QStringList commands = sim.Transcript().Commands();
    commands.removeLast();
    // The block counts as one command, however many chunks carried it.
    ASSERT_EQ(commands.size(), 4);
    EXPECT_EQ(commands.mid(0, 2), QStringList({"TRMD STOP", "CHDR?"}));
    EXPECT_TRUE(commands[2].startsWith("CHDR OFF;$$SY_FLASH BOTH,#9000010008"));
    EXPECT_EQ(commands[3], "CHDR SHORT");
    const SimState state = sim.Instrument().State();
    EXPECT_TRUE(state.storage.transfers.acquisitionStopped);
    EXPECT_EQ(state.storage.transfers.flashSizes, QList<qsizetype>{10000});
    EXPECT_EQ(state.storage.transfers.flashCrcMismatches, 0);
    EXPECT_EQ(state.headerMode, SimHeaderMode::Short);
}

} // namespace
