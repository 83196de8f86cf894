/*
 * Turns 8-byte half-blocks back into 16 ARGB texels. A palette half is read in two steps: its two
 * endpoints are widened into a palette, then each texel's index picks an entry. ImgDxtDecodeBlock
 * chooses the alpha reader, lays the alpha bytes over the colour texels and undoes the colour mode
 * last, because that step needs the final alpha. The encoders call the palette and alpha readers
 * too, so a change of rounding here also changes what they choose. No state is kept between calls.
 */
#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"

namespace {

// Per 8-bit channel, (a * wa + b * wb + round) / div over the three colour
// bytes; the divisions by 3 and 2 are multiplies, exact over the range.
uint32_t MixColor(uint32_t a, uint32_t b, unsigned wa, unsigned wb, unsigned round, unsigned div) {
    // The top byte stays 0, so a caller that wants an opaque entry has to OR in the alpha itself.
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const uint32_t v = ((a >> shift) & 0xff) * wa + ((b >> shift) & 0xff) * wb + round;
        out |= (div == 3 ? (v * 21846) >> 16 : v >> 1) << shift;
    }
    return out;
}

void DecodeColorHalf(uint32_t* texels, const uint8_t* half, bool dxt1) {
    uint32_t palette[4];
    ImgDxtDecodeColorPalette(palette, ImgDxtLoad16(half), ImgDxtLoad16(half + 2), dxt1);
    const uint32_t indices = ImgDxtLoad32(half + 4);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

// Whether every 3-bit index of the half equals (all) or differs from (none) the index.
bool AllIndices(const uint8_t* half, unsigned index) {
    const uint64_t bits = ImgDxtLoadAlphaBits(half);
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        if (((bits >> (3 * i)) & 7) != index)
            return false;
    }
    return true;
}

bool NoIndex(const uint8_t* half, unsigned index) {
    const uint64_t bits = ImgDxtLoadAlphaBits(half);
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        if (((bits >> (3 * i)) & 7) == index)
            return false;
    }
    return true;
}

}  // namespace

bool ImgDxtAlphaHalfIsFull(const uint8_t* half) {
    const unsigned a0 = half[0], a1 = half[1];
    // Equal endpoints select the six-value palette, so with both at 255 the entries 0 to 5 and 7
    // are 255 and only index 6, the constant 0, spoils the block.
    return (a0 == 255 && AllIndices(half, 0)) || (a0 <= a1 && AllIndices(half, 7)) ||
           (a0 == 255 && a1 == 255 && NoIndex(half, 6));
}

bool ImgDxtAlphaHalfIsZero(const uint8_t* half) {
    const unsigned a0 = half[0], a1 = half[1];
    // Index 1 is alpha 1 in both palette forms, so that test needs no look at the order; index 6
    // is the constant 0 only when alpha 0 <= alpha 1.
    return (a0 == 0 && AllIndices(half, 0)) || (a1 == 0 && AllIndices(half, 1)) ||
           (a0 <= a1 && AllIndices(half, 6)) || (a0 == 0 && a1 == 0 && NoIndex(half, 7));
}

void ImgDxtDecodeColorPalette(uint32_t* palette, uint16_t color0, uint16_t color1, bool dxt1) {
    const uint32_t c0 = ImgDxtExpand565(color0);
    const uint32_t c1 = ImgDxtExpand565(color1);
    palette[0] = c0;
    palette[1] = c1;
    // The raw 565 words are compared, and equal ones take the three-colour branch. White over
    // black gives 255, 0, (2 * 255 + 1) / 3 = 170 and (255 + 1) / 3 = 85.
    if (color0 > color1) {
        palette[2] = 0xff000000u | MixColor(c0, c1, 2, 1, 1, 3);
        palette[3] = 0xff000000u | MixColor(c0, c1, 1, 2, 1, 3);
    } else {
        const uint32_t mean = MixColor(c0, c1, 1, 1, 1, 2);
        palette[2] = 0xff000000u | mean;
        // DXT1's fourth entry is transparent black; a colour half beside an
        // alpha half repeats the mean there.
        palette[3] = dxt1 ? 0 : mean;
    }
}

