// The simulated instrument's core: its state and the command dispatcher that answers remote commands.
//
// A transport (the ROLP server, later the pseudo-terminal and the fake bus libraries) hands it each
// complete message and sends back what Execute returns. Each area of the command set lives in its own
// file (SimCommonCommands.cpp, SimVbsCommands.cpp, ...) as one Register...Commands function that adds
// its keywords to the dispatcher; SimInstrument.cpp calls them all from one list. To add an area:
// write sim/core/Sim<Area>Commands.cpp with its Register function, declare it below and add it to that
// list. State the area needs goes into SimState.
#pragma once

#include "sim/core/SimHardcopy.h"
#include "sim/core/SimIdentification.h"
#include "sim/core/SimStorage.h"
#include "sim/core/SimTraceExport.h"
#include "sim/core/SimTransfers.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>
#include <mutex>

// Header modes of the replies: OFF bare values, SHORT and LONG with the short or long command header.
enum class SimHeaderMode { Off, Short, Long };

struct SimState {
    // Identification.
    QByteArray idn = "VELMAR,DX424,DX42400123,8.6.0";
    QByteArray options = "MC0,FD0"; // "*OPT?" without its header
    // An instrument still starting after a reboot: the next this many "*OPT?" get an empty list.
    int emptyOptionReplies = 0;
    // "$$OP_PRESENT? <name>" answers 1 for the names listed here.
    QList<QByteArray> presentOptions;
    SimIdentification identification; // the other identification queries (SimIdentifyCommands.cpp)

    SimHeaderMode headerMode = SimHeaderMode::Off;
    bool byteOrderHi = true;
    uint8_t statusByte = 0;
    bool remote = false;

    // Trace names of the automation interface ("VBS? 'return = app.ExecsNameCx'" ...).
    QList<QByteArray> channelNames{"C1", "C2", "C3", "C4"};
    QList<QByteArray> functionNames{"F1", "F2", "F3", "F4"};
    QList<QByteArray> parameterNames{"P1", "P2", "P3", "P4", "P5", "P6"};
    QList<QByteArray> memoryNames{"M1", "M2", "M3", "M4"};
    QList<QByteArray> testNames{"Q1", "Q2", "Q3", "Q4"};
    // "VBS? 'return = app.Math.F1.Alias'"; a function without an entry has an empty alias.
    QMap<QByteArray, QByteArray> mathAliases;

    SimHardcopy hardcopy;   // screen images and hard-copy settings (SimHardcopyCommands.cpp)
    SimStorage storage;     // mass-storage media (SimStorageCommands.cpp)
    SimTransfers transfers; // panel setups and waveforms (SimTransferCommands.cpp)
    // The Quillon trace export's queries (SimTraceExportCommands.cpp).
    SimTraceExport traceExport;

    // The execution-error register ("EXR?", which reads and clears it): the code the last failing
    // command left.
    int executionError = 0;

    // Commands that no area knows, counted as command errors.
    int commandErrors = 0;

    // Whole replies that the instrument sends on its own after the reply to the message under way (each
    // with its line feed), in order; handlers add them, Execute hands them to the transport.
    QList<QByteArray> laterReplies;
};

class SimInstrument;

// One command of a message, and what its handler answers.
struct SimCommand {
    SimInstrument& instrument;
    SimState& state;
    QByteArray keyword;    // upper case, as matched: "CHDR?", "$$OP_PRESENT?", "VBS?"
    QByteArray arguments;  // the text after the keyword, leading blanks removed
    QByteArray reply;      // what the handler answers
    bool answered = false; // the command answers (possibly with an empty text)
    // The reply goes out as it stands, without the line feed that ends text replies (binary blocks).
    bool rawReply = false;

    // A text reply with the header the header mode asks for ("CHDR SHORT", "COMM_HEADER SHORT", "SHORT").
    void Reply(const char* shortHeader, const char* longHeader, const QByteArray& value);
    // A reply of bytes sent exactly as they are.
    void ReplyRaw(const QByteArray& bytes);
};

using SimHandler = std::function<void(SimCommand& command)>;

class SimDispatcher {
public:
    // Adds a handler under each of its keywords (short and long forms; matched without regard to case).
    void Add(std::initializer_list<const char*> keywords, SimHandler handler);
    const SimHandler* Find(const QByteArray& keyword) const;

private:
    QMap<QByteArray, SimHandler> m_handlers;
};

// The areas of the command set, one file each.
void RegisterCommonCommands(SimDispatcher& dispatcher);   // 488.2 commands, header mode, byte order, options
void RegisterVbsCommands(SimDispatcher& dispatcher);      // the automation queries
void RegisterIdentifyCommands(SimDispatcher& dispatcher); // private and older identification queries
void RegisterStorageCommands(SimDispatcher& dispatcher);  // media, listings, files, flash, formats, "EXR?"
void RegisterTransferCommands(SimDispatcher& dispatcher); // panel setups, waveforms, "CMR?"
// The Quillon trace export's queries; after the transfers and "*OPC?", which it extends.
void RegisterTraceExportCommands(SimDispatcher& dispatcher);

// The screen dump, the hard-copy setup, the screen saver and the display.
void RegisterHardcopyCommands(SimDispatcher& dispatcher);
void RegisterTouchCommands(SimDispatcher& dispatcher); // touches on the screen ("$$SY_XY")

class SimInstrument {
public:
    SimInstrument();

    // Executes one complete message (its commands separated by ';') and returns the reply to send: the
    // commands' replies joined by ';' and ended by a line feed, or nothing when no command answered.
    // Replies the instrument sends on its own after that one go to later, in order (none without it).
    QByteArray Execute(const QByteArray& message, QList<QByteArray>* later = nullptr);

    // A copy of the state, and a change made under the instrument's lock (tests and transports run on
    // different threads). Handlers get the state in their SimCommand and must not call these.
    SimState State() const;
    void Update(const std::function<void(SimState&)>& change);

    // Adds a command while transports may be running (a test's or a benchmark's own command).
    void AddCommand(std::initializer_list<const char*> keywords, SimHandler handler);

    // Splits a message at the semicolons that are outside quotes and outside definite-length blocks
    // ("#9000000005abcde").
    static QList<QByteArray> SplitCommands(const QByteArray& message);

private:
    mutable std::mutex m_mutex;
    SimState m_state;
    SimDispatcher m_dispatcher;
};
