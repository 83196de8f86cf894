#pragma once
// Appearance and character-creation constants that stand on their own: the
// byte an adjustment type edits and its control kind, the colour shift of a
// dye colour for a material, and the configuration records of the creation
// and biography, found by composed content names.

#include <cstdint>

constexpr uint32_t CHAR_ADJUSTMENT_TYPES = 40;

uint32_t ConstCharAdjustmentPosition(uint32_t adjustmentType);
uint32_t ConstCharAdjustmentControl(uint32_t adjustmentType);

struct CharColorShift {
    float brightness;
    float contrast;
    float hue;  // radians
    float saturation;
    float lightness;
};
// The material's entry, else material 0's, else the neutral shift.
CharColorShift DyeColorGetMaterialShift(const void* dyeColor, uint32_t material);

// Configuration records holding an item (value kind 25), searched from the
// level down to 1; null for an unknown race or when none is found.
const void* ConstCharBiographyItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t choice);
const void* ConstCharStoryItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t index,
                               uint32_t equipSlot);
// The item a new character of the race and profession starts with in the
// equipment slot (value kind 25), searched from the level down to 0; null
// for an unknown race or profession or when none is found.
const void* ConstCharStarterItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t equipSlot);
// The ranger companion of a biography choice (value kind 9), else the default companion record.
const void* ConstCharRangerCompanion(uint32_t race, uint32_t choice);
