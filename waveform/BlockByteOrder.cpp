// Byte-order conversion of waveform blocks, value by value and, for sample arrays, in one tight pass.
#include "waveform/BlockByteOrder.h"

#include "waveform/BlockOffsetTables.h"
#include "waveform/TemplateLookup.h"

#include <vector>

namespace {

// The shifts run in int, so the cast is what drops the surplus top byte: 0x1234 becomes 0x123412
// and then 0x3412.
uint16_t ByteSwap(uint16_t v) {
    return static_cast<uint16_t>(v << 8 | v >> 8);
}
uint32_t ByteSwap(uint32_t v) {
    return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}
// Swaps each 32-bit half on its own, then exchanges the two halves.
uint64_t ByteSwap(uint64_t v) {
    return uint64_t{ByteSwap(static_cast<uint32_t>(v))} << 32 | ByteSwap(static_cast<uint32_t>(v >> 32));
}

template <typename T> void SwapInPlace(unsigned char* p) {
    const T v = ByteSwap(ReadNative<T>(p));
    std::memcpy(p, &v, sizeof v);
}

} // namespace

void SwapValue(unsigned char* address, int type) {
    switch (type) {
    case kTypeEnum:
    case kTypeWord:
        SwapInPlace<uint16_t>(address);
        break;
    case kTypeLong:
    case kTypeFloat:
        SwapInPlace<uint32_t>(address);
        break;
    case kTypeDouble:
        SwapInPlace<uint64_t>(address);
        break;
    // Only the double at 0 and the word at 12 change; bytes 8 to 11 are single-byte fields and
    // have no order to reverse.
    case kTypeTimeStamp:
        SwapInPlace<uint64_t>(address);
        SwapInPlace<uint16_t>(address + 12);
        break;
    default:
        break;
    }
}

// Swapping is its own inverse, so a second call on the same block would undo the first. It has to
// come before BuildOffsetTables, which reads the lengths and counts in native order.
void SwapDescriptor(const WaveformTemplate* tpl, unsigned char* data) {
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    if (!desc)
        return;
    for (const TemplateVariable* v = desc->firstVariable; v != BlockVariablesEnd(desc); ++v)
        SwapValue(data + v->offset, v->type);
}

void SwapArrayElements(const WaveformTemplate* tpl, const TemplateBlock* array,
                       const unsigned char* descriptor, unsigned char* data, int64_t offset,
                       int64_t elementSize, int64_t count) {
    struct Field {
        int offset;
        int type;
    };
    std::vector<Field> fields;
    for (const TemplateVariable* v = array->firstVariable; v != BlockVariablesEnd(array); ++v) {
        // "data" variables get their real type from the descriptor here, so the descriptor must
        // already be in host order. Byte samples are not collected, which leaves the list empty
        // and ends the call early.
        int type = GetElementType(v, tpl, descriptor);
        if (type == kTypeEnum || type == kTypeWord || type == kTypeLong || type == kTypeFloat ||
            type == kTypeDouble || type == kTypeTimeStamp)
            fields.push_back({v->offset, type});
    }
    if (fields.empty() || count <= 0)
        return;
    unsigned char* base = data + offset;
    // Sample arrays are one plain value per element: swap them in one tight pass.
    if (fields.size() == 1 && fields[0].offset == 0 && fields[0].type != kTypeTimeStamp &&
        elementSize == TemplateTypeWidth(fields[0].type)) {
        switch (elementSize) {
        case 2:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint16_t>(base + 2 * i);
            return;
        case 4:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint32_t>(base + 4 * i);
            return;
        case 8:
            for (int64_t i = 0; i < count; ++i)
                SwapInPlace<uint64_t>(base + 8 * i);
            return;
        }
    }
    // Elements with several fields, or with padding, are walked field by field: with 16-byte
    // elements, a field at offset 8 of element 2 lies at base + 40.
    for (int64_t i = 0; i < count; ++i)
        for (const Field& f : fields)
            SwapValue(base + i * elementSize + f.offset, f.type);
}

void SwapArrays(const WaveformTemplate* tpl, unsigned char* data) {
    for (const char* name : kOffsetTableArrays) {
        int length = 0, count = 0;
        // Skips arrays without a named row in the tables; the count test also protects the
        // division below.
        if (GetArrayExtent(name, &length, &count) < 0 || count <= 0)
            continue;
        // The element size is rounded down, so 1001 bytes for 500 elements gives 2 and the odd
        // last byte stays untouched.
        const TemplateBlock* array = FindTemplateBlock(name, kKindArray, tpl);
        if (array)
            SwapArrayElements(tpl, array, data, data, GetBlockOffset(array), length / count, count);
    }
}
