// The item formulas that scale with level and rarity: power, defence,
// attribute factors, rarity caps, vendor value, coins and rarity colours.

#include "Vara/World/Item/ItemConst.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Config/CfgApi.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldContent.h"

using namespace ConstItem;

namespace {

// Power, defence and attribute adjustment share one multiplier per rarity.
constexpr float s_rarityMultiplierLut[ITEM_RARITIES] = {0.5f, 0.65f, 0.8f, 0.85f, 0.9f, 1.0f, 1.05f, 1.05f};

// The two factors ItemConstGetWeaponPower and ItemConstGetRangeFromPower apply for one weapon
// type.
struct WeaponPowerScale {
    // Multiplies the level's power before the rarity multiplier does.
    float scale;
    // The fraction of the finished power that the range extends to either side: 0.05 gives 95% to
    // 105%.
    float spread;
};
// Indexed by weapon type, so the order of the entries is fixed. Types 22 and 23 have no spread,
// which makes their minimum and maximum equal.
constexpr WeaponPowerScale s_weaponPowerScale[ITEM_WEAPON_TYPES] = {
    {1.0f, 0.05f}, {1.1f, 0.06f}, {1.05f, 0.08f}, {1.0f, 0.05f}, {1.0f, 0.1f}, {1.0f, 0.03f},
    {1.1f, 0.05f}, {1.0f, 0.06f}, {1.0f, 0.08f},  {1.1f, 0.1f},  {1.15f, 0.1f}, {1.0f, 0.06f},
    {1.1f, 0.06f}, {0.9f, 0.03f}, {0.9f, 0.08f},  {0.9f, 0.05f}, {0.9f, 0.06f}, {1.0f, 0.05f},
    {1.0f, 0.05f}, {1.0f, 0.05f}, {1.0f, 0.05f},  {1.0f, 0.05f}, {1.0f, 0.0f},  {1.0f, 0.0f}};

// Rows are armour types, columns weight classes. Column 0 is zero throughout, so scaled defence
// for weight class 0 is 0 whatever the level and rarity.
constexpr float s_armorDefenseScale[ITEM_ARMOR_TYPES][ITEM_ARMOR_WEIGHT_CLASSES] = {
    {0, 0.26f, 0.28f, 0.3f}, {0, 0.16f, 0.18f, 0.2f}, {0, 0.11f, 0.13f, 0.15f}, {0, 0.06f, 0.08f, 0.1f},
    {0, 0.06f, 0.08f, 0.1f}, {0, 0.11f, 0.13f, 0.15f}, {0, 0.06f, 0.08f, 0.1f}, {0, 0.06f, 0.08f, 0.1f}};

// The share of the attribute budget an armour type receives. Type 7 has 0, so its base is 0 and
// its stat entries add only their minimum of 1.
constexpr float ARMOR_ATTRIBUTE_FACTOR[ITEM_ARMOR_TYPES] = {0.09f, 0.06f, 0.03f, 0.04f, 0.04f, 0.03f, 0.03f, 0.0f};
constexpr float TRINKET_ATTRIBUTE_FACTOR[ITEM_TRINKET_TYPES] = {0.05f, 0.08f, 0.06f};

// Factors on the coin value of the item's level. They are separate from s_rarityMultiplierLut, so
// a change to the power multipliers leaves prices alone.
constexpr float VALUE_RARITY_FACTOR[ITEM_RARITIES] = {0.3f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 10.0f};
constexpr float VALUE_ARMOR_FACTOR[ITEM_ARMOR_TYPES] = {1.5f, 1.4f, 0.9f, 1.25f, 1.25f, 1.0f, 1.1f, 1.25f};
constexpr float VALUE_TRINKET_FACTOR[ITEM_TRINKET_TYPES] = {1.25f, 2.0f, 1.5f};
// Weapon types 17 and 18 have factor 0: with value scaling on they are worth nothing to a vendor,
// whatever their level and rarity.
constexpr float VALUE_WEAPON_FACTOR[ITEM_WEAPON_TYPES] = {1.0f, 1.5f, 1.5f, 1.5f, 1.0f, 1.0f, 1.5f, 1.0f,
                                                          1.0f, 1.5f, 1.5f, 1.0f, 1.5f, 1.0f, 1.0f, 1.0f,
                                                          1.0f, 0.0f, 0.0f, 1.5f, 1.5f, 1.5f, 1.0f, 1.0f};

// Indexed by which coin parts are non-zero: 4 for ten-thousands, 2 for hundreds, 1 for ones.
// Entries 0 and 1 share a text, so a value of 0 is shown in the ones-only form.
constexpr uint32_t COIN_TEXTS[8] = {190949, 190949, 190950, 190951, 190952, 190953, 190954, 190955};

// One colour in two forms, opaque 0xAARRGGBB and "#RRGGBB". Both must be changed together, since
// callers pick either form for the same rarity.
struct RarityColor {
    uint32_t color;
    const char16_t* text;
};
// The first index is the secondTable flag. Rarity 0 is the same in both tables, which lets the
// fallback for bad input take it from the first table in either case.
constexpr RarityColor RARITY_COLORS[2][ITEM_RARITIES] = {
    {{0xFFA9A9A9, u"#A9A9A9"}, {0xFFFFFFFF, u"#FFFFFF"}, {0xFF4F9DFE, u"#4F9DFE"}, {0xFF2DC50E, u"#2DC50E"},
     {0xFFFFE51F, u"#FFE51F"}, {0xFFFDA500, u"#FDA500"}, {0xFFFB3E8D, u"#FB3E8D"}, {0xFFA02EF7, u"#A02EF7"}},
    {{0xFFA9A9A9, u"#A9A9A9"}, {0xFFA9A9A9, u"#A9A9A9"}, {0xFF87B2E7, u"#87B2E7"}, {0xFF7DB373, u"#7DB373"},
     {0xFFDDD27F, u"#DDD27F"}, {0xFFE6BA68, u"#E6BA68"}, {0xFFFB3E8D, u"#FB3E8D"}, {0xFFA973C2, u"#A973C2"}}};

// A skin whose flags have this bit names the rarity its items show.
constexpr uint32_t SKIN_FLAG_OWN_RARITY = 0x80;

// Power and defence scale types.
constexpr uint32_t SCALE_FIXED = 0;
// Uses the item's own level, so the result stays the same as the character levels up.
constexpr uint32_t SCALE_ITEM_LEVEL = 1;
// Uses the character's level with the rarity as given, without the rarity cap.
constexpr uint32_t SCALE_CHARACTER_LEVEL = 2;
// For weapon power, uses the character's level and also limits the rarity to what that level
// allows.
constexpr uint32_t SCALE_PLAYER_LEVEL_RARITY = 3;
// Weapon power treats this like type 3. In ItemConstGetItemAttributes it also makes armour and
// weapons take the caller's level instead of the item level.
constexpr uint32_t SCALE_PLAYER_LEVEL_RARITY_SELECTED = 4;

// Turns rarity into extra levels before a level table is read: level 10 at rarity 5 reads level
// 14. The cap keeps the bonus from running past the top level.
uint32_t BonusLevel(uint32_t level, uint32_t rarity) {
    return std::min<uint32_t>(level + ItemConstGetRarityLevelBonus(rarity), CHAR_MAX_LEVEL_MAX);
}

// A configured level bound; a negative one is content's fault and reads 0.
uint32_t LevelBound(uint32_t config) {
    // Read as signed so that a negative entry can be caught. Cast straight to unsigned it would
    // become a huge bound, and nearly every level would fall below it. As 0 it merely disables its
    // step, since no unsigned level is below 0.
    const int32_t value = ContentValueGetInteger(*CfgTableGetValue(config, Content::CONTENT_TYPE_INTEGER));
    DATA_CHECK(value >= 0, 0u, "configuration %u: valueInt %d < 0", config, value);
    return static_cast<uint32_t>(value);
}

}  // namespace

