// The simulated instruments behind the fake VISA library (sim/visa/): networked instruments reached by
// the resource "TCPIP0::<address>::INSTR", answering the library's calls in-process with VISA's
// session and status semantics (sessions handed out and closed, a resource manager's close closing its
// instrument sessions, VI_ERROR_TMO when a read finds nothing, VI_SUCCESS_MAX_CNT when the buffer was
// too small, VI_ERROR_CONN_LOST on a session whose connection was dropped).
//
// A test reaches the simulation of the library it loaded through the library's exported
// "qvsim_visa_control", which returns the SimVisaControl below.
#pragma once

#include "comm/VisaLibrary.h"
#include "sim/core/SimInstrument.h"
#include "sim/core/SimTranscript.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class SimVisaControl {
public:
    virtual ~SimVisaControl() = default;

    // Forgets every instrument, session, call and fault.
    virtual void Reset() = 0;
    virtual void AddInstrument(const QString& address) = 0;
    virtual void RemoveInstrument(const QString& address) = 0;
    virtual void UpdateInstrument(const QString& address, const std::function<void(SimState&)>& change) = 0;
    virtual SimState InstrumentState(const QString& address) = 0;
    virtual QStringList Commands(const QString& address) = 0;

    // Every call since the last Reset or ClearCalls, one text each, for example "viOpenDefaultRM",
    // "viOpen(TCPIP0::10.0.0.5::INSTR)", "viSetAttribute(TMO_VALUE,2500)", "viWrite(\"*IDN?\")",
    // "viRead(255)", "viClear", "viClose".
    virtual QStringList Calls() = 0;
    virtual void ClearCalls() = 0;

    // Sessions open now (resource managers and instruments together), and all ever opened.
    virtual int OpenSessions() = 0;
    virtual int SessionsOpened() = 0;

    // The next call of the named function fails with status (the call changes nothing else).
    virtual void FailNext(const QString& function, ViStatus status) = 0;
    // Drops the connections to an instrument: its open sessions answer VI_ERROR_CONN_LOST from now on.
    virtual void DropConnections(const QString& address) = 0;
};

class SimVisaBus : public SimVisaControl {
public:
    SimVisaBus();
    ~SimVisaBus() override;

    // Instruments from a comma-separated list of addresses; used when the library loads.
    void AddInstruments(const QString& list);

    void Reset() override;
    void AddInstrument(const QString& address) override;
    void RemoveInstrument(const QString& address) override;
    void UpdateInstrument(const QString& address, const std::function<void(SimState&)>& change) override;
    SimState InstrumentState(const QString& address) override;
    QStringList Commands(const QString& address) override;
    QStringList Calls() override;
    void ClearCalls() override;
    int OpenSessions() override;
    int SessionsOpened() override;
    void FailNext(const QString& function, ViStatus status) override;
    void DropConnections(const QString& address) override;

    // The library's functions.
    ViStatus viOpenDefaultRM(ViSession* manager);
    ViStatus viOpen(ViSession manager, const char* resource, ViUInt32 accessMode, ViUInt32 openTimeout,
                    ViSession* instrument);
    ViStatus viClose(ViObject object);
    ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value);
    ViStatus viRead(ViSession session, unsigned char* buffer, ViUInt32 count, ViUInt32* returned);
    ViStatus viWrite(ViSession session, const unsigned char* buffer, ViUInt32 count, ViUInt32* returned);
    ViStatus viClear(ViSession session);

private:
    struct Instrument {
        SimInstrument core;
        SimTranscript transcript;
        QByteArray input;
        QByteArray output;
    };
    struct Session {
        bool manager = false;
        ViSession parent = 0;
        QString address;
        std::shared_ptr<Instrument> instrument;
        bool lost = false;
        bool sendEnd = true;
        ViAttrState timeoutMs = 2000;
    };

    // The injected failure for function, if one is queued (and takes it).
    bool TakeFault(const char* function, ViStatus* status);
    // The instrument session, or the status that refuses it.
    Session* InstrumentSession(ViSession session, ViStatus* status);

    std::recursive_mutex m_mutex;
    QMap<QString, std::shared_ptr<Instrument>> m_instruments; // by lower-case address
    QMap<ViSession, Session> m_sessions;
    ViSession m_nextSession = 1;
    int m_opened = 0;
    QStringList m_calls;
    QMap<QString, QList<ViStatus>> m_faults;
};
