// The crafting material index.

#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharRecipe.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"

namespace Ui {

namespace {

// Builds lookup tables from crafting recipes and answers which materials a discipline uses, from
// what rating, and which recipe produces them. Rebuild picks a recipe source, folds the
// ingredients into the item and upgrade tables, then registers producers for outputs found there,
// so its second pass depends on the first being complete. The producer table borrows pointers from
// the source, which must stay alive and unchanged until the index is cleared. Content records are
// decoded by MaterialRecipeRead for both the content source and the recipe sheets; its callers
// link recipes to their ingredients only once the shared list has stopped growing.
constexpr uint32_t NO_RATING = 0xFFFFFFFF;

CMaterialIndex s_index;
const IMaterialRecipes* s_recipes = nullptr;
// Static because the producer table keeps pointers into its recipes after Rebuild returns; a local
// source would leave them dangling.
CContentMaterialRecipes s_contentRecipes;
constexpr uint32_t CONTENT_TYPE_RECIPE = 11;
constexpr uint32_t CONTENT_TYPE_ITEM = 25;

// Guards the index into Entry::ratings, which has one element for each discipline.
bool IsDiscipline(uint32_t discipline) { return discipline < MAT_DISCIPLINES; }

}  // namespace

CMaterialIndex* MaterialIndexGet() { return &s_index; }
// Only stores the pointer, without taking ownership. The tables keep the previous source's
// answers, and its recipes must stay alive, until the next Rebuild or Clear.
void MaterialIndexSetRecipes(const IMaterialRecipes* recipes) { s_recipes = recipes; }


int32_t CMaterialIndex::GetUpgradeMaterialRating(uint32_t upgradeId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    const Entry* entry = m_upgrades.Get(upgradeId);
    if (!entry || !IsDiscipline(discipline) || entry->onlyFlagged)
        return -1;
    // An unused discipline holds all ones, which this cast turns into -1, so no separate test is
    // needed.
    return static_cast<int32_t>(entry->ratings[discipline]);
}

int32_t CMaterialIndex::GetItemMaterialRating(uint32_t itemId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    const Entry* entry = m_items.Get(itemId);
    // The unused rating is tested here because flagged-only items answer 0 below. An item used
    // only by a flagged recipe of discipline 2 thus reads 0 for 2 but -1 for 5.
    if (!entry || !IsDiscipline(discipline) || entry->ratings[discipline] == NO_RATING)
        return -1;
    return entry->onlyFlagged ? 0 : static_cast<int32_t>(entry->ratings[discipline]);
}

bool CMaterialIndex::IsUpgradeMaterialFor(uint32_t upgradeId, uint32_t discipline) const {
    return GetUpgradeMaterialRating(upgradeId, discipline) != -1;
}
bool CMaterialIndex::IsItemMaterialFor(uint32_t itemId, uint32_t discipline) const {
    // Compared with -1 and not with 0, since 0 is a valid rating.
    return GetItemMaterialRating(itemId, discipline) != -1;
}
// Tests only for an entry, so an upgrade used by flagged recipes alone is a material here although
// IsUpgradeMaterialFor denies it for each discipline.
bool CMaterialIndex::IsUpgradeMaterial(uint32_t upgradeId) const { return m_upgrades.Get(upgradeId) != nullptr; }
bool CMaterialIndex::IsItemMaterial(uint32_t itemId) const { return m_items.Get(itemId) != nullptr; }

const MaterialRecipe* CMaterialIndex::FindUpgradeProducer(uint32_t upgradeId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    // The flag keeps upgrade and item ids apart in the one table: discipline 3 is looked up under
    // 0x80000003 in the key's high half, where an item would have 3.
    const MaterialRecipe* const* recipe =
        m_producers.Get(ProducerKey(discipline | MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE, upgradeId));
    return recipe ? *recipe : nullptr;
}

const MaterialRecipe* CMaterialIndex::FindItemProducer(uint32_t itemId, uint32_t discipline) const {
    ASSERTMSG(!(discipline & MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE),
              "unsigned(discipline) == (unsigned(discipline) & (~MAT_DISC_KEY_TYPE_FLAG_GUILD_UPGRADE))");
    // A flagged discipline would form an upgrade's key and could return the producer of an upgrade
    // with the same number.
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
    // Creates the entry on first use, with unused ratings and onlyFlagged set. Recipes rated 75
    // and then 25 leave 25, whichever comes first.
    Entry& entry = (*table)[id];
    // Unsigned: an unused discipline (all ones) loses to any rating.
    for (uint32_t d = 0; d < MAT_DISCIPLINES; ++d)
        if (recipe.disciplines >> d & 1)
            entry.ratings[d] = recipe.requiredRating < entry.ratings[d] ? recipe.requiredRating : entry.ratings[d];
    // One unflagged recipe clears the mark for good; flagged recipes folded later do not set it
    // again.
    if (!(recipe.disciplines & MAT_RECIPE_FLAG_ONLY))
        entry.onlyFlagged = 0;
}

void CMaterialIndex::Rebuild(const IMaterialRecipes* recipes) {
    // Must precede Load, which empties the vectors that old producer pointers may refer to.
    Clear();
    // The argument wins over the installed source, and the content database is loaded only when
    // both are null.
    if (!recipes)
        recipes = s_recipes;
    if (!recipes) {
        s_contentRecipes.Load();
        recipes = &s_contentRecipes;
    }
    const uint32_t count = recipes->GetRecipeCount();
    // Nine disciplines give 0x1FF, so a recipe whose word is just the 0x400 flag is skipped in
    // both passes.
    constexpr uint32_t DISCIPLINE_BITS = (1u << MAT_DISCIPLINES) - 1;
    for (uint32_t r = 0; r < count; ++r) {
        const MaterialRecipe* recipe = recipes->GetRecipe(r);
        if (!recipe || !(recipe->disciplines & DISCIPLINE_BITS))
            continue;
        // The pointer is tested along with the count, so a recipe that has a count but no list
        // adds nothing.
        for (uint32_t i = 0; i < recipe->ingredientCount && recipe->ingredients; ++i)
            Fold(&m_items, recipe->ingredients[i].id, *recipe);
        for (uint32_t i = 0; i < recipe->upgradeIngredientCount && recipe->upgradeIngredients; ++i)
            Fold(&m_upgrades, recipe->upgradeIngredients[i].id, *recipe);
    }
    // A material's producers: a later recipe of the same key takes its place.
    for (uint32_t r = 0; r < count; ++r) {
        // A separate pass, because a recipe may come before the one that uses its output; in a
        // single pass that output would not yet be known as a material.
        const MaterialRecipe* recipe = recipes->GetRecipe(r);
        if (!recipe || !(recipe->disciplines & DISCIPLINE_BITS))
            continue;
        const bool item = recipe->outputItemId && m_items.Get(recipe->outputItemId);
        const bool upgrade = recipe->outputUpgradeId && m_upgrades.Get(recipe->outputUpgradeId);
        // Products that no folded recipe uses as an ingredient get no producer entry, so the Find
        // methods return null for them.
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

// Resets the recipe first, so a false return leaves it empty. Ingredients are appended after what
// the list already holds, so the caller must note its size beforehand to find where this recipe's
// begin.
bool MaterialRecipeRead(const void* record, MaterialRecipe* out, std::vector<MaterialIngredient>* ingredients) {
    using namespace ContentSchema;
    *out = {};
    if (!record || CharClient::CharCliContentWord(record, RECORD_TYPE) != CONTENT_TYPE_RECIPE)
        return false;
    // The discipline bits and the flag of recipes that make no material.
    out->disciplines = CharClient::CharCliContentWord(record, RECIPE_DISCIPLINES) &
                       (((1u << MAT_DISCIPLINES) - 1) | MAT_RECIPE_FLAG_ONLY);
    out->requiredRating = ConstCharCraftingRequiredRating(record);
    const uint32_t output = CharClient::CharCliContentWord(record, RECIPE_OUTPUT);
    // An output of 0 or one outside the content leaves the output id at 0, meaning none.
    if (const void* item = output ? ContentArenaRange(output, ITEM_RECORD_BYTES) : nullptr)
        out->outputItemId = UiChatLinkRecordId(item);
    // The whole list must lie in the content; entries that name no item
    // record are skipped.
    const uint32_t count = CharClient::CharCliContentWord(record, RECIPE_INGREDIENT_COUNT);
    const uint32_t list = CharClient::CharCliContentWord(record, RECIPE_INGREDIENTS);
    // The division keeps count times the entry size from wrapping 32 bits, which would let a huge
    // count pass the range check with a small size.
    const uint8_t* entries =
        count && list && count <= UINT32_MAX / RECIPE_INGREDIENT_BYTES
            ? ContentArenaRange(list, count * RECIPE_INGREDIENT_BYTES)
            : nullptr;
    // Still a recipe, so true: its disciplines, rating and output stand, with no ingredients. A
    // count of 0 passes the check.
    if (!DATA_CHECK_OK(!count || entries, "recipe %u: its %u ingredients lie outside the content",
                       CharClient::CharCliContentWord(record, RECORD_DATA_ID), count))
        return true;
    for (uint32_t i = 0; entries && i < count; ++i) {
        const uint8_t* entry = entries + i * RECIPE_INGREDIENT_BYTES;
        const uint32_t slot = BytesLoadLe32(entry + RECIPE_INGREDIENT_ITEM);
        const void* item = slot ? ContentArenaRange(slot, ITEM_RECORD_BYTES) : nullptr;
        if (!item || CharClient::CharCliContentWord(item, RECORD_TYPE) != CONTENT_TYPE_ITEM)
            continue;
        ingredients->push_back({UiChatLinkRecordId(item), BytesLoadLe32(entry + RECIPE_INGREDIENT_AMOUNT)});
        // Counts only what was appended, so the recipe's ingredients stay one contiguous run: 4
        // entries with one skipped give 3.
        ++out->ingredientCount;
    }
    return true;
}

namespace {

// Gives 0 for a missing data block as well as for a field outside the content; the caller reads 0
// as absent.
uint32_t RecipeSheetWord(uint32_t data, uint32_t field) {
    const uint8_t* word = data ? ContentArenaRange(data + field, 4) : nullptr;
    return word ? BytesLoadLe32(word) : 0;
}

}  // namespace

unsigned MaterialRecipesTaughtBy(const void* itemRecord, std::vector<MaterialRecipe>* recipes,
                                 std::vector<MaterialIngredient>* ingredients) {
    using namespace ContentSchema;
    // The results of an earlier call into the same vectors are gone after this, as are the
    // pointers between them.
    recipes->clear();
    ingredients->clear();
    if (!itemRecord || CharClient::CharCliContentWord(itemRecord, RECORD_TYPE) != CONTENT_TYPE_ITEM)
        return 0;
    const uint32_t data = CharClient::CharCliContentWord(itemRecord, ITEM_TYPE_DATA);
    std::vector<uint32_t> slots = {RecipeSheetWord(data, CONSUMABLE_DATA_UNLOCKED)};
    // The further recipes: the whole list must lie in the content.
    const uint32_t count = RecipeSheetWord(data, CONSUMABLE_DATA_LIST_COUNT);
    const uint32_t list = RecipeSheetWord(data, CONSUMABLE_DATA_LIST);
    // A count of 0x40000001 times 4 would wrap to 4 bytes; the limit of 0x3FFFFFFF rules that out.
    const uint8_t* entries = list && count && count <= UINT32_MAX / 4 ? ContentArenaRange(list, count * 4) : nullptr;
    for (uint32_t i = 0; entries && i < count; ++i)
        slots.push_back(BytesLoadLe32(entries + 4 * i));
    // Start positions are kept as indexes because a push to the ingredients may move the whole
    // list.
    std::vector<size_t> firsts;
    for (const uint32_t slot : slots) {
        MaterialRecipe recipe;
        const size_t first = ingredients->size();
        // A slot outside the content arrives as null and is refused by the read. Recipe and start
        // position are pushed together so that they share an index.
        if (slot && MaterialRecipeRead(ContentArenaRange(slot, RECIPE_RECORD_BYTES), &recipe, ingredients)) {
            recipes->push_back(recipe);
            firsts.push_back(first);
        }
    }
    // Recipes with 3 and 2 ingredients start at 0 and 3. One with none keeps its null pointer, as
    // its start may lie at the end of the list. The caller must not let the ingredients grow while
    // using the recipes.
    for (size_t r = 0; r < recipes->size(); ++r)
        if ((*recipes)[r].ingredientCount)
            (*recipes)[r].ingredients = &(*ingredients)[firsts[r]];
    return static_cast<unsigned>(recipes->size());
}

// Ends the life of the recipes GetRecipe has handed out, so an index built from them must be
// cleared first.
void CContentMaterialRecipes::Clear() {
    m_recipes.clear();
    m_ingredients.clear();
}

void CContentMaterialRecipes::Load() {
    Clear();
    const Content::CContext* content = ContentContext();
    if (!content)
        return;
    std::vector<size_t> firsts;
    uint32_t cursor = 0;
    // The cursor carries the position from one call to the next and must not be reset within the
    // loop.
    while (const void* record = content->GetNext(CONTENT_TYPE_RECIPE, &cursor)) {
        MaterialRecipe recipe;
        const size_t first = m_ingredients.size();
        if (!MaterialRecipeRead(record, &recipe, &m_ingredients))
            continue;
        m_recipes.push_back(recipe);
        firsts.push_back(first);
    }
    // Linked only now, when neither vector grows any more; the pointers then hold until the next
    // Load or Clear.
    for (size_t r = 0; r < m_recipes.size(); ++r)
        if (m_recipes[r].ingredientCount)
            m_recipes[r].ingredients = &m_ingredients[firsts[r]];
}

}  // namespace Ui
