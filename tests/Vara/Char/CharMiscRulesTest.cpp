// Small character constants: biography bits, directions, rank checks and
// the experience of content.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/CharSkillConst.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

// Checks small character rules: text filtering by race and profession, direction vectors,
// experience for content, name decoration and a few record lookups. The plain tests call the
// functions directly, while the CharMiscContent tests first write a pack, load it and find their
// records by type and id. The experience test registers its own configuration table, which is
// shared state and has to be cleared again at its end.
TEST(CharMiscRules, MadLibBitsFilterByRaceAndProfession) {
    // In these cases a line is refused only when the race's bit is set together with the
    // profession's bit or with bit 14. Bits 2 and 10 thus refuse race 2 with profession 4 but let
    // profession 5 through.
    const struct {
        uint32_t bits, race, profession;
        bool allowed;
    } cases[] = {
        {0, 2, 4, true},                     // the race's bit clear
        {1u << 2, 2, 4, true},               // race set, professions clear
        {1u << 2 | 1u << 10, 2, 4, false},   // ranger's bit
        {1u << 2 | 1u << 14, 2, 9, false},   // every profession
        {1u << 2 | 1u << 10, 2, 5, true},    // another profession's bit
        {1u << 1 | 1u << 14, 2, 4, true},    // another race's bit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstCharMadLibBit(c.bits, c.race, c.profession), c.allowed) << c.bits << " " << c.profession;
}

TEST(CharMiscRules, DirectionsAreUnitVectorsAndRanksTheirTypes) {
    for (uint32_t d = 0; d < 8; ++d) {
        // Diagonals must be scaled as well, so the length is checked and not the components.
        const CharDirection v = ConstCharDirectionVector(d);
        EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-6f) << d;
    }
    EXPECT_FLOAT_EQ(ConstCharDirectionVector(4).x, 0.5f);
    EXPECT_FLOAT_EQ(ConstCharDirectionVector(7).x, -1.0f);
    EXPECT_TRUE(ConstCharCheckRank(4, 0));
    EXPECT_TRUE(ConstCharCheckRank(9, 3));
    EXPECT_TRUE(ConstCharCheckRank(1, 4));
    EXPECT_TRUE(ConstCharCheckRank(12, 7));
    // 9 passes with 3 above and fails with 4 here, so the answer depends on both arguments.
    EXPECT_FALSE(ConstCharCheckRank(9, 4));
    EXPECT_EQ(ConstCharSlotKindText(9), 49498u);
    EXPECT_EQ(ConstCharSlotKindText(10), 49789u);
    EXPECT_EQ(ConstCharDistanceLimit(), 5000u);  // no world query: the default mode
}

