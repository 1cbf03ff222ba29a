// The process-wide offset tables of the waveform block loaded last: where its descriptor, user text and
// arrays lie, computed from the lengths and counts in its WAVEDESC and checked against its bytes.
#pragma once

#include "waveform/TemplateModel.h"

#include <cstdint>

// The arrays of the table, in table order (and so in the order they follow one another in a block).
inline constexpr const char* kOffsetTableArrays[] = {"TRIGTIME", "RISTIME", "DATA_ARRAY_1", "DATA_ARRAY_2"};

// Outcomes of BuildOffsetTables.
enum : int {
    kTablesInvalid = -1, // the descriptor's lengths or counts make no sense: nothing is usable
    kTablesWhole = 0,    // every block and array lies inside the bytes given
    kTablesPartial = 1,  // the descriptor is sound but some of what it describes is not in the bytes
                         // given (a descriptor read on its own); those rows are left nameless
};
// Fills the block and array tables from the WAVEDESC values of data (native byte order), checking
// every offset, length and count against size. On kTablesInvalid the tables are left empty.
int BuildOffsetTables(const WaveformTemplate* tpl, const unsigned char* data, int64_t size);
// Empties the tables, so that no lookup reaches the block loaded last.
void ClearOffsetTables();

// The offset of a block (kind 0: the block table) or array (other kinds: the array table) of the
// block loaded last; -1 when its name is not in the table.
int GetBlockOffset(const TemplateBlock* block);
// Length in bytes of a block of the block table; -1 when the name is not there.
int GetBlockLength(const char* name);
// Length in bytes and element count of an array of the table. 0, or -1 when the name is not there.
int GetArrayExtent(const char* name, int* length, int* count);
