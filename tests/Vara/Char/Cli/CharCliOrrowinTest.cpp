// The Orrowin forge over items the test writes: recipe entries disclosed by
// message 413 and filed in the recipe table, the best recipe of four items
// and the partial matches as a table, the ingredient comparison's "any"
// values, and the refusals of messages 412 and 413.

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliOrrowin.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Vara/Char/Cli/CharCliOrrowinContent.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;
using chartest::ForgeItem;

class CEntryListener final : public IRewardMgrNotify {
public:
    void OnOrrowinEntryChanged(const COrrowinEntry* entry) override { changed.push_back(entry->id); }
    void OnRewardMgrDestroyed(CRewardMgr* rewards) override { rewards->UnregisterNotify(this); }
    std::vector<uint32_t> changed;
};

class CharCliOrrowin : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        chartest::WriteForgeItems(m_content.pack);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        m_rewards = &Context()->GetControlledPlayer()->GetRewardMgr();
        m_rewards->RegisterNotify(&m_listener);
        ASSERT_TRUE(Feed(chartest::ForgeEntry(1, 0, chartest::FORGE_ANY_RECIPE)));
        ASSERT_TRUE(Feed(chartest::ForgeEntry(2, 0, chartest::FORGE_EXACT_RECIPE)));
    }
    void TearDown() override {
        if (m_rewards)
            m_rewards->UnregisterNotify(&m_listener);
        CharCliContentTest::TearDown();
    }
    static const void* Item(uint32_t id) { return id ? ForgeItem(id) : nullptr; }
    COrrowinState& Forge() { return m_rewards->GetForge(); }

    CRewardMgr* m_rewards = nullptr;
    CEntryListener m_listener;
};

TEST_F(CharCliOrrowin, TheBestRecipeIsTheMostSpecificThatTheFourItemsComplete) {
    using chartest::FORGE_ARMOR_2, chartest::FORGE_ARMOR_3, chartest::FORGE_WEAPON, chartest::FORGE_TRINKET,
        chartest::FORGE_NO_FORGE;
    const struct {
        std::vector<uint32_t> items;
        uint32_t best;  // 0: none
        bool leads;
    } cases[] = {
        {{FORGE_ARMOR_2, FORGE_WEAPON, FORGE_TRINKET, FORGE_ARMOR_2}, 2, true},  // both fit: the exact one
        {{FORGE_WEAPON, FORGE_ARMOR_2, FORGE_ARMOR_2, FORGE_TRINKET}, 2, true},  // in any order
        {{FORGE_ARMOR_3, FORGE_WEAPON, FORGE_TRINKET, FORGE_ARMOR_2}, 1, true},  // armor type 3: only "any"
        {{FORGE_ARMOR_2, FORGE_WEAPON, FORGE_TRINKET}, 0, true},                 // three: no recipe yet
        {{FORGE_ARMOR_2, FORGE_ARMOR_2, FORGE_ARMOR_2, FORGE_ARMOR_2}, 0, false},  // one ingredient each
        {{FORGE_NO_FORGE, FORGE_WEAPON, FORGE_TRINKET, FORGE_ARMOR_2}, 0, false},
        {{FORGE_TRINKET}, 0, true},
    };
    for (const auto& c : cases) {
        std::vector<const void*> defs;
        for (uint32_t id : c.items)
            defs.push_back(Item(id));
        const COrrowinEntry* best = Forge().FindRecipe(defs.data(), static_cast<uint32_t>(defs.size()));
        EXPECT_EQ(best ? best->id : 0u, c.best) << ::testing::PrintToString(c.items);
        EXPECT_EQ(Forge().HasRecipeFor(defs.data(), static_cast<uint32_t>(defs.size())), c.leads)
            << ::testing::PrintToString(c.items);
    }
    // Combining sends only what the entry accepts.
    const uint32_t ids[4] = {11, 12, 13, 14};
    const void* wrong[4] = {Item(FORGE_ARMOR_3), Item(FORGE_WEAPON), Item(FORGE_TRINKET), Item(FORGE_ARMOR_2)};
    EXPECT_FALSE(Forge().Combine(Forge().FindEntry(2), ids, wrong, 4));
    EXPECT_FALSE(Forge().Combine(Forge().FindEntry(2), ids, wrong, 3));
    // Two items of one definition ask once.
    EXPECT_TRUE(Forge().RequestRecipes(11, Item(FORGE_ARMOR_2)));
    EXPECT_FALSE(Forge().RequestRecipes(12, Item(FORGE_ARMOR_2)));
    EXPECT_TRUE(Forge().RequestRecipes(13, Item(FORGE_WEAPON)));
}

