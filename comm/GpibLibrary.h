// The GPIB driver library, loaded at run time and bound by function name: its board-level routines,
// the values they take and the process-wide binding state.
//
// The library is "GPIB-32.DLL" on Windows and libgpib.so.0 elsewhere; the environment setting
// QUORVEX_GPIB_LIBRARY names another file (the simulated bus of the tests). Every entry point is looked
// up; binding fails when a required one is missing. The others may be absent, and callers check their
// pointer before each call.
#pragma once

#include "framework/Types.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A bus address: the primary address in the low byte, a secondary address in the high byte.
using Addr4882_t = unsigned short;

// Values of the board-level routines.
enum : int {
    GPIB_NOADDR = 0xFFFF, // ends every address list
    // Send end modes.
    GPIB_NULLend = 0, // no end
    GPIB_NLend = 1,   // a newline with EOI
    GPIB_DABend = 2,  // EOI with the last byte
    // Receive termination: stop at EOI only; any value 0-255 stops at that byte as well.
    GPIB_STOPend = 0x0100,
    GPIB_EOS_LF = 10,
    // ibask / ibconfig option: the high-speed (HS488) cable length in metres, 0 when off.
    GPIB_OPTION_HS_CABLE_LENGTH = 0x1F,
    // The highest time-out code (1000 s).
    GPIB_TIMEOUT_CODE_MAX = 17,
};

// Status bits of ibsta beyond those every bus shares (comm/Device.h).
enum : int { GPIB_STA_TIMO = 0x4000, GPIB_STA_END = 0x2000 };
// Error codes of iberr.
enum : int { GPIB_ERR_EDVR = 0, GPIB_ERR_ENOL = 2, GPIB_ERR_EARG = 4, GPIB_ERR_EABO = 6, GPIB_ERR_ECAP = 11 };

// The entry points, as the library exports them.
extern "C" {
using GpibIbconfigFn = int (*)(int ud, int option, int value);
using GpibIbaskFn = int (*)(int ud, int option, int* value);
using GpibIbonlFn = int (*)(int ud, int online);
using GpibIbtmoFn = int (*)(int ud, int code);
using GpibIblocFn = int (*)(int ud);
using GpibIbsreFn = int (*)(int ud, int value);
using GpibAllSpollFn = void (*)(int board, const Addr4882_t* addresses, short* results);
using GpibDevClearFn = void (*)(int board, Addr4882_t address);
using GpibDevClearListFn = void (*)(int board, const Addr4882_t* addresses);
using GpibEnableLocalFn = void (*)(int board, const Addr4882_t* addresses);
using GpibEnableRemoteFn = void (*)(int board, const Addr4882_t* addresses);
using GpibFindLstnFn = void (*)(int board, const Addr4882_t* padList, Addr4882_t* results, int limit);
using GpibFindRQSFn = void (*)(int board, const Addr4882_t* addresses, short* status);
using GpibPPollFn = void (*)(int board, short* result);
using GpibPPollConfigFn = void (*)(int board, Addr4882_t address, int line, int sense);
using GpibPPollUnconfigFn = void (*)(int board, const Addr4882_t* addresses);
using GpibPassControlFn = void (*)(int board, Addr4882_t address);
using GpibRcvRespMsgFn = void (*)(int board, void* buffer, long count, int termination);
using GpibReadStatusByteFn = void (*)(int board, Addr4882_t address, short* result);
using GpibReceiveFn = void (*)(int board, Addr4882_t address, void* buffer, long count, int termination);
using GpibReceiveSetupFn = void (*)(int board, Addr4882_t address);
using GpibResetSysFn = void (*)(int board, const Addr4882_t* addresses);
using GpibSendFn = void (*)(int board, Addr4882_t address, const void* buffer, long count, int endMode);
using GpibSendCmdsFn = void (*)(int board, const void* commands, long count);
using GpibSendDataBytesFn = void (*)(int board, const void* buffer, long count, int endMode);
using GpibSendIFCFn = void (*)(int board);
using GpibSendLLOFn = void (*)(int board);
using GpibSendListFn = void (*)(int board, const Addr4882_t* addresses, const void* buffer, long count,
                                int endMode);
using GpibSendSetupFn = void (*)(int board, const Addr4882_t* addresses);
using GpibSetRWLSFn = void (*)(int board, const Addr4882_t* addresses);
using GpibTestSRQFn = void (*)(int board, short* result);
using GpibTestSysFn = void (*)(int board, const Addr4882_t* addresses, short* results);
using GpibTriggerFn = void (*)(int board, Addr4882_t address);
using GpibTriggerListFn = void (*)(int board, const Addr4882_t* addresses);
using GpibWaitSRQFn = void (*)(int board, short* result);
}

