// A player's traits and specializations over records the test writes: what
// the hero panel may choose (tables of the specialization and major-trait
// tests), the server's messages with what the listeners hear, slot swaps,
// trait lines and the unspent points of the character's level.

#include <string>
#include <vector>

#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"

namespace {

using namespace CharClient;
namespace BS = CharBuildSchema;

constexpr uint32_t PROFESSION = 2;
constexpr uint32_t POINTS = 70, DONE = 71;
constexpr uint32_t GUIDE_ITEM = 50;
constexpr uint32_t OTHER_GUIDE_ITEM = 53;

class CBuildPanel final : public ITraitMgrNotify, public ISpecializationMgrNotify {
public:
    void OnLineTraitChanged(CTraitMgr*, uint32_t line, uint32_t position) override {
        events.push_back("line " + std::to_string(line) + " trait " + std::to_string(position));
    }
    void OnLinePointsChanged(CTraitMgr*, uint32_t line) override { events.push_back("line " + std::to_string(line) + " points"); }
    void OnTraitActivated(CTraitMgr*, const void* trait) override { events.push_back("active " + Id(trait)); }
    void OnTraitDeactivated(CTraitMgr*, const void* trait) override { events.push_back("inactive " + Id(trait)); }
    void OnTraitEquipped(CTraitMgr*, const void* trait) override { events.push_back("equipped " + Id(trait)); }
    void OnTraitUnequipped(CTraitMgr*, const void* trait) override { events.push_back("unequipped " + Id(trait)); }
    void OnUnlockedTraitsChanged(CTraitMgr*, const void* trait) override { events.push_back("unlocked " + Id(trait)); }
    void OnTraitMgrCleared(CTraitMgr* traits) override {
        events.push_back("cleared");
        traits->UnregisterNotify(this);
    }
    void OnUnspentPointsChanged(CTraitMgr*, uint32_t previous) override {
        events.push_back("unspent was " + std::to_string(previous));
    }
    void OnMajorTraitChanged(CSpecializationMgr*, uint32_t slot, uint32_t traitSlot, const void* previous) override {
        events.push_back("major " + std::to_string(slot) + "/" + std::to_string(traitSlot) + " was " + Id(previous));
    }
    void OnSpecializationChanged(CSpecializationMgr*, uint32_t slot, const void* previous) override {
        events.push_back("slot " + std::to_string(slot) + " was " + Id(previous));
    }
    void OnUnlockedTiersChanged(CSpecializationMgr*, uint32_t slot, uint32_t previous) override {
        events.push_back("tiers " + std::to_string(slot) + " were " + std::to_string(previous));
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;

private:
    static std::string Id(const void* record) { return record ? std::to_string(ProgressContentId(record)) : "none"; }
};

class CharCliBuild : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        CContentPackBuilder& pack = m_content.pack;
        const uint32_t points = Progress(POINTS, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 100);
        const uint32_t done = Progress(DONE, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        const uint32_t track = m_content.RewardTrack({.id = 1, .progress = points, .tiers = {{10, 0}, {20, 0}, {30, 0}}});
        // Traits 1 and 3 are of tier 1, 2 of tier 2, 4 of tier 3 from level 50.
        const uint32_t t1 = chartest::WriteTraitRecord(pack, 1, 3, 1);
        const uint32_t t2 = chartest::WriteTraitRecord(pack, 2, 40, 2);
        chartest::WriteTraitRecord(pack, 3, 5, 1);
        const uint32_t t4 = chartest::WriteTraitRecord(pack, 4, 6, 3, 50);
        // Weapon traits: 5 gives weapon type 3 in the main hand and 7 in the
        // off hand, 6 type 3 in the main hand too and 9 in the off hand.
        chartest::WriteWeaponTraitRecord(pack, 5, 8, {{0, 3}, {1, 7}});
        chartest::WriteWeaponTraitRecord(pack, 6, 9, {{0, 3}, {1, 9}});
        // Items 50 and 53 are guides to trait 4; 53 is for another profession.
        for (uint32_t id : {GUIDE_ITEM, OTHER_GUIDE_ITEM}) {
            const uint32_t guide = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_ITEM, 0, nullptr, 0, id, nullptr, nullptr, ContentSchema::ITEM_RECORD_BYTES));
            pack.SetU32(guide + ContentSchema::ITEM_TYPE, CHAR_ITEM_TYPE_TRAIT_GUIDE);
            pack.SetLocalSlot(guide + ContentSchema::ITEM_TYPE_DATA, t4);
        }
        std::vector<uint32_t> specializations = {
            chartest::WriteSpecializationRecord(pack, {.id = 10, .traits = {t1, t2, t4}}),
            chartest::WriteSpecializationRecord(pack, {.id = 11, .track = track}),
            chartest::WriteSpecializationRecord(pack, {.id = 12, .flags = BS::SPECIALIZATION_FLAG_ELITE}),
            chartest::WriteSpecializationRecord(pack, {.id = 13, .minLevel = 60}),
            chartest::WriteSpecializationRecord(pack, {.id = 14, .prereqs = {done}}),
            chartest::WriteSpecializationRecord(pack, {.id = 16}),
            // Elite 17 and 18 unlock on track 1; 18 lies later in the list.
            chartest::WriteSpecializationRecord(pack, {.id = 17, .flags = BS::SPECIALIZATION_FLAG_ELITE, .track = track}),
            chartest::WriteSpecializationRecord(pack, {.id = 18, .flags = BS::SPECIALIZATION_FLAG_ELITE, .track = track}),
        };
        chartest::WriteSpecializationRecord(pack, {.id = 15});  // another profession's
        // Training tracks: 4 from level 50, 5 behind an unmet prerequisite.
        const uint32_t later = m_content.RewardTrack({.id = 4, .progress = points, .minLevel = 50});
        const uint32_t barred = m_content.RewardTrack({.id = 5, .progress = points, .prereqs = {{.type = 0, .def = done}}});
        chartest::WriteProfessionRecord(pack, PROFESSION, specializations, {7, 8}, {0, 20, 40}, 40, {later, barred});
        ASSERT_TRUE(LoadContent());
        CCharacter* character = JoinLocalPlayer(1, 40);
        m_stats = character->CreateCoreStats();
        m_stats->SetProfession(PROFESSION);
        ASSERT_TRUE(m_stats->SetLevel(45));
        m_player = Context()->GetControlledPlayer();
        m_player->CreateRewardTrackMgr();
        m_player->GetTraitMgr().RegisterNotify(&m_panel);
        m_player->GetSpecializationMgr().RegisterNotify(&m_panel);
    }
    void TearDown() override {
        if (m_player) {
            m_player->GetTraitMgr().UnregisterNotify(&m_panel);
            m_player->GetSpecializationMgr().UnregisterNotify(&m_panel);
        }
        CharCliContentTest::TearDown();
    }
    static const void* Specialization(uint32_t id) { return id ? ContentContext()->FindByDataId(BS::CONTENT_TYPE_SPECIALIZATION, id) : nullptr; }
    static const void* Trait(uint32_t id) { return id ? ContentContext()->GetTraitDef(id) : nullptr; }
    static std::string Msg(uint16_t id, std::initializer_list<uint32_t> words) { return PlayerMessage(id, words); }
    CSpecializationMgr& Specializations() { return m_player->GetSpecializationMgr(); }
    CTraitMgr& Traits() { return m_player->GetTraitMgr(); }

    CCoreStats* m_stats = nullptr;
    CPlayer* m_player = nullptr;
    CBuildPanel m_panel;
};

