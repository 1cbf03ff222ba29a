// CVisaDevice: the slot table over a VISA session to "TCPIP0::<address>::INSTR", opened on demand, with
// every step traced.
#include "comm/VisaDevice.h"

#include "comm/BusDialogs.h"
#include "comm/VisaLibrary.h"

#include <QByteArray>

#include <vector>

// Carries a device's reads, writes and clears over one VISA session that is opened when an
// operation first needs it. Those operations start with connectToDevice, which returns at once
// when a session is open. Reads and writes leave their outcome in m_Status, m_Error and m_Count
// for GetStatus to report. The text and binary operations are thin wrappers over
// readDataFromDevice and sendDataToDevice. A lost connection seen by a write or a clear closes the
// session, so the next operation opens a new one.
CVisaDevice::CVisaDevice(int bus, const QString& address, const QString& settings, uint8_t dialogOption,
                         uint8_t readThreadOption, uint8_t pumpPollingOption)
    : m_DialogVariant(dialogOption), m_Address(address.left(ADDRESS_LIMIT)) {
    DeviceBus = bus;
}

CVisaDevice::~CVisaDevice() {
    // A session left open would stay with the library until the program ends.
    disconnectFromDevice();
}

// The address "scope1" gives "TCPIP0::scope1::INSTR".
QString CVisaDevice::ResourceName(const QString& address) {
    return QStringLiteral("TCPIP0::%1::INSTR").arg(address);
}

void CVisaDevice::Fail() {
    m_Status = IBSTA_ERR;
    m_Error = IBERR_TRANSFER;
    m_Count = 0;
}

// Works from the handles and not from m_Connected, so it also cleans up a half-finished connect
// that has a resource manager but no instrument. The instrument is closed first because it was
// opened through the manager.
void CVisaDevice::CloseSession() {
    const VisaEntryPoints* api = VisaLibrary::Api();
    if (api && m_Instrument != VI_NULL_SESSION)
        api->viClose(m_Instrument);
    if (api && m_ResourceManager != VI_NULL_SESSION)
        api->viClose(m_ResourceManager);
    m_Instrument = VI_NULL_SESSION;
    m_ResourceManager = VI_NULL_SESSION;
    m_Connected = 0;
}

uint8_t CVisaDevice::connectToDevice(float seconds) {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::connectToDevice"), this);
    if (m_Connected)
        return 1;
    // Failure is assumed first: each early return below then leaves the error status, and only a
    // complete connect clears it.
    Fail();
    const VisaEntryPoints* api = VisaLibrary::Api();
    ViSession manager = VI_NULL_SESSION;
    if (!api || api->viOpenDefaultRM(&manager) < VI_SUCCESS) {
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::connectToDevice:viOpenDefaultRM"), this);
        return 0;
    }
    // Stored before viOpen is tried, so that CloseSession can find the manager when the open
    // fails.
    m_ResourceManager = manager;
    const QByteArray name = ResourceName(m_Address).toLatin1().left(255);
    ViSession instrument = VI_NULL_SESSION;
    if (api->viOpen(m_ResourceManager, name.constData(), 0, 0, &instrument) < VI_SUCCESS) {
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::connectToDevice:viOpen"), this);
        // What this attempt opened is closed again, or every retry would leave a session behind.
        CloseSession();
        return 0;
    }
    m_Instrument = instrument;
    if (api->viSetAttribute(m_Instrument, VI_ATTR_TMO_VALUE, CONNECT_TIMEOUT_MS) < VI_SUCCESS) {
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::connectToDevice:viSetAttribute"), this);
        CloseSession();
        return 0;
    }
    m_Status = 0;
    m_Error = 0;
    m_Connected = 1;
    TraceClient.LogMessage(QStringLiteral("CVisaDevice::connectToDevice:connected"), this);
    return 1;
}

int CVisaDevice::disconnectFromDevice() {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::disconnectFromDevice"), this);
    if (m_Connected)
        CloseSession();
    return 1;
}

int CVisaDevice::readDataFromDevice(char* buffer, int count) {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::readDataFromDevice"), this);
    if (!connectToDevice(0.0f)) {
        Fail();
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::sendDataToDevice:notConnected"), this);
        return 0;
    }
    const VisaEntryPoints* api = VisaLibrary::Api();
    // Seconds become whole milliseconds, held within 32 bits: 0.25 gives 250, -1 gives 0 and
    // 5,000,000 gives 4294967295. The value is programmed before each read, so a changed time-out
    // counts from the next read on.
    const int64_t ms = static_cast<int64_t>(m_VisaTimeout * 1000.0f);
    ViUInt32 returned = 0;
    ViStatus status = api->viSetAttribute(m_Instrument, VI_ATTR_TMO_VALUE,
                                          static_cast<ViAttrState>(ms < 0            ? 0
                                                                   : ms > UINT32_MAX ? UINT32_MAX
                                                                                     : ms));
    if (status >= VI_SUCCESS)
        status = api->viRead(m_Instrument, reinterpret_cast<unsigned char*>(buffer),
                             static_cast<ViUInt32>(count < 0 ? 0 : count), &returned);
    // A failed read reports 0 bytes, even if some arrived before the error.
    if (status < VI_SUCCESS) {
        Fail();
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::readDataFromDevice:fail"), this);
        return 0;
    }
    m_Count = static_cast<int>(returned);
    // A full buffer means that more of the reply may be waiting, so END is not reported. With room
    // for 100 bytes and a reply of 250, the first two reads leave status 0 and the third, with 50
    // bytes, leaves IBSTA_END.
    m_Status = status == VI_SUCCESS_MAX_CNT ? 0 : IBSTA_END;
    m_Error = 0;
    TraceClient.LogMessage(QStringLiteral("CVisaDevice::readDataFromDevice:read"), this);
    return m_Count;
}

