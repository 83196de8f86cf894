// Character constants over content records and a configuration table of the
// test's own: profession health by map, attributes and the critical chance,
// level restrictions, training checks and the level of a new character.

#include <cmath>
#include <map>
#include <vector>

#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// The fields are the answers. The tests change them between calls, and since the scope is given a
// pointer to this object the next rule sees the new value without a reinstall.
struct RulesWorld final : ICharWorldQuery {
    bool IsCurrentMapNonDefaultMode() const override { return nonDefault; }
    bool IsCurrentMapWvw() const override { return wvw; }
    bool IsCurrentMapPublic() const override { return isPublic; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return config; }
    bool ConfigContextFlag1() const override { return flag1; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool nonDefault = false, wvw = false, isPublic = false, config = true, flag1 = false;
};

// The defaults fail both restrictions that Build writes with low indexes: effective level 10 is
// under 20, and base level 30 with no account best is under 40.
struct RulesCharacter final : ICharLevelSubject {
    bool IsPlayer() const override { return player; }
    uint32_t GetBaseLevel() const override { return base; }
    uint32_t GetEffectiveLevel() const override { return effective; }
    uint32_t GetAccountHighestLevel() const override { return highest; }
    bool player = true;
    uint32_t base = 30, effective = 10, highest = 0;
};

// A null record fails whatever the value, so a check passes only when the rule has really found
// its training record in the content.
struct RulesTraining final : ICharTrainingManager {
    bool Test(const void* record, uint32_t value) const override { return record && value >= needed; }
    uint32_t needed = 0;
};
// Returns the same rank for any record, null included, so the tests vary the rank alone.
struct RulesWvw final : ICharWvwAbilityManager {
    uint32_t GetRank(const void*) const override { return rank; }
    uint32_t rank = 0;
};

// Stands in for the configuration table, keyed by entry number. An absent entry gives null, which
// a test brings about by erasing the key. Pointers handed out stay valid while other entries are
// added, because map nodes do not move.
class RulesConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

// Copies the words as they lie in memory, with no byte swapping, so the same four words name the
// same record when written and when looked up. Guid must be no larger than the 16 bytes of the
// array.
Guid RulesGuid(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

// SetUp installs the stubs but loads no content. A test calls Build first, before it uses At or
// any rule that needs a record.
class CharConstRules : public ContentArchiveTest {
protected:
    // The rules reach the stubs through globals that point into this fixture, so TearDown has to
    // detach both before the fixture's members are destroyed.
    void SetUp() override {
        ContentArchiveTest::SetUp();
        m_worldQuery.Install(&m_world);
        ContentConfigSetTable(&m_config);
    }
    void TearDown() override {
        m_worldQuery.Restore();
        ContentConfigSetTable(nullptr);
        ContentArchiveTest::TearDown();
    }

    // Works in two stages: it writes all records into one pack and loads it, then fills the
    // configuration table with references to loaded records. The second stage needs arena offsets,
    // which exist only after the load.
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {255u, 116u, 203u, 58u, 64u, CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // The builder stores 32-bit integers, so a float goes in as its bit pattern; passing the
        // float itself would convert it to a whole number.
        auto setFloat = [&](uint32_t at, float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            pack.SetU32(at, bits);
        };
        const uint32_t ranger = pack.RecordOffset(
            pack.AddStandardRecord(255, 0, nullptr, 0, 1, nullptr, nullptr, PROFESSION_RECORD_BYTES));
        // The record's data id is 1 while this field says 4, so a lookup of profession 4 has to go
        // by the field and not by the data id.
        pack.SetU32(ranger + PROFESSION_ID, 4);
        pack.SetU32(ranger + PROFESSION_FLAGS, 1);
        pack.SetU32(ranger + PROFESSION_NAME_TEXT, 5555);
        // The three factors differ, so the resulting health shows which one was used: unchanged,
        // halved or doubled.
        setFloat(ranger + PROFESSION_HEALTH_FACTOR, 1.0f);
        setFloat(ranger + PROFESSION_HEALTH_NON_DEFAULT, 0.5f);
        setFloat(ranger + PROFESSION_HEALTH_WVW, 2.0f);
        // Three lines of 2, 0 and 1 entries; entry values 100, 101, 102.
        const uint32_t lines = pack.AddBytes(3 * PROFESSION_LINE_BYTES);
        const uint32_t counts[3] = {2, 0, 1};
        for (uint32_t l = 0, value = 100; l < 3; ++l) {
            pack.SetU32(lines + l * PROFESSION_LINE_BYTES + PROFESSION_LINE_ENTRY_COUNT, counts[l]);
            if (!counts[l])
                continue;
            const uint32_t entries = pack.AddBytes(counts[l] * PROFESSION_ENTRY_BYTES);
            pack.SetLocalSlot(lines + l * PROFESSION_LINE_BYTES + PROFESSION_LINE_ENTRIES, entries);
            for (uint32_t e = 0; e < counts[l]; ++e)
                pack.SetU32(entries + e * PROFESSION_ENTRY_BYTES + 4, value++);
        }
        pack.SetLocalSlot(ranger + PROFESSION_LINES, lines);
        pack.SetU32(ranger + PROFESSION_LINE_COUNT, 3);
        // Kept as the anchor from which At turns pack offsets into addresses.
        m_ranger = ranger;
        // Skill facts: one fixed, one of 10 percent, one with a percent past any health.
        const uint32_t factRecords = pack.AddBytes(2 * FACT_RECORD_BYTES);
        setFloat(factRecords + FACT_RECORD_PERCENT, 10.0f);
        // Close to the largest float, about 3.4e38. Even after division by 100, a health of some
        // thousands takes the product past the float range, and far past a 32-bit integer.
        setFloat(factRecords + FACT_RECORD_BYTES + FACT_RECORD_PERCENT, 3.0e38f);
        // Facts 0 and 1 share the 10 percent record and fact 2 takes the other. Fact 0 is then
        // marked fixed, so a result of 0 for it shows that the mark wins over a usable percent.
        for (uint32_t f = 0; f < 3; ++f) {
            m_facts[f] = pack.AddBytes(SKILL_FACT_BYTES);
            pack.SetLocalSlot(m_facts[f] + SKILL_FACT_RECORD, factRecords + (f == 2 ? FACT_RECORD_BYTES : 0));
        }
        pack.SetU32(m_facts[0] + SKILL_FACT_FIXED, 1);
        // Armour records of weight classes 2 and 0.
        m_armor = pack.AddBytes(2 * ARMOR_DATA_BYTES);
        pack.SetU32(m_armor + ARMOR_DATA_WEIGHT, 2);

        // Restrictions 0-51: 0 needs level 20 (effective), 1 needs 40 of the
        // account's best (kind 1), 50 the elite slot at 60, 51 the first
        // specialization at 21; the others none.
        m_restrictions = pack.AddStandardRecord(116, 0, nullptr, 0, 2, nullptr, nullptr, RESTRICTIONS_RECORD_BYTES);
        // With 52 elements, index 51 is the last one and 52 the first past the end; the slot test
        // relies on both.
        const uint32_t list = pack.AddBytes(52 * RESTRICTION_BYTES);
        pack.SetLocalSlot(pack.RecordOffset(m_restrictions) + RESTRICTIONS_ELEMENTS, list);
        pack.SetU32(pack.RecordOffset(m_restrictions) + RESTRICTIONS_COUNT, 52);
        pack.SetU32(list + RESTRICTION_LEVEL, 20);
        pack.SetU32(list + RESTRICTION_BYTES + RESTRICTION_KIND, 1);
        pack.SetU32(list + RESTRICTION_BYTES + RESTRICTION_LEVEL, 40);
        pack.SetU32(list + RESTRICTION_BYTES + RESTRICTION_BASE_LEVEL, 1);
        pack.SetU32(list + 50 * RESTRICTION_BYTES + RESTRICTION_LEVEL, 60);
        pack.SetU32(list + 51 * RESTRICTION_BYTES + RESTRICTION_LEVEL, 21);

        // Attribute tables: level n gives 10 n in the first, 20 n in the second.
        m_layout = pack.AddStandardRecord(203, 0, nullptr, 0, 3, nullptr, nullptr, ATTRIBUTE_LAYOUT_RECORD_BYTES);
        // Each table has 101 integers so that levels 0 to 100 index it directly. Level 30 reads
        // 300 from the first and 600 from the second, which tells the tests which table was
        // chosen. The element count lies right after the 4-byte slot in the cell's payload.
        for (uint32_t t = 0; t < 2; ++t) {
            const uint32_t cell = pack.AddBytes(VALUE_CELL_BYTES);
            const uint32_t values = pack.AddBytes(101 * 4);
            for (uint32_t level = 0; level <= 100; ++level)
                pack.SetU32(values + level * 4, level * 10 * (t + 1));
            pack.SetU32(cell, VALUE_KIND_INTEGER_ARRAY);
            pack.SetLocalSlot(cell + VALUE_CELL_PAYLOAD, values);
            pack.SetU32(cell + VALUE_CELL_PAYLOAD + 4, 101);
            pack.SetLocalSlot(pack.RecordOffset(m_layout) + (t ? ATTRIBUTE_LAYOUT_TABLE_ALT : ATTRIBUTE_LAYOUT_TABLE),
                              cell);
        }

        constexpr uint32_t TRAINING[4] = {0x2F9DFCDD, 0x44449BD5, 0xF7FFE69B, 0xFC95784E};
        constexpr uint32_t TRAINING_VALUE[4] = {0xE9BE3156, 0x44A0F1D0, 0x21E57BA2, 0xE55594D5};
        constexpr uint32_t WVW_PROGRESS[4] = {0xDAD1B0EA, 0x40D08B27, 0x5DF46EA7, 0xA39535D4};
        constexpr uint32_t WVW_RANK[4] = {0xE57BC796, 0x4B2517EC, 0x2B1E549A, 0xAC2EC1E9};
        constexpr uint32_t RACE_2_START[4] = {0x4E496857, 0x4BD4E880, 0xCECE7D8F, 0xC5DE7BF6};
        constexpr uint32_t START[4] = {0xE54EADC9, 0x432DBE56, 0x8C5B518B, 0xB4AFCF79};
        Guid guid = RulesGuid(TRAINING);
        // This record and the next carry no fields of their own. The rules find them by GUID and
        // pass them to the managers, which are stubs here.
        pack.AddStandardRecord(58, 0, &guid, 0, 0, nullptr, nullptr);
        guid = RulesGuid(WVW_PROGRESS);
        pack.AddStandardRecord(64, 0, &guid, 0, 0, nullptr, nullptr);
        // Writes a value cell into a configuration record: the type first, the value in the
        // payload after it. The record has no name, so its GUID is what identifies it.
        auto config = [&](const uint32_t (&words)[4], uint32_t type, uint32_t value) {
            const Guid g = RulesGuid(words);
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                CONTENT_TYPE_CONFIGURATION, 0, &g, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
            pack.SetU32(record + CONFIG_RECORD_VALUE, type);
            pack.SetU32(record + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, value);
        };
        config(TRAINING_VALUE, 324, 3);
        config(WVW_RANK, CONTENT_TYPE_INTEGER, 5);
        config(RACE_2_START, CONTENT_TYPE_INTEGER, 2);
        // Set well above 80 so that the cap on the start level has something to cut.
        config(START, CONTENT_TYPE_INTEGER, 500);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        const uint32_t types[] = {116, 203};
        const uint32_t ids[] = {2, 3};
        // Entry 50 refers to the restrictions and entry 310 to the attribute layout. The payload
        // holds the record's offset in the arena, not a pointer and not its offset in the pack.
        for (unsigned i = 0; i < 2; ++i) {
            const void* record = ContentContext()->FindByDataId(types[i], ids[i]);
            ASSERT_NE(record, nullptr);
            ContentValueCell cell = ContentValueInit(types[i]);
            const uint32_t offset = ContentArenaOffsetOf(record);
            std::memcpy(cell.payload, &offset, 4);
            m_config.values[i ? 310 : 50] = cell;
        }
    }

    RulesWorld m_world;
    CCharWorldQueryScope m_worldQuery;
    RulesConfig m_config;
    // The arena address of a byte offset of the pack, through the ranger's record.
    const uint8_t* At(uint32_t offset) const {
        // The ranger's arena offset minus its pack offset is the distance the pack moved on
        // loading, and it holds for the pack's other bytes too. If the ranger went from 1000 to
        // 5000, pack offset 1200 is found at 5200. Needs a finished Build, since it looks the
        // ranger up.
        return ContentArenaBase() + ContentArenaOffsetOf(CharProfessionGetDef(4)) - m_ranger + offset;
    }

    uint32_t m_restrictions = 0, m_layout = 0, m_ranger = 0, m_facts[3] = {}, m_armor = 0;
};

TEST_F(CharConstRules, ProfessionHealthTakesTheCurrentMapsFactor) {
    Build();
    // The table's own health serves as the yardstick, so the test holds whatever numbers that
    // table has.
    const int32_t plain = ConstGetPlayerHealth(80);
    EXPECT_EQ(ConstCharProfessionHealth(4, 80), plain);
    m_world.wvw = true;
    EXPECT_EQ(ConstCharProfessionHealth(4, 80), plain * 2);
    m_world.nonDefault = true;  // the non-default mode comes before WvW
    EXPECT_EQ(ConstCharProfessionHealth(4, 80), plain / 2);
    // The first argument is an attribute amount and the profession comes last, unlike in the call
    // above. 3 points at 10 health each add 30, after the map's factor has been applied.
    EXPECT_EQ(ConstCharProfessionHealthWithBonus(3, 80, 4), plain / 2 + 30);
    // Profession 10 starts from the monster table and takes a fixed 0.9, and the map flags still
    // set here do not change that.
    EXPECT_EQ(ConstCharProfessionHealth(10, 13), static_cast<int32_t>(std::lround(ConstGetMonsterHealth(13) * 0.9f)));
    // A profession without its definition keeps the table's health, with a log line.
    const unsigned failures = DataCheckGetFailures();
    // The non-default flag is still on, yet the health is not halved: without a definition there
    // is no factor to apply.
    EXPECT_EQ(ConstCharProfessionHealth(2, 80), plain);
    EXPECT_GT(DataCheckGetFailures(), failures);
    EXPECT_EQ(ConstCharProfessionText(4, CharProfessionGetDef(4)), 5555u);
    // The definition for 2 is absent, so the text falls back to the built-in id.
    EXPECT_EQ(ConstCharProfessionText(2, CharProfessionGetDef(2)), ConstCharProfessionTextId(2));
}

TEST_F(CharConstRules, ProfessionLinesHealthFactsAndArmourWeights) {
    Build();
    const void* ranger = CharProfessionGetDef(4);
    uint32_t line = 0, entry = 0;
    std::vector<uint32_t> values;
    // The two counters are the walk's whole state and belong to the caller. Both start at 0, and
    // each call moves them on to the next entry.
    while (const void* e = ConstCharProfessionLineNext(ranger, &line, &entry))
        values.push_back(BytesLoadLe32(static_cast<const uint8_t*>(e) + 4));
    EXPECT_EQ(values, (std::vector<uint32_t>{100, 101, 102}));  // the empty line is skipped
    EXPECT_EQ(ConstCharProfessionLineNext(ranger, &line, &entry), nullptr);  // the end stays the end
    // Reset so that the null below comes from the missing definition and not from a walk that had
    // already ended.
    line = entry = 0;
    EXPECT_EQ(ConstCharProfessionLineNext(CharProfessionGetDef(2), &line, &entry), nullptr);

    // (health + attribute x 10) x percent / 100, rounded.
    const float health = static_cast<float>(ConstCharProfessionHealth(4, 30) + 300 * 10);
    // At level 30 the attribute is 300, worth 3000 health on top of the profession's own. Fact 1
    // takes 10 percent of that sum.
    EXPECT_EQ(ConstCharHealthPercentValue(4, 30, At(m_facts[1])), static_cast<int32_t>(std::lround(health * 0.1f)));
    EXPECT_EQ(ConstCharHealthPercentValue(4, 30, At(m_facts[0])), 0);
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ConstCharHealthPercentValue(4, 30, At(m_facts[2])), 0);  // overflow: logged, 0
    EXPECT_GT(DataCheckGetFailures(), failures);

    // Weight class 2 is the ranger's (4) and not the thief's (7); class 0 fits anyone.
    EXPECT_TRUE(CharProfessionCanWearArmor(4, At(m_armor)));
    // Profession 7 has no record in this pack, so its weight class cannot come from the loaded
    // content.
    EXPECT_FALSE(CharProfessionCanWearArmor(7, At(m_armor)));
    EXPECT_TRUE(CharProfessionCanWearArmor(7, At(m_armor + ARMOR_DATA_BYTES)));
}

TEST_F(CharConstRules, AttributesByLevelAndTheCriticalChance) {
    Build();
    // Attribute 5 lies past the supported ones and gives 0 rather than a table value.
    EXPECT_EQ(ConstCharAttributeAtLevel(30, 0), 300);
    EXPECT_EQ(ConstCharAttributeAtLevel(30, 5), 0);
    // The flag switches to the second table, so level 30 gives 600 in place of 300.
    m_world.flag1 = true;
    EXPECT_EQ(ConstCharAttributeAtLevel(30, 0), 600);
    m_world.flag1 = false, m_world.config = false;  // no configuration context: the second table
    EXPECT_EQ(ConstCharAttributeAtLevel(30, 0), 600);
    // The context has to be back before the critical chance is tested. With the second table the
    // level's attribute would be 600, and an attribute of 400 would no longer exceed it.
    m_world.config = true;
    // Stored as a fraction but added as percentage points: 0.05 becomes the 5.0 in the results
    // below.
    m_config.values[67] = ContentValueInitNumber(0.05f);
    const float defense = ConstGetCriticalDefense(30);
    // Only the part of the attribute above the level's own counts: 400 - 300 = 100, divided by the
    // defense. The last argument is added as it stands.
    EXPECT_FLOAT_EQ(ConstCharCriticalChance(400, 30, 1.0f), 100 / defense + 5.0f + 1.0f);
    // 100 - 300 would be negative; the shortfall counts as 0 and does not lower the base 5.
    EXPECT_FLOAT_EQ(ConstCharCriticalChance(100, 30, 0.0f), 5.0f);  // below the level's attribute
    // 5 - 9 gives -4, and the sum is held at 0.
    EXPECT_EQ(ConstCharCriticalChance(100, 30, -9.0f), 0.0f);
    // Index 4 is accepted and reads the monster table; 5 is the first that gives 0.
    EXPECT_EQ(ConstCharMonsterAttribute(5, 4), ConstGetMonsterAttribute(5));
    EXPECT_EQ(ConstCharMonsterAttribute(5, 5), 0);
}

TEST_F(CharConstRules, LevelRestrictionsAndSlots) {
    Build();
    RulesCharacter c;
    EXPECT_TRUE(CharIsLevelRestricted(0, c));  // effective level 10 < 20
    // Exactly the required level is enough.
    c.effective = 20;
    EXPECT_FALSE(CharIsLevelRestricted(0, c));
    EXPECT_TRUE(CharIsLevelRestricted(1, c));  // base level 30 < 40
    // The account's best level opens the restriction although this character's base level is still
    // 30.
    c.highest = 45;
    EXPECT_FALSE(CharIsLevelRestricted(1, c));
    EXPECT_FALSE(CharIsLevelRestricted(2, c));   // no element: level 0
    EXPECT_FALSE(CharIsLevelRestricted(53, c));  // beyond the list
    RulesCharacter monster;
    monster.player = false;
    // The same levels as a fresh player, who would be restricted; being no player lifts the rule.
    EXPECT_FALSE(CharIsLevelRestricted(0, monster));
    // Both start with the opposite of the expected result, so the checks also prove that the call
    // writes them. The old level 19 is under 20, the current effective level 25 is not.
    bool was = false, is = true;
    c.effective = 25;
    ConstCharLevelRestrictionChange(0, c, 19, &was, &is);
    EXPECT_TRUE(was);
    EXPECT_FALSE(is);
    EXPECT_EQ(ConstCharLevelRestrictionLevel(50), 60u);
    EXPECT_FALSE(ConstCharEliteSlotOpen(59));
    EXPECT_TRUE(ConstCharEliteSlotOpen(60));
    // The slot number counts on from restriction 51: slot 0 uses 51 and slot 1 uses 52, which the
    // list does not have and which therefore sets no limit.
    EXPECT_FALSE(ConstCharSpecializationSlotOpen(20, 0));
    EXPECT_TRUE(ConstCharSpecializationSlotOpen(21, 0));
    EXPECT_TRUE(ConstCharSpecializationSlotOpen(1, 1));  // restriction 52: no element
    // Without the configuration entry the restriction list cannot be found, and a missing list
    // restricts nothing.
    m_config.values.erase(50);
    EXPECT_TRUE(ConstCharEliteSlotOpen(1));
}

// Needs no fixture, as no content is loaded. UINT32_MAX checks that a huge value falls to the
// empty text instead of wrapping into a valid index.
TEST(CharConstTraitNames, TiersAndLineTypesNameTheirTextsAndOtherValuesTheEmptyText) {
    const struct {
        uint32_t tier, want;
    } tiers[] = {{0, 49800}, {1, 191358}, {2, 191359}, {3, 191360}, {4, 49800}, {UINT32_MAX, 49800}};
    for (const auto& c : tiers)
        EXPECT_EQ(CharConstTraitTierName(c.tier), c.want) << c.tier;
    // The sampled types up to 64 fit 49545 plus the type (12 gives 49557, 64 gives 49609), while
    // 65 to 69 have unrelated ids. 70 is the first value past the end.
    const struct {
        uint32_t type, want;
    } lines[] = {{0, 49545}, {12, 49557}, {64, 49609}, {65, 530904}, {66, 478842}, {67, 522728},
                 {68, 383750}, {69, 448424}, {70, 49800}, {UINT32_MAX, 49800}};
    for (const auto& c : lines)
        EXPECT_EQ(CharConstTraitLineTypeName(c.type), c.want) << c.type;
}

TEST_F(CharConstRules, TrainingChecksAndStartLevels) {
    Build();
    RulesTraining training;
    RulesWvw wvw;
    // The content value is 3, so a need of 3 passes and 4 fails.
    training.needed = 3;
    EXPECT_TRUE(ConstCharTrainingCheck(&training, nullptr, false));
    training.needed = 4;
    EXPECT_FALSE(ConstCharTrainingCheck(&training, nullptr, false));
    EXPECT_FALSE(ConstCharTrainingCheck(nullptr, nullptr, false));
    wvw.rank = 4;
    // The last argument picks the WvW branch, which compares the rank with the content's 5. That
    // branch needs its own manager: with null it fails even when a training manager is given.
    EXPECT_FALSE(ConstCharTrainingCheck(nullptr, &wvw, true));
    wvw.rank = 5;
    EXPECT_TRUE(ConstCharTrainingCheck(nullptr, &wvw, true));
    EXPECT_FALSE(ConstCharTrainingCheck(&training, nullptr, true));
    // The state's value record is missing: untrained.
    training.needed = 0;
    // The stub would now accept any value for a real record, so the 0 comes from the missing
    // content and not from a failed comparison.
    EXPECT_EQ(ConstCharTrainingState(&training), 0u);

    // The first argument is the race. Race 5 starts at 1 even with every flag set.
    EXPECT_EQ(ConstCharCreateStartLevel(5, true, true, true), 1u);
    EXPECT_EQ(ConstCharCreateStartLevel(0, true, false, false), 80u);
    EXPECT_EQ(ConstCharCreateStartLevel(0, false, false, false), 1u);
    // With the third argument set, the level comes from configuration: race 2 has its own record
    // with value 2, and the fourth argument switches to the general record.
    EXPECT_EQ(ConstCharCreateStartLevel(2, false, true, false), 2u);
    EXPECT_EQ(ConstCharCreateStartLevel(2, false, true, true), 80u);  // 500, capped
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ConstCharCreateStartLevel(3, false, true, false), 1u);  // no record for race 3
    EXPECT_GT(DataCheckGetFailures(), failures);
}

}  // namespace
