// qvsim: the simulated instrument as a program, for the demo and for trying Quorvex by hand.
#include "sim/core/RolpServer.h"
#include "sim/core/SerialTransport.h"
#include "sim/core/SimPersonalities.h"
#include "waveform/WaveformBlockBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set from the signal handler and polled by the loop in main. An atomic flag may be written inside
// a handler, where locking, allocating or printing is not allowed.
std::atomic<bool> g_stop{false};

// Only records the request. The transports are stopped by main after its loop ends, outside signal
// context.
void OnSignal(int) {
    g_stop = true;
}

// Goes to stdout for --help and to stderr after an unknown argument or personality, so an error
// never mixes with normal output.
void PrintHelp(std::FILE* out) {
    std::fputs("Usage: qvsim [--bind ADDR] [--transcript FILE] [--serial] [--serial-link PATH]\n"
               "             [--personality NAME] [--options LIST] [--firmware-version V]\n"
               "             [--screen WxH[xBITS]]\n"
               "\n"
               "A simulated oscilloscope that answers remote commands over ROLP on TCP port 1861.\n"
               "It runs until it is stopped (Ctrl+C, or SIGTERM).\n"
               "\n"
               "  --bind ADDR        the IPv4 address to listen on (default 127.0.0.1); any 127.0.0.N\n"
               "                     works, so several simulators can run side by side\n"
               "  --transcript FILE  write every message received to FILE, one JSON object a line:\n"
               "                     {\"flags\":129,\"seq\":1,\"length\":5,\"payload\":\"*IDN?\"}\n"
               "  --serial           also answer RS-232 on a pseudo-terminal, whose path is printed\n"
               "  --serial-link PATH the same, with PATH made a symbolic link to the terminal\n"
               "  --personality NAME who the instrument says it is and how it answers identification;\n"
               "                     without it, a classic oscilloscope with header mode OFF:\n",
               out);
    // The names come from the same table the program ships, so a new personality appears here
    // without editing the text. Names are padded to 12 characters to keep the descriptions in one
    // column.
    for (const SimPersonality& p : SimPersonalities())
        std::fprintf(out, "                       %-12s %s\n", p.name, p.description);
    std::fputs("  --options LIST     the option list \"*OPT?\" answers, e.g. MC0,FD0,HD0,CPUP, in place of\n"
               "                     the personality's own (an empty LIST: no options)\n"
               "  --firmware-version V\n"
               "                     the firmware version the identification reports, e.g. 8.1.0\n"
               "  --screen WxH[xBITS]\n"
               "                     the screen it prints: width, height and 1 or 8 bits per pixel\n"
               "                     (default 640x480x8; an 8-bit screen goes out RLE8-compressed\n"
               "                     when the hard-copy setup asks for BMPCOMP); a marker on it\n"
               "                     moves with every print, and a cross shows the last touch\n"
               "  --write-traces DIR write two trace files of the simulated channels, C1.trc and C2.trc,\n"
               "                     into the folder DIR (made when missing) and end\n"
               "  --help             this text\n"
               "\n"
               "In Quorvex, add a network device with the address given to --bind; for RS-232, start\n"
               "Quorvex with QUORVEX_COM1 set to the terminal's path (or PATH) and add COM1.\n",
               out);
}

// Serves RS-232 on a pseudo-terminal, with link (when given) a symbolic link to it.
bool StartSerial(SerialTransport& port, const QString& link) {
    // errno is read straight after the failed call, before another library call can overwrite it.
    if (!port.Start()) {
        std::fprintf(stderr, "qvsim: cannot make a pseudo-terminal (%s)\n", std::strerror(errno));
        return false;
    }
    if (!link.isEmpty()) {
        // Kept in a variable because constData() points into it and the pointer is used by several
        // calls below.
        const QByteArray path = link.toLocal8Bit();
        // lstat examines the link itself, not its target, so a link left dangling by a killed run
        // is found too. A regular file or folder at the path stays, and symlink then fails with
        // EEXIST.
        struct stat st {};
        // An old link of ours is replaced; anything else at that path is left alone.
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(path.constData());
        if (::symlink(port.SlavePath().toLocal8Bit().constData(), path.constData()) != 0) {
            std::fprintf(stderr, "qvsim: cannot make the link '%s' (%s)\n", path.constData(),
                         std::strerror(errno));
            return false;
        }
    }
    // With a link this prints, for example, "qvsim: RS-232 on /dev/pts/3 linked as /tmp/scope";
    // without one the last two strings are empty. main flushes it later.
    std::printf("qvsim: RS-232 on %s%s%s\n", qPrintable(port.SlavePath()),
                link.isEmpty() ? "" : " linked as ", qPrintable(link));
    return true;
}

