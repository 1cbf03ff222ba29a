// The offset tables of the waveform block loaded last, and the checks that make every row of them safe
// to read: each region lies inside the bytes given and holds what the template puts there.
#include "waveform/BlockOffsetTables.h"

#include "waveform/BlockByteOrder.h"
#include "waveform/TemplateLookup.h"

#include <cstring>
#include <iterator>
#include <limits>

namespace {

struct BlockRow {
    char name[kTemplateNameSize];
    int offset;
    int length;
};
struct ArrayRow {
    char name[kTemplateNameSize];
    int offset;
    int length;
    int count;
};

constexpr int kArrayRows = static_cast<int>(std::size(kOffsetTableArrays));

BlockRow g_blockTable[2];
ArrayRow g_arrayTable[6]; // the last two rows stay empty

template <typename Row, size_t N> const Row* FindRow(const Row (&table)[N], const char* name) {
    if (!name || !*name)
        return nullptr; // emptied rows never match
    for (const Row& row : table)
        if (row.name[0] && std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

void ClearOffsetTables() {
    std::memset(g_blockTable, 0, sizeof g_blockTable);
    std::memset(g_arrayTable, 0, sizeof g_arrayTable);
}

int BuildOffsetTables(const WaveformTemplate* tpl, const unsigned char* data, int64_t size) {
    ClearOffsetTables();
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    if (!desc || !data || size <= 0)
        return kTablesInvalid;
    const int64_t extent = TemplateBlockExtent(desc, kTypeUnknown);
    if (extent > size)
        return kTablesInvalid;

    bool ok = true;
    auto longValue = [&](const char* name, bool optional) -> int64_t {
        const TemplateVariable* v = FindTemplateVariable(name, desc);
        if (!v || v->type != kTypeLong) {
            ok = ok && optional && !v;
            return 0;
        }
        return ReadNative<int32_t>(data + v->offset);
    };
    const int64_t descLength = longValue("WAVE_DESCRIPTOR", false);
    const int64_t userLength = longValue("USER_TEXT", false);
    // Length and count of each array, in table order.
    const struct {
        int64_t length;
        int64_t count;
    } arrays[kArrayRows] = {
        {longValue("TRIGTIME_ARRAY", false), longValue("SUBARRAY_COUNT", false)},
        {longValue("RIS_TIME_ARRAY", true), longValue("SWEEPS_PER_ACQ", false)},
        {longValue("WAVE_ARRAY_1", false), longValue("WAVE_ARRAY_COUNT", false)},
        {longValue("WAVE_ARRAY_2", false), longValue("WAVE_ARRAY_COUNT", false)},
    };
    // The descriptor must hold every field the template gives it and lie whole in the bytes given.
    if (!ok || descLength < extent || descLength > size || userLength < 0)
        return kTablesInvalid;
    // The samples' type, for the room each array element needs.
    TemplateVariable anySample{};
    anySample.type = kTypeData;
    const int elementType = GetElementType(&anySample, tpl, data);

    BlockRow blocks[2] = {{"WAVEDESC", 0, static_cast<int>(descLength)},
                          {"USER_TEXT", static_cast<int>(descLength), static_cast<int>(userLength)}};
    bool partial = false;
    if (userLength == 0) {
        blocks[1].name[0] = '\0';
    } else if (descLength + userLength > size) {
        blocks[1].name[0] = '\0';
        partial = true;
    }
    ArrayRow rows[6] = {};
    int64_t offset = descLength + userLength;
    for (int i = 0; i < kArrayRows; ++i) {
        const int64_t length = arrays[i].length, count = arrays[i].count;
        if (length < 0 || offset + length > std::numeric_limits<int>::max())
            return kTablesInvalid;
        rows[i].offset = static_cast<int>(offset);
        rows[i].length = static_cast<int>(length);
        rows[i].count = static_cast<int>(count);
        if (length > 0) {
            if (offset + length > size) {
                partial = true; // left nameless: what it describes is not here
            } else {
                // Every element must hold the variables the template gives it.
                if (count <= 0)
                    return kTablesInvalid;
                const TemplateBlock* array = FindTemplateBlock(kOffsetTableArrays[i], kKindArray, tpl);
                if (array && length / count < TemplateBlockExtent(array, elementType))
                    return kTablesInvalid;
                std::strcpy(rows[i].name, kOffsetTableArrays[i]);
            }
        }
        offset += length;
    }
    std::memcpy(g_blockTable, blocks, sizeof blocks);
    std::memcpy(g_arrayTable, rows, sizeof rows);
    return partial ? kTablesPartial : kTablesWhole;
}

int GetBlockOffset(const TemplateBlock* block) {
    if (!block)
        return -1;
    if (block->kind == kKindBlock) {
        const BlockRow* row = FindRow(g_blockTable, block->name);
        return row ? row->offset : -1;
    }
    const ArrayRow* row = FindRow(g_arrayTable, block->name);
    return row ? row->offset : -1;
}

int GetBlockLength(const char* name) {
    const BlockRow* row = FindRow(g_blockTable, name);
    return row ? row->length : -1;
}

int GetArrayExtent(const char* name, int* length, int* count) {
    const ArrayRow* row = FindRow(g_arrayTable, name);
    if (!row)
        return -1;
    if (length)
        *length = row->length;
    if (count)
        *count = row->count;
    return 0;
}
