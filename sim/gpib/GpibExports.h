// The entry points of the fake GPIB library, over the simulated bus (sim/core/SimGpibBus.h).
//
// Each fake library includes this file once, in its only source file. A build that leaves names out
// defines, before the include, QVSIM_GPIB_REQUIRED_ONLY (only the entry points a program cannot bind
// without are exported) or QVSIM_GPIB_WITHOUT_WAITSRQ (one of those is missing), so that the tests see
// a library with gaps exactly as the loader does: the symbol is not there.
#pragma once

#include "comm/GpibLibrary.h"
#include "sim/core/SimGpibBus.h"
#include "sim/core/SimPersonalities.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <type_traits>

#define QVSIM_EXPORTED __attribute__((visibility("default")))
#define QVSIM_LEFT_OUT __attribute__((visibility("hidden")))
#ifdef QVSIM_GPIB_REQUIRED_ONLY
#define QVSIM_OPTIONAL QVSIM_LEFT_OUT
#else
#define QVSIM_OPTIONAL QVSIM_EXPORTED
#endif
#ifdef QVSIM_GPIB_WITHOUT_WAITSRQ
#define QVSIM_WAITSRQ QVSIM_LEFT_OUT
#else
#define QVSIM_WAITSRQ QVSIM_EXPORTED
#endif

extern "C" {
QVSIM_EXPORTED int user_ibsta = 0;
QVSIM_EXPORTED int user_iberr = 0;
QVSIM_EXPORTED int user_ibcnt = 0;
}

namespace {

SimGpibBus& Bus() {
    static SimGpibBus bus(&user_ibsta, &user_iberr, &user_ibcnt);
    static const bool populated = [] {
        // The instruments on the bus when the library loads: QVSIM_GPIB_INSTRUMENTS as board:address
        // pairs, or one instrument at address 1 of board 0; each of the personality QVSIM_GPIB_PERSONALITY
        // names (qvsim --help lists them), when it is set.
        const QByteArray list = qgetenv("QVSIM_GPIB_INSTRUMENTS");
        const QString personality = QString::fromLatin1(qgetenv("QVSIM_GPIB_PERSONALITY"));
        std::function<void(SimState&)> state;
        if (!personality.isEmpty())
            state = [personality](SimState& s) { ApplySimPersonality(personality, s); };
        bus.AddInstruments(list.isEmpty() ? QStringLiteral("0:1") : QString::fromLatin1(list), state);
        return true;
    }();
    (void)populated;
    return bus;
}

} // namespace

