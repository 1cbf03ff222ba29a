// CDevice: one connection to one instrument and the record of what is known about it.
//
// The abstract base of the bus classes (GPIB, RS-232, network, VISA). Every window talks to the
// instrument only through a CDevice pointer: it formats commands with the write operations, reads replies
// with the read operations and looks at the status triple afterwards. The identity fields are filled by
// Identify and kept in the profile by the device list.
//
// All calls are synchronous and made on one thread. Nothing here throws; results are int or BOOL.
#pragma once

#include "comm/TraceClient.h"
#include "framework/Types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdarg>
#include <cstdint>
#include <functional>

// Bus kinds (DeviceBus). The names are those of the profile and of the selector's list.
enum : int {
    BUS_INVALID = 0, // no usable connection ("Invalid")
    BUS_GPIB0 = 1,   // GPIB boards 0-3 ("GPIB0".."GPIB3")
    BUS_GPIB1 = 2,
    BUS_GPIB2 = 3,
    BUS_GPIB3 = 4,
    BUS_RS232 = 5,     // RS-232 COM port ("RS232")
    BUS_NET = 6,       // ROLP over TCP port 1861 ("Net")
    BUS_NET_VXI11 = 7, // VXI-11 through VISA ("Net-VXI11")
};

// Command dialects (ModelFamily).
enum : int {
    FAMILY_UNKNOWN = -1, // not yet identified
    FAMILY_CLASSIC = 0,  // the classic command set: "CHDR", "CORD", disk and hardcopy keywords
    FAMILY_KIVO = 1,     // accepts "VBS" automation queries, names disks by drive letters
    FAMILY_QUILLON = 2,  // its own command set; no header-mode or byte-order commands
    FAMILY_LOCAL = 3,    // the local pseudo-device (address "0", model "Windows"); no remote commands
};

// Status word bits (ibsta) that the program sets or tests, whatever the wire.
enum : int {
    IBSTA_ERR = 0x8000,       // error
    IBSTA_TIMO = 0x4000,      // time-out
    IBSTA_END = 0x2000,       // end of message seen
    IBSTA_RQS = 0x0800,       // service request
    IBSTA_CMPL = 0x0100,      // complete
    IBSTA_SEND_DONE = 0x0128, // what a good network send leaves
};

// Error codes (iberr).
enum : int {
    IBERR_NONE = 0,
    IBERR_ADDRESS = 4,  // bad network address
    IBERR_TRANSFER = 6, // failed or timed-out transfer
};

// The status triple every bus keeps after each operation.
struct DeviceStatus {
    int ibsta = 0; // status bits
    int iberr = 0; // error code
    int ibcnt = 0; // byte count of the last transfer
};

// Called by long transfers with (bytes done so far, -1) after each chunk; nonzero cancels the transfer.
using ProgressCallback = std::function<int(int done, int total)>;

// One math function trace: the name the instrument knows it by ("F1") and the user's alias.
struct MathNamePair {
    QString RemoteName;
    QString Alias;
};

// Formatted writes format into a buffer of this many characters (plus a terminating zero); a longer
// result is cut to its first DEVICE_FORMAT_BUFFER characters.
constexpr int DEVICE_FORMAT_BUFFER = 8192;

// printf format checking of the formatted writes: a command text passed as the format is a compile
// error unless it is a literal.
#if defined(__GNUC__)
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QV_PRINTF_FORMAT(fmt, args)
#endif

class CDevice {
public:
    CDevice();

