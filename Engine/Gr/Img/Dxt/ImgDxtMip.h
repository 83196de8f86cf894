#pragma once
// The alpha half-range converters: one half of the alpha range stretched to
// the whole range, the colour unchanged.
//  - lower half: alpha a below 128 becomes 2a, 128 and above 255;
//  - upper half: alpha of 128 and above becomes 2(a - 128), below 128 0.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// Every pixel of a dims.x * dims.y ARGB 8888 image.
void ImgAlphaHalfRangeArgb(uint32_t* pixels, Coord2u dims, bool upperHalf);
// Every 16-byte block of a DXT5 level; a block whose alpha 0 byte is 0 is
// left as it is, others have their alpha half decoded, converted and encoded
// again.
void ImgAlphaHalfRangeDxt5(uint8_t* blocks, Coord2u dims, bool upperHalf);
