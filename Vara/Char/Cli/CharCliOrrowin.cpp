// The Orrowin forge: ingredient values, the recipe table and what the
// server disclosed to one player.

#include "Vara/Char/Cli/CharCliOrrowin.h"

#include <algorithm>
#include <cstring>

#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"

namespace OS = CharOrrowinSchema;

namespace CharClient {

namespace {

// Decides which recipes a set of placed items can reach and which one they complete, and merges
// recipe entries as they are disclosed. Item definitions and recipe slots both become
// OrrowinIngredient values, so one comparison serves both. AddRecipe files an entry under its
// filled slots; a search runs through the OrrowinNextVariant keys of the first placed item and has
// OrrowinCountMatches test the whole set against the entries found. COrrowinState owns the entries
// while the table holds bare pointers to them. UpdateEntry fills slots before filing, because the
// slot contents are the keys.
bool HasSubA(uint32_t itemType) {
    return itemType == ORROWIN_ITEM_ARMOR || itemType == ORROWIN_ITEM_CONSUMABLE || itemType == ORROWIN_ITEM_TRINKET ||
           itemType == ORROWIN_ITEM_UPGRADE || itemType == ORROWIN_ITEM_WEAPON;
}

bool HasSubB(uint32_t itemType, int32_t subA) {
    return itemType == ORROWIN_ITEM_ARMOR ||
           (itemType == ORROWIN_ITEM_CONSUMABLE && subA == static_cast<int32_t>(ORROWIN_CONSUMABLE_UNLOCK));
}

// The "any" value of the item type's first sub-type; -2 when it has none.
int32_t AnySubA(uint32_t itemType) {
    switch (itemType) {
    case ORROWIN_ITEM_ARMOR: return ORROWIN_ANY_ARMOR;
    case ORROWIN_ITEM_TRINKET: return ORROWIN_ANY_TRINKET;
    case ORROWIN_ITEM_UPGRADE: return ORROWIN_ANY_UPGRADE;
    case ORROWIN_ITEM_WEAPON: return ORROWIN_ANY_WEAPON;
    default: return -2;
    }
}

uint32_t ItemCategories(const void* itemDef) {
    const uint32_t flags = ProgressContentU32(itemDef, ContentSchema::ITEM_FLAGS);
    const uint32_t mask = (flags & OS::ITEM_FLAG_CATEGORY_0 ? 1u : 0u) | (flags & OS::ITEM_FLAG_CATEGORY_1 ? 2u : 0u);
    // An item with neither flag counts as category 0, so the mask is never zero. With both flags
    // it is 3 and the item fits recipes of either category.
    return mask ? mask : 1u;
}

bool Refused(const void* itemDef) {
    return !itemDef || (ProgressContentU32(itemDef, ContentSchema::ITEM_FLAGS) & OS::ITEM_FLAG_NO_FORGE);
}

bool AcceptsItem(const OrrowinIngredient& ingredient, uint32_t category, const void* itemDef) {
    if (!(ingredient.categories >> category & 1) || !(ItemCategories(itemDef) >> category & 1) || Refused(itemDef))
        return false;
    const uint32_t kind = ingredient.type == ORROWIN_INGREDIENT_ITEM ? 1 : 0;
    return OrrowinCompare(ingredient, OrrowinFromItemDef(itemDef, kind)) == 0;
}

}  // namespace

// Zero means a match, with an "any" sub-type on either side matching each concrete one. That makes
// the result unfit for sorting: armor type 8 equals both type 1 and type 2, which differ from each
// other. Quantity and categories take no part, so callers test categories themselves.
int OrrowinCompare(const OrrowinIngredient& lhs, const OrrowinIngredient& rhs) {
    if (rhs.type == ORROWIN_INGREDIENT_NONE)
        return lhs.type == ORROWIN_INGREDIENT_NONE ? (&lhs == &rhs ? 0 : 1) : 1;
    if (lhs.type == ORROWIN_INGREDIENT_NONE)
        return -1;
    if (rhs.type == ORROWIN_INGREDIENT_ITEM) {
        if (lhs.type != ORROWIN_INGREDIENT_ITEM)
            return -1;
        return lhs.itemDef == rhs.itemDef ? 0 : (lhs.itemDef < rhs.itemDef ? -1 : 1);
    }
    if (lhs.type == ORROWIN_INGREDIENT_ITEM)
        return 1;
    if (lhs.itemType != rhs.itemType)
        return static_cast<int>(lhs.itemType) - static_cast<int>(rhs.itemType);
    const int32_t any = AnySubA(lhs.itemType);
    switch (lhs.itemType) {
    case ORROWIN_ITEM_ARMOR:
        if (lhs.subA != any && rhs.subA != any && lhs.subA != rhs.subA)
            return lhs.subA - rhs.subA;
        if (lhs.subB != ORROWIN_ANY_WEIGHT && rhs.subB != ORROWIN_ANY_WEIGHT && lhs.subB != rhs.subB)
            return lhs.subB - rhs.subB;
        break;
    case ORROWIN_ITEM_CONSUMABLE:
        if (lhs.subA != rhs.subA)
            return lhs.subA - rhs.subA;
        if (lhs.subA == static_cast<int32_t>(ORROWIN_CONSUMABLE_UNLOCK) && lhs.subB != rhs.subB)
            return lhs.subB - rhs.subB;
        break;
    case ORROWIN_ITEM_TRINKET:
    case ORROWIN_ITEM_UPGRADE:
    case ORROWIN_ITEM_WEAPON:
        if (lhs.subA != any && rhs.subA != any && lhs.subA != rhs.subA)
            return lhs.subA - rhs.subA;
        break;
    default:
        break;
    }
    // Rarity has no wildcard: a slot of rarity 3 does not take an item of rarity 4.
    return static_cast<int>(lhs.rarity) - static_cast<int>(rhs.rarity);
}

uint32_t OrrowinHash(const OrrowinIngredient& value) {
    if (value.type == ORROWIN_INGREDIENT_ITEM)
        return THashKey<const void*>::Hash(value.itemDef);
    // The upgrade type stays out of the key: every upgrade of a rarity
    // shares one slot.
    const uint32_t first = HasSubA(value.itemType) && value.itemType != ORROWIN_ITEM_UPGRADE ? static_cast<uint32_t>(value.subA) : 0;
    // An "any" sub-type is hashed as its own number, so armor of type 2 and of type 8 get
    // different keys although OrrowinCompare calls them equal. A lookup has to try each form in
    // turn.
    const uint32_t second = HasSubB(value.itemType, value.subA) ? static_cast<uint32_t>(value.subB) : 0;
    // From the low byte up: item type, rarity, second and first sub-type. Armor (0) of rarity 4,
    // type 8 and weight class 1 packs to 0x08010400 before hashing.
    return HashDword((value.itemType & 0xFF) | (value.rarity & 0xFF) << 8 | (second & 0xFF) << 16 | (first & 0xFF) << 24);
}

OrrowinIngredient OrrowinFromItemDef(const void* itemDef, uint32_t kind) {
    OrrowinIngredient value;
    value.categories = ItemCategories(itemDef);
    if (kind == 1) {
        value.type = ORROWIN_INGREDIENT_ITEM;
        value.itemDef = itemDef;
        return value;
    }
    value.type = ORROWIN_INGREDIENT_ATTRIBUTES;
    value.itemType = ProgressContentU32(itemDef, ContentSchema::ITEM_TYPE);
    value.rarity = ProgressContentU32(itemDef, ContentSchema::ITEM_RARITY);
    const void* data = ProgressContentSlot(itemDef, ContentSchema::ITEM_TYPE_DATA, OS::ITEM_DATA_SUB_B + 4);
    if (HasSubA(value.itemType))
        value.subA = static_cast<int32_t>(ProgressContentU32(data, OS::ITEM_DATA_SUB_A));
    if (HasSubB(value.itemType, value.subA))
        value.subB = static_cast<int32_t>(ProgressContentU32(data, OS::ITEM_DATA_SUB_B));
    return value;
}

// The caller starts the index at 0 and calls until false. Index 0 gives the attributes, 1 the
// definition itself, and from 2 on come the "any" forms: three for armor, one for trinkets,
// upgrades and weapons, none for other types.
bool OrrowinNextVariant(uint32_t* index, const void* itemDef, OrrowinIngredient* out) {
    if (Refused(itemDef))
        return false;
    const uint32_t i = (*index)++;
    if (i < 2) {
        *out = OrrowinFromItemDef(itemDef, i);
        return true;
    }
    OrrowinIngredient value = OrrowinFromItemDef(itemDef, 0);
    switch (value.itemType) {
    case ORROWIN_ITEM_ARMOR:
        // Filed under "any type in any class", "its type in any class" and
        // "any type in its class": the recipes of each reach the piece.
        if (i - 2 >= 3)
            return false;
        // Armor of type 2 and weight class 1 yields (8, 4), (2, 4) and (8, 1) for i = 2, 3 and 4;
        // the concrete (2, 1) came at i = 0.
        if (i - 2 != 1)
            value.subA = ORROWIN_ANY_ARMOR;
        if (i - 2 != 2)
            value.subB = ORROWIN_ANY_WEIGHT;
        break;
    case ORROWIN_ITEM_TRINKET:
    case ORROWIN_ITEM_UPGRADE:
    case ORROWIN_ITEM_WEAPON:
        if (i != 2)
            return false;
        value.subA = AnySubA(value.itemType);
        break;
    default:
        return false;
    }
    *out = value;
    return true;
}

uint32_t OrrowinCountMatches(const COrrowinEntry& entry, const void* const* itemDefs, uint32_t count) {
    bool taken[ORROWIN_INGREDIENTS_REQUIRED] = {};
    uint32_t matched = 0;
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t s = 0; s < ORROWIN_INGREDIENTS_REQUIRED; ++s) {
            if (taken[s] || entry.slots[s].type == ORROWIN_INGREDIENT_NONE ||
                !AcceptsItem(entry.slots[s], entry.Category(), itemDefs[i]))
                continue;
            taken[s] = true;
            ++matched;
            break;
        }
    }
    return matched;
}

