// CSerialDevice: the slot table over a serial port, the escape sequences of the instrument's RS-232
// protocol and the port settings text.
#include "comm/SerialDevice.h"

#include "comm/BusDialogs.h"
#include "comm/TextHelpers.h"
#include "framework/Prompter.h"
#include "resources/Strings.h"

#include <vector>

namespace {

constexpr char ESC = 0x1B;

// What Init sends to set the instrument's line endings: input ends with CR, output with LF CR, and
// service requests are reported as the text "SRQ". The \n and \r are the characters backslash and n.
constexpr const char* kCommRs232 = "COMM_RS232 EI,13,EO,'\\n\\r',SRQ,\"SRQ\"";

enum { IDS_SERIAL_OVERRUN = 197, IDS_SERIAL_ERROR = 198 };

} // namespace

namespace SerialEscape {
// The empty QByteArray in front makes each + append a character. Without it, ESC + '[' would be
// integer addition, 27 + 91 = 118, and no escape sequence would result.
const QByteArray PrepareHardware = QByteArray() + ESC + '[' + ESC + '(';
const QByteArray PrepareXonXoff = QByteArray() + ESC + '[' + ESC + ')';
const QByteArray Remote = QByteArray() + ESC + '[' + ESC + 'R';
const QByteArray Local = QByteArray() + ESC + '[' + ESC + 'L';
const QByteArray Clear = QByteArray() + ESC + 'C';
const QByteArray Presence = QByteArray() + ESC + '[' + ESC + 'C' + ESC + ']' + 'A' + ESC + '[' + 'Z' + ESC +
                            ']' + 'B' + ESC + '[' + 'Y' + ESC + ']' + 'C' + ESC + '[' + 'X';
} // namespace SerialEscape

// Reads the fields by position, with a default for each, so any text gives usable settings:
// "9600,7,E,2,x" becomes 9600 baud, 7 data bits, even parity, two stop bits and XON/XOFF, while an
// empty text becomes 19200,8,N,1 with hardware handshake.
SerialPortSettings ParseSerialSettings(const QString& text) {
    const QByteArray latin = text.toLatin1();
    SerialPortSettings s;
    int value = 0;
    // A field that does not read as a number (or reads as 0) takes the default.
    s.BaudRate = NextCommaInt(latin.constData(), &value) && value > 0 ? value : 19200;
    // The null pointer continues in the text given to the call above, so the baud rate must be
    // read first and latin must stay alive until here.
    s.DataBits = NextCommaInt(nullptr, &value) && value > 0 ? value : 8;
    char field[80];
    s.Parity = SERIAL_PARITY_NONE;
    if (GetCommaField(latin.constData(), field, 2, sizeof field)) {
        // Just the first letter counts, and in upper case: "e" leaves the parity at none.
        if (field[0] == 'E')
            s.Parity = SERIAL_PARITY_EVEN;
        else if (field[0] == 'O')
            s.Parity = SERIAL_PARITY_ODD;
    }
    s.StopBits = SERIAL_STOP_ONE;
    if (GetCommaField(latin.constData(), field, 3, sizeof field)) {
        if (qstrcmp(field, "2") == 0)
            s.StopBits = SERIAL_STOP_TWO;
        else if (qstrcmp(field, "1.5") == 0)
            s.StopBits = SERIAL_STOP_ONE_AND_HALF;
    }
    // The x is looked for in the whole text, in either case, and not as a fifth field.
    s.HardwareHandshake = text.contains(QLatin1Char('x'), Qt::CaseInsensitive) ? 0 : 1;
    return s;
}

// Writes the fields in the order ParseSerialSettings reads them, so the text can be stored in
// DeviceAux1 and parsed again: 9600, 7, odd, 1.5 with no hardware handshake gives
// "9600,7,O,1.5,x".
QString FormatSerialSettings(const SerialPortSettings& s) {
    QString text = QStringLiteral("%1,%2,").arg(s.BaudRate).arg(s.DataBits);
    text += s.Parity == SERIAL_PARITY_ODD    ? QStringLiteral("O,")
            : s.Parity == SERIAL_PARITY_EVEN ? QStringLiteral("E,")
                                             : QStringLiteral("N,");
    text += s.StopBits == SERIAL_STOP_ONE_AND_HALF ? QStringLiteral("1.5")
            : s.StopBits == SERIAL_STOP_TWO        ? QStringLiteral("2")
                                                   : QStringLiteral("1");
    if (!s.HardwareHandshake)
        text += QStringLiteral(",x");
    return text;
}

