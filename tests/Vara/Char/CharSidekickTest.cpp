// The sidekick level scale from its content table.

#include "Vara/Char/CharSidekick.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using CharSidekick = ContentArchiveTest;

TEST_F(CharSidekick, TheLevelDifferenceIndexesTheTable) {
    // Checked before anything is loaded: without a table the scale is the neutral 1.
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.0f);  // no table yet
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(313);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t words[4] = {0xE01AC3E3, 0x496C24D2, 0x9423EEAA, 0x3875B876};
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    // The record carries the GUID because no configuration table is installed in this test, so the
    // GUID is what leads the lookup to it.
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(313, 0, &guid, 0, 1, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
    // Levels 1 to 80 differ by -79 to 79, and the index is the first level minus the second plus
    // 79, so a full table would have 159 entries. The short one makes large indexes run past the
    // end.
    constexpr uint32_t COUNT = 120;  // shorter than the 159 differences
    const uint32_t factors = pack.AddBytes(COUNT * 4);
    for (uint32_t i = 0; i < COUNT; ++i) {
        // Entry 0 lies below the lower clamp and the last entry above the upper one. The rest
        // encode their own index, so a wrong index shows up as a wrong factor.
        const float factor = i == 0 ? 0.01f : i == 79 ? 1.25f : i == COUNT - 1 ? 5.0f : 1.0f + i / 1000.0f;
        uint32_t bits;
        // The pack stores words, so the float's bit pattern is copied over unchanged rather than
        // converted to an integer.
        std::memcpy(&bits, &factor, 4);
        pack.SetU32(factors + i * 4, bits);
    }
    pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, factors);
    pack.SetU32(record + ContentSchema::LIST_COUNT, COUNT);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.25f);  // entry 79
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(1, 80), 0.1f);    // entry 0, clamped up
    // Index 80 - 1 + 79 = 158 is cut to 119, whose factor 5 is then clamped to 2.
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 1), 2.0f);    // entry 158: past the end, the last, clamped
    // 40 - 30 + 79 = 89, an ordinary entry that neither clamp touches.
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(40, 30), 1.0f + 89 / 1000.0f);
}

}  // namespace

namespace {

// Answers for entry 585 alone and returns null for the others. The cell must be filled in before
// the table is installed.
class ScaleConfig : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override { return entry == 585 ? &cell : nullptr; }
    ContentValueCell cell;
};

TEST_F(CharSidekick, TheConfiguredTableComesFirst) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(313);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // This record has no GUID, so the lookup can reach it only through the configured cell.
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(313, 0, nullptr, 0, 7, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
    const uint32_t factors = pack.AddBytes(4);
    const float half = 0.5f;
    uint32_t bits;
    std::memcpy(&bits, &half, 4);
    pack.SetU32(factors, bits);
    pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, factors);
    pack.SetU32(record + ContentSchema::LIST_COUNT, 1);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    ScaleConfig config;
    // The cell refers to a record of the loaded content, so it can only be made after the load.
    config.cell = ContentValueInitRecord(313, ContentContext()->FindByDataId(313, 7));
    ContentConfigSetTable(&config);
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 0.5f);  // one entry: every index reads it
    // The table is a local object and has to be uninstalled before it goes out of scope. With it
    // gone and no table under the GUID, the scale falls back to 1.
    ContentConfigSetTable(nullptr);
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.0f);
}

}  // namespace

