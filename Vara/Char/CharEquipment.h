#pragma once
// Equipment slot rules shared by the character model: armour kinds and
// weight classes, weapon and trinket slots, hands and weapon sets.

#include <cstdint>

constexpr uint32_t CHAR_EQUIP_SLOTS = 60;  // also "no slot"
constexpr uint32_t CHAR_PROFESSION_NONE = 0;
constexpr uint32_t CHAR_PROFESSIONS = 11;
constexpr uint32_t CHAR_ARMOR_KIND_NONE = 8;

uint32_t CharEquipSlotArmorKind(uint32_t slot);
uint32_t CharProfessionArmorWeight(uint32_t profession);
bool CharProfessionCanWearWeight(uint32_t profession, uint32_t weightClass);
// The weight rule applied to an armour record (an armour item's type data).
bool CharProfessionCanWearArmor(uint32_t profession, const void* armorData);

bool CharEquipSlotIsBack(uint32_t slot);
bool CharEquipSlotIsMainHandWeapon(uint32_t slot);
bool CharEquipSlotIsOffHandWeapon(uint32_t slot);
bool CharEquipSlotIsWeaponOrTool(uint32_t slot);
// The slot of the other hand, or CHAR_EQUIP_SLOTS.
uint32_t CharEquipSlotOtherHand(uint32_t slot);
bool CharEquipSlotFitsTrinket(uint32_t slot, uint32_t trinketKind);
bool CharEquipSlotFitsGathering(uint32_t slot, uint32_t gatheringType);
bool CharEquipSlotFitsWeaponType(uint32_t slot, uint32_t weaponType);
// Whether an armour type fits the slot (skin rule: slots 14 to 18 too).
bool CharEquipSlotFitsArmorSkin(uint32_t slot, uint32_t armorType);
// The item rule: normal armour fits the armour slots, clothing only 14 to 18.
bool CharEquipSlotFitsArmorItem(uint32_t slot, uint32_t armorType, bool normalArmor);

// The weekly commerce limit: counted coins this week and the limit (0: none).
enum CharCoinFit : uint32_t { CHAR_COIN_FIT_NONE = 0, CHAR_COIN_FIT_SOME = 1, CHAR_COIN_FIT_ALL = 2 };
uint32_t CharAccountFitCoins(uint32_t counted, uint32_t limit, uint32_t amount, CharCoinFit* status);

// The rotation index of a date: the day of the year counted with a 29-day
// February in every year (kind 0, daily), the month (kind 1), else 0.
uint32_t CharAchievementRotationIndex(uint32_t kind, uint32_t month, uint32_t day);
