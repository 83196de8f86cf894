// The equip rules over item, skin and outfit records.

#include "Vara/Char/CharEquipRules.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

using namespace ContentSchema;

// Decides which equipment slots an item or skin fits and whether a character may use it, reading
// type, flags and type data out of content records. The checks only add failure bits to the
// caller's mask and never clear it, so one mask can collect several checks and has to start at 0.
// The slot and outfit searches run the same fit checks with a fresh mask for each candidate and
// take the first that stays 0. Usability also asks a replaceable rule set held in one global
// pointer. The totals sum item values through a function the caller supplies.
constexpr uint32_t ITEM_TYPE_ARMOR = 0;
constexpr uint32_t ITEM_TYPE_BACK = 1;
constexpr uint32_t ITEM_TYPE_GATHERING = 6;
constexpr uint32_t ITEM_TYPE_TRINKET = 15;
constexpr uint32_t ITEM_TYPE_WEAPON = 18;
constexpr uint32_t ITEM_FLAG_GROUP_58 = 0x10;
// Overrides below this replace an item's own rarity in the totals; this value or a higher one
// keeps the item's.
constexpr uint32_t RARITY_NONE = 8;
constexpr uint32_t OFFHAND_RESTRICTION = 38;
constexpr uint32_t MAX_OUTFIT_SKINS = 0x1000;

// Answers while no rule set is installed, so users of Rules() need no null test.
class CAllowAll final : public ICharItemRules {
public:
    bool ProfessionAllows(const void*, uint32_t) const override { return true; }
    bool RestrictionAllows(const void*, uint32_t) const override { return true; }
    bool ThirdRestrictionAllows(const void*, uint32_t) const override { return true; }
};
constinit CAllowAll s_allowAll;
constinit const ICharItemRules* s_rules = nullptr;
const ICharItemRules& Rules() { return s_rules ? *s_rules : s_allowAll; }

// An unreadable field gives 0, which a record may also store; a caller that must tell the two
// apart has to check the range itself.
uint32_t EquipWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}
// A word of the record's type data; 0 without the data.
uint32_t TypeDataWord(const void* record, uint32_t slotOffset, uint32_t field) {
    // The word at slotOffset is itself an arena offset, that of the type data, and the range must
    // reach to the end of the wanted field.
    const uint8_t* data = ContentArenaRange(EquipWord(record, slotOffset), field + 4);
    return data ? BytesLoadLe32(data + field) : 0;
}

// Shared by items and skins: dataSlot says where the record keeps its type data offset. Only
// armour differs between them, since an item is also judged by its ARMOR_DATA_NORMAL word.
bool TypeFits(uint32_t type, const void* record, uint32_t dataSlot, uint32_t slot, bool skin) {
    switch (type) {
        case ITEM_TYPE_ARMOR: {
            const uint32_t armor = TypeDataWord(record, dataSlot, ARMOR_DATA_TYPE);
            return skin ? CharEquipSlotFitsArmorSkin(slot, armor)
                        : CharEquipSlotFitsArmorItem(slot, armor, TypeDataWord(record, dataSlot, ARMOR_DATA_NORMAL));
        }
        case ITEM_TYPE_BACK: return CharEquipSlotIsBack(slot);
        case ITEM_TYPE_GATHERING:
            return CharEquipSlotFitsGathering(slot, TypeDataWord(record, dataSlot, GATHERING_DATA_TYPE));
        case ITEM_TYPE_TRINKET: return CharEquipSlotFitsTrinket(slot, TypeDataWord(record, dataSlot, TRINKET_DATA_KIND));
        case ITEM_TYPE_WEAPON:
            return CharEquipSlotFitsWeaponType(slot, TypeDataWord(record, dataSlot, ITEM_DATA_WEAPON_TYPE));
        default: return false;  // no other item type goes into an equipment slot
    }
}

void AddPair(const void* item, uint32_t rarityOverride, CharItemValueProc value, bool flag, int32_t sum[2]) {
    // Zeroed first, so a value function that writes nothing adds nothing.
    int32_t pair[2] = {};
    value(item, rarityOverride < RARITY_NONE ? rarityOverride : EquipWord(item, ITEM_RARITY), flag, pair);
    sum[0] += pair[0];
    sum[1] += pair[1];
}

}  // namespace

