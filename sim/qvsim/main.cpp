// qvsim: the simulated instrument as a program, for the demo and for trying Quorvex by hand.
#include "sim/core/RolpServer.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

void PrintHelp(std::FILE* out) {
    std::fputs("Usage: qvsim [--bind ADDR] [--transcript FILE]\n"
               "\n"
               "A simulated oscilloscope that answers remote commands over ROLP on TCP port 1861.\n"
               "It runs until it is stopped (Ctrl+C, or SIGTERM).\n"
               "\n"
               "  --bind ADDR        the IPv4 address to listen on (default 127.0.0.1); any 127.0.0.N\n"
               "                     works, so several simulators can run side by side\n"
               "  --transcript FILE  write every message received to FILE, one JSON object a line:\n"
               "                     {\"flags\":129,\"seq\":1,\"length\":5,\"payload\":\"*IDN?\"}\n"
               "  --help             this text\n"
               "\n"
               "In Quorvex, add a network device with the address given to --bind.\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    QString address = QStringLiteral("127.0.0.1");
    QString transcriptPath;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            PrintHelp(stdout);
            return 0;
        }
        if ((!std::strcmp(arg, "--bind") || !std::strcmp(arg, "--transcript")) && i + 1 >= argc) {
            std::fprintf(stderr, "qvsim: %s needs a value\n", arg);
            return 2;
        }
        if (!std::strcmp(arg, "--bind")) {
            address = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--transcript")) {
            transcriptPath = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "qvsim: unknown argument '%s'\n\n", arg);
            PrintHelp(stderr);
            return 2;
        }
    }

    SimInstrument instrument;
    SimTranscript transcript;
    transcript.KeepInMemory(false);
    if (!transcriptPath.isEmpty() && !transcript.WriteTo(transcriptPath)) {
        std::fprintf(stderr, "qvsim: cannot write the transcript file '%s'\n", qPrintable(transcriptPath));
        return 1;
    }
    RolpServer server(instrument, transcript);
    if (!server.Start(address)) {
        std::fprintf(stderr, "qvsim: cannot listen on %s:%d (%s)\n", qPrintable(address), ROLP_PORT,
                     std::strerror(errno));
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("qvsim: ROLP on %s:%d; stop with Ctrl+C\n", qPrintable(address), ROLP_PORT);
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    std::printf("qvsim: stopped\n");
    return 0;
}
