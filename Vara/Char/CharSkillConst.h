#pragma once
// Skill-slot and level values from the configuration table: the level at
// which a skill slot opens, level-scaled skill values, the level sum and the
// experience scale of a lower level.

#include <cstdint>

// The configured level of a skill slot type (0 without an entry).
uint32_t ConstCharSkillSlotUnlockLevel(uint32_t slotType, uint32_t variant, bool flag);
// Slot types 6-9: the configured base scaled between the configured levels; 0 otherwise.
uint32_t ConstCharSkillScaledValue(uint32_t slotType, uint32_t level);
uint32_t ConstCharLevelSum(uint32_t level, uint32_t start);
float ConstCharExperienceScale(uint32_t earnedLevel, uint32_t level);