    // ---- Virtual operations, in their slot order -------------------------------------------------
    virtual ~CDevice();
    // Releases the connection (network and VISA); called when the selection changes, on Remove and
    // before a search.
    virtual void Disconnect();
    // The address as text; shown in the status bar and the selector, stored as DeviceAddressString.
    virtual QString GetAddressString() = 0;
    // Prepares the link before a transfer; 0 = failure.
    virtual int Init();
    virtual int Remote();
    virtual int Local();
    // 1 when an instrument answers at the address.
    virtual int IsPresent();
    // Shows the bus's settings dialog; 1 when the user pressed OK and the new settings are in force.
    virtual int Configure();
    // Second step of going local (after Local).
    virtual int LocalAll();
    // The status byte goes to results[0]; 1 on success.
    virtual int SerialPoll(unsigned short results[5]);
    // Stores the new time-out (seconds) and returns the previous one.
    virtual float SetTimeout(float seconds);
    // A formatted command sent as one complete message; 1 on success. Text from users or instruments
    // goes in as data ("%s"), never as the format.
    virtual int WriteString(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    // Formatted text sent without ending the message (the header of a block transfer).
    virtual int WriteStringNOEOI(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    // Bytes sent as a complete message.
    virtual int WriteBinary(const char* bytes, int count);
    // Bytes sent without ending the message (block payload chunks).
    virtual int WriteBinaryNOEOI(const char* bytes, int count);
    // Reads at most max bytes of one reply and ends them with a zero byte; buffer holds max + 1 bytes.
    // 1 on success.
    virtual int ReadString(char* buffer, int max);
    // Reads one reply line; 1 on success. (The network and VISA buses add no zero byte: use the count.)
    virtual int ReadLine(char* buffer, int max);
    // Reads up to max bytes of binary data; returns the count.
    virtual int ReadBinary(char* buffer, int max);
    // Bus command bytes (GPIB only).
    virtual int SendCommandBytes(const char* bytes, int count);
    // The status triple of the last operation.
    virtual int GetStatus(int* status, int* error, int* count);
    // Writes "*OPC?" and reads the reply; 1 when it begins with "1" or "*OPC 1".
    virtual int WaitForOPC();
    virtual int WaitForSRQ(float seconds);
    // Device clear; force asks the network bus to reconnect as well.
    virtual void DeviceClear(int force) = 0;
    // The operating-system handle of the link (RS-232 only); -1 otherwise.
    virtual int GetHandle();
    // 1 when the link carries arbitrary bytes.
    virtual int SupportsBinaryTransfers();
    virtual void SetProgressCallback(ProgressCallback callback);
    virtual void SetUserAbort(uint8_t abort);
    virtual int OutOfBandCheck();
    virtual int OutOfBandExchange(uint8_t code, uint8_t* reply);

    // ---- Non-virtual operations -------------------------------------------------------------------
    int GetDeviceBus() const { return DeviceBus; }
    float GetTimeout() const { return m_Timeout; }
    // GetAddressString read as a decimal integer; 0 when it holds none.
    int GetAddressNumber();

    // Save and restore the instrument's header mode ("CHDR") and byte order ("CORD") on two stacks, so
    // that nested saves work. Every push leaves one entry (an empty one when the reply named no setting)
    // and every pop removes one, sending the saved setting when there is one; neither sends anything
    // for the Quillon family. Prefer the scope guards below, which pair them on every way out.
    void PushHeaderMode();
    void PopHeaderMode();
    void PushByteOrder();
    void PopByteOrder();

    // Reads the installed options into Options; true when there are any.
    bool RefreshOptions();
    // Forgets the identity (model, serial number, versions, memory figures, Alive, CanTest).
    void ClearIdentity();
    // Asks "*STB?"; 1 when the instrument answers with a status byte.
    int CheckStatusByte();
    // Reads the trace counts and math names of a Kivo instrument; returns the "OS STD" option test.
    int QueryMathNames();
    // Asks the instrument who it is and fills the identity fields.
    void Identify(int skipClear, float seconds, int skipFallbacks);

    // ---- Replies as text: what every exchange with the instrument is made of ---------------------
    //
    //   bool whole = false;
    //   const QByteArray setup = device->Query("CHDR SHORT;HCSU?", 511, &whole);
    //   if (!whole) ...;                                   // no answer, or only part of one
    //   device->WriteString("$$SY_MENU_TEXT?");
    //   const QString menu = QString::fromLatin1(TrimReplyEnd(device->ReadReply(255)));
    //
    // Reads at most max bytes of one reply into a buffer that starts empty: the text is what arrived,
    // empty when the read failed, never stale data. *whole, when given, says the reply came whole: the
    // read succeeded and the time-out did not cut it short (a bus may deliver the bytes that came before
    // the time-out as a successful read with the time-out bit set).
    QByteArray ReadReply(int max, bool* whole = nullptr);
    // Sends command as data, never as a format, and reads its reply as ReadReply does. A failed send
    // reads nothing: the reply is empty and *whole false.
    QByteArray Query(const char* command, int max, bool* whole = nullptr);

    // ---- Fields, in declaration order --------------------------------------------------------------
    int DeviceBus = BUS_INVALID;
    ProgressCallback m_ProgressCallback;
    int BuildNumber = -1;
    int ModelFamily = FAMILY_UNKNOWN;
    int NbChannels = 4;
    int NbFunctions = 4;
    int NbParameters = 4;
    int NbMemories = 4;
    int NbTests = 4;
    QList<MathNamePair> MathNamePairs;
    QString Model;
    QString Options;
    QString FirmwareVersion;
    QString HostName;         // the instrument's own network host name (Kivo only)
    QString InstrumentFamily; // the instrument's own family word, lower case (Kivo only)
    int FirmwareVersionNumber = 0;
    QString SerialNumber;
    QString DeviceAux1; // bus settings text (the RS-232 port settings)
    int ProcessorMemory = 0;
    int AcquisitionMemory = 0;
    int Channels = 0;
    int Enabled = 1;
    int Alive = 0;
    int CanTest = 0;
    int IsColorScope = 0;
    int IsKivoScope = 0;
    int PowerOn = 0;
    int IsMassStorageCapable = 1;
    QString SimDesc;
    QString SimFamily;
    QString SimSampleRate;
    QString SimChannels;
    QString SimMemory;

protected:
    // What the formatted writes hand to the bus: finished text of length characters, sent as a complete
    // message (endMessage) or without ending it; 1 on success. Each bus adds its own terminator. The
    // base sends nothing and fails, as the base formatted writes do.
    virtual int SendText(const char* text, int length, bool endMessage);
    // Formats into buffer (DEVICE_FORMAT_BUFFER + 1 characters), cutting a longer result; returns the
    // length of what the buffer holds. Numbers are written as instruments read them, with a decimal
    // point, whatever locale the program runs in.
    static int FormatCommand(char* buffer, const char* format, va_list args) QV_PRINTF_FORMAT(2, 0);
    // The "*OPC?" exchange the buses share: write, read at most readMax bytes, take the status; 1 when
    // the reply begins with "1" or "*OPC 1".
    int ExchangeOPC(int readMax);
    // What every GetStatus does with its three outputs: those that are not null receive s. Returns 1.
    static int ReportStatus(const DeviceStatus& s, int* status, int* error, int* count);

    uint8_t m_UserAbort = 0;
    QStringList m_HeaderModes; // saved "OFF", "SHORT", "LONG", or "" when nothing was found
    QStringList m_ByteOrders;  // saved "HI", "LO", or ""
    float m_Timeout = 10.0f;

public:
    // The diagnostic trace client of this device.
    CTraceClient TraceClient;

private:
    // What both formatted writes do with their arguments.
    int SendFormatted(bool endMessage, const char* format, va_list args) QV_PRINTF_FORMAT(3, 0);

    friend class CSavedHeaderMode;
    friend class CSavedByteOrder;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
};

// text without its trailing white space (blanks, tabs, carriage returns and line feeds), the line end
// most replies carry.
QByteArray TrimReplyEnd(QByteArray text);

// What the two guards below share: one save now, its restore on Restore() or at the end of the scope,
// whichever comes first. A save that added no entry (the Quillon family) restores nothing.
class CSavedSetting {
public:
    ~CSavedSetting();
    void Restore();

protected:
    using Step = void (CDevice::*)();
    CSavedSetting(CDevice* device, Step save, Step restore, QStringList CDevice::*stack);

private:
    CDevice* m_device;
    Step m_restore;
    bool m_saved = false;
    CSavedSetting(const CSavedSetting&) = delete;
    CSavedSetting& operator=(const CSavedSetting&) = delete;
};

// Saves the header mode for as long as it lives and restores it on every way out of the scope.
//
//   CSavedHeaderMode header(device);   // "CHDR?"
//   ... queries in a fixed form ...
//   header.Restore();                  // "CHDR SHORT" now, or at the end of the scope
class CSavedHeaderMode : public CSavedSetting {
public:
    explicit CSavedHeaderMode(CDevice* device);
};

// The same for the byte order ("CORD?" / "CORD HI").
class CSavedByteOrder : public CSavedSetting {
public:
    explicit CSavedByteOrder(CDevice* device);
};
