// CDevice: the base behaviours of the slot table, the header-mode and byte-order stacks, the options,
// status-byte and math-name queries, the formatted writes the buses share, and reading a reply as text.
#include "comm/Device.h"

#include "framework/Prompter.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// The device's own queries (saved settings, options, math names, status byte): a reply the time-out cut
// short counts as no reply, so that part of an answer is never taken for the whole of it.
QByteArray Ask(CDevice* device, const char* command, int max) {
    bool whole = false;
    const QByteArray reply = device->Query(command, max, &whole);
    return whole ? reply : QByteArray();
}

// Takes the top entry of a save stack and sends "<keyword> <entry>", unless the save found nothing.
void RestoreSaved(CDevice* device, QStringList& stack, const char* keyword) {
    if (stack.isEmpty())
        return;
    const QString saved = stack.takeLast();
    if (!saved.isEmpty())
        device->WriteString("%s %s", keyword, saved.toLatin1().constData());
}

// The number of two-character names in a list like "C1,C2,C3,C4".
int CountOfNames(const QByteArray& reply) {
    // Each name takes three characters with its comma, the last one two: "C1,C2,C3,C4" has 11, and
    // (11 + 1) / 3 = 4. A line end of one or two characters still gives 4, and an empty reply
    // gives 0.
    return (static_cast<int>(reply.size()) + 1) / 3;
}

} // namespace

CDevice::CDevice() = default;

CDevice::~CDevice() = default;

void CDevice::Disconnect() {}

int CDevice::Init() {
    return 0;
}

int CDevice::Remote() {
    return 0;
}

int CDevice::Local() {
    return 0;
}

int CDevice::IsPresent() {
    return 0;
}

int CDevice::Configure() {
    return 0;
}

int CDevice::LocalAll() {
    return 0;
}

int CDevice::SerialPoll(unsigned short results[5]) {
    return 0;
}

float CDevice::SetTimeout(float seconds) {
    const float previous = m_Timeout;
    m_Timeout = seconds;
    return previous;
}

int CDevice::WriteString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = SendFormatted(true, format, args);
    va_end(args);
    return result;
}

int CDevice::WriteStringNOEOI(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = SendFormatted(false, format, args);
    va_end(args);
    return result;
}

int CDevice::SendFormatted(bool endMessage, const char* format, va_list args) {
    char text[DEVICE_FORMAT_BUFFER + 1];
    const int length = FormatCommand(text, format, args);
    // SendText is virtual, so both formatted writes end in the bus class; length is already the
    // cut length, never more than text holds.
    return SendText(text, length, endMessage);
}

int CDevice::SendText(const char* text, int length, bool endMessage) {
    return 0;
}

int CDevice::WriteBinary(const char* bytes, int count) {
    return 0;
}

int CDevice::WriteBinaryNOEOI(const char* bytes, int count) {
    return 0;
}

int CDevice::ReadString(char* buffer, int max) {
    return 0;
}

int CDevice::ReadLine(char* buffer, int max) {
    return 0;
}

int CDevice::ReadBinary(char* buffer, int max) {
    return 0;
}

int CDevice::SendCommandBytes(const char* bytes, int count) {
    return 0;
}

int CDevice::GetStatus(int* status, int* error, int* count) {
    ReportStatus(DeviceStatus(), status, error, count);
    return 0;
}

int CDevice::ReportStatus(const DeviceStatus& s, int* status, int* error, int* count) {
    if (status)
        *status = s.ibsta;
    if (error)
        *error = s.iberr;
    if (count)
        *count = s.ibcnt;
    return 1;
}

int CDevice::WaitForOPC() {
    return 0;
}

int CDevice::WaitForSRQ(float seconds) {
    return 0;
}

int CDevice::GetHandle() {
    return -1;
}

int CDevice::SupportsBinaryTransfers() {
    return 0;
}

void CDevice::SetProgressCallback(ProgressCallback callback) {
    m_ProgressCallback = std::move(callback);
}

void CDevice::SetUserAbort(uint8_t abort) {
    m_UserAbort = abort;
}

int CDevice::OutOfBandCheck() {
    return 0;
}

int CDevice::OutOfBandExchange(uint8_t code, uint8_t* reply) {
    return 0;
}

int CDevice::GetAddressNumber() {
    const QByteArray text = GetAddressString().toLatin1();
    const char* begin = text.constData();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would be taken for a new
    // one.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        return 0;
    // Where long has 64 bits, 3000000000 converts without ERANGE, so the int limits are tested as
    // well and the result is INT_MAX.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return value < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(value);
}

