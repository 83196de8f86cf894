#pragma once
// The starter armour's items: data ids of the chest, legs and feet pieces
// (the game peer equips the chest on the hero) and of their skins, and the
// dyes armour takes.

#include <cstdint>

constexpr uint32_t DATAGEN_STARTER_CHEST_ITEM = 907, DATAGEN_STARTER_LEGS_ITEM = 908, DATAGEN_STARTER_FEET_ITEM = 909;
// Their skins' data ids ("Vl2.Common.Starter.Skin.<Slot>"), what a character
// summary's outfit entries name.
constexpr uint32_t DATAGEN_STARTER_CHEST_SKIN = 1907, DATAGEN_STARTER_LEGS_SKIN = 1908, DATAGEN_STARTER_FEET_SKIN = 1909;
// The starter chest's equipment slot.
constexpr uint32_t DATAGEN_STARTER_CHEST_SLOT = 2;
// The armour dyes "Vl2.Common.Color.Dye <Name>" by data id: crimson, moss,
// cobalt and ochre (an item's dye channels name them; 0 is undyed).
constexpr uint32_t DATAGEN_DYE_CRIMSON = 31, DATAGEN_DYE_MOSS = 32, DATAGEN_DYE_COBALT = 33, DATAGEN_DYE_OCHRE = 34;
// The wardrobe's outfit "Vl2.Common.Outfit.Wayfarer" (content type 36) by
// data id, and its armour skins' data ids: a chest, legs and feet on the
// starter set's meshes, worn in the outfit's dyes.
constexpr uint32_t DATAGEN_OUTFIT_WAYFARER = 1;
constexpr uint32_t DATAGEN_OUTFIT_CHEST_SKIN = 1910, DATAGEN_OUTFIT_LEGS_SKIN = 1911, DATAGEN_OUTFIT_FEET_SKIN = 1912;
// The dye set of all four, the palette character creation dyes an outfit from.
constexpr char DATAGEN_DYE_PALETTE_GUID[] = "E4921876-E216-4053-BD21-529A8E9D54DB";
// The elite specialization the login peer's Hero has chosen (a character
// summary names it; the content's record, type 307, carries its icons).
constexpr uint16_t DATAGEN_HERO_SPECIALIZATION = 2;
constexpr uint32_t DATAGEN_HERO_SPECIALIZATION_ICONS[2] = {130107, 130108};
