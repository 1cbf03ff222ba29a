// CGpibDevice: the slot table over the GPIB library's board-level routines, the board set-up and the
// time-out codes.
#include "comm/GpibDevice.h"

#include "comm/BusDialogs.h"
#include "comm/GpibLibrary.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace {

const GpibEntryPoints& Api() {
    return GpibLibrary::Api();
}

// Reads the status word left by the last library call, so ask before another call overwrites it.
bool Failed() {
    return (GpibLibrary::Status() & IBSTA_ERR) != 0;
}

// Failed with a reason: what going local treats as failure (an error without a code is not one).
bool FailedWithError() {
    return Failed() && GpibLibrary::Error() != 0;
}

// The high-speed configuration: when the board has an HS488 cable length, the bus commands that tell
// the instruments about it.
void SendHighSpeedConfiguration(int board) {
    const GpibEntryPoints& api = Api();
    if (!GpibLibrary::IsBound() || !api.ibask || !api.SendCmds)
        return;
    int length = 0;
    api.ibask(board, GPIB_OPTION_HS_CABLE_LENGTH, &length);
    // A cable length of 3 sends the bytes 0x1F and 0x63; with 0, high speed is off and nothing
    // goes out on the bus.
    if (length > 0) {
        const char commands[2] = {0x1F, static_cast<char>(0x60 + length)};
        api.SendCmds(board, commands, 2);
    }
}

// Loads the library first, because the pointers used below are null until it is bound. SendIFC
// needs no check, since binding fails without it. When loading fails no flag is set, so
// EnsureBoard tries again at the device's next operation.
int InitialiseBoard(int board) {
    if (!GpibLibrary::LoadGpibLibrary())
        return 0;
    const GpibEntryPoints& api = Api();
    if (api.ibask && api.ibconfig) {
        int length = 0;
        api.ibask(board, GPIB_OPTION_HS_CABLE_LENGTH, &length);
        if (length > 0)
            api.ibconfig(board, GPIB_OPTION_HS_CABLE_LENGTH, length);
    }
    // Interface clear: the board becomes controller in charge.
    api.SendIFC(board);
    SendHighSpeedConfiguration(board);
    GpibLibrary::SetBoardInitialised();
    return 1;
}

// The time of each code, in seconds; code 0 is no limit.
constexpr float kTimeoutSeconds[GPIB_TIMEOUT_CODE_MAX + 1] = {
    0.0f, 10e-6f, 30e-6f, 100e-6f, 300e-6f, 1e-3f, 3e-3f,  10e-3f, 30e-3f,
    0.1f, 0.3f,   1.0f,   3.0f,    10.0f,   30.0f, 100.0f, 300.0f, 1000.0f,
};

} // namespace

CGpibDevice::CGpibDevice(int bus, const QString& address, const QString& settings) : m_Address(address) {
    SelectBoard(bus);
}

CGpibDevice::~CGpibDevice() = default;

int CGpibDevice::Board() const {
    return DeviceBus >= BUS_GPIB0 && DeviceBus <= BUS_GPIB3 ? DeviceBus - 1 : -1;
}

void CGpibDevice::SelectBoard(int bus) {
    DeviceBus = bus;
    const int board = Board();
    if (board < 0)
        return;
    if (!GpibLibrary::BusSelected(bus)) {
        // The bus is marked before the set-up is tried, so a failed load is not repeated here for
        // each new device; EnsureBoard retries it when a device is used.
        GpibLibrary::SetBusSelected(bus);
        InitialiseBoard(board);
    } else {
        SendHighSpeedConfiguration(board);
    }
}

int CGpibDevice::EnsureBoard() {
    // A device stored with another bus kind has no board: the library never sees board -1.
    const int board = Board();
    if (board < 0)
        return 0;
    // This is one flag for the whole process, so once it is set only the binding is checked. After
    // a result of 1, callers may use the required entry points directly but still have to check
    // the optional ones.
    if (!GpibLibrary::BoardInitialised())
        InitialiseBoard(board);
    return GpibLibrary::IsBound() ? 1 : 0;
}

