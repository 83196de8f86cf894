// The crafting material index over a handful of recipes.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

struct CRecipes final : Ui::IMaterialRecipes {
    std::vector<Ui::MaterialRecipe> list;
    uint32_t GetRecipeCount() const override { return static_cast<uint32_t>(list.size()); }
    const Ui::MaterialRecipe* GetRecipe(uint32_t index) const override { return &list[index]; }
};

Ui::MaterialRecipe Recipe(uint32_t disciplines, uint32_t rating, const Ui::MaterialIngredient* items, uint32_t count,
                          uint32_t output = 0) {
    Ui::MaterialRecipe recipe;
    recipe.disciplines = disciplines;
    recipe.requiredRating = rating;
    recipe.ingredients = items;
    recipe.ingredientCount = count;
    recipe.outputItemId = output;
    return recipe;
}

class MaterialIndex : public ::testing::Test {
protected:
    void TearDown() override { Ui::MaterialIndexGet()->Clear(); }
};

}  // namespace

TEST_F(MaterialIndex, AMaterialReportsTheLowestRatingOfEachDisciplineThatUsesIt) {
    const Ui::MaterialIngredient ore[] = {{100, 2}};
    const Ui::MaterialIngredient ingot[] = {{101, 1}};
    const Ui::MaterialIngredient flagged[] = {{102, 1}};
    CRecipes recipes;
    // Ore 100: rating 400 and 75 of discipline 2, 150 of discipline 4.
    recipes.list.push_back(Recipe(1u << 2, 400, ore, 1));
    recipes.list.push_back(Recipe(1u << 2 | 1u << 4, 150, ore, 1));
    recipes.list.push_back(Recipe(1u << 2, 75, ore, 1));
    // Ingot 101 is made of ore by disciplines 2 and 4, and used by 2.
    recipes.list.push_back(Recipe(1u << 2 | 1u << 4, 10, ore, 1, 101));
    recipes.list.push_back(Recipe(1u << 2, 50, ingot, 1));
    // A later recipe of the same discipline and output takes its place.
    recipes.list.push_back(Recipe(1u << 4, 20, ore, 1, 101));
    // 102 only in flagged recipes; a recipe of no discipline counts for nothing.
    recipes.list.push_back(Recipe(1u << 6 | Ui::MAT_RECIPE_FLAG_ONLY, 300, flagged, 1));
    recipes.list.push_back(Recipe(0, 5, flagged, 1, 103));
    recipes.list[recipes.list.size() - 1].upgradeIngredients = flagged;
    recipes.list[recipes.list.size() - 1].upgradeIngredientCount = 1;

    Ui::CMaterialIndex* index = Ui::MaterialIndexGet();
    index->Rebuild(&recipes);
    EXPECT_EQ(index->GetItemMaterialRating(100, 2), 10);  // the ingot recipe's 10 is the lowest
    EXPECT_EQ(index->GetItemMaterialRating(100, 4), 10);
    EXPECT_EQ(index->GetItemMaterialRating(100, 0), -1);
    EXPECT_EQ(index->GetItemMaterialRating(100, 9), -1);
    EXPECT_TRUE(index->IsItemMaterialFor(100, 2));
    EXPECT_FALSE(index->IsItemMaterialFor(100, 3));
    EXPECT_EQ(index->GetItemMaterialRating(101, 2), 50);

    EXPECT_EQ(index->FindItemProducer(101, 2), &recipes.list[3]);
    EXPECT_EQ(index->FindItemProducer(101, 4), &recipes.list[5]);
    EXPECT_EQ(index->FindItemProducer(101, 0), nullptr);
    EXPECT_EQ(index->FindItemProducer(100, 2), nullptr);  // ore is made by nothing
    EXPECT_EQ(index->FindUpgradeProducer(101, 2), nullptr);

    EXPECT_EQ(index->GetItemMaterialRating(102, 6), 0);
    EXPECT_TRUE(index->IsItemMaterial(102));
    EXPECT_FALSE(index->IsUpgradeMaterial(102));
    EXPECT_EQ(index->GetUpgradeMaterialRating(102, 6), -1);
    EXPECT_FALSE(index->IsItemMaterial(103));
}

