// The in-memory waveform template: the type codes of its variables, its blocks and variables, and the
// store of enum names, as the template reader builds them and every lookup reads them.
#pragma once

#include <vector>

// Names in the template and the tables: at most 19 characters and a zero.
constexpr int kTemplateNameSize = 20;

// What is printed for a value no name fits: an enum value past its list, a month outside 1-12.
constexpr char kTemplatePlaceholder[] = "???";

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

void FreeWaveformTemplate(WaveformTemplate* tpl);

inline const TemplateVariable* BlockVariablesEnd(const TemplateBlock* block) {
    return block[1].firstVariable;
}

// The type code of a type word ("string" ... "data"), compared exactly; -1 for any other word.
int TemplateTypeCode(const char* word);
// The type word of a code; empty for a code that names none.
const char* TemplateTypeWord(int type);
// How many bytes a value of this type occupies (texts and "data": 0; a text's room is its field's).
int TemplateTypeWidth(int type);
// Whether values of this type are texts, bounded by their field's room.
bool IsTextType(int type);
