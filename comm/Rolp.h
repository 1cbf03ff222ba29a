// The instrument's network framing, ROLP: every message in either direction is an 8-byte header
// (flags, version 1, sequence number, a zero byte, the payload length big-endian) and its payload.
// Shared by the network link and the simulated instrument.
#pragma once

#include <cstdint>

constexpr uint16_t ROLP_PORT = 1861;
constexpr int ROLP_HEADER_SIZE = 8;
constexpr uint8_t ROLP_VERSION = 1;
// Payloads shorter than this go out in one write together with their header, longer ones as the header
// and then the payload: a message split over two segments looks malformed to packet analysers, and
// copying a large payload behind its header would cost more than the second write.
constexpr int ROLP_SINGLE_SEND_LIMIT = 8192;

// Header flags (byte 0).
enum : uint8_t {
    ROLP_DATA = 0x80,   // set on every message; a header without it is invalid
    ROLP_REMOTE = 0x40, // the sender holds the instrument in remote
    ROLP_CLEAR = 0x10,  // device clear
    ROLP_SRQ = 0x08,    // the message reports a service request (instrument to PC only)
    ROLP_POLL = 0x04,   // serial-poll request
    ROLP_EOI = 0x01,    // last part of a message
};

struct RolpHeader {
    uint8_t flags = 0;
    uint8_t version = ROLP_VERSION;
    uint8_t sequence = 0;
    uint32_t length = 0;
};

inline void EncodeRolpHeader(const RolpHeader& h, unsigned char out[ROLP_HEADER_SIZE]) {
    out[0] = h.flags;
    out[1] = h.version;
    out[2] = h.sequence;
    out[3] = 0;
    out[4] = static_cast<unsigned char>(h.length >> 24);
    out[5] = static_cast<unsigned char>(h.length >> 16);
    out[6] = static_cast<unsigned char>(h.length >> 8);
    out[7] = static_cast<unsigned char>(h.length);
}

inline RolpHeader DecodeRolpHeader(const unsigned char in[ROLP_HEADER_SIZE]) {
    RolpHeader h;
    h.flags = in[0];
    h.version = in[1];
    h.sequence = in[2];
    h.length = (uint32_t(in[4]) << 24) | (uint32_t(in[5]) << 16) | (uint32_t(in[6]) << 8) | uint32_t(in[7]);
    return h;
}

// A received header is valid when it carries DATA and version 1.
inline bool IsValidRolpHeader(const RolpHeader& h) {
    return (h.flags & ROLP_DATA) != 0 && h.version == ROLP_VERSION;
}