CSerialDevice::CSerialDevice(int bus, const QString& address, const QString& settings)
    : m_Port(SerialPort::Create()), m_Address(address) {
    DeviceBus = bus;
    DeviceAux1 = settings.isEmpty() ? QString::fromLatin1(SERIAL_DEFAULT_SETTINGS) : settings;
    m_Settings = ParseSerialSettings(DeviceAux1);
    OpenPort();
}

CSerialDevice::~CSerialDevice() {
    m_Port->Close();
}

// Closes first, so that changed settings or another port number take effect. A new port does not
// know the device's time-out, so it is applied again. A failed open is not reported here; IsOpen
// tells.
void CSerialDevice::OpenPort() {
    m_Port->Close();
    if (m_Port->Open(SerialPortPath(GetAddressNumber()), m_Settings))
        SetTimeout(GetTimeout());
}

bool CSerialDevice::IsOpen() const {
    return m_Port->IsOpen();
}

// Failures come back as 0, so callers can compare the result with the count they asked for and
// m_Count never turns negative through a write.
int CSerialDevice::WriteBytes(const char* bytes, int count) {
    if (count <= 0)
        return 0;
    const int written = m_Port->Write(bytes, count);
    return written < 0 ? 0 : written;
}

QString CSerialDevice::GetAddressString() {
    return m_Address;
}

// Old input is dropped first, then the escape sequence selects the same handshake the port uses,
// then the line endings are set that ReadString relies on. The result is 1 whatever the writes
// did.
int CSerialDevice::Init() {
    m_Port->Purge();
    const QByteArray& prepare =
        m_Settings.HardwareHandshake ? SerialEscape::PrepareHardware : SerialEscape::PrepareXonXoff;
    WriteBytes(prepare.constData(), static_cast<int>(prepare.size()));
    WriteString("%s", kCommRs232);
    return 1;
}

int CSerialDevice::Remote() {
    WriteBytes(SerialEscape::Remote.constData(), static_cast<int>(SerialEscape::Remote.size()));
    return 1;
}

int CSerialDevice::Local() {
    WriteBytes(SerialEscape::Local.constData(), static_cast<int>(SerialEscape::Local.size()));
    return 1;
}

int CSerialDevice::LocalAll() {
    return Local();
}

int CSerialDevice::IsPresent() {
    // The one-second time-out stays in force afterwards.
    SetTimeout(1.0f);
    m_Port->Purge();
    // Sent without the closing carriage return. The three letters are then read by count, and the
    // fourth byte of reply holds the terminator.
    WriteStringNOEOI("%s", SerialEscape::Presence.constData());
    char reply[4] = "";
    ReadString(reply, 3);
    return qstrcmp(reply, "ABC") == 0 ? 1 : 0;
}

// Starts from the settings text, not from the last parsed values. Cancelling returns 0 and leaves
// the port, address and text as they were.
int CSerialDevice::Configure() {
    m_Settings = ParseSerialSettings(DeviceAux1);
    SerialDeviceSettings settings;
    settings.Port = GetAddressNumber();
    settings.Line = m_Settings;
    if (!BusDialogs::Instance().EditSerial(settings))
        return 0;
    // The handshake in force before the dialog is kept, whatever the dialog returns for it.
    const int handshake = m_Settings.HardwareHandshake;
    m_Settings = settings.Line;
    m_Settings.HardwareHandshake = handshake;
    m_Address = QString::number(settings.Port);
    DeviceAux1 = FormatSerialSettings(m_Settings);
    OpenPort();
    return 1;
}

int CSerialDevice::SerialPoll(unsigned short results[5]) {
    return 0;
}

float CSerialDevice::SetTimeout(float seconds) {
    m_Port->SetTimeouts(10, static_cast<int>(seconds * 1000.0f));
    return CDevice::SetTimeout(seconds);
}

