// The simulated GPIB bus behind the fake GPIB library (sim/gpib/): four boards with simulated instruments
// at primary addresses, answering the library's board-level routines in-process with their status
// semantics (ERR with ENOL when no listener is at an address, ERR and TIMO with EABO when a read finds
// nothing to read, END on the last byte of a reply).
//
// A test reaches the bus of the library it loaded through the library's exported
// "qvsim_gpib_control", which returns the SimGpibControl below: every call goes through the virtual
// table into the library's own copy of this code.
#pragma once

#include "comm/GpibLibrary.h"
#include "sim/core/SimInstrument.h"
#include "sim/core/SimTranscript.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class SimGpibControl {
public:
    virtual ~SimGpibControl() = default;

    // Forgets every instrument and call; the boards go back to their state at load.
    virtual void Reset() = 0;
    // Puts a new simulated instrument at a primary address of a board.
    virtual void AddInstrument(int board, int address) = 0;
    // Takes the instrument off the bus, as a pulled cable does.
    virtual void RemoveInstrument(int board, int address) = 0;
    virtual void UpdateInstrument(int board, int address, const std::function<void(SimState&)>& change) = 0;
    virtual SimState InstrumentState(int board, int address) = 0;
    // The complete messages the instrument received, oldest first.
    virtual QStringList Commands(int board, int address) = 0;

    // Every call of the library since the last Reset or ClearCalls, one text each, for example
    // "ibtmo(0,13)", "Send(0,5,\"*IDN?\",NLend)", "Receive(0,5,10,STOPend)", "SendCmds(0,1F 63)".
    virtual QStringList Calls() = 0;
    virtual void ClearCalls() = 0;

    // The HS488 cable length ibask reports for a board (0, the start, means high speed off).
    virtual void SetCableLength(int board, int metres) = 0;
    virtual int TimeoutCode(int board) = 0;
    // Whether the board asserts REN (remote enable).
    virtual bool RemoteEnable(int board) = 0;
    // Fails the next Send to an instrument as a bus time-out (ERR, TIMO, EABO) after half the bytes.
    virtual void FailNextSend(int board, int address) = 0;
};

class SimGpibBus : public SimGpibControl {
public:
    // The library's status variables, which every call sets.
    SimGpibBus(int* ibsta, int* iberr, int* ibcnt);
    ~SimGpibBus() override;

    // The instruments from a list like "0:1,1:5" (board:address); used when the library loads. state,
    // when given, sets each one up (a personality).
    void AddInstruments(const QString& list, const std::function<void(SimState&)>& state = {});

    void Reset() override;
    void AddInstrument(int board, int address) override;
    void RemoveInstrument(int board, int address) override;
    void UpdateInstrument(int board, int address, const std::function<void(SimState&)>& change) override;
    SimState InstrumentState(int board, int address) override;
    QStringList Commands(int board, int address) override;
    QStringList Calls() override;
    void ClearCalls() override;
    void SetCableLength(int board, int metres) override;
    int TimeoutCode(int board) override;
    bool RemoteEnable(int board) override;
    void FailNextSend(int board, int address) override;

    // The library's routines.
    int ibconfig(int board, int option, int value);
    int ibask(int board, int option, int* value);
    int ibonl(int board, int online);
    int ibtmo(int board, int code);
    int ibloc(int board);
    int ibsre(int board, int value);
    void AllSpoll(int board, const Addr4882_t* addresses, short* results);
    void DevClear(int board, Addr4882_t address);
    void DevClearList(int board, const Addr4882_t* addresses);
    void EnableLocal(int board, const Addr4882_t* addresses);
    void EnableRemote(int board, const Addr4882_t* addresses);
    void FindLstn(int board, const Addr4882_t* padList, Addr4882_t* results, int limit);
    void ReadStatusByte(int board, Addr4882_t address, short* result);
    void Receive(int board, Addr4882_t address, void* buffer, long count, int termination);
    void Send(int board, Addr4882_t address, const void* buffer, long count, int endMode);
    void SendCmds(int board, const void* commands, long count);
    void SendIFC(int board);
    void TestSRQ(int board, short* result);
    void WaitSRQ(int board, short* result);
    void Trigger(int board, Addr4882_t address);
    // A routine the simulated bus does not offer: ERR with ECAP.
    void Unsupported(const char* name, int board);

private:
    struct Instrument {
        SimInstrument core;
        SimTranscript transcript;
        QByteArray input;  // bytes of a message not yet ended
        QByteArray output; // reply bytes not yet read
        bool failNextSend = false;
    };
    struct Board {
        int timeoutCode = 13;
        int cableLength = 0;
        bool remoteEnable = false;
        bool online = true;
        QMap<int, std::shared_ptr<Instrument>> instruments;
    };

    bool ValidBoard(int board);
    std::shared_ptr<Instrument> Find(int board, int address);
    // Sets the library's status variables; the status word.
    int SetStatus(int status, int error, int count);
    // Logs a call on a board; false (with the status of a bad board) when there is no such board.
    bool Begin(const QString& call, int board);
    void Log(const QString& call);
    void ClearInstrument(Instrument& instrument);
    // Puts the listed instruments in remote or local; ENOL when one of them is not there.
    void SetRemote(int board, const Addr4882_t* addresses, bool remote);

    int* m_ibsta;
    int* m_iberr;
    int* m_ibcnt;
    std::recursive_mutex m_mutex;
    Board m_boards[4];
    QStringList m_calls;
};
