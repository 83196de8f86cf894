// Crafting: how many crafts the inventory and material storage allow, the
// reasons a craft check gives, the per-item timer on the agent world's
// clock, and the craft requests against the loopback game peer.

#include <string>
#include <utility>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCraft.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStorage.h"
#include "Vara/Content/ContentConfig.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"

namespace {

using namespace CharClient;

constexpr uint32_t CRAFT_BAG = 1, CRAFT_ORE = 3, CRAFT_GEM = 5, CRAFT_PLANK = 6;

// Recipes: 50 takes four ore and a gem; 51 takes nothing; 52 takes 13 ore;
// 53 makes 5000 gems at once. Times: 1000 ms for the first item of a
// batch, 800 for the others; a rating of a tenth of the experience and a
// hundred experience from one rating to the next. 54 is of type 6. Recipes
// are named by text 700 + id, types by 600 + type.
class CCraftTestContent final : public ICraftingContent, public ICollectionContent {
public:
    int64_t GetExperienceThreshold(uint32_t rating) override { return rating * 100; }
    TextCoded GetRecipeName(const CraftRecipeDef& recipe) override { return TextEncodeStr(700 + recipe.id); }
    TextCoded GetRecipeTypeName(uint32_t type) override { return TextEncodeStr(600 + type); }
    const CraftRecipeDef* FindRecipe(uint32_t id) override {
        for (const CraftRecipeDef& recipe : recipes)
            if (recipe.id == id)
                return &recipe;
        return nullptr;
    }
    uint32_t GetCraftTimeMs(const CraftRecipeDef&, uint32_t position) override { return position ? 800 : 1000; }
    uint32_t GetRatingFromExperience(uint32_t, uint32_t experience) override { return experience / 10; }
    const CollectionDef* FindCollection(uint32_t id) override { return id == 7 ? &collection : nullptr; }

    const CraftIngredient plankParts[2] = {{CRAFT_ORE, 4}, {CRAFT_GEM, 1}};
    const CraftIngredient manyOre[1] = {{CRAFT_ORE, 13}};
    const CraftRecipeDef recipes[5] = {{50, 1, 0x2, 0, 20, CRAFT_PLANK, 1, plankParts, 2},
                                       {51, 1, 0x2, 0, 0, CRAFT_PLANK, 1, nullptr, 0},
                                       {52, 1, 0x2, 0, 0, CRAFT_PLANK, 1, manyOre, 1},
                                       {53, 1, 0x2, 0, 0, CRAFT_GEM, 5000, nullptr, 0},
                                       {54, 6, 0x3, CRAFT_RECIPE_NAME_SHOWN, 20, CRAFT_PLANK, 1, nullptr, 0}};
    const CollectionSlotDef slots[1] = {{CRAFT_ORE, 0}};
    const CollectionDef collection = {7, 0, slots, 1};
};

class CCraftHeard final : public ICraftingMgrNotify {
public:
    void OnItemCrafted(CCraftingMgr*, uint32_t before) override { Add("item " + std::to_string(before)); }
    void OnCraftingChanged(CCraftingMgr* m) override { Add(m->IsCrafting() ? "started" : "ended"); }
    void OnRatingChanged(CCraftingMgr* m, uint32_t d, uint32_t previous) override {
        Add("rating " + std::to_string(d) + " " + std::to_string(previous) + "->" +
            std::to_string(m->GetDisciplineRating(d)));
    }
    void OnCraftingMgrDestroyed(CCraftingMgr* m) override { m->UnregisterNotify(this); }
    void Add(std::string line) { heard.push_back(std::move(line)); }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

// A player whose owned character holds seven ore and two gems, with five
// more ore in material storage, standing at a station, with discipline 1.
class CharCliCraft : public CharCliRequestTest {
protected:
    void SetUp() override {
        CharCliRequestTest::SetUp();
        CharSetCraftingContent(&m_content);
        CharSetCollectionContent(&m_content);
        CharCliSetItemContext(&m_items);
        CharUnlockSetLimitSource([](uint32_t) { return 100u; });
        m_items.AddDef(CRAFT_BAG, ItemType::BAG)->bagSize = 20;
        m_items.AddDef(CRAFT_ORE, ItemType::CONSUMABLE)->stackable = true;
        m_items.AddDef(CRAFT_GEM, ItemType::CONSUMABLE)->stackable = true;
        m_items.AddDef(CRAFT_PLANK, ItemType::CONSUMABLE)->stackable = true;
        chartest::AgentsStart();
        CharClientContext()->PlayerCreate(1, u"Hero", Guid{}, 1);
        m_player = CharClientContext()->PlayerFind(1);
        chartest::CreateChar(40, 3u << 28 | 1);
        CCharacter* hero = CharClientContext()->CharacterGet(40);
        hero->FinalizeCreate();
        m_player->SetCharOwned(40);
        CInventory* inventory = hero->CreateInventory();
        ASSERT_TRUE(inventory->SetBag(0, m_items.CreateItem(900, CRAFT_BAG)));
        ASSERT_TRUE(inventory->AddToInventory(m_items.CreateItem(901, CRAFT_ORE, 7), 0, 1));
        ASSERT_TRUE(inventory->AddToInventory(m_items.CreateItem(902, CRAFT_GEM, 2), 1, 1));
        const uint32_t present = 1;
        const uint16_t stored[1] = {5};
        ASSERT_TRUE(m_player->GetCollectionMgr().AddCollection(7, &present, 1, stored, 1));
        m_player->GetInteractionAgents().SetInteractionAgent(CRAFT_STATION_INTERACTION, nullptr);
        m_crafting = &m_player->GetCraftingMgr();
        m_crafting->SetActiveDisciplines(0x2);
        m_crafting->RegisterNotify(&m_heard);
    }
    void TearDown() override {
        CharClientContext()->RemoveAll();
        chartest::AgentsStop();
        CharCliSetItemContext(nullptr);
        CharUnlockSetLimitSource(nullptr);
        CharSetCollectionContent(nullptr);
        CharSetCraftingContent(nullptr);
        CharCliRequestTest::TearDown();
    }

