/*
 * Tests the plain image blits: how a routine or a pair of routines is chosen for two formats, what
 * the conversions produce, and how rectangles are clipped and carried down the levels. Most cases
 * pass one tightly packed level through a local helper and compare stored bytes or decoded texels.
 * Block formats are checked by decoding with the DXT functions, or byte for byte where a transcode
 * should carry a half over unchanged. The rectangle tests use whole test images instead, and the
 * last test covers calls that must assert.
 */
#include "Engine/Gr/Img/ImgBlt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgTestCard.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgBltTest = ImgTest;

// One level of packed pixels, blitted whole.
std::vector<uint8_t> Blit(uint32_t destFormat, uint32_t sourceFormat, const std::vector<uint8_t>& source,
                          Coord2u dims, unsigned* passes = nullptr) {
    // The buffer is 16 bytes longer than the level and filled with 0xcd, so the result is never
    // just the level: callers compare a prefix or index into it.
    std::vector<uint8_t> dest(ImgCalcFormatLevelSize(destFormat, dims, 0) + 16, 0xcd);
    uint8_t* destLevels[1] = {dest.data()};
    const uint8_t* sourceLevels[1] = {source.data()};
    // Null pitches mean tightly packed rows on both sides, which is how the callers lay out their
    // bytes.
    ImgBltImage(destLevels, destFormat, nullptr, sourceLevels, sourceFormat, nullptr, dims, 1, 0, passes);
    return dest;
}

// Bytes go out lowest first whatever the host: 0x80ff7f00 becomes 00 7f ff 80.
std::vector<uint8_t> Words32(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// The index counts 32-bit pixels, not bytes.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t index) { return BytesLoadLe32(bytes.data() + 4 * index); }

TEST_F(ImgBltTest, RegistryHoldsEveryRoutineWithTheSse2BlendFirst) {
    // An exact count, so adding or removing a registered routine means changing this number too.
    EXPECT_EQ(ImgBltGetRoutineCount(), 164u);
    // Two routines exist for this key, the SSE2 form and the plain one. The lookup must return the
    // SSE2 form, so the order of registration matters.
    EXPECT_EQ(ImgBltFind(GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA)->blt,
              ImgBltGetDxt5KeepAlphaBlend(true));
    EXPECT_NE(ImgBltFind(GR_FORMAT_DXT5, GR_FORMAT_DXT5, 0), nullptr);
    EXPECT_NE(ImgBltFind(GR_FORMAT_L_8, GR_FORMAT_L_8, GR_BLT_BLEND), nullptr);
    // Null means no single routine does the pair. The blit still works, in two passes, as the next
    // test shows.
    EXPECT_EQ(ImgBltFind(GR_FORMAT_RGB_888, GR_FORMAT_DXT1, 0), nullptr);
}

TEST_F(ImgBltTest, PassSelection) {
    struct Case {
        uint32_t dest, source, flags;
        unsigned passes;
    };
    // Flags are 0 throughout; the pairs differ only in whether one routine covers them or an
    // intermediate format is needed.
    const Case cases[] = {
        {GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0, 1},
        {GR_FORMAT_RGB_888, GR_FORMAT_DXT1, 0, 2},
        {GR_FORMAT_DXT5, GR_FORMAT_ARGB_8888, 0, 1},
        {GR_FORMAT_AL_44, GR_FORMAT_RGB_565, 0, 2},
        {GR_FORMAT_RGB_565, GR_FORMAT_L_8, 0, 1},
    };
    for (const Case& c : cases) {
        const ImgBltRoutine *one, *two;
        ImgBltFindPasses(c.dest, c.source, c.flags, true, &one, &two);
        // The second routine is null when the first does the whole conversion.
        EXPECT_EQ(two ? 2u : 1u, c.passes) << c.dest << " <- " << c.source;
    }
    // Levels 0 converts nothing and still reports the pair's passes.
    unsigned passes = 0;
    // With no levels the null level arrays are not read, so a caller can ask for the pass count
    // before it has any pixels.
    ImgBltImage(nullptr, GR_FORMAT_RGB_888, nullptr, nullptr, GR_FORMAT_DXT1, nullptr, {4, 4}, 0, 0, &passes);
    EXPECT_EQ(passes, 2u);
}

TEST_F(ImgBltTest, UncompressedConversionCases) {
    struct Case {
        uint32_t dest, source;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // Multi-byte results are listed lowest byte first, so {0x80, 0x8f} is the 4444 word 0x8f80.
    // Its green 0x7f became 8, where dropping the low bits would give 7. Red to AL 88 gives
    // luminance 0x38 (56), a weighted share; a plain mean would be 85. VU 88 bytes are signed:
    // 0x80 is -128 and maps to 0, 0x7f is 127 and maps to 255. The R 16F value is 1.0 yet comes
    // out black, because a lone value has no range to spread over.
    const Case cases[] = {
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, Words32({0x80ff7f00}), {0x80, 0x8f}},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, Words32({0x00123456}), Words32({0xff123456})},
        {GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_8888, Words32({0x12345678}), Words32({0x12345678})},
        {GR_FORMAT_L_8, GR_FORMAT_ARGB_8888, Words32({0xffffffff}), {255}},
        {GR_FORMAT_AL_88, GR_FORMAT_ARGB_8888, Words32({0x80ff0000}), {0x38, 0x80}},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_VU_88, {0x80, 0x7f}, Words32({0xff00ffff})},
        {GR_FORMAT_VU_88, GR_FORMAT_ARGB_8888, Words32({0xff00ffff}), {0x80, 0x7f}},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_AL_8, {0x40}, Words32({0x40404040})},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_A_8, {0x80}, {0xff, 0x8f}},
        {GR_FORMAT_RGB_565, GR_FORMAT_L_8, {0xff}, {0xff, 0xff}},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_R_16F, {0x00, 0x3c}, Words32({0xff000000})},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_2101010, Words32({0xffffffffu}), Words32({0xffffffff})},
    };
    for (const Case& c : cases) {
        const auto out = Blit(c.dest, c.source, c.in, {1, 1});
        // Only as many bytes as the case lists are compared, leaving out the padding that the
        // helper adds.
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.out.size()), c.out) << c.dest << " <- " << c.source;
    }
}

