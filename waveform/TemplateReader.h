// Reading a waveform template: the template text, read line by line by the kind of line the grammar
// expects next, the check that it declares what the decoder reads, and the template file beside the
// program.
#pragma once

#include "waveform/TemplateModel.h"

#include <QString>

#include <cstdio>

// Reads a template from an open text file. Null when the text does not follow the grammar or its
// counts line does not match what it holds; error then says why and where.
WaveformTemplate* ParseWaveformTemplate(FILE* file, QString* error = nullptr);
// Opens, parses and checks (CheckWaveformTemplate) the template file at path. Null and the reason in
// error when any of these fails.
WaveformTemplate* ReadWaveformTemplateFile(const QString& path, QString* error = nullptr);
// Whether the template declares what the decoder reads: a WAVEDESC block holding COMM_ORDER (16-bit),
// COMM_TYPE (enum) and the lengths and counts of the offset tables as longs.
bool CheckWaveformTemplate(const WaveformTemplate* tpl, QString* error = nullptr);