// The bonus stops growing at rarity 5, so rarities 5 to 7 read the same level and differ only
// through their multipliers.
uint32_t ItemConstGetRarityLevelBonus(uint32_t rarity) { return rarity < 2 ? 0 : rarity <= 4 ? rarity - 1 : 4; }

// The layout value is signed; zero and negative values both become 0 here, so the cast cannot
// wrap.
uint32_t ItemConstGetAttributeBudget(uint32_t level) {
    const int32_t budget = ConstCharAttributeLayoutValue(level, CfgApiGetFlag1());
    return budget > 0 ? static_cast<uint32_t>(budget) : 0;
}

// Rarity counts twice, once through the raised level and once through the multiplier. Pass the
// plain level: one that already includes the bonus would be raised again.
float ItemConstGetAttributeBase(const ItemConstDef& def, uint32_t rarity, uint32_t level) {
    DATA_CHECK(rarity < ITEM_RARITIES, 0.0f, "rarity < arrsize(s_attributeAdjustmentRarityMultiplierLut): %u", rarity);
    return static_cast<float>(ItemConstGetAttributeBudget(BonusLevel(level, rarity))) * s_rarityMultiplierLut[rarity] *
           ItemConstGetAttributeFactor(def);
}

// Adds to what the array already holds, so the caller must initialise it and can call this once
// per stat record to build up a total.
void ItemConstAddStatAttributes(const void* statDef, float base, int32_t* attributes, unsigned attributeCount) {
    const unsigned count = WldContentListCount(statDef, STAT_ATTRIBUTE_COUNT);
    for (unsigned i = 0; i < count; ++i) {
        const void* entry = CharClient::ProgressContentElement(statDef, STAT_ATTRIBUTES, i, STAT_ENTRY_BYTES);
        // An element that cannot be reached is skipped without ending the loop, so the remaining
        // entries still count.
        if (!entry)
            continue;
        const uint32_t attribute = CharClient::ProgressContentU32(entry, STAT_ENTRY_ATTRIBUTE);
        const uint32_t bits = CharClient::ProgressContentU32(entry, STAT_ENTRY_MULTIPLIER);
        // The multiplier is stored as raw 32-bit float data. Copying the bytes reinterprets them
        // without breaking the aliasing rules; a cast would convert the integer's value instead.
        float multiplier;
        std::memcpy(&multiplier, &bits, sizeof multiplier);
        // The index guards the write into the caller's array. The finite test is needed because
        // rounding a NaN or an infinity to an integer has no usable result.
        if (!DATA_CHECK_OK(attribute < attributeCount && std::isfinite(multiplier),
                           "stat record: attribute %u of %u", attribute, attributeCount))
            continue;
        // At least 1; at most what an attribute can hold.
        const float added = std::min(std::max(multiplier * base, 1.0f), 1.0e9f);
        // With base 100, a multiplier of 0.35 adds 35 and one of 0.001 adds 1 rather than 0. The
        // limit of 1.0e9 keeps each single addend within int32_t.
        attributes[attribute] += static_cast<int32_t>(std::lround(added));
    }
}

