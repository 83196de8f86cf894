// The item rules as case tables: binding, upgrade fit, restrictions,
// transmutation, the power, defence and vendor-value formulas, coins and
// rarity colours, and the rarity adjustment's range over every input.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/World/Config/CfgApi.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace ConstItem;

// Sets type, flags and rarity only; every other field keeps the default that ItemConstDef gives
// it. A case then assigns just the fields its rule reads, so a new default in ItemConstDef reaches
// all the tables below.
ItemConstDef Def(uint32_t type, uint32_t flags = 0, uint32_t rarity = 0) {
    ItemConstDef def;
    def.itemType = type;
    def.flags = flags;
    def.rarity = rarity;
    return def;
}

// Each row gives one definition's binding on acquire and on use. The rows are picked so that an
// earlier rule gives a different answer from a later one, which pins the order of the rules as
// well as the rules themselves.
TEST(ItemConst, BindingFollowsTheFlagsThenTradeThenUsesThenRarity) {
    // Rarity 5 alone would bind to the soul on use, as the masterwork row at rarity 3 does. The
    // expected BINDING_NONE therefore shows that a restriction is looked at before rarity.
    ItemConstDef restricted = Def(ITEM_TYPE_WEAPON, 0, 5);
    restricted.restriction = 1;
    // Rarity 5 again, so that BINDING_NONE can only come from the single use and not from a low
    // rarity.
    ItemConstDef oneUse = Def(ITEM_TYPE_TOOL, 0, 5);
    oneUse.maxUses = 1;
    // Rarity stays 0 here, so the soul binding on use must come from having more than one use.
    ItemConstDef manyUses = Def(ITEM_TYPE_TOOL);
    manyUses.maxUses = 25;
    // With kindFlags 1 the use count no longer decides: maxUses is 1, which gives no binding for
    // the tool above, yet rarity 4 still binds this one to the soul on use.
    ItemConstDef unlimited = Def(ITEM_TYPE_GATHERING, 0, 4);
    unlimited.kindFlags = 1;
    unlimited.maxUses = 1;
    // In the flags, 0x1 and 0x10000 bind on acquire to account and soul, 0x400000 and 0x20000 on
    // use to account and soul. 0x420001 holds three of them: the account on acquire, and the soul
    // on use because that bit is tested before the account one. A consumable ignores its on-use
    // bit and takes the acquire answer for both.
    const struct {
        const char* name;
        ItemConstDef def;
        uint32_t acquire, use;
    } cases[] = {
        {"plain fine weapon", Def(ITEM_TYPE_WEAPON, 0, 2), BINDING_NONE, BINDING_NONE},
        {"plain masterwork weapon", Def(ITEM_TYPE_WEAPON, 0, 3), BINDING_NONE, BINDING_SOUL},
        {"account on acquire", Def(ITEM_TYPE_ARMOR, 0x1), BINDING_ACCOUNT, BINDING_ACCOUNT},
        {"soul on acquire", Def(ITEM_TYPE_ARMOR, 0x10000), BINDING_SOUL, BINDING_SOUL},
        {"both on acquire: account first", Def(ITEM_TYPE_ARMOR, 0x10001), BINDING_ACCOUNT, BINDING_SOUL},
        {"soul on use beats account", Def(ITEM_TYPE_TRINKET, 0x420001), BINDING_ACCOUNT, BINDING_SOUL},
        {"account on use", Def(ITEM_TYPE_BACK, 0x400000, 7), BINDING_NONE, BINDING_ACCOUNT},
        {"restricted", restricted, BINDING_NONE, BINDING_NONE},
        {"one use", oneUse, BINDING_NONE, BINDING_NONE},
        {"many uses", manyUses, BINDING_NONE, BINDING_SOUL},
        {"unlimited gathering tool by rarity", unlimited, BINDING_NONE, BINDING_SOUL},
        {"consumable: acquire rule", Def(ITEM_TYPE_CONSUMABLE, 0x20000, 7), BINDING_NONE, BINDING_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemConstGetAcquireBinding(c.def), c.acquire) << c.name;
        EXPECT_EQ(ItemConstGetUseBinding(c.def), c.use) << c.name;
    }
    // Text ids are compared as plain numbers; an item without a binding has no line to show, which
    // is id 0.
    EXPECT_EQ(ItemConstGetBindingText(BINDING_ACCOUNT), 331420u);
    EXPECT_EQ(ItemConstGetBindingText(BINDING_SOUL), 46390u);
    EXPECT_EQ(ItemConstGetBindingText(BINDING_NONE), 0u);
}

// Runs over every weapon type below ITEM_WEAPON_TYPES, so a type added to the table has to be
// sorted into one hand or two here as well.
TEST(ItemConst, TwoHandedWeaponsTakeTwoUpgradesAndTheLargerAttributeFactor) {
    for (uint32_t type = 0; type < ITEM_WEAPON_TYPES; ++type) {
        ItemConstDef weapon = Def(ITEM_TYPE_WEAPON);
        weapon.weaponType = type;
        // The two-handed types are written out by number instead of being taken from the code
        // under test. Slot count and attribute factor must both agree with this one list: two
        // slots with 0.16, or one slot with 0.08.
        const bool two = type == 1 || type == 2 || type == 3 || type == 6 || type == 9 || type == 10 || type == 12 ||
                         (type >= 18 && type <= 21);
        EXPECT_EQ(ItemConstIsTwoHandedWeapon(type), two) << type;
        EXPECT_EQ(ItemConstGetUpgradeSlotCount(weapon), two ? 2u : 1u) << type;
        EXPECT_FLOAT_EQ(ItemConstGetAttributeFactor(weapon), two ? 0.16f : 0.08f) << type;
    }
    // Outside weapons the slot count goes by item type: a trinket takes one upgrade and a
    // consumable takes none.
    EXPECT_EQ(ItemConstGetUpgradeSlotCount(Def(ITEM_TYPE_TRINKET)), 1u);
    EXPECT_EQ(ItemConstGetUpgradeSlotCount(Def(ITEM_TYPE_CONSUMABLE)), 0u);
}

