// CRC-32 of uploads and downloads.
#include "comm/Crc32.h"

// Computes the checksum one byte at a time by table lookup; Update builds the shared table on
// first use, so callers need no set-up call.
uint32_t CCrc32::s_table[256];
bool CCrc32::s_built = false;

void CCrc32::BuildTable() {
    if (s_built)
        return;
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        s_table[n] = c;
    }
    s_built = true;
}

uint32_t CCrc32::Update(const unsigned char* bytes, long long count, uint32_t value) {
    BuildTable();
    for (long long i = 0; i < count; ++i)
        value = s_table[(value ^ bytes[i]) & 0xFF] ^ (value >> 8);
    return value;
}

uint32_t CCrc32::Calculate(const unsigned char* bytes, long long start, long long count) {
    // With count 0 the loop never runs and the result is 0.
    return ~Update(bytes + start, count, 0xFFFFFFFFu);
}