uint32_t ItemConstGetStatBonusText(const void* statDef) {
    // The count is checked first because element 0 exists only in a non-empty list.
    if (!statDef || !WldContentListCount(statDef, STAT_BONUS_COUNT))
        return 0;
    const void* first = CharClient::ProgressContentElement(statDef, STAT_BONUSES, 0, 4);
    return first ? CharClient::ProgressContentU32(first, 0) : 0;
}

// Kinds not listed get 0, and so does an armour or trinket type past its table, here without a log
// line. A two-handed weapon gets 0.16, exactly two one-handed weapons' 0.08, so both ways of
// filling the hands share the same budget.
float ItemConstGetAttributeFactor(const ItemConstDef& def) {
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
        return def.armorType < ITEM_ARMOR_TYPES ? ARMOR_ATTRIBUTE_FACTOR[def.armorType] : 0.0f;
    case ITEM_TYPE_BACK:
        return 0.02f;
    case ITEM_TYPE_TRINKET:
        return def.trinketType < ITEM_TRINKET_TYPES ? TRINKET_ATTRIBUTE_FACTOR[def.trinketType] : 0.0f;
    case ITEM_TYPE_WEAPON:
        return ItemConstIsTwoHandedWeapon(def.weaponType) ? 0.16f : 0.08f;
    default:
        return 0.0f;
    }
}

