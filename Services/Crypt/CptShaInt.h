#pragma once
// The SHA-1 compression, in plain code and with the processor's SHA
// instructions where it has them.

#include <cstddef>
#include <cstdint>

// Compresses `blocks` 64-byte blocks of big-endian words into the state.
void ShaCompressSoft(uint32_t* state, const uint8_t* data, size_t blocks);
void ShaCompressHw(uint32_t* state, const uint8_t* data, size_t blocks);
bool ShaHwAvailable();
