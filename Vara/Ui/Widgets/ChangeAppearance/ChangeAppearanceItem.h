#pragma once
// The items that open the appearance dialogs: consumables whose
// appearance-change record names a mode (0 full change, 1 limited change,
// 2 and 3 random appearance, 4 name change). Using one opens dialog 4 of
// the scene's dialog manager for it (slot 19). Client context thread only.

#include <cstdint>

namespace ItemClient {
class CItem;
}

constexpr uint32_t CHANGE_APPEARANCE_SLOT_FOR_ITEM = 19;
constexpr uint32_t CHANGE_APPEARANCE_NO_MODE = UINT32_MAX;

// The item's appearance-change mode, CHANGE_APPEARANCE_NO_MODE for an item
// that changes no appearance (or none).
uint32_t ChangeAppearanceItemMode(const ItemClient::CItem* item);
// Opens the dialog of the item's mode with the item; false for an item of
// no mode or when the dialog manager opened nothing.
bool ChangeAppearanceOpenForItem(ItemClient::CItem* item);
