#pragma once
// The built-in font: glyph records (FntRange.h) for consecutive characters
// from *first on, rasterised from DejaVu Sans at build time, and its two
// metrics (em size and line height, in pixels).

#include <cstdint>

void FntGetBuiltinFont(uint32_t* first, const uint8_t** data, uint32_t* size, uint32_t* metric0,
                       uint32_t* metric1);