int CGpibDevice::TimeoutCode(float seconds) {
    for (int code = 0; code <= GPIB_TIMEOUT_CODE_MAX; ++code)
        if (kTimeoutSeconds[code] >= seconds)
            return code;
    // Longer than the longest code: the longest, never a shorter one.
    return GPIB_TIMEOUT_CODE_MAX;
}

QString CGpibDevice::GetAddressString() {
    return m_Address;
}

int CGpibDevice::Init() {
    return 1;
}

int CGpibDevice::Remote() {
    if (!EnsureBoard() || !Api().EnableRemote)
        return 0;
    // The list routines read addresses until GPIB_NOADDR, so even a single address needs this
    // second element.
    const Addr4882_t list[2] = {static_cast<Addr4882_t>(GetAddressNumber()), GPIB_NOADDR};
    Api().EnableRemote(Board(), list);
    return Failed() ? 0 : 1;
}

int CGpibDevice::Local() {
    if (!EnsureBoard() || !Api().EnableLocal)
        return 0;
    const Addr4882_t list[2] = {static_cast<Addr4882_t>(GetAddressNumber()), GPIB_NOADDR};
    Api().EnableLocal(Board(), list);
    return FailedWithError() ? 0 : 1;
}

int CGpibDevice::LocalAll() {
    if (!EnsureBoard() || !Api().ibsre)
        return 0;
    // Releasing REN sends every instrument on the board to local.
    Api().ibsre(Board(), 0);
    return FailedWithError() ? 0 : 1;
}

int CGpibDevice::IsPresent() {
    if (!EnsureBoard())
        return 0;
    const Addr4882_t list[2] = {static_cast<Addr4882_t>(GetAddressNumber()), GPIB_NOADDR};
    Addr4882_t found[2] = {GPIB_NOADDR, GPIB_NOADDR};
    // FindLstn leaves the number of listeners found in the count variable, so an instrument that
    // answers at the one address asked for gives exactly 1.
    Api().FindLstn(Board(), list, found, 1);
    int status = 0, error = 0, count = 0;
    GetStatus(&status, &error, &count);
    return count == 1 ? 1 : 0;
}

int CGpibDevice::Configure() {
    GpibDeviceSettings settings;
    settings.Address = GetAddressNumber();
    settings.Board = DeviceBus - 1;
    // The dialog edits a copy, so a cancelled dialog leaves address and board as they were. Once
    // accepted, board 0-3 becomes bus kind 1-4 again.
    if (!BusDialogs::Instance().EditGpib(settings))
        return 0;
    m_Address = QString::number(settings.Address);
    SelectBoard(settings.Board + 1);
    return 1;
}

int CGpibDevice::SerialPoll(unsigned short results[5]) {
    // Cleared before the first return, so a failed call leaves no old values with the caller.
    // AllSpoll writes one result per address, so only the first element can carry a status byte
    // here.
    std::fill(results, results + 5, 0);
    if (!EnsureBoard() || !Api().AllSpoll)
        return 0;
    const Addr4882_t list[2] = {static_cast<Addr4882_t>(GetAddressNumber()), GPIB_NOADDR};
    short polled[5] = {0, 0, 0, 0, 0};
    Api().AllSpoll(Board(), list, polled);
    for (int i = 0; i < 5; ++i)
        results[i] = static_cast<unsigned short>(polled[i]);
    return Failed() ? 0 : 1;
}

float CGpibDevice::SetTimeout(float seconds) {
    if (EnsureBoard() && Api().ibtmo)
        Api().ibtmo(Board(), TimeoutCode(seconds));
    return CDevice::SetTimeout(seconds);
}

int CGpibDevice::SendText(const char* text, int length, bool endMessage) {
    if (!EnsureBoard())
        return 0;
    Api().Send(Board(), static_cast<Addr4882_t>(GetAddressNumber()), text, length,
               endMessage ? GPIB_NLend : GPIB_NULLend);
    return Failed() ? 0 : 1;
}