    CCraftTestContent m_content;
    CInvItemStore m_items;
    CPlayer* m_player = nullptr;
    CCraftingMgr* m_crafting = nullptr;
    CCraftHeard m_heard;
};

TEST_F(CharCliCraft, CraftableCountsAndReasonsFollowMaterialsRatingsAndTheStation) {
    struct Case {
        uint32_t recipe, count, reasons;
        uint32_t craftable;
    } cases[] = {
        {50, 1, CRAFT_REASON_RATING, 2},                           // (7 + 5) / 4 ore, 2 gems; rating 0 < 20
        {51, 1, 0, UINT32_MAX},                                    // no ingredients
        {52, 1, CRAFT_REASON_MATERIALS, 0},                        // 12 ore of 13
        {53, 1, CRAFT_REASON_INVENTORY, UINT32_MAX},               // 5000 gems do not fit one bag
        {51, 5000, CRAFT_REASON_INVENTORY, UINT32_MAX},            // 5000 planks do not fit
    };
    for (const Case& c : cases) {
        uint32_t reasons = 99;
        EXPECT_EQ(m_crafting->CanCraft(c.recipe, c.count, &reasons), c.reasons == 0) << c.recipe;
        EXPECT_EQ(reasons, c.reasons) << c.recipe;
        EXPECT_EQ(m_crafting->GetCraftableCount(c.recipe), c.craftable) << c.recipe;
    }
    m_crafting->SetExperience(1, 250, 0);  // rating 25
    EXPECT_EQ(m_heard.Take(), std::vector<std::string>{"rating 1 0->25"});
    EXPECT_TRUE(m_crafting->CanCraft(50, 2, nullptr));
    EXPECT_EQ(m_crafting->GetRatingDelta(50, 1), -5);
    EXPECT_EQ(m_crafting->GetRatingDelta(50, CRAFT_DISCIPLINE_NONE), INT32_MIN);
    m_player->GetInteractionAgents().ClearInteractionAgent(CRAFT_STATION_INTERACTION);
    m_crafting->SetActiveDisciplines(0x1);
    uint32_t reasons = 0;
    EXPECT_FALSE(m_crafting->CanCraft(50, 3, &reasons));
    EXPECT_EQ(reasons, CRAFT_REASON_STATION | CRAFT_REASON_INACTIVE | CRAFT_REASON_MATERIALS);
}

TEST_F(CharCliCraft, ABatchCraftsAnItemPerTimerAndTheServerCanEndIt) {
    const std::vector<std::string> sent = Sent([&] {
        EXPECT_FALSE(m_crafting->StartCrafting(51, 0));   // no quantity
        EXPECT_FALSE(m_crafting->StartCrafting(52, 1));   // not enough ore
        EXPECT_FALSE(m_crafting->StopCrafting());         // nothing to stop
        ASSERT_TRUE(m_crafting->StartCrafting(51, 3));
        EXPECT_FALSE(m_crafting->StartCrafting(51, 1));   // one craft at a time
        EXPECT_EQ(m_crafting->GetCraftRemaining(), 3u);
        chartest::Advance(500);
        EXPECT_NEAR(m_crafting->GetCraftProgress(), 0.5f, 0.05f);
        chartest::Advance(500);   // the first item: 1000 ms
        chartest::Advance(800);   // the second: 800 ms
        EXPECT_EQ(m_crafting->GetCraftRemaining(), 1u);
        EXPECT_TRUE(m_crafting->StopCrafting());
        m_crafting->EndCraft();   // the server's 165
        EXPECT_FALSE(m_crafting->IsCrafting());
        chartest::Advance(2000);  // the timer went with the craft
    });
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"started", "item 3", "item 2", "ended"}));
    // 47: recipe 51, quantity 3; then 46.
    EXPECT_EQ(sent, (std::vector<std::string>{"2f003303", "2e00"}));
}

