// The simulated GPIB bus: the board-level routines of the fake GPIB library over simulated instruments.
#include "sim/core/SimGpibBus.h"

#include "comm/Device.h"
#include "comm/Rolp.h"

#include <algorithm>
#include <cstring>

namespace {

// Each board-level routine locks the bus, logs its call, checks the board and then acts on the
// instruments kept per board and address, leaving its outcome in the caller's three status
// variables. Send gathers bytes in an instrument's input until a message ends, executes it and
// stores the reply as output, which Receive then hands out in pieces. Nothing really waits: a
// time-out is reported at once. The mutex is recursive because some routines call others. The
// remaining methods set up instruments and let a test look at states, commands and calls.
constexpr int STA_ERR = IBSTA_ERR;
constexpr int STA_TIMO = IBSTA_TIMO;
constexpr int STA_END = IBSTA_END;
constexpr int STA_CMPL = IBSTA_CMPL;
constexpr int RQS_BIT = 0x40; // the status byte's service-request bit

QString Text(const void* data, long count) {
    const char* bytes = static_cast<const char*>(data);
    // Text longer than 64 bytes or with any control character is logged by size alone: *IDN?
    // appears in quotes, but with a line feed after it as <6 bytes>.
    bool printable = count <= 64;
    for (long i = 0; printable && i < count; ++i)
        printable = bytes[i] >= 0x20 && bytes[i] < 0x7F;
    if (!printable)
        return QStringLiteral("<%1 bytes>").arg(count);
    return QLatin1Char('"') + QString::fromLatin1(bytes, count) + QLatin1Char('"');
}

QString Hex(const void* data, long count) {
    return QString::fromLatin1(QByteArray(static_cast<const char*>(data), count).toHex(' ').toUpper());
}

QString AddressList(const Addr4882_t* list) {
    QStringList addresses;
    // Stops after 32 entries even if the list has no GPIB_NOADDR, and a null list gives [].
    // Addresses 4 and 7 give [4,7].
    for (int i = 0; list && list[i] != GPIB_NOADDR && i < 32; ++i)
        addresses << QString::number(list[i]);
    return QLatin1Char('[') + addresses.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString EndModeName(int mode) {
    switch (mode) {
    case GPIB_NULLend:
        return QStringLiteral("NULLend");
    case GPIB_NLend:
        return QStringLiteral("NLend");
    case GPIB_DABend:
        return QStringLiteral("DABend");
    }
    return QString::number(mode);
}

QString TerminationName(int termination) {
    return termination == GPIB_STOPend ? QStringLiteral("STOPend")
                                       : QStringLiteral("EOS %1").arg(termination);
}

} // namespace

// The pointers are kept and written through by every SetStatus, so none may be null and the
// variables must outlive the bus.
SimGpibBus::SimGpibBus(int* ibsta, int* iberr, int* ibcnt) : m_ibsta(ibsta), m_iberr(iberr), m_ibcnt(ibcnt) {}

SimGpibBus::~SimGpibBus() = default;

// Takes entries of the form board:address, such as "0:4,1:7". Entries with other than two parts or
// with something that is no number are skipped, and AddInstrument ignores numbers out of range.
void SimGpibBus::AddInstruments(const QString& list, const std::function<void(SimState&)>& state) {
    for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        bool boardOk = false, addressOk = false;
        const int board = parts.value(0).trimmed().toInt(&boardOk);
        const int address = parts.value(1).trimmed().toInt(&addressOk);
        if (parts.size() != 2 || !boardOk || !addressOk)
            continue;
        AddInstrument(board, address);
        if (state)
            UpdateInstrument(board, address, state);
    }
}

void SimGpibBus::Reset() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A fresh Board drops the instruments and puts the board's own settings back to their
    // defaults.
    for (Board& b : m_boards)
        b = Board();
    m_calls.clear();
    SetStatus(0, 0, 0);
}

