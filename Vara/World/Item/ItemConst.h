#pragma once
// The item system's rules that follow from an item definition alone:
// binding, trade, stacking, upgrade fit, transmutation, restrictions, the
// power, defence and value formulas that scale with level and rarity, the
// rarity colours and the coin text. Free functions without state.
//
// The rules read a definition through ItemConstDef, the fields they need;
// ItemConstReadDef fills it from an item record. Table indexes that come
// from a definition or the server (types, rarities, levels) are checked:
// one past a table is logged and gives 0 (or false).

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharCreation.h"

namespace ConstItem {

// A stat record: its counted {attribute u32, multiplier float} entries and
// its counted bonus effects (each the text id of its description).
constexpr uint32_t STAT_ATTRIBUTES = 36;      // slot
constexpr uint32_t STAT_ATTRIBUTE_COUNT = 40; // u32
constexpr uint32_t STAT_BONUSES = 44;         // slot: u32 text ids
constexpr uint32_t STAT_BONUS_COUNT = 48;     // u32
constexpr uint32_t STAT_RECORD_BYTES = 52;
constexpr uint32_t STAT_ENTRY_ATTRIBUTE = 0;
constexpr uint32_t STAT_ENTRY_MULTIPLIER = 4;
constexpr uint32_t STAT_ENTRY_BYTES = 8;

constexpr uint32_t ITEM_TYPE_ARMOR = 0;
constexpr uint32_t ITEM_TYPE_BACK = 1;
constexpr uint32_t ITEM_TYPE_BAG = 2;
constexpr uint32_t ITEM_TYPE_CONSUMABLE = 3;
constexpr uint32_t ITEM_TYPE_CONTAINER = 4;
constexpr uint32_t ITEM_TYPE_GATHERING = 6;
constexpr uint32_t ITEM_TYPE_GIZMO = 7;
constexpr uint32_t ITEM_TYPE_MINI_PET = 11;
constexpr uint32_t ITEM_TYPE_TOOL = 13;
constexpr uint32_t ITEM_TYPE_TRAIT_GUIDE = 14;
constexpr uint32_t ITEM_TYPE_TRINKET = 15;
constexpr uint32_t ITEM_TYPE_TROPHY = 16;
constexpr uint32_t ITEM_TYPE_UPGRADE_COMPONENT = 17;
constexpr uint32_t ITEM_TYPE_WEAPON = 18;
constexpr uint32_t ITEM_TYPES = 19;

constexpr uint32_t ITEM_RARITIES = 8;
constexpr uint32_t ITEM_ARMOR_TYPES = 8;
constexpr uint32_t ITEM_ARMOR_WEIGHT_CLASSES = 4;
constexpr uint32_t ITEM_WEAPON_TYPES = 24;
constexpr uint32_t ITEM_TRINKET_TYPES = 3;
constexpr uint32_t COLOR_SLOTS = 4;
constexpr uint32_t MAX_STACK_QUANTITY = 250;
constexpr uint32_t INFUSION_SLOTS_MAX = 4;

// Definition flags.
constexpr uint32_t ITEM_FLAG_ACCOUNT_BOUND_ON_ACQUIRE = 0x1;
constexpr uint32_t ITEM_FLAG_UPGRADE_CATEGORIES = 0xFE;  // bits 1 to 7
constexpr uint32_t ITEM_FLAG_NO_WEAPON_PICKUP = 0x400;
constexpr uint32_t ITEM_FLAG_NO_VENDOR_VALUE = 0x4000;
constexpr uint32_t ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK = 0x8000;
constexpr uint32_t ITEM_FLAG_SOUL_BOUND_ON_ACQUIRE = 0x10000;
constexpr uint32_t ITEM_FLAG_SOUL_BOUND_ON_USE = 0x20000;
constexpr uint32_t ITEM_FLAG_ACCOUNT_BOUND_ON_USE = 0x400000;

constexpr uint32_t BINDING_NONE = 0;
constexpr uint32_t BINDING_ACCOUNT = 1;
constexpr uint32_t BINDING_SOUL = 2;

constexpr uint32_t TRANSMUTABILITY_GOOD = 0;
constexpr uint32_t TRANSMUTABILITY_WRONG_ITEM_TYPE = 4;
constexpr uint32_t TRANSMUTABILITY_OTHER_TYPE = 16;
constexpr uint32_t TRANSMUTABILITY_OTHER_WEIGHT = 32;
constexpr uint32_t TRANSMUTABILITY_MISSING = 47420;

// The longest text a record's text field is read to (a path or an
// internal name).
constexpr uint32_t RECORD_TEXT_MAX_CHARS = 260;

// A dye preset (the project's layout): after the common header, its
// counted entries, each the four colour slots' dye colour records (slots, 0
// for a slot the preset leaves unset).
constexpr uint32_t PRESET_ENTRIES = 36;      // slot
constexpr uint32_t PRESET_ENTRY_COUNT = 40;  // u32
constexpr uint32_t PRESET_ENTRY_COLORS = 4;
constexpr uint32_t PRESET_ENTRY_BYTES = 16;

// The default underlayers: the composite pieces a character wears where no
// armour covers it (the upper one on the chest, the lower one on the legs),
// and the four dye colour records, by guid, they are coloured in. Every
// race and sex wears the same pieces; the generated content holds their
// composite data and the colour records.
constexpr const char* UNDERLAYER_UPPER_PIECE = "underupper";
constexpr const char* UNDERLAYER_LOWER_PIECE = "underlower";
constexpr const char* UNDERLAYER_COLOR_GUIDS[COLOR_SLOTS] = {
    "6F3A1C52-90B4-4E1D-A7C2-1B8E5D40F3A1", "6F3A1C52-90B4-4E1D-A7C2-1B8E5D40F3A2",
    "6F3A1C52-90B4-4E1D-A7C2-1B8E5D40F3A3", "6F3A1C52-90B4-4E1D-A7C2-1B8E5D40F3A4"};
// The composite types the underlayers fill: the chest's and the legs'.
constexpr uint32_t UNDERLAYER_UPPER_TYPE = 9;
constexpr uint32_t UNDERLAYER_LOWER_TYPE = 12;

}  // namespace ConstItem