// Takes the level as it stands; the rarity's level bonus must already be in it. With 1000 in the
// level table, weapon type 1 at rarity 4 gives 1000 × 1.1 × 0.9 = 990.
float ItemConstGetWeaponPower(uint32_t weaponType, uint32_t rarity, uint32_t level, bool monster) {
    DATA_CHECK(weaponType < ITEM_WEAPON_TYPES, 0.0f, "item: weaponType %u", weaponType);
    DATA_CHECK(rarity < ITEM_RARITIES, 0.0f, "item: rarity %u", rarity);
    // Bounds the index into the per-level tables, a different limit from CHAR_MAX_LEVEL_MAX.
    DATA_CHECK(level < CONST_TABLE_LEVELS, 0.0f, "item: level %u", level);
    const auto power = static_cast<float>(monster ? ConstGetMonsterPower(level) : ConstGetPlayerItemPower(level));
    return power * s_weaponPowerScale[weaponType].scale * s_rarityMultiplierLut[rarity];
}

ItemConstRange ItemConstGetRangeFromPower(uint32_t weaponType, float power) {
    DATA_CHECK(weaponType < ITEM_WEAPON_TYPES, (ItemConstRange{0, 0}), "item: weaponType %u", weaponType);
    const float spread = power * s_weaponPowerScale[weaponType].spread;
    return {MathCeilToInt(power - spread), MathCeilToInt(power + spread)};
}

ItemConstRange ItemConstGetPowerRange(uint32_t weaponType, uint32_t rarity, uint32_t level, bool monster) {
    return ItemConstGetRangeFromPower(weaponType, ItemConstGetWeaponPower(weaponType, rarity, level, monster));
}

ItemConstRange ItemConstGetWeaponStrength(const ItemConstDef& def, uint32_t characterLevel, uint32_t rarity,
                                          uint32_t itemLevel, bool monster) {
    // Tested before the item kind and the scale type, so character level 0 is logged and gives an
    // empty range even for fixed power or an item that is no weapon.
    DATA_CHECK(characterLevel > 0 && characterLevel <= CHAR_MAX_LEVEL_MAX, (ItemConstRange{0, 0}),
               "item: characterLevel %u", characterLevel);
    if (!ItemConstIsWeapon(def))
        return {0, 0};
    DATA_CHECK(rarity < ITEM_RARITIES, (ItemConstRange{0, 0}), "item: rarity %u", rarity);
    switch (def.powerScaleType) {
    case SCALE_FIXED:
        // Fixed power ignores level, rarity and the monster flag.
        return {static_cast<int32_t>(def.fixedMinPower), static_cast<int32_t>(def.fixedMaxPower)};
    case SCALE_ITEM_LEVEL:
        return ItemConstGetPowerRange(def.weaponType, rarity, BonusLevel(itemLevel, rarity), monster);
    case SCALE_CHARACTER_LEVEL:
        return ItemConstGetPowerRange(def.weaponType, rarity, BonusLevel(characterLevel, rarity), monster);
    case SCALE_PLAYER_LEVEL_RARITY:
    case SCALE_PLAYER_LEVEL_RARITY_SELECTED: {
        // The capped rarity must feed both the level bonus and the multiplier. Rarity 5 under a
        // cap of 3 is computed as rarity 3: two bonus levels instead of four, and 0.85 instead of
        // 1.0.
        const uint32_t capped = std::min(rarity, ItemConstGetRarityCap(characterLevel));
        return ItemConstGetPowerRange(def.weaponType, capped, BonusLevel(characterLevel, capped), monster);
    }
    // An unknown scale type from content is logged and gives no strength, rather than being
    // guessed at.
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "item: power scaleType %u", def.powerScaleType);
        return {0, 0};
    }
}

// Takes the level without adding the rarity bonus. With 1001 in the level table, armour type 0 of
// weight class 3 at rarity 3 gives 1001 × 0.3 × 0.85 = 255.255, rounded up to 256.
uint32_t ItemConstGetArmorDefense(uint32_t armorType, uint32_t weightClass, uint32_t rarity, uint32_t level) {
    DATA_CHECK(armorType < ITEM_ARMOR_TYPES, 0u, "item: armorType %u", armorType);
    DATA_CHECK(weightClass < ITEM_ARMOR_WEIGHT_CLASSES, 0u, "item: weightClass %u", weightClass);
    DATA_CHECK(rarity < ITEM_RARITIES, 0u, "item: rarity %u", rarity);
    DATA_CHECK(level < CONST_TABLE_LEVELS, 0u, "item: level %u", level);
    const auto defense = static_cast<float>(ConstGetPlayerItemDefense(level));
    // Clamped while still signed, because a negative result would turn into a huge unsigned
    // defence.
    return static_cast<uint32_t>(
        std::max(MathCeilToInt(defense * s_armorDefenseScale[armorType][weightClass] * s_rarityMultiplierLut[rarity]), 0));
}