// Only the pointer is kept, so the rule set must outlive its use here. Passing null brings the
// allow-all rules back.
void CharSetItemRules(const ICharItemRules* rules) { s_rules = rules; }

// Each row is matched from both sides, so 30 gives 32 and 32 gives 30. The slot must belong to a
// weapon set.
uint32_t CharEquipSlotOtherSetSameHand(uint32_t slot) {
    ASSERTMSG(ConstCharInventoryGetWeaponSetFromSlot(slot) != CHAR_WEAPON_SETS,
              "ConstCharInventoryGetWeaponSetFromSlot(equipSlot) != CHAR_WEAPON_SETS");
    static constexpr uint32_t PAIRS[4][2] = {{29, 31}, {30, 32}, {50, 52}, {51, 53}};
    for (const auto& pair : PAIRS) {
        if (slot == pair[0])
            return pair[1];
        if (slot == pair[1])
            return pair[0];
    }
    return CHAR_EQUIP_SLOTS;
}

// The weapon type is read only after the item type is confirmed, because the layout of the type
// data depends on the item type.
bool CharEquipIsTwoHanded(const void* weapon) {
    ASSERTMSG(weapon, "weapon");
    if (EquipWord(weapon, ITEM_TYPE) != ITEM_TYPE_WEAPON)
        return false;
    const uint32_t type = TypeDataWord(weapon, ITEM_TYPE_DATA, ITEM_DATA_WEAPON_TYPE);
    return type == 1 || type == 2 || type == 3 || type == 6 || type == 9 || type == 10 || type == 12 ||
           (type >= 18 && type <= 21);
}

// Never returns null, so the result can go straight into a %s. The names become part of the
// configuration names composed for story and starter items, so rewording one changes which records
// are found.
const char* ConstCharEquipSlotName(uint32_t slot) {
    static constexpr const char* NAMES[33] = {
        "Aquatic Head",   "Back",           "Chest",           "Feet",           "Hands",
        "Head",           "Legs",           "Shoulders",       nullptr,          nullptr,
        nullptr,          nullptr,          nullptr,           nullptr,          "Clothing Chest",
        "Clothing Feet",  "Clothing Hands", "Clothing Head",   "Clothing Legs",  "Charm Primary",
        "Charm Secondary", "Finger Primary", "Finger Secondary", "Neck",         "Weapon Aquatic 1",
        "Weapon Aquatic 2", nullptr,        nullptr,           nullptr,          "Weapon Primary 1",
        "Weapon Secondary 1", "Weapon Primary 2", "Weapon Secondary 2"};
    return slot < 33 && NAMES[slot] ? NAMES[slot] : "(null)";
}

// The upper ranges repeat lower ones 40 higher, 0-4 as 40-44 and 6-7 as 46-47, with 5 and 45 left
// out of both.
bool ConstCharEquipSlotIsArmorNotHead(uint32_t slot) {
    // The aquatic heads (0, 40) count here; the other heads and clothing do not.
    return slot <= 4 || (slot >= 6 && slot <= 10) || slot == 12 || slot == 13 || (slot >= 40 && slot <= 44) ||
           slot == 46 || slot == 47;
}
bool ConstCharEquipSlotIsInGroup58(uint32_t slot) { return slot >= 40 && slot <= 58; }
bool ConstCharInventoryEquipmentCanBeHidden(uint32_t slot) {
    if (slot == 1)
        return true;
    // Head slots are settled here, before the piece test: they can be hidden unless the slot is 0.
    if (ConstCharEquipSlotIsHead(slot))
        return slot != 0;
    const uint32_t piece = ConstCharEquipSlotPiece(slot);
    return piece == 3 || piece == 6;  // hands, shoulders
}

