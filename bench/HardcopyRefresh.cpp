// Refreshes per second of the display image: a 640 x 480 RLE8 screen fetched from the simulated
// instrument over ROLP (the whole hard-copy exchange with its saves and restores) and made into the
// image the display shows and paints, on a white background (the recolouring runs). The decoding alone
// is timed as well, to show where the time goes, and the image-header checks of one refresh are counted.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "display/DibImage.h"
#include "display/DisplayImageSteps.h"
#include "sim/core/RolpServer.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 3.0;
constexpr int kInvertImage = 1;

double Elapsed(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the display does with a received screen: decode, the working image, the widening, and the image
// loaded for the paint.
void DisplayScreen(const QByteArray& reply, ScreenImage& working) {
    ScreenImage raw;
    DecodeCompressedBMP(reply, raw);
    CreateWorkingImage(raw, working, kInvertImage, 0, FAMILY_CLASSIC);
    ConvertTo8bpp(working);
    CDibImage paint;
    paint.Load(working);
}

} // namespace

int main() {
    SimInstance sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "HardcopyRefresh: the simulated instrument did not start\n");
        return 1;
    }
    sim.Instrument().Update([](SimState& s) { s.hardcopy.screen = SimScreenSpec{640, 480, 8, false}; });
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_CLASSIC;
    device.Model = QStringLiteral("DX424");
    // Keep the transcript from growing through the run.
    sim.Transcript().KeepInMemory(false);

    QByteArray raw;
    ScreenImage working;
    int refreshes = 0;
    qsizetype compressedBytes = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < kSeconds) {
        CScopeDevice scope(&device);
        if (!scope.GetHardcopy(raw, "HCSU DEV,BMPCOMP", 1)) {
            std::fprintf(stderr, "HardcopyRefresh: no image\n");
            return 1;
        }
        compressedBytes = raw.size();
        DisplayScreen(raw, working);
        ++refreshes;
    }
    const double fetchSeconds = Elapsed(start);

    // The decoding and recolouring alone, on the last screen received.
    CScopeDevice scope(&device);
    QByteArray compressed;
    scope.GetHardcopy(compressed, "HCSU DEV,BMPCOMP", 1);
    int decodes = 0;
    const auto decodeStart = Clock::now();
    while (Elapsed(decodeStart) < 1.0) {
        DisplayScreen(compressed, working);
        ++decodes;
    }
    const double decodeSeconds = Elapsed(decodeStart);

    const int64_t checksBefore = Bmp::ChecksMade();
    DisplayScreen(compressed, working);
    const int64_t checks = Bmp::ChecksMade() - checksBefore;

    std::printf("640 x 480 RLE8 screen, %lld bytes compressed, %lld decoded\n",
                static_cast<long long>(compressedBytes), static_cast<long long>(working.Bytes().size()));
    std::printf("fetch and decode over ROLP: %.1f refreshes per second (%.2f ms each)\n",
                refreshes / fetchSeconds, 1000.0 * fetchSeconds / refreshes);
    std::printf("decode alone:               %.0f per second (%.3f ms each)\n", decodes / decodeSeconds,
                1000.0 * decodeSeconds / decodes);
    std::printf("image-header checks in one refresh: %lld\n", static_cast<long long>(checks));
    sim.Stop();
    return 0;
}
