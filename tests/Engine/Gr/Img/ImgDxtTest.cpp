/*
 * Tests the DXT block encoders and decoders on single blocks of 16 texels. Decoding is held to
 * written-out formulas, to exact values and to libsquish within one step of rounding. Encoding is
 * judged by decoding the block again, by its error beside two peer encoders, and by equality with
 * the plain encoder. Generated input comes from fixed seeds, so a failure repeats with the same
 * block.
 */
#include "Engine/Gr/Img/Dxt/ImgDxt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Gr/Img/ImgTestCard.h"
#include "tests/Engine/Gr/Img/ImgDxtPlainEncoder.h"
#include "tests/Engine/Gr/Img/ImgTestPeers.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

void Fill(uint32_t* texels, uint32_t value) {
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = value;
}

// The colours are assembled from bytes, low byte first, so the result does not depend on the
// host's byte order.
uint16_t Color0(const uint8_t* half) { return static_cast<uint16_t>(half[0] | half[1] << 8); }
uint16_t Color1(const uint8_t* half) { return static_cast<uint16_t>(half[2] | half[3] << 8); }
uint32_t Indices(const uint8_t* half) { return ImgDxtLoad32(half + 4); }

// The blocks of a card, 16 texels each.
std::vector<std::vector<uint32_t>> CardBlocks(uint32_t side) {
    // The side must be a multiple of 4, or the last blocks would read past the card.
    std::vector<uint32_t> card(size_t{side} * side);
    ImgMakeTestCard(card.data(), side, side);
    std::vector<std::vector<uint32_t>> blocks;
    for (uint32_t by = 0; by < side; by += 4) {
        for (uint32_t bx = 0; bx < side; bx += 4) {
            std::vector<uint32_t> block(16);
            for (unsigned t = 0; t < 16; ++t)
                block[t] = card[size_t{by + t / 4} * side + bx + t % 4];
            blocks.push_back(block);
        }
    }
    return blocks;
}

