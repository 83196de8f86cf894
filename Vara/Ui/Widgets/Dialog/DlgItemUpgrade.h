#pragma once
// The item upgrade confirmation (dialog 48): the player applies an upgrade
// component to an item. It says what the component replaces and whether
// the item will be bound, lists the item's upgrade places the player can
// choose among (the compatible infusion slots, or the two positions of a
// two-handed weapon), and on Apply asks the controlled character's
// inventory to apply the component once, then closes. Either item or the
// character going away closes it. The dialog manager's slot 62 opens it
// with a DlgItemUpgradeParams. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/World/Item/ItemConst.h"

namespace CharClient {
class CInventory;
class CInvItem;
}  // namespace CharClient

constexpr uint32_t DLG_ITEM_UPGRADE_SLOT = 62;
constexpr uint32_t DLG_ITEM_UPGRADE_DIALOG = 48;

// The create parameter: the item upgraded and the component (never equal).
struct DlgItemUpgradeParams {
    CharClient::CInvItem* target = nullptr;
    CharClient::CInvItem* upgrade = nullptr;
};

// The content frame's children; option i is child OPTION_FIRST + i.
enum DlgItemUpgradeChild : uint32_t {
    DLG_ITEM_UPGRADE_CHILD_APPLY = 0,
    DLG_ITEM_UPGRADE_CHILD_CANCEL = 1,
    DLG_ITEM_UPGRADE_CHILD_LABEL = 2,
    DLG_ITEM_UPGRADE_CHILD_SUMMARY = 3,
    DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST = 5,
};
// An option's children: its line, and the pictures drawn under it.
enum DlgItemUpgradeOptionChild : uint32_t {
    DLG_ITEM_UPGRADE_OPTION_TEXT = 0,
    DLG_ITEM_UPGRADE_OPTION_BACKDROP = 1,
    DLG_ITEM_UPGRADE_OPTION_ICON = 2,
    DLG_ITEM_UPGRADE_OPTION_SELECTED = 3,
    DLG_ITEM_UPGRADE_OPTION_HOVER = 4,
};
constexpr uint32_t DLG_ITEM_UPGRADE_SELECTED_COLOR = 0x2200CFA0;
constexpr uint32_t DLG_ITEM_UPGRADE_HOVER_COLOR = 0x3200FF00;

constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_APPLY = 47387;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_CANCEL = 46707;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_LABEL = 300346;
// The summary: the binding warning (with the binding's name) and its
// separator, then the component replacing an upgrade or going in.
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_BINDS = 19009;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_SEPARATOR = 49801;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_REPLACES = 19010;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_ADDS = 19011;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_BINDING_ACCOUNT = 331420;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_BINDING_SOUL = 46390;
// An option's line: an empty slot of a kind, an empty slot of no known
// kind, an occupied slot (the coloured name).
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_EMPTY_SLOT = 216663;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_EMPTY_OTHER = 47252;
constexpr uint32_t DLG_ITEM_UPGRADE_TEXT_COLORED = 47773;

void DlgItemUpgradeProc(const FrameMsgHeader* hdr, void* in, void* out);

// The dialog reads the items' definitions through the item rules; a reader
// replaces that (null: the item rules').
using DlgItemUpgradeDefReader = bool (*)(const CharClient::CInvItem* item, ItemConstDef* def);
void DlgItemUpgradeSetDefReader(DlgItemUpgradeDefReader reader);
// The inventory the dialog applies through (null: the controlled
// character's); one set stands for the controlled character.
void DlgItemUpgradeSetInventorySource(CharClient::CInventory* (*source)());

// The upgrade slot the open dialog would send (its selected option's slot,
// else the first compatible slot, else 0); UINT32_MAX without the dialog.
uint32_t DlgItemUpgradeSelectedSlot(uint32_t contentFrame);