// An entry with a slot still undisclosed cannot match: the empty slot accepts nothing, so the
// count stays at 3 or less.
bool OrrowinRecipeMatches(const COrrowinEntry& entry, const void* const* itemDefs, uint32_t count) {
    return count == ORROWIN_INGREDIENTS_REQUIRED && OrrowinCountMatches(entry, itemDefs, count) == count;
}

// UpdateEntry keeps rarities below 8, so an attribute slot adds at most 7 * 2 = 14 and a slot
// naming a particular item, at 16, outweighs it.
float OrrowinScore(const COrrowinEntry& entry) {
    float score = 1.0f;
    for (const OrrowinIngredient& slot : entry.slots) {
        if (slot.type == ORROWIN_INGREDIENT_ITEM) {
            score += 16.0f;
        } else if (slot.type == ORROWIN_INGREDIENT_ATTRIBUTES) {
            // Types without a wildcard, consumables among them, keep this full factor. Armor gets
            // 1.0 when both sub-types are "any", 1.5 when one is fixed and 2.0 when both are.
            float factor = 2.0f;
            if (slot.itemType == ORROWIN_ITEM_ARMOR)
                factor = (slot.subA == ORROWIN_ANY_ARMOR ? 1.0f : 1.5f) + (slot.subB != ORROWIN_ANY_WEIGHT ? 0.5f : 0.0f);
            else if (AnySubA(slot.itemType) != -2)
                factor = slot.subA == AnySubA(slot.itemType) ? 1.0f : 2.0f;
            score += static_cast<float>(slot.rarity) * factor;
        }
    }
    return score;
}

