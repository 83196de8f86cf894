// The alpha half encoders and the block encoder that combines the halves.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"

namespace {

// Both tables turn a position counted upwards from the smallest alpha into the format's index.
// Here alpha 0 is the maximum, so position 7 is index 0 and position 6 is index 2.
constexpr uint8_t EIGHT_VALUE_INDEX[8] = {1, 7, 6, 5, 4, 3, 2, 0};
// Here alpha 0 is the minimum, so position 0 is index 0 and position 5 is index 1.
constexpr uint8_t SIX_VALUE_INDEX[6] = {0, 2, 3, 4, 5, 1};

void StoreAlphaHalf(uint8_t* half, unsigned a0, unsigned a1, const unsigned* indices) {
    half[0] = static_cast<uint8_t>(a0);
    half[1] = static_cast<uint8_t>(a1);
    uint64_t bits = 0;
    // Packing from the last texel down leaves texel 0 in the lowest three bits.
    for (unsigned i = DXT_TEXELS; i-- > 0;)
        bits = bits << 3 | indices[i];
    for (unsigned b = 0; b < 6; ++b)
        half[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
}

unsigned MaxRgb(uint32_t argb) {
    const unsigned r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    const unsigned m = r > g ? r : g;
    return m > b ? m : b;
}

uint32_t ScaleColor(uint32_t argb, unsigned alpha, bool premultiply) {
    uint32_t out = argb & 0xff000000u;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const unsigned c = (argb >> shift) & 0xff;
        unsigned v;
        if (premultiply) {
            v = (c * alpha + 128) / 255;
        } else {
            // A zero divisor means a black texel or an alpha that decodes to 0; the colour then
            // becomes 0.
            v = alpha ? (c * 255 + alpha / 2) / alpha : 0;
            v = v > 255 ? 255 : v;
        }
        out |= v << shift;
    }
    return out;
}

}  // namespace

void ImgDxtEncodeAlphaValues(void* halfOut, const uint8_t* alphas) {
    auto* half = static_cast<uint8_t*>(halfOut);
    unsigned innerMin = 255, innerMax = 0, fullMin = 255, fullMax = 0;
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const unsigned a = alphas[i];
        // The inner range leaves out 0 and 255, because the six-value palette holds both as
        // constants and its endpoints need not reach them.
        if (a && a < innerMin)
            innerMin = a;
        if (a < 255 && a > innerMax)
            innerMax = a;
        fullMin = a < fullMin ? a : fullMin;
        fullMax = a > fullMax ? a : fullMax;
    }
    unsigned indices[DXT_TEXELS];
    // Takes the palette with the finer step: inner range / 5 against full range / 7. Alphas of 0
    // and 100 to 200 give 5 * 200 > 7 * 100, so six values win. The first test catches blocks with
    // at most one distinct inner value and keeps the unsigned difference from wrapping.
    const bool sixValue =
        innerMax <= innerMin || 5 * (fullMax - fullMin) > 7 * (innerMax - innerMin);
    if (!sixValue) {
        const unsigned range = fullMax - fullMin;
        for (unsigned i = 0; i < DXT_TEXELS; ++i) {
            // Adding range / 14, half a step, rounds to the nearest position. For 10 to 80, alpha
            // 14 gives 63 / 70 = 0 and alpha 15 gives 70 / 70 = 1. The range is above 0, since the
            // inner maximum exceeds the inner minimum here.
            const unsigned position = (alphas[i] + range / 14 - fullMin) * 7 / range;
            ASSERT(position < sizeof EIGHT_VALUE_INDEX);
            indices[i] = EIGHT_VALUE_INDEX[position];
        }
        StoreAlphaHalf(half, fullMax, fullMin, indices);
        return;
    }
    // The endpoints must differ with alpha 0 the lower, to select six values and keep d above 0. A
    // lone inner value of 100 gives 100 and 101; a block of only 0 and 255 gives 254 and 255.
    const unsigned a0 = innerMin < 254 ? innerMin : 254;
    unsigned a1;
    if (innerMax > a0 + 1)
        a1 = innerMax;
    else
        a1 = innerMin >= 254 ? 255 : innerMin + 1;
    const unsigned d = a1 - a0;
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const unsigned a = alphas[i];
        if (a == 0) {
            indices[i] = 6;
        } else if (a == 255) {
            indices[i] = 7;
        } else {
            // Rounded to the nearest fifth: between 100 and 200, alpha 129 gives 195 / 100 = 1,
            // which is index 2 and decodes to 120.
            const unsigned index = (a + d / 10 - a0) * 5 / d;
            ASSERT(index <= 5);
            indices[i] = SIX_VALUE_INDEX[index];
        }
    }
    StoreAlphaHalf(half, a0, a1, indices);
}