class LeadConfig final : public IContentConfigTable {
public:
    // Returns a pointer into the map, which stays valid while other entries are added. An entry
    // that is not set gives null.
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

TEST(CharMiscRules, ContentExperienceFollowsTheLevelWithAFloor) {
    LeadConfig config;
    // Entry 180 is how many levels content may lead the character: with 2, level 50 content counts
    // as level 32 for a level 30 character.
    config.values[180] = ContentValueInitInteger(2);
    config.values[497] = ContentValueInitNumber(0.5f);
    // The table is registered by address, so config must live until the call that clears it at the
    // end of the test.
    ContentConfigSetTable(&config);
    // The experience between level l and the next, taken as the difference of two totals.
    auto step = [](unsigned l) {
        return static_cast<float>(ConstGetExperienceForContent(l + 1) - ConstGetExperienceForContent(l));
    };
    // Content above the character counts at most two levels up.
    EXPECT_FLOAT_EQ(ConstCharContentExperience(30, 50, 1.0f), step(32));
    // Level 31 lies within the lead of two, so its own step counts, times the factor 2.
    EXPECT_FLOAT_EQ(ConstCharContentExperience(30, 31, 2.0f), 2 * step(31));
    // Lower content is raised to the scaled step of the earned level.
    const float floor = std::ceil(step(40) * ConstCharExperienceScale(40, 10));
    // The larger of the two is expected: the plain step of level 10, or level 40's step scaled
    // down for the gap and rounded up.
    EXPECT_FLOAT_EQ(ConstCharContentExperience(40, 10, 1.0f), std::max(step(10), floor));
    // The rounded form rounds up, so a fraction of a point counts as a whole one.
    EXPECT_EQ(ConstCharContentExperienceRounded(30, 31, 0.5f),
              static_cast<uint32_t>(std::ceil(step(31) * 0.5f)));
    // A lead that passes the table counts as its last level.
    config.values[180] = ContentValueInitInteger(500);
    // With a lead of 500 the cap no longer limits level 100, so the table does: step(99) is the
    // difference between the totals of 99 and 100.
    EXPECT_FLOAT_EQ(ConstCharContentExperience(80, 100, 1.0f), step(99));
    // Cleared before config goes out of scope, as later tests would otherwise read a dead table.
    ContentConfigSetTable(nullptr);
}

TEST(CharMiscRules, MonsterNamesTakeTheFirstWrapperOfTheirFlags) {
    ContentTestStartup();  // the text engine, once per program
    // Copies the words into a string that owns them and reads null as empty, so results are
    // compared by content and not by pointer.
    auto words = [](TextCoded coded) { return std::u16string(coded.words ? coded.words : u""); };
    const std::u16string name = words(TextEncodeStr(48000));
    const TextCoded coded(name.c_str());
    // 0x80802 contains flag 2 as well, yet the name comes back bare. With 0x22 below, flag 2 does
    // wrap it, so another bit here must take precedence.
    EXPECT_EQ(words(ConstCharDecorateName(coded, 0x80802)), name);
    EXPECT_EQ(words(ConstCharDecorateName(coded, 0)), name);
    const std::u16string wrapped = words(ConstCharDecorateName(coded, 0x22));  // flag 2 before 0x20
    // One wrapper only: text 47446 with the undecorated name as its parameter 13.
    EXPECT_EQ(wrapped, words(TextEncodeStrWithParams(47446, {TextParam::Coded(13, coded)})));
}

}  // namespace

namespace {

using CharMiscContent = ContentArchiveTest;

TEST_F(CharMiscContent, AbilityCostsStorylineFlagsAndLookups) {
    using namespace ContentSchema;
    CContentPackBuilder pack(0);
    for (uint32_t type : {1u, 274u})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // Ability 1: four levels costing 10, 20, 30, 40.
    const uint32_t ability =
        pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 1, nullptr, nullptr, RECORD_HEADER_BYTES + 8));
    const uint32_t levels = pack.AddBytes(4 * ABILITY_LEVEL_BYTES);
    // The cost of level index i is 10 * (i + 1), so different ranges are easy to tell apart by
    // their sums.
    for (uint32_t i = 0; i < 4; ++i)
        pack.SetU32(levels + i * ABILITY_LEVEL_BYTES + ABILITY_LEVEL_COST, 10 * (i + 1));
    pack.SetLocalSlot(ability + ABILITY_LEVELS, levels);
    pack.SetU32(ability + ABILITY_LEVEL_COUNT, 4);
    // Storyline definition 2 names record 3 with flag bit 1.
    const uint32_t story = pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 3, nullptr, nullptr, 40));
    // The value 2 is bit 1, so asking for flag 1 succeeds and asking for flag 0 fails.
    pack.SetU32(story + STORYLINE_FLAGS, 2);
    const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 2, nullptr, nullptr, 52));
    pack.SetLocalSlot(def + STORYLINE_RECORD, story);
    // Record 5 holds 500 and record 6 holds 600. Searching for 600 must therefore match the value
    // and not the id.
    for (uint32_t v : {5u, 6u})
        pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(274, 0, nullptr, 0, v, nullptr, nullptr, 36)) +
                        TYPE274_VALUE, v * 100);
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    const void* a = ContentContext()->FindByDataId(1, 1);
    // The range takes in its first index and leaves out its last: indexes 1 and 2 cost 20 + 30 =
    // 50.
    EXPECT_EQ(ConstCharAbilityCost(a, 1, 3), 50u);
    const unsigned failures = DataCheckGetFailures();
    // The end 9 is cut to the four levels present, so indexes 2 and 3 give 30 + 40 = 70.
    EXPECT_EQ(ConstCharAbilityCost(a, 2, 9), 70u);  // past its levels: logged, the levels there are
    EXPECT_GT(DataCheckGetFailures(), failures);
    const void* storyline = ContentContext()->FindByDataId(1, 2);
    EXPECT_TRUE(ConstCharStorylineFlag(storyline, 1));
    EXPECT_FALSE(ConstCharStorylineFlag(storyline, 0));
    EXPECT_TRUE(ConstCharStorylineAnyFlag(storyline));
    EXPECT_FALSE(ConstCharStorylineAnyFlag(a));
    EXPECT_EQ(ConstCharFindType274ByValue(600), ContentContext()->FindByDataId(274, 6));
    EXPECT_EQ(ConstCharFindType274ByValue(700), nullptr);
    uint8_t entries[3 * 36] = {};
    // Entries are 36 bytes apart with the compared value at offset 4, so this fills the second
    // entry and the search returns index 1.
    entries[36 + 4] = 9;
    EXPECT_EQ(ConstCharListIndexOf(entries, 3, 9), 1);
    EXPECT_EQ(ConstCharListIndexOf(entries, 3, 8), -1);
}

