// The crafting material index over a handful of recipes.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"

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