// Experience entries: percent 94 / window 88 for most types, 93 / 89 for
// type 6; 10 % of a rating's span at the required rating, nothing ten
// ratings above it (6 % and five for type 6).
class CCraftConfig final : public IContentConfigTable {
public:
    CCraftConfig() { ContentConfigSetTable(this); }
    ~CCraftConfig() { ContentConfigSetTable(nullptr); }
    const ContentValueCell* GetValue(uint32_t entry) override {
        for (const auto& [id, cell] : cells)
            if (id == entry)
                return &cell;
        return nullptr;
    }
    const std::pair<uint32_t, ContentValueCell> cells[4] = {{94, ContentValueInitNumber(10)},
                                                            {88, ContentValueInitInteger(10)},
                                                            {93, ContentValueInitNumber(6)},
                                                            {89, ContentValueInitInteger(5)}};
};

std::string Notation(TextCoded text) {
    TArray<char16_t> out;
    TextNotationFormat(text.words, 256, &out);
    std::string narrow(out.Data(), out.Data() + out.Count());
    while (!narrow.empty() && narrow.back() == '\0')
        narrow.pop_back();
    return narrow;
}

TEST_F(CharCliCraft, RecipeColoursFollowTheExperienceTheRecipeStillGives) {
    CCraftConfig config;
    struct Case {
        uint32_t recipe, rating, discipline;
        bool known;
        uint32_t color;
    } cases[] = {
        {50, 25, CRAFT_DISCIPLINE_NONE, false, CRAFT_COLOR_ORANGE},  // unknown, within reach
        {50, 10, CRAFT_DISCIPLINE_NONE, false, CRAFT_COLOR_RED},     // unknown, out of reach
        {50, 10, CRAFT_DISCIPLINE_NONE, true, CRAFT_COLOR_RED},      // below the required 20
        {50, 20, CRAFT_DISCIPLINE_NONE, true, CRAFT_COLOR_ORANGE},   // g = 0.1
        {50, 25, CRAFT_DISCIPLINE_NONE, true, 0xFF3EB186},           // g = 0.05: blue and green halved
        {50, 27, 1, true, 0xFFA7CEFF},                               // g = 0.03: white to blue
        {50, 28, 1, true, CRAFT_COLOR_WHITE},                        // g = 0.02
        {50, 29, 1, true, CRAFT_COLOR_WHITE},                        // g = 0.01
        {50, 30, 1, true, CRAFT_COLOR_GREY},                         // the window's end
        {50, 400, 1, true, CRAFT_COLOR_GREY},                        // the cook's highest rating
        {50, 25, 0, true, CRAFT_COLOR_RED},                          // a discipline without the rating
        {54, 21, CRAFT_DISCIPLINE_NONE, true, 0xFF3EB186},           // type 6: 6 % of 4/5 rounds to 0.05
    };
    for (const Case& c : cases) {
        m_crafting->StartKnownRecipes();
        if (c.known) {
            ASSERT_TRUE(m_crafting->LearnRecipe(c.recipe));
        }
        ASSERT_TRUE(m_crafting->SetExperience(1, c.rating * 10, 0));
        EXPECT_EQ(m_crafting->GetRecipeColor(c.recipe, c.discipline), c.color)
            << std::hex << c.recipe << " rating " << std::dec << c.rating;
    }
}