// ---- The table ----

void COrrowinTable::AddRecipe(const COrrowinEntry* entry) {
    for (const OrrowinIngredient& ingredient : entry->slots) {
        if (ingredient.type == ORROWIN_INGREDIENT_NONE)
            continue;
        OrrowinIngredient key = ingredient;
        // Traits::Equal wants one of the two low bits set but does not compare them, so recipes of
        // both categories can share a list; AcceptsItem separates them later.
        key.categories = 1u << entry->Category();
        TArray<const COrrowinEntry*>& list = m_slots.At(m_slots.FindOrAdd(key)).entries;
        const COrrowinEntry* const* at = std::lower_bound(list.begin(), list.end(), entry);
        // Hit when two slots have the same key or when UpdateEntry files the entry again; the list
        // is kept in address order so that this search works.
        if (at != list.end() && *at == entry)
            continue;
        list.InsertAt(static_cast<unsigned>(at - list.begin())) = entry;
    }
}

// The search starts from the first item alone, since a recipe that takes all the items must have a
// slot for that one. An entry filed under several forms of the item can be visited more than once,
// so visitors must bear repeats. A visitor returning false ends the whole search, not just the
// current list.
template <class F>
void COrrowinTable::ForEachCandidate(const void* firstDef, F visit) const {
    uint32_t index = 0;
    OrrowinIngredient variant;
    while (OrrowinNextVariant(&index, firstDef, &variant)) {
        variant.categories = 3;  // either category may hold it
        const Slot* slot = m_slots.Lookup(variant);
        if (!slot)
            continue;
        for (const COrrowinEntry* entry : slot->entries) {
            if (!visit(entry))
                return;
        }
    }
}

