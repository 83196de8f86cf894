/*
 * Turns the numbers that content and the server send for cues, items, weapons, professions and
 * rewards into the tokens the audio scripts know. Interface cue names are computed from the type's
 * number; the other values are read from fixed tables through one bounds-checked lookup. The
 * functions keep no state, and a number out of range gives AU_VALUE_NONE.
 */
#include "Vara/Audio/AuCues.h"

#include <iterator>

namespace Au {

const Token64 AU_EVENT_ITEM_TYPE("itemtype");
const Token64 AU_EVENT_ITEM_CLASS("itemclass");
const Token64 AU_EVENT_ARMOR_CLASS("armorclass");
const Token64 AU_EVENT_WEAPON_CLASS("weaponclass");
const Token64 AU_EVENT_ALERT("alert");
const Token64 AU_EVENT_REWARD("reward");
const Token64 AU_EVENT_PROFESSION("profession");
const Token64 AU_EVENT_TIER("tier");
const Token64 AU_CUE_ALERT("alertcue");
const Token64 AU_VALUE_REWARD_DEFAULT("rewarddefault");

namespace {

// The position is the item type, so reordering changes what the scripts hear: armor must stay at 0
// and weapon at 18, to match AU_ITEM_TYPE_ARMOR and AU_ITEM_TYPE_WEAPON.
constexpr Token64 ITEM_TYPES[AU_ITEM_TYPES] = {
    "armor", "back",    "bag",    "consumable", "container", "crafting", "gathering", "gizmo",   "key",   "minipet",
    "tool",  "trinket", "trophy", "upgrade",    "bundle",    "gift",     "salvage",   "other",   "weapon",
};
// Indexed by item type as well: type 3 is "consumable" above and "potion" here.
constexpr Token64 ITEM_CLASSES[AU_ITEM_CLASSES] = {
    "plate", "cloth", "leather", "potion", "chest", "material", "harvest", "device",
};
constexpr Token64 ARMOR_CLASSES[AU_ARMOR_CLASSES] = {"clothing", "light", "medium", "heavy"};
constexpr Token64 WEAPON_CLASSES[AU_WEAPON_CLASSES] = {
    "axe",    "dagger", "focus",  "greatsword", "hammer", "harpoon", "longbow", "mace",    "pistol",  "rifle",
    "scepter", "shield", "shortbow", "speargun", "staff", "sword",   "torch",   "trident", "warhorn", "spear",
};
constexpr Token64 PROFESSIONS[AU_PROFESSIONS] = {
    "none",      "vanguard", "sentinel", "tracker", "rogue",  "artificer",
    "channeler", "illusion", "reaper",   "herald",  "wanderer",
};
constexpr Token64 REWARD_KINDS[AU_REWARD_KINDS] = {
    "coin", "karma", "item", "skill", "title", "mastery", "level", "achieve",
};

template <size_t N>
Token64 Lookup(const Token64 (&table)[N], uint32_t index) {
    // Types come from content and the server: one beyond the table is
    // answered with "none", never read past it.
    return index < N ? table[index] : AU_VALUE_NONE;
}

}  // namespace

Token64 AuCueName(uint32_t type) {
    if (type >= AU_CUES)
        return AU_VALUE_NONE;
    // Two base-26 letters: type 30 gives 30 / 26 = 1 and 30 % 26 = 4, so "uicuebe". The closing 0
    // ends the string for Token64.
    const char name[8] = {'u', 'i', 'c', 'u', 'e', static_cast<char>('a' + type / 26), static_cast<char>('a' + type % 26), 0};
    return Token64(name);
}

Token64 AuItemTypeValue(uint32_t itemType) { return Lookup(ITEM_TYPES, itemType); }
Token64 AuItemClassValue(uint32_t itemType) { return Lookup(ITEM_CLASSES, itemType); }
Token64 AuArmorClassValue(uint32_t weightClass) { return Lookup(ARMOR_CLASSES, weightClass); }
Token64 AuWeaponClassValue(uint32_t weaponType) { return Lookup(WEAPON_CLASSES, weaponType); }
Token64 AuProfessionValue(uint32_t profession) { return Lookup(PROFESSIONS, profession); }
Token64 AuRewardKindValue(uint32_t kind) { return Lookup(REWARD_KINDS, kind); }

}  // namespace Au
