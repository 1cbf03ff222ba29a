// The waveform template engine: the template text that names every field of a waveform block, the
// lookups by name, the process-wide offset tables of the block loaded last, byte-order conversion and
// the labelled text dump of a block.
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

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

// Names in the template and the tables: at most 19 characters and a zero.
constexpr int kTemplateNameSize = 20;

// Type codes of template variables, by their position in the list of type words.
enum TemplateType : int {
    kTypeUnknown = -1,
    kTypeString = 0,
    kTypeText = 1,
    kTypeEnum = 2,
    kTypeByte = 3,
    kTypeWord = 4,
    kTypeLong = 5,
    kTypeFloat = 6,
    kTypeDouble = 7,
    kTypeUnitDefinition = 8,
    kTypeTimeStamp = 9,
    kTypeData = 10,
};

// Block kinds.
enum TemplateKind : int { kKindOther = -1, kKindBlock = 0, kKindArray = 1 };

struct TemplateVariable {
    char name[kTemplateNameSize];
    int offset; // inside the block, or inside one array element
    int type;   // TemplateType
    // The variable's names in the enum store (20 bytes each), null unless the type is enum.
    const char (*enumNames)[kTemplateNameSize];
    int enumCount;
    // Bytes up to the block's next variable (the field's room for text); -1 for the last one.
    int room;
};

struct TemplateBlock {
    int kind; // TemplateKind
    char name[kTemplateNameSize];
    // The block's variables run from here up to the next entry's firstVariable.
    const TemplateVariable* firstVariable;
};

struct WaveformTemplate {
    char name[kTemplateNameSize];
    std::vector<TemplateBlock> blocks; // in template order, then one entry whose name is empty
    std::vector<TemplateVariable> variables;
    std::vector<char> enumStore; // kTemplateNameSize bytes a name, all enums one after another
};

// The type code of a type word ("string" ... "data"), compared exactly; -1 for any other word.
int TemplateTypeCode(const char* word);

// Reads a template from an open text file. Null when the text does not follow the grammar or its
// counts line does not match what it holds; error then says why and where.
WaveformTemplate* ParseWaveformTemplate(FILE* file, QString* error = nullptr);
// Opens, parses and checks (CheckWaveformTemplate) the template file at path. Null and the reason in
// error when any of these fails.
WaveformTemplate* ReadWaveformTemplateFile(const QString& path, QString* error = nullptr);
void FreeWaveformTemplate(WaveformTemplate* tpl);
// Whether the template declares what the decoder reads: a WAVEDESC block holding COMM_ORDER (16-bit),
// COMM_TYPE (enum) and the lengths and counts of the offset tables as longs.
bool CheckWaveformTemplate(const WaveformTemplate* tpl, QString* error = nullptr);

const TemplateBlock* FindTemplateBlock(const char* name, int kind, const WaveformTemplate* tpl);
const TemplateVariable* FindTemplateVariable(const char* name, const TemplateBlock* block);
inline const TemplateVariable* BlockVariablesEnd(const TemplateBlock* block) {
    return block[1].firstVariable;
}

// The offset of a block (kind 0: the block table) or array (other kinds: the array table) of the
// block loaded last; -1 when its name is not in the table.
int GetBlockOffset(const TemplateBlock* block);
// Length in bytes and element count of an array of the table. 0, or -1 when the name is not there.
int GetArrayExtent(const char* name, int* length, int* count);

unsigned char* GetValueAddress(unsigned char* data, int blockOffset, const TemplateVariable* var);
const unsigned char* GetValueAddress(const unsigned char* data, int blockOffset, const TemplateVariable* var);
unsigned char* FindValue(unsigned char* data, int blockOffset, const TemplateBlock* block, const char* name);
const unsigned char* FindValue(const unsigned char* data, int blockOffset, const TemplateBlock* block,
                               const char* name);

// The value-th name of an enum variable, or "???" for a value past its list.
const char* GetEnumText(unsigned value, const TemplateVariable* var);
// The variable's type code; for "data" the type word named by COMM_TYPE's value in WAVEDESC.
int GetElementType(const TemplateVariable* var, const WaveformTemplate* tpl, const unsigned char* data);
// How many bytes a value of this type occupies (texts and "data": 0; a text's room is its field's).
int TemplateTypeWidth(int type);
// The bytes a block's variables reach: the largest offset + width, texts counted by their room and
// "data" variables as values of dataType (pass -1 where they are not read, as in WAVEDESC).
int64_t TemplateBlockExtent(const TemplateBlock* block, int dataType);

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

// Byte-order conversion. SwapDescriptor needs the descriptor's extent within the data; SwapArrays
// touches only the arrays of the tables, which BuildOffsetTables has checked.
void SwapValue(unsigned char* address, int type);
void SwapDescriptor(const WaveformTemplate* tpl, unsigned char* data);
void SwapArrays(const WaveformTemplate* tpl, unsigned char* data);
// Swaps count elements of an array block laid out from data + offset, elementSize bytes apart; the
// element types follow COMM_TYPE in descriptor (which may be another buffer than data).
void SwapArrayElements(const WaveformTemplate* tpl, const TemplateBlock* array,
                       const unsigned char* descriptor, unsigned char* data, int64_t offset,
                       int64_t elementSize, int64_t count);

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
