/*
 * Checks the single memory block that holds an image's mip chain: a table of level pointers at the
 * front, then the pixels, smallest level first. Level counts and sizes are tested as plain
 * arithmetic, then the offsets inside real blocks. Later tests change the number of levels, damage
 * a valid table to see it refused, and cover cubes and volumes, where several chains share one
 * allocation. Expected offsets are written in units of SLOT and measured with Offset.
 */
#include "Engine/Gr/Img/ImgMem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

// Size of one entry in the pointer table.
constexpr size_t SLOT = sizeof(uint8_t*);

// bits is both the pointer table and the start of the block, so this is the level's distance in
// bytes from the block's beginning.
size_t Offset(const ImgBits bits, unsigned level) {
    return static_cast<size_t>(bits[level] - reinterpret_cast<uint8_t*>(bits));
}

TEST(ImgMem, LevelArithmetic) {
    struct Case {
        uint32_t format;
        Coord2u dims;
        unsigned levels;
    };
    // A side that is no power of two counts like the next one up: 48 as 64 gives 7 levels, 3 as 4
    // gives 3, 65535 as 65536 gives 17. DXT chains stop at 4 x 4, two levels sooner: 256 down to 4
    // is 7.
    const Case cases[] = {
        {GR_FORMAT_ARGB_8888, {256, 256}, 9}, {GR_FORMAT_DXT1, {256, 256}, 7}, {GR_FORMAT_ARGB_8888, {48, 8}, 7},
        {GR_FORMAT_ARGB_8888, {3, 1}, 3},     {GR_FORMAT_ARGB_8888, {2, 2}, 2}, {GR_FORMAT_ARGB_8888, {1, 1}, 1},
        {GR_FORMAT_ARGB_8888, {65535, 65535}, 17}, {GR_FORMAT_DXT5, {65535, 65535}, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgCalcFormatLevelCount(c.format, c.dims), c.levels) << c.dims.x << "x" << c.dims.y;
    // Level 6 of 256 x 256 is 4 x 4, one 8-byte block. On the next line level 3 is 1 x 1 and still
    // takes a whole 16-byte block.
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, {256, 256}, 6), 8u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {8, 8}, 3), 16u);
    // 5 x 3 x 3 bytes: rows are not padded.
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_RGB_888, {5, 3}, 0), 45u);
    // 64 blocks of 8 bytes. At level 7 the width is 2, which still needs one block; at level 1 of
    // the 565 case it is 5 pixels of 2 bytes.
    EXPECT_EQ(ImgCalcPitch(GR_FORMAT_DXT1, 256, 0), 512u);
    EXPECT_EQ(ImgCalcPitch(GR_FORMAT_DXT1, 256, 7), 8u);
    EXPECT_EQ(ImgCalcPitch(GR_FORMAT_RGB_565, 10, 1), 10u);
}

TEST(ImgMem, LayoutPutsTheSmallestLevelRightAfterTheSlots) {
    ImgTestImage image(GR_FORMAT_ARGB_8888, {4, 4}, 0);
    // 12 slots; levels 4 x 4, 2 x 2 and 1 x 1 each at a multiple of 16.
    EXPECT_EQ(ImgMemCountLevels(image.bits), 3u);
    // The 1 x 1 level needs 4 bytes but occupies 16, which puts 2 x 2 at 16 and 4 x 4 at 32; its
    // 64 bytes end the block.
    EXPECT_EQ(Offset(image.bits, 2), 12 * SLOT);
    EXPECT_EQ(Offset(image.bits, 1), 12 * SLOT + 16);
    EXPECT_EQ(Offset(image.bits, 0), 12 * SLOT + 32);
    EXPECT_EQ(ImgMemGetLayoutBytes(GR_FORMAT_ARGB_8888, {4, 4}, 0), 12 * SLOT + 32 + 64);
    for (unsigned s = 3; s < 12; ++s)
        EXPECT_EQ(image.bits[s], nullptr);
    EXPECT_TRUE(ImgMemIsValid(image.bits, GR_FORMAT_ARGB_8888, {4, 4}, 3, false));

    // Eight levels take 13 slots, rounded up with the table to 16 bytes.
    ImgTestImage big(GR_FORMAT_ARGB_8888, {128, 128}, 8);
    // With 8-byte slots, 13 x 8 = 104 bytes round up to 112, the size of 14 slots.
    EXPECT_EQ(Offset(big.bits, 7), 14 * SLOT);
    ImgTestImage dxt(GR_FORMAT_DXT1, {256, 256}, 0);
    EXPECT_EQ(ImgMemCountLevels(dxt.bits), 7u);
    // The 4 x 4 level is one 8-byte block, yet the next level starts 16 bytes on.
    EXPECT_EQ(Offset(dxt.bits, 5) - Offset(dxt.bits, 6), 16u);
}