// Puts EOI on the last byte of the last piece only, so the instrument sees one message: 70000
// bytes go as 32768, 32768 and 4464. A count of 0 still makes one Send call, because the loop
// tests at its end.
int CGpibDevice::Write(const char* bytes, int count, bool endMessage) {
    if (count < 0 || !EnsureBoard())
        return 0;
    const Addr4882_t address = static_cast<Addr4882_t>(GetAddressNumber());
    int sent = 0;
    do {
        const int size = std::min(WRITE_CHUNK, count - sent);
        const bool last = sent + size >= count;
        Api().Send(Board(), address, bytes + sent, size, last && endMessage ? GPIB_DABend : GPIB_NULLend);
        sent += size;
        if (Failed())
            break;
        // A non-zero answer from the callback cancels the write. The error bit set here is what
        // makes the final Failed() return 0.
        if (m_ProgressCallback && m_ProgressCallback(sent, -1)) {
            GpibLibrary::AddStatusBits(IBSTA_ERR);
            break;
        }
    } while (sent < count);
    return Failed() ? 0 : 1;
}

int CGpibDevice::WriteBinary(const char* bytes, int count) {
    return Write(bytes, count, true);
}

int CGpibDevice::WriteBinaryNOEOI(const char* bytes, int count) {
    return Write(bytes, count, false);
}

int CGpibDevice::Receive(char* buffer, int max, int termination) {
    if (max < 0 || !EnsureBoard())
        return 0;
    Api().Receive(Board(), static_cast<Addr4882_t>(GetAddressNumber()), buffer, max, termination);
    const int n = GpibLibrary::Count();
    // The terminator follows the bytes received, or goes to buffer[max] when the count reaches max
    // or is negative, so the buffer needs max + 1 bytes.
    buffer[n >= max || n < 0 ? max : n] = '\0';
    return Failed() ? 0 : 1;
}

int CGpibDevice::ReadString(char* buffer, int max) {
    return Receive(buffer, max, GPIB_STOPend);
}

int CGpibDevice::ReadLine(char* buffer, int max) {
    return Receive(buffer, max, GPIB_EOS_LF);
}

// Gathers pieces until the instrument signals END, max is reached or the callback cancels: 25000
// bytes without END take 10240, 10240 and 4520. The data gets no terminator. The sum is stored in
// the library's count variable, which would otherwise describe the last piece alone, so GetStatus
// reports the whole transfer.
int CGpibDevice::ReadBinary(char* buffer, int max) {
    if (!EnsureBoard())
        return 0;
    const Addr4882_t address = static_cast<Addr4882_t>(GetAddressNumber());
    int total = 0;
    while (total < max) {
        const int remaining = max - total;
        const int size = std::min(READ_CHUNK, remaining);
        Api().Receive(Board(), address, buffer + total, size, GPIB_STOPend);
        if (Failed())
            return 0;
        const int got = std::clamp(GpibLibrary::Count(), 0, size);
        total += got;
        if (GpibLibrary::Status() & GPIB_STA_END)
            break;
        if (m_ProgressCallback && m_ProgressCallback(total, -1)) {
            // A cancelled read returns 0 although the buffer already holds bytes; the error bit
            // tells it apart from an empty message.
            GpibLibrary::AddStatusBits(IBSTA_ERR);
            total = 0;
            break;
        }
        if (got == remaining)
            break;
    }
    *GpibLibrary::Api().ibcnt = total;
    return total;
}

int CGpibDevice::SendCommandBytes(const char* bytes, int count) {
    if (!EnsureBoard() || !Api().SendCmds)
        return 0;
    Api().SendCmds(Board(), bytes, count);
    return Failed() ? 0 : 1;
}

int CGpibDevice::GetStatus(int* status, int* error, int* count) {
    return ReportStatus({GpibLibrary::Status(), GpibLibrary::Error(), GpibLibrary::Count()}, status, error,
                        count);
}

int CGpibDevice::WaitForOPC() {
    return ExchangeOPC(79);
}

void CGpibDevice::DeviceClear(int force) {
    if (!EnsureBoard())
        return;
    Api().DevClear(Board(), static_cast<Addr4882_t>(GetAddressNumber()));
}

int CGpibDevice::SupportsBinaryTransfers() {
    return 1;
}
