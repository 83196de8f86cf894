// The crafting material index.

#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"

#include "Core/Basics/Assert.h"

namespace Ui {

namespace {

constexpr uint32_t NO_RATING = 0xFFFFFFFF;

CMaterialIndex s_index;
const IMaterialRecipes* s_recipes = nullptr;

bool IsDiscipline(uint32_t discipline) { return discipline < MAT_DISCIPLINES; }

}  // namespace

CMaterialIndex* MaterialIndexGet() { return &s_index; }
void MaterialIndexSetRecipes(const IMaterialRecipes* recipes) { s_recipes = recipes; }


int32_t CMaterialIndex::GetUpgradeMaterialRating(uint32_t upgradeId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    const Entry* entry = m_upgrades.Get(upgradeId);
    if (!entry || !IsDiscipline(discipline) || entry->onlyFlagged)
        return -1;
    return static_cast<int32_t>(entry->ratings[discipline]);
}

int32_t CMaterialIndex::GetItemMaterialRating(uint32_t itemId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    const Entry* entry = m_items.Get(itemId);
    if (!entry || !IsDiscipline(discipline) || entry->ratings[discipline] == NO_RATING)
        return -1;
    return entry->onlyFlagged ? 0 : static_cast<int32_t>(entry->ratings[discipline]);
}

bool CMaterialIndex::IsUpgradeMaterialFor(uint32_t upgradeId, uint32_t discipline) const {
    return GetUpgradeMaterialRating(upgradeId, discipline) != -1;
}
bool CMaterialIndex::IsItemMaterialFor(uint32_t itemId, uint32_t discipline) const {
    return GetItemMaterialRating(itemId, discipline) != -1;
}
bool CMaterialIndex::IsUpgradeMaterial(uint32_t upgradeId) const { return m_upgrades.Get(upgradeId) != nullptr; }
bool CMaterialIndex::IsItemMaterial(uint32_t itemId) const { return m_items.Get(itemId) != nullptr; }

const MaterialRecipe* CMaterialIndex::FindUpgradeProducer(uint32_t upgradeId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    const MaterialRecipe* const* recipe =
        m_producers.Get(ProducerKey(discipline | MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE, upgradeId));
    return recipe ? *recipe : nullptr;
}

const MaterialRecipe* CMaterialIndex::FindItemProducer(uint32_t itemId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    if (discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE)
        return nullptr;
    const MaterialRecipe* const* recipe = m_producers.Get(ProducerKey(discipline, itemId));
    return recipe ? *recipe : nullptr;
}

void CMaterialIndex::Clear() {
    m_items.Clear();
    m_upgrades.Clear();
    m_producers.Clear();
}

void CMaterialIndex::Fold(TDictionary<uint32_t, Entry>* table, uint32_t id, const MaterialRecipe& recipe) {
    Entry& entry = (*table)[id];
    // Unsigned: an unused discipline (all ones) loses to any rating.
    for (uint32_t d = 0; d < MAT_DISCIPLINES; ++d)
        if (recipe.disciplines >> d & 1)
            entry.ratings[d] = recipe.requiredRating < entry.ratings[d] ? recipe.requiredRating : entry.ratings[d];
    if (!(recipe.disciplines & MAT_RECIPE_FLAG_ONLY))
        entry.onlyFlagged = 0;
}

void CMaterialIndex::Rebuild(const IMaterialRecipes* recipes) {
    Clear();
    if (!recipes)
        recipes = s_recipes;
    if (!recipes)
        return;
    const uint32_t count = recipes->GetRecipeCount();
    constexpr uint32_t DISCIPLINE_BITS = (1u << MAT_DISCIPLINES) - 1;
    for (uint32_t r = 0; r < count; ++r) {
        const MaterialRecipe* recipe = recipes->GetRecipe(r);
        if (!recipe || !(recipe->disciplines & DISCIPLINE_BITS))
            continue;
        for (uint32_t i = 0; i < recipe->ingredientCount && recipe->ingredients; ++i)
            Fold(&m_items, recipe->ingredients[i].id, *recipe);
        for (uint32_t i = 0; i < recipe->upgradeIngredientCount && recipe->upgradeIngredients; ++i)
            Fold(&m_upgrades, recipe->upgradeIngredients[i].id, *recipe);
    }
    // A material's producers: a later recipe of the same key takes its place.
    for (uint32_t r = 0; r < count; ++r) {
        const MaterialRecipe* recipe = recipes->GetRecipe(r);
        if (!recipe || !(recipe->disciplines & DISCIPLINE_BITS))
            continue;
        const bool item = recipe->outputItemId && m_items.Get(recipe->outputItemId);
        const bool upgrade = recipe->outputUpgradeId && m_upgrades.Get(recipe->outputUpgradeId);
        if (!item && !upgrade)
            continue;
        for (uint32_t d = 0; d < MAT_DISCIPLINES; ++d) {
            if (!(recipe->disciplines >> d & 1))
                continue;
            if (recipe->outputItemId)
                m_producers.Add(ProducerKey(d, recipe->outputItemId), recipe);
            if (recipe->outputUpgradeId)
                m_producers.Add(ProducerKey(d | MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE, recipe->outputUpgradeId), recipe);
        }
    }
}

}  // namespace Ui
