// The labelled text dump of waveform blocks, printed in the C locale.
#include "waveform/BlockPrinter.h"

#include "waveform/BlockByteOrder.h"
#include "waveform/BlockOffsetTables.h"
#include "waveform/TemplateLookup.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

int g_WaveformColumn = 0;

namespace {

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void Newlines(FILE* out, int n) {
    for (int i = 0; i < n; ++i)
        std::fputc('\n', out);
}

// The text of a field: up to its first zero byte, never past its room.
int TextLength(const unsigned char* address, int room) {
    if (room <= 0)
        return 0;
    // Block texts may fill their room without a terminator, so the search is bounded and the
    // result serves as the precision of "%.*s".
    const void* zero = std::memchr(address, 0, static_cast<size_t>(room));
    return zero ? static_cast<int>(static_cast<const unsigned char*>(zero) - address) : room;
}

} // namespace

int CLocaleFprintf(FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    // The locale object is created on the first call and kept for all later ones.
    static _locale_t c = _create_locale(LC_ALL, "C");
    int n = _vfprintf_l(out, format, c, args);
#else
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes the locale of the calling thread only; the previous one must be put back
    // before returning, or the thread's later formatting would stay in the C locale.
    locale_t previous = uselocale(c);
    int n = std::vfprintf(out, format, args);
    uselocale(previous);
#endif
    va_end(args);
    return n;
}

