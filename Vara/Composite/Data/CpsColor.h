#pragma once
// Colour records of the composite module: five floats that shift a colour
// (brightness, contrast, hue in radians, saturation, lightness), the 3 x 4
// colour matrix they stand for and its application to one colour.

#include <cstdint>

#include "Vara/Composite/Data/CpsData.h"

struct CompositeColor {
    float brightness;  // -1 to 1, 0 neutral
    float contrast;    // 1 neutral
    float hue;         // radians, 0 neutral
    float saturation;  // 1 neutral
    float lightness;   // 1 neutral
};
inline constexpr CompositeColor COMPOSITE_COLOR_NEUTRAL = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};

// The stored five bytes as a colour record.
void CompositeColorFromPacked(const PackCompositeColorV18& packed, CompositeColor* out);
// Rows of (red, green, blue) weights and an offset in 0-255 units.
void CompositeColorMatrix(const CompositeColor& color, float matrix[3][4]);
// One red-green-blue triple through the record's matrix, clamped to 0-255.
void CompositeColorTransform(uint8_t outRgb[3], const uint8_t inRgb[3], const CompositeColor& color);
// The shifted colour of base red, green and blue bytes, as blue, green, red.
void DyeColorApplyShift(uint8_t outBgr[3], const uint8_t baseRgb[3], const CompositeColor& shift);
