// Decoding speed of a large waveform block: 10 M 16-bit samples, big-endian (every value converted),
// little-endian (checks only) and big-endian as hexadecimal text behind a "#9" header. Figures are
// bytes a second of the block as handed to the decoder, template reading included.
#include "framework/Prompter.h"
#include "waveform/Tarnwell.h"
#include "waveform/WaveformBlockBuilder.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kSamples = 10'000'000;

QString g_templatePath;

QByteArray MakeBlock(bool bigEndian) {
    WaveformTemplate* tpl = ReadWaveformTemplateFile(g_templatePath);
    WaveformBlockParams p;
    p.wordSamples = true;
    p.bigEndian = bigEndian;
    p.samples.resize(kSamples);
    for (int i = 0; i < kSamples; ++i)
        p.samples[i] = static_cast<int>((int64_t{i} * 7919) % 65536 - 32768);
    QByteArray block;
    BuildWaveformBlock(tpl, p, block);
    FreeWaveformTemplate(tpl);
    return block;
}

void Decode(benchmark::State& state, const QByteArray& input) {
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray block = input; // converted in place, so each load needs the bytes as they came
        block.detach();
        state.ResumeTiming();
        Tarnwell decoder;
        if (!decoder.LoadWaveform(block, g_templatePath, FALSE, TRUE)) {
            state.SkipWithError("block not loaded");
            break;
        }
        benchmark::DoNotOptimize(decoder.Data());
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}

void BM_DecodeBigEndianWords(benchmark::State& state) {
    Decode(state, MakeBlock(true));
}
void BM_DecodeLittleEndianWords(benchmark::State& state) {
    Decode(state, MakeBlock(false));
}
void BM_DecodeHexBigEndianWords(benchmark::State& state) {
    const QByteArray binary = MakeBlock(true);
    Decode(state,
           "#9" + QByteArray::number(binary.size() * 2).rightJustified(9, '0') + binary.toHex().toUpper());
}

BENCHMARK(BM_DecodeBigEndianWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLittleEndianWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHexBigEndianWords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The template travels beside the programs, this one included.
    g_templatePath =
        QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/" + kWaveformTemplateFileName;
    if (!QFileInfo::exists(g_templatePath)) {
        std::fprintf(stderr, "no template at %s\n", qPrintable(g_templatePath));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