// One armour and one upgrade are changed step by step, each step altering one condition from a
// known state. The statements depend on those before them, so moving or dropping one changes what
// the later checks mean.
TEST(ItemConst, UpgradesFitByCategoryLevelInfusionSlotAndKind) {
    ItemConstDef upgrade = Def(ITEM_TYPE_UPGRADE_COMPONENT, 0x2);
    upgrade.appliesToMask = 1u << 2;  // medium armour... by weight class 2
    // 0x6 shares the bit 0x2 with the upgrade, and one common category bit is enough for a fit.
    ItemConstDef armor = Def(ITEM_TYPE_ARMOR, 0x6);
    armor.weightClass = 2;
    armor.requiredLevel = 80;
    EXPECT_TRUE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    // The mask so far holds only bit 2, so weight class 3 is refused until bit 0 is added below.
    armor.weightClass = 3;  // heavy takes bit 0
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    upgrade.appliesToMask |= 1;
    EXPECT_TRUE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    // The upgrade's level is compared with the item's: 81 is above the armour's 80 and fails, and
    // the reset to 0 afterwards lets the next refusal come from the flags alone.
    upgrade.requiredLevel = 81;
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    upgrade.requiredLevel = 0;
    upgrade.flags = 0x100;  // no shared category among bits 1 to 7
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    upgrade.flags = 0x2;
    // The flag refuses an upgrade that has no infusion mask, even though category, weight and
    // level all fit. It stays set for the rest of the armour checks, which pass only once the
    // upgrade gets a mask.
    armor.flags |= ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK;
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    // An infusion needs a slot whose flags meet its mask; the slot index
    // given must be such a slot. Slots count until the first empty one.
    upgrade.infusionSlotMask = 0x4;
    armor.infusionSlotCount = 4;
    armor.infusionSlotFlags[0] = 0x1;
    armor.infusionSlotFlags[1] = 0x4;
    armor.infusionSlotFlags[2] = 0;
    armor.infusionSlotFlags[3] = 0x4;
    // Slot 1 matches 0x4 and slot 2 is empty, which ends the count, so the matching slot 3 is not
    // reached and the result is 1, not 2.
    EXPECT_EQ(ItemConstCountInfusionSlots(armor, 0x4), 1u);
    EXPECT_TRUE(ItemConstCanApplyUpgrade(armor, upgrade, -1));
    // An index of -1 accepts any matching slot, while a given index must itself match: slot 1
    // holds 0x4 and passes, slot 0 holds 0x1 and fails, and 7 is past the four slots.
    EXPECT_TRUE(ItemConstCanApplyUpgrade(armor, upgrade, 1));
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, 0));
    EXPECT_FALSE(ItemConstCanApplyUpgrade(armor, upgrade, 7));
    // Weapons by weapon type; a non-component is no upgrade.
    ItemConstDef weapon = Def(ITEM_TYPE_WEAPON, 0x2);
    ItemConstDef sigil = Def(ITEM_TYPE_UPGRADE_COMPONENT, 0x2);
    // Maps a weapon type to the bit of appliesToMask that stands for it. The numbers follow no
    // formula, and -1 marks a type that has no bit and so takes no upgrade of this sort.
    const struct {
        uint32_t weaponType;
        int bit;
    } bits[] = {{0, 19}, {1, 10}, {2, 5}, {13, 8}, {15, 22}, {21, 21}, {9, -1}, {17, -1}, {23, -1}};
    for (const auto& b : bits) {
        weapon.weaponType = b.weaponType;
        // For a mapped type only its own bit is set, so a wrong mapping fails. For an unmapped
        // type every bit is set, so a refusal cannot be blamed on a missing bit.
        sigil.appliesToMask = b.bit >= 0 ? 1u << b.bit : 0xFFFFFFFF;
        EXPECT_EQ(ItemConstCanApplyUpgrade(weapon, sigil, -1), b.bit >= 0) << b.weaponType;
    }
    // The trinket shares category 0x2 with the weapon, so it is its item type that rules it out.
    // The next check asks only about the item type and needs no weapon definition.
    EXPECT_FALSE(ItemConstCanApplyUpgrade(weapon, Def(ITEM_TYPE_TRINKET, 0x2), -1));
    EXPECT_TRUE(ItemConstUpgradeFitsItemType(ITEM_TYPE_WEAPON, sigil));
}

// A single mask carries three separate groups: bits 0 and 1 for sex, bits 2 to 6 for race, and the
// professions above them. A group with none of its bits set lets everyone in that group through.
TEST(ItemConst, RestrictionMasksAllowEveryoneWithoutTheirBits) {
    ItemConstDef def = Def(ITEM_TYPE_ARMOR);
    def.restrictionMask = 0x7F;  // below 128: no profession restriction
    for (uint32_t profession = 1; profession <= 9; ++profession)
        EXPECT_TRUE(ItemConstCanProfessionUse(def, profession));
    // Profession 2 is bit 14. Once one profession bit is set, the others are refused, and so is
    // 10, which lies past the nine tested in the loop.
    def.restrictionMask = 1u << 14;  // profession 2 only
    for (uint32_t profession = 1; profession <= 9; ++profession)
        EXPECT_EQ(ItemConstCanProfessionUse(def, profession), profession == 2) << profession;
    EXPECT_FALSE(ItemConstCanProfessionUse(def, 10));
    for (uint32_t race = 0; race <= 4; ++race) {
        // 0x3 holds only the two sex bits, so no race is held back by it. With bit 4 set, race 2
        // alone passes.
        EXPECT_TRUE(ItemConstCanRaceUse(0x3, race));
        EXPECT_EQ(ItemConstCanRaceUse(1u << 4, race), race == 2) << race;
    }
    // 0x7C fills the race bits and leaves the sex bits clear, so even sex 2 passes. The bits run
    // opposite to the values: 0x2 admits sex 0 and 0x1 admits sex 1. With both set, 2 and 3 are
    // still refused, as they have no bit of their own.
    EXPECT_TRUE(ItemConstCanSexUse(0x7C, 2));
    EXPECT_TRUE(ItemConstCanSexUse(0x2, 0));
    EXPECT_FALSE(ItemConstCanSexUse(0x2, 1));
    EXPECT_TRUE(ItemConstCanSexUse(0x1, 1));
    EXPECT_FALSE(ItemConstCanSexUse(0x3, 2));
    EXPECT_FALSE(ItemConstCanSexUse(0x3, 3));
}

// The skin stays fixed while the item is brought closer to it one field at a time, so each result
// differs from the one before by a single mismatch.
TEST(ItemConst, TransmutationComparesKindsTypesAndWeights) {
    ItemConstDef skin = Def(ITEM_TYPE_ARMOR), item = Def(ITEM_TYPE_ARMOR);
    skin.armorType = 1;
    skin.weightClass = 1;
    item.armorType = 2;
    item.weightClass = 3;
    // The result adds up its mismatches: 48 is 16 for the armour type and 32 for the weight class.
    // Making the types equal leaves 32, and making the weights equal as well leaves the good
    // result.
    EXPECT_EQ(ItemConstGetTransmutability(&skin, &item), 48u);
    item.armorType = 1;
    EXPECT_EQ(ItemConstGetTransmutability(&skin, &item), 32u);
    item.weightClass = 1;
    EXPECT_EQ(ItemConstGetTransmutability(&skin, &item), TRANSMUTABILITY_GOOD);
    EXPECT_EQ(ItemConstGetTransmutability(nullptr, &item), TRANSMUTABILITY_MISSING);
    const ItemConstDef back = Def(ITEM_TYPE_BACK);
    // A difference in item type is reported as such, whatever the armour fields say.
    EXPECT_EQ(ItemConstGetTransmutability(&back, &item), TRANSMUTABILITY_WRONG_ITEM_TYPE);
    ItemConstDef sword = Def(ITEM_TYPE_WEAPON), axe = Def(ITEM_TYPE_WEAPON);
    axe.weaponType = 5;
    EXPECT_EQ(ItemConstGetTransmutability(&sword, &axe), TRANSMUTABILITY_OTHER_TYPE);
    const ItemConstDef gizmo = Def(ITEM_TYPE_GIZMO);
    // Even a definition compared with itself fails when its item type is not one that can be
    // transmuted.
    EXPECT_EQ(ItemConstGetTransmutability(&gizmo, &gizmo), TRANSMUTABILITY_WRONG_ITEM_TYPE);
}

