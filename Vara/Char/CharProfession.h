#pragma once
// Profession rules: the weapon sets a profession may use at a level, the
// notice text of its skill bar and the palette configuration of a legend.

#include <cstdint>

// Whether the weapon set is open to the profession at the level.
bool CharEquipIsWeaponSetAvailable(uint32_t profession, uint32_t level, uint32_t weaponSet);
uint32_t CharProfessionGetNoticeText(uint32_t profession);
// The configuration entry of a legend state's skill palette (states 11-16).
uint32_t CharProfessionGetReckonerPaletteConfig(uint32_t state);
