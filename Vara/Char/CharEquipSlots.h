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

// Slot sets that single callers test.
bool ConstCharEquipSlotIsMainArmorPiece(uint32_t slot);    // 1-7: the main group without the aquatic head
bool ConstCharEquipSlotIsClothing(uint32_t slot);          // 14-18
bool ConstCharEquipSlotIsGatheringTool(uint32_t slot);     // 34-36
bool ConstCharEquipSlotIsAquaticHead(uint32_t slot);       // 0 or 40
bool ConstCharEquipSlotIsGroup3OrSet3(uint32_t slot);      // 8-13 (group 3), 27 and 28 (weapon set 3)
// Every slot but the back (1), slots 24-36 and the land weapon sets 9 and 10 (50-53).
bool ConstCharEquipSlotIsOutsideWeaponsAndBack(uint32_t slot);
// Skill-bar slot sets: the ten bar slots, parts of the weapon slots 5-9 and
// the slots beyond the bar.
bool ConstCharSkillSlotIsBar(uint32_t skillSlot);            // 0-9
bool ConstCharSkillSlotIsWeaponFirstFour(uint32_t skillSlot);  // 5-8
bool ConstCharSkillSlotIsWeaponFirstThree(uint32_t skillSlot); // 5-7
bool ConstCharSkillSlotIsWeaponLastTwo(uint32_t skillSlot);    // 8 or 9
bool ConstCharSkillSlotIs11(uint32_t skillSlot);               // 11
bool ConstCharSkillSlotIn12To16(uint32_t skillSlot);
bool ConstCharSkillSlotIsFirstFive(uint32_t skillSlot);        // 0-4
bool ConstCharSkillSlotIn21To24(uint32_t skillSlot);
bool ConstCharSkillSlotIn16To20(uint32_t skillSlot);
