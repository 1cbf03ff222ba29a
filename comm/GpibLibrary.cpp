// Loading and binding the GPIB driver library, and the process-wide state of the boards.
#include "comm/GpibLibrary.h"

#include "comm/LibraryLoader.h"
#include "framework/Prompter.h"

#include <cstdlib>

namespace {

// Where the status pointers point while no library is bound.
int g_zeroStatus = 0;
int g_zeroError = 0;
int g_zeroCount = 0;

// The process-wide state. The library, its pointers and bound change together in LoadGpibLibrary
// and Unbind, while the board and bus flags outlive Unbind and are cleared only by Reset.
struct Binding {
    LoadedLibrary library;
    GpibEntryPoints api;
    bool bound = false;
    bool boardInitialised = false;
    bool busSelected[4] = {false, false, false, false};

    Binding() { PointAtZeros(); }
    // Nulls every routine pointer, then aims the status variables at the zeros above, so Status,
    // Error and Count can dereference them without a check.
    void PointAtZeros() {
        api = GpibEntryPoints();
        api.ibsta = &g_zeroStatus;
        api.iberr = &g_zeroError;
        api.ibcnt = &g_zeroCount;
    }
};

// The object is built on the first call, so it is ready even for a caller that runs during static
// initialisation.
Binding& State() {
    static Binding binding;
    return binding;
}

// Stores a looked-up address into the member the name belongs to.
template <typename T> void Store(T& member, void* address) {
    member = reinterpret_cast<T>(address);
}

// One row of the lookup table. The store function hides the type of its member, so a single loop
// can bind pointers of different types. QV_GPIB_ENTRY takes the exported name from the member's
// own name, so renaming a member changes the symbol looked up.
struct EntryPoint {
    const char* name;
    bool required;
    void (*store)(GpibEntryPoints& api, void* address);
};

#define QV_GPIB_ENTRY(member, required)                                                                      \
    {                                                                                                        \
#member, required, [](GpibEntryPoints & api, void* a) { Store(api.member, a); }                      \
    }
#define QV_GPIB_VARIABLE(member, symbol)                                                                     \
    {                                                                                                        \
        symbol, true, [](GpibEntryPoints& api, void* a) { api.member = static_cast<int*>(a); }               \
    }

// The lookup order is the library's documented one; "required" marks what binding cannot do without.
const EntryPoint kEntryPoints[] = {
    QV_GPIB_VARIABLE(ibsta, "user_ibsta"), QV_GPIB_VARIABLE(iberr, "user_iberr"),
    QV_GPIB_VARIABLE(ibcnt, "user_ibcnt"), QV_GPIB_ENTRY(ibconfig, false),
    QV_GPIB_ENTRY(ibask, false),           QV_GPIB_ENTRY(ibonl, true),
    QV_GPIB_ENTRY(ibtmo, false),           QV_GPIB_ENTRY(ibloc, false),
    QV_GPIB_ENTRY(ibsre, false),           QV_GPIB_ENTRY(AllSpoll, false),
    QV_GPIB_ENTRY(DevClear, true),         QV_GPIB_ENTRY(DevClearList, false),
    QV_GPIB_ENTRY(EnableLocal, false),     QV_GPIB_ENTRY(EnableRemote, false),
    QV_GPIB_ENTRY(FindLstn, true),         QV_GPIB_ENTRY(FindRQS, false),
    QV_GPIB_ENTRY(PPoll, false),           QV_GPIB_ENTRY(PPollConfig, false),
    QV_GPIB_ENTRY(PPollUnconfig, false),   QV_GPIB_ENTRY(PassControl, false),
    QV_GPIB_ENTRY(RcvRespMsg, false),      QV_GPIB_ENTRY(ReadStatusByte, true),
    QV_GPIB_ENTRY(Receive, true),          QV_GPIB_ENTRY(ReceiveSetup, false),
    QV_GPIB_ENTRY(ResetSys, false),        QV_GPIB_ENTRY(Send, true),
    QV_GPIB_ENTRY(SendCmds, false),        QV_GPIB_ENTRY(SendDataBytes, false),
    QV_GPIB_ENTRY(SendIFC, true),          QV_GPIB_ENTRY(SendLLO, false),
    QV_GPIB_ENTRY(SendList, false),        QV_GPIB_ENTRY(SendSetup, false),
    QV_GPIB_ENTRY(SetRWLS, false),         QV_GPIB_ENTRY(TestSRQ, false),
    QV_GPIB_ENTRY(TestSys, false),         QV_GPIB_ENTRY(Trigger, false),
    QV_GPIB_ENTRY(TriggerList, false),     QV_GPIB_ENTRY(WaitSRQ, true),
};

#undef QV_GPIB_ENTRY
#undef QV_GPIB_VARIABLE

// The old pointers lead into the library just unloaded and must not be called again, so they are
// reset together with it.
void Unbind(Binding& b) {
    b.library.Unload();
    b.bound = false;
    b.PointAtZeros();
}

} // namespace