// Serves sets still being laid out: with two items placed, an entry qualifies when two of its
// slots take them, even if the others are undisclosed. More than four items fail, as an entry has
// only four slots.
bool COrrowinTable::CanLeadToRecipe(const void* const* itemDefs, uint32_t count) const {
    if (!itemDefs || !count)
        return false;
    bool found = false;
    ForEachCandidate(itemDefs[0], [&](const COrrowinEntry* entry) {
        found = OrrowinCountMatches(*entry, itemDefs, count) == count;
        return !found;
    });
    return found;
}

const COrrowinEntry* COrrowinTable::FindBestRecipe(const void* const* itemDefs, uint32_t count) const {
    if (!itemDefs || count != ORROWIN_INGREDIENTS_REQUIRED || !itemDefs[0])
        return nullptr;
    const COrrowinEntry* best = nullptr;
    float bestScore = 0.0f;
    ForEachCandidate(itemDefs[0], [&](const COrrowinEntry* entry) {
        if (OrrowinRecipeMatches(*entry, itemDefs, count)) {
            const float score = OrrowinScore(*entry);
            if (!best || score > bestScore)
                best = entry, bestScore = score;
        }
        return true;
    });
    return best;
}

// ---- One player's forge ----

COrrowinState::~COrrowinState() {
    // The table goes first so that it never holds pointers to deleted entries.
    m_table.Clear();
    for (COrrowinEntry* entry : m_entries)
        MemDelete(entry);
}

bool COrrowinState::HasRecipeFor(const void* const* itemDefs, uint32_t count) const {
    return m_table.CanLeadToRecipe(itemDefs, count);
}

const COrrowinEntry* COrrowinState::FindRecipe(const void* const* itemDefs, uint32_t count) const {
    return m_table.FindBestRecipe(itemDefs, count);
}

// Relies on the address order in which SetIngredientList leaves the list.
bool COrrowinState::IsIngredient(const void* itemDef) const {
    return std::binary_search(m_ingredients.begin(), m_ingredients.end(), itemDef);
}

// UpdateEntry keeps m_entries ordered by id. Entries are allocated singly, so a pointer returned
// here stays good while the array grows, until this object is destroyed.
const COrrowinEntry* COrrowinState::FindEntry(uint32_t entryId) const {
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entryId,
                                     [](const COrrowinEntry* e, uint32_t id) { return e->id < id; });
    return at != m_entries.end() && (*at)->id == entryId ? *at : nullptr;
}

bool COrrowinState::RequestRecipes(uint32_t itemId, const void* itemDef) {
    if (!itemDef)
        return CharRequestRefuse(136, "itemDef");
    const void* const* at = std::lower_bound(m_requested.begin(), m_requested.end(), itemDef);
    // Requests are remembered by definition, not by item id: a second item of the same definition
    // sends nothing.
    if (at != m_requested.end() && *at == itemDef)
        return false;
    m_requested.InsertAt(static_cast<unsigned>(at - m_requested.begin())) = itemDef;
    CharRequestSend(CharMsgCli136{136, itemId});
    return true;
}

// The two arrays must run in parallel: the match is made on itemDefs alone, while itemIds are what
// is sent.
bool COrrowinState::Combine(const COrrowinEntry* entry, const uint32_t* itemIds, const void* const* itemDefs,
                            uint32_t count) {
    if (!entry || !itemIds || !itemDefs || count != ORROWIN_INGREDIENTS_REQUIRED)
        return CharRequestRefuse(114, "four ingredients of an entry");
    if (!OrrowinRecipeMatches(*entry, itemDefs, count))
        return false;
    return CharRequestRewardIngredients(entry->id, itemIds, count);
}

// All ids are resolved into a local array first, so one unknown item leaves the previous list
// untouched.
const char* COrrowinState::SetIngredientList(const uint32_t* itemIds, uint32_t count) {
    if (count > ORROWIN_INGREDIENT_LIST_MAX)
        return "ingredient count within its bound";
    const void* defs[ORROWIN_INGREDIENT_LIST_MAX];
    for (uint32_t i = 0; i < count; ++i) {
        defs[i] = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, itemIds[i]);
        if (!defs[i])
            return "itemDef";
    }
    m_ingredients.Assign(defs, count);
    std::sort(m_ingredients.begin(), m_ingredients.end());
    return nullptr;
}