void SimGpibBus::AddInstrument(int board, int address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Boards run from 0 to 3 and primary addresses from 0 to 30, as 31 is reserved on the bus for
    // unlisten and untalk. Adding at an address in use replaces the instrument there, with its
    // state and transcript.
    if (board >= 0 && board < 4 && address >= 0 && address <= 30)
        m_boards[board].instruments.insert(address, std::make_shared<Instrument>());
}

void SimGpibBus::RemoveInstrument(int board, int address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (board >= 0 && board < 4)
        m_boards[board].instruments.remove(address);
}

void SimGpibBus::UpdateInstrument(int board, int address, const std::function<void(SimState&)>& change) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (auto instrument = Find(board, address))
        instrument->core.Update(change);
}

SimState SimGpibBus::InstrumentState(int board, int address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto instrument = Find(board, address);
    // An absent instrument gives a default state, which can't be told from that of a real one.
    return instrument ? instrument->core.State() : SimState();
}

QStringList SimGpibBus::Commands(int board, int address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto instrument = Find(board, address);
    return instrument ? instrument->transcript.Commands() : QStringList();
}

QStringList SimGpibBus::Calls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_calls;
}

void SimGpibBus::ClearCalls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}

void SimGpibBus::SetCableLength(int board, int metres) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (board >= 0 && board < 4)
        m_boards[board].cableLength = metres;
}

int SimGpibBus::TimeoutCode(int board) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return board >= 0 && board < 4 ? m_boards[board].timeoutCode : -1;
}

bool SimGpibBus::RemoteEnable(int board) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return board >= 0 && board < 4 && m_boards[board].remoteEnable;
}

void SimGpibBus::FailNextSend(int board, int address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The flag works once: the next Send that reaches this instrument clears it and fails.
    if (auto instrument = Find(board, address))
        instrument->failNextSend = true;
}

// Sets the error status itself, so a caller has only to return when this is false.
bool SimGpibBus::ValidBoard(int board) {
    if (board >= 0 && board < 4)
        return true;
    // No such board: the driver's system error.
    SetStatus(STA_ERR, GPIB_ERR_EDVR, 0);
    return false;
}

std::shared_ptr<SimGpibBus::Instrument> SimGpibBus::Find(int board, int address) {
    if (board < 0 || board >= 4)
        return nullptr;
    // An address carries the primary address in its low byte and a secondary one above it. The
    // mask drops the secondary, so 0x6004 finds the instrument at 4.
    return m_boards[board].instruments.value(address & 0xFF);
}

// Overwrites the outcome of the call before; the caller holds the lock. The status is returned so
// that the ib routines can pass it straight on.
int SimGpibBus::SetStatus(int status, int error, int count) {
    *m_ibsta = status;
    *m_iberr = error;
    *m_ibcnt = count;
    return status;
}

bool SimGpibBus::Begin(const QString& call, int board) {
    // Logged before the board is checked, so calls to a board that doesn't exist show up in
    // Calls() too.
    Log(call);
    return ValidBoard(board);
}

void SimGpibBus::Log(const QString& call) {
    m_calls << call;
}

// Drops a half-sent message and an unread reply but leaves the instrument's settings alone. The
// record lets the transcript show where the clear came.
void SimGpibBus::ClearInstrument(Instrument& instrument) {
    instrument.input.clear();
    instrument.output.clear();
    SimRecord record;
    record.flags = ROLP_DATA | ROLP_CLEAR;
    instrument.transcript.Append(record);
}

int SimGpibBus::ibconfig(int board, int option, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibconfig(%1,0x%2,%3)").arg(board).arg(option, 0, 16).arg(value), board))
        return *m_ibsta;
    // The cable length is the one option held here; any other is refused with ECAP and changes
    // nothing.
    if (option != GPIB_OPTION_HS_CABLE_LENGTH)
        return SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ECAP, 0);
    m_boards[board].cableLength = value;
    return SetStatus(STA_CMPL, 0, 0);
}

