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

uint32_t MathPackNormal11_11_10(const Coord3f& v) {
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(v.x * 1023.0f)) & 0x7FF;
    const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(v.y * 1023.0f)) & 0x7FF;
    const uint32_t z = static_cast<uint32_t>(static_cast<int32_t>(v.z * 511.0f)) & 0x3FF;
    return x | y << 11 | z << 22;
}

Coord3f MathUnpackNormal11_11_10(uint32_t packed) {
    return {static_cast<float>(packed & 0x7FF) / 1023.0f, static_cast<float>((packed >> 11) & 0x7FF) / 1023.0f,
            static_cast<float>(packed >> 22) / 511.0f};
}

float MathHalfToFloat(uint16_t half) {
    const unsigned exponent = (half >> 10) & 0x1f;
    const unsigned mantissa = half & 0x3ff;
    // Exponent 0 holds the subnormals m * 2^-24; every other exponent, 31
    // included, is (1024 + m) * 2^(e - 25).
    const float magnitude = exponent ? std::ldexp(static_cast<float>(1024 + mantissa), static_cast<int>(exponent) - 25)
                                     : std::ldexp(static_cast<float>(mantissa), -24);
    return (half & 0x8000) ? -magnitude : magnitude;
}
