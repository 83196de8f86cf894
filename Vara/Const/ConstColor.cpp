// Colour ids and colour shifts.

#include "Vara/Const/ConstColor.h"

#include <cmath>
#include <numbers>

#include "Core/Basics/Assert.h"

namespace {

// Supplies fixed colours by id and converts colour shifts between floats and bytes.
// ConstColorShiftPack squeezes five floats into a byte each; ConstColorShiftToRgb reads the hue,
// saturation and lightness bytes back as an HSL colour and leaves brightness and contrast aside.
constexpr ConstColor4 COLORS[] = {
    {{0, 0, 0, 0}},         {{255, 0, 0, 255}},   {{0, 0, 255, 255}},   {{0, 255, 255, 255}},
    {{255, 255, 0, 255}},   {{255, 0, 255, 255}}, {{0, 255, 0, 255}},   {{96, 96, 96, 255}},
};
// Has to follow the size of COLORS, as higher ids are clamped to it.
constexpr unsigned LAST_COLOR = 7;

uint8_t ToByte(float value) {
    const float rounded = std::nearbyint(value);
    if (rounded > 254.0f)
        return 255;
    // The negated test also sends NaN to 0, which the cast could not convert.
    if (!(rounded > 0.0f))
        return 0;
    return static_cast<uint8_t>(rounded);
}

float HueToChannel(float p, float q, float t) {
    // Callers pass a hue shifted by a third of a turn, so one step brings it back into 0 to 1.
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

}  // namespace

ConstColor4 ConstColorGet(unsigned colorId) {
    ASSERTMSG(colorId, "colorId");
    return COLORS[colorId > LAST_COLOR ? LAST_COLOR : colorId];
}

ConstColorShift ConstColorShiftPack(float brightness, float contrast, float hue, float saturation, float lightness) {
    constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
    float h = std::fmod(hue, TWO_PI);
    // fmod keeps the sign: a hue of -pi/2 becomes 3pi/2 and packs as 192.
    if (h < 0.0f)
        h += TWO_PI;
    return ConstColorShift{ToByte(brightness * 255.0f + 128.0f), ToByte(contrast * 64.0f),
                           ToByte(h * 256.0f / TWO_PI), ToByte(saturation * 64.0f), ToByte(lightness * 128.0f)};
}

void ConstColorShiftToRgb(const ConstColorShift& shift, uint8_t bgr[4]) {
    const float h = shift.hue / 255.0f;
    const float s = std::fmin(shift.saturation / 64.0f, 1.0f);
    // Maps the byte to 0.25 to 0.75, so neither end reaches black or white.
    const float l = shift.lightness / 510.0f + 0.25f;
    float rgb[3];
    if (s == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = l;
    } else {
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        rgb[0] = HueToChannel(p, q, h + 1.0f / 3.0f);
        rgb[1] = HueToChannel(p, q, h);
        rgb[2] = HueToChannel(p, q, h - 1.0f / 3.0f);
    }
    for (unsigned c = 0; c < 3; ++c) {
        const float value = std::nearbyint(rgb[c] * 255.0f);
        // Reverses the order to blue, green, red; bgr[3] is not written.
        bgr[2 - c] = static_cast<uint8_t>(value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value);
    }
}
