// Uncompressed conversions to and from ARGB 8888, the hub of every pair.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"

using namespace ImgPix;

namespace {

// Each routine walks dims pixel by pixel and steps rows by the two pitches, so nothing is read
// past a row's last pixel. In the template a Src trait's Read yields an ARGB 8888 value and a Dst
// trait's Write stores it, which lets one body serve every trait pair in the table. Float sources
// have their own routines: half floats are clamped to 0..1, while 32-bit floats take one pass to
// find the image's range and a second to scale by it. s_conversions ties format pairs to these
// routines and is handed out by the function at the end.
template <class Src, class Dst>
void BltConvert(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        // Widening y to size_t first keeps the row offset from wrapping at 32 bits on 64-bit
        // targets.
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x, d += Dst::BYTES, s += Src::BYTES)
            Dst::Write(d, Src::Read(s));
    }
}

// ARGB 8888 into RGB 565 two pixels per step: the hot path of texture uploads.
template <>
void BltConvert<Argb8888, Rgb565>(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch,
                                  Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint32_t v = Load32(s + 4 * x);
            // One table holds several conversions, and the IMG_PREC constant picks the section
            // that the channel byte indexes. Each result must fit its field, 5, 6 and 5 bits, or
            // it would spill into its neighbour: a red of 31 alone gives 0xf800. Alpha is dropped.
            Store16(d + 2 * x, static_cast<uint16_t>(g_imgPrecTable[IMG_PREC_DN_5_8 + R(v)] << 11 |
                                                     g_imgPrecTable[IMG_PREC_DN_6_8 + G(v)] << 5 |
                                                     g_imgPrecTable[IMG_PREC_DN_5_8 + B(v)]));
        }
    }
}

// Every pixel opaque black: the source is not read.
void BltR16fToArgb(uint8_t* dest, uint32_t destPitch, const uint8_t*, uint32_t, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        for (uint32_t x = 0; x < dims.x; ++x)
            Store32(d + 4 * x, 0xff000000u);
    }
}

uint32_t HalfToByte(uint16_t half) {
    const float f = MathHalfToFloat(half);
    // Written as a negated test so that NaN, which fails every comparison, also returns 255 and
    // never reaches the conversion to an integer.
    if (!(f <= 1.0f))
        return 255;
    if (f <= 0.0f)
        return 0;
    // Rounds down, so 0.5 gives 127 (from 127.5), and only 1.0 or more reaches 255; the largest
    // half below 1 gives 254.
    return MathFloorToUnsigned(f * 255.0f);
}

void BltArgb16fToArgb(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // Eight bytes a pixel, that is four half floats: a row of 3 pixels must have a pitch of 24.
    ASSERT(sourcePitch == dims.x * 2 * sizeof(float));
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x, s += 8) {
            // The halves lie in memory as red, green, blue, alpha, while Argb takes alpha first,
            // hence the offset 6 ahead of 0, 2 and 4.
            Store32(d + 4 * x, Argb(HalfToByte(Load16(s + 6)), HalfToByte(Load16(s)), HalfToByte(Load16(s + 2)),
                                    HalfToByte(Load16(s + 4))));
        }
    }
}

float LoadFloat(const uint8_t* p) {
    float f;
    // Copying the bytes avoids the alignment and aliasing rules that a cast to a float pointer
    // would have to meet.
    std::memcpy(&f, p, 4);
    return f;
}

// The range of the finite values of one packed float array; min > max when
// there are none.
void FloatRange(const uint8_t* source, size_t count, double* lo, double* hi) {
    *lo = INFINITY;
    *hi = -INFINITY;
    // Runs over count floats with no notion of rows or pitch, which is why both callers assert
    // tightly packed rows.
    for (size_t i = 0; i < count; ++i) {
        const double v = LoadFloat(source + 4 * i);
        if (!std::isfinite(v))
            continue;
        *lo = v < *lo ? v : *lo;
        *hi = v > *hi ? v : *hi;
    }
}

// The darkest finite value black, the brightest white; NaN and -inf are
// black, +inf white. Scaled in double and clamped, so no value of the file
// can leave the byte range.
uint32_t RangeByte(float v, double lo, double scale) {
    // Non-finite values must leave before the arithmetic. When an image has no finite value lo is
    // still infinite, but then every value returns here or just below and lo is not used.
    if (std::isnan(v) || v == -INFINITY)
        return 0;
    if (v == INFINITY)
        return 255;
    // With a range of -1 to 3 the scale is 63.75, so a value of 1 gives 2 * 63.75 = 127.5 and
    // becomes 127, while 3 gives 255.
    const double scaled = std::floor((static_cast<double>(v) - lo) * scale);
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : static_cast<uint32_t>(scaled);
}

