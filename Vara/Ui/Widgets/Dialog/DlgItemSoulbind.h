#pragma once
// The soulbind confirmation: dialog 46, a message box that asks the player
// to confirm an action that binds an item (equipping it, putting a bag into
// a bag slot, or one of three other binding actions) and, on acceptance,
// carries it out through the controlled character's inventory; a refusal
// does nothing. The item's going away closes it. The dialog manager's slot
// 93 opens it with the four words of its create parameter. Client context
// thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CInventory;
class CInvItem;
}  // namespace CharClient

// The create parameter (the slot's four words): the item, the destination
// location type (LOCATIONS, LOCATION_EQUIPMENT or LOCATION_INVENTORY_BAG_SLOT),
// the destination slot (-1 for none) and the reason: 0 equip or bag (act by
// the destination), 1 to 3 the three other binding actions.
struct DlgItemSoulbindParams {
    uint64_t item;
    uint64_t destLocationType;
    uint64_t destSlotIndex;
    uint64_t reason;
};

constexpr uint32_t DLG_ITEM_SOULBIND_SLOT = 93;
constexpr uint32_t DLG_ITEM_SOULBIND_DIALOG = 46;
constexpr uint32_t DLG_ITEM_SOULBIND_CHILD_BOX = 0;
// The question for a binding to the account (reasons 1 to 3, and a use that
// binds to the account) and for one to the character; the box's two choices.
constexpr uint32_t DLG_ITEM_SOULBIND_TEXT_ACCOUNT = 300336;
constexpr uint32_t DLG_ITEM_SOULBIND_TEXT_SOUL = 49486;
constexpr uint32_t DLG_ITEM_SOULBIND_TEXT_ACCEPT = 47921;
constexpr uint32_t DLG_ITEM_SOULBIND_TEXT_REFUSE = 49370;

void DlgItemSoulbindProc(const FrameMsgHeader* hdr, void* in, void* out);
// The inventory the dialog acts on (null: the controlled character's).
void DlgItemSoulbindSetInventorySource(CharClient::CInventory* (*source)());
// The question the dialog asks for the item and reason (a text id above).
uint32_t DlgItemSoulbindQuestion(const CharClient::CInvItem* item, uint32_t reason);