// Copies the text so that the carriage return goes out in the same write. It is included in
// m_Count: "EXR?" counts 5. Without endMessage, a block header can be followed directly by its
// data.
int CSerialDevice::SendText(const char* text, int length, bool endMessage) {
    std::vector<char> buffer(text, text + length);
    if (endMessage)
        buffer.push_back('\r');
    const int total = static_cast<int>(buffer.size());
    m_Count = WriteBytes(buffer.data(), total);
    return m_Count == total ? 1 : 0;
}

int CSerialDevice::WriteBinary(const char* bytes, int count) {
    m_Count = WriteBytes(bytes, count);
    // The instrument takes a carriage return and a zero byte as the end of a binary message.
    static const char end[2] = {'\r', '\0'};
    // Sent by length because of the zero byte, and left out of m_Count, which covers the caller's
    // data alone.
    WriteBytes(end, 2);
    return m_Count == count ? 1 : 0;
}

int CSerialDevice::WriteBinaryNOEOI(const char* bytes, int count) {
    m_Count = WriteBytes(bytes, count);
    return m_Count == count ? 1 : 0;
}

// The buffer needs max + 1 bytes. Skipped line feeds use up turns too, so fewer than max
// characters may be stored. A reply "0", LF, CR yields "0"; a time-out ends the text early and
// still returns 1, so an empty string is the sign that nothing came.
int CSerialDevice::ReadString(char* buffer, int max) {
    int count = 0;
    for (int turn = 0; turn < max; ++turn) {
        char c = 0;
        if (m_Port->ReadByte(&c) != 1)
            break;
        if (c == '\n')
            continue;
        if (c == '\r')
            break;
        buffer[count++] = c;
    }
    buffer[count < 0 ? 0 : count] = '\0';
    m_Count = count;
    return 1;
}

int CSerialDevice::ReadLine(char* buffer, int max) {
    return ReadString(buffer, max);
}

// Keeps every byte, line ends included. A time-out returns the short count, a line error -1, and a
// cancel from the progress callback 0, so callers must compare the result with the length they
// expect.
int CSerialDevice::ReadBinary(char* buffer, int max) {
    m_Count = 0;
    for (int turn = 0; turn < max; ++turn) {
        char c = 0;
        const int got = m_Port->ReadByte(&c);
        // Taken before got is looked at, so that an error that delivered no byte is not mistaken
        // for a time-out.
        const unsigned errors = m_Port->TakeErrors();
        if (errors) {
            const bool overrun = errors & (SERIAL_ERROR_RXOVER | SERIAL_ERROR_OVERRUN | SERIAL_ERROR_FRAME);
            QvMessageBox(LoadResString(overrun ? IDS_SERIAL_OVERRUN : IDS_SERIAL_ERROR), MB_OK);
            m_Count = -1;
            return -1;
        }
        if (got != 1)
            break;
        buffer[m_Count++] = c;
        // A read of 3000 bytes calls back at 1024 and 2048. A nonzero answer cancels: the count
        // drops to 0 although bytes are already in the buffer, and the rest of the reply is left
        // unread.
        if (m_Count % PROGRESS_STEP == 0 && m_ProgressCallback && m_ProgressCallback(m_Count, -1)) {
            m_Count = 0;
            break;
        }
    }
    return m_Count;
}

int CSerialDevice::GetStatus(int* status, int* error, int* count) {
    return ReportStatus({m_Status, m_Error, m_Count}, status, error, count);
}

int CSerialDevice::WaitForOPC() {
    return ExchangeOPC(79);
}

// The argument is not used. Init's own purge comes before its writes, so a second one drops what
// has arrived since, before the clear sequence goes out.
void CSerialDevice::DeviceClear(int force) {
    Init();
    m_Port->Purge();
    WriteBytes(SerialEscape::Clear.constData(), static_cast<int>(SerialEscape::Clear.size()));
}

int CSerialDevice::GetHandle() {
    return m_Port->Handle();
}

// Decides the waveform format: where this is 0, CScopeDevice sends and requests hexadecimal text,
// two characters per byte. ModelFamily must therefore be set before a transfer.
int CSerialDevice::SupportsBinaryTransfers() {
    return ModelFamily == FAMILY_QUILLON ? 1 : 0;
}