// A race and sex's default underlayers: their pieces and their four
// colour records (null where the content has no colour of the guid).
struct ItemConstUnderlayers {
    Token64 upper, lower;
    const void* colors[ConstItem::COLOR_SLOTS] = {};
};
// False (logged) for a race outside 0-4 or a sex outside 0-1; a guid the
// content has no dye colour for leaves that channel null with a data-check
// line.
bool ItemConstGetDefaultUnderlayers(uint32_t race, uint32_t sex, ItemConstUnderlayers* out);

// The fields of an item definition (or of a skin, laid out alike) that
// the rules read; kind fields apply to the kinds named beside them.
struct ItemConstDef {
    uint32_t itemType = 0;
    uint32_t flags = 0;
    uint32_t rarity = 0;
    uint32_t itemLevel = 0;
    uint32_t requiredLevel = 0;
    uint32_t valueScaling = 0;     // 0: the fixed vendor value
    uint32_t fixedValue = 0;
    uint32_t restriction = 0;      // non-zero: not tradable
    uint32_t restrictionMask = 0;  // profession, race and sex bits
    // Armour, back items and trinkets, weapons.
    uint32_t armorType = 0;
    uint32_t weightClass = 0;
    uint32_t trinketType = 0;
    uint32_t weaponType = 0;
    uint32_t powerScaleType = 0;
    uint32_t fixedMinPower = 0;
    uint32_t fixedMaxPower = 0;
    uint32_t defenseScaleType = 0;
    uint32_t fixedDefense = 0;
    uint32_t infusionSlotCount = 0;
    uint32_t infusionSlotFlags[ConstItem::INFUSION_SLOTS_MAX] = {};
    // Gathering tools, tools, containers, gizmos and salvage kits.
    uint32_t kindFlags = 0;
    uint32_t maxUses = 0;
    uint32_t kindSubType = 0;
    // Upgrade components.
    uint32_t appliesToMask = 0;
    uint32_t infusionSlotMask = 0;
    // Armour and armour skins: the preview word (0: nothing to preview).
    uint32_t previewWord = 0;
    // Consumables: the type, an unlock's type, and the first entry of a list
    // consumable's record list (0: empty).
    uint32_t consumableType = 0;
    uint32_t unlockType = 0;
    uint32_t listFirst = 0;
    // Appearance-change consumables (kind 0): the mode of their
    // appearance-change record (0 full, 1 limited, 2 and 3 random, 4 name
    // change); UINT32_MAX without one.
    uint32_t appearanceChangeMode = UINT32_MAX;
    // Unlock consumables: the record they unlock, null for none.
    const void* unlocked = nullptr;
    // Containers: the contained item definitions, as the content holds them:
    // the container's list of record slots (ItemConstGetContent reads one).
    const void* contents = nullptr;
    uint32_t contentCount = 0;
    // Containers: their type (2: it opens in a window) and, for one that
    // opens in a window, the window's key item record (null: none), keys per
    // opening and the chest's pictures (file ids; 0 when the record is absent).
    uint32_t containerType = 0;
    const void* containerKey = nullptr;
    uint32_t containerKeyCount = 0;
    uint32_t containerBaseImage = 0;
    uint32_t containerLidImage = 0;
    // Bags: the inventory slots they open.
    uint32_t bagSlots = 0;
    // Upgrade components (and infusions): their stat record in the content,
    // null for none.
    const void* statDef = nullptr;
    // Armour, back items, trinkets, weapons (and gathering tools for the
    // stats): the default and selectable stat records, the two default
    // upgrades and the default skin; records in the content, null for none.
    const void* defaultStats = nullptr;
    const void* selectableStats = nullptr;
    const void* defaultUpgrades[2] = {};
    // Armour, back items, gathering tools and weapons: the default skin's
    // record (content type 49; a gathering tool's appearance record), null
    // for none, and its icon file name where the caller knows one (item
    // records carry no icon field).
    const void* defaultSkin = nullptr;
    const char16_t* defaultSkinIcon = nullptr;
    // The definition's own icon file name, null for none.
    const char16_t* iconFile = nullptr;
};