TEST_F(CharMiscContent, FlaggedEntriesAndFileEntries) {
    using namespace ContentSchema;
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(1);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // A list whose entries have flags 3, 4 | 1 and 4: the second is the first flagged.
    const uint32_t list = pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 1, nullptr, nullptr, 44));
    const uint32_t entries = pack.AddBytes(3 * FLAGGED_ENTRY_BYTES);
    // The flag looked for is 4: 3 lacks it, while 5 is 4 | 1 and has it.
    const uint32_t flags[3] = {3, 5, 4};
    for (uint32_t i = 0; i < 3; ++i)
        pack.SetU32(entries + i * FLAGGED_ENTRY_BYTES + FLAGGED_ENTRY_FLAGS, flags[i]);
    pack.SetLocalSlot(list + FLAGGED_ENTRIES, entries);
    pack.SetU32(list + FLAGGED_ENTRY_COUNT, 3);
    const uint32_t unflagged = pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 2, nullptr, nullptr, 44));
    // Shares the first list's entries but counts just one of them, the one with flags 3. A search
    // that ran past the count would find the second entry.
    pack.SetLocalSlot(unflagged + FLAGGED_ENTRIES, entries);
    pack.SetU32(unflagged + FLAGGED_ENTRY_COUNT, 1);
    // Three file entries naming files 9001, 9002 and a name that is no file id.
    const uint32_t files = pack.AddBytes(3 * FILE_ENTRY_BYTES);
    // Held in named strings so that the c_str pointers passed on below stay valid.
    const std::u16string first = Name(9001), second = Name(9002);
    pack.SetFileRefSlot(files, pack.AddFileRef(first.c_str()));
    pack.SetFileRefSlot(files + FILE_ENTRY_BYTES, pack.AddFileRef(second.c_str()));
    pack.SetFileRefSlot(files + 2 * FILE_ENTRY_BYTES, pack.AddFileRef(u"plain.dat"));
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    const void* listRecord = ContentContext()->FindByDataId(1, 1);
    // Turns pack offsets into addresses: the loaded record's address less its offset in the pack
    // is where the pack's data begins. This works because the loaded data keeps the pack's layout.
    const uint8_t* base = static_cast<const uint8_t*>(listRecord) - list;
    EXPECT_EQ(ConstCharFirstFlaggedEntry(listRecord), base + entries + FLAGGED_ENTRY_BYTES);
    EXPECT_EQ(ConstCharFirstFlaggedEntry(ContentContext()->FindByDataId(1, 2)), nullptr);
    EXPECT_EQ(ConstCharFirstFlaggedEntry(nullptr), nullptr);
    // The third entry's name is no file id, so the search has to cope with such names.
    EXPECT_EQ(ConstCharEntryForFile(base + files, 3, 9002), base + files + FILE_ENTRY_BYTES);
    EXPECT_EQ(ConstCharEntryForFile(base + files, 3, 9003), nullptr);
    EXPECT_EQ(ConstCharEntryForFile(base + files, 1, 9002), nullptr);  // past the count
}

}  // namespace

// The caller's variable holds the position between calls, and once 15 is reached further calls
// keep returning it.
TEST(CharMiscRules, CursorStepsThroughZeroFourThenFifteen) {
    uint32_t cursor = 0;
    const uint32_t expected[] = {0, 4, 15, 15, 15};
    for (uint32_t value : expected)
        EXPECT_EQ(ConstCharCursorNext(&cursor), value);
}
