#pragma once
// The Orrowin forge: four items combine into one by recipes the server
// discloses piecemeal. OrrowinIngredient is one ingredient value, from an
// item definition or from a recipe's ingredient (a particular item, or a
// description by item type, rarity and sub-types, with "any" values);
// COrrowinTable files every four-ingredient recipe under each of its
// ingredients in an open-addressing table keyed by the ingredient's hash,
// so that the recipes a placed item can reach are found without a scan;
// COrrowinState keeps what the server disclosed for one player (message
// 412's ingredient list, 413's recipe entries) and sends the forge
// requests (136, 114) only when the table allows them.
//
//   const COrrowinEntry* best = forge.FindRecipe(itemDefs, 4);
//   if (best) forge.Combine(best, itemIds, itemDefs, 4);

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharOrrowinSchema {
// Sub-types in an item's type data (after the skin and palette slots).
constexpr uint32_t ITEM_DATA_SUB_A = 8;   // u32: armor, consumable, trinket, upgrade or weapon type
constexpr uint32_t ITEM_DATA_SUB_B = 12;  // u32: armor weight class, unlock type
constexpr uint32_t ITEM_FLAG_CATEGORY_0 = 1u << 3;
constexpr uint32_t ITEM_FLAG_CATEGORY_1 = 1u << 4;
constexpr uint32_t ITEM_FLAG_NO_FORGE = 1u << 12;
}  // namespace CharOrrowinSchema

namespace CharClient {

enum : uint32_t {
    ORROWIN_INGREDIENT_ATTRIBUTES = 0,
    ORROWIN_INGREDIENT_ITEM = 1,
    ORROWIN_INGREDIENT_NONE = 2,
};
enum : uint32_t {
    ORROWIN_ITEM_ARMOR = 0,
    ORROWIN_ITEM_CONSUMABLE = 3,
    ORROWIN_ITEM_TRINKET = 15,
    ORROWIN_ITEM_UPGRADE = 17,
    ORROWIN_ITEM_WEAPON = 18,
    ORROWIN_ITEM_TYPES = 19,
};
constexpr uint32_t ORROWIN_RARITIES = 8;
// The "any" value of each sub-type.
constexpr int32_t ORROWIN_ANY_ARMOR = 8, ORROWIN_ANY_WEIGHT = 4, ORROWIN_ANY_TRINKET = 3, ORROWIN_ANY_UPGRADE = 4,
                  ORROWIN_ANY_WEAPON = 24;
constexpr uint32_t ORROWIN_CONSUMABLE_TYPES = 14, ORROWIN_CONSUMABLE_UNLOCK = 10, ORROWIN_UNLOCK_TYPES = 10;
constexpr uint32_t ORROWIN_INGREDIENT_LIST_MAX = 200;

struct OrrowinIngredient {
    uint32_t quantity = 0;
    uint32_t type = ORROWIN_INGREDIENT_NONE;
    uint32_t rarity = 0;
    uint32_t itemType = 0;
    int32_t subA = 0;  // armor, consumable, trinket, upgrade or weapon type
    int32_t subB = 0;  // armor weight class or unlock type
    const void* itemDef = nullptr;
    uint32_t categories = 0;  // bit 0, bit 1: the recipe categories it takes part in
};

// 0 when equal; an item's value against a recipe's.
int OrrowinCompare(const OrrowinIngredient& lhs, const OrrowinIngredient& rhs);
uint32_t OrrowinHash(const OrrowinIngredient& value);
// kind 0: by attributes, kind 1: the definition itself.
OrrowinIngredient OrrowinFromItemDef(const void* itemDef, uint32_t kind);
// The next value an item may be filed under (the index advances); false
// after the last, and at once for an item the forge refuses.
bool OrrowinNextVariant(uint32_t* index, const void* itemDef, OrrowinIngredient* out);

// A disclosed recipe: its id, its category (the match byte) and four
// ingredients.
struct COrrowinEntry {
    uint32_t id;
    uint8_t match;
    OrrowinIngredient slots[ORROWIN_INGREDIENTS_REQUIRED];

    uint32_t Category() const { return match & 1u; }
};

// How many of the items the recipe's ingredients take, each ingredient at
// most once, in item order.
uint32_t OrrowinCountMatches(const COrrowinEntry& entry, const void* const* itemDefs, uint32_t count);
bool OrrowinRecipeMatches(const COrrowinEntry& entry, const void* const* itemDefs, uint32_t count);
// Higher for more specific recipes.
float OrrowinScore(const COrrowinEntry& entry);

class COrrowinTable {
public:
    COrrowinTable() = default;
    COrrowinTable(const COrrowinTable&) = delete;
    COrrowinTable& operator=(const COrrowinTable&) = delete;

    // Files the entry under each of its ingredients, once each.
    void AddRecipe(const COrrowinEntry* entry);
    void Clear() { m_slots.Clear(); }
    unsigned GetKeyCount() const { return m_slots.Count(); }
    // Some filed recipe takes every one of the items.
    bool CanLeadToRecipe(const void* const* itemDefs, uint32_t count) const;
    // The highest-scoring recipe that the four items complete; the first
    // found keeps a tie. Null for another count.
    const COrrowinEntry* FindBestRecipe(const void* const* itemDefs, uint32_t count) const;

private:
    struct Slot {
        OrrowinIngredient key;
        TArray<const COrrowinEntry*> entries{64};
    };
    struct Traits {
        static uint32_t Hash(const OrrowinIngredient& key) { return OrrowinHash(key); }
        static bool Equal(const OrrowinIngredient& a, const OrrowinIngredient& b) {
            return (a.categories & 3) && OrrowinCompare(a, b) == 0;
        }
    };
    template <class F>
    void ForEachCandidate(const void* firstDef, F visit) const;

    mutable THashTable<Slot, Traits> m_slots{8};
};

class COrrowinState {
public:
    COrrowinState() = default;
    ~COrrowinState();
    COrrowinState(const COrrowinState&) = delete;
    COrrowinState& operator=(const COrrowinState&) = delete;

    bool HasRecipeFor(const void* const* itemDefs, uint32_t count) const;
    const COrrowinEntry* FindRecipe(const void* const* itemDefs, uint32_t count) const;
    bool IsIngredient(const void* itemDef) const;
    unsigned GetIngredientCount() const { return m_ingredients.Count(); }
    unsigned GetEntryCount() const { return m_entries.Count(); }
    const COrrowinEntry* FindEntry(uint32_t entryId) const;

    // Message 136 once per definition; false (nothing sent) when asked before.
    bool RequestRecipes(uint32_t itemId, const void* itemDef);
    // Message 114 when the four items complete the entry.
    bool Combine(const COrrowinEntry* entry, const uint32_t* itemIds, const void* const* itemDefs, uint32_t count);

    // ---- The server's messages: the failed check, null when applied ----
    // 412: the list the message names replaces the last one.
    const char* SetIngredientList(const uint32_t* itemIds, uint32_t count);
    struct Ingredient {
        uint8_t type;
        uint8_t count;
        uint32_t value;
    };
    // 413: *entry is the entry that changed.
    const char* UpdateEntry(uint32_t entryId, uint8_t match, const Ingredient* ingredients, uint32_t count,
                            const COrrowinEntry** entry);

private:
    TArray<const void*> m_requested{64};
    TArray<const void*> m_ingredients{64};
    TArray<COrrowinEntry*> m_entries{64};
    COrrowinTable m_table;
};

}  // namespace CharClient
