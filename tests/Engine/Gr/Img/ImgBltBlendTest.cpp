// Blending blits and channel writes, uncompressed and block-compressed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgBltBlendTest = ImgTest;

// One level blitted whole with flags; the destination is changed in place.
void Blend(uint32_t destFormat, std::vector<uint8_t>* dest, uint32_t sourceFormat, const std::vector<uint8_t>& source,
           Coord2u dims, uint32_t flags, unsigned* passes = nullptr) {
    uint8_t* d[1] = {dest->data()};
    const uint8_t* s[1] = {source.data()};
    ImgBltImage(d, destFormat, nullptr, s, sourceFormat, nullptr, dims, 1, flags, passes);
}

std::vector<uint8_t> Bytes(uint32_t value, unsigned count) {
    std::vector<uint8_t> out(count);
    std::memcpy(out.data(), &value, count);
    return out;
}

std::vector<uint8_t> Block(const uint32_t* texels, unsigned alphaEnc, unsigned colorMode) {
    std::vector<uint8_t> block(16, 0);
    const unsigned words = ImgDxtEncodeBlock(block.data(), texels, alphaEnc, colorMode);
    block.resize(words * 4);
    return block;
}

std::vector<uint32_t> Decode(const std::vector<uint8_t>& block, unsigned alphaEnc, unsigned colorMode) {
    std::vector<uint32_t> texels(16);
    ImgDxtDecodeBlock(texels.data(), block.data(), alphaEnc, colorMode);
    return texels;
}

int Channel(uint32_t v, unsigned shift) { return static_cast<int>((v >> shift) & 0xff); }

// The largest difference of the colour channels.
int ColorDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(Channel(a, shift) - Channel(b, shift));
        worst = d > worst ? d : worst;
    }
    return worst;
}

// A colour half whose every texel decodes to exactly this red (green and
// blue 0), from whichever palette entry reaches it.
std::vector<uint8_t> SolidRedHalf(unsigned red) {
    for (unsigned q0 = 0; q0 < 32; ++q0) {
        for (unsigned q1 = 0; q1 < 32; ++q1) {
            const uint16_t c0 = static_cast<uint16_t>(q0 << 11), c1 = static_cast<uint16_t>(q1 << 11);
            uint32_t palette[4];
            ImgDxtDecodeColorPalette(palette, c0, c1);
            for (unsigned index = 0; index < 3; ++index) {
                if (palette[index] != (0xff000000u | red << 16))
                    continue;
                std::vector<uint8_t> half(8);
                BytesStoreLe16(half.data(), c0);
                BytesStoreLe16(half.data() + 2, c1);
                BytesStoreLe32(half.data() + 4, index * 0x55555555u);
                return half;
            }
        }
    }
    ADD_FAILURE() << "no colour half for red " << red;
    return std::vector<uint8_t>(8);
}

std::vector<uint8_t> SolidAlphaHalf(unsigned alpha) {
    std::vector<uint8_t> half(8, 0);
    half[0] = half[1] = static_cast<uint8_t>(alpha);
    return half;
}

