#pragma once
// The quality colour encoder written as plainly as possible: one texel and
// one palette entry at a time, in 64-bit integers. The tests hold the
// library's encoder to it byte for byte; the benchmarks time it as the floor
// of the search itself, and count the pairs it evaluates.

#include <cstdint>

// Encodes the colour half (8 bytes) of 16 ARGB texels; texels whose alpha is
// below a non-zero threshold are transparent. Adds the number of pairs
// evaluated to *evaluations when it is given.
void ImgDxtPlainEncodeColor(uint8_t* half, const uint32_t* texels, unsigned threshold,
                            uint64_t* evaluations = nullptr);