TEST_F(CharCliBuild, TrainingIsAvailableOnceATrackOfTheProfessionOpens) {
    EXPECT_FALSE(CharBuildTrainingAvailable(m_player)) << "level 45: neither track is open";
    ASSERT_TRUE(m_stats->SetLevel(50));
    EXPECT_TRUE(CharBuildTrainingAvailable(m_player));
    EXPECT_FALSE(CharBuildTrainingAvailable(nullptr));
}

TEST_F(CharCliBuild, ASpecializationMayStandInASlotOnlyAsTheServerWouldAllow) {
    const struct {
        uint32_t specialization, slot;
        bool allowed;
    } cases[] = {
        {10, 0, true},  {0, 0, false},   // none where none stands
        {12, 0, false}, {12, 1, false}, {12, 2, true},  // elite: the last slot only
        {13, 0, false},                  // level 60
        {14, 0, false},                  // its prerequisite is not met
        {15, 0, false},                  // not of the profession
        {11, 0, false},                  // its track has no points
        {16, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Specializations().CanChooseSpecialization(Specialization(c.specialization), c.slot), c.allowed) << c.specialization << " in " << c.slot;

    ASSERT_TRUE(FeedCounts(POINTS, {15}));
    ASSERT_TRUE(FeedBits(DONE, 1u << 8));
    EXPECT_TRUE(Specializations().CanChooseSpecialization(Specialization(11), 0));
    EXPECT_TRUE(Specializations().CanChooseSpecialization(Specialization(14), 0));
    ASSERT_TRUE(m_stats->SetLevel(30));  // slot 2 opens at 40, the elite at 40
    m_panel.Take();                      // the trait points changed with it
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(16), 2));
    EXPECT_TRUE(Specializations().CanChooseSpecialization(Specialization(16), 1));
    Context()->GetControlledCharacter()->SetState20(true);  // the build is locked
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(16), 1));
    EXPECT_FALSE(Specializations().RequestAnySlot(Specialization(16)));
    Context()->GetControlledCharacter()->SetState20(false);

    // The slots fill from the server; the tiers count what the track's 15 points reach.
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(1).Packed(11).Byte(0)));
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(1).Packed(10).Byte(1)));
    EXPECT_EQ(Specializations().GetUnlockedTiers(0), 1u);
    EXPECT_TRUE(Specializations().CanChooseSpecialization(nullptr, 0));  // clearing a filled slot
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(11), 0));  // stands there already
    // All slots but 2 filled at level 30: the empty slot refuses, slot 0 takes it.
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(1).Packed(14).Byte(2)));
    EXPECT_TRUE(Specializations().RequestAnySlot(Specialization(16)));
    EXPECT_TRUE(Specializations().IsChosen(Specialization(14)));
    EXPECT_FALSE(Specializations().IsChosen(Specialization(16)));  // only the server's answer places it
    // The track's points grow: the reward-track manager's report of its
    // progress record has the slot on it count its tiers again.
    ASSERT_TRUE(FeedCounts(POINTS, {25}));
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"slot 0 was none", "slot 1 was none", "slot 2 was none",
                                                        "tiers 0 were 1"}));
}