std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST_F(ImgBltBlendTest, UncompressedBlendCases) {
    struct Case {
        uint32_t dest, source, destValue, sourceValue, want;
    };
    const Case cases[] = {
        // Source alpha 0 and 255.
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, 0x40102030, 0x00ffffff, 0x40102030},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, 0x40102030, 0xff112233, 0xff112233},
        // Alpha 128 is step 8: grey 200 over black gives 200 - 93 = 107.
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, 0xff000000, 0x80c8c8c8, 0xff6b6b6b},
        // Alpha 8 is step 0: no colour change, yet the alpha rises to 8.
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, 0x00102030, 0x08ffffff, 0x08102030},
        // XRGB sources blend by their top byte.
        {GR_FORMAT_XRGB_8888, GR_FORMAT_XRGB_8888, 0xff000000, 0x80c8c8c8, 0xff6b6b6b},
        {GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_8888, 0x00000000, 0x80c8c8c8, 0x806b6b6b},
        // Narrow formats: the result reduced by the write rules (107 is 13 in
        // 5 bits and 27 in 6).
        {GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, 0x0000, 0x80c8c8c8, 13u << 11 | 27u << 5 | 13u},
        {GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888, 0x000000, 0x80c8c8c8, 0x6b6b6b},
        {GR_FORMAT_L_8, GR_FORMAT_ARGB_8888, 0x00, 0x80c8c8c8, 0x6b},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0xf000, 0x80c8c8c8, 0xf666},
        // One-bit alpha: each pixel is the source's or stays.
        {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_1555, 0x0123, 0x7fff, 0x0123},
        {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_1555, 0x0123, 0x8421, 0x8421},
        // A 8 keeps the larger alpha only.
        {GR_FORMAT_A_8, GR_FORMAT_ARGB_8888, 0x40, 0x80123456, 0x80},
        {GR_FORMAT_A_8, GR_FORMAT_A_8, 0x40, 0x10, 0x40},
        // AL 8 (one value for luminance and alpha): 200 at step 12 over 0.
        {GR_FORMAT_AL_8, GR_FORMAT_AL_8, 0x00, 0xc8, 0xa0},
        {GR_FORMAT_AL_88, GR_FORMAT_ARGB_8888, 0xff00, 0x80c8c8c8, 0xff6b},
    };
    for (const Case& c : cases) {
        const unsigned destBytes = ImgFmtGetBitCount(c.dest) / 8, sourceBytes = ImgFmtGetBitCount(c.source) / 8;
        std::vector<uint8_t> dest = Bytes(c.destValue, destBytes);
        Blend(c.dest, &dest, c.source, Bytes(c.sourceValue, sourceBytes), {1, 1}, GR_BLT_BLEND);
        uint32_t got = 0;
        std::memcpy(&got, dest.data(), destBytes);
        EXPECT_EQ(got, c.want) << std::hex << c.dest << " <- " << c.source << " " << c.sourceValue;
    }
}

TEST_F(ImgBltBlendTest, APixelOverItselfComesBackForEveryAlpha) {
    uint32_t state = 3;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        const uint32_t pixel = alpha << 24 | (ImgTestRandom(&state) & 0xffffff);
        std::vector<uint8_t> dest = Bytes(pixel, 4);
        Blend(GR_FORMAT_ARGB_8888, &dest, GR_FORMAT_ARGB_8888, Bytes(pixel, 4), {1, 1}, GR_BLT_BLEND);
        EXPECT_EQ(BytesLoadLe32(dest.data()), pixel) << alpha;
    }
}

TEST_F(ImgBltBlendTest, PassesOfFlaggedBlits) {
    struct Case {
        uint32_t dest, source, flags;
        unsigned passes;
    };
    const Case cases[] = {
        {GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_ALPHA, 2},
        {GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, 1},
        {GR_FORMAT_RGB_565, GR_FORMAT_DXT5, GR_BLT_BLEND, 2},
        {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, GR_BLT_BLEND, 1},
    };
    for (const Case& c : cases) {
        const ImgBltRoutine *one, *two;
        ImgBltFindPasses(c.dest, c.source, c.flags, true, &one, &two);
        EXPECT_EQ(two ? 2u : 1u, c.passes) << c.dest << " <- " << c.source << " flags " << c.flags;
    }
}

