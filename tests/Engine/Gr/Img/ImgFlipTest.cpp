/*
 * Checks in-place mirroring of mip chains by comparing decoded pixels with a plain mirror of the
 * pixels decoded beforehand. A test allocates a chain, fills it, takes a snapshot, flips, and
 * decodes again. Since the flip overwrites its input, the snapshot has to come first. Comparing in
 * ARGB lets one reference serve packed and block formats alike. The chains start at several sizes
 * so that levels fall on whole blocks, inside one block, or across blocks only partly used, and
 * formats that cannot be flipped must assert.
 */
#include "Engine/Gr/Img/ImgFlip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgFlipTest = ImgTest;

// x swaps columns and y swaps rows; name only labels failures.
struct Axes {
    bool x, y;
    const char* name;
};
// The order matters: tests pick entries by index, 0 for x, 1 for y and 2 for both.
constexpr Axes AXES[] = {{true, false, "x"}, {false, true, "y"}, {true, true, "xy"}};

// The next mip size, rounded down but never below 1 on a side: 5 x 2 gives 2 x 1, then 1 x 1.
Coord2u Half(Coord2u d) { return {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1}; }

// Levels of any count, block formats down to 1 x 1 included.
struct Image {
    // Owns the bytes that bits points into. A copied Image would still point into the store of the
    // original, so pass it by reference.
    std::vector<std::vector<uint8_t>> store;
    std::vector<uint8_t*> bits;
    Image(uint32_t format, Coord2u dims, unsigned levels) {
        // dims is halved here, so the size is asked for as level 0 of the smaller image; passing i
        // as well would shrink it twice.
        for (unsigned i = 0; i < levels; ++i, dims = Half(dims))
            store.emplace_back(ImgCalcFormatLevelSize(format, dims, 0));
        // Pointers are taken only once store has all its levels, so growth of store cannot affect
        // them.
        for (auto& level : store)
            bits.push_back(level.data());
    }
};

// Level `level` of an image decoded to ARGB pixels.
std::vector<uint32_t> Pixels(const Image& image, uint32_t format, Coord2u dims, unsigned level) {
    // The blit is given the size of the level itself, so dims has to be walked down to it first.
    for (unsigned i = 0; i < level; ++i)
        dims = Half(dims);
    std::vector<uint32_t> out(size_t{dims.x} * dims.y);
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* s[1] = {image.bits[level]};
    ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, format, nullptr, dims, 1, 0, nullptr);
    return out;
}

// The reference result, built into a new vector. With width 3 and x set, column 0 reads column 2
// and column 1 reads itself.
std::vector<uint32_t> Mirror(const std::vector<uint32_t>& pixels, Coord2u dims, Axes axes) {
    std::vector<uint32_t> out(pixels.size());
    for (uint32_t y = 0; y < dims.y; ++y)
        for (uint32_t x = 0; x < dims.x; ++x)
            out[size_t{y} * dims.x + x] =
                pixels[size_t{axes.y ? dims.y - 1 - y : y} * dims.x + (axes.x ? dims.x - 1 - x : x)];
    return out;
}

// Random bytes in every level.
void Fill(const Image& image, uint32_t format, Coord2u dims, unsigned levels, uint32_t seed) {
    for (unsigned i = 0; i < levels; ++i, dims = Half(dims)) {
        const uint64_t bytes = ImgCalcFormatLevelSize(format, dims, 0);
        // seed is a local copy that advances from byte to byte and on through the levels, so
        // levels get different content while a repeated call starts the same sequence again. The
        // const Image does not prevent the write, because only the pointers are const.
        for (uint64_t b = 0; b < bytes; ++b)
            image.bits[i][b] = static_cast<uint8_t>(ImgTestRandom(&seed));
    }
}

// Flips the whole chain in place; dims is the size of level 0, not of a smaller level.
void Flip(const Image& image, uint32_t format, Coord2u dims, unsigned levels, Axes axes) {
    ImgFlipLevels(image.bits.data(), format, {dims, levels, axes.x, axes.y});
}