// Runs every test without stopping early, so the mask names all the reasons for a refusal, not
// just the first.
void ConstCharItemUsable(const void* item, const void* skin, uint32_t level, uint32_t profession,
                         const CharUseRestrictions& restrictions, uint32_t* fail) {
    ASSERTMSG(item, "itemDef");
    const ICharItemRules& rules = Rules();
    if (level < EquipWord(item, ITEM_REQUIRED_LEVEL))
        *fail |= CHAR_EQUIP_FAIL_LEVEL;
    if (!rules.ProfessionAllows(item, profession))
        *fail |= CHAR_EQUIP_FAIL_PROFESSION;
    // The skin replaces the item for this test alone; level, profession, third restriction and
    // weight are still judged on the item.
    if (!rules.RestrictionAllows(skin ? skin : item, restrictions.value1))
        *fail |= CHAR_EQUIP_FAIL_RESTRICTION;
    if (!rules.ThirdRestrictionAllows(item, restrictions.value2))
        *fail |= CHAR_EQUIP_FAIL_RESTRICTION3;
    // Weight is read for armour only, since other item types lay out their type data differently.
    if (EquipWord(item, ITEM_TYPE) == ITEM_TYPE_ARMOR &&
        !CharProfessionCanWearWeight(profession, TypeDataWord(item, ITEM_TYPE_DATA, ARMOR_DATA_WEIGHT)))
        *fail |= CHAR_EQUIP_FAIL_WEIGHT;
}

void ConstCharItemFitsSlot(const void* item, uint32_t slot, uint32_t* fail) {
    ASSERTMSG(item, "itemDef");
    // Both sides must agree: a flagged item fits only slots 40 to 58, and an unflagged item only
    // the slots outside them.
    if (((EquipWord(item, ITEM_FLAGS) & ITEM_FLAG_GROUP_58) != 0) != ConstCharEquipSlotIsInGroup58(slot))
        *fail |= CHAR_EQUIP_FAIL_GROUP;
    if (!TypeFits(EquipWord(item, ITEM_TYPE), item, ITEM_TYPE_DATA, slot, false))
        *fail |= CHAR_EQUIP_FAIL_TYPE;
}

// An item that fits several slots gets the lowest numbered one. Null is accepted and gives 60.
uint32_t ConstCharItemFirstSlot(const void* item) {
    if (!item)
        return CHAR_EQUIP_SLOTS;
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        uint32_t fail = 0;
        ConstCharItemFitsSlot(item, slot, &fail);
        if (!fail)
            return slot;
    }
    return CHAR_EQUIP_SLOTS;
}

bool ConstCharItemIsClothing(const void* item) {
    // Clothing is marked by a 0 in ARMOR_DATA_NORMAL, and TypeDataWord also returns 0 when the
    // data is missing. The separate range test keeps armour without readable data from counting as
    // clothing.
    return item && EquipWord(item, ITEM_TYPE) == ITEM_TYPE_ARMOR &&
           ContentArenaRange(EquipWord(item, ITEM_TYPE_DATA), ARMOR_DATA_NORMAL + 4) &&
           TypeDataWord(item, ITEM_TYPE_DATA, ARMOR_DATA_NORMAL) == 0;
}

// A skin is tested for the first restriction and for armour weight only; level, profession and the
// third restriction apply to items.
void ConstCharSkinUsable(const void* skin, uint32_t profession, const CharUseRestrictions& restrictions,
                         uint32_t* fail) {
    ASSERTMSG(skin, "skinDef");
    if (!Rules().RestrictionAllows(skin, restrictions.value1))
        *fail |= CHAR_EQUIP_FAIL_RESTRICTION;
    if (EquipWord(skin, SKIN_TYPE) == ITEM_TYPE_ARMOR &&
        !CharProfessionCanWearWeight(profession, TypeDataWord(skin, SKIN_TYPE_DATA, ARMOR_DATA_WEIGHT)))
        *fail |= CHAR_EQUIP_FAIL_WEIGHT;
}

// Unlike the item check, this makes no comparison with the slot 40 to 58 group.
void ConstCharSkinFitsSlot(const void* skin, uint32_t slot, uint32_t* fail) {
    ASSERTMSG(skin, "skinDef");
    if (!TypeFits(EquipWord(skin, SKIN_TYPE), skin, SKIN_TYPE_DATA, slot, true))
        *fail |= CHAR_EQUIP_FAIL_TYPE;
}

void ConstCharWeaponProficiency(const void* itemOrSkin, bool skin, uint32_t mainhandMask, uint32_t offhandMask,
                                uint32_t slot, uint32_t* fail) {
    ASSERT(itemOrSkin);
    if (EquipWord(itemOrSkin, skin ? SKIN_TYPE : ITEM_TYPE) != ITEM_TYPE_WEAPON)
        return;
    const uint32_t type = TypeDataWord(itemOrSkin, skin ? SKIN_TYPE_DATA : ITEM_TYPE_DATA, ITEM_DATA_WEAPON_TYPE);
    // Type 5 tests bit 0x20. A type of 32 or more gets no bit, which avoids an undefined shift and
    // fails the test for either hand.
    const uint32_t bit = type < 32 ? 1u << type : 0;
    // A slot that is neither a main hand nor an off hand weapon slot adds no failure.
    if (CharEquipSlotIsMainHandWeapon(slot) && !(mainhandMask & bit))
        *fail |= CHAR_EQUIP_FAIL_MAINHAND;
    else if (CharEquipSlotIsOffHandWeapon(slot) && !(offhandMask & bit))
        *fail |= CHAR_EQUIP_FAIL_OFFHAND;
}

