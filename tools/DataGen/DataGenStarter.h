#pragma once
// The starter armour's items: data ids of the chest, legs and feet pieces
// (the game peer equips the chest on the hero).

#include <cstdint>

constexpr uint32_t DATAGEN_STARTER_CHEST_ITEM = 907, DATAGEN_STARTER_LEGS_ITEM = 908, DATAGEN_STARTER_FEET_ITEM = 909;
// The starter chest's equipment slot.
constexpr uint32_t DATAGEN_STARTER_CHEST_SLOT = 2;
