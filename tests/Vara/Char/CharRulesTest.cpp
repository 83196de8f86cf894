// The shared character rules: VIP tables from content, equipment slots,
// the commerce limit and the rotation index.

#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Const/ConstTable.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

// Builds small level tables as content so that the lookups can be checked against known
// thresholds. A table can be full, present but empty, or absent, and the last two take different
// paths.
class CharVipTables : public ContentArchiveTest {
protected:
    // The bag table {5, 10, 15, 20}; the storage table {2, 6}, or none.
    void Build(bool withStorage, bool emptyBags = false) {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(1);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        AddTable(&pack, VIP_BAG_TABLE_GUID, emptyBags ? std::vector<uint32_t>{} : std::vector<uint32_t>{5, 10, 15, 20});
        if (withStorage)
            AddTable(&pack, VIP_STORAGE_TABLE_GUID, {2, 6});
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    // Writes one list record under the given GUID. The 8 bytes after the header hold the slot of
    // the level list and its count.
    static void AddTable(CContentPackBuilder* pack, const Guid& guid, const std::vector<uint32_t>& levels) {
        const uint32_t entry = pack->AddStandardRecord(1, 0, &guid, 0, 0, nullptr, nullptr,
                                                       ContentSchema::RECORD_HEADER_BYTES + 8);
        // The record already exists here, so an empty list still leaves a table that can be found,
        // with neither slot nor count filled in.
        if (levels.empty())
            return;
        const uint32_t list = pack->AddBytes(static_cast<uint32_t>(levels.size() * 4));
        for (unsigned i = 0; i < levels.size(); ++i)
            pack->SetU32(list + i * 4, levels[i]);
        pack->SetLocalSlot(pack->RecordOffset(entry) + ContentSchema::LIST_SLOT, list);
        pack->SetU32(pack->RecordOffset(entry) + ContentSchema::LIST_COUNT, static_cast<uint32_t>(levels.size()));
    }
};

// Needs no fixture, since the text ids don't depend on loaded content. The flag picks between two
// texts from level 5 on in these cases, but makes no difference at level 0. Tier 0 has no text and
// returns 0.
TEST(CharVipTexts, LevelZeroSharesItsTitle) {
    EXPECT_EQ(VipGetLevelTextId(0, true), VipGetLevelTextId(0, false));
    EXPECT_NE(VipGetLevelTextId(5, true), VipGetLevelTextId(5, false));
    EXPECT_NE(VipGetLevelTextId(5, true), VipGetLevelTextId(6, true));
    EXPECT_EQ(VipGetTierTextId(0), 0u);
    EXPECT_NE(VipGetTierTextId(5), 0u);
}

TEST_F(CharVipTables, TableInformationFollowsTheLevelList) {
    Build(true);
    // The expected values are steps reached, table size, previous threshold and next threshold. A
    // level equal to a threshold has reached it: 5 gives one step, with 10 next. Before the first
    // step the previous threshold is 0, and after the last one the next threshold stays at 20.
    const struct {
        uint32_t level;
        VipTableInfo info;
    } cases[] = {{0, {0, 4, 0, 5}}, {5, {1, 4, 5, 10}}, {12, {2, 4, 10, 15}}, {20, {4, 4, 20, 20}}};
    for (const auto& c : cases) {
        VipTableInfo info;
        VipGetTableInfo(c.level, VIP_BAG_TABLE_GUID, &info);
        EXPECT_EQ(info.stepsReached, c.info.stepsReached) << c.level;
        EXPECT_EQ(info.tableSize, c.info.tableSize) << c.level;
        EXPECT_EQ(info.previousThreshold, c.info.previousThreshold) << c.level;
        EXPECT_EQ(info.nextThreshold, c.info.nextThreshold) << c.level;
    }
    // Level 12 has passed 5 and 10, hence 2 slots, and 15 is the next level that adds one.
    EXPECT_EQ(VipGetBagSlotCount(12), 2u);
    EXPECT_EQ(VipGetNextBagLevel(12), 15u);
    EXPECT_EQ(VipGetStorageRowCount(6), 2u);
    // Level 6 reaches both storage steps, so two rows are open. Their last slot is 49, and 50
    // begins the row that is still locked.
    EXPECT_TRUE(IsVipStorageSlotUnlocked(6, 49));
    EXPECT_TRUE(IsVipStorageSlotLocked(6, 50));
    // Slots outside the storage range are neither locked nor unlocked, so one answer can't be had
    // by negating the other.
    for (uint32_t slot : {29u, 70u}) {
        EXPECT_FALSE(IsVipStorageSlotLocked(6, slot));
        EXPECT_FALSE(IsVipStorageSlotUnlocked(6, slot));
    }
    // Points between the thresholds of levels 2 and 6 of the storage table.
    const uint32_t points = static_cast<uint32_t>(ConstGetExperienceForVipLevel(3));
    uint32_t progress = 0, needed = 0;
    VipGetProgress(points, &progress, &needed);
    EXPECT_EQ(progress, points - static_cast<uint32_t>(ConstGetExperienceForVipLevel(2)));
    EXPECT_EQ(needed, static_cast<uint32_t>(ConstGetExperienceForVipLevel(6) - ConstGetExperienceForVipLevel(2)));
}

TEST_F(CharVipTables, MissingOrEmptyTablesUnlockNothing) {
    Build(false, true);
    // The counter runs on across checks, so the test compares it with its value before the call
    // rather than with zero.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(VipGetBagSlotCount(20), 0u);  // an empty list: logged, no assertion
    EXPECT_GT(DataCheckGetFailures(), failures);
    // Here the storage record doesn't exist at all. That gives zero rows, so even slot 30 is
    // locked.
    EXPECT_EQ(VipGetStorageRowCount(20), 0u);
    EXPECT_TRUE(IsVipStorageSlotLocked(20, 30));
}

// A tier starts at each multiple of 5 in these cases: 4 is in tier 1, 5 opens tier 2, and 20 / 5 +
// 1 = 5. Level 0 stands apart as tier 0. Points far beyond the last threshold stop at the maximum
// level.
TEST(CharVip, LevelsAndTiers) {
    EXPECT_EQ(VipTierFromLevel(0), 0u);
    EXPECT_EQ(VipTierFromLevel(4), 1u);
    EXPECT_EQ(VipTierFromLevel(5), 2u);
    EXPECT_EQ(VipTierFromLevel(20), 5u);
    EXPECT_EQ(VipLevelFromPoints(0, 0), 0u);
    EXPECT_EQ(VipLevelFromPoints(24, 0), 2u);
    EXPECT_EQ(VipLevelFromPoints(0xFFFFFFFF, 0), VIP_MAX_LEVEL);
    EXPECT_EQ(VipGetTierIcon(0), 291386u);
    EXPECT_EQ(VipGetTierIcon(5), 288085u);
}

TEST(CharRules, SlotsHandsAndWeights) {
    EXPECT_EQ(CharEquipSlotArmorKind(40), 4u);
    EXPECT_EQ(CharEquipSlotArmorKind(14), CHAR_ARMOR_KIND_NONE);
    // Slots 52 and 53 form a pair. A slot without a partner returns the slot count, which is not a
    // valid slot index.
    EXPECT_EQ(CharEquipSlotOtherHand(52), 53u);
    EXPECT_EQ(CharEquipSlotOtherHand(24), CHAR_EQUIP_SLOTS);
    EXPECT_TRUE(CharEquipSlotFitsWeaponType(27, 24));
    EXPECT_FALSE(CharEquipSlotFitsWeaponType(27, 17));
    EXPECT_TRUE(CharEquipSlotFitsWeaponType(26, 17));
    EXPECT_TRUE(CharEquipSlotFitsTrinket(58, 1));
    EXPECT_TRUE(CharEquipSlotFitsGathering(35, 1));
    EXPECT_TRUE(CharProfessionCanWearWeight(7, 0));
    EXPECT_TRUE(CharProfessionCanWearWeight(7, 1));
    EXPECT_FALSE(CharProfessionCanWearWeight(7, 3));
    EXPECT_TRUE(CharEquipSlotFitsArmorSkin(15, 5));
    // The flag chooses which group of slots an armor item may go in: kind 5 fits slot 3 only when
    // it is true and slot 15 only when it is false. The skin check above has no such flag.
    EXPECT_TRUE(CharEquipSlotFitsArmorItem(3, 5, true));
    EXPECT_FALSE(CharEquipSlotFitsArmorItem(15, 5, true));
    EXPECT_TRUE(CharEquipSlotFitsArmorItem(15, 5, false));
    EXPECT_FALSE(CharEquipSlotFitsArmorItem(3, 5, false));
    EXPECT_TRUE(CharEquipSlotFitsArmorItem(13, 6, true));
}

TEST(CharRules, CommerceLimitAndRotation) {
    CharCoinFit status;
    // The arguments are the coins held, the limit and the coins offered. With 900 of 1000 held,
    // only 100 of the 250 fit.
    EXPECT_EQ(CharAccountFitCoins(900, 1000, 250, &status), 100u);
    EXPECT_EQ(status, CHAR_COIN_FIT_SOME);
    EXPECT_EQ(CharAccountFitCoins(1000, 1000, 250, &status), 0u);
    EXPECT_EQ(status, CHAR_COIN_FIT_NONE);
    // A limit of 0 means there is no limit, so everything fits.
    EXPECT_EQ(CharAccountFitCoins(1000, 0, 250, &status), 250u);
    EXPECT_EQ(status, CHAR_COIN_FIT_ALL);
    // Without a limit the 32-bit total is still the bound: 0xFFFFFFFF - 0xFFFFFF00 = 0xFF. Adding
    // the full 0x200 would wrap.
    EXPECT_EQ(CharAccountFitCoins(0xFFFFFF00u, 0, 0x200, &status), 0xFFu);
    EXPECT_EQ(status, CHAR_COIN_FIT_SOME);
    // Kind 0 counts days through the year: 31 + 29 + 1 = 61. Kind 1 gives the month, 3 for March,
    // and kind 2 gives 0 here.
    EXPECT_EQ(CharAchievementRotationIndex(0, 3, 1), 61u);  // a 29-day February in every year
    EXPECT_EQ(CharAchievementRotationIndex(0, 1, 1), 1u);
    EXPECT_EQ(CharAchievementRotationIndex(0, 12, 31), 366u);
    EXPECT_EQ(CharAchievementRotationIndex(1, 3, 1), 3u);
    EXPECT_EQ(CharAchievementRotationIndex(2, 3, 1), 0u);
}

}  // namespace