// Recipes that take armor of one type in any weight class, or of any type
// in one weight class, are found from an armor piece of that type or class.
TEST_F(CharCliOrrowin, AnyWeightAndAnyTypeArmorRecipesAreFoundFromTheirArmor) {
    using chartest::Attributes, chartest::FORGE_ARMOR_2, chartest::FORGE_ARMOR_3, chartest::FORGE_WEAPON,
        chartest::FORGE_TRINKET;
    ASSERT_TRUE(Feed(chartest::ForgeEntry(3, 0,
                                          {{0, 1, Attributes(0, 4, 2, ORROWIN_ANY_WEIGHT)},
                                           {0, 1, Attributes(18, 4, 5, 0)},
                                           {0, 1, Attributes(15, 4, 1, 0)},
                                           {0, 1, Attributes(0, 4, ORROWIN_ANY_ARMOR, 1)}})));
    const void* defs[4] = {Item(FORGE_ARMOR_2), Item(FORGE_WEAPON), Item(FORGE_TRINKET), Item(FORGE_ARMOR_3)};
    const COrrowinEntry* best = Forge().FindRecipe(defs, 4);
    EXPECT_EQ(best ? best->id : 0u, 3u);
    EXPECT_TRUE(Forge().HasRecipeFor(defs, 1));
    // Any type in weight class 1: found from the type-3 piece alone.
    const void* third[1] = {Item(FORGE_ARMOR_3)};
    EXPECT_TRUE(Forge().HasRecipeFor(third, 1));
}

TEST_F(CharCliOrrowin, IngredientValuesMatchTheirAnyValuesAndTheirCategories) {
    OrrowinIngredient armor = OrrowinFromItemDef(Item(chartest::FORGE_ARMOR_2), 0);
    OrrowinIngredient any = armor;
    any.subA = ORROWIN_ANY_ARMOR;
    EXPECT_EQ(OrrowinCompare(any, armor), 0);
    OrrowinIngredient other = armor;
    other.subA = 3;
    EXPECT_NE(OrrowinCompare(other, armor), 0);
    other = armor;
    other.rarity = 5;
    EXPECT_NE(OrrowinCompare(other, armor), 0);
    OrrowinIngredient byItem = OrrowinFromItemDef(Item(chartest::FORGE_ARMOR_2), 1);
    EXPECT_NE(OrrowinCompare(byItem, armor), 0);
    EXPECT_EQ(OrrowinCompare(byItem, OrrowinFromItemDef(Item(chartest::FORGE_ARMOR_2), 1)), 0);
    // An item the forge refuses has no variants; an armor piece has five.
    uint32_t index = 0;
    OrrowinIngredient variant;
    EXPECT_FALSE(OrrowinNextVariant(&index, Item(chartest::FORGE_NO_FORGE), &variant));
    index = 0;
    unsigned variants = 0;
    while (OrrowinNextVariant(&index, Item(chartest::FORGE_ARMOR_2), &variant))
        ++variants;
    EXPECT_EQ(variants, 5u);
    // The exact recipe scores above the one of "any" values.
    EXPECT_GT(OrrowinScore(*Forge().FindEntry(2)), OrrowinScore(*Forge().FindEntry(1)));
}

TEST_F(CharCliOrrowin, MessagesReplaceTheIngredientListAndRefuseBrokenEntries) {
    using namespace chartest;
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(412).Word(2).Packed(FORGE_ARMOR_2).Packed(FORGE_WEAPON), 0},
        {MsgPeerWriter(412).Word(1).Packed(FORGE_TRINKET), 0},  // replaces the list
        {MsgPeerWriter(412).Word(1).Packed(999), 1},
        {ForgeEntry(3, 0, {{0, 1, Attributes(3, 2, 14, 0)}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},  // consumable 14
        {ForgeEntry(3, 0, {{0, 1, Attributes(0, 2, 9, 0)}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},   // armor 9
        {ForgeEntry(3, 0, {{0, 1, Attributes(19, 2, 0, 0)}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},  // item type 19
        {ForgeEntry(3, 0, {{1, 1, 999}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},                      // no such item
        {ForgeEntry(3, 0, {{5, 1, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},                        // type 5
        {MsgPeerWriter(413).Packed(3).Byte(0).Byte(1).Byte(1).Byte(1).Packed(FORGE_WEAPON), 1},     // one ingredient
        {ForgeEntry(2, 0, {{1, 1, FORGE_WEAPON}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), 1},  // a filled slot changes type
        {ForgeEntry(2, 1, FORGE_EXACT_RECIPE), 0},  // the same again: filed again and told
    };
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(Forge().GetIngredientCount(), 1u);
    EXPECT_TRUE(Forge().IsIngredient(Item(FORGE_TRINKET)));
    EXPECT_FALSE(Forge().IsIngredient(Item(FORGE_ARMOR_2)));
    EXPECT_EQ(Forge().GetEntryCount(), 2u);
    EXPECT_EQ(Forge().FindEntry(2)->match, 0u);  // an entry keeps its first match byte
    EXPECT_EQ(m_listener.changed, (std::vector<uint32_t>{1, 2, 2}));
}

}  // namespace
