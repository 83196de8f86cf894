#pragma once
// Colour adjustment: a 3 x 4 colour matrix built from brightness, contrast,
// hue, saturation and lightness, applied in place to every level of an image
// by a per-format adjuster.
//
// Row r of the matrix makes output channel r from the input channels (c0,
// c1, c2) = (blue, green, red): m[r][0] * c0 + m[r][1] * c1 + m[r][2] * c2 +
// m[r][3]. Contrast and brightness act first (contrast pivots about
// mid-grey, brightness 1 adds the whole range), then hue (an angle in
// radians about the grey axis), saturation and lightness. Neutral values:
// 0, 1, 0, 1, 1.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CImgAdjMatrix {
public:
    // Channels in 8-bit units: the pivot is 128, brightness 1 adds 256.
    void Init(float brightness, float contrast, float hue, float saturation, float lightness);
    // Channels in 0 to 1: the pivot is 0.5, brightness 1 adds 1.
    void InitUnit(float brightness, float contrast, float hue, float saturation, float lightness);

    // One colour in the matrix's units.
    void Apply(const float in[3], float out[3]) const;

    float m[3][4];

private:
    void Build(float brightness, float contrast, float hue, float saturation, float lightness, float pivot);
};

// The matrix in 16.16 fixed point, entries truncated toward zero. They are
// held in 64 bits within +-2^40 (any entry that large saturates every
// channel already), so large contrasts and their offsets stay exact.
struct ImgAdjFixed {
    int64_t m[3][4];
};
ImgAdjFixed ImgAdjToFixed(const CImgAdjMatrix& matrix);
// One 8-bit colour (c0, c1, c2) through a fixed matrix: each channel's sum
// (64 bits) clamped to 0 .. 0xffffff, then its integer part.
void ImgAdjApplyFixed(const ImgAdjFixed& fixed, const uint32_t in[3], uint32_t out[3]);

// Adjusts levels 0 to levelCount - 1 (dims of level 0, halving) of an image
// of tightly packed levels. Formats with colour or luminance and an
// adjuster: ARGB 8888, XRGB 8888, ARGB 4444, ARGB 1555, RGB 888, RGB 565,
// RGB 555, AL 88, AL 44, AL 8, L 8, DXT1 to DXT5 (endpoints only) and DXTL;
// any other format, no levels or no matrix is an assertion.
void ImgAdjust(uint8_t* const* levels, uint32_t format, Coord2u dims, unsigned levelCount,
               const CImgAdjMatrix* matrix);

// Whether ImgAdjust takes the format.
bool ImgAdjHasAdjuster(uint32_t format);

// Registers the adjusters; called by ImgStartup.
void ImgAdjStartup();