void ImgDxtDecodeAlphaPalette(uint8_t* palette, uint8_t a0, uint8_t a1) {
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1) {
        // With 255 and 0, entry 2 is (6 * 255 + 3) / 7 = 219 and entry 7 is (255 + 3) / 7 = 36.
        for (unsigned i = 2; i < 8; ++i)
            palette[i] = static_cast<uint8_t>((((8 - i) * a0 + (i - 1) * a1 + 3) * 9363) >> 16);  // / 7
    } else {
        for (unsigned i = 2; i < 6; ++i)
            palette[i] = static_cast<uint8_t>((((6 - i) * a0 + (i - 1) * a1 + 2) * 13108) >> 16);  // / 5
        palette[6] = 0;
        palette[7] = 255;
    }
}

void ImgDxtDecodeAlphaValues(uint8_t* alphas, const void* halfBlock) {
    const auto* half = static_cast<const uint8_t*>(halfBlock);
    uint8_t palette[8];
    ImgDxtDecodeAlphaPalette(palette, half[0], half[1]);
    const uint64_t bits = ImgDxtLoadAlphaBits(half);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        alphas[i] = palette[(bits >> (3 * i)) & 7];
}

void ImgDxtDecodeExplicitAlphaValues(uint8_t* alphas, const void* halfBlock) {
    const auto* half = static_cast<const uint8_t*>(halfBlock);
    // Multiplying by 0x11 repeats the nibble, so 0xf becomes 255 and 8 becomes 136.
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        alphas[i] = static_cast<uint8_t>(((half[i >> 1] >> ((i & 1) * 4)) & 0xf) * 0x11);
}

uint32_t ImgColorUnpremultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (!a)
        return argb;
    uint32_t out = argb & 0xff000000u;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        // Half the alpha is added to round the division: channel 100 at alpha 128 gives 25564 /
        // 128 = 199. A channel above its alpha would pass 255, hence the cap.
        const uint32_t c = ((argb >> shift) & 0xff) * 255 + a / 2;
        const uint32_t v = c / a;
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

void ImgDxtDecodeBlock(uint32_t* texels, const void* blockIn, unsigned alphaEnc, unsigned colorMode) {
    const auto* block = static_cast<const uint8_t*>(blockIn);
    uint8_t alphas[DXT_TEXELS];
    switch (alphaEnc) {
        case IMG_DXT_ALPHA_1BIT:
            DecodeColorHalf(texels, block, true);
            break;
        case IMG_DXT_ALPHA_EXPLICIT:
        case IMG_DXT_ALPHA_INTERP:
            if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
                ImgDxtDecodeExplicitAlphaValues(alphas, block);
            else
                ImgDxtDecodeAlphaValues(alphas, block);
            if (colorMode == IMG_DXT_COLOR_NONE) {
                for (unsigned i = 0; i < DXT_TEXELS; ++i)
                    texels[i] = static_cast<uint32_t>(alphas[i]) << 24;
                return;
            }
            // The order of the two colours still picks the palette form here; index 3 of the
            // three-colour form gives the mean, whose zero alpha is overwritten below.
            DecodeColorHalf(texels, block + DXT_HALF_BYTES, false);
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                texels[i] = (texels[i] & 0xffffff) | static_cast<uint32_t>(alphas[i]) << 24;
            break;
        // IMG_DXT_ALPHA_NONE ends here too, with the output left unwritten; a plain DXT1 block is
        // read as IMG_DXT_ALPHA_1BIT.
        default:
            ASSERT_NO_VALID_CASE(alphaEnc);
            return;
    }
    if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED) {
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = ImgColorUnpremultiply(texels[i]);
    } else if (colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
        for (unsigned i = 0; i < DXT_TEXELS; ++i) {
            // The alpha byte holds the brightness, so it is multiplied back into the colour and
            // the texel becomes opaque: channel 128 at brightness 100 gives 12928 / 255 = 50.
            const uint32_t l = texels[i] >> 24;
            uint32_t out = 0xff000000u;
            for (unsigned shift = 0; shift < 24; shift += 8)
                out |= ((((texels[i] >> shift) & 0xff) * l + 128) / 255) << shift;
            texels[i] = out;
        }
    }
}