// Two waveform files as the trace list saves them: C1 a sine of 16-bit samples, C2 a square wave of 8-bit
// ones. Answers the exit status.
int WriteTraces(const QString& folder) {
    // The link target of /proc/self/exe is the running executable, so the template is looked up
    // beside the program whatever the current folder is.
    const QString templatePath =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path() +
        QStringLiteral("/R8xx.tpl");
    // The template belongs to this function: it serves both files and is released on the failure
    // path as well as at the end.
    WaveformTemplate* tpl = ReadWaveformTemplateFile(templatePath);
    if (!tpl || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "qvsim: no template at '%s', or cannot make '%s'\n", qPrintable(templatePath),
                     qPrintable(folder));
        FreeWaveformTemplate(tpl);
        return 1;
    }
    WaveformBlockParams c1;
    c1.wordSamples = true;
    c1.traceLabel = "C1";
    // The peak of 25600 fits a signed 16-bit sample, and 25600 times this gain is 1.
    c1.verticalGain = 1.0f / 25600;
    // One period takes 2500 samples, so 10000 samples hold four. Sample 625 is the first peak,
    // 25600.
    for (int i = 0; i < 10000; ++i)
        c1.samples.push_back(static_cast<int>(25600 * std::sin(i * 2 * M_PI / 2500)));
    WaveformBlockParams c2;
    c2.traceLabel = "C2";
    c2.verticalGain = 1.0f / 100;
    c2.verticalOffset = 0.5f;
    // The level changes every 500 samples, starting low: samples 0-499 are -100, 500-999 are 100.
    // That makes five periods of 1000 samples, and both levels fit a signed byte.
    for (int i = 0; i < 5000; ++i)
        c2.samples.push_back((i / 500) % 2 ? 100 : -100);
    int status = 0;
    // The pairs hold pointers, so the settings made in the loop reach c1 and c2 themselves. A
    // failure with one file sets the status but still lets the other be written.
    for (const auto& [name, params] : {std::pair{"C1.trc", &c1}, std::pair{"C2.trc", &c2}}) {
        params->instrumentNumber = 1234;
        params->horizInterval = 1e-9f;
        // At 1e-9 a sample, C1 runs from -5e-6 to 5e-6 with zero in its middle, while the 5000
        // samples of C2 end at zero.
        params->horizOffset = -5e-6;
        params->triggerTime = {7.25, 4, 13, 5, 3, 2009};
        QByteArray block;
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        // The block is built before the file is opened, so a failed build neither creates a file
        // nor truncates an existing one.
        if (!BuildWaveformBlock(tpl, *params, block) || !file.open(QIODevice::WriteOnly) ||
            file.write(block) != block.size()) {
            std::fprintf(stderr, "qvsim: cannot write '%s'\n", qPrintable(file.fileName()));
            status = 1;
        }
    }
    FreeWaveformTemplate(tpl);
    return status;
}

} // namespace