namespace {

// Stats and powers that follow the level: stat = 10 level, power = 5 level
// (at rarity r, + r), raw power = 2 level, the definition's own raw power 300.
struct LinearScaling final : ICharItemScaling {
    float GetStat(const void*, uint32_t level) const override { return 10.0f * level; }
    // The rarity is added so that a wrong rarity would change the result; the weapons here have
    // rarity 0.
    float GetPower(const void*, uint32_t rarity, uint32_t level) const override { return 5.0f * level + rarity; }
    uint32_t GetRarity(const void*) const override { return 0; }
    uint32_t GetRarityForLevels(uint32_t rarity, uint32_t, uint32_t) const override { return rarity; }
    void GetStrengthPair(const void*, uint32_t level, float out[2]) const override { out[0] = out[1] = level; }
    float GetRawWeaponPower(const void*, uint32_t level) const override { return zeroRaw ? 0.0f : 2.0f * level; }
    float GetOwnRawPower(const void*) const override { return 300; }
    // Spreads the power 10 percent each way, so a test can read the power that was passed in from
    // either end of the pair.
    void GetStrengthForPower(uint32_t, float power, float out[2]) const override {
        out[0] = power * 0.9f;
        out[1] = power * 1.1f;
    }
    bool zeroRaw = false;
};

class CharSidekickItems : public ContentArchiveTest {
protected:
    // The scaling object is a member of the fixture, so the global pointer to it is dropped before
    // the fixture is destroyed.
    void TearDown() override {
        CharSetItemScaling(nullptr);
        ContentArchiveTest::TearDown();
    }
    // Weapons 1-3 with stat and strength kinds 0, 1 and 2; item 4 is a trinket.
    void Build() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        using namespace ContentSchema;
        for (uint32_t id = 1; id <= 4; ++id) {
            const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, nullptr, 0,
                                                                           id, nullptr, nullptr, ITEM_RECORD_BYTES));
            // Type 18 makes the first three items weapons, and type 15 makes item 4 the one that
            // isn't.
            pack.SetU32(item + ITEM_TYPE, id == 4 ? 15 : 18);
            const uint32_t data = pack.AddBytes(ITEM_DATA_BYTES);
            // Ids 1 to 3 become kinds 0 to 2. Item 4 gets the same data block, so its zero results
            // show that the item type is checked too.
            pack.SetU32(data + WEAPON_DATA_SCALING, id - 1);
            pack.SetU32(data + WEAPON_DATA_STRENGTH, id - 1);
            pack.SetLocalSlot(item + ITEM_TYPE_DATA, data);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        CharSetItemScaling(&m_scaling);
    }
    LinearScaling m_scaling;
};

TEST_F(CharSidekickItems, StatsAndStrengthsScaleByTheirKinds) {
    Build();
    const Content::CContext* content = ContentContext();
    EXPECT_EQ(CharSidekickScaleItemStat(80, 40, content->GetItemDef(1)), 400u);  // the stat at 40 as it is
    // The stat at 80 is 800 and the power at 80 is 5 x 80 = 400, a ratio of 2. The power at 40 is
    // 200, which gives 400.
    EXPECT_EQ(CharSidekickScaleItemStat(80, 40, content->GetItemDef(2)), 400u);  // 800/400 capped at 2, x 200
    EXPECT_EQ(CharSidekickScaleItemStat(80, 40, content->GetItemDef(3)), 400u);
    EXPECT_EQ(CharSidekickScaleItemStat(80, 40, content->GetItemDef(4)), 0u);
    float pair[2];
    CharSidekickScaleWeaponStrength(pair, 80, 40, content->GetItemDef(1));
    EXPECT_FLOAT_EQ(pair[0], 40.0f);
    // The weapon's own raw power of 300 over the raw power 2 x 100 = 200 gives 1.5. Times the raw
    // power 2 x 40 = 80, that is 120, which is then spread into the pair.
    CharSidekickScaleWeaponStrength(pair, 100, 40, content->GetItemDef(2));  // 300/200 x 80
    EXPECT_FLOAT_EQ(pair[0], 120.0f * 0.9f);
    EXPECT_FLOAT_EQ(pair[1], 120.0f * 1.1f);
    // An item that isn't a weapon gets zero strength, overwriting the values left in the pair by
    // the call before.
    CharSidekickScaleWeaponStrength(pair, 100, 40, content->GetItemDef(4));
    EXPECT_EQ(pair[0], 0.0f);
    // No raw power at the character's level: the neutral ratio, with a log line.
    m_scaling.zeroRaw = true;
    const unsigned failures = DataCheckGetFailures();
    // With a raw power of 0 the ratio would divide by zero, so 1 takes its place and the failure
    // counter goes up.
    CharSidekickScaleWeaponStrength(pair, 100, 40, content->GetItemDef(2));
    EXPECT_GT(DataCheckGetFailures(), failures);
    EXPECT_EQ(pair[0], 0.0f);  // 1 x the raw power at 40, itself 0 here
}

}  // namespace