TEST_F(MaterialIndex, GuildUpgradesKeepTheirOwnTableAndFlaggedOnesAreNoMaterial) {
    const Ui::MaterialIngredient wood[] = {{200, 5}};
    CRecipes recipes;
    Ui::MaterialRecipe plank;
    plank.disciplines = 1u << 1;
    plank.requiredRating = 25;
    plank.upgradeIngredients = wood;
    plank.upgradeIngredientCount = 1;
    recipes.list.push_back(plank);
    Ui::MaterialRecipe flaggedOnly = plank;
    flaggedOnly.disciplines = 1u << 3 | Ui::MAT_RECIPE_FLAG_ONLY;
    flaggedOnly.upgradeIngredients = wood + 0;
    recipes.list.push_back(flaggedOnly);
    // A recipe that makes guild upgrade 200 from it.
    Ui::MaterialRecipe make = plank;
    make.outputUpgradeId = 200;
    recipes.list.push_back(make);

    Ui::CMaterialIndex* index = Ui::MaterialIndexGet();
    index->Rebuild(&recipes);
    EXPECT_TRUE(index->IsUpgradeMaterial(200));
    EXPECT_FALSE(index->IsItemMaterial(200));
    EXPECT_EQ(index->GetUpgradeMaterialRating(200, 1), 25);
    EXPECT_EQ(index->GetUpgradeMaterialRating(200, 3), 25);  // mixed: not only flagged
    EXPECT_EQ(index->FindUpgradeProducer(200, 1), &recipes.list[2]);
    EXPECT_EQ(index->FindItemProducer(200, 1), nullptr);

    // Cleared (left play), and before any recipes: nothing is a material.
    index->Clear();
    EXPECT_FALSE(index->IsUpgradeMaterial(200));
    EXPECT_EQ(index->GetUpgradeMaterialRating(200, 1), -1);
    EXPECT_EQ(index->FindUpgradeProducer(200, 1), nullptr);
    index->Rebuild();  // nothing installed
    EXPECT_FALSE(index->IsItemMaterial(100));
}

namespace {

// Content with three items (ore 100, ingot 101, gem 102) and three recipe
// records: ingots from two ores (disciplines 1 and 3, rating 50) with a
// stray ingredient naming a recipe; gems from an ingot under the flag
// (discipline 2, its rating from the output: level 12 gives 60); and one
// whose ingredient count runs past the content.
class MaterialIndexContent : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        using namespace ContentSchema;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(25);
        pack.SetStandardTypeInfo(11);
        uint32_t items[3];
        for (uint32_t i = 0; i < 3; ++i)
            items[i] = pack.RecordOffset(
                pack.AddStandardRecord(25, global, nullptr, 0, 100 + i, nullptr, nullptr, ITEM_RECORD_BYTES));
        pack.SetU32(items[2] + ITEM_REQUIRED_LEVEL, 12);
        auto recipe = [&](uint32_t id, uint32_t disciplines, uint32_t rating, uint32_t output,
                          std::vector<std::pair<uint32_t, uint32_t>> ingredients, uint32_t count) {
            const uint32_t record =
                pack.RecordOffset(pack.AddStandardRecord(11, global, nullptr, 0, id, nullptr, nullptr, RECIPE_RECORD_BYTES));
            pack.SetU32(record + RECIPE_DISCIPLINES, disciplines);
            pack.SetU32(record + RECIPE_RATING, rating);
            pack.SetLocalSlot(record + RECIPE_OUTPUT, output);
            if (ingredients.empty())
                return record;
            const uint32_t list = pack.AddBytes(static_cast<uint32_t>(ingredients.size()) * RECIPE_INGREDIENT_BYTES);
            for (size_t i = 0; i < ingredients.size(); ++i) {
                pack.SetLocalSlot(list + i * RECIPE_INGREDIENT_BYTES + RECIPE_INGREDIENT_ITEM, ingredients[i].first);
                pack.SetU32(list + i * RECIPE_INGREDIENT_BYTES + RECIPE_INGREDIENT_AMOUNT, ingredients[i].second);
            }
            pack.SetLocalSlot(record + RECIPE_INGREDIENTS, list);
            pack.SetU32(record + RECIPE_INGREDIENT_COUNT, count);
            return record;
        };
        const uint32_t ingot = recipe(1, 1u << 1 | 1u << 3, 50, items[1], {}, 0);
        m_gem = recipe(2, 1u << 2 | Ui::MAT_RECIPE_FLAG_ONLY, 0xFFFFFFFF, items[2], {{items[1], 1}}, 1);
        m_broken = recipe(3, 1u << 4, 10, 0, {{items[0], 1}}, 0x10000000);
        // The ingots' list: two ores, then an entry naming the recipe itself.
        const uint32_t list = pack.AddBytes(2 * RECIPE_INGREDIENT_BYTES);
        pack.SetLocalSlot(list + RECIPE_INGREDIENT_ITEM, items[0]);
        pack.SetU32(list + RECIPE_INGREDIENT_AMOUNT, 2);
        pack.SetLocalSlot(list + RECIPE_INGREDIENT_BYTES + RECIPE_INGREDIENT_ITEM, ingot);
        pack.SetLocalSlot(ingot + RECIPE_INGREDIENTS, list);
        pack.SetU32(ingot + RECIPE_INGREDIENT_COUNT, 2);
        // A recipe sheet (item 103): it unlocks the ingot recipe and lists
        // the gem recipe, the ore (no recipe) and the broken recipe.
        const uint32_t sheet =
            pack.RecordOffset(pack.AddStandardRecord(25, global, nullptr, 0, 103, nullptr, nullptr, ITEM_RECORD_BYTES));
        pack.SetU32(sheet + ITEM_TYPE, 3);
        const uint32_t data = pack.AddBytes(CONSUMABLE_DATA_BYTES);
        pack.SetU32(data + CONSUMABLE_DATA_KIND, 10);
        pack.SetU32(data + CONSUMABLE_DATA_UNLOCK_TYPE, 2);
        pack.SetLocalSlot(data + CONSUMABLE_DATA_UNLOCKED, ingot);
        const uint32_t further = pack.AddBytes(3 * 4);
        pack.SetLocalSlot(further, m_gem);
        pack.SetLocalSlot(further + 4, items[0]);
        pack.SetLocalSlot(further + 8, m_broken);
        pack.SetLocalSlot(data + CONSUMABLE_DATA_LIST, further);
        pack.SetU32(data + CONSUMABLE_DATA_LIST_COUNT, 3);
        pack.SetLocalSlot(sheet + ITEM_TYPE_DATA, data);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    void TearDown() override {
        Ui::MaterialIndexGet()->Clear();
        ContentArchiveTest::TearDown();
    }
    CLogCapture m_log;
    uint32_t m_gem = 0, m_broken = 0;
};

}  // namespace

