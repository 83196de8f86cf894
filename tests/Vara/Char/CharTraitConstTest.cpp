// Trait, proficiency and skill-slot constants.

#include "Vara/Char/CharTraitConst.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using CharTraits = ContentArchiveTest;

// Gives three trait definitions different profession masks in the word at offset 52 and asks the
// exclusion test about each through the loaded content. Bits 12 and 15 admit professions 4 and 9:
// the bits lie 3 apart and the numbers 5, so the bit cannot be the profession number plus a
// constant.
TEST_F(CharTraits, ProfessionMasksExcludeOthers) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(60);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint16_t masks[] = {0x0000, 1u << 12 | 1u << 15, 0x0040};  // none, rangers and reckoners, no profession bits
    for (uint32_t i = 0; i < 3; ++i) {
        // The record id is i + 1, so masks[0] belongs to trait 1 and the three lookups below
        // follow the order of the array.
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(60, 0, nullptr, 0, i + 1, nullptr, nullptr, 64));
        pack.SetU32(record + 52, masks[i]);
    }
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    const void* open = ContentContext()->GetTraitDef(1);
    const void* restricted = ContentContext()->GetTraitDef(2);
    const void* lowBits = ContentContext()->GetTraitDef(3);
    EXPECT_FALSE(ConstCharTraitExcludesProfession(3, open));
    EXPECT_FALSE(ConstCharTraitExcludesProfession(4, restricted));
    EXPECT_FALSE(ConstCharTraitExcludesProfession(9, restricted));
    EXPECT_TRUE(ConstCharTraitExcludesProfession(1, restricted));
    EXPECT_FALSE(ConstCharTraitExcludesProfession(10, restricted));  // outside 1-9: never excluded
    // 0x0040 is not zero, yet none of its bits names a profession, so it restricts nobody, just
    // like an empty mask.
    EXPECT_FALSE(ConstCharTraitExcludesProfession(1, lowBits));
}

// Slots count from 0 and come in pairs: slot 7 lies in tier 7 / 2 = 3, and tier 3 starts at slot 3
// * 2 = 6.
TEST(CharTraitConst, TiersTextsAndSlots) {
    EXPECT_EQ(ConstCharTraitTierForSlot(1), 0u);
    EXPECT_EQ(ConstCharTraitTierForSlot(2), 1u);
    EXPECT_EQ(ConstCharTraitTierForSlot(7), 3u);
    EXPECT_EQ(ConstCharTraitTierFirstSlot(3), 6u);
    EXPECT_EQ(ConstCharTraitTierOfCount(0), 0u);
    // Counting tiers rounds up: three slots fill one tier and open a second.
    EXPECT_EQ(ConstCharTraitTierOfCount(3), 2u);
    EXPECT_EQ(ConstCharTraitLineText(64), 49609u);
    EXPECT_EQ(ConstCharTraitLineText(69), 448424u);
    EXPECT_EQ(ConstCharSkillSlotIndex(0), 2u);
    EXPECT_EQ(ConstCharSkillSlotIndex(18), 25u);
    EXPECT_EQ(ConstCharSkillSlotIndexEx(8), 24u);
    EXPECT_EQ(ConstCharSkillSlotIndexEx(9), 7u);
    EXPECT_EQ(ConstCharSkillSlotText(12), 497949u);
    EXPECT_EQ(ConstCharSkillSlotText(8), 0u);
    // 0x60000 has bits 17 and 18 set, so proficiency 17 is found in the second mask although the
    // first is 0.
    EXPECT_TRUE(ConstCharProficiencyHasEither(17, 0, 0x60000));
    EXPECT_EQ(ConstCharMapFourWayA(2), 0u);
    EXPECT_EQ(ConstCharMapFourWayB(0), 3u);
}

}  // namespace

namespace {

using CharAwards = ContentArchiveTest;

TEST_F(CharAwards, TiersByThreshold) {
    EXPECT_EQ(ConstCharAwardTierOf(500), 0u);  // no record
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(1);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t words[4] = {0x1D10F932, 0x4E7DB5E8, 0xF93D2882, 0x4269F3D8};
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(1, 0, &guid, 0, 0, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
    const uint32_t thresholds[] = {100, 250, 1000};
    // Three entries of 12 bytes each; the threshold is the first word, so the values go to offsets
    // 0, 12 and 24.
    const uint32_t list = pack.AddBytes(3 * 12);
    for (uint32_t i = 0; i < 3; ++i)
        pack.SetU32(list + i * 12, thresholds[i]);
    pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, list);
    pack.SetU32(record + ContentSchema::LIST_COUNT, 3);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    EXPECT_EQ(ConstCharAwardTierValue(1), 250u);
    // The list has indexes 0 to 2; reading past its end gives 0.
    EXPECT_EQ(ConstCharAwardTierValue(3), 0u);
    EXPECT_EQ(ConstCharAwardTierOf(99), 0u);
    EXPECT_EQ(ConstCharAwardTierOf(100), 1u);
    // 999 reaches 100 and 250 but not 1000, which makes two thresholds.
    EXPECT_EQ(ConstCharAwardTierOf(999), 2u);
    EXPECT_EQ(ConstCharAwardTierOf(5000), 2u);  // beyond every threshold: the last
}

}  // namespace
