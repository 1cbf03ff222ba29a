// Byte order of waveform blocks: reading a value as the host holds it, and turning a big-endian block
// (descriptor, then arrays) into the host's order in place.
#pragma once

#include "waveform/TemplateModel.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Blocks are laid out little-endian in memory once converted; the byte-order test of the decoder and
// every value read from a block assume a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the waveform code expects a little-endian host");

// The value of type T at p, which need not be aligned.
template <typename T> T ReadNative(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reverses the bytes of one value by its type code (texts, bytes and "data" are left alone).
void SwapValue(unsigned char* address, int type);
// SwapDescriptor needs the descriptor's extent within the data; SwapArrays touches only the arrays of
// the offset tables, which BuildOffsetTables has checked.
void SwapDescriptor(const WaveformTemplate* tpl, unsigned char* data);
void SwapArrays(const WaveformTemplate* tpl, unsigned char* data);
// Swaps count elements of an array block laid out from data + offset, elementSize bytes apart; the
// element types follow COMM_TYPE in descriptor (which may be another buffer than data).
void SwapArrayElements(const WaveformTemplate* tpl, const TemplateBlock* array,
                       const unsigned char* descriptor, unsigned char* data, int64_t offset,
                       int64_t elementSize, int64_t count);