// Pixels of every size on odd and even sides, each axis set: the result is
// the mirror of the original.
TEST_F(ImgFlipTest, UncompressedLevelsMirror) {
    const uint32_t formats[] = {GR_FORMAT_L_8, GR_FORMAT_RGB_565, GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888};
    // The second levels are 1 x 1, 1 x 1 and 2 x 1, so sides that can no longer be mirrored are
    // covered too.
    const Coord2u sizes[] = {{3, 3}, {2, 1}, {5, 2}};
    for (const uint32_t format : formats) {
        for (const Coord2u dims : sizes) {
            for (const Axes axes : AXES) {
                Image image(format, dims, 2);
                Fill(image, format, dims, 2, format * 31 + dims.x);
                const auto before0 = Pixels(image, format, dims, 0), before1 = Pixels(image, format, dims, 1);
                Flip(image, format, dims, 2, axes);
                EXPECT_EQ(Pixels(image, format, dims, 0), Mirror(before0, dims, axes))
                    << format << " " << dims.x << "x" << dims.y << " " << axes.name;
                EXPECT_EQ(Pixels(image, format, dims, 1), Mirror(before1, Half(dims), axes));
            }
        }
    }
    // Both axes equal one after the other; the centre of 3 x 3 stays.
    Image both(GR_FORMAT_ARGB_8888, {3, 3}, 1), steps(GR_FORMAT_ARGB_8888, {3, 3}, 1);
    Fill(both, GR_FORMAT_ARGB_8888, {3, 3}, 1, 9);
    // The same seed as for both, so the two images start equal and can be compared after their
    // different flips.
    Fill(steps, GR_FORMAT_ARGB_8888, {3, 3}, 1, 9);
    // Index 4 is row 1, column 1 of the 3 x 3 image.
    const auto centre = Pixels(both, GR_FORMAT_ARGB_8888, {3, 3}, 0)[4];
    Flip(both, GR_FORMAT_ARGB_8888, {3, 3}, 1, AXES[2]);
    Flip(steps, GR_FORMAT_ARGB_8888, {3, 3}, 1, AXES[0]);
    Flip(steps, GR_FORMAT_ARGB_8888, {3, 3}, 1, AXES[1]);
    EXPECT_EQ(Pixels(both, GR_FORMAT_ARGB_8888, {3, 3}, 0), Pixels(steps, GR_FORMAT_ARGB_8888, {3, 3}, 0));
    EXPECT_EQ(Pixels(both, GR_FORMAT_ARGB_8888, {3, 3}, 0)[4], centre);
}

// Levels of whole blocks and levels inside one block mirror exactly: the
// indices move, the endpoints stay.
TEST_F(ImgFlipTest, BlockLevelsMirrorExactly) {
    const uint32_t formats[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5, GR_FORMAT_DXTA};
    const Coord2u dims = {16, 16};
    // The first three levels are made of whole 4 x 4 blocks; the last two use only part of a
    // single block.
    const unsigned levels = 5;  // 16, 8, 4, 2, 1
    for (const uint32_t format : formats) {
        for (const Axes axes : AXES) {
            Image image(format, dims, levels);
            // Random bytes serve as blocks here because nothing is encoded again: the expected
            // pixels come from decoding those same bytes.
            Fill(image, format, dims, levels, format);
            std::vector<std::vector<uint32_t>> before;
            for (unsigned l = 0; l < levels; ++l)
                before.push_back(Pixels(image, format, dims, l));
            Flip(image, format, dims, levels, axes);
            Coord2u d = dims;
            for (unsigned l = 0; l < levels; ++l, d = Half(d))
                EXPECT_EQ(Pixels(image, format, dims, l), Mirror(before[l], d, axes))
                    << format << " " << axes.name << " level " << l;
        }
    }
}

