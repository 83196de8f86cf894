// Story-milestone packing.

#include <gtest/gtest.h>

#include "Vara/Char/CharPref.h"

// Checks that packing keeps only the low three flags, so 0x0F becomes 0x07, and that all eight
// combinations survive a round trip.
TEST(CharPref, MilestoneFlagsPackIntoOneByte) {
    EXPECT_EQ(PackStoryMilestoneFlags(0x0F), 0x07);
    EXPECT_EQ(PackStoryMilestoneFlags(0x08), 0x00);
    EXPECT_EQ(UnpackStoryMilestoneFlags(0xFF), 0x07u);
    for (uint32_t flags = 0; flags < 8; ++flags)
        EXPECT_EQ(UnpackStoryMilestoneFlags(PackStoryMilestoneFlags(flags)), flags);
}

