// Lookups by name in a waveform template: blocks, variables, the addresses of values in a block, enum
// names, the element type of "data" variables and the bytes a block's variables reach.
#pragma once

#include "waveform/TemplateModel.h"

#include <cstdint>

// The first block of that name and kind, searching up to the first nameless entry; null if none.
const TemplateBlock* FindTemplateBlock(const char* name, int kind, const WaveformTemplate* tpl);
const TemplateVariable* FindTemplateVariable(const char* name, const TemplateBlock* block);

unsigned char* GetValueAddress(unsigned char* data, int blockOffset, const TemplateVariable* var);
const unsigned char* GetValueAddress(const unsigned char* data, int blockOffset, const TemplateVariable* var);
unsigned char* FindValue(unsigned char* data, int blockOffset, const TemplateBlock* block, const char* name);
const unsigned char* FindValue(const unsigned char* data, int blockOffset, const TemplateBlock* block,
                               const char* name);

// The value-th name of an enum variable, or "???" for a value past its list.
const char* GetEnumText(unsigned value, const TemplateVariable* var);
// The variable's type code; for "data" the type word named by COMM_TYPE's value in WAVEDESC.
int GetElementType(const TemplateVariable* var, const WaveformTemplate* tpl, const unsigned char* data);
// The bytes a block's variables reach: the largest offset + width, texts counted by their room and
// "data" variables as values of dataType (pass -1 where they are not read, as in WAVEDESC).
int64_t TemplateBlockExtent(const TemplateBlock* block, int dataType);
