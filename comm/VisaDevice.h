// The VXI-11 bus: CVisaDevice reaches a networked instrument through the VISA library, which is loaded on
// first use (comm/VisaLibrary.h). The device opens the resource "TCPIP0::<address>::INSTR" when an
// operation first needs it and keeps it open until Disconnect or a lost connection; each of its steps
// runs inside a trace region of the device's trace client and reports failures as trace messages.
#pragma once

#include "comm/Device.h"
#include "comm/NetworkDevice.h"

#include <QString>

#include <cstdint>

class CVisaDevice : public CDevice {
public:
    // bus: BUS_NET_VXI11; address: host name or IP address (at most 254 characters are kept). A nonzero
    // dialogOption shows the "VISA Device" dialog in Configure, zero the "Network Device" dialog. The
    // settings text and the other two options (those the device list passes to every network bus) are
    // not kept. Nothing is opened.
    CVisaDevice(int bus, const QString& address, const QString& settings, uint8_t dialogOption = 1,
                uint8_t readThreadOption = 0, uint8_t pumpPollingOption = 0);
    // Closes the session if one is open.
    ~CVisaDevice() override;

    void Disconnect() override;
    QString GetAddressString() override;
    int Init() override;
    int Remote() override;
    int Local() override;
    int IsPresent() override;
    int Configure() override;
    int LocalAll() override;
    int SerialPoll(unsigned short results[5]) override;
    float SetTimeout(float seconds) override;
    int WriteBinary(const char* bytes, int count) override;
    int WriteBinaryNOEOI(const char* bytes, int count) override;
    int ReadString(char* buffer, int max) override;
    // Adds no zero byte: use the count.
    int ReadLine(char* buffer, int max) override;
    int ReadBinary(char* buffer, int max) override;
    int GetStatus(int* status, int* error, int* count) override;
    int WaitForOPC() override;
    void DeviceClear(int force) override;
    int SupportsBinaryTransfers() override;

    // The steps the operations above are made of.
    // 1 when connected (seconds is not used: the open waits as long as the library does).
    uint8_t connectToDevice(float seconds);
    int disconnectFromDevice();
    // The bytes read, 0 on a failure.
    int readDataFromDevice(char* buffer, int count);
    // 1 when every byte went out.
    int sendDataToDevice(const char* bytes, int count, int end);
    void deviceClear();
    void SendEndEn(int end);

    // The resource name for an address.
    static QString ResourceName(const QString& address);
    bool IsConnected() const { return m_Connected != 0; }

    static constexpr int ADDRESS_LIMIT = 254;
    // The time-out in force from the connection until the first read programs the device's own.
    static constexpr uint32_t CONNECT_TIMEOUT_MS = 5000;

protected:
    // A complete message is a write with END.
    int SendText(const char* text, int length, bool endMessage) override;

private:
    // Status ERR with the transfer error and no bytes: what every failed step leaves.
    void Fail();
    // Closes whatever handles are open and marks the device unconnected.
    void CloseSession();

    uint8_t m_DialogVariant;
    QString m_Address;
    int m_Status = 0;
    int m_Error = 0;
    int m_Count = 0;
    float m_VisaTimeout = 10.0f;
    uint8_t m_Connected = 0;
    uint32_t m_ResourceManager = 0; // 0: no session
    uint32_t m_Instrument = 0;
};
