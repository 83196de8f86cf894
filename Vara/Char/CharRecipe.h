#pragma once
// Recipe rules: disciplines of a recipe, its required rating, the crafting
// experience a recipe yields at a discipline level, the level an experience
// total reaches, and the discounted value of repeated crafts.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

constexpr uint32_t CHAR_CRAFTING_RECIPE_TYPES = 54;

bool ConstCharCraftingRecipeHasDiscipline(const void* recipe, uint32_t discipline);
// False for a discipline (not 9) the recipe lacks; else whether its bit 11 equals the flag.
bool ConstCharCraftingRecipeMatches(const void* recipe, uint32_t discipline, bool flag);
uint32_t ConstCharCraftingNextDiscipline(const void* recipe, uint32_t* position);
// The stored rating, or five times the output item's level.
uint32_t ConstCharCraftingRequiredRating(const void* recipe);
int32_t ConstCharCraftingExperience(const void* recipe, uint32_t level, uint32_t discipline);
uint32_t ConstCharCraftingLevelFromExperience(int32_t experience, uint32_t discipline);
uint32_t ConstCharCraftingDiscountedValue(const void* recipe, uint32_t count);
// The item record the recipe makes, or null when it names none.
const void* ConstCharCraftingOutputItem(const void* recipe);
// The recipe's own name, else its output item's name in the wrapper of the item's rarity.
TextCoded ConstCharCraftingOutputName(const void* recipe);
// The text id of a recipe type (below CHAR_CRAFTING_RECIPE_TYPES).
uint32_t ConstCharCraftingRecipeTypeText(uint32_t recipeType);
// The icon file id of the recipe's type; upgrade-component recipes (type
// 31) show one of three icons by the component's flags.
uint32_t ConstCharCraftingRecipeTypeIcon(const void* recipe);