inline bool ItemConstIsWeapon(const ItemConstDef& def) { return def.itemType == ConstItem::ITEM_TYPE_WEAPON; }

// The fields the content's item record holds (ContentSchema ITEM_* and the
// kind data of its type: armour, back items, trinkets and weapons with
// their equipment block, gathering tools, tools, consumables, containers,
// gizmos and upgrade components); false for a record that is not an item.
// Records the definition names stay records: read them in turn.
bool ItemConstReadDef(const void* itemRecord, ItemConstDef* def);
// The text a record's text slot names, when it ends within the content and
// RECORD_TEXT_MAX_CHARS; null otherwise or for an empty slot.
const char16_t* ItemConstRecordText(const void* record, uint32_t offset);
// One of a container's contained item definitions; null past the count.
const void* ItemConstGetContent(const ItemConstDef& def, uint32_t index);

// A record an item or reward reaches: its content type, data id and the
// record itself (16 bytes, as the reward window's list keeps them).
struct ItemConstRecordRef {
    uint32_t contentType;
    uint32_t dataId;
    const void* record;
};
static_assert(sizeof(ItemConstRecordRef) == 16);
// Appends the record and what it reaches to out, each once: an item
// definition of type 0, 1, 11 or 18 its default skin, a consumable its
// record list or what it unlocks, a container its contents (walked in
// turn). Records already in out are not walked again.
void ItemConstCollectReferencedRecords(const void* record, TArray<ItemConstRecordRef>* out);

// ---- Binding and trade ----
uint32_t ItemConstGetAcquireBinding(const ItemConstDef& def);
uint32_t ItemConstGetUseBinding(const ItemConstDef& def);
uint32_t ItemConstGetBindingText(uint32_t binding);
bool ItemConstIsDefTradable(const ItemConstDef& def);
bool ItemConstGetUses(const ItemConstDef& def, uint32_t* uses);
bool ItemConstIsStackable(const ItemConstDef& def);
bool ItemConstHasStats(const ItemConstDef& def);
uint32_t ItemConstGetUpgradeSlotCount(const ItemConstDef& def);
bool ItemConstIsTwoHandedWeapon(uint32_t weaponType);
bool ItemConstIsSalvageItem(const ItemConstDef& def);
// A weapon of kind 17 or 18.
bool ItemConstIsWeaponType17Or18(const ItemConstDef& def);
bool ItemConstIsTraitGuide(const ItemConstDef& def);
// A consumable of type 9 whose record list is not empty.
bool ItemConstIsListConsumable(const ItemConstDef& def);

