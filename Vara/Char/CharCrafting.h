#pragma once
// Crafting constants: the nine disciplines with their names, level caps,
// classes and texts, the crafting titles and the rating tiers.

#include <cstdint>

constexpr uint32_t CHAR_CRAFTING_DISCIPLINE_ANY = 9;
constexpr uint32_t CHAR_CRAFTING_TITLES = 7;

const char16_t* ConstCharCraftingDisciplineName(uint32_t discipline);
uint32_t ConstCharCraftingDisciplineTextId(uint32_t discipline);
uint32_t ConstCharCraftingTitleTextId(uint32_t title);
uint32_t ConstCharCraftingLevelCap(uint32_t discipline);
uint32_t ConstCharCraftingDisciplineClass(uint32_t discipline);
uint32_t ConstCharCraftingRatingTier(uint32_t rating);
// The next discipline at or after *position whose bit the mask has (the
// position moves past it); CHAR_CRAFTING_DISCIPLINE_ANY when none.
uint32_t ConstCharCraftingNextDisciplineInMask(uint32_t disciplineMask, uint32_t* position);
