// The crafting station's recipe search over recipe and item records written
// by the project's writer, with the player's side answered by the fixture.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/CraftingManager/CrSearchManager.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace ContentSchema;
using Content::CONTENT_TYPE_ITEM;
using namespace Ui;

// NO_OUTPUT is the id just past the eight recipes of the table, so Shown, which walks ids 1 to 8,
// passes over the damaged recipe and a test has to ask for it by id.
constexpr uint32_t RECIPE_KIND = 43;
constexpr uint32_t NO_OUTPUT = 9;

// The lookups use operator[], so a discipline or recipe that a test has not filled in answers 0.
// Under a restricting bit that zero is what hides a recipe, and a test only sets the entries it
// wants shown.
struct CPlayerSide final : ICraftingSearchPlayer {
    std::map<uint32_t, uint32_t> ratings, craftable;
    // Keyed by the definition pointer that Recipe(id) returns, unlike craftable, which is keyed by
    // recipe id.
    std::map<const void*, uint32_t> held;
    int32_t experience = 10;
    std::vector<uint32_t> experienceAsked;  // ratings asked about
    uint32_t GetDisciplineRating(uint32_t discipline) override { return ratings[discipline]; }
    // Gives the same experience for every recipe and logs the rating it was asked with, so a test
    // can see both how often the manager asked and that an earlier test had already hidden the
    // others.
    int32_t GetRecipeExperience(const void*, uint32_t rating, uint32_t) override {
        experienceAsked.push_back(rating);
        return experience;
    }
    uint32_t GetCraftableCount(uint32_t recipeId) override { return craftable[recipeId]; }
    uint32_t GetOutputHeld(const void* recipeDef) override { return held[recipeDef]; }
};

// All three notifications go into one list, so a comparison checks their order across kinds as
// well as their number.
struct CSearchListener final : ICraftingSearchManagerNotify {
    std::vector<std::string> calls;
    void OnSearchChanged() override { calls.push_back("search"); }
    void OnValuesChanged() override { calls.push_back("values"); }
    void OnRecipeNameChanged(const void* recipe) override {
        calls.push_back("name " + std::to_string(recipe ? RecipeId(recipe) : 0));
    }
    static uint32_t RecipeId(const void* recipe) { return CraftingRecipeFactsOf(recipe).id; }
};

// Recipes 1-8: (output type, minimum rating).
constexpr struct {
    // The position gives the ids: entry i becomes recipe i + 1 with output item 100 + i. The
    // ratings 74 and 75, and 499 and 500, sit on either side of a band's edge, and type 8 of
    // recipe 5 has no filter bit.
    uint32_t type, rating;
} RECIPES[] = {{0, 74}, {2, 75}, {3, 499}, {7, 500}, {8, 0}, {1, 150}, {4, 225}, {6, 300}};

class CrSearchManager : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {RECIPE_KIND, CONTENT_TYPE_ITEM})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (uint32_t i = 0; i < std::size(RECIPES); ++i) {
            // The item is written before its recipe because the recipe's output slot needs the
            // item's offset.
            const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 100 + i,
                                                                           nullptr, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(item + ITEM_TYPE, RECIPES[i].type);
            const uint32_t recipe = pack.RecordOffset(
                pack.AddStandardRecord(RECIPE_KIND, 0, nullptr, 0, i + 1, nullptr, nullptr, RECIPE_RECORD_BYTES));
            pack.SetLocalSlot(recipe + RECIPE_OUTPUT, item);
            pack.SetU32(recipe + RECIPE_RATING, RECIPES[i].rating);
        }
        // A damaged recipe: no output item.
        pack.AddStandardRecord(RECIPE_KIND, 0, nullptr, 0, NO_OUTPUT, nullptr, nullptr, RECIPE_RECORD_BYTES);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        CraftingSearchSetPlayer(&m_player);
        m_search = CraftingSearchManagerGet();
        // The reset comes before the listener is added, so each test starts with an empty call
        // list.
        m_search->ResetFilters();
        m_search->AddNotify(&m_listener);
    }
    void TearDown() override {
        // The listener goes first, so the reset and the clearing below are not reported to it. The
        // manager is reached through a getter and not owned here, so filters, names, values and
        // the player pointer must not be left for the next test.
        m_search->RemoveNotify(&m_listener);
        m_search->ResetFilters();
        m_search->ClearValues();
        CraftingSearchSetPlayer(nullptr);
        ContentArchiveTest::TearDown();
    }
    static const void* Recipe(uint32_t id) { return ContentContext()->FindByDataId(RECIPE_KIND, id); }
    // The ids of the recipes shown for a discipline.
    std::vector<uint32_t> Shown(uint32_t discipline = 0) const {
        // Ids are gathered in ascending order, so expected lists must be ascending too.
        std::vector<uint32_t> ids;
        for (uint32_t id = 1; id <= std::size(RECIPES); ++id)
            if (m_search->IsRecipeShown(Recipe(id), discipline))
                ids.push_back(id);
        return ids;
    }
    using Ids = std::vector<uint32_t>;

    CPlayerSide m_player;
    CSearchListener m_listener;
    CCraftingSearchManager* m_search = nullptr;
};

}  // namespace

