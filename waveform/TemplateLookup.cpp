// Lookups by name in a waveform template and in the blocks it describes.
#include "waveform/TemplateLookup.h"

#include "waveform/BlockByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes a variable's value reaches past its offset.
int64_t VariableReach(const TemplateVariable& v, int dataType) {
    // A text has no width of its own, so its room stands in. The last variable of a block has room
    // -1 and adds nothing, so only its offset is counted.
    if (IsTextType(v.type))
        return v.room > 0 ? v.room : 0;
    return TemplateTypeWidth(v.type == kTypeData ? dataType : v.type);
}

} // namespace

const TemplateBlock* FindTemplateBlock(const char* name, int kind, const WaveformTemplate* tpl) {
    if (!tpl || !name)
        return nullptr;
    for (const TemplateBlock& b : tpl->blocks) {
        // The nameless terminator is never returned, so every block found has a following entry,
        // which BlockVariablesEnd reads as block[1].
        if (!b.name[0])
            break;
        if (b.kind == kind && std::strcmp(b.name, name) == 0)
            return &b;
    }
    return nullptr;
}

const TemplateVariable* FindTemplateVariable(const char* name, const TemplateBlock* block) {
    if (!block || !name)
        return nullptr;
    // The block must be an element of its template's list, not a copy, because the end comes from
    // the entry after it. Of two variables with one name, the first wins.
    for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v)
        if (std::strcmp(v->name, name) == 0)
            return v;
    return nullptr;
}

// Nothing is bounds-checked here; the caller must know that the block's extent fits the data.
unsigned char* GetValueAddress(unsigned char* data, int blockOffset, const TemplateVariable* var) {
    return data + blockOffset + var->offset;
}
const unsigned char* GetValueAddress(const unsigned char* data, int blockOffset,
                                     const TemplateVariable* var) {
    return data + blockOffset + var->offset;
}
unsigned char* FindValue(unsigned char* data, int blockOffset, const TemplateBlock* block, const char* name) {
    const TemplateVariable* v = FindTemplateVariable(name, block);
    return v ? GetValueAddress(data, blockOffset, v) : nullptr;
}
const unsigned char* FindValue(const unsigned char* data, int blockOffset, const TemplateBlock* block,
                               const char* name) {
    const TemplateVariable* v = FindTemplateVariable(name, block);
    return v ? GetValueAddress(data, blockOffset, v) : nullptr;
}

const char* GetEnumText(unsigned value, const TemplateVariable* var) {
    // The value may come straight from waveform data, so it is checked before it indexes the
    // names. With two names, 0 and 1 pass and 2 gives the placeholder.
    if (!var || !var->enumNames || value >= static_cast<unsigned>(var->enumCount))
        return kTemplatePlaceholder;
    return var->enumNames[value];
}

int GetElementType(const TemplateVariable* var, const WaveformTemplate* tpl, const unsigned char* data) {
    if (!var)
        return kTypeUnknown;
    if (var->type != kTypeData)
        return var->type;
    const TemplateVariable* commType =
        FindTemplateVariable("COMM_TYPE", FindTemplateBlock("WAVEDESC", kKindBlock, tpl));
    if (!commType || commType->type != kTypeEnum)
        return kTypeUnknown;
    // WAVEDESC is taken to start at data, hence no block offset. If COMM_TYPE lists byte and word,
    // the value 1 gives "word" and so kTypeWord; a value past the list gives the placeholder,
    // which is no type word, and so kTypeUnknown.
    return TemplateTypeCode(GetEnumText(ReadNative<uint16_t>(data + commType->offset), commType));
}

int64_t TemplateBlockExtent(const TemplateBlock* block, int dataType) {
    int64_t extent = 0;
    if (!block)
        return 0;
    // Template order need not follow the offsets, so every variable is compared. A long at 36
    // reaches 40 even if a word at 32 comes after it. The 64-bit sum cannot overflow for an offset
    // near the int limit.
    for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v)
        extent = std::max(extent, int64_t{v->offset} + VariableReach(*v, dataType));
    return extent;
}
