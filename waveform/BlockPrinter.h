// The labelled text dump of waveform blocks: one value with its label, a whole block or array, and the
// C-locale printing that every text file of ours uses.
#pragma once

#include "waveform/TemplateModel.h"

#include <cstdio>

// How many values stand on the current output line; -1 puts the next value on a new line. Shared
// with the ASCII writer.
extern int g_WaveformColumn;

// Writes one value with its label as text (see PrintBlock). room bounds texts (-1: the variable's own).
void PrintValue(FILE* out, const TemplateVariable* var, const unsigned char* address, int type, int labels,
                int columns, int spacing, int room = -1);
// Writes a block as text: -1 when the template has no such block, 0 otherwise (also when the block is
// not in the tables, and nothing is written).
int PrintBlock(FILE* out, const WaveformTemplate* tpl, const unsigned char* data, const char* name, int kind,
               int labels, int columns, int spacing, int firstElement, int elementCount);

// fprintf with the C locale's numbers, whatever the user's locale: files of ours always use '.'.
#if defined(__GNUC__)
#define QV_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define QV_PRINTF_FORMAT(f, a)
#endif
int CLocaleFprintf(FILE* out, const char* format, ...) QV_PRINTF_FORMAT(2, 3);