// Power is the level's table value times a factor for the weapon type and one for the rarity.
// Defence follows the same pattern, but first raises the item level by a bonus for rarity, capped
// at 100. The bonus is not part of ItemConstGetWeaponPower, which reads the level it is given.
TEST(ItemConst, PowerAndDefenceScaleByTypeRarityAndTheCappedBonusLevel) {
    const struct {
        uint32_t weaponType, rarity, level;
        float scale, spread, rarityMultiplier;
    } power[] = {
        {0, 0, 1, 1.0f, 0.05f, 0.5f},    {1, 5, 80, 1.1f, 0.06f, 1.0f},   {10, 7, 100, 1.15f, 0.1f, 1.05f},
        {13, 3, 40, 0.9f, 0.03f, 0.85f}, {22, 4, 60, 1.0f, 0.0f, 0.9f},
    };
    for (const auto& p : power) {
        // The ends of the range are rounded up to whole numbers, so a tiny float difference near a
        // whole number could move them by one. Keep the order of these products and sums when
        // editing. With an expected power of 100 and a spread of 0.05 the range is 95 to 105.
        const float expected = static_cast<float>(ConstGetPlayerItemPower(p.level)) * p.scale * p.rarityMultiplier;
        EXPECT_FLOAT_EQ(ItemConstGetWeaponPower(p.weaponType, p.rarity, p.level, false), expected) << p.weaponType;
        const ItemConstRange range = ItemConstGetPowerRange(p.weaponType, p.rarity, p.level, false);
        EXPECT_EQ(range.min, static_cast<int32_t>(std::ceil(expected - expected * p.spread))) << p.weaponType;
        EXPECT_EQ(range.max, static_cast<int32_t>(std::ceil(expected + expected * p.spread))) << p.weaponType;
    }
    // The last argument switches to the monster table. Weapon type 0 and rarity 5 both have a
    // factor of 1, so the plain table value is expected.
    EXPECT_FLOAT_EQ(ItemConstGetWeaponPower(0, 5, 50, true), static_cast<float>(ConstGetMonsterPower(50)));
    // Out of the tables: logged, nothing.
    EXPECT_EQ(ItemConstGetWeaponPower(24, 0, 1, false), 0.0f);
    EXPECT_EQ(ItemConstGetWeaponPower(0, 8, 1, false), 0.0f);

    // Heavy chest (armour type 0, weight 3) by item level with the rarity
    // bonus: exotic (5) at 98 is read at 100.
    ItemConstDef chest = Def(ITEM_TYPE_ARMOR);
    chest.weightClass = 3;
    chest.defenseScaleType = 1;
    // 0.3 is the factor for armour type 0 at weight class 3, and the multiplier is the one for the
    // rarity. The level passed in already includes the bonus.
    const auto heavy = [](uint32_t level, float multiplier) {
        return static_cast<uint32_t>(std::ceil(static_cast<float>(ConstGetPlayerItemDefense(level)) * 0.3f * multiplier));
    };
    EXPECT_EQ(ItemConstGetDefense(chest, 1, 5, 98), heavy(100, 1.0f));
    // Rarity 2 adds one level, so 30 is read at 31, and its multiplier is 0.8.
    EXPECT_EQ(ItemConstGetDefense(chest, 1, 2, 30), heavy(31, 0.8f));
    chest.defenseScaleType = 2;  // by the character's level
    // Scale type 2 reads the table at the character's level 60 and ignores the item level of 1.
    // Rarity 0 adds no levels but still halves the value.
    EXPECT_EQ(ItemConstGetDefense(chest, 60, 0, 1), heavy(60, 0.5f));
    chest.defenseScaleType = 0;
    // Scale type 0 returns this number as it stands, with no factor for level, rarity or weight.
    chest.fixedDefense = 321;
    EXPECT_EQ(ItemConstGetDefense(chest, 60, 0, 1), 321u);
    // An unknown scale type gives 0 and does not fall back to fixedDefense, which still holds 321
    // here.
    chest.defenseScaleType = 3;
    EXPECT_EQ(ItemConstGetDefense(chest, 60, 0, 1), 0u);
    ItemConstDef shield = Def(ITEM_TYPE_WEAPON);
    shield.weaponType = 16;
    shield.defenseScaleType = 1;
    // Rarity 6 raises level 80 to 84 and multiplies by 1.05, on top of the factor 0.05 for weapon
    // type 16. Type 15 has no defence factor, so the same definition then gives 0.
    EXPECT_EQ(ItemConstGetDefense(shield, 1, 6, 80),
              static_cast<uint32_t>(std::ceil(static_cast<float>(ConstGetPlayerItemDefense(84)) * 0.05f * 1.05f)));
    shield.weaponType = 15;
    EXPECT_EQ(ItemConstGetDefense(shield, 1, 6, 80), 0u);
    EXPECT_EQ(ItemConstGetDefense(chest, 0, 0, 1), 0u);    // no level 0 character
    EXPECT_EQ(ItemConstGetDefense(chest, 101, 0, 1), 0u);  // nor past the highest
}

// With valueScaling 1 the value is the coin table's entry for the item level times the row's
// factor, rounded up, so a fraction of a coin counts as a whole one.
TEST(ItemConst, VendorValueScalesTheCoinTableByRarityAndKind) {
    // Factors are written as products to keep their parts visible, as in 10 × 1.5 = 15 for the
    // first row. Weapon type 17 has a factor of 0 and is worth nothing, although its rarity and
    // level are high.
    const struct {
        uint32_t itemType, kindType, rarity, level;
        float factor;
    } cases[] = {
        {ITEM_TYPE_ARMOR, 0, 7, 80, 10.0f * 1.5f},       {ITEM_TYPE_ARMOR, 6, 0, 1, 0.3f * 1.1f},
        {ITEM_TYPE_TRINKET, 1, 3, 50, 2.0f * 2.0f},      {ITEM_TYPE_WEAPON, 17, 5, 80, 0.0f},
        {ITEM_TYPE_WEAPON, 19, 4, 70, 3.0f * 1.5f},      {ITEM_TYPE_CONSUMABLE, 0, 2, 20, 0.5f},
        {5, 0, 1, 10, 0.5f * 0.25f},                     {ITEM_TYPE_BACK, 0, 6, 80, 5.0f},
    };
    for (const auto& c : cases) {
        ItemConstDef def = Def(c.itemType, 0, c.rarity);
        // All three type fields get the same number, so the row holds whichever one its item type
        // reads and the table needs only one column for it.
        def.armorType = def.trinketType = def.weaponType = c.kindType;
        def.itemLevel = c.level;
        def.valueScaling = 1;
        const auto expected =
            static_cast<uint32_t>(std::ceil(static_cast<float>(ConstGetItemCoinValue(c.level)) * c.factor));
        EXPECT_EQ(ItemConstGetVendorValue(def), expected) << c.itemType << " " << c.kindType;
    }
    ItemConstDef fixed = Def(ITEM_TYPE_ARMOR);
    // Without value scaling the fixed value is returned as it is. The flag set below beats it:
    // fixedValue still holds 77, yet the result is 0.
    fixed.fixedValue = 77;
    EXPECT_EQ(ItemConstGetVendorValue(fixed), 77u);
    fixed.flags = ITEM_FLAG_NO_VENDOR_VALUE;
    EXPECT_EQ(ItemConstGetVendorValue(fixed), 0u);
}

