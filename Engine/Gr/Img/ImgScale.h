#pragma once
// Bicubic scaling of tightly packed ARGB 8888 images (rows of width * 4
// bytes, blue at byte 0, alpha at byte 3) with a separable cubic convolution
// of chosen sharpness (0 is the smooth B-spline-like kernel without
// negative lobes, 0.5 Catmull-Rom, larger values sharper). The image tiles:
// taps past an edge wrap around. Colour is weighted by alpha where the
// result is partly transparent, so transparent pixels do not tint their
// neighbours; results are clamped to 0 to 255 and rounded to nearest.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// Fills the whole destination. A source exactly twice a power-of-two
// destination on both axes takes the half-size path (fixed weights);
// every other pair the general path. Both give the same pixels up to
// float rounding. dest and source must not overlap.
void ImgScaleBicubic(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims, float sharpness);
// The general path for any sizes, for tests.
void ImgScaleBicubicGeneral(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims,
                            float sharpness);

// The four tap weights at fraction t (taps -1, 0, +1, +2); they sum to 1.
void ImgScaleCubicWeights(float t, float sharpness, float weights[4]);