// Decodes and validates into `fresh`, compares types with an existing entry, then creates or
// fills. Each failure returns before that last stage, leaving entries, table and *changed as they
// were.
const char* COrrowinState::UpdateEntry(uint32_t entryId, uint8_t match, const Ingredient* ingredients, uint32_t count,
                                       const COrrowinEntry** changed) {
    if (count != ORROWIN_INGREDIENTS_REQUIRED)
        return "message.ingredientCount == ORROWIN_INGREDIENTS_REQUIRED";
    // Every ingredient is checked before the entry changes.
    OrrowinIngredient fresh[ORROWIN_INGREDIENTS_REQUIRED];
    for (uint32_t s = 0; s < count; ++s) {
        const Ingredient& in = ingredients[s];
        OrrowinIngredient& value = fresh[s];
        value.quantity = in.count;
        value.type = in.type;
        if (in.type == ORROWIN_INGREDIENT_ITEM) {
            value.itemDef = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, in.value);
            if (!value.itemDef)
                return "item != NULL";
        } else if (in.type == ORROWIN_INGREDIENT_ATTRIBUTES) {
            // The value packs item type, rarity and two sub-types from the low byte up: 0x01080400
            // is armor (0), rarity 4, any type (8), weight class 1.
            value.itemType = in.value & 0xFF;
            value.rarity = in.value >> 8 & 0xFF;
            const int32_t a = static_cast<int32_t>(in.value >> 16 & 0xFF), b = static_cast<int32_t>(in.value >> 24);
            if (value.itemType >= ORROWIN_ITEM_TYPES)
                return "itemType < Content::ITEM_TYPES";
            if (value.rarity >= ORROWIN_RARITIES)
                return "itemRarity < Content::ITEM_RARITIES";
            switch (value.itemType) {
            case ORROWIN_ITEM_ARMOR:
                if (a > ORROWIN_ANY_ARMOR || b > ORROWIN_ANY_WEIGHT)
                    return "armor type and weight class within their counts";
                value.subA = a, value.subB = b;
                break;
            case ORROWIN_ITEM_CONSUMABLE:
                if (a >= static_cast<int32_t>(ORROWIN_CONSUMABLE_TYPES) ||
                    (a == static_cast<int32_t>(ORROWIN_CONSUMABLE_UNLOCK) && b >= static_cast<int32_t>(ORROWIN_UNLOCK_TYPES)))
                    return "type < Content::ITEM_CONSUMABLE_TYPES";
                value.subA = a;
                value.subB = a == static_cast<int32_t>(ORROWIN_CONSUMABLE_UNLOCK) ? b : 0;
                break;
            case ORROWIN_ITEM_TRINKET:
            case ORROWIN_ITEM_UPGRADE:
            case ORROWIN_ITEM_WEAPON:
                if (a > AnySubA(value.itemType))
                    return "type within its count";
                value.subA = a;
                break;
            default:
                break;
            }
        } else if (in.type != ORROWIN_INGREDIENT_NONE) {
            return "No valid case for switch variable 'type'";
        }
    }
    // When the id is new, `at` is also the place to insert it, so m_entries must not change before
    // the insertion.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entryId,
                                     [](const COrrowinEntry* e, uint32_t id) { return e->id < id; });
    COrrowinEntry* entry = at != m_entries.end() && (*at)->id == entryId ? *at : nullptr;
    // A filled slot keeps its ingredient; one of another type is a fault.
    for (uint32_t s = 0; entry && s < count; ++s) {
        const uint32_t type = entry->slots[s].type;
        if (fresh[s].type != ORROWIN_INGREDIENT_NONE && type != ORROWIN_INGREDIENT_NONE && type != fresh[s].type)
            return "type == Content::ORROWIN_INGREDIENT_TYPES";
    }
    if (!entry) {
        entry = MemNew<COrrowinEntry>(MemCategoryGetCharClient());
        entry->id = entryId;
        // The category is fixed at creation; the match byte of later messages for this id is not
        // applied.
        entry->match = match;
        m_entries.InsertAt(static_cast<unsigned>(at - m_entries.begin())) = entry;
    }
    for (uint32_t s = 0; s < count; ++s) {
        // Only empty slots are filled. A disclosed slot is already a key in the table, and
        // changing it would leave the entry filed under the old one.
        if (fresh[s].type != ORROWIN_INGREDIENT_NONE && entry->slots[s].type == ORROWIN_INGREDIENT_NONE) {
            entry->slots[s] = fresh[s];
            // Decoding leaves the categories at 0, and AcceptsItem would turn away any item
            // without this bit.
            entry->slots[s].categories = 1u << entry->Category();
        }
    }
    m_table.AddRecipe(entry);
    *changed = entry;
    return nullptr;
}

}  // namespace CharClient
