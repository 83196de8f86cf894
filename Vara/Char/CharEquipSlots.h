#pragma once
// Equipment-slot, weapon-set, dye-slot and skill-bar-slot constants: pure
// mappings between slot numbers, sets, groups and pieces.

#include <cstdint>

constexpr uint32_t CHAR_WEAPON_SETS = 11;  // also "no set"
constexpr uint32_t CHAR_DYE_SLOTS = 17;
constexpr uint32_t CHAR_DYE_SLOT_NONE = 19;
constexpr uint32_t GATHERING_TYPES = 3;

bool ConstCharEquipSlotIsOutfitSkin(uint32_t slot);
bool ConstCharEquipSlotIsOffhand(uint32_t slot);
uint32_t ConstCharEquipSlotToGatherType(uint32_t slot);  // GATHERING_TYPES for none
uint32_t ConstCharGatherTypeToEquipSlot(uint32_t gatheringType);
uint32_t ConstCharInventoryGetWeaponSetFromSlot(uint32_t slot);  // CHAR_WEAPON_SETS for none
bool ConstCharInventoryIsWeaponSetAquatic(uint32_t set);
bool ConstCharWeaponSetHasOffhand(uint32_t set);
bool ConstCharWeaponSetIsSecond(uint32_t set);
uint32_t ConstCharWeaponSetSwap(uint32_t set);          // CHAR_WEAPON_SETS without a partner
uint32_t ConstCharWeaponSetMainhandSlot(uint32_t set);  // 60 without one
uint32_t ConstCharWeaponSetOffhandSlot(uint32_t set);   // 60 without one
uint32_t ConstCharEquipSlotPiece(uint32_t slot);        // piece kind 0-6, 7 for none
uint32_t ConstCharEquipSlotGroup(uint32_t slot);        // 0-3, 4 for none
// The armour slot of a group and piece; the aquatic flag 1 picks the aquatic head.
uint32_t ConstCharArmorSlot(uint32_t group, uint32_t piece, uint32_t aquatic);
bool ConstCharEquipSlotIsArmor(uint32_t slot);
bool ConstCharEquipSlotIsHead(uint32_t slot);
bool ConstCharEquipSlotIsWeapon(uint32_t slot);
uint32_t ConstCharDyeSlotToEquipSlot(uint32_t dyeSlot);  // 60 for none
uint32_t ConstCharEquipSlotToDyeSlot(uint32_t slot);     // CHAR_DYE_SLOT_NONE for none
bool ConstCharSkillSlotIsWeapon(uint32_t skillSlot);
