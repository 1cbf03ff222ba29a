// A serial communications port as the RS-232 bus uses it: opened exclusively with its line settings,
// written and read with total time-outs, purged, and asked for line errors.
//
// The platform side lives in SerialPort_posix.cpp (termios). A test installs a factory of its own to
// hand the device a scripted port, for what a pseudo-terminal cannot do (line errors).
#pragma once

#include <QString>

#include <functional>
#include <memory>

// The line settings, numbered as the settings text and the dialog number them.
enum : int { SERIAL_PARITY_NONE = 0, SERIAL_PARITY_ODD = 1, SERIAL_PARITY_EVEN = 2 };
enum : int { SERIAL_STOP_ONE = 0, SERIAL_STOP_ONE_AND_HALF = 1, SERIAL_STOP_TWO = 2 };

struct SerialPortSettings {
    int BaudRate = 19200;
    int DataBits = 8;
    int Parity = SERIAL_PARITY_NONE;
    int StopBits = SERIAL_STOP_ONE;
    int HardwareHandshake = 1; // 1 RTS/CTS, 0 XON/XOFF

    bool operator==(const SerialPortSettings&) const = default;
};

// Line errors, as TakeErrors reports them.
enum : unsigned {
    SERIAL_ERROR_RXOVER = 0x01,  // the receive queue overflowed
    SERIAL_ERROR_OVERRUN = 0x02, // the port's own buffer overran
    SERIAL_ERROR_PARITY = 0x04,
    SERIAL_ERROR_FRAME = 0x08,
    SERIAL_ERROR_BREAK = 0x10,
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the device at path for reading and writing, held by no one else, and applies the settings
    // (flow control included); false when it cannot be opened or is not a serial port.
    virtual bool Open(const QString& path, const SerialPortSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A transfer of n bytes may take at most perByteMs * n + constantMs milliseconds.
    virtual void SetTimeouts(int perByteMs, int constantMs) = 0;
    // Throws away what has come in and was not read yet.
    virtual void Purge() = 0;
    // Writes the bytes; the number written before the time-out, -1 when the port failed.
    virtual int Write(const char* bytes, int count) = 0;
    // One byte: 1 with it, 0 when none came within the time-out, -1 when the port failed.
    virtual int ReadByte(char* byte) = 0;
    // The line errors (SERIAL_ERROR_ bits) seen since the last call; 0 when there were none.
    virtual unsigned TakeErrors() = 0;
    // The operating system's handle; -1 while closed.
    virtual int Handle() const = 0;

    using Factory = std::function<std::unique_ptr<SerialPort>()>;
    // A new, closed port from the factory in use.
    static std::unique_ptr<SerialPort> Create();
    // Makes factory the one in use (nullptr: the system's ports).
    static void SetFactory(Factory factory);
    static std::unique_ptr<SerialPort> CreateSystem();
};

// The device path of COM port n: the setting QUORVEX_COM<n> in the environment when it is there,
// otherwise the platform's name (/dev/ttyS<n-1>); empty for a number below 1.
QString SerialPortPath(int comNumber);