TEST_F(CharCliBuild, AMajorTraitMustBeOfItsTierUnlockedAndOfTheSpecialization) {
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(1).Packed(10).Byte(0)));
    ASSERT_TRUE(Feed(Msg(502, {1}) + Msg(502, {2}) + Msg(502, {3})));
    const struct {
        uint32_t trait, slot, traitSlot;
        bool allowed;
    } cases[] = {
        {1, 0, 0, true},  {0, 0, 0, false},  // nothing to clear
        {2, 0, 0, false},                   // tier 2 in the first trait slot
        {2, 0, 1, true},                    // its bit lies past the first word
        {3, 0, 0, false},                   // not one of the specialization's
        {4, 0, 2, false},                   // not unlocked
        {1, 1, 0, false},                   // no specialization in slot 1
        {1, 0, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Specializations().CanChooseMajorTrait(Trait(c.trait), c.slot, c.traitSlot), c.allowed)
            << c.trait << " in " << c.slot << "/" << c.traitSlot;
    ASSERT_TRUE(Feed(MsgPeerWriter(468).Packed(1).Packed(1).Byte(0).Byte(0)));
    EXPECT_FALSE(Specializations().CanChooseMajorTrait(Trait(1), 0, 0));  // chosen already
    EXPECT_TRUE(Specializations().CanChooseMajorTrait(nullptr, 0, 0));    // clearing it
    EXPECT_FALSE(Traits().IsTraitUnlocked(Trait(4)));
    ASSERT_TRUE(Feed(MsgPeerWriter(503).Packed(1).Byte(1).Packed(1u << 6)));  // the words replace the set
    EXPECT_TRUE(Traits().IsTraitUnlocked(Trait(4)));
    EXPECT_FALSE(Traits().IsTraitUnlocked(Trait(2)));
    EXPECT_FALSE(Traits().CanUseTrait(Trait(4)));  // level 45 of 50
    ASSERT_TRUE(m_stats->SetLevel(50));
    EXPECT_TRUE(Traits().CanUseTrait(Trait(4)));
}

