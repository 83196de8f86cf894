// Character names, text ids and numeric buckets.

#include <gtest/gtest.h>

#include "Vara/Char/CharConst.h"

// These lookups run without loaded content. Values past the end differ by function: profession 10
// has no name and gives null but still has a text id, while an unlisted behavior gives a printable
// placeholder.
TEST(CharConst, NamesAndTexts) {
    EXPECT_EQ(ConstCharNameOfRace(4), 47812u);
    EXPECT_STREQ(ConstCharTokenOfRaceSex(4, 1), "thornelfemal");
    EXPECT_STREQ(ConstCharTokenOfRaceSex(0, 0), "pellikmale");
    EXPECT_STREQ(ConstCharProfessionName(9), "Reckoner");
    EXPECT_EQ(ConstCharProfessionName(10), nullptr);
    EXPECT_EQ(ConstCharProfessionTextId(10), 47376u);
    EXPECT_EQ(ConstCharAttributeText(10), 216690u);
    EXPECT_STREQ(ConstCharBehaviorName(14), "Idle/Run Scripts");
    EXPECT_STREQ(ConstCharBehaviorName(55), "Withdraw");
    EXPECT_STREQ(ConstCharBehaviorName(56), "(unknown)");
    EXPECT_TRUE(ConstCharProfessionStateIsLegend(16));
    EXPECT_FALSE(ConstCharProfessionStateIsAttunement(5));
}

TEST(CharConst, Buckets) {
    // Bands run from 0 to 12 with 6 for equal levels, and rise as the second level passes the
    // first. A gap of 20 either way lands on an end band.
    EXPECT_EQ(ConstCharLevelBand(40, 20), 0u);
    EXPECT_EQ(ConstCharLevelBand(20, 40), 12u);
    EXPECT_EQ(ConstCharLevelBand(30, 30), 6u);
    EXPECT_EQ(ConstCharLevelBand(30, 27), 5u);
    EXPECT_FLOAT_EQ(ConstCharAppearanceScale(0), 0.9f);
    EXPECT_FLOAT_EQ(ConstCharAppearanceScale(15), 1.1f);
    // 15 is the last step of the scale; 16 is outside it and gives the neutral 1.0.
    EXPECT_FLOAT_EQ(ConstCharAppearanceScale(16), 1.0f);
    // A tier begins exactly on its threshold, so one less stays in the tier below.
    EXPECT_EQ(ConstCharPlayTimeTier(10799), 0u);
    EXPECT_EQ(ConstCharPlayTimeTier(10800), 1u);
    EXPECT_EQ(ConstCharPlayTimeTier(18000), 2u);
    // Any progress leaves bucket 0, as 0.01 shows.
    const struct {
        float fraction;
        uint32_t bucket;
    } fractions[] = {{0.0f, 0}, {0.01f, 1}, {0.5f, 2}, {0.7f, 3}, {1.0f, 4}};
    for (const auto& f : fractions)
        EXPECT_EQ(ConstCharFractionBucket(f.fraction), f.bucket) << f.fraction;
}