// Splits a value into ones, hundreds and ten thousands, and picks a text by which units are not
// zero. There is no larger unit, so 1000101 becomes 100 ten thousands, 1 hundred and 1 one.
TEST(ItemConst, CoinsPickTheirTextByTheUnitsPresent) {
    // Counting ones as 1, hundreds as 2 and ten thousands as 4, the text is 190948 plus the sum:
    // 10100 has 2 + 4 = 6 and gives 190954. A value of 0 has no units and shares the text for ones
    // alone, so that it still shows something.
    const struct {
        uint32_t value, text, ones, hundreds, tenThousands;
    } cases[] = {
        {0, 190949, 0, 0, 0},          {5, 190949, 5, 0, 0},        {500, 190950, 0, 5, 0},
        {505, 190951, 5, 5, 0},        {10000, 190952, 0, 0, 1},    {10005, 190953, 5, 0, 1},
        {10100, 190954, 0, 1, 1},      {1000101, 190955, 1, 1, 100},
    };
    for (const auto& c : cases) {
        const ItemConstCoins coins = ItemConstEncodeCoins(c.value);
        EXPECT_EQ(coins.textId, c.text) << c.value;
        EXPECT_EQ(coins.ones, c.ones) << c.value;
        EXPECT_EQ(coins.hundreds, c.hundreds) << c.value;
        EXPECT_EQ(coins.tenThousands, c.tenThousands) << c.value;
    }
    // The second argument picks between two palettes. Colours are numbers with a full alpha byte
    // on top, while the text form carries only the six digits after it.
    EXPECT_EQ(ItemConstGetRarityColorByIndex(2, false), 0xFF4F9DFEu);
    EXPECT_EQ(ItemConstGetRarityColorByIndex(7, true), 0xFFA973C2u);
    EXPECT_EQ(std::u16string(ItemConstGetRarityTextByIndex(5, false)), u"#FDA500");
    EXPECT_EQ(std::u16string(ItemConstGetRarityTextByIndex(1, true)), u"#A9A9A9");
}

// Covers each way a definition can have a preview, next to a near miss that differs in one field,
// so the table shows which field decides.
TEST(ItemConst, PreviewsNeedSomethingToShow) {
    ItemConstDef shown = Def(ITEM_TYPE_BACK);
    // Takes the definition by value and edits the copy, so a row can be written in place and no
    // change leaks into another row.
    const auto with = [](ItemConstDef def, auto change) {
        change(def);
        return def;
    };
    // A consumable of type 9 needs a filled list; one of type 10 needs unlock type 4 or 6. The
    // unlock type counts only for type 10, hence the row that puts 4 on a type 9 and expects no
    // preview. Weapon types 22 and 23 have nothing to show.
    const struct {
        const char* what;
        ItemConstDef def;
        bool expected;
    } cases[] = {
        {"armour with a preview word", with(Def(ITEM_TYPE_ARMOR), [](auto& d) { d.previewWord = 1; }), true},
        {"armour without", Def(ITEM_TYPE_ARMOR), false},
        {"list consumable", with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 9, d.listFirst = 7; }),
         true},
        {"empty list", with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 9; }), false},
        {"dye unlock", with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 10, d.unlockType = 4; }), true},
        {"outfit unlock", with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 10, d.unlockType = 6; }),
         true},
        {"skin unlock", with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 10, d.unlockType = 7; }),
         false},
        {"unlock type on a list",
         with(Def(ITEM_TYPE_CONSUMABLE), [](auto& d) { d.consumableType = 9, d.unlockType = 4; }), false},
        {"empty container", Def(ITEM_TYPE_CONTAINER), false},
        {"sword", with(Def(ITEM_TYPE_WEAPON), [](auto& d) { d.weaponType = 21; }), true},
        {"weapon kind 22", with(Def(ITEM_TYPE_WEAPON), [](auto& d) { d.weaponType = 22; }), false},
        {"weapon kind 23", with(Def(ITEM_TYPE_WEAPON), [](auto& d) { d.weaponType = 23; }), false},
        {"back item", shown, true},
        {"mini pet", Def(ITEM_TYPE_MINI_PET), true},
        {"trinket", Def(ITEM_TYPE_TRINKET), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemConstCanPreview(c.def), c.expected) << c.what;

    // Skins: armour by its preview word, back skins, weapons with a model.
    const struct {
        // The rule for skins is narrower than the one for items: a mini pet can be previewed as an
        // item but not as a skin.
        ItemConstDef skin;
        bool expected;
    } skins[] = {
        {with(Def(ITEM_TYPE_ARMOR), [](auto& d) { d.previewWord = 2; }), true},
        {Def(ITEM_TYPE_ARMOR), false},
        {Def(ITEM_TYPE_BACK), true},
        {with(Def(ITEM_TYPE_WEAPON), [](auto& d) { d.weaponType = 3; }), true},
        {with(Def(ITEM_TYPE_WEAPON), [](auto& d) { d.weaponType = 22; }), false},
        {Def(ITEM_TYPE_MINI_PET), false},
    };
    for (const auto& c : skins)
        EXPECT_EQ(ItemConstCanPreviewSkin(&c.skin), c.expected) << c.skin.itemType << " " << c.skin.weaponType;
    // The failure counter keeps running, so the check compares it with its value just before the
    // call instead of with a fixed number.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(ItemConstCanPreviewSkin(nullptr));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

