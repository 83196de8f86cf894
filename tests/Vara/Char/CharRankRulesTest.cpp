// Trait, skill, PvP rank and reward-track rules over content records
// written by the project's writer.

#include "Vara/Char/CharRankRules.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// Checks the rules for traits, trait guides, skills, PvP ranks and reward tracks against records
// built for the purpose. Each test calls Build, which writes one pack and loads it, and the rule
// functions then read their definitions from the loaded content. Trait guides also ask an owner
// object about the character, so GuideOwner supplies those answers. PvP ranks come from ranges
// that each have their own cost per rank, and a reward track's value falls with elapsed time.
constexpr uint32_t TRAIT_KIND = 60;

class CharRankRules : public ContentArchiveTest {
protected:
    // Trait 1: level 20, Guardian only (bit 9), weapons 3 (main) and 5 (off).
    // PvP ranks 1-10 at 100 points (text 7001), 11-20 at 500 (text 7002);
    // two PvP tracks. The WvW definition decays 10 per 1000 ms.
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {TRAIT_KIND, 258u, 62u, CONTENT_TYPE_SKILL})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t trait = pack.RecordOffset(
            pack.AddStandardRecord(TRAIT_KIND, 0, nullptr, 0, 1, nullptr, nullptr, TRAIT_RECORD_BYTES));
        pack.SetU32(trait + TRAIT_UNLOCK_LEVEL, 20);
        pack.SetU32(trait + TRAIT_PROFESSIONS, 1u << 9);
        pack.SetU32(trait + TRAIT_TYPE, 2);
        const uint32_t weapons = pack.AddBytes(2 * TRAIT_WEAPON_BYTES);
        pack.SetU32(weapons + TRAIT_WEAPON_TYPE, 3);
        // Flag 1 marks the second weapon as off hand. The first has no flag written and counts for
        // the main hand.
        pack.SetU32(weapons + TRAIT_WEAPON_BYTES + TRAIT_WEAPON_FLAGS, 1);
        pack.SetU32(weapons + TRAIT_WEAPON_BYTES + TRAIT_WEAPON_TYPE, 5);
        pack.SetLocalSlot(trait + TRAIT_WEAPONS, weapons);
        pack.SetU32(trait + TRAIT_WEAPON_COUNT, 2);

        const uint32_t pvp =
            pack.RecordOffset(pack.AddStandardRecord(258, 0, nullptr, 0, 0, nullptr, nullptr, PVP_RECORD_BYTES));
        const uint32_t ranges = pack.AddBytes(2 * RANK_BYTES);
        // Each row is points per rank, first rank, last rank and name text. The ranges join
        // without a gap, and the first covers 10 * 100 = 1000 points.
        const uint32_t values[2][4] = {{100, 1, 10, 7001}, {500, 11, 20, 7002}};
        for (uint32_t r = 0; r < 2; ++r)
            for (uint32_t w = 0; w < 4; ++w)
                pack.SetU32(ranges + r * RANK_BYTES + w * 4, values[r][w]);
        pack.SetLocalSlot(pvp + PVP_RANKS, ranges);
        pack.SetU32(pvp + PVP_RANK_COUNT, 2);
        const uint32_t tracks = pack.AddBytes(8);
        // The track list only needs records that can be told apart, so it points at the trait and
        // at the PvP record itself.
        pack.SetLocalSlot(tracks, trait);
        pack.SetLocalSlot(tracks + 4, pvp);
        pack.SetLocalSlot(pvp + PVP_TRACKS, tracks);
        pack.SetU32(pvp + PVP_TRACK_COUNT, 2);

        const uint32_t wvw =
            pack.RecordOffset(pack.AddStandardRecord(62, 0, nullptr, 0, 0, nullptr, nullptr, WVW_RECORD_BYTES));
        pack.SetU32(wvw + WVW_DECAY_RATE, 10);
        pack.SetU32(wvw + WVW_DECAY_PERIOD_MS, 1000);

        pack.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        const uint32_t guide = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 14, nullptr, nullptr, ITEM_RECORD_BYTES));
        pack.SetU32(guide + ITEM_TYPE, 14);
        // The guide's type data slot points straight at the trait record, which links the guide to
        // trait 1.
        pack.SetLocalSlot(guide + ITEM_TYPE_DATA, trait);

        const uint32_t skill = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_SKILL, 0, nullptr, 0, 4, nullptr, nullptr, SKILL_RECORD_BYTES));
        pack.SetU32(skill + SKILL_FLAGS, 1u << 28 | 0x1000);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

