// Recipe rules over recipe and item records written by the project's
// writer, the crafting experience table and a configuration table.

#include <map>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharRecipe.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

constexpr uint32_t RECIPE_KIND = 43;

// Answers configuration lookups from a map the tests can edit. An entry that isn't in the map
// comes back as null, so erasing one is how a test takes a setting away.
class RecipeConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

class CharRecipe : public ContentArchiveTest {
protected:
    // The base fixture is set up first, then the table is installed globally. Entry 88 is the
    // experience span, which one test erases; entry 97 is the percentage taken off per discount
    // step, which another test raises to 100.
    void SetUp() override {
        ContentArchiveTest::SetUp();
        ContentConfigSetTable(&m_config);
        m_config.values[88] = ContentValueInitInteger(25);
        m_config.values[94] = ContentValueInitNumber(50.0f);
        m_config.values[92] = ContentValueInitNumber(20.0f);
        m_config.values[97] = ContentValueInitNumber(50.0f);
    }
    // The table is a member of the fixture, so the global pointer is cleared before the fixture
    // dies; otherwise later lookups would reach a destroyed object.
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        ContentArchiveTest::TearDown();
    }
    // Recipe 1: disciplines 0 and 7 with the flag bit, rating from its output
    // item (level 60), value 100. Recipe 2: Cook only, rating 390. The
    // experience table: level n needs 100 n (n up to 500).
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {RECIPE_KIND, CONTENT_TYPE_ITEM, CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Both recipes point at this one item. Its level gives recipe 1 its rating, and its name
        // and rarity give recipe 1 its output name.
        const uint32_t item = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 9, nullptr, nullptr, ITEM_RECORD_BYTES));
        pack.SetU32(item + ITEM_REQUIRED_LEVEL, 60);
        pack.SetU32(item + ITEM_RARITY, 3);
        pack.SetU32(item + ITEM_NAME_TEXT, 48100);
        // Bit n stands for discipline n, and bit 11 is the flag rather than a discipline. The
        // second mask holds the Cook's bit 1 alone.
        const uint32_t masks[] = {1u | 1u << 7 | 1u << 11, 1u << 1};
        // All bits set means the recipe has no rating of its own, so it is worked out from the
        // output item.
        const uint32_t ratings[] = {0xFFFFFFFF, 390};
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t recipe = pack.RecordOffset(
                pack.AddStandardRecord(RECIPE_KIND, 0, nullptr, 0, i + 1, nullptr, nullptr, RECIPE_RECORD_BYTES));
            pack.SetU32(recipe + RECIPE_TYPE, 2);
            pack.SetU32(recipe + RECIPE_DISCIPLINES, masks[i]);
            pack.SetLocalSlot(recipe + RECIPE_OUTPUT, item);
            pack.SetU32(recipe + RECIPE_RATING, ratings[i]);
            pack.SetU32(recipe + RECIPE_VALUE, 100);
            // Recipe 1 gets text 0, which makes its name fall back to the output item's; recipe 2
            // keeps a name of its own.
            pack.SetU32(recipe + RECIPE_NAME_TEXT, i ? 48000 : 0);
        }
        constexpr uint32_t TABLE[4] = {0xCC39FD49, 0x42C83E17, 0xA090FE8B, 0x2448E050};
        Guid guid;
        std::memcpy(&guid, TABLE, sizeof guid);
        const uint32_t config = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
        // Levels 0 to 500 inclusive need 501 words of four bytes. The count stored beside the slot
        // below must match.
        const uint32_t values = pack.AddBytes(501 * 4);
        for (uint32_t level = 0; level <= 500; ++level)
            pack.SetU32(values + level * 4, level * 100);
        pack.SetU32(config + CONFIG_RECORD_VALUE, VALUE_KIND_INTEGER_ARRAY);
        pack.SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, values);
        pack.SetU32(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD + 4, 501);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static const void* Recipe(uint32_t id) { return ContentContext()->FindByDataId(RECIPE_KIND, id); }

    RecipeConfig m_config;
};

TEST_F(CharRecipe, DisciplinesAndRatings) {
    Build();
    const void* recipe = Recipe(1);
    // The position is a cursor that has to start at 0. Each call returns the next discipline set
    // in the mask and moves the cursor on; 9 marks the end, and bit 11 is never returned as a
    // discipline.
    uint32_t position = 0;
    EXPECT_EQ(ConstCharCraftingNextDiscipline(recipe, &position), 0u);
    EXPECT_EQ(ConstCharCraftingNextDiscipline(recipe, &position), 7u);
    EXPECT_EQ(ConstCharCraftingNextDiscipline(recipe, &position), 9u);
    EXPECT_TRUE(ConstCharCraftingRecipeHasDiscipline(recipe, 7));
    EXPECT_FALSE(ConstCharCraftingRecipeHasDiscipline(recipe, 1));
    // The last argument admits recipes that carry the flag bit. Recipe 1 has discipline 0 but is
    // refused when it is false, and discipline 1 fails even when it is true.
    EXPECT_TRUE(ConstCharCraftingRecipeMatches(recipe, 0, true));
    EXPECT_FALSE(ConstCharCraftingRecipeMatches(recipe, 0, false));
    EXPECT_FALSE(ConstCharCraftingRecipeMatches(recipe, 1, true));
    // Passing 9 as the discipline matches without naming one, although recipe 2 has only
    // discipline 1.
    EXPECT_TRUE(ConstCharCraftingRecipeMatches(Recipe(2), 9, false));
    // Level 60 times 5 gives 300.
    EXPECT_EQ(ConstCharCraftingRequiredRating(recipe), 300u);
    EXPECT_EQ(ConstCharCraftingRequiredRating(Recipe(2)), 390u);
}

