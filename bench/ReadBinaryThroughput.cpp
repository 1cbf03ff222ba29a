// Throughput of a 64 MiB block read through CDevice::ReadBinary from the simulated instrument over ROLP,
// against the same bytes over a plain loopback TCP socket in the same run: read in large pieces (what the
// machine can do) and in the link's own 512-byte pieces (the floor its piece size sets, which ReadBinary
// should reach).
#include "comm/NetworkDevice.h"
#include "sim/core/RolpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// As an int the block is 67,108,864 bytes, well inside the range, so it can be passed to
// ReadBinary and compared with its int result unchanged.
constexpr int BLOCK = 64 * 1024 * 1024;
constexpr int RUNS = 3;

using Clock = std::chrono::steady_clock;

// The rate for one whole block, whatever was really moved, so callers use it only after checking
// the count: 0.5 s gives 64 / 0.5 = 128. An elapsed time of zero gives 0, which main treats as a
// failed transfer.
double MiBPerSecond(Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return seconds > 0 ? (BLOCK / (1024.0 * 1024.0)) / seconds : 0.0;
}

// One ReadBinary of the whole block; -1 when it did not arrive whole.
double ThroughRolp(CNetworkDevice& device, std::vector<char>& buffer) {
    // The clock starts before the query is written, so the request and the wait for the first byte
    // count, as they do in the plain socket's timing.
    const auto start = Clock::now();
    if (!device.WriteString("BENCH:BLOCK?"))
        return -1;
    const int n = device.ReadBinary(buffer.data(), BLOCK);
    const auto elapsed = Clock::now() - start;
    return n == BLOCK ? MiBPerSecond(elapsed) : -1;
}

// The same bytes from a plain TCP server on a loopback address, read in receives of at most piece bytes.
double ThroughPlainSocket(const QString& address, const QByteArray& block, std::vector<char>& buffer,
                          size_t piece) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname below writes it back into local, where
    // connect finds it.
    local.sin_port = 0;
    ::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr);
    socklen_t len = sizeof local;
    // Listening starts before the thread does, so the connect below can succeed even if accept has
    // not been reached yet.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        ::close(listener);
        return -1;
    }
    // The thread uses the listener and the block by reference, so it must be joined before this
    // function returns.
    std::thread server([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        char request;
        // Nothing is sent until the one-byte request arrives, which keeps the transfer from
        // starting before the reader's clock.
        if (c >= 0 && ::recv(c, &request, 1, 0) == 1) {
            for (size_t sent = 0; sent < size_t(block.size());) {
                // A send may take only part of the rest, hence the loop; MSG_NOSIGNAL turns a
                // closed peer into an error return instead of a signal that ends the process.
                const ssize_t r = ::send(c, block.constData() + sent, block.size() - sent, MSG_NOSIGNAL);
                if (r <= 0)
                    break;
                sent += size_t(r);
            }
        }
        if (c >= 0)
            ::close(c);
    });
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    double result = -1;
    if (::connect(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
        const auto start = Clock::now();
        ::send(s, "?", 1, MSG_NOSIGNAL);
        size_t got = 0;
        while (got < size_t(BLOCK)) {
            // The last receive is cut to what is still missing, so the buffer is never overrun.
            const ssize_t r = ::recv(s, buffer.data() + got, std::min<size_t>(piece, BLOCK - got), 0);
            if (r <= 0)
                break;
            got += size_t(r);
        }
        if (got == size_t(BLOCK))
            result = MiBPerSecond(Clock::now() - start);
    }
    ::close(s);
    server.join();
    ::close(listener);
    return result;
}

} // namespace

int main() {
    QByteArray block(BLOCK, '\0');
    // The largest product, 67,108,863 * 7 = 469,762,041, still fits an int; the cast keeps its low
    // byte, so the pattern repeats every 256 bytes.
    for (int i = 0; i < BLOCK; ++i)
        block[i] = static_cast<char>(i * 7);

    SimInstance sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "bench: no free loopback address for the simulator\n");
        return 1;
    }
    sim.Instrument().AddCommand({"BENCH:BLOCK?"}, [block](SimCommand& c) { c.ReplyRaw(block); });
    CNetworkDevice device(BUS_NET, sim.Address(), QString());
    device.SetTimeout(30.0f);
    std::vector<char> buffer(BLOCK);

    // Starting at -1 lets a failed run lose to any good one; a figure stays negative only if all
    // its runs failed.
    double rolp = -1, plain = -1, plainPieces = -1;
    for (int run = 0; run < RUNS; ++run) {
        rolp = std::max(rolp, ThroughRolp(device, buffer));
        plain = std::max(plain, ThroughPlainSocket(sim.Address(), block, buffer, size_t(1) << 20));
        plainPieces = std::max(
            plainPieces, ThroughPlainSocket(sim.Address(), block, buffer, size_t(CNetworkLink::PIECE_SIZE)));
    }
    // Checked before the ratios, which divide by both plain rates.
    if (rolp <= 0 || plain <= 0 || plainPieces <= 0) {
        std::fprintf(stderr, "bench: a transfer failed (ROLP %.1f, plain %.1f, plain in pieces %.1f)\n", rolp,
                     plain, plainPieces);
        return 1;
    }
    std::printf("64 MiB block, best of %d runs on %s\n", RUNS, qPrintable(sim.Address()));
    std::printf("  CDevice::ReadBinary over ROLP             : %8.1f MiB/s\n", rolp);
    std::printf("  plain loopback TCP socket, 1 MiB reads    : %8.1f MiB/s\n", plain);
    std::printf("  plain loopback TCP socket, %d-byte reads : %8.1f MiB/s\n", CNetworkLink::PIECE_SIZE,
                plainPieces);
    std::printf("  ratio ROLP / plain                        : %8.3f\n", rolp / plain);
    std::printf("  ratio ROLP / plain in %d-byte reads      : %8.3f\n", CNetworkLink::PIECE_SIZE,
                rolp / plainPieces);
    return 0;
}