int SimGpibBus::ibask(int board, int option, int* value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibask(%1,0x%2)").arg(board).arg(option, 0, 16), board))
        return *m_ibsta;
    // A null pointer is refused in the same way as an unknown option, before anything is written
    // through it.
    if (option != GPIB_OPTION_HS_CABLE_LENGTH || !value)
        return SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ECAP, 0);
    *value = m_boards[board].cableLength;
    return SetStatus(STA_CMPL, 0, 0);
}

int SimGpibBus::ibonl(int board, int online) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibonl(%1,%2)").arg(board).arg(online), board))
        return *m_ibsta;
    m_boards[board].online = online != 0;
    return SetStatus(STA_CMPL, 0, 0);
}

int SimGpibBus::ibtmo(int board, int code) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibtmo(%1,%2)").arg(board).arg(code), board))
        return *m_ibsta;
    // A code out of range leaves the earlier one in force. The code is only stored for
    // TimeoutCode() and sets no real waiting time.
    if (code < 0 || code > GPIB_TIMEOUT_CODE_MAX)
        return SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_EARG, 0);
    m_boards[board].timeoutCode = code;
    return SetStatus(STA_CMPL, 0, 0);
}

int SimGpibBus::ibloc(int board) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibloc(%1)").arg(board), board))
        return *m_ibsta;
    return SetStatus(STA_CMPL, 0, 0);
}

int SimGpibBus::ibsre(int board, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ibsre(%1,%2)").arg(board).arg(value), board))
        return *m_ibsta;
    Board& b = m_boards[board];
    b.remoteEnable = value != 0;
    // Dropping the line sends every instrument on the board to local. Raising it puts none in
    // remote; that takes EnableRemote with their addresses.
    if (!b.remoteEnable)
        for (auto& instrument : b.instruments)
            instrument->core.Update([](SimState& s) { s.remote = false; });
    return SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::AllSpoll(int board, const Addr4882_t* addresses, short* results) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("AllSpoll(%1,%2)").arg(board).arg(AddressList(addresses)), board))
        return;
    // Declared outside the loop because it is also the count reported at the end. If the second of
    // two instruments is missing, results[0] is filled and the count is 1.
    int i = 0;
    for (; addresses && addresses[i] != GPIB_NOADDR; ++i) {
        auto instrument = Find(board, addresses[i]);
        if (!instrument) {
            // The poll of an absent instrument runs into the time-out; the count says which one.
            SetStatus(STA_ERR | STA_TIMO | STA_CMPL, GPIB_ERR_EABO, i);
            return;
        }
        uint8_t statusByte = 0;
        // The byte is read and its request bit cleared in one update. A status of 0x50 is returned
        // as 0x50 and leaves 0x10 behind, so a second poll shows no request.
        instrument->core.Update([&](SimState& s) {
            statusByte = s.statusByte;
            s.statusByte &= static_cast<uint8_t>(~RQS_BIT); // a poll answers the request
        });
        results[i] = statusByte;
    }
    SetStatus(STA_CMPL, 0, i);
}

void SimGpibBus::DevClear(int board, Addr4882_t address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("DevClear(%1,%2)").arg(board).arg(address), board))
        return;
    auto instrument = Find(board, address);
    // Unlike DevClearList, which passes over absent instruments and still succeeds, a single clear
    // reports a missing listener.
    if (!instrument) {
        SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ENOL, 0);
        return;
    }
    ClearInstrument(*instrument);
    SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::DevClearList(int board, const Addr4882_t* addresses) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("DevClearList(%1,%2)").arg(board).arg(AddressList(addresses)), board))
        return;
    for (int i = 0; addresses && addresses[i] != GPIB_NOADDR; ++i)
        if (auto instrument = Find(board, addresses[i]))
            ClearInstrument(*instrument);
    SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::EnableLocal(int board, const Addr4882_t* addresses) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("EnableLocal(%1,%2)").arg(board).arg(AddressList(addresses)), board))
        return;
    if (!addresses || addresses[0] == GPIB_NOADDR) {
        // An empty list releases REN: everyone goes local.
        ibsre(board, 0);
        return;
    }
    SetRemote(board, addresses, false);
}

