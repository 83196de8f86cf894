#pragma once
// Colour conversions between the packed form the engine stores and float
// RGBA, HSVA and HSLA quadruples. Packed: the little-endian 32-bit value
// 0xAARRGGBB (bytes blue, green, red, alpha). Floats run from 0 to 1; hue is
// one turn from 0 to 1. Packing clamps each component to 0 to 1 first, so a
// brightened colour saturates at 255 instead of wrapping.

#include <cstdint>

struct ColorRgba {
    float r, g, b, a;
};
struct ColorHsva {
    float h, s, v, a;
};
struct ColorHsla {
    float h, s, l, a;
};

ColorRgba ColorUnpack(uint32_t packed);
uint32_t ColorPack(const ColorRgba& rgba);
ColorHsva ColorPackedToHsva(uint32_t packed);
uint32_t ColorHsvaToPacked(const ColorHsva& hsva);
ColorHsla ColorPackedToHsla(uint32_t packed);
uint32_t ColorHslaToPacked(const ColorHsla& hsla);

void ColorRgbToHsv(float r, float g, float b, float* h, float* s, float* v);
void ColorHsvToRgb(float h, float s, float v, float* r, float* g, float* b);
void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l);
void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b);

// The colour with its HSV value times factor, at most 1; alpha kept.
uint32_t ColorScaleValue(uint32_t packed, float factor);
