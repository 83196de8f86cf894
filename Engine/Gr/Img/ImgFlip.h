#pragma once
// Image flips: every level of an image mirrored in place, horizontally,
// vertically or both (a turn by 180 degrees).
//
// Uncompressed formats of 8, 16, 24 and 32 bits move whole pixels. DXT
// levels that are whole blocks move their blocks and mirror the indices
// inside them, endpoints unchanged; a level inside one block mirrors its
// used texels; any other DXT level goes through ARGB 8888 and is encoded
// again. Formats without a flipper (64 and 128 bits), DXTN and 3DC are
// refused by assertion.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct ImgFlipRequest {
    Coord2u dims;     // level 0, pixels
    unsigned levels;  // levels to flip, level 0 first
    bool flipX;       // (x, y) -> (w - 1 - x, y)
    bool flipY;       // (x, y) -> (x, h - 1 - y)
};

// levels: the image's level pointers (tight rows). Nothing happens without
// a flag.
void ImgFlipLevels(uint8_t* const* levels, uint32_t format, const ImgFlipRequest& request);

// Whether the format has flippers (8, 16, 24 and 32 bits; DXT1 to DXT5,
// DXTA and DXTL).
bool ImgFlipHasFlipper(uint32_t format);

// Registers the flippers; called by ImgStartup.
void ImgFlipStartup();