// Exit status 2 means a bad command line, 1 a failure while starting or writing, 0 a normal end.
// When an option is repeated, the last value wins.
int main(int argc, char** argv) {
    QString address = QStringLiteral("127.0.0.1");
    QString transcriptPath;
    bool serial = false;
    QString serialLink;
    QString personality;
    QByteArray options, firmwareVersion;
    bool optionsGiven = false;
    SimScreenSpec screen;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            PrintHelp(stdout);
            return 0;
        }
        // Each option that takes a value must be listed here, since the branches below read
        // argv[++i] unchecked. With "qvsim --bind", argc is 2 and i is 1, so it is refused. A
        // following option counts as the value: "--bind --serial" sets the address to "--serial".
        if ((!std::strcmp(arg, "--bind") || !std::strcmp(arg, "--transcript") ||
             !std::strcmp(arg, "--serial-link") || !std::strcmp(arg, "--personality") ||
             !std::strcmp(arg, "--screen") || !std::strcmp(arg, "--options") ||
             !std::strcmp(arg, "--firmware-version") || !std::strcmp(arg, "--write-traces")) &&
            i + 1 >= argc) {
            std::fprintf(stderr, "qvsim: %s needs a value\n", arg);
            return 2;
        }
        // Runs at once and ends the program, so arguments after the folder are not looked at and
        // no server starts.
        if (!std::strcmp(arg, "--write-traces"))
            return WriteTraces(QString::fromLocal8Bit(argv[++i]));
        if (!std::strcmp(arg, "--bind")) {
            address = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--transcript")) {
            transcriptPath = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--serial")) {
            serial = true;
        } else if (!std::strcmp(arg, "--serial-link")) {
            serial = true;
            serialLink = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--personality")) {
            personality = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--options")) {
            options = argv[++i];
            // An empty list is a valid choice meaning no options, so emptiness cannot show whether
            // the option was given.
            optionsGiven = true;
        } else if (!std::strcmp(arg, "--firmware-version")) {
            firmwareVersion = argv[++i];
            // A comma would split the version into two fields of the comma-separated *IDN? reply.
            // Refusing an empty version lets isEmpty() mean "not given" later.
            if (firmwareVersion.isEmpty() || firmwareVersion.contains(',')) {
                std::fprintf(stderr, "qvsim: --firmware-version wants a version such as 8.1.0\n");
                return 2;
            }
        } else if (!std::strcmp(arg, "--screen")) {
            if (!ParseSimScreenSpec(QString::fromLocal8Bit(argv[++i]), &screen)) {
                std::fprintf(stderr, "qvsim: --screen wants WIDTHxHEIGHT or WIDTHxHEIGHTxBITS (1 or 8)\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "qvsim: unknown argument '%s'\n\n", arg);
            PrintHelp(stderr);
            return 2;
        }
    }

    SimInstrument instrument;
    if (!personality.isEmpty()) {
        bool known = false;
        // The result is carried out through the captured variable, which is read as soon as Update
        // returns.
        instrument.Update([&](SimState& s) { known = ApplySimPersonality(personality, s); });
        if (!known) {
            std::fprintf(stderr, "qvsim: unknown personality '%s'\n\n", qPrintable(personality));
            PrintHelp(stderr);
            return 2;
        }
    }
    // Runs after the personality so that explicit options and firmware version override what it
    // set. The screen is assigned even without --screen, so the default one replaces any the
    // personality chose.
    instrument.Update([&](SimState& s) {
        s.hardcopy.screen = screen;
        if (optionsGiven)
            s.options = options;
        if (!firmwareVersion.isEmpty())
            SetSimFirmwareVersion(firmwareVersion, s);
        s.hardcopy.liveScreen = true; // a display that refreshes itself shows the screen move
    });
    SimTranscript transcript;
    if (!transcriptPath.isEmpty() && !transcript.WriteTo(transcriptPath)) {
        std::fprintf(stderr, "qvsim: cannot write the transcript file '%s'\n", qPrintable(transcriptPath));
        return 1;
    }
    // Both transports are built from the same instrument and transcript. Those are declared first
    // and therefore destroyed last; keep that order.
    RolpServer server(instrument, transcript);
    if (!server.Start(address)) {
        std::fprintf(stderr, "qvsim: cannot listen on %s:%d (%s)\n", qPrintable(address), ROLP_PORT,
                     std::strerror(errno));
        return 1;
    }
    // Constructed even without --serial, so the Stop call at the end also runs on a port that was
    // never started.
    SerialTransport serialPort(instrument, transcript);
    if (serial && !StartSerial(serialPort, serialLink))
        return 1;
    // Until here both signals keep their default action and end the process immediately.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("qvsim: ROLP on %s:%d; stop with Ctrl+C\n", qPrintable(address), ROLP_PORT);
    // When stdout is a pipe or file it is fully buffered, and without the flush a script waiting
    // for these lines would see nothing while the loop runs.
    std::fflush(stdout);
    // A stop request is noticed within about 100 ms.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    serialPort.Stop();
    // Reached only after StartSerial succeeded, because a link path also turns serial on, so the
    // path holds the link made by this run.
    if (!serialLink.isEmpty())
        ::unlink(serialLink.toLocal8Bit().constData());
    std::printf("qvsim: stopped\n");
    return 0;
}