uint32_t ItemConstGetWeaponDefense(uint32_t weaponType, uint32_t rarity, uint32_t level) {
    DATA_CHECK(weaponType < ITEM_WEAPON_TYPES, 0u, "item: weaponType %u", weaponType);
    DATA_CHECK(rarity < ITEM_RARITIES, 0u, "item: rarity %u", rarity);
    DATA_CHECK(level < CONST_TABLE_LEVELS, 0u, "item: level %u", level);
    // Weapon type 16 is the only one with scaled defence; the others multiply by 0 but still have
    // their arguments checked.
    const float scale = weaponType == 16 ? 0.05f : 0.0f;
    const auto defense = static_cast<float>(ConstGetPlayerItemDefense(level));
    return static_cast<uint32_t>(std::max(MathCeilToInt(defense * scale * s_rarityMultiplierLut[rarity]), 0));
}

// Picks the level by scale type, then hands over to the armour or weapon formula. The level passed
// on already includes the rarity bonus, which is why it calls those formulas and not their At
// variants.
uint32_t ItemConstGetDefense(const ItemConstDef& def, uint32_t characterLevel, uint32_t rarity, uint32_t itemLevel) {
    DATA_CHECK(characterLevel > 0 && characterLevel <= CHAR_MAX_LEVEL_MAX, 0u, "item: characterLevel %u",
               characterLevel);
    DATA_CHECK(rarity < ITEM_RARITIES, 0u, "item: rarity %u", rarity);
    if (def.itemType != ITEM_TYPE_ARMOR && !ItemConstIsWeapon(def))
        return 0;
    uint32_t level;
    switch (def.defenseScaleType) {
    case SCALE_FIXED:
        return def.fixedDefense;
    case SCALE_ITEM_LEVEL:
        level = BonusLevel(itemLevel, rarity);
        break;
    case SCALE_PLAYER_LEVEL_RARITY:
        LogPrintfA(LOG_ERROR, "PlayerLevelScaleRarity not implemented for defense");
        return 0;
    // Scale types 2 and 4 and any unlisted value arrive here and use the character's level with
    // the rarity as given.
    default:
        level = BonusLevel(characterLevel, rarity);
        break;
    }
    return ItemConstIsWeapon(def) ? ItemConstGetWeaponDefense(def.weaponType, rarity, level)
                         : ItemConstGetArmorDefense(def.armorType, def.weightClass, rarity, level);
}

ItemConstRange ItemConstGetDefWeaponStrength(const ItemConstDef& def, uint32_t characterLevel, bool monster) {
    return ItemConstGetWeaponStrength(def, characterLevel, def.rarity, def.itemLevel, monster);
}

uint32_t ItemConstGetDefDefense(const ItemConstDef& def, uint32_t characterLevel) {
    return ItemConstGetDefense(def, characterLevel, def.rarity, def.itemLevel);
}

// Adds the bonus itself, so the caller passes the plain level; a level from BonusLevel would be
// raised twice.
uint32_t ItemConstGetArmorDefenseAt(uint32_t armorType, uint32_t weightClass, uint32_t rarity, uint32_t level) {
    return ItemConstGetArmorDefense(armorType, weightClass, rarity, BonusLevel(level, rarity));
}

uint32_t ItemConstGetWeaponDefenseAt(uint32_t weaponType, uint32_t rarity, uint32_t level) {
    return ItemConstGetWeaponDefense(weaponType, rarity, BonusLevel(level, rarity));
}

// The first bound above the level decides, so the bounds have to ascend in the order tested for
// each step to be reachable. They are exclusive: with bounds 10, 20, 30 and 40, level 20 gives 4.
// Rarity 6 is not a possible cap; past the last bound it goes from 5 to 7.
uint32_t ItemConstGetRarityCap(uint32_t level) {
    if (level < LevelBound(496))
        return 2;
    if (level < LevelBound(498))
        return 3;
    if (level < LevelBound(494))
        return 4;
    if (level < LevelBound(493))
        return 5;
    return 7;
}

