#pragma once
// Tangent-space normal maps from tiling L 8 height maps: a 5 x 5 gradient
// filter per texel (taps wrap around the edges), scaled by a strength and
// normalised. Each level is built from the height map's level of the same
// size. Output bytes: R = (nx + 1) * 127.5, G = ny, B = nz likewise, A = 255
// (also for XRGB 8888); heights rising towards +x and towards +y (down the
// rows) give positive nx and ny.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// sourceLevels: L 8; destLevels: ARGB 8888 or XRGB 8888, same dims and
// levels (tight rows). dims: level 0, powers of two.
void ImgNormalMapFromHeight(const uint8_t* const* sourceLevels, uint8_t* const* destLevels, uint32_t sourceFormat,
                            uint32_t destFormat, Coord2u dims, unsigned levels, float strength);

// 1 / sqrt(x) with one Newton step, the same on every processor.
float ImgReciprocalSqrt(float x);
