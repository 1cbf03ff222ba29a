// How long the terminal takes from Enter to the reply on screen: the terminal window on the main frame
// (offscreen), the simulated instrument over ROLP, a line typed into the input pane and Enter pressed,
// then the event loop runs until the output pane holds the whole reply and has painted it.
//
// Two cases: "*IDN?" shown as text (the short reply a user types first), and a screen print ("SCDP", an
// uncompressed BMP) shown as a hexadecimal dump, with its bytes per second. Both run at the profile's
// default refresh rate (10 polls per second), each Enter after a pause of a quarter second, as a user
// types.
#include "OffscreenBenchApp.h"
#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SplashWnd.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"
#include "shell/ui/TerminalOutputView.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimHardcopy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Counts the paints of the output pane, so that "on screen" means painted after the text was in.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

constexpr int kIdleMs = 250;

struct Run {
    double ms = 0;
    bool whole = false;
};

struct Terminal {
    CTerminalInputView* input = nullptr;
    CTerminalOutputView* output = nullptr;
    PaintCounter painted;

    // Types line into the input pane, presses Enter and runs the event loop until done(text) holds
    // and the pane has painted since; at most limitMs.
    template <class Done> Run TypeAndWait(const QString& line, Done done, int limitMs = 20000) {
        output->clear();
        // A user types after a pause: the pane is back at its idle poll period when Enter comes.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < kIdleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        input->moveCursor(QTextCursor::End);
        input->insertPlainText(line);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(input, &press);
        QCoreApplication::sendEvent(input, &release);
        Run run;
        int paintsAtDone = -1;
        while (clock.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (paintsAtDone < 0 && done(output->document())) {
                paintsAtDone = painted.paints;
                output->viewport()->update();
            }
            if (paintsAtDone >= 0 && painted.paints > paintsAtDone) {
                run.whole = true;
                break;
            }
        }
        run.ms = double(clock.nsecsElapsed()) / 1e6;
        return run;
    }
};

void PrintRuns(const char* what, std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const auto failed = std::count_if(runs.begin(), runs.end(), [](const Run& r) { return !r.whole; });
    std::printf("%-34s median %7.1f ms, min %7.1f, max %7.1f (%zu runs, %lld incomplete)\n", what,
                runs[runs.size() / 2].ms, runs.front().ms, runs.back().ms, runs.size(),
                static_cast<long long>(failed));
}

} // namespace

int main(int argc, char** argv) {
    OffscreenBenchApp bench(argc, argv);

    SimInstance sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "TerminalReply: the simulated instrument did not start\n");
        return 1;
    }
    sim.Transcript().KeepInMemory(false);
    constexpr int kWidth = 512, kHeight = 384; // 8 bits: the hex dump stays below the pane's limit
    sim.Instrument().Update([](SimState& s) {
        s.hardcopy.screen = SimScreenSpec{kWidth, kHeight, 8, false};
    });

    int result = 0;
    {
        CQuorvexApp app;
        CSplashWnd::EnableSplashScreen(FALSE);
        auto* frame = new CMainFrame;
        app.SetMainWnd(frame);
        if (!frame->LoadFrame(IDR_MAINFRAME))
            return 1;
        frame->IdentifyActiveDeviceOnce();
        auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        device->ModelFamily = FAMILY_CLASSIC;
        device->Model = QStringLiteral("DX424");
        app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(0);
        CTerminalChildFrm::SetOutputViewFactory(ViewFactoryFor<CTerminalOutputView>());
        auto* t = MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL);
        app.AddDocTemplate(t);
        auto* doc = dynamic_cast<CTerminalDoc*>(t->OpenDocumentFile(QString(), TRUE));
        if (!doc)
            return 1;
        frame->show();
        frame->activateWindow();
        QElapsedTimer wait;
        wait.start();
        while (QApplication::activeWindow() != frame && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        Terminal term;
        term.input = doc->InputView();
        term.output = doc->OutputView();
        term.output->viewport()->installEventFilter(&term.painted);
        term.input->setFocus();
        QCoreApplication::processEvents();

        // A short reply as text.
        std::vector<Run> idn;
        for (int i = 0; i < 40; ++i)
            idn.push_back(term.TypeAndWait(QStringLiteral("*IDN?"), [](QTextDocument* d) {
                return d->toPlainText().endsWith(QStringLiteral("8.6.0\n"));
            }));
        PrintRuns("\"*IDN?\" in text:", idn);

        // A screen print in hex: the whole BMP and its line feed, 16 bytes to a line.
        device->WriteString("HCSU DEV,BMP");
        const QByteArray bmp = DrawSimScreen(SimScreenSpec{kWidth, kHeight, 8, false});
        const qsizetype replyBytes = bmp.size() + 1;
        const int lines = int((replyBytes + 15) / 16);
        Profile::WriteInt("Terminal", "DisplayFormat", TERMINAL_FORMAT_HEX);
        std::vector<Run> print;
        for (int i = 0; i < 5; ++i)
            print.push_back(term.TypeAndWait(QStringLiteral("SCDP"), [lines](QTextDocument* d) {
                return d->blockCount() > lines; // the last line and the empty one after it
            }));
        PrintRuns("screen print in hex:", print);
        std::sort(print.begin(), print.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
        const double median = print[print.size() / 2].ms;
        std::printf("  %dx%dx8 BMP, %lld bytes, %d hex lines: %.0f bytes per second\n", kWidth, kHeight,
                    static_cast<long long>(replyBytes), lines, replyBytes / (median / 1000.0));
        const QString shown = term.output->toPlainText();
        const QString expected = HexDump((bmp + '\n').constData(), int(replyBytes)).replace("\r\n", "\n");
        if (shown != expected) {
            std::fprintf(stderr, "TerminalReply: the hex dump differs from the reply (%lld vs %lld chars)\n",
                         static_cast<long long>(shown.size()), static_cast<long long>(expected.size()));
            result = 1;
        }

        // Where the time goes: the pane's showing alone (the reply in its 512-byte pieces, no I/O), and
        // the poll reads alone (the same reply read as the pane reads it, nothing shown).
        const QByteArray reply = bmp + '\n';
        term.output->clear();
        QElapsedTimer part;
        part.start();
        for (qsizetype at = 0; at < reply.size(); at += CTerminalOutputView::kReadMax) {
            const int n = int(qMin<qsizetype>(CTerminalOutputView::kReadMax, reply.size() - at));
            term.output->AppendOutput(reply.constData() + at, n, CTerminalOutputView::kReadBufferSize);
        }
        const double showMs = double(part.nsecsElapsed()) / 1e6;
        doc->SetBusy(TRUE); // the pane's own poll stays away
        device->WriteString("SCDP");
        char buffer[CTerminalOutputView::kReadBufferSize];
        qsizetype read = 0;
        part.start();
        while (read < reply.size()) {
            const int n = ReadTerminalReply(device, 0.01f, buffer, CTerminalOutputView::kReadMax);
            if (n <= 0)
                break;
            read += n;
        }
        const double readMs = double(part.nsecsElapsed()) / 1e6;
        doc->SetBusy(FALSE);
        std::printf("  showing alone %.1f ms; poll reads alone %.1f ms for %lld bytes\n", showMs, readMs,
                    static_cast<long long>(read));
        app.CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    sim.Stop();
    return result;
}