struct GpibEntryPoints {
    // The library's status variables; while it is not bound, three variables of ours that hold 0.
    int* ibsta = nullptr;
    int* iberr = nullptr;
    int* ibcnt = nullptr;
    GpibIbconfigFn ibconfig = nullptr;
    GpibIbaskFn ibask = nullptr;
    GpibIbonlFn ibonl = nullptr;
    GpibIbtmoFn ibtmo = nullptr;
    GpibIblocFn ibloc = nullptr;
    GpibIbsreFn ibsre = nullptr;
    GpibAllSpollFn AllSpoll = nullptr;
    GpibDevClearFn DevClear = nullptr;
    GpibDevClearListFn DevClearList = nullptr;
    GpibEnableLocalFn EnableLocal = nullptr;
    GpibEnableRemoteFn EnableRemote = nullptr;
    GpibFindLstnFn FindLstn = nullptr;
    GpibFindRQSFn FindRQS = nullptr;
    GpibPPollFn PPoll = nullptr;
    GpibPPollConfigFn PPollConfig = nullptr;
    GpibPPollUnconfigFn PPollUnconfig = nullptr;
    GpibPassControlFn PassControl = nullptr;
    GpibRcvRespMsgFn RcvRespMsg = nullptr;
    GpibReadStatusByteFn ReadStatusByte = nullptr;
    GpibReceiveFn Receive = nullptr;
    GpibReceiveSetupFn ReceiveSetup = nullptr;
    GpibResetSysFn ResetSys = nullptr;
    GpibSendFn Send = nullptr;
    GpibSendCmdsFn SendCmds = nullptr;
    GpibSendDataBytesFn SendDataBytes = nullptr;
    GpibSendIFCFn SendIFC = nullptr;
    GpibSendLLOFn SendLLO = nullptr;
    GpibSendListFn SendList = nullptr;
    GpibSendSetupFn SendSetup = nullptr;
    GpibSetRWLSFn SetRWLS = nullptr;
    GpibTestSRQFn TestSRQ = nullptr;
    GpibTestSysFn TestSys = nullptr;
    GpibTriggerFn Trigger = nullptr;
    GpibTriggerListFn TriggerList = nullptr;
    GpibWaitSRQFn WaitSRQ = nullptr;
};

namespace GpibLibrary {

// The names looked up, in lookup order, and those without which binding fails.
const QStringList& EntryPointNames();
const QStringList& RequiredEntryPointNames();

// The file to load: QUORVEX_GPIB_LIBRARY when set, else the platform's library.
QString FileName();

// Loads the library and binds every entry point unless that is done; TRUE when bound. A library whose
// required entry points are not all there is shown as the message "One or more proc address calls
// failed\n" (caption "GPIB.DLL") and freed again, so the next attempt tries anew. A missing library
// fails without a message.
BOOL LoadGpibLibrary();
bool IsBound();
// The entry points (null while not bound, the status variables never null).
const GpibEntryPoints& Api();

// The status triple the library's variables hold now (zeros while not bound).
int Status();
int Error();
int Count();
// Sets bits in the library's status word, as the device does when a transfer is cancelled.
void AddStatusBits(int bits);

// Whether a board has been set up in this process, and which bus kinds (1-4) have been selected once.
bool BoardInitialised();
void SetBoardInitialised();
bool BusSelected(int bus);
void SetBusSelected(int bus);

// Frees the library and forgets every board set up in this process, so that the next operation binds
// again (a test that switches libraries).
void Reset();

} // namespace GpibLibrary
