// SIGTERM and SIGINT on POSIX: a socket pair, an async-signal-safe handler and a socket notifier.
#include "framework/ui/QuitSignals.h"

#include "framework/Application.h"
#include "framework/StandardIds.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Written by the handler, read by the event loop; -1 while no QuitSignals lives.
volatile sig_atomic_t g_writeEnd = -1;
// Set by the event loop while it runs the close that a signal asked for.
volatile sig_atomic_t g_closing = 0;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
int g_readEnd = -1;

void OnQuitSignal(int signal) {
    const int savedErrno = errno;
    if (g_closing) {
        // Asked again while the first close is still under way: end now, as the default does.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
    } else if (g_writeEnd >= 0) {
        const char byte = static_cast<char>(signal);
        // Non-blocking: with the pair full, a byte is already waiting, and one is enough.
        [[maybe_unused]] const ssize_t sent = ::write(g_writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(Application& app, QObject* parent) : QObject(parent), m_app(app) {
    int ends[2];
    if (g_readEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    g_closing = 0;
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the program go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier)
        return;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
}

void QuitSignals::OnSignal() {
    char bytes[16];
    while (::read(g_readEnd, bytes, sizeof bytes) > 0) {
    }
    // The close may ask about a document's changes in a loop of its own, where this notifier would
    // fire again: it waits until this close is done.
    m_notifier->setEnabled(false);
    g_closing = 1;
    if (m_app.GetMainWnd())
        m_app.ExecuteCommand(ID_APP_EXIT);
    else
        QCoreApplication::quit();
    g_closing = 0;
    m_notifier->setEnabled(true);
}