TEST_F(ImgBltTest, HalfAndFloatSources) {
    // Halves R, G, B, A: 2.0, -1.0, 0.5, exponent 31 (a large finite value).
    std::vector<uint8_t> half = {0x00, 0x40, 0x00, 0xbc, 0x00, 0x38, 0x00, 0x7c};
    // Four-channel halves are clamped to 0 to 1, not spread over their range: 2.0 gives 255, -1.0
    // gives 0, and 0.5 gives 127.5, cut to 127. The large alpha clamps to 255 without darkening
    // the others.
    EXPECT_EQ(Word(Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_16161616F, half, {1, 1}), 0), 0xffff007fu);

    auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // RG 3232F: -1 black, 3 white, 1 at 127.
    const auto rg = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_RG_3232F, floats({-1, 3, 1, -1}), {2, 1});
    // Red and green share one range, here -1 to 3. The 1 lies halfway, so (1 + 1) / 4 * 255 is
    // 127.5, cut to 127. Blue has no source and stays 0.
    EXPECT_EQ(Word(rg, 0), 0xff00ff00u);
    EXPECT_EQ(Word(rg, 1), 0xff7f0000u);
    // One constant value: every pixel black.
    const auto flat = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, floats({5, 5, 5, 5}), {4, 1});
    // The range has zero width here, so the scale cannot come from dividing by it.
    EXPECT_EQ(Word(flat, 3), 0xff000000u);
    // Values that are not finite are left out of the range: NaN and -inf
    // black, +inf white, the finite ones spread between.
    const auto odd = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, floats({NAN, -INFINITY, INFINITY, 0, 2, 1}), {6, 1});
    // The finite values span 0 to 2, which puts 1 at 127. A single-channel source fills all three
    // colour channels, unlike the two-channel one above.
    const uint32_t want[] = {0xff000000, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xff7f7f7f};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(Word(odd, i), want[i]) << i;
    float back;
    const auto r32 = Blit(GR_FORMAT_R_32F, GR_FORMAT_ARGB_8888, Words32({0xffff0000}), {1, 1});
    // The result is raw bytes, so the float is copied out instead of read through a cast pointer.
    // Red 255 becomes 1.0.
    std::memcpy(&back, r32.data(), 4);
    EXPECT_FLOAT_EQ(back, 1.0f);
}