TEST_F(CharCliBuild, TheEliteSpecializationIsTheLastEliteOfTheTrackChosenForEliteUnlocking) {
    EXPECT_EQ(Specializations().GetEliteSpecialization(), nullptr);  // no track chosen
    const uint32_t tracks[CHAR_REWARD_TRACK_SLOTS] = {1, 0, 0, 0};
    m_player->GetRewardTrackMgr()->SetSlotTracks(tracks);
    EXPECT_EQ(Specializations().GetEliteSpecialization(), nullptr);  // track 1 in another slot
    const uint32_t elite[CHAR_REWARD_TRACK_SLOTS] = {0, 0, 1, 0};
    m_player->GetRewardTrackMgr()->SetSlotTracks(elite);
    EXPECT_EQ(Specializations().GetEliteSpecialization(), Specialization(18));
}

TEST_F(CharCliBuild, ALevelIsReachedByTheCharactersLevelOrAnywhereOutsideTheDefaultMode) {
    CTestWorld world;
    CCharWorldQueryScope worldQuery(&world);
    EXPECT_TRUE(Traits().IsLevelReached(45));
    EXPECT_FALSE(Traits().IsLevelReached(46));
    world.nonDefault = true;
    EXPECT_TRUE(Traits().IsLevelReached(80));
    Traits().RegisterCoreStats(nullptr);  // the stats went: nothing is reached
    EXPECT_FALSE(Traits().IsLevelReached(1));
}

TEST_F(CharCliBuild, SpecializationMessagesFillSwapAndRefuseSlotsOutOfRange) {
    MsgPeerWriter all(469);
    all.Packed(1);
    for (uint32_t id : {10u, 0u, 16u})
        all.Packed(id);
    for (uint32_t id : {1u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 99u})  // 99 is no trait: none
        all.Packed(id);
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {all, 0},
        {MsgPeerWriter(470).Packed(1).Byte(0).Byte(2), 0},
        {MsgPeerWriter(470).Packed(1).Byte(1).Byte(1), 1},
        {MsgPeerWriter(470).Packed(1).Byte(0).Byte(3), 1},
        {MsgPeerWriter(467).Packed(1).Packed(10).Byte(3), 1},
        {MsgPeerWriter(468).Packed(1).Packed(1).Byte(0).Byte(3), 1},
        {MsgPeerWriter(467).Packed(7).Packed(10).Byte(0), 1},
    };
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(Specializations().GetSpecialization(0), Specialization(16));
    EXPECT_EQ(Specializations().GetSpecialization(2), Specialization(10));
    EXPECT_EQ(Specializations().GetMajorTrait(2, 1), Trait(2));  // the traits moved with their slot
    EXPECT_EQ(Specializations().GetMajorTrait(0, 2), nullptr);
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"slot 0 was none", "slot 2 was none", "major 0/0 was none",
                                                        "major 0/1 was none", "slot 0 was 10", "slot 2 was 16"}));
}

