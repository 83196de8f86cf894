#pragma once
// Float rounding and bit scans.
//
// The bounded rounding functions round to nearest (ties to even) by adding a
// magic float and reading the low mantissa bits: one float addition and an
// integer mask, no call into the C library and no change of the rounding
// mode. Their ranges are asserted; an out-of-range value is still converted.

#include "Core/Basics/Assert.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace MathDetail {

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The low 22 mantissa bits of the sum with a magic float hold the rounded value.
constexpr uint32_t MATH_ROUND_BITS_MASK = 0x3FFFFF;
// The signed sum holds round(val) + 2^21, so that negative values fit the bits too.
constexpr int MATH_ROUND_SIGNED_BIAS = 0x200000;
// 1.75 × 2^23: the sum keeps round(val) + MATH_ROUND_SIGNED_BIAS in the bits.
constexpr float MATH_MAGIC_SIGNED = 14680064.0f;
// 1.5 × 2^23: the sum keeps round(val) in the bits.
constexpr float MATH_MAGIC_UNSIGNED = 12582912.0f;
// The largest magnitudes the bits hold: 2^21 - 1 either side of 0 signed,
// 2^22 - 1 unsigned.
constexpr float MATH_ROUND_SIGNED_MAX = 0x001FFFFF;
constexpr float MATH_ROUND_UNSIGNED_MAX = 0x003FFFFF;

inline int RoundSigned(float val) {
    return static_cast<int>(FloatBits(val + MATH_MAGIC_SIGNED) & MATH_ROUND_BITS_MASK) - MATH_ROUND_SIGNED_BIAS;
}

inline unsigned RoundUnsigned(float val) { return FloatBits(val + MATH_MAGIC_UNSIGNED) & MATH_ROUND_BITS_MASK; }

// The range checks keep the failing branch out of line, so that the hot
// path is two compares and one predictable branch.
[[gnu::cold, gnu::noinline]] void FailSigned(float val);
[[gnu::cold, gnu::noinline]] void FailUnsigned(float val);
[[gnu::cold, gnu::noinline]] void FailFloorUnsigned(float val);

inline void CheckSigned(float val) {
    if (__builtin_expect(!(val >= -MATH_ROUND_SIGNED_MAX && val <= MATH_ROUND_SIGNED_MAX), 0))
        FailSigned(val);
}

inline void CheckUnsigned(float val) {
    if (__builtin_expect(!(val >= -0.5f && val <= MATH_ROUND_UNSIGNED_MAX), 0))
        FailUnsigned(val);
}

inline void CheckFloorUnsigned(float val) {
    if (__builtin_expect(!(val >= 0 && val <= MATH_ROUND_UNSIGNED_MAX), 0))
        FailFloorUnsigned(val);
}

}  // namespace MathDetail

inline int MathRoundToInt(float val) {
    MathDetail::CheckSigned(val);
    return MathDetail::RoundSigned(val);
}

inline int MathCeilToInt(float val) {
    MathDetail::CheckSigned(val);
    const int n = MathDetail::RoundSigned(val);
    return n + (val > static_cast<float>(n));
}

inline int MathFloorToInt(float val) {
    MathDetail::CheckSigned(val);
    const int n = MathDetail::RoundSigned(val);
    return n - (val < static_cast<float>(n));
}

inline float MathRound(float val) { return static_cast<float>(MathRoundToInt(val)); }
inline float MathCeil(float val) { return static_cast<float>(MathCeilToInt(val)); }
inline float MathFloor(float val) { return static_cast<float>(MathFloorToInt(val)); }

inline unsigned MathRoundToUnsigned(float val) {
    MathDetail::CheckUnsigned(val);
    return MathDetail::RoundUnsigned(val);
}

inline unsigned MathCeilToUnsigned(float val) {
    MathDetail::CheckUnsigned(val);
    const unsigned n = MathDetail::RoundUnsigned(val);
    return n + (val > static_cast<float>(n));
}

inline unsigned MathFloorToUnsigned(float val) {
    MathDetail::CheckFloorUnsigned(val);
    const unsigned n = MathDetail::RoundUnsigned(val);
    return n - (val < static_cast<float>(n));
}

// Without a range limit, through the C library.
inline unsigned MathCeilToUnsignedLarge(float val) {
    ASSERT(val > -1);
    return static_cast<unsigned>(static_cast<int64_t>(std::ceil(val)));
}

inline unsigned MathFloorToUnsignedLarge(float val) {
    ASSERT(val >= 0);
    return static_cast<unsigned>(static_cast<int64_t>(std::floor(val)));
}

inline unsigned MathRoundToUnsignedLarge(float val) {
    ASSERT(val >= -0.5f);
    return static_cast<unsigned>(static_cast<int64_t>(val + 0.5f));
}

// The integer part of val + 0.5; meant for values that are not negative.
inline int MathRoundPositive(float val) { return static_cast<int>(val + 0.5f); }
inline float MathFloorFloat(float val) { return std::floor(val); }
inline float MathCeilFloat(float val) { return std::ceil(val); }
inline int MathFloorToIntLarge(float val) { return static_cast<int>(std::floor(val)); }
inline float MathRoundHalfUp(float val) { return std::floor(val + 0.5f); }

// Rounds half away from zero, as std::lround does, without the call into the
// C library and with one conversion to an integer. The added value is the
// float just below one half: a fraction under a half never carries the sum
// to the next integer, and a fraction of a half or more always does (the
// sum 1 - 2^-25 of 0.5 lies halfway and rounds to the even 1.0). Checked
// against std::lround for every float below 2^63. Meant for |val| < 2^63,
// as lround is.
inline long MathRoundHalfAwayToLong(float val) {
    return static_cast<long>(val + std::copysign(0.49999997f, val));
}

inline float MathSqrt(float val) { return std::sqrt(val); }

// Index of the lowest set bit; 32 for 0.
inline unsigned MathLowBitPos(uint32_t val) { return val ? static_cast<unsigned>(__builtin_ctz(val)) : 32; }

inline unsigned MathLowBitPos(uint64_t val) {
    ASSERT(val);
    const uint32_t low = static_cast<uint32_t>(val);
    return low ? MathLowBitPos(low) : 32 + MathLowBitPos(static_cast<uint32_t>(val >> 32));
}
