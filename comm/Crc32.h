// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, all-ones start, inverted result).
#pragma once

#include <cstdint>

class CCrc32 {
public:
    // Fills the table once per process; later calls do nothing.
    static void BuildTable();
    // Runs count bytes through a running (not yet inverted) value.
    static uint32_t Update(const unsigned char* bytes, long long count, uint32_t value);
    // The CRC-32 of bytes[start .. start + count - 1].
    static uint32_t Calculate(const unsigned char* bytes, long long start, long long count);

private:
    static uint32_t s_table[256];
    static bool s_built;
};
