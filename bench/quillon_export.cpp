// Samples per second of the Quillon family's text export: a 500,000-point averaged (word) trace read
// from the simulated instrument over ROLP with the export's queries, then written as time and amplitude
// text. The writing alone is timed as well, to show where the time goes.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "waveform/QuillonExport.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
// Each point is a two-byte word, so a whole trace is 1,000,000 bytes. The simulator's memory
// setting below, "500K", states the same count as text; change the two together.
constexpr int kPoints = 500000;
constexpr int kRuns = 5;

double Elapsed(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

int main() {
    SimInstance sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "quillon_export: the simulated instrument did not start\n");
        return 1;
    }
    QByteArray samples(kPoints * 2, '\0');
    for (int i = 0; i < kPoints; ++i) {
        // A ramp in steps of 37 that wraps within -8192 to 8191. Point 300 gives 11100 - 8192 =
        // 2908, or 0x0B5C, stored low byte first as 5C 0B.
        const int v = (i * 37) % 16384 - 8192;
        samples[2 * i] = char(v & 0xFF);
        samples[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    // The personality is applied first, so the trace settings after it stand whatever it fills in.
    sim.Instrument().Update([&](SimState& s) {
        ApplySimPersonality("quillon4", s);
        s.traceExport.acquisition = "AVERAGE 16";
        s.traceExport.memory = "500K";
        s.traceExport.samples = samples;
    });
    sim.Transcript().KeepInMemory(false);
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_QUILLON;
    device.Model = QStringLiteral("QL304");
    device.SerialNumber = QStringLiteral("QL304-20412");
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/CH1.txt").toLocal8Bit();
    QuillonExport::TextFormat format;
    format.timeColumn = true;
    format.header = true;

    double whole = 0, writing = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        QuillonTrace trace;
        // Must come before the read: it fills in trace.words, which GetWaveform takes as the
        // sample width. The size check then rejects a trace that did not arrive as two bytes a
        // point.
        QuillonExport::QueryTraceKind(device, QStringLiteral("CH1"), trace);
        QByteArray block;
        CScopeDevice scope(&device);
        if (!scope.GetWaveform("CH1", block, "ALL", trace.words, 0, 0, 0, 0) || block.size() != kPoints * 2) {
            std::fprintf(stderr, "quillon_export: no trace\n");
            return 1;
        }
        QuillonExport::SetChannel(QStringLiteral("CH1"), trace);
        QuillonExport::QueryProbes(device, trace);
        QuillonExport::QueryScales(device, trace);
        // Start of the writing phase: opening, formatting and closing the file count towards it,
        // the queries and the read do not.
        const auto written = Clock::now();
        FILE* out = std::fopen(path.constData(), "w");
        int reports = 0;
        const bool ok = out && QuillonExport::WriteText(out, trace, block, format, device.Model,
                                                        device.SerialNumber, [&](int) { ++reports; });
        // The null test comes first so that fclose never gets a null pointer, and ok comes last so
        // that the file is closed even when WriteText fails. A failing fclose counts as an error
        // because buffered text may only reach the disk there.
        if (!out || std::fclose(out) != 0 || !ok) {
            std::fprintf(stderr, "quillon_export: the file could not be written\n");
            return 1;
        }
        device.DeviceClear(0);
        writing += Elapsed(written);
        whole += Elapsed(start);
    }
    // The rates are means over all runs, not the best one: 2,500,000 points over a summed 2.5 s
    // would print 1000000 samples/s and 0.500 s a trace.
    std::printf("quillon_export: %d points, %d runs\n", kPoints, kRuns);
    std::printf("  whole export (queries, read over ROLP, text): %.0f samples/s (%.3f s a trace)\n",
                kPoints * kRuns / whole, whole / kRuns);
    std::printf("  text writing alone:                           %.0f samples/s\n",
                kPoints * kRuns / writing);
    return 0;
}
