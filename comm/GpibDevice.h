// The GPIB bus: CGpibDevice talks to one instrument at a primary address on one of four boards through
// the GPIB driver library, which is loaded at run time and bound by function name (comm/GpibLibrary.h).
//
// The device uses the library's board-level routines only (it never opens a device descriptor), so the
// library's own status variables are the status triple this bus reports. Each board is set up once per
// process; the device itself holds no connection state.
#pragma once

#include "comm/Device.h"

#include <QString>

// What the "GPIB Device" dialog edits.
struct GpibDeviceSettings {
    int Board = 0;   // 0-3
    int Address = 1; // primary address
};

class CGpibDevice : public CDevice {
public:
    // bus: BUS_GPIB0..BUS_GPIB3 (the board is bus - 1); address: the primary address in decimal. The
    // settings text is not used. The first device of a board in this process sets that board up.
    CGpibDevice(int bus, const QString& address, const QString& settings = QString());
    ~CGpibDevice() override;

    QString GetAddressString() override;
    int Init() override;
    int Remote() override;
    int Local() override;
    int IsPresent() override;
    int Configure() override;
    // Releases REN: every instrument on the board goes local.
    int LocalAll() override;
    int SerialPoll(unsigned short results[5]) override;
    // Programs the board with the smallest time-out code not below seconds.
    float SetTimeout(float seconds) override;
    int WriteBinary(const char* bytes, int count) override;
    int WriteBinaryNOEOI(const char* bytes, int count) override;
    int ReadString(char* buffer, int max) override;
    int ReadLine(char* buffer, int max) override;
    int ReadBinary(char* buffer, int max) override;
    int SendCommandBytes(const char* bytes, int count) override;
    int GetStatus(int* status, int* error, int* count) override;
    int WaitForOPC() override;
    void DeviceClear(int force) override;
    int SupportsBinaryTransfers() override;

    // The board this device uses (DeviceBus - 1); -1 when the bus kind is not a GPIB board.
    int Board() const;
    // Makes bus the device's bus kind; the first selection of a board in this process sets it up,
    // later ones only send its high-speed configuration again.
    void SelectBoard(int bus);

    // The board time-out code (0-17) for seconds: the first code whose time is at least seconds, and
    // the largest (1000 s) for anything longer.
    static int TimeoutCode(float seconds);

    // Largest single transfer of the chunked binary writes and reads.
    static constexpr int WRITE_CHUNK = 32768;
    static constexpr int READ_CHUNK = 10240;

protected:
    // A complete message ends with a line feed and EOI.
    int SendText(const char* text, int length, bool endMessage) override;

private:
    // Sets up a board when none has been in this process; 0 when the library is not bound.
    int EnsureBoard();
    int Write(const char* bytes, int count, bool endMessage);
    int Receive(char* buffer, int max, int termination);

    QString m_Address;
};