extern "C" {

// The simulated bus, for the tests that load this library.
QVSIM_EXPORTED SimGpibControl* qvsim_gpib_control() {
    return &Bus();
}

QVSIM_OPTIONAL int ibconfig(int ud, int option, int value) {
    return Bus().ibconfig(ud, option, value);
}
QVSIM_OPTIONAL int ibask(int ud, int option, int* value) {
    return Bus().ibask(ud, option, value);
}
QVSIM_EXPORTED int ibonl(int ud, int online) {
    return Bus().ibonl(ud, online);
}
QVSIM_OPTIONAL int ibtmo(int ud, int code) {
    return Bus().ibtmo(ud, code);
}
QVSIM_OPTIONAL int ibloc(int ud) {
    return Bus().ibloc(ud);
}
QVSIM_OPTIONAL int ibsre(int ud, int value) {
    return Bus().ibsre(ud, value);
}
QVSIM_OPTIONAL void AllSpoll(int board, const Addr4882_t* addresses, short* results) {
    Bus().AllSpoll(board, addresses, results);
}
QVSIM_EXPORTED void DevClear(int board, Addr4882_t address) {
    Bus().DevClear(board, address);
}
QVSIM_OPTIONAL void DevClearList(int board, const Addr4882_t* addresses) {
    Bus().DevClearList(board, addresses);
}
QVSIM_OPTIONAL void EnableLocal(int board, const Addr4882_t* addresses) {
    Bus().EnableLocal(board, addresses);
}
QVSIM_OPTIONAL void EnableRemote(int board, const Addr4882_t* addresses) {
    Bus().EnableRemote(board, addresses);
}
QVSIM_EXPORTED void FindLstn(int board, const Addr4882_t* padList, Addr4882_t* results, int limit) {
    Bus().FindLstn(board, padList, results, limit);
}
QVSIM_OPTIONAL void FindRQS(int board, const Addr4882_t* addresses, short* status) {
    Bus().Unsupported("FindRQS", board);
}
QVSIM_OPTIONAL void PPoll(int board, short* result) {
    Bus().Unsupported("PPoll", board);
}
QVSIM_OPTIONAL void PPollConfig(int board, Addr4882_t address, int line, int sense) {
    Bus().Unsupported("PPollConfig", board);
}
QVSIM_OPTIONAL void PPollUnconfig(int board, const Addr4882_t* addresses) {
    Bus().Unsupported("PPollUnconfig", board);
}
QVSIM_OPTIONAL void PassControl(int board, Addr4882_t address) {
    Bus().Unsupported("PassControl", board);
}
QVSIM_OPTIONAL void RcvRespMsg(int board, void* buffer, long count, int termination) {
    Bus().Unsupported("RcvRespMsg", board);
}
QVSIM_EXPORTED void ReadStatusByte(int board, Addr4882_t address, short* result) {
    Bus().ReadStatusByte(board, address, result);
}
QVSIM_EXPORTED void Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
    Bus().Receive(board, address, buffer, count, termination);
}
QVSIM_OPTIONAL void ReceiveSetup(int board, Addr4882_t address) {
    Bus().Unsupported("ReceiveSetup", board);
}
QVSIM_OPTIONAL void ResetSys(int board, const Addr4882_t* addresses) {
    Bus().Unsupported("ResetSys", board);
}
QVSIM_EXPORTED void Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) {
    Bus().Send(board, address, buffer, count, endMode);
}
QVSIM_OPTIONAL void SendCmds(int board, const void* commands, long count) {
    Bus().SendCmds(board, commands, count);
}
QVSIM_OPTIONAL void SendDataBytes(int board, const void* buffer, long count, int endMode) {
    Bus().Unsupported("SendDataBytes", board);
}
QVSIM_EXPORTED void SendIFC(int board) {
    Bus().SendIFC(board);
}
QVSIM_OPTIONAL void SendLLO(int board) {
    Bus().Unsupported("SendLLO", board);
}
QVSIM_OPTIONAL void SendList(int board, const Addr4882_t* addresses, const void* buffer, long count,
                             int endMode) {
    Bus().Unsupported("SendList", board);
}
QVSIM_OPTIONAL void SendSetup(int board, const Addr4882_t* addresses) {
    Bus().Unsupported("SendSetup", board);
}
QVSIM_OPTIONAL void SetRWLS(int board, const Addr4882_t* addresses) {
    Bus().Unsupported("SetRWLS", board);
}
QVSIM_OPTIONAL void TestSRQ(int board, short* result) {
    Bus().TestSRQ(board, result);
}
QVSIM_OPTIONAL void TestSys(int board, const Addr4882_t* addresses, short* results) {
    Bus().Unsupported("TestSys", board);
}
QVSIM_OPTIONAL void Trigger(int board, Addr4882_t address) {
    Bus().Trigger(board, address);
}
QVSIM_OPTIONAL void TriggerList(int board, const Addr4882_t* addresses) {
    Bus().Unsupported("TriggerList", board);
}
QVSIM_WAITSRQ void WaitSRQ(int board, short* result) {
    Bus().WaitSRQ(board, result);
}

} // extern "C"

// The entry points match the types the program binds them to.
static_assert(std::is_same_v<decltype(&ibask), GpibIbaskFn>);
static_assert(std::is_same_v<decltype(&AllSpoll), GpibAllSpollFn>);
static_assert(std::is_same_v<decltype(&FindLstn), GpibFindLstnFn>);
static_assert(std::is_same_v<decltype(&Receive), GpibReceiveFn>);
static_assert(std::is_same_v<decltype(&Send), GpibSendFn>);
static_assert(std::is_same_v<decltype(&SendCmds), GpibSendCmdsFn>);
static_assert(std::is_same_v<decltype(&SendList), GpibSendListFn>);
static_assert(std::is_same_v<decltype(&WaitSRQ), GpibWaitSRQFn>);