TEST(ImgDxt, ColourEncoderEdgeCases) {
    uint32_t texels[16];
    uint8_t half[8];

    // Every texel below the threshold: transparent, colour 0 < colour 1.
    Fill(texels, 0x40ff0000);
    // The alpha of 0x40 is 64, below the threshold of 128.
    ImgDxtEncodeColorBlock(half, texels, 128);
    EXPECT_LT(Color0(half), Color1(half));
    EXPECT_EQ(Indices(half), 0xffffffffu);
    uint32_t decoded[16];
    ImgDxtDecodeBlock(decoded, half, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (uint32_t t : decoded)
        EXPECT_EQ(t >> 24, 0u);

    // A uniform opaque colour: a four-colour block.
    Fill(texels, 0xff336699);
    ImgDxtEncodeColorBlock(half, texels);
    // The strict order matters: equal colours would make it a three-colour block, in which index 3
    // is transparent.
    EXPECT_GT(Color0(half), Color1(half));
    ImgDxtDecodeBlock(decoded, half, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_LE(ImgPeerRmse(decoded, texels, 16, true), 3.0);

    // Solid white without the DXT1 flag; an exact 565 colour with it.
    ImgDxtEncodeSolidColorBlock(half, 0xffffffff, false);
    EXPECT_EQ(Color0(half), 0xffff);
    // Index 0 alone is used, so the second colour is never shown; it sits one below the first to
    // keep the four-colour order.
    EXPECT_EQ(Color1(half), 0xfffe);
    EXPECT_EQ(Indices(half), 0u);
    ImgDxtEncodeSolidColorBlock(half, ImgDxtExpand565(0x8410), true);
    EXPECT_LE(Color0(half), Color1(half));
    // This pattern is index 2 in each texel, the mean of the two colours in three-colour order.
    // Two equal colours reproduce an exact 565 colour that way.
    EXPECT_EQ(Indices(half), 0xaaaaaaaau);
    ImgDxtDecodeBlock(decoded, half, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(decoded[5], ImgDxtExpand565(0x8410));
}

TEST(ImgDxt, SolidColourHalvesDecodeCloseToTheirColour) {
    uint32_t state = 7;
    uint8_t half[8];
    uint32_t decoded[16];
    for (int i = 0; i < 4000; ++i) {
        const uint32_t color = 0xff000000u | (ImgTestRandom(&state) & 0xffffff);
        for (const bool dxt1 : {false, true}) {
            ImgDxtEncodeSolidColorBlock(half, color, dxt1);
            // Without the DXT1 flag the half may sit beside an alpha half, where decoders differ
            // on the three-colour order, so the order must be strictly descending.
            if (!dxt1) {
                ASSERT_GT(Color0(half), Color1(half));
            }
            ImgDxtDecodeBlock(decoded, half, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            for (unsigned c = 0; c < 24; c += 8) {
                const int want = (color >> c) & 0xff, got = (decoded[0] >> c) & 0xff;
                // Neighbouring 5-bit levels are about 8 apart in 8 bits, so the nearest one is at
                // most about 4 away.
                ASSERT_LE(std::abs(want - got), 4) << std::hex << color << " dxt1 " << dxt1;
            }
            ASSERT_EQ(decoded[0] >> 24, 255u);
        }
    }
}

TEST(ImgDxt, AlphaEncoderModes) {
    uint8_t alphas[16], half[8], decoded[16];
    // Only 0 and 255: six-value mode with indices 6 and 7.
    for (unsigned i = 0; i < 16; ++i)
        alphas[i] = i & 1 ? 255 : 0;
    ImgDxtEncodeAlphaValues(half, alphas);
    // A first endpoint not above the second selects the mode in which index 6 means 0 and index 7
    // means 255. Both extremes are then exact whatever the endpoints are.
    EXPECT_LE(half[0], half[1]);
    ImgDxtDecodeAlphaValues(decoded, half);
    EXPECT_EQ(std::memcmp(decoded, alphas, 16), 0);
    const uint64_t bits = ImgDxtLoadAlphaBits(half);
    // Three bits a texel with texel 0 lowest: it is 0 and takes index 6, and texel 1 is 255 and
    // takes index 7.
    EXPECT_EQ(bits & 7, 6u);
    EXPECT_EQ((bits >> 3) & 7, 7u);

    // A ramp: eight-value mode, every value within a step.
    for (unsigned i = 0; i < 16; ++i)
        alphas[i] = static_cast<uint8_t>(40 + 10 * i);
    ImgDxtEncodeAlphaValues(half, alphas);
    EXPECT_GT(half[0], half[1]);
    ImgDxtDecodeAlphaValues(decoded, half);
    // The ramp runs from 40 to 190, so the eight values are 150 / 7, about 21.4, apart. The
    // nearest is at most 10.7 away, hence the tolerance of 11.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_LE(std::abs(decoded[i] - alphas[i]), 11) << i;

    ImgDxtSetSolidAlphaBlock(half, 0x7f);
    ImgDxtDecodeAlphaValues(decoded, half);
    for (uint8_t a : decoded)
        EXPECT_EQ(a, 0x7f);
}

// Every pair of alpha endpoints: the palette follows its formulas and
// libsquish's decoder within one step of rounding.
TEST(ImgDxt, EveryAlphaEndpointPairDecodes) {
    uint8_t block[16] = {};
    // Texel i takes index i % 8.
    uint64_t bits = 0;
    // Runs from texel 15 down so that texel 0 ends up in the lowest three bits. The 48 bits then
    // go into the block low byte first, after the two endpoints.
    for (unsigned i = 16; i-- > 0;)
        bits = bits << 3 | (i % 8);
    for (unsigned b = 0; b < 6; ++b)
        block[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
    uint8_t palette[8], alphas[16];
    uint32_t peer[16];
    for (unsigned a0 = 0; a0 < 256; ++a0) {
        for (unsigned a1 = 0; a1 < 256; ++a1) {
            block[0] = static_cast<uint8_t>(a0);
            block[1] = static_cast<uint8_t>(a1);
            ImgDxtDecodeAlphaPalette(palette, block[0], block[1]);
            ImgDxtDecodeAlphaValues(alphas, block);
            // The colour half of the block stays zero; only the alpha of the peer's texels is
            // looked at.
            ImgPeerSquishDecode(block, peer, 5);
            // The first eight texels take the indices 0 to 7, so they cover the whole palette.
            for (unsigned i = 0; i < 8; ++i) {
                // The added 3 or 2 rounds the division by 7 or 5. For 255 and 0, index 2 is (6 *
                // 255 + 3) / 7 = 219; for 0 and 255 it is (255 + 2) / 5 = 51. Equal endpoints fall
                // into the six-value branch.
                unsigned want;
                if (i < 2)
                    want = i ? a1 : a0;
                else if (a0 > a1)
                    want = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
                else
                    want = i == 6 ? 0 : i == 7 ? 255 : ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
                ASSERT_EQ(palette[i], want) << a0 << " " << a1 << " " << i;
                ASSERT_EQ(alphas[i], want);
                ASSERT_LE(std::abs(static_cast<int>(peer[i] >> 24) - static_cast<int>(want)), 1);
            }
        }
    }
}

TEST(ImgDxt, DecodingAgreesWithLibsquish) {
    uint32_t state = 99;
    uint8_t block[16];
    uint32_t ours[16], peer[16];
    for (int n = 0; n < 20000; ++n) {
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(ImgTestRandom(&state));
        struct Mode {
            int peer;
            unsigned alphaEnc;
        };
        // One random block is read in three ways: DXT1 uses its first 8 bytes as colour, and the
        // other two modes use them as alpha, with the colour in the last 8.
        for (const Mode mode : {Mode{1, IMG_DXT_ALPHA_1BIT}, Mode{3, IMG_DXT_ALPHA_EXPLICIT}, Mode{5, IMG_DXT_ALPHA_INTERP}}) {
            // The 16-byte formats choose three colours by the same order
            // as DXT1; libsquish always takes four there.
            const uint8_t* color = block + (mode.peer == 1 ? 0 : 8);
            if (mode.peer != 1 && Color0(color) <= Color1(color))
                continue;
            ImgDxtDecodeBlock(ours, block, mode.alphaEnc, IMG_DXT_COLOR_PLAIN);
            ImgPeerSquishDecode(block, peer, mode.peer);
            for (unsigned t = 0; t < 16; ++t) {
                for (unsigned c = 0; c < 32; c += 8) {
                    const int a = (ours[t] >> c) & 0xff, b = (peer[t] >> c) & 0xff;
                    ASSERT_LE(std::abs(a - b), 1) << n << " fmt " << mode.peer << " texel " << t << " bit " << c;
                }
            }
        }
    }
}

TEST(ImgDxt, ThreeColourBlocksDecodeTheMeanAndTransparentBlack) {
    uint8_t block[8];
    ImgDxtStore16(block, 0x0000);
    ImgDxtStore16(block + 2, 0xffff);
    ImgDxtStore32(block + 4, 0xe4);  // texels 0-3 take indices 0, 1, 2, 3
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(texels[0], 0xff000000u);
    EXPECT_EQ(texels[1], 0xffffffffu);
    // The mean of 0 and 255 is 127.5, so this also fixes that halves round up to 0x80.
    EXPECT_EQ(texels[2], 0xff808080u);
    EXPECT_EQ(texels[3], 0u);
    // Equal colours are three-colour too: index 3 is transparent black, in
    // every decoding mode.
    ImgDxtStore16(block, 0x1234);
    ImgDxtStore16(block + 2, 0x1234);
    for (const unsigned colorMode : {IMG_DXT_COLOR_PLAIN, IMG_DXT_COLOR_PREMULTIPLIED}) {
        ImgDxtDecodeBlock(texels, block, IMG_DXT_ALPHA_1BIT, colorMode);
        // The mean of two equal colours must be the colour itself, without a rounding error.
        EXPECT_EQ(texels[2], ImgDxtExpand565(0x1234)) << colorMode;
        EXPECT_EQ(texels[3], 0u) << colorMode;
    }
    // Beside an alpha half the colour half's index 3 repeats the mean; the
    // alpha half alone decides the alpha.
    uint8_t withAlpha[16];
    ImgDxtSetSolidAlphaBlock(withAlpha, 0x80);
    // The same colour half is reused behind an alpha half, so a difference in texel 3 can come
    // only from the change of alpha mode.
    std::memcpy(withAlpha + 8, block, 8);
    ImgDxtDecodeBlock(texels, withAlpha, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(texels[3], 0x80000000u | (ImgDxtExpand565(0x1234) & 0xffffff));
}

TEST(ImgDxt, ColourModesRoundTrip) {
    uint32_t texels[16], decoded[16];
    uint8_t block[16];
    // Premultiplied: (64, 32, 0) at alpha 128 is (128, 64, 0) straight.
    Fill(texels, 0x80804000);
    // Encoding and decoding must use the same colour mode, since the stored colour is the straight
    // one and the decoder has to multiply the alpha back in.
    EXPECT_EQ(ImgDxtEncodeBlock(block, texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED), 4u);
    ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED);
    EXPECT_LE(ImgPeerRmse(decoded, texels, 16, true), 3.0);
    // Brightness in the alpha half: colour scaled up, then back down.
    Fill(texels, 0xff402010);
    EXPECT_EQ(ImgDxtEncodeBlock(block, texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS), 4u);
    // The stored brightness is 0x40, the largest channel of the colour 0x402010.
    EXPECT_EQ(block[0], 0x40);
    ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
    EXPECT_LE(ImgPeerRmse(decoded, texels, 16, true), 2.0);
    // Explicit alpha: (a * 15 + 128) / 255 per texel.
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = static_cast<uint32_t>(i * 17) << 24 | 0x123456;
    EXPECT_EQ(ImgDxtEncodeBlock(block, texels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN), 4u);
    // The alphas are multiples of 17, so texel i becomes exactly i: 17 gives (255 + 128) / 255 =
    // 1. The even texel takes the low four bits, so texels 0 and 1 make 0x10, and texels 14 and 15
    // make 0xfe.
    EXPECT_EQ(block[0], 0x10);
    EXPECT_EQ(block[7], 0xfe);
    // Alpha only.
    EXPECT_EQ(ImgDxtEncodeBlock(block, texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE), 2u);
    ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
    // Without a colour half the colour decodes to zero, and what is left is the alpha: 0 for texel
    // 0 and 255 for texel 15.
    EXPECT_EQ(decoded[0], 0u);
    EXPECT_EQ(decoded[15], 0xff000000u);
}

// The quality encoder against the peers on the test card: an error of the
// same order as theirs (not a match bit for bit, which no two encoders give).
TEST(ImgDxt, QualityEncoderIsInTheRangeOfThePeers) {
    const auto blocks = CardBlocks(64);
    double ours = 0, squish = 0, stb = 0;
    uint8_t block[16];
    uint32_t decoded[16];
    for (const auto& texels : blocks) {
        std::vector<uint32_t> opaque(texels);
        // The alpha is forced to opaque so that the three encoders work on the same colour problem
        // and none spends an index on transparency.
        for (uint32_t& t : opaque)
            t |= 0xff000000u;
        ImgDxtEncodeBlock(block, opaque.data(), IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PLAIN);
        ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        ours += ImgPeerRmse(decoded, opaque.data(), 16, false);
        ImgPeerSquishEncode(opaque.data(), block, 1);
        ImgPeerSquishDecode(block, decoded, 1);
        squish += ImgPeerRmse(decoded, opaque.data(), 16, false);
        ImgPeerStbEncode(opaque.data(), block, false);
        // Both peers' blocks go through the libsquish decoder, while ours goes through the
        // library's own.
        ImgPeerSquishDecode(block, decoded, 1);
        stb += ImgPeerRmse(decoded, opaque.data(), 16, false);
    }
    ours /= blocks.size();
    squish /= blocks.size();
    stb /= blocks.size();
    // Mean errors over the card's 256 blocks are compared, so a single block may do worse. The
    // factor of 1.35 leaves room for a different error measure.
    EXPECT_LT(ours, 1.35 * squish) << "ours " << ours << " squish " << squish << " stb " << stb;
    EXPECT_LT(ours, 1.35 * stb) << "ours " << ours << " squish " << squish << " stb " << stb;
}

// The library's search against the same search written plainly, byte for
// byte: the card's blocks and generated ones (noise, gradients with noise,
// few colours, near-flat colours, random alpha), opaque and with the one-bit
// alpha threshold.
TEST(ImgDxt, QualityEncoderMatchesThePlainSearch) {
    // A card of 256 gives 4096 blocks, to which 40000 generated ones are added.
    std::vector<std::vector<uint32_t>> blocks = CardBlocks(256);
    uint64_t state = 0x9e3779b97f4a7c15u;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The upper half of the state is returned because the low bits of such a generator repeat
        // after short periods.
        return static_cast<uint32_t>(state >> 32);
    };
    for (unsigned n = 0; n < 40000; ++n) {
        std::vector<uint32_t> block(16);
        const uint32_t a = next(), b = next();
        // The noise lies between 1 and 24; a zero would make the modulo below undefined.
        const unsigned kind = n % 5, noise = 1 + next() % 24;
        for (unsigned t = 0; t < 16; ++t) {
            uint32_t p = 0;
            for (unsigned shift = 0; shift < 32; shift += 8) {
                // The four channels, alpha included, are generated alike, except in the last kind,
                // which has random alpha over a colour rising by 3 a texel.
                const int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
                int v;
                if (kind == 0)
                    v = static_cast<int>(next() & 0xff);
                else if (kind == 1)
                    v = ca + (cb - ca) * static_cast<int>(t) / 15 + static_cast<int>(next() % noise) -
                        static_cast<int>(noise / 2);
                else if (kind == 2)
                    v = (next() & 1) ? ca : cb;
                else if (kind == 3)
                    v = ca + static_cast<int>(next() % 3) - 1;
                else
                    v = shift == 24 ? static_cast<int>(next() & 0xff) : ca + static_cast<int>(t) * 3;
                // The value is clamped before the shift, because noise and ramps can leave 0 to
                // 255 and would spill into the neighbouring channels.
                p |= static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
            }
            block[t] = p;
        }
        blocks.push_back(block);
    }
    unsigned mismatches = 0;
    for (const auto& texels : blocks) {
        for (unsigned threshold : {0u, 128u}) {
            uint8_t ours[8], plain[8];
            ImgDxtEncodeColorBlock(ours, texels.data(), threshold);
            ImgDxtPlainEncodeColor(plain, texels.data(), threshold);
            // The counter moves only when the bytes differ. The first five differences are
            // reported one by one and the rest show in the final count, which keeps a broad
            // failure readable.
            if (std::memcmp(ours, plain, 8) != 0 && ++mismatches <= 5)
                ADD_FAILURE() << "threshold " << threshold << " texel 0 " << std::hex << texels[0];
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

using ImgDxtDeathTest = ImgTest;

TEST_F(ImgDxtDeathTest, ContractViolationsAssert) {
    uint32_t texels[16] = {};
    uint8_t block[16] = {};
    // The expected text includes the name of the switch variable, so renaming it in the library
    // means changing it here.
    EXPECT_ASSERTION(ImgDxtDecodeBlock(texels, block, 0, 0), "No valid case for switch variable 'alphaEnc'");
    // 256 is the first value that does not fit the byte an endpoint is stored in.
    EXPECT_ASSERTION(ImgDxtSetSolidAlphaBlock(block, 256), "alpha <= 0xff");
}

}  // namespace
