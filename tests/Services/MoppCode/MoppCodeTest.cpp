/*
 * Checks MoppCodeTypeCallback, which reverses the byte order of a block's 20-byte header in place
 * and leaves the byte code behind it alone. Damaged blocks must be refused, counted as data
 * failures and left as they were.
 */
#include "Services/MoppCode/MoppCode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/DataCheck.h"

namespace {

// Builds four floats, a 32-bit length, the byte code and one trailing byte: a length of 100 gives
// 20 + 100 + 1 = 121 bytes. A negative length adds no byte code.
std::vector<uint8_t> Block(float x, int32_t size, uint32_t extra = 1) {
    std::vector<uint8_t> block(20 + static_cast<size_t>(size > 0 ? size : 0) + extra, 0xAB);
    const float offsets[4] = {x, 2.0f, -3.0f, 4.0f};
    std::memcpy(block.data(), offsets, 16);
    std::memcpy(block.data() + 16, &size, 4);
    return block;
}

}  // namespace

TEST(MoppCode, SoundBlocksTurnTheirHeaderOnly) {
    std::vector<uint8_t> block = Block(1.0f, 100);
    ASSERT_EQ(block.size(), 121u);
    const std::vector<uint8_t> original = block;
    PackMoppType field{static_cast<uint32_t>(block.size()), block.data()};
    EXPECT_TRUE(MoppCodeTypeCallback(3, &field));
    EXPECT_EQ(block, original);
    EXPECT_TRUE(MoppCodeTypeCallback(5, &field));
    // Each four-byte word is mirrored: byte 1 must hold the original byte 0 + 3 - 1 = 2.
    for (size_t at = 0; at < 20; ++at)
        EXPECT_EQ(block[at], original[(at & ~3u) + 3 - (at & 3u)]);
    EXPECT_TRUE(std::equal(block.begin() + 20, block.end(), original.begin() + 20));
}

TEST(MoppCode, DamagedHeadersFailWithoutChange) {
    struct Case {
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        {Block(1e9f, 100)},          // an offset of exactly 1e9
        {Block(-1e9f, 100)},
        {Block(NAN, 100)},
        {Block(1.0f, 100, 2)},       // byte count not 20 + size + 1
        {Block(1.0f, 10000000)},     // byte code too long
        {Block(1.0f, -5, 0)},        // negative length
        {std::vector<uint8_t>(12)},  // shorter than a header
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = c.block;
        const unsigned failures = DataCheckGetFailures();
        PackMoppType field{static_cast<uint32_t>(block.size()), block.data()};
        EXPECT_FALSE(MoppCodeTypeCallback(6, &field));
        EXPECT_EQ(block, c.block);
        // The failure count is global, so only its growth is compared.
        EXPECT_GT(DataCheckGetFailures(), failures);
    }
}
