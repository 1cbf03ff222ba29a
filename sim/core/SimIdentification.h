// What the simulated instrument answers to the identification queries beyond "*IDN?" and the options:
// the maker's private identification and memory figures, the automation values of a Kivo instrument,
// the replies of an instrument older than "*IDN?", and whether it answers at all.
//
// A personality (SimPersonalities.h) fills it in; the queries are answered in SimIdentifyCommands.cpp.
#pragma once

#include <QByteArray>

struct SimIdentification {
    QByteArray privateIdn; // "$$IDN?": ",KIVO" and ",BUILD <n>" mark a Kivo instrument; empty: unknown
    QByteArray memoryInfo; // "$$SY_MEMORY_INFO?": "<processor>,<acquisition>,<channels>"; empty: unknown
    // "VBS? 'return = app.InstrumentFamily'", "...app.FirmwareVersion'", "...app.Utility.Remote.HostName'";
    // empty: not known to the automation interface.
    QByteArray instrumentFamily;
    QByteArray firmwareVersion;
    QByteArray hostName;
    QByteArray idReply;    // "ID?" of an instrument older than "*IDN?"; empty: unknown
    QByteArray sf11Reply;  // "SF11,QU" likewise
    bool knowsClr = false; // "CLR" is a command of this instrument
    bool silent = false;   // nothing is ever answered, whatever arrives
};
