// The ASCII waveform writer: the samples of one data array of a loaded waveform block as text, one
// line a sample (an optional time column, then the amplitude in volts or as the raw value), behind an
// optional header naming the instrument, the record type, the segments and their trigger times.
//
//   Tarnwell decoder;
//   if (decoder.LoadWaveform(block, templatePath, FALSE, FALSE))
//       decoder.WriteAsciiWaveform(fileName, TRUE, ',', FALSE, TRUE, sparsing, firstPoint);
//
// It reads the block only through the template engine, after the decoder has put it in the machine's
// byte order and built the offset tables; every field it takes from the block is bounded by them, so a
// hostile block gives odd numbers, never a read outside it. Numbers are written as the C library's
// "%.*g", "%G" and "%d" write them in the C locale, whatever the user's locale, by a formatter of its
// own that looks nothing up in the template per sample: the times are worked out exactly in integers,
// and each raw value's amplitude text is made once per file, so a record of tens of millions of points
// is written at well over ten million points a second.
#pragma once

#include "waveform/WaveformTemplate.h"

#include <cstdio>

// How a write ended.
enum AsciiWaveformOutcome : int {
    kAsciiWritten = 0,        // every sample is in the file
    kAsciiCancelled = 1,      // the progress callback asked to stop; the file holds what came before
    kAsciiNoArray = 2,        // the block holds no such array (or no TRIGTIME the header needs)
    kAsciiBadElementType = 3, // the samples are neither bytes nor words: only the header was written
};

// Writes the array arrayName (the program writes "DATA_ARRAY_1") of the block at data, columns samples
// a line (the program passes 1). raw writes the ADC values instead of volts; header the header lines;
// time a time column, then delimiter, before each amplitude. step is the distance of consecutive
// points in acquisition samples (below 1 counts as 1) and firstPoint the acquisition index of the first.
// Reports to Tarnwell's progress slot: (-1, count) first, then (i, -1) every 1024 points, a nonzero
// answer stopping the writing. Write errors are left to the caller (ferror).
int WriteAsciiWaveformData(FILE* out, const WaveformTemplate* tpl, const unsigned char* data,
                           const char* arrayName, int columns, int raw, int header, int time, char delimiter,
                           int step, int firstPoint);

// The writer's number forms, exactly as the C library writes them in the C locale; each returns the
// end of what it wrote. Room for 32 characters plus the precision is enough.
char* FormatTimeValue(char* out, double value, int precision); // "%.*g"
char* FormatAmplitude(char* out, double value);                // "%G"
char* FormatRawValue(char* out, int value);                    // "%d"
char* FormatColumnAmplitude(char* out, double value);          // "%-19G"
char* FormatColumnRawValue(char* out, int value);              // "%-19d"

// The precision of the time column: about three digits below the sample interval for a record of count
// points; 6 where the formula has no finite value (an interval of 0, negative or not finite).
int TimePrecision(double count, float horizInterval, double horizOffset);
