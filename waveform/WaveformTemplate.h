// The waveform template engine: the template text that names every field of a waveform block, the
// lookups by name, the process-wide offset tables of the block loaded last, byte-order conversion and
// the labelled text dump of a block. This header gathers its parts; each lives in its own file pair:
//   TemplateModel    the in-memory template: type codes, blocks, variables, enum names
//   TemplateReader   the template text read by line kind, its check, the file beside the program
//   TemplateLookup   blocks, variables, values, enum names and element types found by name
//   BlockOffsetTables where the descriptor, user text and arrays of the block loaded last lie
//   BlockByteOrder   values read in the host's order, big-endian blocks converted in place
//   BlockPrinter     one value or a whole block as labelled text, in the C locale
//
// The layout of a waveform block is not compiled in: it comes from the template file beside the
// program, so everything that reads a block finds its fields by name through these functions. The
// style is deliberately plain (structures, free functions, one set of process-wide tables) because the
// decoder and the ASCII writer share those tables as they stand after a load.
//
// Every region is checked before use: BuildOffsetTables refuses lengths and counts that do not fit the
// bytes at hand, and the printers bound every text by its field, so a hostile block cannot make any of
// these functions read or write outside it.
#pragma once

#include "waveform/BlockByteOrder.h"
#include "waveform/BlockOffsetTables.h"
#include "waveform/BlockPrinter.h"
#include "waveform/TemplateLookup.h"
#include "waveform/TemplateModel.h"
#include "waveform/TemplateReader.h"
