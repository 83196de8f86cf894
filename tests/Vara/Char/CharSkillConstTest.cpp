// Skill-slot unlock levels and level-scaled values with a configuration table of the test's own.

#include <gtest/gtest.h>

#include <map>

#include "Vara/Char/CharSkillConst.h"
#include "Vara/Content/ContentConfig.h"

namespace {

// Installs itself as the content table when built and sets the table to null when destroyed. It
// does not restore an earlier table, so only one Config should be alive at a time.
class Config : public IContentConfigTable {
public:
    Config() { ContentConfigSetTable(this); }
    ~Config() { ContentConfigSetTable(nullptr); }
    // Returns a pointer into the map, or null for an entry the test has not set. Map nodes stay in
    // place, so a test can overwrite or add values between calls.
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

TEST(CharSkillConst, UnlockLevelsByTypeVariantAndFlag) {
    Config config;
    // Each entry holds its own number less 500, so an expected level names the entry that was
    // read: 17 can only come from 517.
    for (uint32_t entry = 504; entry <= 521; ++entry)
        config.values[entry] = ContentValueInitInteger(static_cast<int32_t>(entry - 500));
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(0, 0, false), 8u);   // 508
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(4, 1, true), 7u);    // 507 in every case
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(5, 0, true), 0u);    // none
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(8, 0, true), 6u);    // 506
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(9, 1, false), 17u);  // 517
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(11, 0, false), 18u); // 518
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(10, 0, false), 0u);
    config.values[510] = ContentValueInitInteger(-4);  // negative from content: 0
    EXPECT_EQ(ConstCharSkillSlotUnlockLevel(6, 0, false), 0u);
}

TEST(CharSkillConst, ScaledValuesLevelSumsAndExperience) {
    Config config;
    config.values[525] = ContentValueInitInteger(100);
    config.values[524] = ContentValueInitInteger(10);
    config.values[523] = ContentValueInitInteger(20);
    // The factor grows from 1 at level 10 to 3 at level 20. Level 15 gives 1 + 2 * 5/10 = 2, hence
    // 200, and level 80 stays at 300.
    config.values[522] = ContentValueInitNumber(3.0f);
    EXPECT_EQ(ConstCharSkillScaledValue(6, 5), 100u);   // below the low level
    EXPECT_EQ(ConstCharSkillScaledValue(6, 15), 200u);  // halfway: factor 2
    EXPECT_EQ(ConstCharSkillScaledValue(6, 80), 300u);
    EXPECT_EQ(ConstCharSkillScaledValue(5, 80), 0u);
    EXPECT_EQ(ConstCharSkillScaledValue(7, 80), 1u);  // no base: at least 1
    config.values[553] = ContentValueInitInteger(11);
    EXPECT_EQ(ConstCharLevelSum(80, 0), 70u);
    EXPECT_EQ(ConstCharLevelSum(80, 30), 50u);
    EXPECT_EQ(ConstCharLevelSum(10, 0), 0u);
    // The expected scales fit 1 - value * (1 - 40/80): 0.5 gives 0.75, while 4.0 would give -1 and
    // is held at 0.
    config.values[497] = ContentValueInitNumber(0.5f);
    EXPECT_FLOAT_EQ(ConstCharExperienceScale(80, 40), 0.75f);
    EXPECT_FLOAT_EQ(ConstCharExperienceScale(80, 80), 1.0f);
    config.values[497] = ContentValueInitNumber(4.0f);
    EXPECT_FLOAT_EQ(ConstCharExperienceScale(80, 40), 0.0f);
}

}  // namespace
