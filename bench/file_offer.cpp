// Files of the mass-storage window handed to another program, for a 100 MB file on the simulated
// instrument over ROLP: from the drop to the data (the file fetched into the drop folder and named by
// URL), and from a paste to the data, in MB/s, best of a few runs; each run checks the local copy byte
// for byte. A clipboard copy fetches at its first two requests; the third names the copy already there.
#include "OffscreenBenchApp.h"

#include "comm/NetworkDevice.h"
#include "framework/AppPaths.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "storage/ui/FileDataSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 FILE_BYTES = 100 * 1000 * 1000;
constexpr int RUNS = 3;

using Clock = std::chrono::steady_clock;

// Seconds until the source names its copy, which must hold data; -1 when it does not.
double TimeToData(CFileDataSource& source, const QByteArray& data) {
    const auto start = Clock::now();
    const QList<QUrl> urls = source.urls();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (urls.size() != 1)
        return -1;
    QFile copy(urls.first().toLocalFile());
    return copy.open(QIODevice::ReadOnly) && copy.readAll() == data ? seconds : -1;
}

void Report(const char* label, double best) {
    std::printf("%-34s %8.1f MB/s  (%lld bytes in %.3f s, best of %d)\n", label, FILE_BYTES / best / 1e6,
                static_cast<long long>(FILE_BYTES), best, RUNS);
}

} // namespace

int main(int argc, char** argv) {
    OffscreenBenchApp app(argc, argv);
    QTemporaryDir dir;
    qputenv("QUORVEX_DATA_DIR", QFile::encodeName(dir.filePath("data")));
    SimInstance sim;
    sim.Transcript().KeepInMemory(false);
    sim.Instrument().Update([&](SimState& s) {
        ApplySimPersonality("kivo", s);
        SetUpSimStorage(s.storage, dir.filePath("media"), false);
    });
    if (!dir.isValid() || !sim.Start()) {
        std::printf("cannot start the simulated instrument\n");
        return 1;
    }
    QByteArray data(FILE_BYTES, '\0');
    for (qint64 i = 0; i < FILE_BYTES; ++i)
        data[i] = char((i * 131) ^ (i >> 11));
    QFile stored(dir.filePath("media/C/big.bin"));
    if (!stored.open(QIODevice::WriteOnly) || stored.write(data) != FILE_BYTES) {
        std::printf("cannot write the instrument's file\n");
        return 1;
    }
    stored.close();

    auto device = std::make_shared<CNetworkDevice>(BUS_NET, sim.Address(), QString());
    device->ModelFamily = FAMILY_KIVO;
    FileOffer offer;
    offer.Device = device;
    offer.DriveLetters = true;
    offer.Path = QStringLiteral("C:\\");
    offer.FileNames = {QStringLiteral("big.bin")};
    offer.TotalBytes = uint64_t(FILE_BYTES);
    // Without a window system a drag reports no held button: a request is the one after the drop.

    double best[4] = {0, 0, 0, 0};
    for (int run = 0; run < RUNS; ++run) {
        CFileDataSource dropped(offer, false);
        dropped.SetDragging(true);
        CFileDataSource copied(offer, true);
        const double times[4] = {TimeToData(dropped, data), TimeToData(copied, data),
                                 TimeToData(copied, data), TimeToData(copied, data)};
        for (int i = 0; i < 4; ++i) {
            if (times[i] < 0) {
                std::printf("the local copy is not the instrument's file\n");
                return 1;
            }
            best[i] = run == 0 ? times[i] : std::min(best[i], times[i]);
        }
    }
    Report("drop to data", best[0]);
    Report("paste to data (first request)", best[1]);
    Report("paste to data (second request)", best[2]);
    std::printf("%-34s %8.3f ms (the copy already fetched, checked and named)\n",
                "paste to data (third request)", best[3] * 1e3);
    return 0;
}