// A level smaller than its block mirrors its used texels and keeps the
// indices of the others; 1 x 1 is left as it was.
TEST_F(ImgFlipTest, SmallLevelsKeepTheirUnusedTexels) {
    Image image(GR_FORMAT_DXT5, {2, 2}, 2);
    Fill(image, GR_FORMAT_DXT5, {2, 2}, 2, 77);
    uint32_t before[16], after[16];
    // The block is decoded directly to get all 16 texels; Pixels would return only the four inside
    // the 2 x 2 level.
    ImgDxtDecodeBlock(before, image.bits[0], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    // The 1 x 1 level is kept as its raw 16 byte block, so a change to endpoints or indices shows
    // even if the visible texel stays the same.
    std::vector<uint8_t> small(image.bits[1], image.bits[1] + 16);
    Flip(image, GR_FORMAT_DXT5, {2, 2}, 2, AXES[2]);
    ImgDxtDecodeBlock(after, image.bits[0], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    // A 2 x 2 level uses the first two texels of the first two rows of its block. Flipping both
    // axes reverses this list: texel 0 takes 5, and texel 1 takes 4.
    const unsigned used[4] = {0, 1, 4, 5};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(after[used[i]], before[used[3 - i]]) << i;
    for (unsigned t = 0; t < 16; ++t) {
        // Columns 2 and 3, and rows 2 and 3, lie outside the 2 x 2 level.
        if (t % 4 >= 2 || t >= 8) {
            EXPECT_EQ(after[t], before[t]) << t;
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(image.bits[1], image.bits[1] + 16), small);

    // 32 x 16 DXT1 flipped on y: the 4 x 2 level is mirrored within its two rows.
    Image wide(GR_FORMAT_DXT1, {32, 16}, 4);
    Fill(wide, GR_FORMAT_DXT1, {32, 16}, 4, 5);
    // Level 3 is 32 x 16 halved three times: 16 x 8, 8 x 4, 4 x 2.
    ImgDxtDecodeBlock(before, wide.bits[3], IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    Flip(wide, GR_FORMAT_DXT1, {32, 16}, 4, AXES[1]);
    ImgDxtDecodeBlock(after, wide.bits[3], IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned x = 0; x < 4; ++x) {
        EXPECT_EQ(after[x], before[4 + x]);
        EXPECT_EQ(after[4 + x], before[x]);
        // Row 2 is outside the level and must not move.
        EXPECT_EQ(after[8 + x], before[8 + x]);
    }
}

// Levels that a block mirror would split go through ARGB 8888 and are
// encoded again: the decoded result is the mirror, as near as DXT1 allows.
TEST_F(ImgFlipTest, SplitBlocksGoThroughArgb) {
    struct Case {
        Coord2u dims;
        unsigned levels, level;
    };
    // 8 x 2 is two blocks wide but fills only two rows of each. 4 x 16 halves to 2 x 8, one block
    // wide and two high; only that second level is compared.
    const Case cases[] = {{{8, 2}, 1, 0}, {{4, 16}, 2, 1}};
    for (const Case& c : cases) {
        Image image(GR_FORMAT_DXT1, c.dims, c.levels);
        // Smooth opaque content so that the encoder reproduces it closely.
        Coord2u d = c.dims;
        for (unsigned l = 0; l < c.levels; ++l, d = Half(d)) {
            std::vector<uint32_t> ramp(size_t{d.x} * d.y);
            // Only red varies, from 0 up to 239 for 16 texels (15 * 255 / 16), so comparing red
            // alone shows whether texels moved correctly.
            for (uint32_t i = 0; i < ramp.size(); ++i)
                ramp[i] = 0xff000000u | (i * 255 / ramp.size()) << 16 | 0x40;
            uint8_t* dst[1] = {image.bits[l]};
            const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(ramp.data())};
            ImgBltImage(dst, GR_FORMAT_DXT1, nullptr, src, GR_FORMAT_ARGB_8888, nullptr, d, 1, 0, nullptr);
        }
        d = c.dims;
        for (unsigned l = 0; l < c.level; ++l)
            d = Half(d);
        // Taken after the first encoding, so the tolerance of 12 has to cover only the loss of the
        // second one.
        const auto before = Pixels(image, GR_FORMAT_DXT1, c.dims, c.level);
        Flip(image, GR_FORMAT_DXT1, c.dims, c.levels, AXES[1]);
        const auto after = Pixels(image, GR_FORMAT_DXT1, c.dims, c.level);
        const auto want = Mirror(before, d, AXES[1]);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(static_cast<int>((after[i] >> 16) & 0xff), static_cast<int>((want[i] >> 16) & 0xff), 12)
                << c.dims.x << "x" << c.dims.y << " texel " << i;
    }
}

TEST_F(ImgFlipTest, RefusedFormatsAndNoFlags) {
    Image image(GR_FORMAT_ARGB_8888, {2, 2}, 1);
    Fill(image, GR_FORMAT_ARGB_8888, {2, 2}, 1, 1);
    const auto before = Pixels(image, GR_FORMAT_ARGB_8888, {2, 2}, 0);
    // With neither axis set the call must return without asserting and leave the pixels alone.
    ImgFlipLevels(image.bits.data(), GR_FORMAT_ARGB_8888, {{2, 2}, 1, false, false});
    EXPECT_EQ(Pixels(image, GR_FORMAT_ARGB_8888, {2, 2}, 0), before);

    Image wide(GR_FORMAT_ARGB_16161616F, {2, 2}, 1);
    // The expected text is part of the check, so rewording the assertion in the flip code means
    // changing it here. The two formats are stopped by different assertions.
    EXPECT_ASSERTION(ImgFlipLevels(wide.bits.data(), GR_FORMAT_ARGB_16161616F, {{2, 2}, 1, true, false}), "fullFlip");
    Image normals(GR_FORMAT_3DC, {4, 4}, 1);
    EXPECT_ASSERTION(ImgFlipLevels(normals.bits.data(), GR_FORMAT_3DC, {{4, 4}, 1, false, true}), "No valid case");
}

}  // namespace