TEST_F(CharRankRules, TraitsUnlockAndGrantProficiencies) {
    Build();
    const void* trait = ContentContext()->FindByDataId(TRAIT_KIND, 1);
    // The unlock level is inclusive, so 20 passes and 19 fails. Profession 1 matches bit 9 of the
    // mask, while profession 2 is refused even at level 80.
    EXPECT_TRUE(ConstCharTraitUnlocked(20, 1, 0, 0, trait));
    EXPECT_FALSE(ConstCharTraitUnlocked(19, 1, 0, 0, trait));
    EXPECT_FALSE(ConstCharTraitUnlocked(80, 2, 0, 0, trait));
    // Left unset on purpose: the call below must write both masks in full and not merge into them.
    uint32_t mainhand, offhand;
    ConstCharTraitProficiencies(&trait, 1, &mainhand, &offhand);
    // 0x60000 is in both masks besides the trait's own weapon bit. Removing the trait takes away
    // bit 3 or bit 5 and leaves that base in place.
    EXPECT_EQ(mainhand, 0x60000u | 1u << 3);
    EXPECT_EQ(offhand, 0x60000u | 1u << 5);
    ConstCharTraitRemoveProficiencies(trait, &mainhand, &offhand);
    EXPECT_EQ(mainhand, 0x60000u);
    EXPECT_EQ(offhand, 0x60000u);

    const void* skill = ContentContext()->GetSkillDef(4);
    EXPECT_TRUE(ConstCharSkillLocaleFlag(1, skill));
    EXPECT_FALSE(ConstCharSkillLocaleFlag(0, skill));
    EXPECT_TRUE(ConstCharSkillUsable(false, skill));
    EXPECT_FALSE(ConstCharSkillUsable(true, skill));
    EXPECT_EQ(ConstCharSkillTypeConfigured(9), nullptr);  // no entry for type 9
}

struct GuideOwner final : ICharTraitGuideOwner {
    bool ItemTestPasses(const void*) const override { return itemOk; }
    bool AccountConfigFlag47() const override { return flag47; }
    // Hands over the failure bits and says separately whether there are any rules at all. Without
    // rules the guide is refused even when no bit is set.
    bool GetItemRuleFailures(const void*, uint32_t* fail) const override {
        *fail = failures;
        return hasRules;
    }
    bool IsTraitUnlocked(const void*) const override { return unlocked; }
    // These defaults describe a guide that can be used, so each case has to change only what it is
    // about.
    bool itemOk = true, flag47 = true, hasRules = true, unlocked = false;
    uint32_t failures = 0;
};

TEST_F(CharRankRules, TraitGuidesTeachWhatIsNotYetUnlocked) {
    Build();
    const void* guide = ContentContext()->GetItemDef(14);
    // An unlocked trait counts as already known only while flag 47 is on; with it off the guide
    // stays usable. Failure bit 0x0200 blocks the guide, but 0x0010 does not.
    const struct {
        void (*set)(GuideOwner&);
        bool usable, already;
    } cases[] = {
        {[](GuideOwner&) {}, true, false},
        {[](GuideOwner& o) { o.unlocked = true; }, false, true},
        {[](GuideOwner& o) { o.itemOk = false; }, false, false},
        {[](GuideOwner& o) { o.flag47 = false, o.unlocked = true; }, true, false},
        {[](GuideOwner& o) { o.hasRules = false; }, false, false},
        {[](GuideOwner& o) { o.failures = 0x0200; }, false, false},
        {[](GuideOwner& o) { o.failures = 0x0010; }, true, false},
    };
    for (const auto& c : cases) {
        GuideOwner owner;
        c.set(owner);
        // Starts as true, so the cases expecting false prove that the function writes it on every
        // path they take.
        bool already = true;
        EXPECT_EQ(ConstCharTraitGuideUsable(guide, owner, &already), c.usable);
        EXPECT_EQ(already, c.already);
    }
}