TEST_F(CharCliBuild, TraitMessagesKeepTheListsLinesAndUnspentPoints) {
    MsgPeerWriter all(496);
    all.Packed(1).Byte(2).Packed(1).Packed(3).Byte(1).Packed(2).Byte(2).Byte(2).Byte(1);
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {Msg(495, {2}), 0},
        {Msg(495, {2}), 1},   // active already
        {Msg(495, {99}), 1},  // no such trait
        {Msg(497, {1}), 1},   // not active
        {Msg(499, {1}), 0},
        {Msg(499, {3}), 0},
        {Msg(499, {2}), 0},
        {Msg(501, {3}), 0},   // the others keep their order
        {Msg(501, {3}), 1},
        {MsgPeerWriter(500).Packed(1).Byte(3).Packed(1).Packed(0).Packed(2).Byte(7), 0},
        {MsgPeerWriter(500).Packed(1).Byte(1).Packed(1).Byte(7), 0},  // shorter: positions 1 and 2 go
        {MsgPeerWriter(500).Packed(1).Byte(1).Packed(98).Byte(7), 1},
        {MsgPeerWriter(496).Packed(1).Byte(0).Byte(0).Byte(1).Byte(4), 1},  // two lines in the profession
        {all, 0},
    };
    ASSERT_TRUE(m_stats->SetLevel(60));  // 6 points
    m_panel.Take();
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(Traits().GetEquippedCount(), 1u);  // the full report replaced the lists
    EXPECT_EQ(Traits().GetEquipped(0), Trait(2));
    EXPECT_TRUE(Traits().IsTraitActive(Trait(1)));
    EXPECT_FALSE(Traits().IsTraitActive(Trait(2)));
    EXPECT_EQ(Traits().GetLineTrait(7, 0), Trait(1));
    EXPECT_EQ(Traits().GetLineTrait(7, 1), nullptr);
    EXPECT_EQ(Traits().GetLinePoints(7), 2u);
    EXPECT_EQ(Traits().GetUnspentPoints(), 3u);
    EXPECT_EQ(m_panel.Take(),
              (std::vector<std::string>{"active 2", "equipped 1", "equipped 3", "equipped 2", "unequipped 3",
                                        "line 7 trait 0", "line 7 trait 2", "line 7 trait 1", "line 7 trait 2",
                                        "line 7 points", "unspent was 6", "line 8 points", "unspent was 4"}));

    // A level whose total stays the same tells nobody; one that changes it
    // tells the unspent points of the old level.
    ASSERT_TRUE(m_stats->SetLevel(30));
    m_panel.Take();
    ASSERT_TRUE(m_stats->SetLevel(35));
    EXPECT_TRUE(m_panel.Take().empty());
    ASSERT_TRUE(m_stats->SetLevel(80));
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"unspent was 0"}));
    EXPECT_EQ(Traits().GetUnspentPoints(), 11u);

    ASSERT_TRUE(Feed(MsgPeerWriter(498).Packed(1)));
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"cleared"}));
    EXPECT_EQ(Traits().GetActiveCount(), 0u);
    EXPECT_EQ(Traits().GetLinePoints(7), 0u);
}

TEST_F(CharCliBuild, APvpMatchHoldsTheBuildAndEverythingUnlockedOpensCoreTracksAndTraits) {
    CTestWorld world;
    CCharWorldQueryScope worldQuery(&world);
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(1).Packed(10).Byte(0)));
    ASSERT_TRUE(Feed(Msg(502, {1})));
    world.pvpBuildLocked = true;
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(16), 1));
    EXPECT_FALSE(Specializations().CanChooseMajorTrait(Trait(1), 0, 0));
    EXPECT_FALSE(Specializations().RequestAnySlot(Specialization(16)));
    world.pvpBuildLocked = false;
    EXPECT_TRUE(Specializations().CanChooseMajorTrait(Trait(1), 0, 0));

    // Core specialization 11 and elite 17 name a track without points.
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(11), 1));
    EXPECT_FALSE(Traits().CanUseTrait(Trait(3)));
    ASSERT_TRUE(Feed(MsgPeerWriter(253).Byte(0x3)));  // everything unlocked (bit 1 is not kept)
    EXPECT_TRUE(m_player->IsUnlockAll());
    EXPECT_TRUE(Specializations().CanChooseSpecialization(Specialization(11), 1));
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(17), 2));
    EXPECT_TRUE(Traits().CanUseTrait(Trait(3)));   // not learned
    EXPECT_FALSE(Traits().CanUseTrait(Trait(4)));  // level 45 of 50 all the same
    world.nonDefault = true;  // outside the default mode every track is open
    EXPECT_TRUE(Specializations().CanChooseSpecialization(Specialization(17), 2));
    ASSERT_TRUE(Feed(MsgPeerWriter(253).Byte(0)));
    world.nonDefault = false;
    EXPECT_FALSE(Specializations().CanChooseSpecialization(Specialization(11), 1));
}

