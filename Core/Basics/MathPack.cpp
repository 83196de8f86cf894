#include "Core/Basics/MathCommon.h"

#include <cmath>
#include <cstring>

uint32_t MathPackNormal888(const Coord3f& v) {
    auto pack = [](float c) {
        const float biased = c * 0.49999952f + 1.5f;  // in [1, 2): the byte is the top of the mantissa
        uint32_t bits;
        std::memcpy(&bits, &biased, sizeof bits);
        return (bits >> 15) & 0xFF;
    };
    return pack(v.x) << 16 | pack(v.y) << 8 | pack(v.z);
}

Coord3f MathUnpackNormal888(uint32_t packed) {
    return {static_cast<float>((packed >> 16) & 0xFF) * 0.00784313f - 1.0f,
            static_cast<float>((packed >> 8) & 0xFF) * 0.00784313f - 1.0f,
            static_cast<float>(packed & 0xFF) * 0.00784313f - 1.0f};
}

namespace {

// A field of width bits at shift, sign-extended.
int32_t SignedField(uint32_t packed, unsigned shift, unsigned width) {
    return static_cast<int32_t>(packed << (32 - shift - width)) >> (32 - width);
}

// fmax and fmin drop a NaN operand, so a NaN component clamps to −1.
float ClampUnit(float c) { return std::fmin(std::fmax(c, -1.0f), 1.0f); }

uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The magnitude of a half's exponent and mantissa fields, exponent 31 as an
// ordinary exponent.
float HalfMagnitude(unsigned exponent, unsigned mantissa) {
    // Exponent 0 holds the subnormals m * 2^-24; every other exponent is
    // (1024 + m) * 2^(e - 25).
    return exponent ? std::ldexp(static_cast<float>(1024 + mantissa), static_cast<int>(exponent) - 25)
                    : std::ldexp(static_cast<float>(mantissa), -24);
}

}  // namespace

uint32_t MathPackNormal11_11_10(const Coord3f& v) {
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(ClampUnit(v.x) * 1023.0f)) & 0x7FF;
    const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(ClampUnit(v.y) * 1023.0f)) & 0x7FF;
    const uint32_t z = static_cast<uint32_t>(static_cast<int32_t>(ClampUnit(v.z) * 511.0f)) & 0x3FF;
    return x | y << 11 | z << 22;
}

Coord3f MathUnpackNormal11_11_10(uint32_t packed) {
    return {static_cast<float>(SignedField(packed, 0, 11)) / 1023.0f,
            static_cast<float>(SignedField(packed, 11, 11)) / 1023.0f,
            static_cast<float>(SignedField(packed, 22, 10)) / 511.0f};
}

float MathHalfToFloat(uint16_t half) {
    const float magnitude = HalfMagnitude((half >> 10) & 0x1f, half & 0x3ff);
    return (half & 0x8000) ? -magnitude : magnitude;
}

uint16_t MathFloatToHalf(float value) {
    const uint32_t bits = BitsOf(value);
    const uint32_t sign = (bits >> 16) & 0x8000;
    uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude > 0x47FFEFFF)
        return static_cast<uint16_t>(sign | 0x7FFF);
    if (magnitude > 0x387FFFFF) {
        magnitude -= 0x38000000;  // exponent bias 127 to 15
    } else {
        const uint32_t shift = 113 - (magnitude >> 23);
        const uint32_t mantissa = (magnitude & 0x7FFFFF) | 0x800000;
        magnitude = shift < 32 ? mantissa >> shift : 0;
    }
    return static_cast<uint16_t>(sign | ((magnitude + 0xFFF + ((magnitude >> 13) & 1)) >> 13));
}

Coord3f Coord3fFromHalves(const void* halves) {
    uint16_t h[3];
    std::memcpy(h, halves, sizeof h);
    return {MathHalfToFloat(h[0]), MathHalfToFloat(h[1]), MathHalfToFloat(h[2])};
}

void Coord3fToHalves(void* halves, const Coord3f& v) {
    const uint16_t h[3] = {MathFloatToHalf(v.x), MathFloatToHalf(v.y), MathFloatToHalf(v.z)};
    std::memcpy(halves, h, sizeof h);
}

float MathHalfIeeeToFloat(uint16_t half) {
    const unsigned exponent = (half >> 10) & 0x1f;
    const unsigned mantissa = half & 0x3ff;
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    if (exponent == 31)
        return FloatOf(sign | 0x7F800000 | mantissa << 13);
    return FloatOf(sign | BitsOf(HalfMagnitude(exponent, mantissa)));
}

uint16_t MathFloatToHalfIeee(float value) {
    const uint32_t bits = BitsOf(value);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude > 0x7F800000) {
        const uint32_t mantissa = (magnitude >> 13) & 0x3FF;
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa ? mantissa : 0x200));
    }
    // 65520 lies halfway between 65504 (an odd mantissa) and 65536: it and
    // everything above rounds to infinity.
    if (magnitude >= 0x477FF000)
        return static_cast<uint16_t>(sign | 0x7C00);
    if (magnitude >= 0x38800000) {
        const uint32_t rebiased = magnitude - 0x38000000;
        return static_cast<uint16_t>(sign | ((rebiased + 0xFFF + ((rebiased >> 13) & 1)) >> 13));
    }
    // Subnormal: the value in units of 2^-24 is exact in a float, and
    // nearbyint rounds it to nearest even (1024 is the smallest normal).
    const float units = std::nearbyint(FloatOf(magnitude) * 16777216.0f);
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(units));
}