void SimGpibBus::EnableRemote(int board, const Addr4882_t* addresses) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("EnableRemote(%1,%2)").arg(board).arg(AddressList(addresses)), board))
        return;
    // Set before the addresses are looked at, so the line stays raised even when the list is empty
    // or names an absent instrument.
    m_boards[board].remoteEnable = true;
    SetRemote(board, addresses, true);
}

// Stops at the first absent address with ENOL; instruments before it in the list have already
// changed. The caller must hold the lock and have checked the board.
void SimGpibBus::SetRemote(int board, const Addr4882_t* addresses, bool remote) {
    for (int i = 0; addresses && addresses[i] != GPIB_NOADDR; ++i) {
        auto instrument = Find(board, addresses[i]);
        if (!instrument) {
            SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ENOL, 0);
            return;
        }
        instrument->core.Update([remote](SimState& s) { s.remote = remote; });
    }
    SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::FindLstn(int board, const Addr4882_t* padList, Addr4882_t* results, int limit) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("FindLstn(%1,%2,%3)").arg(board).arg(AddressList(padList)).arg(limit), board))
        return;
    int found = 0;
    // No more than limit entries are written, so results needs room for that many. The count tells
    // how many are valid, as no end mark is added. With instruments at 4 and 9, a list of 1, 4, 9
    // and a limit of 1 give just 4.
    for (int i = 0; padList && padList[i] != GPIB_NOADDR && found < limit; ++i)
        if (Find(board, padList[i]))
            results[found++] = padList[i];
    SetStatus(STA_CMPL, 0, found);
}

void SimGpibBus::ReadStatusByte(int board, Addr4882_t address, short* result) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("ReadStatusByte(%1,%2)").arg(board).arg(address), board))
        return;
    const Addr4882_t list[2] = {address, GPIB_NOADDR};
    // Starts at zero because the poll writes nothing for an absent instrument; the caller then
    // gets 0 along with the time-out status that AllSpoll has set.
    short polled[1] = {0};
    AllSpoll(board, list, polled);
    m_calls.removeLast(); // the poll above is this call, not another one
    if (result)
        *result = polled[0];
}

void SimGpibBus::Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("Receive(%1,%2,%3,%4)")
                   .arg(board)
                   .arg(address)
                   .arg(count)
                   .arg(TerminationName(termination)),
               board))
        return;
    auto instrument = Find(board, address);
    if (!instrument) {
        SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ENOL, 0);
        return;
    }
    if (instrument->output.isEmpty()) {
        // Nothing to read: the talker never asserts a byte, and the board's time-out ends the read.
        SetStatus(STA_ERR | STA_TIMO | STA_CMPL, GPIB_ERR_EABO, 0);
        return;
    }
    QByteArray& out = instrument->output;
    // A short buffer takes the front of the reply and the rest stays for the next call. Of a
    // 4-byte reply, a count of 2 returns 2 bytes without END, and the next read returns the other
    // 2 with it.
    long n = std::min<long>(count, out.size());
    bool end = false;
    // Any other value is an end character, which is returned as part of the data. With 10, a reply
    // of "A\nB\n" gives "A\n" and END first and keeps "B\n". An end character beyond count has no
    // effect on this read.
    if (termination != GPIB_STOPend) {
        const qsizetype eos = out.indexOf(static_cast<char>(termination & 0xFF));
        if (eos >= 0 && eos < n) {
            n = eos + 1;
            end = true;
        }
    }
    if (n > 0)
        std::memcpy(buffer, out.constData(), static_cast<size_t>(n));
    out.remove(0, n);
    // EOI comes with the last byte of the reply.
    end = end || out.isEmpty();
    SetStatus(STA_CMPL | (end ? STA_END : 0), 0, static_cast<int>(n));
}

