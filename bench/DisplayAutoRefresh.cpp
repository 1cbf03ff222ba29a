// Auto-refresh reads per second of the display window: a 640 x 480 RLE8 screen of the simulated
// instrument over ROLP, read as a display window that refreshes itself reads it (the responds check, the
// identification of the instrument again, the compression probe, the hard copy, decode, recolour, widen)
// and painted into the window. The same reads without the identification show what it costs; compare
// both with bench_HardcopyRefresh, which times the hard copy and the decoding alone.
#include "OffscreenBenchApp.h"
#include "comm/NetworkDevice.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/Profile.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 3.0;

double Elapsed(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads and paints for kSeconds; the reads per second.
double ReadsPerSecond(CScopeDisplayView& view, int* reads) {
    *reads = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < kSeconds) {
        view.RefreshImage();
        view.repaint();
        ++*reads;
    }
    return *reads / Elapsed(start);
}
} // namespace

int main(int argc, char** argv) {
    OffscreenBenchApp bench(argc, argv);

    SimInstance sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "DisplayAutoRefresh: the simulated instrument did not start\n");
        return 1;
    }
    // A classic instrument that compresses its screen and answers the whole identification.
    sim.Instrument().Update([](SimState& s) {
        ApplySimPersonality(QStringLiteral("classic"), s);
        s.idn = "VELMAR,DX424,DX42400123,8.6.0";
        s.hardcopy.screen = SimScreenSpec{640, 480, 8, false};
    });
    sim.Transcript().KeepInMemory(false);

    CQuorvexApp app;
    CSplashWnd::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    app.SetMainWnd(frame);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return 1;
    frame->IdentifyActiveDeviceOnce();
    auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
    app.m_DeviceList.SetActiveIndex(app.m_DeviceList.Add(device));
    device->Identify(0, 1.0f, 0);
    DocTemplate* tmpl = MakeDocTemplate<CScopeDisplayDoc, CChildFrame, CScopeDisplayView>(IDR_DISPLAY);
    app.AddDocTemplate(tmpl);
    frame->show();
    auto* doc = dynamic_cast<CScopeDisplayDoc*>(tmpl->OpenDocumentFile(QString(), TRUE));
    if (!doc || !doc->DisplayView()) {
        std::fprintf(stderr, "DisplayAutoRefresh: the display window did not open\n");
        return 1;
    }
    CScopeDisplayView& view = *doc->DisplayView();
    view.SizeFrameToClient(640, 480);
    QCoreApplication::processEvents();

    // The window refreshes itself: each read identifies the instrument again. The period is long, so
    // that only the loop reads.
    g_bDisplayAutoRefresh = TRUE;
    view.StartRefreshTimer(60000);
    int autoReads = 0;
    const double autoRate = ReadsPerSecond(view, &autoReads);
    view.StopRefreshTimer();
    int plainReads = 0;
    const double plainRate = ReadsPerSecond(view, &plainReads);

    std::printf("640 x 480 RLE8 screen over ROLP, %lld bytes shown, painted %d x %d\n",
                static_cast<long long>(doc->WorkingImage().Bytes().size()), view.width(), view.height());
    std::printf(
        "auto-refresh reads (identification included) and paints: %.1f per second (%.2f ms each, %d reads)\n",
        autoRate, 1000.0 / autoRate, autoReads);
    std::printf("the same without the identification (Refresh):            %.1f per second (%.2f ms each, %d "
                "reads)\n",
                plainRate, 1000.0 / plainRate, plainReads);
    app.CloseAllDocuments();
    delete frame;
    sim.Stop();
    return 0;
}