// With configuration flag 1 clear, this only lowers the rarity to the character's cap and ignores
// the item level. With it set, the rarity is moved from the item level's cap to the character's,
// which can also raise it.
uint32_t ItemConstAdjustRarity(uint32_t rarity, uint32_t itemLevel, uint32_t characterLevel) {
    if (!CfgApiGetFlag1())
        return std::min(rarity, ItemConstGetRarityCap(characterLevel));
    const uint32_t itemCap = ItemConstGetRarityCap(itemLevel);
    const uint32_t characterCap = ItemConstGetRarityCap(characterLevel);
    // An item at or above the cap of its own level lands exactly on the character's cap: rarity 5
    // with item cap 5 and character cap 7 becomes 7.
    if (rarity >= itemCap)
        return characterCap;
    // Below the item's cap the rarity keeps its distance under the cap.
    const int32_t adjusted = static_cast<int32_t>(characterCap + rarity) - static_cast<int32_t>(itemCap);
    // Rarity 3 with item cap 5 and character cap 4 becomes 4 + 3 - 5 = 2. Rarity 1 with caps 5 and
    // 2 would be -2, hence the signed arithmetic and the floor of 1.
    return static_cast<uint32_t>(std::max(adjusted, 1));
}

// The no-value flag wins over everything, then an unscaled item returns its fixed price, so level
// and rarity are checked only where they index tables.
uint32_t ItemConstGetVendorValue(const ItemConstDef& def) {
    if (def.flags & ITEM_FLAG_NO_VENDOR_VALUE)
        return 0;
    if (!def.valueScaling)
        return def.fixedValue;
    DATA_CHECK(def.itemLevel < CONST_TABLE_LEVELS, 0u, "item: level %u", def.itemLevel);
    DATA_CHECK(def.rarity < ITEM_RARITIES, 0u, "item: rarity %u", def.rarity);
    // Kinds not named below keep the full value. A subtype past its table makes the price 0
    // without a log line.
    float kind = 1.0f;
    if (def.itemType == ITEM_TYPE_ARMOR)
        kind = def.armorType < ITEM_ARMOR_TYPES ? VALUE_ARMOR_FACTOR[def.armorType] : 0.0f;
    else if (def.itemType == ITEM_TYPE_TRINKET)
        kind = def.trinketType < ITEM_TRINKET_TYPES ? VALUE_TRINKET_FACTOR[def.trinketType] : 0.0f;
    else if (def.itemType == ITEM_TYPE_WEAPON)
        kind = def.weaponType < ITEM_WEAPON_TYPES ? VALUE_WEAPON_FACTOR[def.weaponType] : 0.0f;
    else if (def.itemType == ITEM_TYPE_CONSUMABLE)
        kind = 0.5f;
    else if (def.itemType == 5)
        kind = 0.25f;
    // Uses the plain item level, without the rarity's level bonus.
    const auto coins = static_cast<float>(ConstGetItemCoinValue(def.itemLevel));
    // Rounds up, so any positive product is worth at least 1. A coin value of 100 for weapon type
    // 1 at rarity 4 gives 100 × 3 × 1.5 = 450.
    return static_cast<uint32_t>(std::max(MathCeilToInt(coins * VALUE_RARITY_FACTOR[def.rarity] * kind), 0));
}

// 12345 splits into 1, 23 and 45. The ten-thousands are not reduced further and hold whatever
// remains.
ItemConstCoins ItemConstEncodeCoins(uint32_t value) {
    ItemConstCoins coins = {};
    coins.ones = value % 100;
    coins.hundreds = value / 100 % 100;
    coins.tenThousands = value / 10000;
    // Lets the text leave out empty parts: 10005 has no hundreds, so the key is 4 + 1 = 5 and the
    // text 190953.
    const uint32_t key = 4 * (coins.tenThousands != 0) + 2 * (coins.hundreds != 0) + (coins.ones != 0);
    coins.textId = COIN_TEXTS[key];
    return coins;
}