// Source blocks recognised as wholly transparent or opaque.
TEST_F(ImgBltBlendTest, BlockShortcuts) {
    uint32_t state = 7, texels[16];
    for (uint32_t& t : texels)
        t = ImgTestRandom(&state);
    const std::vector<uint8_t> dest5 = Block(texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    const std::vector<uint8_t> clear5 = Concat(SolidAlphaHalf(0), SolidRedHalf(200));
    // Transparent: byte for byte unchanged, for every blend routine of DXT5.
    for (uint32_t flags : {1u, 3u, 5u}) {
        std::vector<uint8_t> dest = dest5;
        Blend(GR_FORMAT_DXT5, &dest, GR_FORMAT_DXT5, clear5, {4, 4}, flags);
        EXPECT_EQ(dest, dest5) << flags;
    }
    std::vector<uint8_t> dest = dest5;
    ImgBltGetDxt5KeepAlphaBlend(false)(dest.data(), 16, clear5.data(), 16, {4, 4});
    EXPECT_EQ(dest, dest5);

    // An opaque DXT3 with flags 1 replaces the whole block.
    std::vector<uint8_t> opaque3 = Concat(std::vector<uint8_t>(8, 0xff), SolidRedHalf(200));
    std::vector<uint8_t> dest3 = Block(texels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
    Blend(GR_FORMAT_DXT3, &dest3, GR_FORMAT_DXT3, opaque3, {4, 4}, GR_BLT_BLEND);
    EXPECT_EQ(dest3, opaque3);

    // With flags 3 over a destination of alpha 0: the source's colours, alpha 0.
    std::vector<uint8_t> zero3 = Concat(std::vector<uint8_t>(8, 0), SolidRedHalf(90));
    Blend(GR_FORMAT_DXT3, &zero3, GR_FORMAT_DXT3, opaque3, {4, 4}, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
    for (uint32_t t : Decode(zero3, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN))
        EXPECT_EQ(t, 200u << 16);
}

// A premultiplied destination keeps its colour premultiplied by its own alpha
// when an opaque block is laid over it without changing that alpha.
TEST_F(ImgBltBlendTest, OpaqueSourceOverPremultipliedDestinationKeepsItsColour) {
    uint32_t destTexels[16], sourceTexels[16];
    for (unsigned i = 0; i < 16; ++i) {
        destTexels[i] = 0x88202020;
        sourceTexels[i] = 0xff600000;
    }
    std::vector<uint8_t> dest = Block(destTexels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    const std::vector<uint8_t> source = Block(sourceTexels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    Blend(GR_FORMAT_DXT2, &dest, GR_FORMAT_DXT2, source, {4, 4}, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
    for (uint32_t t : Decode(dest, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED)) {
        EXPECT_EQ(t >> 24, 0x88u);
        EXPECT_LE(ColorDistance(t, 0x600000), 8) << std::hex << t;
    }
}

TEST_F(ImgBltBlendTest, ExactDxt5BlendBothWays) {
    struct Case {
        uint32_t alpha, source, dest, sse2, plain;
    };
    const Case cases[] = {
        {100, 200, 100, 139, 139},
        {1, 255, 50, 51, 50},
        {255, 17, 240, 17, 17},
        {0, 17, 240, 240, 240},
    };
    for (const Case& c : cases) {
        uint32_t dest[16], source[16], sse2[16], plain[16];
        for (unsigned i = 0; i < 16; ++i) {
            source[i] = c.alpha << 24 | c.source << 16;
            dest[i] = 0x7f000000u | c.dest << 16;
        }
        ImgBltBlendExact(sse2, dest, source, true);
        ImgBltBlendExact(plain, dest, source, false);
        EXPECT_EQ((sse2[5] >> 16) & 0xff, c.sse2) << c.alpha;
        EXPECT_EQ((plain[5] >> 16) & 0xff, c.plain) << c.alpha;
    }
    // Every alpha and value pair: the two agree within one step and the
    // SSE2 form equals its rounding formula.
    for (uint32_t a = 0; a < 256; a += 3) {
        for (uint32_t v = 0; v < 256; v += 5) {
            uint32_t dest[16], source[16], sse2[16], plain[16];
            for (unsigned i = 0; i < 16; ++i) {
                source[i] = a << 24 | v << (8 * (i % 3));
                dest[i] = (255 - v) << (8 * (i % 3));
            }
            ImgBltBlendExact(sse2, dest, source, true);
            ImgBltBlendExact(plain, dest, source, false);
            auto round = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
            const uint32_t want = std::min<uint32_t>(255, round((255 - v) * (255 - a)) + round(v * a));
            for (unsigned i = 0; i < 16; ++i) {
                const unsigned shift = 8 * (i % 3);
                ASSERT_EQ((sse2[i] >> shift) & 0xff, want) << a << " " << v;
                ASSERT_LE(std::abs(Channel(sse2[i], shift) - Channel(plain[i], shift)), 1);
            }
        }
    }
}

// The whole routine: colour blended and encoded again, the destination's
// alpha half kept byte for byte, by both registered forms.
TEST_F(ImgBltBlendTest, Dxt5KeepAlphaRoutinesKeepTheAlphaHalf) {
    const std::vector<uint8_t> source = Concat(SolidAlphaHalf(100), SolidRedHalf(200));
    const std::vector<uint8_t> destAlpha = {30, 220, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49};
    for (const bool sse2 : {true, false}) {
        std::vector<uint8_t> dest = Concat(destAlpha, SolidRedHalf(99));
        ImgBltGetDxt5KeepAlphaBlend(sse2)(dest.data(), 16, source.data(), 16, {4, 4});
        EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + 8), destAlpha);
        for (uint32_t t : Decode(dest, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN))
            EXPECT_LE(ColorDistance(t, 139u << 16), 4) << std::hex << t;
    }
}

TEST_F(ImgBltBlendTest, PixelsOverBlocks) {
    uint32_t state = 11, texels[16];
    for (uint32_t& t : texels)
        t = 0xff000000u | ImgTestRandom(&state);
    // Alpha 0 pixels leave every texel's colour as decoded.
    const std::vector<uint8_t> before = Block(texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    std::vector<uint8_t> dest = before;
    Blend(GR_FORMAT_DXT5, &dest, GR_FORMAT_ARGB_8888, std::vector<uint8_t>(64, 0), {4, 4}, GR_BLT_BLEND);
    const auto was = Decode(before, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    const auto now = Decode(dest, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_LE(ColorDistance(was[i], now[i]), 24) << i;

    // A 2 x 2 opaque white corner over a DXT1 black block: the rest stays black.
    std::vector<uint8_t> black(8, 0);
    BytesStoreLe16(black.data(), 0x0001);
    Blend(GR_FORMAT_DXT1, &black, GR_FORMAT_ARGB_8888, std::vector<uint8_t>(16, 0xff), {2, 2}, GR_BLT_BLEND);
    const auto corner = Decode(black, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(corner[0], 0xffffffffu);
    EXPECT_EQ(corner[5], 0xffffffffu);
    EXPECT_LE(ColorDistance(corner[2], 0), 8);
    EXPECT_LE(ColorDistance(corner[15], 0), 8);
}

TEST_F(ImgBltBlendTest, ChannelWrites) {
    uint32_t state = 13, texels[16];
    for (uint32_t& t : texels)
        t = ImgTestRandom(&state);
    const std::vector<uint8_t> dest5 = Block(texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    const std::vector<uint8_t> dxta = {17, 200, 0x88, 0x46, 0x3a, 0xc1, 0x05, 0xfa};

    // DXTA into DXT5: the block becomes the alpha half, the colour half stays.
    std::vector<uint8_t> dest = dest5;
    Blend(GR_FORMAT_DXT5, &dest, GR_FORMAT_DXTA, dxta, {4, 4}, GR_BLT_PRESERVE_DEST_RGB);
    EXPECT_EQ(dest, Concat(dxta, std::vector<uint8_t>(dest5.begin() + 8, dest5.end())));

    // DXTA into DXT3: each interpolated alpha rounded to 4 bits.
    std::vector<uint8_t> dest3 = Block(texels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
    const std::vector<uint8_t> colour3(dest3.begin() + 8, dest3.end());
    Blend(GR_FORMAT_DXT3, &dest3, GR_FORMAT_DXTA, dxta, {4, 4}, GR_BLT_PRESERVE_DEST_RGB);
    uint8_t alphas[16], stored[16];
    ImgDxtDecodeAlphaValues(alphas, dxta.data());
    ImgDxtDecodeExplicitAlphaValues(stored, dest3.data());
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(stored[i], (alphas[i] * 15 + 128) / 255 * 17) << i;
    EXPECT_EQ(std::vector<uint8_t>(dest3.begin() + 8, dest3.end()), colour3);

    // ARGB alpha into DXT5: only the alpha half changes.
    std::vector<uint8_t> pixels(64);
    for (unsigned i = 0; i < 16; ++i)
        BytesStoreLe32(pixels.data() + 4 * i, (i * 17) << 24 | 0x123456);
    dest = dest5;
    Blend(GR_FORMAT_DXT5, &dest, GR_FORMAT_ARGB_8888, pixels, {4, 4}, GR_BLT_PRESERVE_DEST_RGB);
    EXPECT_EQ(std::vector<uint8_t>(dest.begin() + 8, dest.end()), std::vector<uint8_t>(dest5.begin() + 8, dest5.end()));
    uint32_t gathered[16];
    std::memcpy(gathered, pixels.data(), 64);
    std::vector<uint8_t> alphaHalf(8);
    ImgDxtEncodeAlphaBlock(alphaHalf.data(), gathered);
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + 8), alphaHalf);

    // ARGB colour into DXT1, the destination's transparent texels staying so.
    uint32_t holes[16];
    for (unsigned i = 0; i < 16; ++i)
        holes[i] = i % 5 ? 0xff808080u : 0;
    std::vector<uint8_t> dest1 = Block(holes, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i)
        BytesStoreLe32(pixels.data() + 4 * i, 0x00ff0000u);
    Blend(GR_FORMAT_DXT1, &dest1, GR_FORMAT_ARGB_8888, pixels, {4, 4}, GR_BLT_PRESERVE_DEST_ALPHA);
    const auto red = Decode(dest1, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(red[i] >> 24, i % 5 ? 255u : 0u) << i;
        if (i % 5) {
            EXPECT_EQ(red[i], 0xffff0000u) << i;
        }
    }
}

// DXT1 taking a DXT1 block's alpha keeps its own colours and becomes
// transparent only where the source is.
TEST_F(ImgBltBlendTest, Dxt1AlphaFromDxt1KeepsTheColours) {
    uint32_t colours[16], mask[16];
    for (unsigned i = 0; i < 16; ++i) {
        colours[i] = i < 8 ? 0xff2040c0u : 0xffc04020u;
        mask[i] = i % 4 == 0 ? 0 : 0xffffffffu;
    }
    std::vector<uint8_t> dest = Block(colours, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    const auto was = Decode(dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    const std::vector<uint8_t> source = Block(mask, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    Blend(GR_FORMAT_DXT1, &dest, GR_FORMAT_DXT1, source, {4, 4}, GR_BLT_PRESERVE_DEST_RGB);
    const auto now = Decode(dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(now[i] >> 24, i % 4 ? 255u : 0u) << i;
        if (i % 4) {
            EXPECT_LE(ColorDistance(now[i], was[i]), 24) << i;
        }
    }
    // Two opaque blocks: nothing changes.
    std::vector<uint8_t> opaque = Block(colours, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    const std::vector<uint8_t> copy = opaque;
    Blend(GR_FORMAT_DXT1, &opaque, GR_FORMAT_DXT1, copy, {4, 4}, GR_BLT_PRESERVE_DEST_RGB);
    EXPECT_EQ(opaque, copy);
}

// DXT1 over DXT1 keeping alpha: index 3 is see-through in either mode.
TEST_F(ImgBltBlendTest, Dxt1OverDxt1KeepingAlpha) {
    std::vector<uint8_t> source(8);
    BytesStoreLe16(source.data(), 0xf800);  // four-colour: red, black
    BytesStoreLe16(source.data() + 2, 0x0000);
    BytesStoreLe32(source.data() + 4, 0xfffffff0u);  // texels 0, 1 red, the rest index 3
    std::vector<uint8_t> dest(8);
    BytesStoreLe16(dest.data(), 0x001f);  // blue
    BytesStoreLe16(dest.data() + 2, 0x0000);
    Blend(GR_FORMAT_DXT1, &dest, GR_FORMAT_DXT1, source, {4, 4}, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
    const auto now = Decode(dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(now[0], 0xffff0000u);
    EXPECT_EQ(now[1], 0xffff0000u);
    for (unsigned i = 2; i < 16; ++i)
        EXPECT_EQ(now[i], 0xff0000ffu) << i;
}

}  // namespace