// Every packed pair that both the blits and ImgFmtConvertPixel convert by the
// same rules gives the same pixel, for a spread of source values.
TEST_F(ImgBltTest, BlitsAgreeWithConvertPixel) {
    const uint32_t formats[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_1555,
                                GR_FORMAT_RGB_888,   GR_FORMAT_RGB_565,   GR_FORMAT_RGB_555,   GR_FORMAT_AL_88,
                                GR_FORMAT_AL_44,     GR_FORMAT_AL_8,      GR_FORMAT_L_8,       GR_FORMAT_A_8};
    // One state runs through all pairs, so each pair sees other values while the whole sequence
    // repeats from run to run.
    uint32_t state = 5;
    for (const uint32_t source : formats) {
        const unsigned bytes = ImgFmtGetBitCount(source) / 8;
        for (const uint32_t dest : formats) {
            // Luminance from colour differs by rule (weighted in blits, a
            // plain mean in the converter); XRGB keeps its fourth byte.
            const bool lumDest = ImgFmtClassify(dest) & IMG_FMT_PACKED_LUMINANCE;
            const bool lumSource = ImgFmtClassify(source) & IMG_FMT_PACKED_LUMINANCE;
            // Same-format blits copy the stored bits as they are.
            if ((lumDest && !lumSource) || dest == GR_FORMAT_XRGB_8888 || source == GR_FORMAT_XRGB_8888 ||
                dest == source)
                continue;
            for (int n = 0; n < 64; ++n) {
                // Four-byte formats need their own mask, since shifting a 32-bit one by 32 is
                // undefined. Two bytes give 0xffff.
                const uint32_t value = ImgTestRandom(&state) & (bytes == 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1);
                std::vector<uint8_t> in(4);
                // All four bytes are copied and then cut to the pixel's size. This keeps the low
                // bytes, which is right on a little-endian host.
                std::memcpy(in.data(), &value, 4);
                in.resize(bytes);
                const auto out = Blit(dest, source, in, {1, 1});
                // Cleared first because a narrow destination fills only the low bytes, and the
                // comparison covers the whole word.
                uint32_t got = 0;
                std::memcpy(&got, out.data(), ImgFmtGetBitCount(dest) / 8);
                ASSERT_EQ(got, ImgFmtConvertPixel(dest, source, value))
                    << std::hex << value << std::dec << " " << dest << " <- " << source;
            }
        }
    }
}

TEST_F(ImgBltTest, BlockDecodingCases) {
    // x = y = 128 in both 3DC halves: the flat normal 0xff8080ff.
    std::vector<uint8_t> in(16, 0);
    // Both end values of each half are 128 and all indices are 0, so each texel reads 128 for x
    // and y. That is the centre, a normal with no tilt, and z recomputed from it is full length:
    // blue 255.
    in[0] = in[1] = in[8] = in[9] = 128;
    auto out = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_3DC, in, {4, 4});
    EXPECT_EQ(Word(out, 0), 0xff8080ffu);

    // A DXT2 texel (64, 32, 0) at alpha 128 unpremultiplies to (128, 64, 0).
    uint32_t texels[16];
    for (uint32_t& t : texels)
        t = 0x88404000;  // alpha 0x88 encodes exactly in 4 bits
    std::vector<uint8_t> dxt2(16);
    // Encoded as plain colour so that 0x40 is stored as given. The division by alpha then happens
    // only in the DXT2 blit being tested.
    ImgDxtEncodeBlock(dxt2.data(), texels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
    out = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_DXT2, dxt2, {4, 4});
    // The 0x44 is half the divisor, for rounding: (16320 + 68) / 136 is 120. The tolerance leaves
    // room for red being stored in five bits.
    EXPECT_NEAR((Word(out, 0) >> 16) & 0xff, (0x40 * 255 + 0x44) / 0x88, 4);

    // A 6 x 6 destination from 2 x 2 blocks: only the 36 pixels inside.
    std::vector<uint8_t> blocks(4 * 8, 0);
    // A zero DXT1 block decodes to opaque black, 0xff000000, which differs from the 0xcd fill, so
    // each written pixel can be counted.
    std::vector<uint8_t> dest(8 * 8 * 4, 0xcd);
    uint8_t* destLevels[1] = {dest.data()};
    const uint8_t* sourceLevels[1] = {blocks.data()};
    // The destination pitch is 8 pixels of 4 bytes, wider than the 6 being written. The source
    // pitch is per row of blocks: two blocks of 8 bytes.
    const uint32_t destPitch[1] = {32}, sourcePitch[1] = {16};
    ImgBltImage(destLevels, GR_FORMAT_ARGB_8888, destPitch, sourceLevels, GR_FORMAT_DXT1, sourcePitch, {6, 6}, 1, 0,
                nullptr);
    unsigned touched = 0;
    for (size_t i = 0; i < dest.size(); i += 4)
        touched += Word(dest, i / 4) != 0xcdcdcdcdu;
    EXPECT_EQ(touched, 36u);
    // Byte 24 starts pixel (6, 0), the first one right of the area. It belongs to the second
    // block, so writing that block whole would overwrite it.
    EXPECT_EQ(dest[6 * 4], 0xcd);
}