TEST(CrSearchWords, QuotedPartsStayOneWordAndEveryWordMatchesAnywhereInAnyAsciiCase) {
    // Quote marks are dropped and do not end a word: a"b c"d is one word, ab cd. A quote left open
    // runs to the end of the text.
    const struct {
        const char16_t* text;
        std::vector<std::u16string> words;
    } splits[] = {{u"", {}},
                  {u"   ", {}},
                  {u"iron  ingot ", {u"iron", u"ingot"}},
                  {u"\"iron ingot\" sword", {u"iron ingot", u"sword"}},
                  {u"a\"b c\"d", {u"ab cd"}},
                  {u"\"open to the end", {u"open to the end"}}};
    for (const auto& s : splits)
        EXPECT_EQ(CraftingSearchWords(s.text), s.words) << std::string(s.text, s.text + std::char_traits<char16_t>::length(s.text));
    // Each word is looked for as a substring, in any order, so "ingot mith" matches Mithril Ingot.
    // A quoted part keeps its space and must occur as it stands: "ril ing" is found across the
    // gap, "ingot mithril" is not. With no words, even an empty name matches.
    const struct {
        const char16_t* name;
        const char16_t* text;
        bool match;
    } matches[] = {{u"Mithril Ingot", u"ingot", true},     {u"Mithril Ingot", u"THRIL", true},
                   {u"Mithril Ingot", u"ingot mith", true}, {u"Mithril Ingot", u"ingot gold", false},
                   {u"Mithril Ingot", u"\"ril ing\"", true}, {u"Mithril Ingot", u"\"ingot mithril\"", false},
                   {u"\u00C9p\u00E9e", u"\u00E9p\u00E9e", false},  // only ASCII letters fold
                   {u"Short", u"shorter", false},          {u"", u"   ", true}};
    for (const auto& m : matches)
        EXPECT_EQ(CraftingNameHasWords(m.name, CraftingSearchWords(m.text)), m.match)
            << std::string(m.text, m.text + std::char_traits<char16_t>::length(m.text));
}

TEST(CrSearchBits, TypesAndRatingBandsTakeTheirBits) {
    // Types 0 to 2 share one bit; the later ones listed follow 1 << (type + 1), so 3 gives 0x10
    // and 7 gives 0x100. Past 7 the answer is 0, which no mask can satisfy.
    const struct {
        uint32_t type, bit;
    } types[] = {{0, 0x8}, {1, 0x8}, {2, 0x8}, {3, 0x10}, {4, 0x20}, {7, 0x100}, {8, 0}, {0xFFFFFFFF, 0}};
    for (const auto& t : types)
        EXPECT_EQ(CraftingFilterTypeBit(t.type), t.bit) << t.type;
    // A band includes its lower bound and stops before the next one: 149 is still 0x400, 150 is
    // 0x800. The last band has no upper end.
    const struct {
        uint32_t rating, bit;
    } bands[] = {{0, 0x200},    {74, 0x200},   {75, 0x400},   {149, 0x400},  {150, 0x800},
                 {224, 0x800},  {225, 0x1000}, {299, 0x1000}, {300, 0x2000}, {399, 0x2000},
                 {400, 0x4000}, {499, 0x4000}, {500, 0x8000}, {0xFFFFFFF0, 0x8000}};
    for (const auto& b : bands)
        EXPECT_EQ(CraftingFilterBandBit(b.rating), b.bit) << b.rating;
}