TEST_F(CharRecipe, ExperienceFallsWithTheLeadOverTheRecipe) {
    Build();
    const void* recipe = Recipe(1);  // rating 300, span 25, 50% of a 100 step
    // The full award is scaled by 1 - lead / 25. At 310 that is 50 x (1 - 10/25) = 30; at 290 the
    // lead is negative and the award grows to 50 x 1.4 = 70. From a lead of 25 on it stays at 0
    // instead of turning negative.
    const struct {
        uint32_t level, discipline;
        int32_t experience;
    } cases[] = {{300, 0, 50}, {310, 0, 30}, {325, 0, 0}, {400, 0, 0}, {290, 0, 70}, {400, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ConstCharCraftingExperience(recipe, c.level, c.discipline), c.experience) << c.level;
    EXPECT_EQ(ConstCharCraftingExperience(Recipe(2), 390, 1), 50);
    // By the lead alone, 10 over the rating would still give 30, so the 0 can only come from the
    // cap.
    EXPECT_EQ(ConstCharCraftingExperience(Recipe(2), 400, 1), 0);  // the Cook's cap
    m_config.values.erase(88);
    EXPECT_EQ(ConstCharCraftingExperience(recipe, 300, 0), 0);  // no span
}

TEST_F(CharRecipe, LevelsFromExperienceAndDiscounts) {
    Build();
    EXPECT_EQ(ConstCharCraftingLevelFromExperience(0, 0), 0u);
    // The level is the last one whose threshold has been reached: level 124 needs 12400, so 12399
    // is still 123.
    EXPECT_EQ(ConstCharCraftingLevelFromExperience(12399, 0), 123u);
    EXPECT_EQ(ConstCharCraftingLevelFromExperience(12400, 0), 124u);
    // The table alone would give 450; discipline 1 stops at 400. Negative experience counts as
    // level 0.
    EXPECT_EQ(ConstCharCraftingLevelFromExperience(45000, 1), 400u);
    EXPECT_EQ(ConstCharCraftingLevelFromExperience(-5, 0), 0u);
    EXPECT_EQ(ConstCharCraftingDiscountedValue(Recipe(1), 0), 100u);
    EXPECT_EQ(ConstCharCraftingDiscountedValue(Recipe(1), 1), 50u);
    EXPECT_EQ(ConstCharCraftingDiscountedValue(Recipe(1), 2), 25u);
    // Three halvings would leave 12.5, which is below the configured minimum.
    EXPECT_EQ(ConstCharCraftingDiscountedValue(Recipe(1), 3), 20u);  // the floor
    m_config.values[97] = ContentValueInitNumber(100.0f);
    // At 100 percent a step takes nothing off, so even the largest count must leave the value
    // whole.
    EXPECT_EQ(ConstCharCraftingDiscountedValue(Recipe(1), 0xFFFFFFFF), 100u);
}

TEST_F(CharRecipe, RecipeTypeTextsAndIcons) {
    Build();
    EXPECT_NE(ConstCharCraftingRecipeTypeText(0), ConstCharCraftingRecipeTypeText(53));
    EXPECT_NE(ConstCharCraftingRecipeTypeIcon(Recipe(1)), 0u);
    EXPECT_EQ(ConstCharCraftingRecipeTypeIcon(Recipe(1)), ConstCharCraftingRecipeTypeIcon(Recipe(2)));  // both type 2
}

TEST_F(CharRecipe, OutputNames) {
    Build();
    // Copies the coded words so that contents are compared rather than pointers. A null pointer
    // becomes an empty string, since a string can't be built from null.
    auto words = [](TextCoded coded) { return std::u16string(coded.words ? coded.words : u""); };
    EXPECT_EQ(words(ConstCharCraftingOutputName(Recipe(2))), words(TextEncodeStr(48000)));
    const std::u16string name = words(ContentItemName(ContentContext()->GetItemDef(9), nullptr, nullptr, nullptr));
    const std::u16string wrapped = words(ConstCharCraftingOutputName(Recipe(1)));
    // The expected text is built by hand: the item's name goes in as coded parameter 13. The
    // string behind the pointer must stay alive until the encoding is done.
    EXPECT_EQ(wrapped, words(TextEncodeStrWithParams(
                           139424, {TextParam::Coded(13, TextCoded(name.c_str()))})));  // rarity 3's wrapper
    EXPECT_NE(wrapped, name);
}

}  // namespace