void ImgDxtEncodeAlphaBlock(void* halfOut, const uint32_t* texels) {
    uint8_t alphas[DXT_TEXELS];
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        alphas[i] = static_cast<uint8_t>(texels[i] >> 24);
    ImgDxtEncodeAlphaValues(halfOut, alphas);
}

void ImgDxtEncodeExplicitAlpha(void* halfOut, const uint32_t* texels) {
    auto* half = static_cast<uint8_t*>(halfOut);
    for (unsigned i = 0; i < DXT_HALF_BYTES; ++i) {
        const unsigned lo = ((texels[2 * i] >> 24) * 15 + 128) / 255;
        const unsigned hi = ((texels[2 * i + 1] >> 24) * 15 + 128) / 255;
        half[i] = static_cast<uint8_t>(lo | hi << 4);
    }
}

void ImgDxtSetSolidAlphaBlock(void* halfOut, unsigned alpha) {
    ASSERT(alpha <= 0xff);
    auto* half = static_cast<uint8_t*>(halfOut);
    // Index 0 reads alpha 0 in either palette form, so zeroed index bytes suffice.
    half[0] = half[1] = static_cast<uint8_t>(alpha);
    for (unsigned i = 2; i < DXT_HALF_BYTES; ++i)
        half[i] = 0;
}

unsigned ImgDxtEncodeBlock(void* blockOut, const uint32_t* texelsIn, unsigned alphaEnc, unsigned colorMode) {
    auto* block = static_cast<uint8_t*>(blockOut);
    if (alphaEnc > IMG_DXT_ALPHA_INTERP) {
        ASSERT_NO_VALID_CASE(alphaEnc);
        return 0;
    }
    uint32_t texels[DXT_TEXELS];
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        texels[i] = texelsIn[i];
        // The brightness replaces the texel's own alpha, so the alpha half below stores max(R, G,
        // B).
        if (colorMode == IMG_DXT_COLOR_BRIGHTNESS)
            texels[i] = (texels[i] & 0xffffff) | MaxRgb(texels[i]) << 24;
    }
    uint8_t* colorHalf = block;
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT || alphaEnc == IMG_DXT_ALPHA_INTERP) {
        if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
            ImgDxtEncodeExplicitAlpha(block, texels);
        else
            ImgDxtEncodeAlphaBlock(block, texels);
        if (colorMode == IMG_DXT_COLOR_NONE)
            return 2;
        colorHalf = block + DXT_HALF_BYTES;
        if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED || colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
            // The colour is scaled by the alpha the half will decode to.
            uint8_t decoded[DXT_TEXELS];
            // Alpha 128 becomes nibble 8 in an explicit half and decodes to 136; scaling by 136
            // lets the decoder's inverse step use the same number.
            if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
                ImgDxtDecodeExplicitAlphaValues(decoded, block);
            else
                ImgDxtDecodeAlphaValues(decoded, block);
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                texels[i] = (texels[i] & 0xffffff) | static_cast<uint32_t>(decoded[i]) << 24;
        }
    }
    if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED || colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = ScaleColor(texels[i], texels[i] >> 24, colorMode == IMG_DXT_COLOR_PREMULTIPLIED);
    }
    // Only one-bit alpha drops texels from the colour fit; a threshold of 0 keeps all 16 and so
    // the four-colour form.
    ImgDxtEncodeColorBlock(colorHalf, texels, alphaEnc == IMG_DXT_ALPHA_1BIT ? 128 : 0);
    return colorHalf == block ? 2 : 4;
}
