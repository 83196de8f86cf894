#pragma once
// The equip rules: whether an item or skin may go into an equipment slot
// and whether the character may use it (a mask of the failed rules), the
// slots an outfit's skins take, equipment totals, and the slot names.

#include <cstdint>

enum ECharEquipFail : uint32_t {
    CHAR_EQUIP_FAIL_WEIGHT = 0x0001,
    CHAR_EQUIP_FAIL_LEVEL = 0x0010,
    CHAR_EQUIP_FAIL_PROFESSION = 0x0040,
    CHAR_EQUIP_FAIL_MAINHAND = 0x0080,
    CHAR_EQUIP_FAIL_OFFHAND = 0x0100,
    CHAR_EQUIP_FAIL_RESTRICTION = 0x0200,
    CHAR_EQUIP_FAIL_RESTRICTION3 = 0x0400,
    CHAR_EQUIP_FAIL_TYPE = 0x0800,
    CHAR_EQUIP_FAIL_GROUP = 0x2000,
};

// The item tests the item constants answer (profession, restriction byte,
// third restriction, value pair); until installed everything is allowed
// and items are worth nothing.
class ICharItemRules {
public:
    virtual bool ProfessionAllows(const void* item, uint32_t profession) const = 0;
    // itemOrSkin: the skin when one is given, else the item.
    virtual bool RestrictionAllows(const void* itemOrSkin, uint32_t restrictionValue) const = 0;
    virtual bool ThirdRestrictionAllows(const void* item, uint32_t restrictionValue) const = 0;

protected:
    ~ICharItemRules() = default;
};
void CharSetItemRules(const ICharItemRules* rules);

struct CharUseRestrictions {
    uint32_t value1;  // the restriction byte's test
    uint32_t value2;  // the third restriction's test
};

// The same hand's slot of the other weapon set (29-32, 50-53); 60 otherwise.
uint32_t CharEquipSlotOtherSetSameHand(uint32_t slot);
// A weapon (item type 18) of a two-handed weapon type.
bool CharEquipIsTwoHanded(const void* weapon);

// "(null)" for a slot the program does not name.
const char* ConstCharEquipSlotName(uint32_t slot);
bool ConstCharEquipSlotIsArmorNotHead(uint32_t slot);
bool ConstCharEquipSlotIsInGroup58(uint32_t slot);
bool ConstCharInventoryEquipmentCanBeHidden(uint32_t slot);

void ConstCharItemUsable(const void* item, const void* skin, uint32_t level, uint32_t profession,
                         const CharUseRestrictions& restrictions, uint32_t* fail);
void ConstCharItemFitsSlot(const void* item, uint32_t slot, uint32_t* fail);
// The first equipment slot (0 to 59) an item record fits by its type,
// CHAR_EQUIP_SLOTS (60) when none.
uint32_t ConstCharItemFirstSlot(const void* item);
// Whether an item record is armour of the town clothes.
bool ConstCharItemIsClothing(const void* item);
void ConstCharSkinUsable(const void* skin, uint32_t profession, const CharUseRestrictions& restrictions,
                         uint32_t* fail);
void ConstCharSkinFitsSlot(const void* skin, uint32_t slot, uint32_t* fail);
// Weapons only: the weapon type's bit of the hand's mask.
void ConstCharWeaponProficiency(const void* itemOrSkin, bool skin, uint32_t mainhandMask, uint32_t offhandMask,
                                uint32_t slot, uint32_t* fail);
// The first outfit slot (2-7) the armour skin fits; 60 when none.
uint32_t ConstCharFirstOutfitSkinSlot(const void* skin);
// The outfit's first skin that fits the outfit slot, or null.
const void* ConstCharOutfitSkinForSlot(const void* outfit, uint32_t slot);

// The character's equipment as the totals read it.
class ICharEquipped {
public:
    virtual const void* GetEquippedItem(uint32_t slot) const = 0;
    virtual uint32_t GetActiveWeaponSet() const = 0;
    virtual bool IsLevelRestricted(uint32_t restriction) const = 0;

protected:
    ~ICharEquipped() = default;
};
// The pair of values of an item at a rarity (the caller's value function).
using CharItemValueProc = void (*)(const void* item, uint32_t rarity, bool flag, int32_t out[2]);
void ConstCharEquipmentTotals(const ICharEquipped& character, uint32_t rarityOverride, CharItemValueProc value,
                              bool flag, int32_t totals[2]);