TEST_F(MaterialIndexContent, TheContentsRecipesMakeTheirIngredientsMaterials) {
    Ui::CMaterialIndex* index = Ui::MaterialIndexGet();
    index->Rebuild();
    EXPECT_EQ(index->GetItemMaterialRating(100, 1), 50);
    EXPECT_EQ(index->GetItemMaterialRating(100, 3), 50);
    EXPECT_EQ(index->GetItemMaterialRating(100, 4), -1);  // its recipe's list lies outside the content
    // The ingot is used only under the flag: 0 for its discipline; the
    // rating came from the gem's level (5 x 12).
    EXPECT_EQ(index->GetItemMaterialRating(101, 2), 0);
    EXPECT_FALSE(index->IsItemMaterial(102));
    ASSERT_NE(index->FindItemProducer(101, 1), nullptr);
    EXPECT_EQ(index->FindItemProducer(101, 1)->outputItemId, 101u);
    EXPECT_EQ(index->FindItemProducer(101, 2), nullptr);
    // One line for the broken list, nothing for the stray entry.
    const std::vector<std::string> lines = m_log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("recipe 3"), std::string::npos) << lines[0];

    // The reader alone: the flagged recipe's rating and ingredient.
    Ui::CContentMaterialRecipes recipes;
    recipes.Load();
    ASSERT_EQ(recipes.GetRecipeCount(), 3u);
    const Ui::MaterialRecipe* gem = recipes.GetRecipe(1);
    EXPECT_EQ(gem->requiredRating, 60u);
    EXPECT_EQ(gem->disciplines, 1u << 2 | Ui::MAT_RECIPE_FLAG_ONLY);
    ASSERT_EQ(gem->ingredientCount, 1u);
    EXPECT_EQ(gem->ingredients[0].id, 101u);
    EXPECT_EQ(recipes.GetRecipe(0)->ingredientCount, 1u);
    EXPECT_EQ(recipes.GetRecipe(0)->ingredients[0].count, 2u);
    EXPECT_EQ(recipes.GetRecipe(3), nullptr);
    m_log.Take();

    // The sheet teaches the ingot, the gem and the broken recipe (the ore is none).
    std::vector<Ui::MaterialRecipe> taught;
    std::vector<Ui::MaterialIngredient> ingredients;
    ASSERT_EQ(Ui::MaterialRecipesTaughtBy(ContentContext()->FindByDataId(25, 103), &taught, &ingredients), 3u);
    EXPECT_EQ(taught[0].outputItemId, 101u);
    EXPECT_EQ(taught[1].requiredRating, 60u);
    ASSERT_EQ(taught[1].ingredientCount, 1u);
    EXPECT_EQ(taught[1].ingredients[0].id, 101u);
    EXPECT_EQ(taught[2].disciplines, 1u << 4);
    // An item that is no sheet, and no item, teach nothing.
    EXPECT_EQ(Ui::MaterialRecipesTaughtBy(ContentContext()->FindByDataId(25, 100), &taught, &ingredients), 0u);
    EXPECT_EQ(Ui::MaterialRecipesTaughtBy(nullptr, &taught, &ingredients), 0u);
    m_log.Take();
}
