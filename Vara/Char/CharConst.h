#pragma once
// Character constants: races, sexes and professions with their names and
// text ids, attribute texts, behaviour names, and numeric buckets of levels,
// appearance sliders, play time and fractions.

#include <cstdint>

constexpr uint32_t CHAR_RACES = 5;
constexpr uint32_t CHAR_SEX_FEMALE = 1;
constexpr uint32_t CHAR_SEX_NONE = 2;
constexpr uint32_t CHAR_SEXES = 3;
constexpr uint32_t CHAR_PROFESSION_MONSTER = 10;
constexpr uint32_t CHAR_MAX_LEVEL_PLAYER = 80;
constexpr uint32_t CHAR_MAX_LEVEL_MAX = 100;
constexpr uint32_t CHAR_ATTRIBUTES = 11;
constexpr uint32_t CHAR_BEHAVIORS = 56;

// The race's text id (race below CHAR_RACES).
uint32_t ConstCharNameOfRace(uint32_t race);
// The race-and-sex token name (at most 12 letters).
const char* ConstCharTokenOfRaceSex(uint32_t race, uint32_t sex);
// The profession's name in content names (1 to 9), null for others.
const char* ConstCharProfessionName(uint32_t profession);
// The profession's text id (0 to 10).
uint32_t ConstCharProfessionTextId(uint32_t profession);
uint32_t ConstCharAttributeText(uint32_t attribute);
// The behaviour kind's debug name, "(unknown)" for any other value.
const char* ConstCharBehaviorName(uint32_t kind);

bool ConstCharProfessionStateIsAttunement(uint32_t state);
bool ConstCharProfessionStateIsLegend(uint32_t state);

// The band 0 to 12 of the level difference target - own, clamped to -10..10.
uint32_t ConstCharLevelBand(uint32_t ownLevel, uint32_t targetLevel);
// Body-size slider bytes 0-15 scale 0.9 to 1.1; other bytes 1.0.
float ConstCharAppearanceScale(uint8_t value);
// 0 below three hours of play, 1 below five, 2 after.
uint32_t ConstCharPlayTimeTier(uint32_t seconds);
// 0 below 0.01, 1 below 0.33, 2 below 0.66, 3 below 1, 4 from 1.
uint32_t ConstCharFractionBucket(float fraction);