void PrintValue(FILE* out, const TemplateVariable* var, const unsigned char* address, int type, int labels,
                int columns, int spacing, int room) {
    if (type < kTypeString || type > kTypeData)
        return; // a type the template did not name: neither printed nor counted
    spacing = std::max(spacing, 0);
    const bool ownLine = type == kTypeText || type == kTypeUnitDefinition || type == kTypeTimeStamp;
    // With columns 2 and the counter at 0, the first two values raise it to 1 and 2; the third
    // finds it equal to columns, breaks the line and restarts at 1. A spacing of 1 leaves one
    // blank line between rows.
    if (g_WaveformColumn == columns || g_WaveformColumn == -1 || ownLine) {
        Newlines(out, spacing + 1);
        g_WaveformColumn = 1;
    } else {
        ++g_WaveformColumn;
    }
    if (labels)
        CLocaleFprintf(out, "%-18s: ", var->name);
    // A negative room of the variable itself becomes 0, so such a text prints as empty padding.
    if (room < 0)
        room = std::max(var->room, 0);
    switch (type) {
    case kTypeString:
        CLocaleFprintf(out, "%-19.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        break;
    case kTypeText:
        // Nothing may follow a text on its line: -1 forces a break before the next value, whatever
        // its type.
        g_WaveformColumn = -1;
        CLocaleFprintf(out, "%-19.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        break;
    case kTypeEnum:
        CLocaleFprintf(out, "%-19s", GetEnumText(ReadNative<uint16_t>(address), var));
        break;
    case kTypeByte:
        // The int8_t step restores the sign: a byte of 0xFF prints as -1, not 255.
        CLocaleFprintf(out, "%-19hd", static_cast<short>(static_cast<int8_t>(address[0])));
        break;
    case kTypeWord:
        CLocaleFprintf(out, "%-19hd", static_cast<short>(ReadNative<uint16_t>(address)));
        break;
    case kTypeLong:
        // Going through int32_t keeps the sign where long is 64 bits wide, and the cast to long
        // matches "%ld".
        CLocaleFprintf(out, "%-19ld", static_cast<long>(ReadNative<int32_t>(address)));
        break;
    case kTypeFloat: {
        float f;
        std::memcpy(&f, address, sizeof f);
        CLocaleFprintf(out, "%-19g", static_cast<double>(f));
        break;
    }
    case kTypeDouble: {
        double d;
        std::memcpy(&d, address, sizeof d);
        CLocaleFprintf(out, "%-19lg", d);
        break;
    }
    case kTypeUnitDefinition:
        CLocaleFprintf(out, "%.*s", TextLength(address, room), reinterpret_cast<const char*>(address));
        g_WaveformColumn = -1;
        break;
    case kTypeTimeStamp: {
        double seconds;
        std::memcpy(&seconds, address, sizeof seconds);
        const unsigned minutes = address[8], hours = address[9], day = address[10], month = address[11];
        // The month byte comes straight from the block, so it is checked before it indexes the
        // table; 0 or 13 prints the placeholder instead.
        const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : kTemplatePlaceholder;
        CLocaleFprintf(out, "Date = %3s %2hd, %4hd, Time = %2hd:%02hd:%06.4lf", monthName,
                       static_cast<short>(day), static_cast<short>(ReadNative<uint16_t>(address + 12)),
                       static_cast<short>(hours), static_cast<short>(minutes), seconds);
        g_WaveformColumn = -1;
        break;
    }
    default: // "data": the label alone
        break;
    }
}

int PrintBlock(FILE* out, const WaveformTemplate* tpl, const unsigned char* data, const char* name, int kind,
               int labels, int columns, int spacing, int firstElement, int elementCount) {
    const TemplateBlock* block = FindTemplateBlock(name, kind, tpl);
    if (!block)
        return -1;
    // A block the template knows but the tables lack, such as an absent user text, ends here
    // before anything is written.
    const int offset = GetBlockOffset(block);
    if (offset < 0)
        return 0;
    spacing = std::max(spacing, 0);
    // Starting at 0 rather than -1 lets the first value continue the current line, unless its type
    // needs a line of its own or columns is 0.
    g_WaveformColumn = 0;

    // Prints the variables of one block or element of `length` bytes; a value that would reach past
    // the end is left out, and texts stop at the end.
    auto printVariables = [&](const unsigned char* base, int64_t length, bool elementTypes) {
        for (const TemplateVariable* v = block->firstVariable; v != BlockVariablesEnd(block); ++v) {
            // Array elements take their type from the descriptor at the start of data, so "data"
            // samples print as numbers; the variables of a plain block keep the type the template
            // gives.
            const int type = elementTypes ? GetElementType(v, tpl, data) : v->type;
            // The sum is made in 64 bits so that a large offset cannot wrap. In a 2-byte element,
            // a word at offset 1 would end at 3 and is skipped.
            if (v->offset > length || v->offset + int64_t{TemplateTypeWidth(type)} > length)
                continue;
            // The smaller of the space left and the variable's own room wins: a text with room 16
            // at offset 16 of a 20-byte element prints at most 4 characters.
            int64_t room = length - v->offset;
            if (v->room >= 0)
                room = std::min<int64_t>(room, v->room);
            PrintValue(out, v, base + v->offset, type, labels, columns, spacing, static_cast<int>(room));
        }
    };
    if (kind == kKindBlock) {
        printVariables(data + offset, GetBlockLength(block->name), false);
    } else {
        int length = 0, count = 0;
        GetArrayExtent(block->name, &length, &count);
        const int64_t elementSize = count > 0 ? length / count : 0;
        // A named array row has a positive count, because BuildOffsetTables rejects the block
        // otherwise, so the bounds of the clamp are in order. With 100 elements, firstElement 95
        // and elementCount 10, five are printed; a negative elementCount means all up to the end.
        const int64_t first = std::clamp<int64_t>(firstElement, 0, count);
        int64_t n = count - first;
        if (elementCount >= 0)
            n = std::min<int64_t>(n, elementCount);
        for (int64_t e = 0; e < n; ++e)
            printVariables(data + offset + (first + e) * elementSize, elementSize, true);
    }
    // The first break ends the last line and the others separate this block from what follows: two
    // blank lines at spacing 0. They are written even when the chosen range holds no elements.
    Newlines(out, spacing + 3);
    return 0;
}
