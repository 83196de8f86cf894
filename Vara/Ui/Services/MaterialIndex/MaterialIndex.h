#pragma once
// The crafting material index: for every item and guild upgrade, the
// lowest rating from which each of the nine crafting disciplines uses it as
// an ingredient, and the recipe of each discipline that produces it. Built
// once when the player enters play (from the recipes the game installs) and
// cleared on leaving; between the two it is read-only, every query a single
// hash lookup. Client context thread only.

#include <cstdint>
#include <vector>

#include "Core/Collections/Dictionary.h"

namespace Ui {

constexpr uint32_t MAT_DISCIPLINES = 9;
// A discipline key of a guild upgrade carries this flag.
constexpr uint32_t MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE = 0x80000000;
// A recipe's discipline word: bits 0-8 the disciplines, this the flag of
// recipes that alone do not make a material of their ingredients.
constexpr uint32_t MAT_RECIPE_FLAG_ONLY = 0x400;

struct MaterialIngredient {
    uint32_t id;  // item definition or guild upgrade
    uint32_t count;
};

// A recipe as the index reads it.
struct MaterialRecipe {
    uint32_t disciplines = 0;  // bits 0-8 and MAT_RECIPE_FLAG_ONLY
    uint32_t requiredRating = 0;
    const MaterialIngredient* ingredients = nullptr;
    uint32_t ingredientCount = 0;
    const MaterialIngredient* upgradeIngredients = nullptr;
    uint32_t upgradeIngredientCount = 0;
    uint32_t outputItemId = 0;     // 0: none
    uint32_t outputUpgradeId = 0;  // 0: none
};

// Where the index finds the recipes (the game's crafting content).
class IMaterialRecipes {
public:
    virtual uint32_t GetRecipeCount() const = 0;
    virtual const MaterialRecipe* GetRecipe(uint32_t index) const = 0;

protected:
    ~IMaterialRecipes() = default;
};

class CMaterialIndex {
public:
    // -1 (not a material of the discipline) for unknown ids and
    // disciplines past the nine.
    bool IsUpgradeMaterialFor(uint32_t upgradeId, uint32_t discipline) const;
    bool IsItemMaterialFor(uint32_t itemId, uint32_t discipline) const;
    // -1 also when only flagged recipes use the upgrade.
    int32_t GetUpgradeMaterialRating(uint32_t upgradeId, uint32_t discipline) const;
    // 0 when only flagged recipes use the item.
    int32_t GetItemMaterialRating(uint32_t itemId, uint32_t discipline) const;
    bool IsUpgradeMaterial(uint32_t upgradeId) const;
    bool IsItemMaterial(uint32_t itemId) const;
    // The recipe of the discipline that produces the record, or null.
    const MaterialRecipe* FindUpgradeProducer(uint32_t upgradeId, uint32_t discipline) const;
    const MaterialRecipe* FindItemProducer(uint32_t itemId, uint32_t discipline) const;

    void Clear();
    // Clears and folds in every recipe of the source (null: the installed
    // one, none when nothing is installed). The recipes must outlive the
    // index's next Clear.
    void Rebuild(const IMaterialRecipes* recipes = nullptr);

private:
    // Not used by a discipline: all ones (-1).
    struct Entry {
        uint32_t ratings[MAT_DISCIPLINES] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
        uint32_t onlyFlagged = 1;
    };
    void Fold(TDictionary<uint32_t, Entry>* table, uint32_t id, const MaterialRecipe& recipe);
    static uint64_t ProducerKey(uint32_t discipline, uint32_t id) { return uint64_t{discipline} << 32 | id; }

    TDictionary<uint32_t, Entry> m_items;
    TDictionary<uint32_t, Entry> m_upgrades;
    TDictionary<uint64_t, const MaterialRecipe*> m_producers;
};

CMaterialIndex* MaterialIndexGet();
// The recipes Rebuild reads by default (null: the content database's).
void MaterialIndexSetRecipes(const IMaterialRecipes* recipes);

// The recipes of the content database's recipe records: each one's
// disciplines word, required rating, ingredients and output item. The
// records carry no guild-upgrade ingredients or outputs: none are read.
// Ingredients that name no item record, or none of them, are skipped.
class CContentMaterialRecipes final : public IMaterialRecipes {
public:
    // Every recipe record of the loaded content (none without content).
    void Load();
    void Clear();
    uint32_t GetRecipeCount() const override { return static_cast<uint32_t>(m_recipes.size()); }
    const MaterialRecipe* GetRecipe(uint32_t index) const override {
        return index < m_recipes.size() ? &m_recipes[index] : nullptr;
    }

private:
    std::vector<MaterialRecipe> m_recipes;
    std::vector<MaterialIngredient> m_ingredients;
};
// A recipe record as the index reads it; its ingredients are appended to
// the list (the recipe's pointer is left null: the caller sets it once the
// list stops growing). False for a record that is no recipe.
bool MaterialRecipeRead(const void* record, MaterialRecipe* out, std::vector<MaterialIngredient>* ingredients);
// The recipes a recipe-unlock item (an item record) teaches: the record it
// unlocks and those of its record list that are recipes, with their
// ingredients (the recipes' pointers set); the count.
unsigned MaterialRecipesTaughtBy(const void* itemRecord, std::vector<MaterialRecipe>* recipes,
                                 std::vector<MaterialIngredient>* ingredients);

}  // namespace Ui
