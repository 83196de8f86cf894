#pragma once
// Colour constants: the colour ids of markers and names, and the colour
// shift of dyes (five bytes packed from floats, turned into RGB).

#include <cstdint>

struct ConstColor4 {
    uint8_t bytes[4];  // in memory order
};

// Colour 1 to 7; ids above 7 give colour 7, id 0 is an assertion.
ConstColor4 ConstColorGet(unsigned colorId);

struct ConstColorShift {
    uint8_t brightness;
    uint8_t contrast;
    uint8_t hue;
    uint8_t saturation;
    uint8_t lightness;
};
static_assert(sizeof(ConstColorShift) == 5);

// Hue in radians (any angle); the others in their units of the dye data.
ConstColorShift ConstColorShiftPack(float brightness, float contrast, float hue, float saturation, float lightness);
// The shift's colour as blue, green, red in bgr[0..2] (bgr[3] untouched).
void ConstColorShiftToRgb(const ConstColorShift& shift, uint8_t bgr[4]);
