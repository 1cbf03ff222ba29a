// Serial ports through termios: exclusive opening, raw 8-bit lines with the chosen flow control, and
// transfers bounded by poll() so that a silent or blocked line can never hang the program.
#include "comm/SerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

// Rates without a B constant (14400 among the dialog's) go through the kernel's arbitrary-rate call,
// which needs headers that clash with <termios.h>; it lives in SerialCustomBaud_posix.cpp.
bool SetCustomBaudRate(int fd, int baud);

namespace {

speed_t StandardSpeed(int baud) {
    struct Rate {
        int baud;
        speed_t speed;
    };
    static const Rate rates[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Rate& r : rates)
        if (r.baud == baud)
            return r.speed;
    return B0;
}

tcflag_t CharacterSize(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    }
    return CS8;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class PosixSerialPort : public SerialPort {
public:
    ~PosixSerialPort() override { Close(); }

    bool Open(const QString& path, const SerialPortSettings& settings) override {
        Close();
        if (path.isEmpty())
            return false;
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // Held by no one else: the kernel's exclusive mode for other openers and a lock for programs
        // that open ports the same way.
        termios tio{};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0) {
            ::close(fd);
            return false;
        }
        ::ioctl(fd, TIOCEXCL);
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        tio.c_cflag |= CharacterSize(settings.DataBits);
        if (settings.Parity == SERIAL_PARITY_ODD)
            tio.c_cflag |= PARENB | PARODD;
        else if (settings.Parity == SERIAL_PARITY_EVEN)
            tio.c_cflag |= PARENB;
        // There is no one and a half stop bits here: the longer setting keeps the receiver in step.
        if (settings.StopBits != SERIAL_STOP_ONE)
            tio.c_cflag |= CSTOPB;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (settings.HardwareHandshake)
            tio.c_cflag |= CRTSCTS;
        else
            tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t speed = StandardSpeed(settings.BaudRate);
        if (speed != B0) {
            ::cfsetispeed(&tio, speed);
            ::cfsetospeed(&tio, speed);
        }
        ::tcsetattr(fd, TCSANOW, &tio);
        if (speed == B0)
            SetCustomBaudRate(fd, settings.BaudRate);
        // DTR on in both modes; RTS on (with hardware handshake the driver drives it from then on).
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd, TIOCMBIS, &lines);
        m_fd = fd;
        m_counts = Counts();
        return true;
    }

    void Close() override {
        if (m_fd < 0)
            return;
        // The exclusive mode belongs to the terminal, not to this handle: give it back.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    void SetTimeouts(int perByteMs, int constantMs) override {
        m_perByteMs = std::max(0, perByteMs);
        m_constantMs = std::max(0, constantMs);
    }

    void Purge() override {
        // Only what came in: bytes this program wrote still go out, or a device clear written right
        // after the link's preparation would swallow the preparation.
        if (m_fd >= 0)
            ::tcflush(m_fd, TCIFLUSH);
    }

    int Write(const char* bytes, int count) override {
        if (m_fd < 0)
            return -1;
        const int64_t deadline = NowMs() + Budget(count);
        int written = 0;
        while (written < count) {
            const ssize_t n = ::write(m_fd, bytes + written, static_cast<size_t>(count - written));
            if (n > 0) {
                written += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return written > 0 ? written : -1;
            if (!Wait(POLLOUT, deadline))
                break;
        }
        return written;
    }

    int ReadByte(char* byte) override {
        if (m_fd < 0)
            return -1;
        const int64_t deadline = NowMs() + Budget(1);
        for (;;) {
            const ssize_t n = ::read(m_fd, byte, 1);
            if (n == 1)
                return 1;
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return -1;
            if (!Wait(POLLIN, deadline))
                return 0;
        }
    }

    unsigned TakeErrors() override {
        if (m_fd < 0)
            return 0;
        const serial_icounter_struct now = Counts();
        unsigned errors = 0;
        if (now.buf_overrun != m_counts.buf_overrun)
            errors |= SERIAL_ERROR_RXOVER;
        if (now.overrun != m_counts.overrun)
            errors |= SERIAL_ERROR_OVERRUN;
        if (now.parity != m_counts.parity)
            errors |= SERIAL_ERROR_PARITY;
        if (now.frame != m_counts.frame)
            errors |= SERIAL_ERROR_FRAME;
        if (now.brk != m_counts.brk)
            errors |= SERIAL_ERROR_BREAK;
        m_counts = now;
        return errors;
    }

    int Handle() const override { return m_fd; }

private:
    int64_t Budget(int count) const { return static_cast<int64_t>(m_perByteMs) * count + m_constantMs; }

    // Waits for the event until the deadline; false when the time ran out or the port failed.
    bool Wait(short event, int64_t deadline) const {
        for (;;) {
            const int64_t left = deadline - NowMs();
            if (left <= 0)
                return false;
            pollfd p{m_fd, event, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000000)));
            if (r > 0)
                return (p.revents & event) != 0;
            if (r < 0 && errno != EINTR)
                return false;
        }
    }

    // The driver's line-error counters; all zero where the port keeps none (a pseudo-terminal).
    serial_icounter_struct Counts() const {
        serial_icounter_struct counts{};
        if (::ioctl(m_fd, TIOCGICOUNT, &counts) != 0)
            counts = serial_icounter_struct{};
        return counts;
    }

    int m_fd = -1;
    int m_perByteMs = 10;
    int m_constantMs = 10000;
    serial_icounter_struct m_counts{};
};

} // namespace

std::unique_ptr<SerialPort> SerialPort::CreateSystem() {
    return std::make_unique<PosixSerialPort>();
}
