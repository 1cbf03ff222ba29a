// What identification tests expect: the commands sent to the maker's oscilloscopes, and the identity
// fields of a device on one line.
#pragma once

#include "comm/Device.h"

#include <QString>
#include <QStringList>

// A classic instrument: the options, then the memory figures and the private identification, each with
// the header mode saved before and restore sent after.
inline QStringList ClassicIdentifyCommands(const char* restore) {
    return {"*IDN?", "*opt?", "$$OP_PRESENT? HW", "CHDR?", "CHDR OFF;$$SY_MEMORY_INFO?",
            restore, "CHDR?", "CHDR OFF;$$IDN?",  restore};
}

// A Kivo instrument with four math functions: also its automation values and its status byte.
inline QStringList KivoIdentifyCommands(const char* restore) {
    return ClassicIdentifyCommands(restore) + QStringList{
                                                  "VBS? 'return = app.InstrumentFamily'",
                                                  "CHDR OFF;VBS? 'return = app.ExecsNameCx'",
                                                  "VBS? 'return = app.ExecsNameFx'",
                                                  "VBS? 'return = app.Math.F1.Alias'",
                                                  "VBS? 'return = app.Math.F2.Alias'",
                                                  "VBS? 'return = app.Math.F3.Alias'",
                                                  "VBS? 'return = app.Math.F4.Alias'",
                                                  "VBS? 'return = app.ExecsNamePx'",
                                                  "VBS? 'return = app.ExecsNameMx'",
                                                  "VBS? 'return = app.ExecsNameQx'",
                                                  "$$OP_PRESENT? OS STD",
                                                  "CHDR OFF;VBS? 'return = app.FirmwareVersion'",
                                                  "VBS? 'return = app.Utility.Remote.HostName'",
                                                  "*STB?",
                                              };
}

// The identity fields of a device on one line, so that a table row can say what it expects.
inline QString Identity(const CDevice& d) {
    return QStringLiteral("%1 sn=%2 fw=%3/%4 family=%5 options=%6 build=%7 memory=%8/%9/%10 channels=%11 "
                          "color=%12 mass=%13 kivo=%14 test=%15 alive=%16")
        .arg(d.Model, d.SerialNumber, d.FirmwareVersion)
        .arg(d.FirmwareVersionNumber)
        .arg(d.ModelFamily)
        .arg(d.Options)
        .arg(d.BuildNumber)
        .arg(d.ProcessorMemory)
        .arg(d.AcquisitionMemory)
        .arg(d.Channels)
        .arg(d.NbChannels)
        .arg(d.IsColorScope)
        .arg(d.IsMassStorageCapable)
        .arg(d.IsKivoScope)
        .arg(d.CanTest)
        .arg(d.Alive);
}

// What a Kivo instrument reports about itself, on one line: family word (its line feed as "\n"), host
// name, the five trace counts and the math (name=alias) pairs.
inline QString KivoValues(const CDevice& d) {
    QStringList pairs;
    for (const MathNamePair& p : d.MathNamePairs)
        pairs << p.RemoteName + QLatin1Char('=') + p.Alias;
    QString family = d.InstrumentFamily;
    family.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("family=%1 host=%2 counts=%3/%4/%5/%6/%7 math=%8")
        .arg(family, d.HostName)
        .arg(d.NbChannels)
        .arg(d.NbFunctions)
        .arg(d.NbParameters)
        .arg(d.NbMemories)
        .arg(d.NbTests)
        .arg(pairs.join(QLatin1Char(',')));
}