TEST_F(CharRankRules, PvpRanksAndRewardTracks) {
    Build();
    // Ranks 1-10 use up 1000 points and 11-20 another 5000. So 1750 leaves 750 for the second
    // range: one full step of 500 reaches rank 12, with 250 left over. At 6000 the rank stays 20,
    // nothing is left over and the name changes to 49789.
    const struct {
        uint64_t points;
        uint32_t name, rank;
        uint64_t left;
    } cases[] = {{0, 7001, 1, 0}, {999, 7001, 10, 99}, {1000, 7002, 11, 0}, {1750, 7002, 12, 250},
                 {5999, 7002, 20, 499}, {6000, 49789, 20, 0}};
    for (const auto& c : cases) {
        // Starts at 7, a value no case expects, so a missed write would show.
        uint64_t left = 7;
        EXPECT_EQ(ConstCharPvpRankName(c.points), c.name) << c.points;
        EXPECT_EQ(ConstCharPvpRankFromPoints(c.points, &left), c.rank) << c.points;
        EXPECT_EQ(left, c.left) << c.points;
    }
    // The total needed to reach a rank: 1000 for the first ten and 500 for rank 11 make 1500. A
    // rank past the last range gives 0.
    EXPECT_EQ(ConstCharPvpPointsForRank(12), 1500u);
    EXPECT_EQ(ConstCharPvpPointsForRank(21), 0u);
    // Rank 0 falls into the first range, and a rank beyond the last one gives -1.
    EXPECT_EQ(ConstCharPvpRankRange(0), 0);
    EXPECT_EQ(ConstCharPvpRankRange(15), 1);
    EXPECT_EQ(ConstCharPvpRankRange(30), -1);
    // Rank 0 counts as rank 1; past the last range there is no name.
    EXPECT_EQ(ConstCharPvpRankRangeName(0), 7001u);
    EXPECT_EQ(ConstCharPvpRankRangeName(11), 7002u);
    EXPECT_EQ(ConstCharPvpRankRangeName(30), 0u);

    EXPECT_EQ(ConstCharCountOfRewardTrackList(CHAR_REWARD_PVP), 2u);
    EXPECT_EQ(ConstCharListOfRewardTrack(CHAR_REWARD_PVP, 0), ContentContext()->FindByDataId(TRAIT_KIND, 1));
    // Build writes no WvW tracks, so the count is 0, yet the track type itself is allowed.
    EXPECT_EQ(ConstCharCountOfRewardTrackList(CHAR_REWARD_WVW), 0u);
    EXPECT_TRUE(ConstCharIsRewardTrackAllowed(CHAR_REWARD_WVW));
    bool active = true;
    // From 1000 to 3500 is 2500 ms, or 2.5 periods of 10 each, so 100 drops by 25 to 75. Part
    // periods count; whole ones alone would give 80.
    EXPECT_EQ(ConstCharDecayedRewardTrackValue(1000, 3500, &active, 100), 75u);
    EXPECT_TRUE(active);
    EXPECT_EQ(ConstCharDecayedRewardTrackValue(5000, 3500, &active, 100), 100u);  // in the future
    // A thousand periods would take 10000 from 100. The result stops at 0, and active is cleared
    // because nothing remains.
    EXPECT_EQ(ConstCharDecayedRewardTrackValue(0, 1000000, &active, 100), 0u);
    EXPECT_FALSE(active);
}

}  // namespace