uint32_t ConstCharFirstOutfitSkinSlot(const void* skin) {
    for (uint32_t slot = 2; slot <= 7; ++slot) {
        uint32_t fail = 0;
        ConstCharSkinFitsSlot(skin, slot, &fail);
        if (!fail)
            return slot;
    }
    return CHAR_EQUIP_SLOTS;
}

const void* ConstCharOutfitSkinForSlot(const void* outfit, uint32_t slot) {
    ASSERTMSG(outfit, "outfit");
    ASSERTMSG(ConstCharEquipSlotIsOutfitSkin(slot), "ConstCharEquipSlotIsOutfitSkin(equipSlot)");
    const uint32_t count = EquipWord(outfit, OUTFIT_SKIN_COUNT);
    // Limiting the count also keeps count * 4 from overflowing in the range request below.
    DATA_CHECK(count < MAX_OUTFIT_SKINS, nullptr, "outfit: %u skins", count);
    const uint8_t* skins = ContentArenaRange(EquipWord(outfit, OUTFIT_SKINS), count * 4);
    DATA_CHECK(skins || !count, nullptr, "outfit: %u skins outside the content", count);
    // List order decides when several skins fit the same slot. A damaged entry is passed over and
    // does not end the search.
    for (uint32_t i = 0; i < count; ++i) {
        const void* skin = ContentArenaRange(BytesLoadLe32(skins + i * 4), SKIN_RECORD_BYTES);
        // The outfit lists armour skins only; anything else is damage and skipped.
        if (!DATA_CHECK_OK(skin && EquipWord(skin, SKIN_TYPE) == ITEM_TYPE_ARMOR, "outfit: skin %u is no armour", i))
            continue;
        uint32_t fail = 0;
        ConstCharSkinFitsSlot(skin, slot, &fail);
        if (!fail)
            return skin;
    }
    return nullptr;
}

// Slots outside the weapon sets add their full values, while the active set's weapons add their
// average.
void ConstCharEquipmentTotals(const ICharEquipped& character, uint32_t rarityOverride, CharItemValueProc value,
                              bool flag, int32_t totals[2]) {
    totals[0] = totals[1] = 0;
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        // Weapon slots are left to the second part, so the inactive set contributes nothing.
        if (ConstCharEquipSlotIsWeapon(slot))
            continue;
        if (const void* item = character.GetEquippedItem(slot))
            AddPair(item, rarityOverride, value, flag, totals);
    }
    const uint32_t set = character.GetActiveWeaponSet();
    const uint32_t mainSlot = ConstCharWeaponSetMainhandSlot(set), offSlot = ConstCharWeaponSetOffhandSlot(set);
    // A set without a slot for this hand gives a number outside the slot range, which must not
    // reach GetEquippedItem.
    const void* main = mainSlot < CHAR_EQUIP_SLOTS ? character.GetEquippedItem(mainSlot) : nullptr;
    const void* off = offSlot < CHAR_EQUIP_SLOTS ? character.GetEquippedItem(offSlot) : nullptr;
    // The same record in both hands is counted once, which leaves the average unchanged. Under
    // level restriction 38 the off hand is ignored and the main hand counts in full.
    if (off == main || character.IsLevelRestricted(OFFHAND_RESTRICTION))
        off = nullptr;
    int32_t weapons[2] = {};
    int32_t count = 0;
    for (const void* item : {main, off}) {
        if (item) {
            AddPair(item, rarityOverride, value, flag, weapons);
            ++count;
        }
    }
    // With no weapon there is nothing to divide by. Integer division drops the remainder: values
    // of 10 and 5 add 7, while a lone 10 adds 10.
    if (count) {
        totals[0] += weapons[0] / count;
        totals[1] += weapons[1] / count;
    }
}
