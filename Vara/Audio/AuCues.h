#pragma once
// The names the game's interface sounds are cued by, agreed with the audio
// scripts: the interface cues by type, and the values of the item, armour,
// weapon, profession and reward events that go with them. A type outside a
// table gives the "none" value: the script hears that nothing is known.

#include <cstdint>

#include "Services/Token/Token.h"

namespace Au {

constexpr uint32_t AU_CUES = 95;
constexpr uint32_t AU_ITEM_TYPES = 19;
constexpr uint32_t AU_ITEM_CLASSES = 8;
constexpr uint32_t AU_ARMOR_CLASSES = 4;
constexpr uint32_t AU_WEAPON_CLASSES = 20;
constexpr uint32_t AU_PROFESSIONS = 11;
constexpr uint32_t AU_REWARD_KINDS = 8;
// Item types with a class of their own, armour and weapons.
constexpr uint32_t AU_ITEM_TYPE_ARMOR = 0;
constexpr uint32_t AU_ITEM_TYPE_WEAPON = 18;

inline constexpr Token64 AU_VALUE_NONE("none");

// The interface cue of a type ("uicue" and two letters: uicueaa to uicuedq).
Token64 AuCueName(uint32_t type);
Token64 AuItemTypeValue(uint32_t itemType);
// Item types 8 and above have no class: "none".
Token64 AuItemClassValue(uint32_t itemType);
Token64 AuArmorClassValue(uint32_t weightClass);
Token64 AuWeaponClassValue(uint32_t weaponType);
Token64 AuProfessionValue(uint32_t profession);
Token64 AuRewardKindValue(uint32_t kind);

// The events' names on the interface script.
extern const Token64 AU_EVENT_ITEM_TYPE;
extern const Token64 AU_EVENT_ITEM_CLASS;
extern const Token64 AU_EVENT_ARMOR_CLASS;
extern const Token64 AU_EVENT_WEAPON_CLASS;
extern const Token64 AU_EVENT_ALERT;
extern const Token64 AU_EVENT_REWARD;
extern const Token64 AU_EVENT_PROFESSION;
extern const Token64 AU_EVENT_TIER;
extern const Token64 AU_CUE_ALERT;
extern const Token64 AU_VALUE_REWARD_DEFAULT;

}  // namespace Au