namespace GpibLibrary {

// Built from kEntryPoints on the first call and then kept, so the names and their order follow the
// table.
const QStringList& EntryPointNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const EntryPoint& e : kEntryPoints)
            list << QString::fromLatin1(e.name);
        return list;
    }();
    return names;
}

const QStringList& RequiredEntryPointNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const EntryPoint& e : kEntryPoints)
            if (e.required)
                list << QString::fromLatin1(e.name);
        return list;
    }();
    return names;
}

QString FileName() {
    return BusLibraryFileName("QUORVEX_GPIB_LIBRARY", "GPIB-32.DLL", "libgpib.so.0");
}

BOOL LoadGpibLibrary() {
    Binding& b = State();
    if (b.bound)
        return TRUE;
    if (!b.library.Load(FileName())) {
        Unbind(b);
        return FALSE;
    }
    // Addresses are gathered in a local table and published only when every required name was
    // found, so callers never see a half-bound library. A missing ibask just keeps its null
    // pointer, while a missing Send makes the whole load fail.
    GpibEntryPoints api;
    bool complete = true;
    for (const EntryPoint& e : kEntryPoints) {
        void* const address = b.library.Resolve(e.name);
        if (address)
            e.store(api, address);
        else if (e.required)
            complete = false;
    }
    if (!complete) {
        Unbind(b);
        QvMessageBox(QStringLiteral("One or more proc address calls failed\n"), MB_OK,
                     QStringLiteral("GPIB.DLL"));
        return FALSE;
    }
    b.api = api;
    b.bound = true;
    return TRUE;
}

bool IsBound() {
    return State().bound;
}

// The reference stays valid across loading and Reset and shows the current pointers; a pointer
// copied out of it is dead once the library is unloaded.
const GpibEntryPoints& Api() {
    return State().api;
}

int Status() {
    return *State().api.ibsta;
}

int Error() {
    return *State().api.iberr;
}

int Count() {
    return *State().api.ibcnt;
}

void AddStatusBits(int bits) {
    Binding& b = State();
    // Without this check the bits would stay in g_zeroStatus, which nothing clears, and Status
    // would report an error from then on.
    if (b.bound)
        *b.api.ibsta |= bits;
}

bool BoardInitialised() {
    return State().boardInitialised;
}

void SetBoardInitialised() {
    State().boardInitialised = true;
}

// Bus kinds 1-4 use elements 0-3, so bus 3 reads busSelected[2]. Any other kind counts as not
// selected, and SetBusSelected ignores it.
bool BusSelected(int bus) {
    return bus >= 1 && bus <= 4 && State().busSelected[bus - 1];
}

void SetBusSelected(int bus) {
    if (bus >= 1 && bus <= 4)
        State().busSelected[bus - 1] = true;
}

void Reset() {
    Binding& b = State();
    Unbind(b);
    // If this flag stayed set, EnsureBoard would skip InitialiseBoard, find no library bound and
    // return 0 for existing devices.
    b.boardInitialised = false;
    for (bool& selected : b.busSelected)
        selected = false;
}

} // namespace GpibLibrary