TEST_F(CrSearchManager, TheResetMaskShowsEveryTypeAndBandButTypesPastSeven) {
    EXPECT_EQ(m_search->GetFilterMask(), CRAFT_FILTER_RESET);
    EXPECT_EQ(Shown(), (Ids{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_TRUE(m_player.experienceAsked.empty());  // the restricting tests are skipped
    // Band 75-149 off: the recipe at 75 goes, the one at 74 stays.
    m_search->ClearFilterBits(0x400);
    EXPECT_EQ(Shown(), (Ids{1, 3, 4, 6, 7, 8}));
    // A recipe needs both its type bit and its band bit. Recipe 3 (rating 499) goes by its band;
    // recipe 4 (type 7, rating 500) goes by its type although its band is still on.
    m_search->ClearFilterBits(0x4000 | 0x100);  // band 400-499 and type 7
    EXPECT_EQ(Shown(), (Ids{1, 6, 7, 8}));
    // Every bit but the lowest three is set, and recipe 5 still stays hidden because its type has
    // no bit.
    m_search->SetFilterBits(0xFFFFFFF8);
    EXPECT_EQ(Shown(), (Ids{1, 2, 3, 4, 6, 7, 8}));
}

TEST_F(CrSearchManager, ASearchTextShowsOnlyNamedRecipesThatHaveAllItsWords) {
    m_search->SetRecipeSearchName(Recipe(1), u"Copper Ingot");
    m_search->SetRecipeSearchName(Recipe(2), u"Iron Ingot");
    m_search->SetRecipeSearchName(Recipe(3), u"Iron Sword");
    EXPECT_EQ(std::u16string(m_search->GetRecipeSearchName(Recipe(2))), u"Iron Ingot");
    EXPECT_EQ(m_search->GetRecipeSearchName(Recipe(4)), nullptr);
    m_search->SetSearchText(u"   ");  // no words: every named recipe
    EXPECT_EQ(Shown(), (Ids{1, 2, 3}));
    m_search->SetSearchText(u"iron");
    EXPECT_EQ(Shown(), (Ids{2, 3}));
    m_search->SetSearchText(u"INGOT iron");
    EXPECT_EQ(Shown(), (Ids{2}));
    EXPECT_EQ(std::u16string(m_search->GetSearchText()), u"INGOT iron");
    // A name replaced, and a name removed by an empty one.
    m_search->SetRecipeSearchName(Recipe(1), u"Iron Ingot (copper)");
    m_search->SetRecipeSearchName(Recipe(2), u"");
    EXPECT_EQ(Shown(), (Ids{1}));
    // A null text ends the search and unnamed recipes return, whereas the blank text above still
    // kept to named ones.
    m_search->SetSearchText(nullptr);
    EXPECT_EQ(m_search->GetSearchText(), nullptr);
    EXPECT_EQ(Shown(), (Ids{1, 2, 3, 4, 6, 7, 8}));
    // A reset drops the names: the text then hides every recipe.
    m_search->ResetFilters();
    EXPECT_EQ(m_search->GetRecipeNameCount(), 0u);
    m_search->SetSearchText(u"iron");
    EXPECT_EQ(Shown(), Ids{});
}

TEST_F(CrSearchManager, TheRestrictingBitsAskThePlayerInOrderAndEachCanHide) {
    m_search->SetFilterBits(CRAFT_FILTER_EXPERIENCE);
    m_player.ratings[2] = 300;
    // At rating 300 the recipes up to 300 give experience; those above need more.
    EXPECT_EQ(Shown(2), (Ids{1, 2, 6, 7, 8}));
    // Five questions for eight recipes: 3 and 4 need more than 300 and recipe 5 fails on its type,
    // so all three are hidden before experience is asked about.
    EXPECT_EQ(m_player.experienceAsked, (std::vector<uint32_t>{300, 300, 300, 300, 300}));
    m_player.experience = 0;
    EXPECT_EQ(Shown(2), Ids{});
    // Nonzero again, so that the empty list below does not come from the zero set above.
    m_player.experience = 5;
    // No discipline: rating 0 and no experience.
    EXPECT_EQ(Shown(CRAFT_DISCIPLINE_NO_DISCIPLINE), Ids{});
    // Must be cleared first: the next calls use discipline 0, whose rating is 0 here, and the
    // experience bit would hide everything.
    m_search->ClearFilterBits(CRAFT_FILTER_EXPERIENCE);
    m_search->SetFilterBits(CRAFT_FILTER_MATERIALS);
    m_player.craftable[2] = 1;
    m_player.craftable[7] = 3;
    EXPECT_EQ(Shown(), (Ids{2, 7}));
    m_search->SetFilterBits(CRAFT_FILTER_OUTPUT_HELD);
    // The materials bit is still on and the two add up: recipe 2 can be crafted but none of its
    // output is held, so only 7 remains.
    m_player.held[Recipe(7)] = 1;
    EXPECT_EQ(Shown(), (Ids{7}));
}

TEST_F(CrSearchManager, ListenersHearEachChangeOnce) {
    m_search->AddNotify(&m_listener);  // once only
    m_search->PushValue(4);
    m_search->PushValue(9);
    EXPECT_EQ(m_search->GetValueCount(), 2u);
    EXPECT_EQ(m_search->GetValue(1), 9u);
    m_search->PopValue();
    EXPECT_EQ(m_search->GetValueCount(), 1u);
    EXPECT_EQ(m_search->GetValue(0), 4u);
    m_search->ClearValues();
    m_search->SetFilterBits(1);
    m_search->ClearFilterBits(1);
    m_search->SetSearchText(u"x");
    m_search->SetRecipeSearchName(Recipe(3), u"Sword");
    // A null name removes the entry as an empty one does, and is reported like any other name
    // change.
    m_search->SetRecipeSearchName(Recipe(3), nullptr);
    m_search->ResetFilters();
    EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"values", "values", "values", "values", "search", "search",
                                                          "search", "name 3", "name 3", "search"}));
    // One removal is enough although the listener was added twice, so the count stays at ten after
    // the next push.
    m_search->RemoveNotify(&m_listener);
    m_search->PushValue(1);
    EXPECT_EQ(m_listener.calls.size(), 10u);
}

