/*
 * Converts colours between packed 32-bit words and float RGBA, HSV and HSL. The packed entry
 * points unpack to floats, run one float conversion and pack again, carrying alpha past the hue
 * arithmetic unchanged. Both conversions to a hue share one helper that divides by the spread
 * between the largest and smallest channel, so greys return before reaching it. No state is kept
 * between calls.
 */
#include "Services/Color/Color.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Math.h"

namespace {

// The HSL conversions use these rounded thirds, the HSV ones exact thirds.
constexpr float HSL_THIRD = 0.333333f;
constexpr float HSL_TWO_THIRDS = 0.666666f;

uint32_t PackByte(float c) {
    // NaN and out-of-range components clamp: the byte never wraps.
    const float clamped = c >= 0.0f ? std::min(c, 1.0f) : 0.0f;
    return MathRoundToUnsigned(clamped * 255.0f);
}

// Measures how far each channel lies below the maximum, in sixths of a turn, then offsets by a
// third when green is largest and two thirds when blue is. d must not be zero. For (1, 0, 0.5), dg
// is 0.667 and db 0.583, so h is -0.083 and wraps to 0.917.
float Hue(float r, float g, float b, float max, float d, float third, float twoThirds) {
    const float dr = ((max - r) / 6 + d / 2) / d;
    const float dg = ((max - g) / 6 + d / 2) / d;
    const float db = ((max - b) / 6 + d / 2) / d;
    float h;
    if (r == max)
        h = db - dg;
    else if (g == max)
        h = third + dr - db;
    else
        h = twoThirds + dg - dr;
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    return h;
}

float HueToChannel(float p, float q, float t) {
    // A hue from 0 to 1 arrives shifted by at most a third, so a single turn either way brings t
    // back into range.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    float c;
    if (6 * t < 1)
        c = p + (q - p) * 6 * t;
    else if (2 * t < 1)
        c = q;
    else if (3 * t < 2)
        c = p + (q - p) * (HSL_TWO_THIRDS - t) * 6;
    else
        c = p;
    // The rounded two thirds can be slightly below t in the third branch, which puts c just under
    // p; with p at 0 that would be negative.
    return std::clamp(c, 0.0f, 1.0f);
}

}  // namespace

ColorRgba ColorUnpack(uint32_t packed) {
    return {static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>(packed >> 24) / 255.0f};
}

uint32_t ColorPack(const ColorRgba& c) {
    return PackByte(c.a) << 24 | PackByte(c.r) << 16 | PackByte(c.g) << 8 | PackByte(c.b);
}

void ColorRgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    *v = max;
    // A grey has no hue, and the divisions by d need it nonzero. For non-negative channels this
    // also catches black, where max is 0.
    if (d == 0) {
        *h = 0;
        *s = 0;
        return;
    }
    *s = d / max;
    *h = Hue(r, g, b, max, d, 1.0f / 3.0f, 2.0f / 3.0f);
}

void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    *l = (max + min) / 2;
    if (d == 0) {
        *h = 0;
        *s = 0;
        return;
    }
    *s = *l < 0.5f ? d / (max + min) : d / (2 - max - min);
    *h = Hue(r, g, b, max, d, HSL_THIRD, HSL_TWO_THIRDS);
}

void ColorHsvToRgb(float h, float s, float v, float* r, float* g, float* b) {
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    float sector = h * 6;
    // Hue 1 is the same red as hue 0. Left at 6, it would reach the default case and give magenta
    // at full saturation.
    if (sector >= 6)
        sector = 0;
    const float i = std::floor(sector);
    const float f = sector - i;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (static_cast<int>(i)) {
        case 0: *r = v, *g = t, *b = p; break;
        case 1: *r = q, *g = v, *b = p; break;
        case 2: *r = p, *g = v, *b = t; break;
        case 3: *r = p, *g = q, *b = v; break;
        case 4: *r = t, *g = p, *b = v; break;
        default: *r = v, *g = p, *b = q; break;
    }
}

void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b) {
    if (s == 0) {
        *r = *g = *b = l;
        return;
    }
    // q and p are the highest and lowest channel, centred on l: l = 0.6 and s = 0.5 give 0.8 and
    // 0.4.
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    *r = HueToChannel(p, q, h + HSL_THIRD);
    *g = HueToChannel(p, q, h);
    *b = HueToChannel(p, q, h - HSL_THIRD);
}

ColorHsva ColorPackedToHsva(uint32_t packed) {
    const ColorRgba c = ColorUnpack(packed);
    ColorHsva out{0, 0, 0, c.a};
    ColorRgbToHsv(c.r, c.g, c.b, &out.h, &out.s, &out.v);
    return out;
}

uint32_t ColorHsvaToPacked(const ColorHsva& hsva) {
    ColorRgba c{0, 0, 0, hsva.a};
    ColorHsvToRgb(hsva.h, hsva.s, hsva.v, &c.r, &c.g, &c.b);
    return ColorPack(c);
}

ColorHsla ColorPackedToHsla(uint32_t packed) {
    const ColorRgba c = ColorUnpack(packed);
    ColorHsla out{0, 0, 0, c.a};
    ColorRgbToHsl(c.r, c.g, c.b, &out.h, &out.s, &out.l);
    return out;
}

uint32_t ColorHslaToPacked(const ColorHsla& hsla) {
    ColorRgba c{0, 0, 0, hsla.a};
    ColorHslToRgb(hsla.h, hsla.s, hsla.l, &c.r, &c.g, &c.b);
    return ColorPack(c);
}

// For channels 100, 60, 20 and factor 3 the result is 255, 153, 51; clamping each channel would
// give 255, 180, 60.
uint32_t ColorScaleValue(uint32_t packed, float factor) {
    ColorHsva hsva = ColorPackedToHsva(packed);
    // Clamping the value, not the channels, keeps the hue of a brightened colour.
    hsva.v = std::clamp(hsva.v * factor, 0.0f, 1.0f);
    return ColorHsvaToPacked(hsva);
}
