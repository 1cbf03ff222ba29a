// Reading and parsing a directory listing of 10,000 entries from the simulated instrument over ROLP,
// in entries per second, for both listing dialects; the part of that time the simulator spends making
// the listing; and the parsing alone, on the same text. The classic figure includes the fixed 0.3 s
// read of a possibly stale reply before the directory switch.
#include "comm/NetworkDevice.h"
#include "sim/core/RolpServer.h"
#include "storage/ListingParser.h"
#include "storage/ScopeDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int ENTRIES = 10000;
constexpr int RUNS = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void MakeFiles(const QString& folder, bool shortNames) {
    QDir().mkpath(folder);
    for (int i = 0; i < ENTRIES; ++i) {
        const QString name = shortNames ? QStringLiteral("F%1.TRC").arg(i, 7, 10, QLatin1Char('0'))
                                        : QStringLiteral("waveform capture %1 of the long run.trc").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(i % 5000, 'x'));
    }
}

// The best of RUNS listings; false when one of them did not come whole.
bool Measure(const char* label, CScopeDisk& disk, const QString& path) {
    double best = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = Clock::now();
        const BOOL ok = disk.ReadDirectory(path, nullptr, LISTING_ALL, 3.0f);
        const double seconds = Seconds(Clock::now() - start);
        if (!ok || disk.Files.size() != ENTRIES) {
            std::printf("%s: listing failed (%d entries)\n", label, static_cast<int>(disk.Files.size()));
            return false;
        }
        if (best == 0 || seconds < best)
            best = seconds;
    }
    std::printf("%-28s %10.0f entries/s  (%d entries in %.3f s, best of %d)\n", label, ENTRIES / best,
                ENTRIES, best, RUNS);
    return true;
}

void MeasureParsing(const char* label, ListingDialect dialect, const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    double best = 0;
    qsizetype entries = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = Clock::now();
        CListingParser parser(dialect, LISTING_ALL);
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (parser.ParseLine(line) == CListingParser::LINE_SUMMARY)
                break;
        }
        entries = parser.Entries().size();
        const double seconds = Seconds(Clock::now() - start);
        if (best == 0 || seconds < best)
            best = seconds;
    }
    std::printf("%-28s %10.0f entries/s  (%d entries in %.4f s)\n", label, entries / best, int(entries),
                best);
}

} // namespace

int main() {
    QTemporaryDir dir;
    SimInstance sim;
    sim.Instrument().Update([&](SimState& s) { SetUpSimStorage(s.storage, dir.path(), false); });
    MakeFiles(dir.path() + QStringLiteral("/C/BIG"), false);
    MakeFiles(dir.path() + QStringLiteral("/HDD/VELMAR_1.DIR"), true);
    if (!sim.Start()) {
        std::printf("cannot start the simulated instrument\n");
        return 1;
    }
    CNetworkDevice device(BUS_NET, sim.Address(), QString());

    device.ModelFamily = FAMILY_KIVO;
    CScopeDisk drive;
    drive.QueryDriveInfo('C', &device);
    drive.ChangeDirectory(QStringLiteral("\\BIG\\"));
    const bool driveOk = Measure("drive-letter listing, ROLP", drive, QString());

    device.ModelFamily = FAMILY_CLASSIC;
    device.Options = QStringLiteral("HD0");
    CScopeDisk hardDisk(DISK_HARD_DISK, &device);
    const bool classicOk = Measure("classic listing, ROLP", hardDisk, QStringLiteral("VELMAR_1.DIR"));

    // The same texts as the instrument sends them, parsed without the link.
    device.ModelFamily = FAMILY_KIVO;
    const auto t0 = Clock::now();
    const QByteArray driveText = sim.Instrument().Execute("DIR? DISK,C,'\\BIG\\'");
    std::printf("%-28s %.3f s of each drive-letter listing above (%d bytes)\n", "simulator's own share",
                Seconds(Clock::now() - t0), int(driveText.size()));
    const QByteArray classicText = sim.Instrument().Execute("DIR? DISK,HDD,'VELMAR_1.DIR'");
    MeasureParsing("drive-letter parsing only", ListingDialect::DriveLetter, driveText);
    MeasureParsing("classic parsing only", ListingDialect::Classic, classicText);
    sim.Stop();
    return driveOk && classicOk ? 0 : 1;
}
