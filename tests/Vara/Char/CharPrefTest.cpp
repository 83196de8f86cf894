// Story-milestone packing and the guesting-summary upgrade.

#include <gtest/gtest.h>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/CharPref.h"

TEST(CharPref, MilestoneFlagsPackIntoOneByte) {
    EXPECT_EQ(PackStoryMilestoneFlags(0x0F), 0x07);
    EXPECT_EQ(PackStoryMilestoneFlags(0x08), 0x00);
    EXPECT_EQ(UnpackStoryMilestoneFlags(0xFF), 0x07u);
    for (uint32_t flags = 0; flags < 8; ++flags)
        EXPECT_EQ(UnpackStoryMilestoneFlags(PackStoryMilestoneFlags(flags)), flags);
}

TEST(CharPref, GuestingSummaryUpgradeKeepsTheOrder) {
    CTempHeap heap(1, MemCategoryGetCharClient());
    const uint32_t worlds[] = {1001, 2002};
    uint32_t count = 99;
    GuestingSummaryEntry* entries = nullptr;
    UpgradeGuestingSummaryV0(2, worlds, &count, &entries, &heap);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0].unlockTime, 0u);
    EXPECT_EQ(entries[0].shardId, 1001u);
    EXPECT_EQ(entries[1].shardId, 2002u);
    UpgradeGuestingSummaryV0(0, nullptr, &count, &entries, &heap);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
}
