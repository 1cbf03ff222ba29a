// Sending a 64 MiB file to the simulated instrument's disk and reading it back over ROLP, in MB/s each
// way (SendFile in 4096-byte chunks behind its block header, GetFile as one block read), best of a few
// runs; each run checks that the file arrived whole.
#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "sim/core/RolpServer.h"
#include "storage/ScopeDeviceFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int FILE_BYTES = 64 * 1024 * 1024;
constexpr int RUNS = 3;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Report(const char* label, double best) {
    std::printf("%-26s %8.1f MB/s  (%d bytes in %.3f s, best of %d)\n", label, FILE_BYTES / best / 1e6,
                FILE_BYTES, best, RUNS);
}

} // namespace

int main() {
    QTemporaryDir dir;
    SimInstance sim;
    sim.Transcript().KeepInMemory(false); // a transcript would hold every byte of every run
    sim.Instrument().Update([&](SimState& s) { SetUpSimStorage(s.storage, dir.path(), false); });
    if (!dir.isValid() || !sim.Start()) {
        std::printf("cannot start the simulated instrument\n");
        return 1;
    }
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.ModelFamily = FAMILY_KIVO;
    CScopeDevice scope(&device);

    QByteArray data(FILE_BYTES, '\0');
    for (int i = 0; i < FILE_BYTES; ++i)
        data[i] = char((i * 131) ^ (i >> 11));

    double bestUp = 0, bestDown = 0;
    for (int run = 0; run < RUNS; ++run) {
        auto start = Clock::now();
        if (!SendFile(scope, data, "C", "big.bin")) {
            std::printf("upload failed\n");
            return 1;
        }
        const double up = Seconds(Clock::now() - start);
        QFile stored(dir.path() + "/C/big.bin");
        if (!stored.open(QIODevice::ReadOnly) || stored.readAll() != data) {
            std::printf("the stored file differs\n");
            return 1;
        }

        QByteArray back;
        start = Clock::now();
        if (!GetFile(scope, back, "C", "big.bin") || back != data) {
            std::printf("download failed\n");
            return 1;
        }
        const double down = Seconds(Clock::now() - start);
        bestUp = run == 0 ? up : std::min(bestUp, up);
        bestDown = run == 0 ? down : std::min(bestDown, down);
    }
    Report("SendFile (PC to DSO)", bestUp);
    Report("GetFile (DSO to PC)", bestDown);
    return 0;
}
