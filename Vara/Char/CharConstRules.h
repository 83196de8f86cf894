#pragma once
// Character constants that read content and the configuration table:
// profession definitions and health, attributes by level and the critical
// chance, level restrictions with the specialization and elite slots, the
// training checks, and the level of a new character.

#include <cstdint>

#include "Vara/Char/CharWorld.h"

constexpr uint32_t CHAR_LEVEL_RESTRICTIONS = 54;
constexpr uint32_t CHAR_RACE_NONE = 5;

// The profession definition (content type 255) of the profession, or null.
const void* CharProfessionGetDef(uint32_t profession);
// Profession 5 is the one whose character hides its equipment and shows its
// profession resource in place of health; the name is the one the rest of
// the client calls it by.
bool CharIsProfession5(uint32_t profession);
// The display text id: the definition's own name text when its flag says so.
uint32_t ConstCharProfessionText(uint32_t profession, const void* professionDef);
// Health at a level (> 0) with the current map's factor of the profession.
int32_t ConstCharProfessionHealth(uint32_t profession, uint32_t level);
int32_t ConstCharProfessionHealthWithBonus(int32_t bonus, uint32_t level, uint32_t profession);
int32_t ConstCharMonsterAttribute(uint32_t level, uint32_t rank);
int32_t ConstCharAttributeAtLevel(uint32_t level, uint32_t rank);
// The attribute layout's (configuration 310) value of a level from its
// first table, or with alternate its second; 0 without one.
int32_t ConstCharAttributeLayoutValue(uint32_t level, bool alternate);
// Percent; 0 when the result is not positive.
float ConstCharCriticalChance(int32_t attribute, uint32_t level, float bonus);

bool CharIsLevelRestricted(uint32_t restriction, const ICharLevelSubject& character);
uint32_t ConstCharLevelRestrictionLevel(uint32_t restriction);
void ConstCharLevelRestrictionChange(uint32_t restriction, const ICharLevelSubject& character, uint32_t oldLevel,
                                     bool* wasRestricted, bool* isRestricted);
bool ConstCharSpecializationSlotOpen(uint32_t level, uint32_t slot);
bool ConstCharEliteSlotOpen(uint32_t level);

// Trait tiers 1 to 3 and trait line types 0 to 69 by their name texts; any
// other value (server or content data) names the empty text.
constexpr uint32_t CHAR_TRAIT_TEXT_NONE = 49800;
constexpr uint32_t CHAR_TRAIT_LINE_TYPES = 70;
uint32_t CharConstTraitTierName(uint32_t tier);
uint32_t CharConstTraitLineTypeName(uint32_t lineType);

bool ConstCharTrainingCheck(const ICharTrainingManager* training, const ICharWvwAbilityManager* wvw, bool wvwMap);
// 0 untrained; trained: 1 off public and tutorial maps, else 1 in a
// non-default game mode and 2 in the default one.
uint32_t ConstCharTrainingState(const ICharTrainingManager* training);

// The level a new character of the race starts at, 1 to CHAR_MAX_LEVEL_PLAYER.
// Character creation says which start applies, in this order of precedence:
// the highest level; the start level the configuration sets for every race;
// the one it sets for this race; else 1. A race without a record starts at 1.
uint32_t ConstCharCreateStartLevel(uint32_t race, bool startAtMaxLevel, bool raceStartLevel, bool commonStartLevel);