// A recipe without an output item shows in no type, and with no player in
// the game every restricting bit hides, both without failing.
TEST_F(CrSearchManager, ARecipeWithoutAnOutputOrAGameWithoutAPlayerOnlyHides) {
    // Makes sure the record exists, so the hidden results below come from its missing output and
    // not from a null recipe.
    ASSERT_TRUE(Recipe(NO_OUTPUT));
    // This type has no filter bit, so even the wide mask set below cannot show the recipe.
    EXPECT_EQ(CraftingRecipeFactsOf(Recipe(NO_OUTPUT)).outputType, UINT32_MAX);
    EXPECT_FALSE(m_search->IsRecipeShown(Recipe(NO_OUTPUT), 0));
    m_search->SetFilterBits(0xFFFFFFF8);
    EXPECT_FALSE(m_search->IsRecipeShown(Recipe(NO_OUTPUT), 0));
    CraftingSearchSetPlayer(nullptr);  // the controlled player's answers: there is none
    for (const uint32_t bit : {CRAFT_FILTER_EXPERIENCE, CRAFT_FILTER_MATERIALS, CRAFT_FILTER_OUTPUT_HELD}) {
        // Each bit is tried alone; without the reset the one before it could do the hiding.
        m_search->ResetFilters();
        m_search->SetFilterBits(bit);
        EXPECT_EQ(Shown(2), Ids{}) << bit;
    }
}