void CVisaDevice::SendEndEn(int end) {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::SendEndEn"), this);
    const VisaEntryPoints* api = VisaLibrary::Api();
    if (!api || api->viSetAttribute(m_Instrument, VI_ATTR_SEND_END_EN, end ? 1 : 0) < VI_SUCCESS)
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::SendEndEn:viSetAttribute"), this);
}

int CVisaDevice::sendDataToDevice(const char* bytes, int count, int end) {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::sendDataToDevice"), this);
    if (!connectToDevice(0.0f)) {
        Fail();
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::sendDataToDevice:notConnected"), this);
        return 0;
    }
    // The attribute stays with the session, so it is set before each write; otherwise a write
    // would inherit the END choice of the one before it.
    SendEndEn(end);
    const VisaEntryPoints* api = VisaLibrary::Api();
    ViUInt32 returned = 0;
    const ViStatus status = api->viWrite(m_Instrument, reinterpret_cast<const unsigned char*>(bytes),
                                         static_cast<ViUInt32>(count < 0 ? 0 : count), &returned);
    if (status >= VI_SUCCESS) {
        // The return value is only a success flag; the number of bytes written is found here,
        // through GetStatus.
        m_Count = static_cast<int>(returned);
        m_Status = 0;
        m_Error = 0;
        return 1;
    }
    // Dropping the dead session makes the next operation connect again. The data of this write is
    // not sent a second time.
    if (status == VI_ERROR_CONN_LOST)
        disconnectFromDevice();
    Fail();
    TraceClient.LogMessage(QStringLiteral("CVisaDevice::sendDataToDevicevi:viWrite"), this);
    return 0;
}

void CVisaDevice::deviceClear() {
    CTraceScope scope(&TraceClient, QStringLiteral("CVisaDevice::deviceClear"), this);
    // No Fail() is needed here: a failed connect has already left the error status.
    if (!connectToDevice(0.0f))
        return;
    const ViStatus status = VisaLibrary::Api()->viClear(m_Instrument);
    if (status < VI_SUCCESS) {
        if (status == VI_ERROR_CONN_LOST)
            disconnectFromDevice();
        Fail();
        TraceClient.LogMessage(QStringLiteral("CVisaDevice::deviceClear:fail"), this);
    }
}

void CVisaDevice::Disconnect() {
    disconnectFromDevice();
}

QString CVisaDevice::GetAddressString() {
    return m_Address;
}

int CVisaDevice::Init() {
    return 1;
}

// Answers without contacting the instrument, so 1 does not mean that it can be reached.
int CVisaDevice::IsPresent() {
    return 1;
}

// An empty write without END opens the session if none is open. Its result is dropped, so a failed
// connection shows only in GetStatus.
int CVisaDevice::Remote() {
    WriteBinaryNOEOI(nullptr, 0);
    return 1;
}

int CVisaDevice::Local() {
    WriteBinaryNOEOI(nullptr, 0);
    return 1;
}

int CVisaDevice::LocalAll() {
    return 1;
}

int CVisaDevice::Configure() {
    NetworkDeviceSettings settings = DialogSettingsOf(*this, m_Address);
    if (!BusDialogs::Instance().EditVisa(settings, m_DialogVariant != 0))
        return 0;
    // Cut before the comparison: a 300-character entry would otherwise differ from the 254
    // characters kept and close the session each time the dialog is confirmed.
    const QString address = settings.Address.left(ADDRESS_LIMIT);
    if (address != m_Address) {
        // A session to the old address would otherwise go on serving the new one.
        disconnectFromDevice();
        m_Address = address;
    }
    KeepSimSettings(settings, *this);
    return 1;
}

// Only makes sure that a session is open; no status byte is requested from the instrument, and the
// first result is set to 0.
int CVisaDevice::SerialPoll(unsigned short results[5]) {
    if (!connectToDevice(0.0f))
        return 0;
    m_Status = 0;
    m_Error = 0;
    results[0] = 0;
    return 1;
}

// The library is not called here. The next read programs the value, and a write before the first
// read still runs with CONNECT_TIMEOUT_MS.
float CVisaDevice::SetTimeout(float seconds) {
    m_VisaTimeout = seconds;
    return CDevice::SetTimeout(seconds);
}

int CVisaDevice::SendText(const char* text, int length, bool endMessage) {
    return sendDataToDevice(text, length, endMessage ? 1 : 0);
}

int CVisaDevice::WriteBinary(const char* bytes, int count) {
    return sendDataToDevice(bytes, count, 1);
}

int CVisaDevice::WriteBinaryNOEOI(const char* bytes, int count) {
    return sendDataToDevice(bytes, count, 0);
}

int CVisaDevice::ReadString(char* buffer, int max) {
    const int n = readDataFromDevice(buffer, max);
    if (n <= 0)
        return 0;
    buffer[n] = '\0';
    return 1;
}

int CVisaDevice::ReadLine(char* buffer, int max) {
    return readDataFromDevice(buffer, max) > 0 ? 1 : 0;
}

int CVisaDevice::ReadBinary(char* buffer, int max) {
    return readDataFromDevice(buffer, max);
}

int CVisaDevice::GetStatus(int* status, int* error, int* count) {
    return ReportStatus({m_Status, m_Error, m_Count}, status, error, count);
}

int CVisaDevice::WaitForOPC() {
    return ExchangeOPC(80);
}

void CVisaDevice::DeviceClear(int force) {
    deviceClear();
}

int CVisaDevice::SupportsBinaryTransfers() {
    return 1;
}
