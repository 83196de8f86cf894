#pragma once
// Item-definition helpers of the item constants: the flag of an upgrade
// component and the skin an item shows, by default or for a key.

#include <cstdint>

// True for an upgrade component (item type 17) whose type data's flag word is set.
bool ItemDefHasType17Flag(const void* itemDef);
// The skin an item shows: a consumable's skin list (kind 9) picks by the
// second item (the first skin when that one is not armour, else by the key
// of its data's fifteenth word); armour, back items, tools and weapons
// keep their own skin record. Null otherwise.
const void* ItemDefGetDefaultSkin(const void* itemDef, const void* secondDef);
// The consumable's skin whose key matches (the first when keys are off, for
// key 0, or when none matches); the own skin of armour, back items, tools
// and weapons; null otherwise.
const void* ItemDefGetSkinForKey(const void* itemDef, uint32_t key);