int CDevice::FormatCommand(char* buffer, const char* format, va_list args) {
    // Qt sets the C library's locale from the environment, and a decimal comma in "%f" would make a
    // command no instrument reads. The C locale is made once and used by this thread only for the call.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    const int n = std::vsnprintf(buffer, DEVICE_FORMAT_BUFFER + 1, format, args);
    // previous is null only when the C locale could not be made; the text was then formatted in
    // the thread's current locale and there is nothing to put back.
    if (previous)
        uselocale(previous);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have had: for 9000 characters the buffer
    // holds 8192 and a zero, so 8192 is returned.
    return std::min(n, DEVICE_FORMAT_BUFFER);
}

int CDevice::ExchangeOPC(int readMax) {
    const QByteArray reply = Query("*OPC?", readMax);
    int status = 0, error = 0, count = 0;
    GetStatus(&status, &error, &count);
    return reply.startsWith("1") || reply.startsWith("*OPC 1") ? 1 : 0;
}

QByteArray CDevice::ReadReply(int max, bool* whole) {
    // A negative max would turn into a huge size_t in the length limit below.
    if (max < 0)
        max = 0;
    std::vector<char> buffer(static_cast<size_t>(max) + 1, '\0');
    const int ok = ReadString(buffer.data(), max);
    if (whole) {
        int status = 0;
        // The status must be taken before another operation on the device replaces the triple of
        // this read.
        GetStatus(&status, nullptr, nullptr);
        *whole = ok && !(status & IBSTA_TIMO);
    }
    if (!ok)
        return QByteArray();
    // The text ends at the first zero byte, or at max when there is none, so binary data cannot be
    // read this way.
    return QByteArray(buffer.data(),
                      static_cast<qsizetype>(qstrnlen(buffer.data(), static_cast<size_t>(max))));
}

QByteArray CDevice::Query(const char* command, int max, bool* whole) {
    if (!WriteString("%s", command)) {
        if (whole)
            *whole = false;
        return QByteArray();
    }
    return ReadReply(max, whole);
}