// An item's colour comes from its own rarity unless a skin is given that carries flag 0x80, in
// which case the skin's rarity is used.
TEST(ItemConst, RarityColoursFollowTheDefinitionOrASkinThatNamesItsOwn) {
    const ItemConstDef item = Def(ITEM_TYPE_ARMOR, 0, 3);
    // Both skins have rarity 7 and differ only in their flag. With the plain one the item keeps
    // its rarity 3 colour, which shows that a skin's rarity alone does not replace the item's.
    const ItemConstDef ownRarity = Def(ITEM_TYPE_ARMOR, 0x80, 7), plain = Def(ITEM_TYPE_ARMOR, 0x40, 7);
    EXPECT_EQ(ItemConstGetRarityColor(item, false), 0xFF2DC50Eu);
    EXPECT_EQ(ItemConstGetRarityColor(item, true), 0xFF7DB373u);
    const struct {
        const ItemConstDef* skin;
        bool second;
        const char16_t* text;
    } cases[] = {{nullptr, false, u"#2DC50E"}, {&plain, false, u"#2DC50E"}, {&ownRarity, false, u"#A02EF7"},
                 {&ownRarity, true, u"#A973C2"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(ItemConstGetRarityColorText(item, c.skin, c.second)), c.text);
    EXPECT_EQ(ItemConstGetOutfitRarityColor(&ownRarity, false), 0xFFA02EF7u);
    EXPECT_EQ(std::u16string(ItemConstGetOutfitRarityText(&item, true)), u"#7DB373");
    // Asked about directly, a skin gives its own rarity's colour even without flag 0x80; the flag
    // matters only when a skin is laid over an item.
    EXPECT_EQ(ItemConstGetSkinRarityColor(&plain, true), 0xFFA973C2u);
    EXPECT_EQ(std::u16string(ItemConstGetSkinRarityText(&item, false)), u"#2DC50E");
    // No outfit or skin, or a rarity past the table: rarity 0's, logged.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ItemConstGetOutfitRarityColor(nullptr, false), 0xFFA9A9A9u);
    EXPECT_EQ(std::u16string(ItemConstGetSkinRarityText(nullptr, true)), u"#A9A9A9");
    EXPECT_EQ(ItemConstGetRarityColor(Def(ITEM_TYPE_ARMOR, 0, 8), false), 0xFFA9A9A9u);
    // Each of the three calls above logs one failure, so adding or removing a fallback check there
    // changes this number.
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
}

// A slot's kind is matched as a whole and not bit by bit: 1, 2, 4, 8 and 15 are known, and the
// rest share one text and one icon.
TEST(ItemConst, InfusionSlotsNameTheirKindAndPickTheirIconByTheFlag) {
    // Kind 3 would be 1 and 2 together, but it has no entry of its own and falls back like 0 and
    // 16. A nameText of 0 marks those rows. Kind 15 and the fallback use the same icon whether the
    // slot is set or clear.
    const struct {
        uint32_t kind, nameText, iconSet, iconClear;
    } cases[] = {{1, 278876, 0x01055999, 0x0105599A}, {2, 216685, 0x01030BC2, 0x01030BC5},
                 {4, 216671, 0x01030BC3, 0x01030BC6}, {8, 216668, 0x01030BC4, 0x01030BC7},
                 {15, 216686, 0x01030BC1, 0x01030BC1}, {3, 0, 0x01030BC0, 0x01030BC0},
                 {0, 0, 0x01030BC0, 0x01030BC0},       {16, 0, 0x01030BC0, 0x01030BC0}};
    // Copies the words into a string so that they are compared by content, and turns a null
    // pointer into an empty string, since std::u16string cannot be built from null.
    const auto words = [](TextCoded coded) { return std::u16string(coded.words ? coded.words : u""); };
    for (const auto& c : cases) {
        // A known kind puts its name into the frame text 216663 as a parameter, while the fallback
        // is a plain text without parameters.
        const std::u16string expected =
            c.nameText ? words(TextEncodeStrWithParams(216663, {TextParam::Coded(13, TextEncodeStr(c.nameText))}))
                       : words(TextEncodeStr(47252));
        EXPECT_EQ(words(ItemConstGetInfusionSlotText(c.kind)), expected) << c.kind;
        EXPECT_EQ(ItemConstGetInfusionSlotIconFileId(c.kind, true), c.iconSet) << c.kind;
        EXPECT_EQ(ItemConstGetInfusionSlotIconFileId(c.kind, false), c.iconClear) << c.kind;
        // The icon function writes a path into the caller's buffer, which must hold
        // FILE_ID_PATH_CHARS. Turning the path back into an id lets the result be checked against
        // the same column.
        char16_t name[FILE_ID_PATH_CHARS];
        ItemConstGetInfusionSlotIcon(c.kind, false, name);
        EXPECT_EQ(FileConvertPathToId(name, nullptr), c.iconClear) << c.kind;
    }
}

TEST(ItemConst, KindDataReachesOnlyTheKindsThatCarryIt) {
    // Only the addresses of these matter. The definition stores pointers, and the getters must
    // hand back the very one that was stored, so separate variables tell the fields apart.
    const int stats = 0, selectable = 0, upgrade = 0;
    // Skin records: one whose icon the caller knows, one without.
    const int skin = 0, bare = 0;
    // Fills every field whatever the type is. When a getter then returns null or 0, it must have
    // done so because of the item type and not because the field was empty.
    const auto filled = [&](uint32_t type, const void* defaultSkin) {
        ItemConstDef def = Def(type);
        def.defaultStats = &stats;
        def.selectableStats = &selectable;
        // Only the second upgrade is set, so asking for index 0 gives null while the variant that
        // may take the other one has to find it here.
        def.defaultUpgrades[1] = &upgrade;
        def.defaultSkin = defaultSkin;
        // The icon is known for one of the two skins only; with the other, the item's own icon is
        // expected even though a skin is present.
        def.defaultSkinIcon = defaultSkin == &skin ? u"skin" : nullptr;
        def.iconFile = u"own";
        def.infusionSlotCount = 2;
        def.infusionSlotFlags[0] = 4;
        def.infusionSlotFlags[1] = 8;
        return def;
    };
    // The types drop off in steps: upgrades and infusion slots belong to the four equipment types,
    // stats also to gathering tools, and skins to those without trinkets. A gathering tool returns
    // its skin but still shows its own icon.
    const struct {
        uint32_t type;
        const void* skin;
        bool equipment, statsToo, skinned;
        const char16_t* icon;
    } cases[] = {
        {ITEM_TYPE_ARMOR, &skin, true, true, true, u"skin"},   {ITEM_TYPE_BACK, &bare, true, true, true, u"own"},
        {ITEM_TYPE_TRINKET, &skin, true, true, false, u"own"}, {ITEM_TYPE_WEAPON, &skin, true, true, true, u"skin"},
        {ITEM_TYPE_GATHERING, &skin, false, true, true, u"own"}, {ITEM_TYPE_GIZMO, &skin, false, false, false, u"own"},
    };
    for (const auto& c : cases) {
        const ItemConstDef def = filled(c.type, c.skin);
        EXPECT_EQ(ItemConstGetDefaultStats(def), c.statsToo ? &stats : nullptr) << c.type;
        EXPECT_EQ(ItemConstGetSelectableStats(def), c.statsToo ? &selectable : nullptr) << c.type;
        EXPECT_EQ(ItemConstGetDefaultUpgrade(def, 0), nullptr) << c.type;
        EXPECT_EQ(ItemConstGetDefaultUpgradeOrOther(def), c.equipment ? &upgrade : nullptr) << c.type;
        EXPECT_EQ(ItemConstGetInfusionSlotCount(def), c.equipment ? 2u : 0u) << c.type;
        EXPECT_EQ(ItemConstGetInfusionSlotFlags(def, 1), c.equipment ? 8u : 0u) << c.type;
        // Index 2 is past the two slots, and the answer is 0 flags for equipment and other types
        // alike.
        EXPECT_EQ(ItemConstGetInfusionSlotFlags(def, 2), 0u) << c.type;
        EXPECT_EQ(ItemConstGetDefaultSkin(&def), c.skinned ? c.skin : nullptr) << c.type;
        EXPECT_EQ(std::u16string(ItemConstGetIconFile(def)), c.icon) << c.type;
    }
    EXPECT_EQ(ItemConstGetDefaultSkin(nullptr), nullptr);
    const unsigned failures = DataCheckGetFailures();
    // An upgrade index of 2 is past the pair of upgrades: the result is null and, unlike the
    // infusion slot index above, it is logged.
    EXPECT_EQ(ItemConstGetDefaultUpgrade(filled(ITEM_TYPE_ARMOR, nullptr), 2), nullptr);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);

    // Collections list records flagged so and neither hidden nor withdrawn.
    const struct {
        // Bit 0x1 has to be set and 0x4 and 0x40 have to be clear. Bits 0x2 and 0x80 have no say,
        // as the last two rows show.
        uint32_t flags;
        bool listed;
    } listings[] = {{0x1, true}, {0x0, false}, {0x5, false}, {0x41, false}, {0x3, true}, {0x81, true}};
    for (const auto& c : listings) {
        // The item type is left at 0 because the five checks read only the flags, and all five
        // must follow the same rule.
        const ItemConstDef record = Def(0, c.flags);
        EXPECT_EQ(ItemConstIsSkinListed(&record), c.listed) << c.flags;
        EXPECT_EQ(ItemConstIsMiniPetListed(&record), c.listed) << c.flags;
        EXPECT_EQ(ItemConstIsFinisherListed(&record), c.listed) << c.flags;
        EXPECT_EQ(ItemConstIsGliderSkinListed(&record), c.listed) << c.flags;
        EXPECT_EQ(ItemConstIsMailCarrierListed(&record), c.listed) << c.flags;
    }
    EXPECT_FALSE(ItemConstIsSkinListed(nullptr));
    EXPECT_FALSE(ItemConstIsMailCarrierListed(nullptr));

    ItemConstDef weapon = Def(ITEM_TYPE_WEAPON);
    for (uint32_t type = 0; type < ITEM_WEAPON_TYPES; ++type) {
        weapon.weaponType = type;
        EXPECT_EQ(ItemConstIsWeaponType17Or18(weapon), type == 17 || type == 18) << type;
    }
    ItemConstDef armor = Def(ITEM_TYPE_ARMOR);
    // Carries a matching weapon type on a piece of armour, so the check has to look at the item
    // type as well.
    armor.weaponType = 17;
    EXPECT_FALSE(ItemConstIsWeaponType17Or18(armor));
    EXPECT_TRUE(ItemConstIsTraitGuide(Def(ITEM_TYPE_TRAIT_GUIDE)));
    EXPECT_FALSE(ItemConstIsTraitGuide(Def(ITEM_TYPE_TOOL)));
    // Goes past the highest number named, 16, so a group that reaches too far is caught as well as
    // one that misses a value.
    for (uint32_t v = 0; v < 20; ++v) {
        EXPECT_EQ(ItemConstIsKind3Or10(v), v == 3 || v == 10) << v;
        EXPECT_EQ(ItemConstIsKindGroupA(v), v == 0 || v == 4 || v == 5 || v == 7 || v == 8 || v == 11) << v;
        EXPECT_EQ(ItemConstIsKind13To16(v), v >= 13 && v <= 16) << v;
    }
}