void SimGpibBus::Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("Send(%1,%2,%3,%4)")
                   .arg(board)
                   .arg(address)
                   .arg(Text(buffer, count))
                   .arg(EndModeName(endMode)),
               board))
        return;
    auto instrument = Find(board, address);
    if (!instrument) {
        SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ENOL, 0);
        return;
    }
    // Half the bytes are reported as sent, 5 of 10, but none reaches the input or the transcript.
    if (instrument->failNextSend) {
        instrument->failNextSend = false;
        SetStatus(STA_ERR | STA_TIMO | STA_CMPL, GPIB_ERR_EABO, static_cast<int>(count / 2));
        return;
    }
    const QByteArray bytes(static_cast<const char*>(buffer), count);
    const bool ends = endMode != GPIB_NULLend;
    SimRecord record;
    // The remote flag shows the state before this message runs, since the message itself might
    // change it.
    record.flags = ROLP_DATA | (ends ? ROLP_EOI : 0) | (instrument->core.State().remote ? ROLP_REMOTE : 0);
    record.length = static_cast<uint32_t>(count);
    record.payload = bytes;
    instrument->transcript.Append(record);
    // With NULLend the bytes only pile up here: "*ID" sent that way and then "N?" with an end run
    // as one "*IDN?".
    instrument->input += bytes;
    if (ends) {
        const QByteArray message = instrument->input;
        instrument->input.clear();
        // A new message discards a reply nobody read, as the instrument's output queue does.
        instrument->output = instrument->core.Execute(message);
    }
    SetStatus(STA_CMPL, 0, static_cast<int>(count));
}

void SimGpibBus::SendCmds(int board, const void* commands, long count) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("SendCmds(%1,%2)").arg(board).arg(Hex(commands, count)), board))
        return;
    // The bytes are logged in hex and counted as sent, but no instrument reacts to them.
    SetStatus(STA_CMPL, 0, static_cast<int>(count));
}

void SimGpibBus::SendIFC(int board) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("SendIFC(%1)").arg(board), board))
        return;
    SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::TestSRQ(int board, short* result) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("TestSRQ(%1)").arg(board), board))
        return;
    bool request = false;
    // One requesting instrument on the board is enough. The bit is only looked at, so the request
    // stands until a serial poll or a change of state clears it.
    for (auto& instrument : m_boards[board].instruments)
        request = request || (instrument->core.State().statusByte & RQS_BIT);
    if (result)
        *result = request ? 1 : 0;
    SetStatus(STA_CMPL, 0, 0);
}

void SimGpibBus::WaitSRQ(int board, short* result) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    TestSRQ(board, result);
    // TestSRQ has logged itself, so its entry is renamed to the call the program really made.
    m_calls.last() = QStringLiteral("WaitSRQ(%1)").arg(board);
    // Nothing changes while the simulated bus waits: without a request the wait times out.
    if (result && *result == 0)
        SetStatus(STA_ERR | STA_TIMO | STA_CMPL, GPIB_ERR_EABO, 0);
}

void SimGpibBus::Trigger(int board, Addr4882_t address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Begin(QStringLiteral("Trigger(%1,%2)").arg(board).arg(address), board))
        return;
    // A trigger changes nothing in the instrument; the status just tells whether one is there.
    SetStatus(Find(board, address) ? STA_CMPL : STA_ERR | STA_CMPL, Find(board, address) ? 0 : GPIB_ERR_ENOL,
              0);
}

void SimGpibBus::Unsupported(const char* name, int board) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The board isn't checked here, so the answer is ECAP whatever its number.
    Log(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(board));
    SetStatus(STA_ERR | STA_CMPL, GPIB_ERR_ECAP, 0);
}