uint32_t ItemConstGetRarityColorByIndex(uint32_t rarity, bool secondTable) {
    DATA_CHECK(rarity < ITEM_RARITIES, RARITY_COLORS[0][0].color, "item: rarity %u", rarity);
    return RARITY_COLORS[secondTable][rarity].color;
}

const char16_t* ItemConstGetRarityTextByIndex(uint32_t rarity, bool secondTable) {
    DATA_CHECK(rarity < ITEM_RARITIES, RARITY_COLORS[0][0].text, "item: rarity %u", rarity);
    return RARITY_COLORS[secondTable][rarity].text;
}

uint32_t ItemConstGetRarityColor(const ItemConstDef& def, bool secondTable) {
    return ItemConstGetRarityColorByIndex(def.rarity, secondTable);
}

const char16_t* ItemConstGetRarityColorText(const ItemConstDef& def, const ItemConstDef* skin, bool secondTable) {
    // Only the rarity is taken from the skin; without a skin or without its flag the item's own
    // rarity stands.
    const uint32_t rarity = skin && (skin->flags & SKIN_FLAG_OWN_RARITY) ? skin->rarity : def.rarity;
    return ItemConstGetRarityTextByIndex(rarity, secondTable);
}

uint32_t ItemConstGetOutfitRarityColor(const ItemConstDef* outfit, bool secondTable) {
    DATA_CHECK(outfit, RARITY_COLORS[0][0].color, "outfitDef");
    return ItemConstGetRarityColorByIndex(outfit->rarity, secondTable);
}

const char16_t* ItemConstGetOutfitRarityText(const ItemConstDef* outfit, bool secondTable) {
    DATA_CHECK(outfit, RARITY_COLORS[0][0].text, "outfitDef");
    return ItemConstGetRarityTextByIndex(outfit->rarity, secondTable);
}

uint32_t ItemConstGetSkinRarityColor(const ItemConstDef* skin, bool secondTable) {
    DATA_CHECK(skin, RARITY_COLORS[0][0].color, "skinDef");
    return ItemConstGetRarityColorByIndex(skin->rarity, secondTable);
}

const char16_t* ItemConstGetSkinRarityText(const ItemConstDef* skin, bool secondTable) {
    DATA_CHECK(skin, RARITY_COLORS[0][0].text, "skinDef");
    return ItemConstGetRarityTextByIndex(skin->rarity, secondTable);
}

// Adds into the caller's array like ItemConstAddStatAttributes, so totals over several items can
// be gathered by repeated calls.
void ItemConstGetItemAttributes(const ItemConstDef& def, uint32_t level, const void* statDef,
                                const ItemConstDef* upgrade1, const ItemConstDef* upgrade2,
                                const ItemConstDef* const* infusions, unsigned infusionCount, int32_t* attributes,
                                unsigned attributeCount) {
    const uint32_t scaleType = ItemConstIsWeapon(def) ? def.powerScaleType : def.defenseScaleType;
    // The kind test matters because the scale type is read from defenseScaleType for everything
    // that is no weapon; back items and trinkets stay on their item level whatever that field
    // holds.
    const bool selected = (ItemConstIsWeapon(def) || def.itemType == ITEM_TYPE_ARMOR) &&
                          scaleType == SCALE_PLAYER_LEVEL_RARITY_SELECTED;
    // One base serves the item, its upgrades and its infusions. The rarity and level of an
    // upgrade's own definition play no part.
    const float base = ItemConstGetAttributeBase(def, def.rarity, selected ? level : def.itemLevel);
    if (statDef)
        ItemConstAddStatAttributes(statDef, base, attributes, attributeCount);
    for (const ItemConstDef* upgrade : {upgrade1, upgrade2})
        if (upgrade && upgrade->statDef)
            ItemConstAddStatAttributes(upgrade->statDef, base, attributes, attributeCount);
    // A null array ends the loop at once, whatever the count says. Infusions, unlike the two
    // upgrades, are also checked for their item type.
    for (unsigned i = 0; infusions && i < infusionCount; ++i)
        if (infusions[i] && infusions[i]->itemType == ITEM_TYPE_UPGRADE_COMPONENT && infusions[i]->statDef)
            ItemConstAddStatAttributes(infusions[i]->statDef, base, attributes, attributeCount);
}