// A scale of 0 covers both a constant image, whose values all become 0, and an empty range where
// lo exceeds hi; dividing would fail for the first.
double RangeScale(double lo, double hi) { return hi > lo ? 255.0 / (hi - lo) : 0.0; }

void BltR32fToArgb(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // Padding at the row ends would be taken for values by FloatRange and would shift its end
    // short of the last rows.
    ASSERT(sourcePitch == dims.x * sizeof(float));
    double lo, hi;
    // The range belongs to this call's pixels alone, so the same value can turn into another grey
    // when an image is converted in pieces.
    FloatRange(source, size_t{dims.x} * dims.y, &lo, &hi);
    const double scale = RangeScale(lo, hi);
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint32_t v = RangeByte(LoadFloat(s + 4 * x), lo, scale);
            Store32(d + 4 * x, Argb(255, v, v, v));
        }
    }
}

void BltRg32fToArgb(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    ASSERT(sourcePitch == dims.x * 2 * sizeof(float));
    double lo, hi;
    // Both channels share one range and keep their relative size: with red within 0..1 and green
    // filling 0..10, a red of 1 becomes 25, not 255.
    FloatRange(source, size_t{dims.x} * dims.y * 2, &lo, &hi);
    const double scale = RangeScale(lo, hi);
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint32_t r = RangeByte(LoadFloat(s + 8 * x), lo, scale);
            const uint32_t g = RangeByte(LoadFloat(s + 8 * x + 4), lo, scale);
            Store32(d + 4 * x, Argb(255, r, g, 0));
        }
    }
}

#define TO_ARGB(source, traits) {GR_FORMAT_ARGB_8888, GR_FORMAT_##source, 0, BltConvert<traits, Argb8888>}
#define FROM_ARGB(dest, traits) {GR_FORMAT_##dest, GR_FORMAT_ARGB_8888, 0, BltConvert<Argb8888, traits>}

// Flags are 0 throughout, as these are plain conversions. The last two entries go straight to a
// 16-bit format, though each pixel still passes through an ARGB 8888 value.
constexpr ImgBltRoutine s_conversions[] = {
    {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_16161616F, 0, BltArgb16fToArgb},
    TO_ARGB(ARGB_2101010, Argb2101010),
    TO_ARGB(XRGB_8888, Xrgb8888),
    TO_ARGB(ARGB_4444, Argb4444),
    TO_ARGB(ARGB_1555, Argb1555),
    TO_ARGB(RGB_888, Rgb888),
    TO_ARGB(RGB_565, Rgb565),
    TO_ARGB(RGB_555, Rgb555),
    {GR_FORMAT_ARGB_8888, GR_FORMAT_RG_3232F, 0, BltRg32fToArgb},
    {GR_FORMAT_ARGB_8888, GR_FORMAT_R_16F, 0, BltR16fToArgb},
    {GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, 0, BltR32fToArgb},
    TO_ARGB(AL_88, Al88),
    TO_ARGB(AL_44, Al44),
    TO_ARGB(AL_8, Al8),
    TO_ARGB(L_8, L8),
    TO_ARGB(A_8, A8),
    TO_ARGB(VU_88, Vu88),
    FROM_ARGB(XRGB_8888, Xrgb8888),
    FROM_ARGB(ARGB_4444, Argb4444),
    FROM_ARGB(ARGB_1555, Argb1555),
    FROM_ARGB(RGB_888, Rgb888),
    FROM_ARGB(RGB_565, Rgb565),
    FROM_ARGB(RGB_555, Rgb555),
    FROM_ARGB(R_32F, R32f),
    FROM_ARGB(AL_88, Al88),
    FROM_ARGB(AL_44, Al44),
    FROM_ARGB(AL_8, Al8),
    FROM_ARGB(L_8, L8),
    FROM_ARGB(A_8, A8),
    FROM_ARGB(VU_88, Vu88),
    {GR_FORMAT_ARGB_4444, GR_FORMAT_A_8, 0, BltConvert<A8, Argb4444>},
    {GR_FORMAT_RGB_565, GR_FORMAT_L_8, 0, BltConvert<L8, Rgb565>},
};

#undef TO_ARGB
#undef FROM_ARGB

}  // namespace

ImgBltTable ImgBltGetConvertRoutines() { return {s_conversions, sizeof s_conversions / sizeof s_conversions[0]}; }
