/*
 * Checks that TBitArray grows as bits are set, and that testing, clearing and searching beyond its
 * words are harmless.
 */
#include "Core/Collections/BitArray.h"

#include <gtest/gtest.h>

TEST(BitArray, SetClearTestAndFindNextSet) {
    TBitArray bits;
    EXPECT_EQ(bits.FindNextSet(0), -1);
    for (unsigned i : {3u, 31u, 32u, 100u, 190u})
        bits.Set(i);
    // Bit 190 lies in word 190 / 32 = 5, so six words are needed.
    EXPECT_EQ(bits.Words().Count(), 6u);
    EXPECT_TRUE(bits.Test(31));
    EXPECT_FALSE(bits.Test(30));
    EXPECT_FALSE(bits.Test(5000));
    struct Case {
        unsigned from;
        int want;
    };
    const Case cases[] = {{0, 3}, {3, 3}, {4, 31}, {32, 32}, {33, 100}, {101, 190}, {191, -1}, {9999, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(bits.FindNextSet(c.from), c.want) << c.from;
    bits.Clear(100);
    bits.Clear(9999);
    EXPECT_EQ(bits.FindNextSet(33), 190);
    bits.ClearAll();
    EXPECT_EQ(bits.FindNextSet(0), -1);
}