// ---- Upgrades ----
// slotIndex -1: any slot.
bool ItemConstCanApplyUpgrade(const ItemConstDef& def, const ItemConstDef& upgrade, int slotIndex);
bool ItemConstUpgradeFitsItemType(uint32_t itemType, const ItemConstDef& upgrade);
uint32_t ItemConstCountInfusionSlots(const ItemConstDef& def, uint32_t mask);
// The infusion slots of armour, back items, trinkets and weapons; a slot's
// flags, 0 past the count.
uint32_t ItemConstGetInfusionSlotCount(const ItemConstDef& def);
uint32_t ItemConstGetInfusionSlotFlags(const ItemConstDef& def, uint32_t index);
// The kind's default and selectable stat records; null for kinds without.
const void* ItemConstGetDefaultStats(const ItemConstDef& def);
const void* ItemConstGetSelectableStats(const ItemConstDef& def);
// One of the two default upgrades (which 0 or 1), and the first one or, for
// none, the second.
const void* ItemConstGetDefaultUpgrade(const ItemConstDef& def, uint32_t which);
const void* ItemConstGetDefaultUpgradeOrOther(const ItemConstDef& def);
uint32_t ItemConstGetTransmutability(const ItemConstDef* skin, const ItemConstDef* item);

// ---- Skins and icons ----
// The default skin of armour, back items, gathering tools and weapons; null
// for none and for no definition.
const void* ItemConstGetDefaultSkin(const ItemConstDef* def);
// Armour, back items and weapons show their default skin's icon when it has
// one; everything else its own.
const char16_t* ItemConstGetIconFile(const ItemConstDef& def);
// Whether a collection lists the record: its flags have bit 0 and neither
// bit 2 nor bit 6; false (logged for skins and mini pets) for none.
bool ItemConstIsSkinListed(const ItemConstDef* skin);
bool ItemConstIsMiniPetListed(const ItemConstDef* miniPet);
bool ItemConstIsFinisherListed(const ItemConstDef* finisher);
bool ItemConstIsGliderSkinListed(const ItemConstDef* glider);
bool ItemConstIsMailCarrierListed(const ItemConstDef* mailCarrier);

// ---- Previews ----
// Whether the wardrobe can show the item on the character: armour with a
// preview word, list consumables and dye and outfit unlocks, containers
// holding something that can be shown, back items, mini pets and weapons
// but the two kinds without a model (22, 23).
bool ItemConstCanPreview(const ItemConstDef& def);
// The same for a skin; false (logged) for none.
bool ItemConstCanPreviewSkin(const ItemConstDef* skin);

// ---- Restrictions ----
bool ItemConstCanProfessionUse(const ItemConstDef& def, uint32_t profession);
bool ItemConstCanRaceUse(uint32_t mask, uint32_t race);
bool ItemConstCanSexUse(uint32_t mask, uint32_t sex);

// ---- Power, defence, rarity ----
struct ItemConstRange {
    int32_t min;
    int32_t max;
};
// 0 for rarities 0 and 1, rarity - 1 for 2 to 4, 4 from 5 up.
uint32_t ItemConstGetRarityLevelBonus(uint32_t rarity);
// The attribute budget of a level: the attribute layout of configuration
// 310, its second table while configuration flag 1 is set (or without a
// configuration context); 0 without a layout or past its levels.
uint32_t ItemConstGetAttributeBudget(uint32_t level);
// The budget of the level raised by the rarity's bonus (capped at the top
// level) × the rarity's multiplier × the item's attribute factor; 0 (with
// a log line) for a rarity past the table.
float ItemConstGetAttributeBase(const ItemConstDef& def, uint32_t rarity, uint32_t level);
// Adds the stat record's attributes at the base to the attribute array:
// each {attribute, multiplier} entry adds round(max(multiplier × base, 1)).
// Attributes past the array are logged and skipped.
void ItemConstAddStatAttributes(const void* statDef, float base, int32_t* attributes, unsigned attributeCount);
// The description text of the stat record's first bonus effect; 0 when it
// carries none (or there is no record).
uint32_t ItemConstGetStatBonusText(const void* statDef);
float ItemConstGetAttributeFactor(const ItemConstDef& def);
// The attributes an item adds: the base at its rarity and item level (at
// the given level for armour and weapons that scale by the selected
// rarity), applied to its stat record, its two upgrades' stat records and
// those of its infusions that are upgrade components. Any of them may be
// null.
void ItemConstGetItemAttributes(const ItemConstDef& def, uint32_t level, const void* statDef,
                                const ItemConstDef* upgrade1, const ItemConstDef* upgrade2,
                                const ItemConstDef* const* infusions, unsigned infusionCount, int32_t* attributes,
                                unsigned attributeCount);
float ItemConstGetWeaponPower(uint32_t weaponType, uint32_t rarity, uint32_t level, bool monster);
ItemConstRange ItemConstGetPowerRange(uint32_t weaponType, uint32_t rarity, uint32_t level, bool monster);
ItemConstRange ItemConstGetRangeFromPower(uint32_t weaponType, float power);
ItemConstRange ItemConstGetWeaponStrength(const ItemConstDef& def, uint32_t characterLevel, uint32_t rarity,
                                          uint32_t itemLevel, bool monster);
