// Converting one large waveform file to text: a ".trc" of 10 M 16-bit points through the one-file
// conversion (time and amplitude, comma, header), against numpy.savetxt writing the same times and volts
// (two float64 columns, a comma) in the same run. Prints both rates, in points and MB of text a second,
// and their ratio; best of several runs each. The file read, the decoding and the writing are all timed on
// our side; numpy's side times savetxt alone. Each run writes a new file.
#include "waveform/WaveformBlockBuilder.h"
#include "waveform/WaveformConversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kPoints = 10'000'000;
// Best of so many runs: ours take about a second each, numpy's about twenty, so ours get more of them
// and a burst of load elsewhere on the machine weighs on either side alike.
constexpr int kOurRuns = 7;
constexpr int kNumpyRuns = 3;
constexpr float kGain = 3.0517578e-5f;
constexpr float kOffset = -0.0371f;
constexpr float kInterval = 2e-10f;
constexpr double kHorizOffset = -1e-3;

using Clock = std::chrono::steady_clock;

// numpy computes the columns from the raw samples first, then only savetxt is timed.
const char kNumpy[] = R"(
import sys, time, os, numpy as np
raw, out, gain, offset, interval, start, runs = sys.argv[1:8]
samples = np.fromfile(raw, dtype='<i2').astype(np.float64)
volts = samples * float(np.float32(gain)) - float(np.float32(offset))
times = np.arange(len(samples)) * float(np.float32(interval)) + float(start)
columns = np.column_stack((times, volts))
best = None
for _ in range(int(runs)):
    if os.path.exists(out):
        os.remove(out)
    t0 = time.perf_counter()
    np.savetxt(out, columns, delimiter=',')
    elapsed = time.perf_counter() - t0
    best = elapsed if best is None else min(best, elapsed)
print(best, os.path.getsize(out))
)";

void Report(const char* label, double seconds, qint64 bytes, int runs) {
    std::printf("%-34s %7.2f M points/s %8.1f MB/s  (%lld bytes in %.3f s, best of %d)\n", label,
                kPoints / seconds / 1e6, bytes / seconds / 1e6, static_cast<long long>(bytes), seconds, runs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString templatePath = QCoreApplication::applicationDirPath() + "/" + kWaveformTemplateFileName;
    WaveformTemplate* tpl = ReadWaveformTemplateFile(templatePath);
    QTemporaryDir dir;
    if (!tpl || !dir.isValid()) {
        std::fprintf(stderr, "no template at %s, or no temporary folder\n", qPrintable(templatePath));
        return 1;
    }
    WaveformBlockParams p;
    p.wordSamples = true;
    p.verticalGain = kGain;
    p.verticalOffset = kOffset;
    p.horizInterval = kInterval;
    p.horizOffset = kHorizOffset;
    p.samples.resize(kPoints);
    QByteArray raw(qsizetype{kPoints} * 2, Qt::Uninitialized);
    for (int i = 0; i < kPoints; ++i) {
        // A noisy sine over the whole 16-bit range, so that the amplitudes take every length of text.
        const int v = static_cast<int>(30000 * std::sin(i * 1e-4) +
                                       static_cast<int>((int64_t{i} * 7919) % 2001) - 1000);
        p.samples[i] = v;
        const int16_t s = static_cast<int16_t>(v);
        std::memcpy(raw.data() + qsizetype{i} * 2, &s, 2);
    }
    QByteArray block;
    if (!BuildWaveformBlock(tpl, p, block)) {
        std::fprintf(stderr, "block not built\n");
        return 1;
    }
    FreeWaveformTemplate(tpl);
    const QString source = dir.filePath("big.trc");
    const QString dest = dir.filePath("big.txt");
    const QString rawPath = dir.filePath("big.i16");
    for (const auto& [path, bytes] : {std::pair{source, &block}, std::pair{rawPath, &raw}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    block.clear();

    double best = 1e30;
    for (int run = 0; run < kOurRuns; ++run) {
        QFile::remove(dest); // each run writes a new file, on either side
        const auto t0 = Clock::now();
        const BOOL written =
            WaveformConversion::ConvertFile(source, dest, TRUE, ',', FALSE, TRUE, {}, templatePath);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!written) {
            std::fprintf(stderr, "conversion failed\n");
            return 1;
        }
        best = std::min(best, seconds);
    }
    const qint64 ourBytes = QFileInfo(dest).size();
    QFile::remove(dest);

    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", kNumpy, rawPath, dir.filePath("numpy.txt"), QString::number(kGain, 'g', 9),
                  QString::number(kOffset, 'g', 9), QString::number(kInterval, 'g', 9),
                  QString::number(kHorizOffset, 'g', 17), QString::number(kNumpyRuns)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "numpy failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> answer = python.readAllStandardOutput().trimmed().split(' ');
    const double numpySeconds = answer.value(0).toDouble();
    const qint64 numpyBytes = answer.value(1).toLongLong();
    if (numpySeconds <= 0) {
        std::fprintf(stderr, "numpy said nothing usable\n");
        return 1;
    }

    std::printf("%d points, time and amplitude, comma, header\n", kPoints);
    Report("Quorvex one-file conversion", best, ourBytes, kOurRuns);
    Report("numpy.savetxt (float64, '%.18e')", numpySeconds, numpyBytes, kNumpyRuns);
    std::printf("ratio (points/s): %.1f\n", numpySeconds / best);
    return 0;
}