// The functions ending in At add the rarity's levels before reading the table, and the plain ones
// read the level as given. Comparing the two shows the bonus: 1 level for rarity 2, 2 for rarity
// 3, 3 for rarity 4 and 4 from rarity 5 up.
TEST(ItemConst, DefenceAtALevelAddsTheRarityBonusAndDefinitionsUseTheirOwnRarityAndLevel) {
    // Rarity 5 adds 4 levels, capped at 100.
    ASSERT_LT(ItemConstGetArmorDefense(0, 3, 5, 40), ItemConstGetArmorDefense(0, 3, 5, 44));
    EXPECT_EQ(ItemConstGetArmorDefenseAt(0, 3, 5, 40), ItemConstGetArmorDefense(0, 3, 5, 44));
    // 99 plus 4 would be 103, past the cap, so level 100 is read.
    EXPECT_EQ(ItemConstGetArmorDefenseAt(0, 3, 7, 99), ItemConstGetArmorDefense(0, 3, 7, 100));
    EXPECT_EQ(ItemConstGetWeaponDefenseAt(16, 3, 40), ItemConstGetWeaponDefense(16, 3, 42));
    ItemConstDef armor = Def(ITEM_TYPE_ARMOR, 0, 4);
    armor.armorType = 1;
    armor.weightClass = 2;
    armor.itemLevel = 30;
    armor.defenseScaleType = 1;
    EXPECT_EQ(ItemConstGetDefDefense(armor, 80), ItemConstGetDefense(armor, 80, 4, 30));
    // Rarity 4 turns item level 30 into 33. The character's level 80 plays no part, because scale
    // type 1 goes by the item.
    EXPECT_EQ(ItemConstGetDefDefense(armor, 80), ItemConstGetArmorDefense(1, 2, 4, 33));
    ItemConstDef weapon = Def(ITEM_TYPE_WEAPON, 0, 2);
    weapon.weaponType = 4;
    weapon.itemLevel = 60;
    weapon.powerScaleType = 1;
    const ItemConstRange own = ItemConstGetDefWeaponStrength(weapon, 10, false);
    // Item level 60 plus one for rarity 2 gives 61. The level 10 passed in is ignored with power
    // scale type 1.
    const ItemConstRange expected = ItemConstGetPowerRange(4, 2, 61, false);
    EXPECT_EQ(own.min, expected.min);
    EXPECT_EQ(own.max, expected.max);
}

