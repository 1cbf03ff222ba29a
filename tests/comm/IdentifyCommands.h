// The commands identification sends to the maker's oscilloscopes, for the tests that compare transcripts.
#pragma once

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
