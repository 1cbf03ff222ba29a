// The simulated instrument's touch screen and its moving screen: touches with a decimal point move the
// cross on the printed screen, anything else is a command error; a live screen differs from one print to
// the next, a still one never does.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "sim/core/RolpServer.h"

#include <gtest/gtest.h>

namespace {
QByteArray Print(CNetworkDevice& device) {
    CScopeDevice scope(&device);
    QByteArray bmp;
    EXPECT_TRUE(scope.GetHardcopy(bmp, "HCSU DEV,BMP", 1));
    return bmp;
}
} // namespace

TEST(SimTouch, TouchesMoveTheCrossAndBadOnesAreCommandErrors) {
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_KIVO;
    const QByteArray before = Print(device);
    for (const char* bad :
         {"$$SY_XY LBUTTONDOWN,0,500000,0,250000", "$$SY_XY RBUTTONDOWN,0.5,0.5",
          "$$SY_XY LBUTTONDOWN,1.5,0.5", "$$SY_XY LBUTTONDOWN,0.5", "$$SY_XY LBUTTONDOWN,x,0.5"})
        ASSERT_TRUE(device.WriteString("%s", bad));
    EXPECT_EQ(Print(device), before);
    SimState state = sim.Instrument().State();
    EXPECT_EQ(state.commandErrors, 5);
    EXPECT_EQ(state.hardcopy.touches, 0);

    ASSERT_TRUE(device.WriteString("$$SY_XY LBUTTONDOWN,%f,%f", 0.25, 0.5));
    ASSERT_TRUE(device.WriteString("$$SY_XY LBUTTONUP,%f,%f", 0.75, 0.75)); // a release moves nothing
    const QByteArray touched = Print(device);
    state = sim.Instrument().State();
    EXPECT_EQ(state.hardcopy.touches, 2);
    EXPECT_EQ(state.hardcopy.lastTouch, "LBUTTONUP,0.750000,0.750000");
    EXPECT_DOUBLE_EQ(state.hardcopy.touchX, 0.25);
    EXPECT_DOUBLE_EQ(state.hardcopy.touchY, 0.5);
    ASSERT_EQ(touched.size(), before.size());
    EXPECT_NE(touched, before);
    // The cross is drawn where the press landed: 160, 240 of the 640 x 480 screen (bottom row first).
    const int offset = 54 + 4 * 256, stride = 640;
    const auto pixel = [&](const QByteArray& bmp, int x, int y) {
        return bmp[offset + (479 - y) * stride + x];
    };
    EXPECT_NE(pixel(touched, 160, 240), pixel(before, 160, 240));
    EXPECT_EQ(pixel(touched, 160, 240), pixel(touched, 152, 240));
}

TEST(SimTouch, ALiveScreenMovesFromPrintToPrint) {
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_CLASSIC;
    device.Model = QStringLiteral("DX424");
    EXPECT_EQ(Print(device), Print(device));
    sim.Instrument().Update([](SimState& s) { s.hardcopy.liveScreen = true; });
    const QByteArray first = Print(device);
    const QByteArray second = Print(device);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
}