// The rarity caps read configuration values 496, 498, 494 and 493 as
// level bounds, here 10, 30, 50 and 70.
class ItemConstRarityTest : public WorldContextTest {
protected:
    // The caps are read from loaded content, so the base class is set up first, then the pack is
    // built, written and loaded, in that order. A failed load ends SetUp with a fatal failure and
    // the test body does not run.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // The first element names std::pair because the list's type is deduced from it; the others
        // can then be bare braces.
        for (const auto& [config, level] : {std::pair{496u, 10}, {498u, 30}, {494u, 50}, {493u, 70}})
            AddConfig(&pack, global, config, ContentValueInitInteger(level));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

// Checks the last level before each bound and the bound itself, which already counts as the higher
// step. The cap goes from 5 straight to 7, so 6 is not a cap at any level.
TEST_F(ItemConstRarityTest, TheRarityCapRisesAtTheConfiguredLevels) {
    const struct {
        uint32_t level, cap;
    } cases[] = {{1, 2}, {9, 2}, {10, 3}, {29, 3}, {30, 4}, {49, 4}, {50, 5}, {69, 5}, {70, 7}, {100, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ItemConstGetRarityCap(c.level), c.cap) << c.level;
    CfgApiSetFlag1(true);
    // An exotic find of a level-60 item for a level-20 character: at or
    // above the item's cap it becomes the character's cap.
    EXPECT_EQ(ItemConstAdjustRarity(5, 60, 20), 3u);
    // Below the item's cap it keeps its distance under the cap (at least 1).
    EXPECT_EQ(ItemConstAdjustRarity(3, 60, 20), 1u);
    EXPECT_EQ(ItemConstAdjustRarity(4, 80, 60), 2u);  // three under 7, three under 5
    // With the flag off the rarity is only cut down to the character's cap: 5 becomes 3 and 2
    // stays 2. With the flag on, rarity 2 would be three under its cap and end at 1.
    CfgApiSetFlag1(false);
    EXPECT_EQ(ItemConstAdjustRarity(5, 60, 20), 3u);
    EXPECT_EQ(ItemConstAdjustRarity(2, 60, 20), 2u);
    // Set back to true, the state this test began its checks with, so that the setting does not
    // carry over into later tests.
    CfgApiSetFlag1(true);
}

// Instead of single cases this checks what must hold for every combination tried: the result is
// not above the character's cap and is a valid rarity index.
TEST_F(ItemConstRarityTest, AdjustedRaritiesStayBetweenOneAndTheCharactersCap) {
    for (bool flag : {true, false}) {
        CfgApiSetFlag1(flag);
        for (uint32_t rarity = 0; rarity < ITEM_RARITIES; ++rarity)
            for (uint32_t itemLevel = 0; itemLevel <= 100; itemLevel += 3)
                for (uint32_t characterLevel = 1; characterLevel <= 100; characterLevel += 7) {
                    const uint32_t adjusted = ItemConstAdjustRarity(rarity, itemLevel, characterLevel);
                    const uint32_t cap = ItemConstGetRarityCap(characterLevel);
                    EXPECT_LE(adjusted, cap);
                    EXPECT_LT(adjusted, ITEM_RARITIES);
                    // The lower bound of 1 holds only with the flag on. With it off, rarity 0
                    // stays 0, and the exact result is the smaller of the rarity and the cap.
                    if (flag)
                        EXPECT_GE(adjusted, 1u);
                    else
                        EXPECT_EQ(adjusted, std::min(rarity, cap));
                }
    }
    CfgApiSetFlag1(true);
}

}  // namespace

// The attribute layout of configuration 310: level n gives 10 n in the
// first table and 20 n in the second; a stat record of three attributes.
class ItemConstAttributeTest : public WorldContextTest {
protected:
    // Builds a chain that the code follows at run time: the configuration points to a layout
    // record, the layout to two value cells, and each cell to an array with one number per level.
    // A stat record with three entries is added beside it.
    void SetUp() override {
        WorldContextTest::SetUp();
        using namespace ContentSchema;
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        pack.SetStandardTypeInfo(203);
        pack.SetStandardTypeInfo(STAT_TYPE);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);
        const uint32_t layout = pack.RecordOffset(
            pack.AddStandardRecord(203, global, nullptr, 0, 0, nullptr, nullptr, ATTRIBUTE_LAYOUT_RECORD_BYTES));
        for (uint32_t t = 0; t < 2; ++t) {
            const uint32_t cell = pack.AddBytes(VALUE_CELL_BYTES);
            // One 32-bit number for each level from 0 to 100, which is 101 in all. The same count
            // is stored in the cell, and that is what makes level 101 out of range.
            const uint32_t values = pack.AddBytes(101 * 4);
            for (uint32_t level = 0; level <= 100; ++level)
                pack.SetU32(values + level * 4, level * 10 * (t + 1));
            // A cell holds its kind, then a pointer to the array, then the number of elements four
            // bytes further on.
            pack.SetU32(cell, VALUE_KIND_INTEGER_ARRAY);
            pack.SetLocalSlot(cell + VALUE_CELL_PAYLOAD, values);
            pack.SetU32(cell + VALUE_CELL_PAYLOAD + 4, 101);
            pack.SetLocalSlot(layout + (t ? ATTRIBUTE_LAYOUT_TABLE_ALT : ATTRIBUTE_LAYOUT_TABLE), cell);
        }
        // The configuration is found by the guid that belongs to row 310, so the record must carry
        // exactly this one.
        const Guid guid = CfgTableRowGuid(310);
        const uint32_t config = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_CONFIGURATION, global,
                                                                         &guid, 0, 0, nullptr, nullptr,
                                                                         CONFIG_RECORD_BYTES));
        // Here the kind field holds the content type of the record pointed to, 203, matching the
        // type the layout was added under.
        pack.SetU32(config + CONFIG_RECORD_VALUE, 203);
        pack.SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, layout);
        const uint32_t stat = pack.RecordOffset(
            pack.AddStandardRecord(STAT_TYPE, global, nullptr, 0, 1, nullptr, nullptr, STAT_RECORD_BYTES));
        const uint32_t entries = pack.AddBytes(3 * STAT_ENTRY_BYTES);
        const std::pair<uint32_t, float> rows[] = {{0, 1.5f}, {2, 0.001f}, {9, 1.0f}};  // 9: past the array
        for (unsigned i = 0; i < 3; ++i) {
            pack.SetU32(entries + i * STAT_ENTRY_BYTES + STAT_ENTRY_ATTRIBUTE, rows[i].first);
            // The pack writer takes 32-bit integers, so the float is stored by its bit pattern and
            // not converted to a whole number.
            pack.SetU32(entries + i * STAT_ENTRY_BYTES + STAT_ENTRY_MULTIPLIER, std::bit_cast<uint32_t>(rows[i].second));
        }
        pack.SetLocalSlot(stat + STAT_ATTRIBUTES, entries);
        pack.SetU32(stat + STAT_ATTRIBUTE_COUNT, 3);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static constexpr uint32_t STAT_TYPE = 29;
};

// The base is the level's budget times the rarity multiplier times the item's attribute factor.
// For rarity 2 at level 30 that is 310 × 0.8 × 0.08 = 19.84.
TEST_F(ItemConstAttributeTest, TheBaseScalesTheLevelsBudgetByRarityAndItemKind) {
    ItemConstDef weapon;
    weapon.itemType = ITEM_TYPE_WEAPON;
    weapon.weaponType = 0;
    const float factor = ItemConstGetAttributeFactor(weapon);
    // The flag chooses the table: level 30 gives 300 from the first and 600 from the second. It is
    // turned off again below because the expected values use the first table's 10 per level.
    CfgApiSetFlag1(false);
    EXPECT_EQ(ItemConstGetAttributeBudget(30), 300u);
    CfgApiSetFlag1(true);
    EXPECT_EQ(ItemConstGetAttributeBudget(30), 600u);
    EXPECT_EQ(ItemConstGetAttributeBudget(101), 0u);  // past the layout's levels
    CfgApiSetFlag1(false);
    // budgetLevel is the level after the rarity bonus. Rarity 7 at 98 would reach 102 and is held
    // at 100, while at 80 it gets its full 4 levels.
    const struct {
        uint32_t rarity, level, budgetLevel;
        float multiplier;
    } cases[] = {{0, 30, 30, 0.5f}, {2, 30, 31, 0.8f}, {4, 50, 53, 0.9f}, {7, 98, 100, 1.05f}, {7, 80, 84, 1.05f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ItemConstGetAttributeBase(weapon, c.rarity, c.level),
                        10.0f * static_cast<float>(c.budgetLevel) * c.multiplier * factor)
            << c.rarity << " " << c.level;
    EXPECT_EQ(ItemConstGetAttributeBase(weapon, 8, 30), 0.0f);  // no such rarity
    ItemConstDef gizmo;
    gizmo.itemType = ITEM_TYPE_GIZMO;
    EXPECT_EQ(ItemConstGetAttributeBase(gizmo, 5, 30), 0.0f);
    CfgApiSetFlag1(true);
}

// Each entry adds its multiplier times the base to the attribute it names. The array starts with a
// 10 to show that values are added to and not replaced.
TEST_F(ItemConstAttributeTest, StatAttributesAddAtLeastOneEach) {
    int32_t attributes[4] = {10, 0, 0, 0};
    const unsigned failures = DataCheckGetFailures();
    ItemConstAddStatAttributes(ContentContext()->FindByDataId(STAT_TYPE, 1), 100.0f, attributes, 4);
    EXPECT_EQ(attributes[0], 160);  // 10 + 1.5 × 100
    EXPECT_EQ(attributes[2], 1);    // 0.1 rounds up to the least of 1
    EXPECT_EQ(attributes[1] + attributes[3], 0);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);  // attribute 9 skipped
    // Without a stat record the array is left alone, so 160 stays.
    ItemConstAddStatAttributes(nullptr, 100.0f, attributes, 4);
    EXPECT_EQ(attributes[0], 160);
}

