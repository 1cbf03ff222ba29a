// libFuzzer target for the waveform template reader and the block decoder (scripts/fuzz builds and
// runs it with clang). The first input byte chooses what the rest is:
//   bit 0   load the descriptor only
//   bit 1   the rest is laid over a valid block (bit 2: a big-endian one) rather than taken alone,
//           so that mutations reach the tables and the byte swap, not only the header checks
//   bit 3   the rest is template text instead of a block
// Whatever loads is also dumped as text, so the printers run over every block that passes.
#include "waveform/Tarnwell.h"
#include "waveform/WaveformBlockBuilder.h"

#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
QString g_templatePath;
WaveformTemplate* g_template = nullptr;
QByteArray g_little, g_big;
FILE* g_sink = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_templatePath =
        QFileInfo(QString::fromLocal8Bit((*argv)[0])).absolutePath() + "/" + kWaveformTemplateFileName;
    g_template = ReadWaveformTemplateFile(g_templatePath);
    if (!g_template) {
        std::fprintf(stderr, "no template at %s\n", qPrintable(g_templatePath));
        std::abort();
    }
    WaveformBlockParams p;
    p.samples = {1, -2, 3, -4, 5, -6, 7, -8};
    p.samples2 = p.samples;
    p.wordSamples = true;
    p.userText = "text";
    p.segments = 2;
    p.triggerTimes = {{0.0, 1e-9}, {1e-3, 2e-9}};
    BuildWaveformBlock(g_template, p, g_little);
    p.bigEndian = true;
    BuildWaveformBlock(g_template, p, g_big);
    g_sink = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (mode & 8) {
        FILE* f = std::tmpfile();
        std::fwrite(rest.constData(), 1, static_cast<size_t>(rest.size()), f);
        std::rewind(f);
        WaveformTemplate* t = ParseWaveformTemplate(f);
        std::fclose(f);
        if (t)
            CheckWaveformTemplate(t);
        FreeWaveformTemplate(t);
        return 0;
    }
    QByteArray block;
    if (mode & 2) {
        block = (mode & 4) ? g_big : g_little;
        block.detach();
        for (qsizetype i = 0; i < rest.size(); ++i)
            block[i % block.size()] = static_cast<char>(block[i % block.size()] ^ rest[i]);
        // An input longer than the block also decides where the block ends.
        if (rest.size() > block.size())
            block.truncate(static_cast<qsizetype>(static_cast<uint8_t>(rest.back())) * block.size() / 255);
    } else {
        block = rest;
    }
    Tarnwell decoder;
    if (decoder.LoadWaveform(block, g_templatePath, mode & 1, TRUE)) {
        const unsigned char* d = decoder.Data();
        const WaveformTemplate* t = decoder.Template();
        PrintBlock(g_sink, t, d, "WAVEDESC", kKindBlock, 1, 1, 0, 0, 0);
        PrintBlock(g_sink, t, d, "USER_TEXT", kKindBlock, 1, 1, 0, 0, 0);
        for (const char* array : {"TRIGTIME", "RISTIME", "DATA_ARRAY_1", "DATA_ARRAY_2"})
            PrintBlock(g_sink, t, d, array, kKindArray, 1, 4, 0, 0, 64);
    }
    return 0;
}