TEST_F(CharCliCraft, NameAndRatingTextsCarryTheColourAndTheRequiredRating) {
    CCraftConfig config;
    ASSERT_TRUE(m_crafting->SetExperience(1, 100, 0));  // rating 10
    // Unknown and out of reach: red, with the type's name in place of its own.
    EXPECT_EQ(Notation(m_crafting->GetRecipeNameText(50, CRAFT_DISCIPLINE_NONE)),
              "{49787 s1=\"<c=#FF0000>\"}{49463 c1=({601})}{49787 s1=\"</c>\"}");
    // Always named even before it is known.
    EXPECT_EQ(Notation(m_crafting->GetRecipeNameText(54, CRAFT_DISCIPLINE_NONE)),
              "{49787 s1=\"<c=#FF0000>\"}{754}{49787 s1=\"</c>\"}");
    EXPECT_EQ(Notation(m_crafting->GetRecipeRatingText(50)), "{46298 s1=\"#ff0000\" n1=20}");
    ASSERT_TRUE(m_crafting->SetExperience(1, 200, 0));
    ASSERT_TRUE(m_crafting->LearnRecipe(50));
    EXPECT_EQ(Notation(m_crafting->GetRecipeNameText(50, 1)),
              "{49787 s1=\"<c=#FDA500>\"}{750}{49787 s1=\"</c>\"}");
    EXPECT_EQ(Notation(m_crafting->GetRecipeRatingText(50)), "{46298 s1=\"#ffffff\" n1=20}");
    EXPECT_EQ(m_crafting->GetRecipeNameText(99, 1).words, nullptr);
}

TEST_F(CharCliCraft, RecipeSetsCountTheirKnownRecipes) {
    ASSERT_TRUE(m_crafting->LearnRecipe(50));
    ASSERT_TRUE(m_crafting->LearnRecipe(52));
    const uint32_t further[3] = {51, 52, 99};  // 99: no such recipe
    struct Case {
        CraftRecipeSet set;
        uint32_t known, total;
    } cases[] = {
        {{0, further, 3}, 0, 0},  // no main recipe
        {{50, nullptr, 0}, 1, 1},
        {{51, further, 2}, 1, 3},
        {{50, further, 3}, 2, 4},
    };
    for (const Case& c : cases) {
        uint32_t total = 99;
        EXPECT_EQ(m_crafting->CountKnownRecipes(c.set, &total), c.known) << c.set.mainRecipe;
        EXPECT_EQ(total, c.total) << c.set.mainRecipe;
    }
    EXPECT_EQ(CharCraftingCountKnownRecipes(*m_crafting, cases[3].set, nullptr), 2u);
}

}  // namespace