TEST(ImgMem, SetLevelsKeepsTheLevelsItKeeps) {
    ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {4, 4}, 0, 0);
    // A different byte per level, so that after each change the contents show which old level a
    // new one came from.
    for (unsigned level = 0; level < 3; ++level)
        std::memset(bits[level], 0x10 + level, ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {4, 4}, level));
    // The same number of levels hands back the same block.
    EXPECT_EQ(ImgMemSetLevels(bits, GR_FORMAT_ARGB_8888, {4, 4}, 3), bits);

    const size_t smallest = Offset(bits, 2);
    // The returned pointer replaces bits. Two larger levels are added in front, so the old level n
    // becomes level n + 2.
    bits = ImgMemSetLevels(bits, GR_FORMAT_ARGB_8888, {16, 16}, 5);
    ASSERT_EQ(ImgMemCountLevels(bits), 5u);
    // Old levels 0-2 are new levels 2-4, with their bytes, smallest first.
    EXPECT_EQ(Offset(bits, 4), smallest);
    EXPECT_EQ(bits[4][0], 0x12);
    EXPECT_EQ(bits[3][15], 0x11);
    EXPECT_EQ(bits[2][63], 0x10);
    EXPECT_TRUE(ImgMemIsValid(bits, GR_FORMAT_ARGB_8888, {16, 16}, 5, false));

    // The other direction: the three largest levels go, and old levels 3 and 4 become 0 and 1.
    bits = ImgMemSetLevels(bits, GR_FORMAT_ARGB_8888, {2, 2}, 2);
    ASSERT_EQ(ImgMemCountLevels(bits), 2u);
    EXPECT_EQ(bits[1][0], 0x12);
    EXPECT_EQ(bits[0][15], 0x11);
    EXPECT_TRUE(ImgMemIsValid(bits, GR_FORMAT_ARGB_8888, {2, 2}, 2, false));
    ImgMemFree(bits);
    ImgMemFree(nullptr);
}