// Configuration entry 603 names the watched trait.
class CWatchedTraitConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry != CHAR_TRAIT_CONFIG_WATCHED)
            return nullptr;
        cell = ContentValueInitRecord(BS::CONTENT_TYPE_TRAIT, trait);
        return &cell;
    }
    const void* trait = nullptr;
    ContentValueCell cell = {};
};

TEST_F(CharCliBuild, ActiveWeaponTraitsGiveProficienciesAndTheWatchedTraitIsNoted) {
    CWatchedTraitConfig config;
    config.trait = Trait(6);
    ContentConfigSetTable(&config);
    ASSERT_TRUE(Feed(Msg(495, {5}) + Msg(495, {1}) + Msg(495, {6})));
    EXPECT_EQ(Traits().GetProficiencyMaskMainhand(), 1u << 3);
    EXPECT_EQ(Traits().GetProficiencyMaskOffhand(), 1u << 7 | 1u << 9);
    EXPECT_FALSE(Traits().HasWatchedTrait());  // made active one by one: not noted
    ASSERT_TRUE(Feed(Msg(497, {6})));
    EXPECT_EQ(Traits().GetProficiencyMaskOffhand(), 1u << 7);
    // A type both gave goes with either: the masks keep no counts.
    EXPECT_EQ(Traits().GetProficiencyMaskMainhand(), 0u);

    // The full report rebuilds the masks from its list and notes the trait.
    ASSERT_TRUE(Feed(MsgPeerWriter(496).Packed(1).Byte(2).Packed(6).Packed(1).Byte(0).Byte(2).Byte(0).Byte(0)));
    EXPECT_EQ(Traits().GetProficiencyMaskMainhand(), 1u << 3);
    EXPECT_EQ(Traits().GetProficiencyMaskOffhand(), 1u << 9);
    EXPECT_TRUE(Traits().HasWatchedTrait());
    ASSERT_TRUE(Feed(MsgPeerWriter(498).Packed(1)));
    m_panel.Take();
    EXPECT_EQ(Traits().GetProficiencyMaskOffhand(), 0u);
    ContentConfigSetTable(nullptr);
}

class CGuideUses final : public IInventoryNotify {
public:
    void OnItemUseRequested(CCharacter*, CInvItem* item) override { used.push_back(item->GetId()); }
    std::vector<uint32_t> used;
};

// Item rules that refuse one item to every profession, and item constants
// that refuse another.
class CGuideRules final : public ICharItemRules, public ICharRuleContexts {
public:
    bool ProfessionAllows(const void* item, uint32_t) const override { return ProgressContentId(item) != OTHER_GUIDE_ITEM; }
    bool RestrictionAllows(const void*, uint32_t) const override { return true; }
    bool ThirdRestrictionAllows(const void*, uint32_t) const override { return true; }
    bool ItemConstantsAccept(const void* itemDef) const override { return itemDef != refused; }
    const void* refused = nullptr;
};

