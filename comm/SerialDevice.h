// The RS-232 bus: CSerialDevice reaches an instrument on a COM port. Commands travel as lines ended by a
// carriage return; two-byte escape sequences (ESC and a letter) stand in for the GPIB bus functions
// remote, local and device clear, and a longer one tests whether an instrument is there.
//
// The port itself is a SerialPort (comm/SerialPort.h); COM n is found at the device path the setting
// QUORVEX_COM<n> names, /dev/ttyS<n-1> by default. The port opens when the device is made and again
// after every confirmed Configure, and stays open, and exclusively held, until the device goes.
#pragma once

#include "comm/Device.h"
#include "comm/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The settings text kept in DeviceAux1: "19200,8,N,1", optionally followed by ",x" for XON/XOFF.
constexpr const char* SERIAL_DEFAULT_SETTINGS = "19200,8,N,1";
SerialPortSettings ParseSerialSettings(const QString& text);
QString FormatSerialSettings(const SerialPortSettings& settings);

// What the "RS232 Device" dialog edits: the COM port number (1-256) and the line settings.
struct SerialDeviceSettings {
    int Port = 1;
    SerialPortSettings Line;
};

// The escape sequences of the instrument's RS-232 protocol.
namespace SerialEscape {
extern const QByteArray PrepareHardware; // ESC '[' ESC '('
extern const QByteArray PrepareXonXoff;  // ESC '[' ESC ')'
extern const QByteArray Remote;          // ESC '[' ESC 'R'
extern const QByteArray Local;           // ESC '[' ESC 'L'
extern const QByteArray Clear;           // ESC 'C'
extern const QByteArray Presence;        // 22 bytes; a present instrument answers "ABC"
} // namespace SerialEscape

class CSerialDevice : public CDevice {
public:
    // bus: BUS_RS232; address: the COM port number in decimal; settings: the settings text (empty means
    // "19200,8,N,1"), kept in DeviceAux1. Opens the port.
    CSerialDevice(int bus, const QString& address, const QString& settings);
    ~CSerialDevice() override;

    QString GetAddressString() override;
    int Init() override;
    int Remote() override;
    int Local() override;
    // Leaves the time-out at 1 s.
    int IsPresent() override;
    int Configure() override;
    int LocalAll() override;
    int SerialPoll(unsigned short results[5]) override;
    float SetTimeout(float seconds) override;
    int WriteBinary(const char* bytes, int count) override;
    int WriteBinaryNOEOI(const char* bytes, int count) override;
    // Reads up to max bytes, skipping line feeds and stopping at a carriage return.
    int ReadString(char* buffer, int max) override;
    int ReadLine(char* buffer, int max) override;
    int ReadBinary(char* buffer, int max) override;
    int GetStatus(int* status, int* error, int* count) override;
    int WaitForOPC() override;
    void DeviceClear(int force) override;
    int GetHandle() override;
    // Only the Quillon family's link carries arbitrary bytes.
    int SupportsBinaryTransfers() override;

    const SerialPortSettings& Settings() const { return m_Settings; }
    // True while the port is open.
    bool IsOpen() const;

    // The bytes of one binary read between two calls of the progress callback.
    static constexpr int PROGRESS_STEP = 1024;

protected:
    // A complete message ends with a carriage return.
    int SendText(const char* text, int length, bool endMessage) override;

private:
    void OpenPort();
    int WriteBytes(const char* bytes, int count);

    int m_Status = 0;
    int m_Error = 0;
    int m_Count = 0;
    std::unique_ptr<SerialPort> m_Port;
    SerialPortSettings m_Settings;
    QString m_Address;
};