TEST_F(ImgBltTest, EncodingGathersPartialBlocksFromTheLastPixel) {
    // 2 x 2 ARGB into DXT1: texels (2, 0), (3, 0) repeat (1, 0); rows 2, 3 repeat (1, 1).
    const auto in = Words32({0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    const auto dxt = Blit(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, in, {2, 2});
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, dxt.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(texels[2], texels[1]);
    EXPECT_EQ(texels[3], texels[1]);
    // Texel 15 is (3, 3), texel 10 is (2, 2) and texel 5 is (1, 1), the last real pixel. Both
    // padded texels must equal it.
    EXPECT_EQ(texels[15], texels[5]);
    EXPECT_EQ(texels[10], texels[5]);

    // ARGB -> 3DC -> ARGB keeps R and G and recomputes B as z.
    std::vector<uint32_t> card(16 * 16);
    ImgMakeTestCard(card.data(), 16, 16);
    std::vector<uint8_t> argb(card.size() * 4);
    std::memcpy(argb.data(), card.data(), argb.size());
    const auto normals = Blit(GR_FORMAT_3DC, GR_FORMAT_ARGB_8888, argb, {16, 16});
    const auto back = Blit(GR_FORMAT_ARGB_8888, GR_FORMAT_3DC, normals, {16, 16});
    // Each channel within the step of its block's eight-value palette.
    for (unsigned shift : {16u, 8u}) {
        // The bound is worked out for each block from its own lowest and highest value, as the
        // palette's spacing depends on them.
        for (unsigned by = 0; by < 16; by += 4) {
            for (unsigned bx = 0; bx < 16; bx += 4) {
                int lo = 255, hi = 0;
                for (unsigned t = 0; t < 16; ++t) {
                    const int v = (card[(by + t / 4) * 16 + bx + t % 4] >> shift) & 0xff;
                    lo = v < lo ? v : lo;
                    hi = v > hi ? v : hi;
                }
                for (unsigned t = 0; t < 16; ++t) {
                    const size_t i = (by + t / 4) * 16 + bx + t % 4;
                    const int a = (card[i] >> shift) & 0xff, b = (Word(back, i) >> shift) & 0xff;
                    // Eight palette values make seven steps between the ends. A block running from
                    // 10 to 150 has steps of 20, so a channel may be off by 21 at most; the extra
                    // 1 absorbs rounding.
                    ASSERT_LE(std::abs(a - b), 1 + (hi - lo) / 7) << i;
                    // 3DC stores two channels and no alpha, so texels come back opaque.
                    ASSERT_EQ(Word(back, i) >> 24, 255u);
                }
            }
        }
    }
}

TEST_F(ImgBltTest, TranscodesRewriteOnlyWhatChanges) {
    // DXT1 <- DXT3, fully transparent: both colours the source's colour 0,
    // every index 3, which decodes as transparent black.
    std::vector<uint8_t> dxt3(16, 0);
    // The alpha half stays all zero, so every texel is transparent, while the colours are in
    // descending order, 0xf800 over 0x001f.
    ImgDxtStore16(dxt3.data() + 8, 0xf800);
    ImgDxtStore16(dxt3.data() + 10, 0x001f);
    auto dxt1 = Blit(GR_FORMAT_DXT1, GR_FORMAT_DXT3, dxt3, {4, 4});
    // Kept as they were, the descending colours would mean four-colour mode in DXT1, where index 3
    // is a visible mix. Two equal colours select three-colour mode, where it is transparent.
    EXPECT_EQ(ImgDxtLoad16(dxt1.data()), 0xf800);
    EXPECT_EQ(ImgDxtLoad16(dxt1.data() + 2), 0xf800);
    EXPECT_EQ(ImgDxtLoad32(dxt1.data() + 4), 0xffffffffu);
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, dxt1.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (uint32_t t : texels)
        EXPECT_EQ(t, 0u);

    // DXT3 <- DXT1, three-colour with every index 3: an alpha half of zeros.
    std::vector<uint8_t> three(8);
    // The first colour is below the second, so this is three-colour mode and index 3 means
    // transparent.
    ImgDxtStore16(three.data(), 0x0001);
    ImgDxtStore16(three.data() + 2, 0x0002);
    ImgDxtStore32(three.data() + 4, 0xffffffff);
    const auto dxt3b = Blit(GR_FORMAT_DXT3, GR_FORMAT_DXT1, three, {4, 4});
    EXPECT_EQ(std::vector<uint8_t>(dxt3b.begin(), dxt3b.begin() + 8), std::vector<uint8_t>(8, 0));
    // The colour half is carried over untouched; transparency now rests on the alpha half alone.
    EXPECT_EQ(std::memcmp(dxt3b.data() + 8, three.data(), 8), 0);

    // DXT1 <- DXTL of full brightness (alpha 255 both, indices 0 and 7): the colour half as it is.
    std::vector<uint8_t> dxtl(16, 0);
    // With equal end values the alpha palette has six steps plus fixed entries, in which index 7
    // is 255. Indices 0 and 7 therefore both read full brightness, and no colour needs scaling.
    dxtl[0] = dxtl[1] = 255;
    dxtl[2] = 0x38;  // texel 1 index 7
    ImgDxtStore16(dxtl.data() + 8, 0x1234);
    ImgDxtStore32(dxtl.data() + 12, 0x89abcdef);
    dxt1 = Blit(GR_FORMAT_DXT1, GR_FORMAT_DXTL, dxtl, {4, 4});
    EXPECT_EQ(std::memcmp(dxt1.data(), dxtl.data() + 8, 8), 0);

    // DXT5 <- DXTA: the alpha half unchanged over a white colour half.
    std::vector<uint8_t> dxta = {10, 200, 1, 2, 3, 4, 5, 6};
    const auto dxt5 = Blit(GR_FORMAT_DXT5, GR_FORMAT_DXTA, dxta, {4, 4});
    EXPECT_EQ(std::memcmp(dxt5.data(), dxta.data(), 8), 0);
    // White is stored as 0xffff over 0xfffe and not as two equal values, which keeps the colours
    // in the descending order of a four-colour block.
    EXPECT_EQ(ImgDxtLoad16(dxt5.data() + 8), 0xffff);
    EXPECT_EQ(ImgDxtLoad16(dxt5.data() + 10), 0xfffe);
}

TEST_F(ImgBltTest, RectBlitsAcrossLevels) {
    // An ARGB rectangle into a DXT5 image at (4, 4) of 8 x 8: level 0
    // converts one block, level 1 is rebuilt from level 0.
    ImgTestImage dest(GR_FORMAT_DXT5, {8, 8}, 0);
    std::vector<uint32_t> red(16, 0xffff0000);
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(red.data())};
    unsigned passes = 0;
    // Only the level 0 pixels of the source are supplied although two levels are asked for, so
    // level 1 has to come from the destination itself.
    ImgBltRect(dest.bits, GR_FORMAT_DXT5, {4, 4}, {8, 8}, nullptr, source, GR_FORMAT_ARGB_8888, {0, 0, 4, 4},
               {4, 4}, nullptr, 2, 0, &passes);
    EXPECT_EQ(passes, 1u);
    uint32_t texels[16];
    // An 8 x 8 DXT5 level is 2 x 2 blocks of 16 bytes, stored row by row, so the block at (4, 4)
    // is number 3.
    ImgDxtDecodeBlock(texels, dest.bits[0] + 3 * 16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(texels[0], 0xffff0000u);
    ImgDxtDecodeBlock(texels, dest.bits[0], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    // Block 0 lies outside the rectangle and must still hold the image's initial zeros.
    EXPECT_EQ(texels[0], 0u);
    // Level 1 (4 x 4): its bottom-right 2 x 2 texel quarter is red, the rest clear.
    ImgDxtDecodeBlock(texels, dest.bits[1], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    // At half size the rectangle covers (2, 2) to (3, 3): texels 10, 11, 14 and 15. Texel 5 is (1,
    // 1), just outside it.
    EXPECT_EQ(texels[10], 0xffff0000u);
    EXPECT_EQ(texels[15], 0xffff0000u);
    EXPECT_EQ(texels[5] >> 24, 0u);

    // A source wider than the room right of destPos, and one past its own
    // far edge: both clipped, nothing written outside.
    ImgTestImage argb(GR_FORMAT_ARGB_8888, {8, 8}, 1);
    std::vector<uint32_t> blue(8 * 8, 0xff0000ff);
    const uint8_t* blueLevels[1] = {reinterpret_cast<const uint8_t*>(blue.data())};
    // From x = 6 only two of the eight source columns fit. Without clipping, the rest would run
    // into the start of the next row.
    ImgBltRect(argb.bits, GR_FORMAT_ARGB_8888, {6, 0}, {8, 8}, nullptr, blueLevels, GR_FORMAT_ARGB_8888,
               {0, 0, 8, 8}, {8, 8}, nullptr, 1, 0, nullptr);
    auto px = [&](unsigned x, unsigned y) { return BytesLoadLe32(argb.bits[0] + 4 * (y * 8 + x)); };
    EXPECT_EQ(px(5, 0), 0u);
    EXPECT_EQ(px(6, 0), 0xff0000ffu);
    EXPECT_EQ(px(7, 7), 0xff0000ffu);
    ImgTestImage small(GR_FORMAT_ARGB_8888, {8, 8}, 1);
    // The rectangle starts at (6, 6) and reaches far past the 8 x 8 source, which leaves 2 x 2
    // pixels. They land at the origin.
    ImgBltRect(small.bits, GR_FORMAT_ARGB_8888, {0, 0}, {8, 8}, nullptr, blueLevels, GR_FORMAT_ARGB_8888,
               {6, 6, 64, 64}, {8, 8}, nullptr, 1, 0, nullptr);
    // Pixel 9 is (1, 1), the last one copied; pixel 2 is (2, 0), the first one beyond the clipped
    // width.
    EXPECT_EQ(BytesLoadLe32(small.bits[0] + 4 * 9), 0xff0000ffu);
    EXPECT_EQ(BytesLoadLe32(small.bits[0] + 4 * 2), 0u);
}

TEST_F(ImgBltTest, MisuseAsserts) {
    ImgTestImage dest(GR_FORMAT_ARGB_8888, {8, 8}, 1);
    std::vector<uint32_t> src(64);
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(src.data())};
    // x = 8 is one past the last column, so no pixel of any level could be written there.
    EXPECT_ASSERTION(ImgBltRect(dest.bits, GR_FORMAT_ARGB_8888, {8, 0}, {8, 8}, nullptr, source, GR_FORMAT_ARGB_8888,
                                {0, 0, 8, 8}, {8, 8}, nullptr, 1, 0, nullptr),
                     "level");
    // Keeping both colour and alpha would leave nothing to write, so the two flags exclude each
    // other.
    EXPECT_ASSERTION(ImgBltRect(dest.bits, GR_FORMAT_ARGB_8888, {0, 0}, {8, 8}, nullptr, source, GR_FORMAT_ARGB_8888,
                                {0, 0, 8, 8}, {8, 8}, nullptr, 1, GR_BLT_PRESERVE_DEST_RGB | GR_BLT_PRESERVE_DEST_ALPHA,
                                nullptr),
                     "!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA)");
    // XRGB has no alpha channel to keep, so the flag is refused for this destination.
    EXPECT_ASSERTION(ImgBltRect(dest.bits, GR_FORMAT_XRGB_8888, {0, 0}, {8, 8}, nullptr, source, GR_FORMAT_ARGB_8888,
                                {0, 0, 8, 8}, {8, 8}, nullptr, 1, GR_BLT_PRESERVE_DEST_ALPHA, nullptr),
                     "!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA)");
    const ImgBltRoutine *one, *two;
    // No routine and no pair of routines leads from ARGB to D24, so the search ends without a
    // second pass and asserts.
    EXPECT_ASSERTION(ImgBltFindPasses(GR_FORMAT_D24, GR_FORMAT_ARGB_8888, 0, true, &one, &two), "*passTwo");
}

}  // namespace