TEST(ImgMem, ValidationRefusesWhatIsNotTheLayout) {
    // 16 x 16 in DXT5 has three levels (16, 8, 4), in slots 0 to 2.
    ImgTestImage image(GR_FORMAT_DXT5, {16, 16}, 0);
    EXPECT_TRUE(ImgMemIsValid(image.bits, GR_FORMAT_DXT5, {16, 16}, 0, false));
    EXPECT_FALSE(ImgMemIsValid(image.bits, GR_FORMAT_DXT5, {32, 16}, 0, false));
    EXPECT_FALSE(ImgMemIsValid(image.bits, GR_FORMAT_DXT1, {16, 16}, 0, false));
    EXPECT_FALSE(ImgMemIsValid(nullptr, GR_FORMAT_DXT5, {16, 16}, 0, false));

    // A non-null slot past the last level.
    image.bits[4] = image.bits[0];
    EXPECT_FALSE(ImgMemIsValid(image.bits, GR_FORMAT_DXT5, {16, 16}, 0, false));
    image.bits[4] = nullptr;
    // A first slot of null.
    uint8_t* first = image.bits[0];
    image.bits[0] = nullptr;
    EXPECT_FALSE(ImgMemIsValid(image.bits, GR_FORMAT_DXT5, {16, 16}, 0, false));
    // Restored because the block is copied as a valid layout below.
    image.bits[0] = first;

    // The same layout inside a block 8 KiB larger: slack only when allowed.
    const size_t layout = ImgMemGetLayoutBytes(GR_FORMAT_DXT5, {16, 16}, 0);
    auto* block = static_cast<ImgBits>(MEM_ALLOC(layout + 8192, 0));
    std::memcpy(block, image.bits, layout);
    const ptrdiff_t shift = reinterpret_cast<uint8_t*>(block) - reinterpret_cast<uint8_t*>(image.bits);
    // The copied slots still point into the first block; adding the distance between the blocks
    // gives them the same offsets in the new one.
    for (unsigned level = 0; level < 3; ++level)
        block[level] += shift;
    EXPECT_FALSE(ImgMemIsValid(block, GR_FORMAT_DXT5, {16, 16}, 0, false));
    EXPECT_TRUE(ImgMemIsValid(block, GR_FORMAT_DXT5, {16, 16}, 0, true));
    // A table that is not a whole number of 16-byte rows is refused, not asserted.
    block[2] = reinterpret_cast<uint8_t*>(block) + 13 * SLOT;
    EXPECT_FALSE(ImgMemIsValid(block, GR_FORMAT_DXT5, {16, 16}, 0, true));
    MEM_FREE(block);
}

TEST(ImgMem, CubesAndVolumes) {
    ImgBits* cube = ImgMemAllocCube(GR_FORMAT_DXT1, {8, 8}, 0);
    EXPECT_TRUE(ImgMemIsValidCube(cube, GR_FORMAT_DXT1, {8, 8}, 0));
    EXPECT_FALSE(ImgMemIsValidCube(cube, GR_FORMAT_DXT1, {8, 8}, 1));
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(ImgMemCountLevels(cube[face]), 2u);
        // Only face 0's answer counts. It begins the allocation, and the faces behind it pass as
        // slack.
        EXPECT_TRUE(ImgMemIsValid(cube[face], GR_FORMAT_DXT1, {8, 8}, 0, true) || face > 0);
    }
    auto at = [](ImgBits face) { return reinterpret_cast<uintptr_t>(face); };
    // Faces lie at equal distances from each other, a rule that the repeated face below breaks.
    EXPECT_EQ(at(cube[1]) - at(cube[0]), at(cube[2]) - at(cube[1]));
    cube[3] = cube[2];
    EXPECT_FALSE(ImgMemIsValidCube(cube, GR_FORMAT_DXT1, {8, 8}, 0));
    // One call frees all six faces, as they share one allocation; the volume below is freed the
    // same way.
    ImgMemFree(cube);

    // Three slices of 4 x 2, each with its own chain of three levels. Level 0 has 4 x 2 x 4 = 32
    // bytes, the amount filled below.
    ImgBits* volume = ImgMemAllocVolume(GR_FORMAT_ARGB_8888, {4, 2, 3}, 0, 0);
    for (unsigned slice = 0; slice < 3; ++slice) {
        EXPECT_EQ(ImgMemCountLevels(volume[slice]), 3u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(volume[slice]) % 16, 0u);
        std::memset(volume[slice][0], static_cast<int>(slice), 32);
    }
    EXPECT_EQ(volume[2][0][31], 2);
    ImgMemFree(volume);
}

using ImgMemDeathTest = ImgTest;

// Wrong arguments stop in an assertion: a side of zero, a paletted cube, a block-compressed
// volume.
TEST_F(ImgMemDeathTest, MisuseAsserts) {
    EXPECT_ASSERTION(ImgCalcLevelCount({1, 1}, {0, 4}), "dims.x && dims.y");
    EXPECT_ASSERTION(ImgMemAllocCube(GR_FORMAT_P_8, {4, 4}, 0), "IMG_FMT_PALETTED");
    EXPECT_ASSERTION(ImgMemAllocVolume(GR_FORMAT_DXT1, {4, 4, 2}, 0, 0), "IMG_FMT_COMPRESSED");
}

}  // namespace