uint32_t ItemConstGetArmorDefense(uint32_t armorType, uint32_t weightClass, uint32_t rarity, uint32_t level);
uint32_t ItemConstGetWeaponDefense(uint32_t weaponType, uint32_t rarity, uint32_t level);
uint32_t ItemConstGetDefense(const ItemConstDef& def, uint32_t characterLevel, uint32_t rarity, uint32_t itemLevel);
// The same at the definition's own rarity and item level.
ItemConstRange ItemConstGetDefWeaponStrength(const ItemConstDef& def, uint32_t characterLevel, bool monster);
uint32_t ItemConstGetDefDefense(const ItemConstDef& def, uint32_t characterLevel);
// Armour and weapon defence with the rarity's bonus added to the level
// (capped at the top level) first.
uint32_t ItemConstGetArmorDefenseAt(uint32_t armorType, uint32_t weightClass, uint32_t rarity, uint32_t level);
uint32_t ItemConstGetWeaponDefenseAt(uint32_t weaponType, uint32_t rarity, uint32_t level);
// The highest rarity a character of the level finds (configuration values
// 493, 494, 496 and 498).
uint32_t ItemConstGetRarityCap(uint32_t level);
uint32_t ItemConstAdjustRarity(uint32_t rarity, uint32_t itemLevel, uint32_t characterLevel);

// ---- Value and texts ----
uint32_t ItemConstGetVendorValue(const ItemConstDef& def);
// The coin text: its text id and three number parameters (ones,
// hundreds, ten-thousands).
struct ItemConstCoins {
    uint32_t textId;
    uint32_t ones, hundreds, tenThousands;
};
ItemConstCoins ItemConstEncodeCoins(uint32_t value);
// 0xAARRGGBB and "#RRGGBB" of a rarity, from the first or the second table.
uint32_t ItemConstGetRarityColorByIndex(uint32_t rarity, bool secondTable);
const char16_t* ItemConstGetRarityTextByIndex(uint32_t rarity, bool secondTable);
// The colour of a definition's rarity; its text, where a skin whose flags
// have bit 7 set gives its own rarity instead (skin may be null).
uint32_t ItemConstGetRarityColor(const ItemConstDef& def, bool secondTable);
const char16_t* ItemConstGetRarityColorText(const ItemConstDef& def, const ItemConstDef* skin, bool secondTable);
// The same for an outfit's and a skin's own rarity; rarity 0's (logged)
// for none.
uint32_t ItemConstGetOutfitRarityColor(const ItemConstDef* outfit, bool secondTable);
const char16_t* ItemConstGetOutfitRarityText(const ItemConstDef* outfit, bool secondTable);
uint32_t ItemConstGetSkinRarityColor(const ItemConstDef* skin, bool secondTable);
const char16_t* ItemConstGetSkinRarityText(const ItemConstDef* skin, bool secondTable);

// ---- Small predicates of the interface ----
inline bool ItemConstIsKind3Or10(uint32_t value) { return value == 3 || value == 10; }
inline bool ItemConstIsKindGroupA(uint32_t value) {
    return value == 0 || value == 4 || value == 5 || value == 7 || value == 8 || value == 11;
}
inline bool ItemConstIsKind13To16(uint32_t value) { return value >= 13 && value <= 16; }

// ---- Infusion slots ----
// Slot kinds 1, 2, 4, 8 and 15 have a name; the text of any other kind is
// the plain unknown-slot text.
TextCoded ItemConstGetInfusionSlotText(uint32_t slotKind);
// The colour shifts (material 1) of the preset entry's set slots into out;
// slots it leaves unset keep their value. Returns the mask of slots set; an
// entry past the preset's, or a slot that names no dye colour, sets nothing
// (the latter with a data-check line).
uint32_t ItemConstGetPresetDyes(const void* preset, uint32_t index, CharColorShift out[ConstItem::PRESET_ENTRY_COLORS]);
// The icon of a slot kind, with the caller's flag set or clear: its file id
// and its coded file name (FILE_ID_PATH_CHARS characters).
uint32_t ItemConstGetInfusionSlotIconFileId(uint32_t slotKind, bool flag);
void ItemConstGetInfusionSlotIcon(uint32_t slotKind, bool flag, char16_t* fileName);