// Stat record, upgrades and infusions all use the base of the item that carries them, so every
// record counted here adds the same 30 to attribute 0.
TEST_F(ItemConstAttributeTest, AnItemAddsItsStatsUpgradesAndUpgradeInfusionsAtOneBase) {
    CfgApiSetFlag1(false);
    const void* stat = ContentContext()->FindByDataId(STAT_TYPE, 1);
    // A one-handed weapon of rarity 0 at item level 50: base 500 × 0.5 × 0.08 = 20.
    ItemConstDef weapon;
    weapon.itemType = ITEM_TYPE_WEAPON;
    weapon.weaponType = 0;
    weapon.itemLevel = 50;
    ItemConstDef upgrade;
    upgrade.itemType = ITEM_TYPE_UPGRADE_COMPONENT;
    upgrade.statDef = stat;
    // Has the same stat record as the real upgrade and differs only in item type, so counting it
    // by mistake would raise the sum by 30.
    ItemConstDef notAnUpgrade = upgrade;
    notAnUpgrade.itemType = ITEM_TYPE_TROPHY;
    // Holds one upgrade, one item that is none, and one empty place, so of the three only the
    // first may add anything.
    const ItemConstDef* infusions[3] = {&upgrade, &notAnUpgrade, nullptr};
    // Two upgrades and the item's own record make 3 × 30 = 90. In the infusion row the 90 comes
    // from the record, the second upgrade and one infusion. With scale type 4 the level passed in
    // counts and not the item's 50: 200 × 0.5 × 0.08 = 8, and 1.5 × 8 = 12.
    const struct {
        const char* what;
        uint32_t scaleType;
        const void* statDef;
        const ItemConstDef *upgrade1, *upgrade2;
        unsigned infusionCount;
        int32_t first;  // attribute 0 adds round(1.5 × base) per record
    } cases[] = {
        {"stat record alone", 1, stat, nullptr, nullptr, 0, 30},
        {"and two upgrades", 1, stat, &upgrade, &upgrade, 0, 90},
        {"and infusions, one an upgrade", 1, stat, nullptr, &upgrade, 3, 90},
        {"nothing", 1, nullptr, nullptr, nullptr, 0, 0},
        // Scaled by the selected rarity: the given level 20 (base 8).
        {"selected rarity", 4, stat, nullptr, nullptr, 0, 12},
    };
    for (const auto& c : cases) {
        weapon.powerScaleType = c.scaleType;
        // Declared inside the loop because the function adds to what is there; a shared array
        // would carry one row's sum into the next.
        int32_t attributes[4] = {};
        ItemConstGetItemAttributes(weapon, 20, c.statDef, c.upgrade1, c.upgrade2, infusions, c.infusionCount,
                                   attributes, 4);
        EXPECT_EQ(attributes[0], c.first) << c.what;
    }
    // Armour goes by its defence scale type.
    ItemConstDef armor;
    armor.itemType = ITEM_TYPE_ARMOR;
    armor.armorType = 0;
    armor.itemLevel = 50;
    armor.defenseScaleType = 4;
    int32_t attributes[4] = {};
    ItemConstGetItemAttributes(armor, 100, stat, nullptr, nullptr, nullptr, 0, attributes, 4);
    // The level passed in, 100, gives a budget of 1000 and not the 500 of item level 50. 1000 ×
    // 0.5 × 0.09 = 45, and 1.5 × 45 = 67.5 is rounded to 68.
    EXPECT_EQ(attributes[0], static_cast<int32_t>(std::lround(1.5f * 1000.0f * 0.5f * 0.09f)));
    CfgApiSetFlag1(true);
}

// A dye preset of two entries over two dye colours: the first entry sets
// slots 0 and 2 and names a record that is no dye colour in slot 3; the
// second sets nothing.
class ItemConstPresetTest : public WorldContextTest {
protected:
    static constexpr uint32_t PRESET_TYPE = 45;
    // The colours are added before the preset because its entries point to their record offsets.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_DYE_COLOR);
        pack.SetStandardTypeInfo(PRESET_TYPE);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        static constexpr uint8_t BASE[3] = {200, 100, 50};
        static constexpr uint8_t DARK[5] = {64, 128, 0, 128, 100};
        static constexpr uint8_t BRIGHT[5] = {192, 140, 10, 150, 128};
        const uint32_t dark = pack.RecordOffset(pack.AddDyeColor(global, &m_dark, u"Colors.Dark", BASE, DARK, 1));
        const uint32_t bright = pack.RecordOffset(pack.AddDyeColor(global, &m_bright, u"Colors.Bright", BASE, BRIGHT, 1));
        const uint32_t preset = pack.RecordOffset(pack.AddStandardRecord(
            PRESET_TYPE, global, nullptr, 0, 1, nullptr, nullptr, ConstItem::PRESET_ENTRY_COUNT + 4));
        const uint32_t entries = pack.AddBytes(2 * ConstItem::PRESET_ENTRY_BYTES);
        // Each slot of an entry is a four-byte pointer, so offsets 0, 8 and 12 are slots 0, 2 and
        // 3. Slot 1 is left unset on purpose. Slot 3 points at the preset itself, which is a valid
        // record of the wrong type.
        pack.SetLocalSlot(entries + 0, dark);
        pack.SetLocalSlot(entries + 8, bright);
        pack.SetLocalSlot(entries + 12, preset);
        pack.SetLocalSlot(preset + ConstItem::PRESET_ENTRIES, entries);
        pack.SetU32(preset + ConstItem::PRESET_ENTRY_COUNT, 2);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    // Fixed and distinct guids, so a test can look the two colours up again after loading.
    Guid m_dark = MakeGuid(801);
    Guid m_bright = MakeGuid(802);
};

TEST_F(ItemConstPresetTest, SetSlotsTakeTheirColoursShiftForTheSecondMaterialAndOthersKeepTheirs) {
    const void* preset = ContentContext()->FindByDataId(PRESET_TYPE, 1);
    ASSERT_NE(preset, nullptr);
    // A value that marks a slot as not written. The function has to leave slots without a colour
    // as the caller had them, and default values could hide a stray write.
    const CharColorShift untouched = {9, 9, 9, 9, 9};
    CharColorShift out[4] = {untouched, untouched, untouched, untouched};
    const unsigned failures = DataCheckGetFailures();
    // The result has a bit for each slot that was filled: 0b101 is slots 0 and 2. Slot 3 names a
    // record but earns no bit, only a logged failure.
    EXPECT_EQ(ItemConstGetPresetDyes(preset, 0, out), 0b101u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);  // slot 3 names no dye colour
    auto same = [](const CharColorShift& a, const CharColorShift& b) {
        return a.brightness == b.brightness && a.contrast == b.contrast && a.hue == b.hue &&
               a.saturation == b.saturation && a.lightness == b.lightness;
    };
    EXPECT_TRUE(same(out[0], DyeColorGetMaterialShift(ContentContext()->FindByGuid(m_dark), 1)));
    EXPECT_TRUE(same(out[2], DyeColorGetMaterialShift(ContentContext()->FindByGuid(m_bright), 1)));
    // Were the two shifts equal, the checks above would also pass with the colours swapped.
    EXPECT_FALSE(same(out[0], out[2]));
    EXPECT_TRUE(same(out[1], untouched));
    EXPECT_TRUE(same(out[3], untouched));
    // The second entry sets nothing; a third is past the preset's.
    EXPECT_EQ(ItemConstGetPresetDyes(preset, 1, out), 0u);
    EXPECT_EQ(ItemConstGetPresetDyes(preset, 2, out), 0u);
    EXPECT_TRUE(same(out[1], untouched));
}