namespace {

// Links achievements, sets and rotations into one content pack and returns the daily rotation, so
// that selection can be checked by data id.
class CharRotation : public ContentArchiveTest {
protected:
    // A daily rotation of three standard sets (two entries each) and a
    // special event of two sets (one entry each).
    const void* Build() {
        using namespace CharAchievementSchema;
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
        pack.SetStandardTypeInfo(1);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        uint32_t achievements[8];
        // Data ids run from 100 to 107, so an id read back later tells which achievement was
        // selected.
        for (uint32_t i = 0; i < 8; ++i)
            achievements[i] = pack.RecordOffset(
                pack.AddStandardRecord(Content::CONTENT_TYPE_ACHIEVEMENT, 0, nullptr, 0, 100 + i, nullptr, nullptr));
        // Adds one set and returns its offset. Sets have to exist before the rotation that lists
        // them, because a list holds slots to offsets already known.
        auto set = [&](std::vector<uint32_t> entries, uint32_t index, uint32_t value) {
            const uint32_t record = pack.RecordOffset(pack.AddRecord(1, SET_VALUE + 4, 0));
            List(&pack, record, entries);
            pack.SetU32(record + SET_INDEX, index);
            pack.SetU32(record + SET_VALUE, value);
            return record;
        };
        const uint32_t standard[] = {set({achievements[0], achievements[1]}, 1, 0),
                                     set({achievements[2], achievements[3]}, 2, 0),
                                     set({achievements[4], achievements[5]}, 3, 0)};
        const uint32_t events[] = {set({achievements[6]}, 1, 70), set({achievements[7]}, 2, 71)};
        const uint32_t special = pack.RecordOffset(pack.AddRecord(1, ROTATION_KIND + 4, 0));
        List(&pack, special, {events[0], events[1]});
        // The daily rotation must stay the last record of type 1 that is added, as the walk at the
        // end of this function returns the last one it meets.
        const uint32_t definition = pack.RecordOffset(pack.AddRecord(1, ROTATION_KIND + 4, 0));
        List(&pack, definition, {standard[0], standard[1], standard[2]});
        pack.SetLocalSlot(definition + ROTATION_SPECIAL_EVENT, special);
        WritePacks({&pack});
        // An EXPECT is used because ASSERT macros only work in functions returning void. The
        // caller checks the returned pointer instead.
        EXPECT_TRUE(Load());
        uint32_t cursor = 0;
        const void* last = nullptr;
        while (const void* record = ContentContext()->GetNext(1, &cursor))
            last = record;
        return last;
    }
    // Unlike the level tables above, each list word here is itself a slot that points to another
    // record.
    static void List(CContentPackBuilder* pack, uint32_t record, const std::vector<uint32_t>& targets) {
        const uint32_t list = pack->AddBytes(static_cast<uint32_t>(targets.size() * 4));
        for (unsigned i = 0; i < targets.size(); ++i)
            pack->SetLocalSlot(list + i * 4, targets[i]);
        pack->SetLocalSlot(record + ContentSchema::LIST_SLOT, list);
        pack->SetU32(record + ContentSchema::LIST_COUNT, static_cast<uint32_t>(targets.size()));
    }
    static uint32_t IdOf(const void* record) {
        return BytesLoadLe32(static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID);
    }
};

TEST_F(CharRotation, MarchFirstSelectsTheSetsOfIndex61) {
    const void* definition = Build();
    ASSERT_NE(definition, nullptr);
    CAchievementRotation rotation;
    // 61 % 3 = 1 picks the second standard set, achievements 102 and 103 with index 2. 61 % 2 = 1
    // picks the second event set, achievement 107 with value 71. Standard entries come before the
    // event's.
    rotation.SelectSets(definition, CharAchievementRotationIndex(0, 3, 1));  // 61: standard 61 % 3, event 61 % 2
    ASSERT_TRUE(rotation.HasStandardSet());
    EXPECT_EQ(rotation.GetStandardIndex(), 2u);
    ASSERT_EQ(rotation.GetEntryCount(), 3u);
    EXPECT_EQ(IdOf(rotation.GetEntry(0)), 102u);
    EXPECT_EQ(IdOf(rotation.GetEntry(1)), 103u);
    EXPECT_EQ(IdOf(rotation.GetEntry(2)), 107u);
    EXPECT_EQ(rotation.GetSpecialEventValue(), 71u);
    // This holds on any date, because each standard set has two entries and each event set has
    // one.
    rotation.SelectForToday(definition);
    EXPECT_EQ(rotation.GetEntryCount(), 3u);
}

}  // namespace