QByteArray TrimReplyEnd(QByteArray text) {
    // The cast matters: a Latin-1 byte above 127 may be a negative char, which isspace must not be
    // given.
    while (!text.isEmpty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.chop(1);
    return text;
}

void CDevice::PushHeaderMode() {
    if (ModelFamily == FAMILY_QUILLON)
        return;
    const QByteArray reply = Ask(this, "CHDR?", 256);
    QString mode;
    for (const char* word : {"OFF", "SHORT", "LONG"}) {
        // The word is looked for anywhere in the reply, which may carry the keyword and a line
        // end: "CHDR SHORT" gives SHORT.
        if (reply.contains(word)) {
            mode = QString::fromLatin1(word);
            break;
        }
    }
    // An empty entry keeps the pairing: its pop restores nothing rather than an outer setting.
    m_HeaderModes.append(mode);
}

void CDevice::PopHeaderMode() {
    // ModelFamily must be the same here as at the push; a change to or from Quillon in between
    // would leave an entry behind or take one that belongs to an outer save.
    if (ModelFamily != FAMILY_QUILLON)
        RestoreSaved(this, m_HeaderModes, "CHDR");
}

void CDevice::PushByteOrder() {
    if (ModelFamily == FAMILY_QUILLON)
        return;
    const QByteArray reply = Ask(this, "CORD?", 256);
    QString order;
    if (reply.contains("HI"))
        order = QStringLiteral("HI");
    else if (reply.contains("LO"))
        order = QStringLiteral("LO");
    m_ByteOrders.append(order);
}

void CDevice::PopByteOrder() {
    if (ModelFamily != FAMILY_QUILLON)
        RestoreSaved(this, m_ByteOrders, "CORD");
}

bool CDevice::RefreshOptions() {
    if (ModelFamily == FAMILY_QUILLON)
        return false;
    if (DeviceBus == BUS_INVALID) {
        QvMessageBox(
            QStringLiteral("Invalid Device Bus\nUse Scope Finder to attach to a scope\nthen try again"));
        return false;
    }
    QByteArray options = TrimReplyEnd(Ask(this, "*opt?", 511));
    options.replace("*OPT ", "");
    Options = QString::fromLatin1(options);
    if (Ask(this, "$$OP_PRESENT? HW", 511).contains('1')) {
        // A lone "0" is replaced, not extended, so the list does not become "0,HW".
        if (Options == QLatin1String("0"))
            Options = QStringLiteral("HW");
        else
            Options += QStringLiteral(",HW");
    }
    return !Options.isEmpty();
}

// ModelFamily, the trace counts and MathNamePairs keep their values, so the push and pop methods
// go on using the old dialect until the family is set anew.
void CDevice::ClearIdentity() {
    Model.clear();
    Options.clear();
    FirmwareVersion.clear();
    HostName.clear();
    SerialNumber.clear();
    FirmwareVersionNumber = 0;
    BuildNumber = -1;
    Alive = 0;
    CanTest = 0;
    ProcessorMemory = 0;
    AcquisitionMemory = 0;
    Channels = 0;
}

int CDevice::CheckStatusByte() {
    QByteArray reply = Ask(this, "*STB?", 80);
    int status = 0, error = 0, count = 0;
    GetStatus(&status, &error, &count);
    // The bus may deliver the reply with its line end, and a header mode other than OFF puts "*STB "
    // in front; neither means the instrument did not answer.
    reply = reply.trimmed();
    if (reply.toUpper().startsWith("*STB"))
        reply = reply.mid(4).trimmed();
    // A status byte is 0 to 255, hence one to three characters: "*STB 16" leaves "16" and passes.
    // Only the length is tested, not that the characters are digits.
    return reply.size() >= 1 && reply.size() <= 3 ? 1 : 0;
}

int CDevice::QueryMathNames() {
    if (ModelFamily == FAMILY_QUILLON)
        return 0;
    // CHDR OFF goes out with the first query and is meant to hold for the later ones, because
    // CountOfNames and the offsets below count on replies without a header. The mode is not put
    // back here, so a caller that needs the old one saves it first.
    NbChannels = CountOfNames(Ask(this, "CHDR OFF;VBS? 'return = app.ExecsNameCx'", 255));
    const QByteArray functions = Ask(this, "VBS? 'return = app.ExecsNameFx'", 255);
    NbFunctions = CountOfNames(functions);

    MathNamePairs.clear();
    for (int i = 0; i < NbFunctions; ++i) {
        // Names start three characters apart: in "F1,F2", i = 1 reads from offset 3 and gives
        // "F2".
        const QByteArray name = functions.mid(3 * i, 2);
        const QByteArray command = "VBS? 'return = app.Math." + name + ".Alias'";
        QByteArray alias = Ask(this, command.constData(), 31);
        alias.replace('\r', "");
        alias.replace('\n', "");
        // An unanswered query and an empty alias both fall back to the remote name.
        if (alias.isEmpty())
            alias = name;
        MathNamePairs.append({QString::fromLatin1(name), QString::fromLatin1(alias)});
    }

    NbParameters = CountOfNames(Ask(this, "VBS? 'return = app.ExecsNamePx'", 255));
    NbMemories = CountOfNames(Ask(this, "VBS? 'return = app.ExecsNameMx'", 255));
    NbTests = CountOfNames(Ask(this, "VBS? 'return = app.ExecsNameQx'", 255));

    QByteArray standard = Ask(this, "$$OP_PRESENT? OS STD", 255);
    if (standard.endsWith('\n'))
        standard.chop(1);
    return standard == "1" || standard == "$$OP_PRE 1" || standard == "$$OP_PRESENT 1" ? 1 : 0;
}

CSavedSetting::CSavedSetting(CDevice* device, Step save, Step restore, QStringList CDevice::*stack)
    : m_device(device), m_restore(restore) {
    if (!m_device)
        return;
    const qsizetype depth = (m_device->*stack).size();
    (m_device->*save)();
    // The push returns nothing, so a grown stack is the only sign that it left an entry for this
    // guard to pop.
    m_saved = (m_device->*stack).size() > depth;
}

// The device is held by plain pointer and must outlive the guard, since this may still send a
// command.
CSavedSetting::~CSavedSetting() {
    Restore();
}

void CSavedSetting::Restore() {
    if (!m_saved)
        return;
    // Cleared before the pop, so that the destructor after an early Restore does not pop again and
    // take the entry of an outer save.
    m_saved = false;
    (m_device->*m_restore)();
}

// CDevice names this class a friend, which lets it form the pointer to the protected stack;
// CSavedSetting reaches the stack only through that pointer.
CSavedHeaderMode::CSavedHeaderMode(CDevice* device)
    : CSavedSetting(device, &CDevice::PushHeaderMode, &CDevice::PopHeaderMode, &CDevice::m_HeaderModes) {}

CSavedByteOrder::CSavedByteOrder(CDevice* device)
    : CSavedSetting(device, &CDevice::PushByteOrder, &CDevice::PopByteOrder, &CDevice::m_ByteOrders) {}