TEST_F(CharCliBuild, ATraitGuideIsUsedUnlessTheAccountKeepsGuidesToLearnedTraits) {
    CTestWorld world;
    CCharWorldQueryScope worldQuery(&world);
    CGuideRules rules;
    CharSetItemRules(&rules);
    CharCliSetRuleContexts(&rules);
    CInvItemStore items;
    CharCliSetItemContext(&items);
    items.AddDef(1, ItemType::BAG)->bagSize = 4;
    for (uint32_t id : {GUIDE_ITEM, OTHER_GUIDE_ITEM})
        items.AddDef(id, CHAR_ITEM_TYPE_TRAIT_GUIDE)->record = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id);
    items.AddDef(51, CHAR_ITEM_TYPE_TRAIT_GUIDE);  // a guide the content says nothing of
    items.AddDef(52, ItemType::CONSUMABLE);
    // A guide by the server's word whose record is no guide.
    items.AddDef(54, CHAR_ITEM_TYPE_TRAIT_GUIDE)->record = ContentContext()->GetTraitDef(4);
    CInventory* inventory = Context()->GetControlledCharacter()->CreateInventory();
    ASSERT_TRUE(inventory->SetBag(0, items.CreateItem(900, 1)));
    CInvItem* guide = items.CreateItem(901, GUIDE_ITEM);
    CInvItem* blank = items.CreateItem(902, 51);
    CInvItem* potion = items.CreateItem(903, 52);
    CInvItem* elsewhere = items.CreateItem(904, GUIDE_ITEM);
    CInvItem* other = items.CreateItem(905, OTHER_GUIDE_ITEM);
    CInvItem* mislabelled = items.CreateItem(906, 54);
    ASSERT_TRUE(inventory->AddToInventory(guide, 0, 1));
    ASSERT_TRUE(inventory->AddToInventory(blank, 1, 1));
    ASSERT_TRUE(inventory->AddToInventory(potion, 2, 1));
    ASSERT_TRUE(inventory->AddToInventory(other, 3, 1));
    ASSERT_TRUE(inventory->AddToInventory(mislabelled, 4, 1));
    CGuideUses uses;
    inventory->RegisterNotify(&uses, u"Test");

    EXPECT_FALSE(Traits().UseTraitGuide(nullptr));
    EXPECT_FALSE(Traits().UseTraitGuide(elsewhere));  // not in the character's inventory
    EXPECT_FALSE(Traits().UseTraitGuide(potion));
    EXPECT_FALSE(Traits().UseTraitGuide(blank));
    EXPECT_FALSE(Traits().UseTraitGuide(mislabelled));
    EXPECT_TRUE(uses.used.empty());
    // Without the account's flag the item rules are not asked; the item
    // constants always are.
    const struct {
        bool keepGuides, learned, constantsRefuse;
        CInvItem* item;
        bool used;
    } cases[] = {
        {false, false, false, guide, true},
        {false, false, false, other, true},
        {false, false, true, guide, false},
        {false, true, false, guide, true},
        {true, false, false, guide, true},
        {true, false, false, other, false},  // the item rules refuse the profession
        {true, true, false, guide, false},   // learned already
        {true, false, true, guide, false},
    };
    for (const auto& c : cases) {
        uses.used.clear();
        world.accountFlags.clear();
        if (c.keepGuides)
            world.accountFlags.insert(CHAR_ACCOUNT_FLAG_KEEP_LEARNED_GUIDES);
        rules.refused = c.constantsRefuse ? c.item->GetDef()->record : nullptr;
        ASSERT_TRUE(Feed(c.learned ? Msg(502, {4}) : std::string(MsgPeerWriter(503).Packed(1).Byte(0))));
        ASSERT_EQ(Traits().IsTraitUnlocked(Trait(4)), c.learned);
        EXPECT_EQ(Traits().UseTraitGuide(c.item), c.used) << c.keepGuides << c.learned << c.constantsRefuse;
        EXPECT_EQ(uses.used, c.used ? std::vector<uint32_t>{c.item->GetId()} : std::vector<uint32_t>{});
    }

    inventory->UnregisterNotify(&uses, u"Test");
    // The items go before their store; the character stays for the teardown.
    EXPECT_TRUE(Context()->GetControlledCharacter()->DestroyInventory());
    CharCliSetItemContext(nullptr);
    CharCliSetRuleContexts(nullptr);
    CharSetItemRules(nullptr);
}

}  // namespace
