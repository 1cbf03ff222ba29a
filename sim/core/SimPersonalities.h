// Personalities of the simulated instrument: who it says it is and how it answers identification.
//
//   SimInstance sim;
//   sim.Instrument().Update([](SimState& s) { ApplySimPersonality("kivo", s); });
//
// qvsim chooses one with --personality NAME; "qvsim --help" lists them.
#pragma once

#include "sim/core/SimInstrument.h"

#include <QList>
#include <QString>

struct SimPersonality {
    const char* name;
    const char* description; // one line for the help text
};

// Every personality, in the order the help text lists them.
const QList<SimPersonality>& SimPersonalities();
// Makes state the personality's identity (its identification answers, options, header mode and trace
// names); false, with state unchanged, when there is no personality of that name.
bool ApplySimPersonality(const QString& name, SimState& state);
// Makes the firmware version the instrument reports (in "*IDN?", "$$IDN?" and, when it has one, the
// automation interface's) version.
void SetSimFirmwareVersion(const QByteArray& version, SimState& state);
