#pragma once
// Colour ramps of text: per pixel format, colour and the font's four
// coverage thresholds, 17 rows of 256 packed pixels. Row 0 (FONT_RAMP_NORMAL)
// maps coverage to the text colour with coverage alpha; rows 1 to 16
// (from FONT_RAMP_BLENDED_BLACK) are the same blended over a dark layer of
// strength 16 k. Ramps are kept by key and aged once a frame.

#include <cstdint>

constexpr uint32_t FONT_RAMP_NORMAL = 0;
constexpr uint32_t FONT_RAMP_BLENDED_BLACK = 256;
constexpr uint32_t FNT_COLOR_MAX_AGE = 6000;

struct FntColorValue {
    uint8_t b, g, r, a;
};

// Packs a colour with its alpha into one texel of the target format.
using FntColorPackRoutine = uint32_t (*)(FntColorValue colour);
// The routine new ramps pack with (one global; the text-model builder sets
// its target format's before it looks ramps up).
void FntColorSetPackRoutine(FntColorPackRoutine routine);
uint32_t FntColorPackArgb4444(FntColorValue colour);

// thresholds: low, low-high, high, high-high. The ramp's 17 x 256 entries;
// valid until the ramp is purged.
const uint32_t* FntColorLookup(uint32_t format, FntColorValue colour, const uint8_t thresholds[4]);
// Ages every ramp and frees those not looked up for more than
// FNT_COLOR_MAX_AGE passes; with all, frees every ramp.
void FntColorPurge(bool all);
uint32_t FntColorGetCount();
