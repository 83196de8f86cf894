#pragma once
// The container window (dialog 54): the player opens a container item that
// opens in a window. It shows the chest, the container and its key with the
// counts the player has and needs, buttons to get more of either, the
// container's guaranteed contents and an Open button. Open asks the server
// to use one container; the server's results are revealed one slot every
// half second, any coins after them, and the player can open the next one
// without leaving the window. The server's request (the inventory's message
// 212) opens it through the dialog manager's slot 70; a second request
// while it is open changes nothing. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CInventory;
struct CInvItemDef;
}  // namespace CharClient

constexpr uint32_t DLG_CONTAINER_UI_SLOT = 70;
constexpr uint32_t DLG_CONTAINER_UI_DIALOG = 54;
// The slots a container window has at most.
constexpr uint32_t DLG_CONTAINER_UI_MAX_ITEMS = 10;

// The create parameter: the container, its guaranteed items (copied) and
// the window's slot count.
struct DlgContainerUiParams {
    const CharClient::CInvItemDef* container = nullptr;
    const CharClient::CInvItemDef* const* guaranteed = nullptr;
    uint32_t guaranteedCount = 0;
    uint32_t totalSlots = 0;
};

// The content frame's children.
enum DlgContainerUiChild : uint32_t {
    DLG_CONTAINER_UI_CHILD_CHEST = 0,
    DLG_CONTAINER_UI_CHILD_GET_CONTAINER = 1,
    DLG_CONTAINER_UI_CHILD_CONTAINER = 2,
    DLG_CONTAINER_UI_CHILD_STATUS = 3,
    DLG_CONTAINER_UI_CHILD_GET_KEY = 4,
    DLG_CONTAINER_UI_CHILD_KEY = 5,
    DLG_CONTAINER_UI_CHILD_OPEN = 6,
    DLG_CONTAINER_UI_CHILD_COINS = 7,
    DLG_CONTAINER_UI_CHILD_CONTENTS = 8,
};
// The chest's children: its base and lid, the opened overlay and the two
// sparkles of a chest that is ready to open.
enum DlgContainerUiChestChild : uint32_t {
    DLG_CONTAINER_UI_CHEST_BASE = 0,
    DLG_CONTAINER_UI_CHEST_LID = 1,
    DLG_CONTAINER_UI_CHEST_OPENED = 2,
    DLG_CONTAINER_UI_CHEST_PULSE = 3,
    DLG_CONTAINER_UI_CHEST_SPARKLE = 4,
};
// The children of a requirement icon and of a contents slot: the frame, the
// missing-item overlay (a requirement) or the highlight (a revealed slot),
// the item's picture and its count.
enum DlgContainerUiItemChild : uint32_t {
    DLG_CONTAINER_UI_ITEM_FRAME = 0,
    DLG_CONTAINER_UI_ITEM_OVERLAY = 1,
    DLG_CONTAINER_UI_ITEM_PICTURE = 2,
    DLG_CONTAINER_UI_ITEM_COUNT = 3,
};

// Texts: the Open button and its text while an opening runs, the status
// line after a reveal, a count, the get-more tooltips (store and trading),
// the missing-item tooltip and an unknown slot's tooltip.
constexpr uint32_t DLG_CONTAINER_UI_TEXT_OPEN = 40416;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_OPENING = 280529;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_STATUS = 280524;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_COUNT = 49780;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_GET_STORE = 277192;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_GET_TRADING = 277191;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_MISSING = 280522;
constexpr uint32_t DLG_CONTAINER_UI_TEXT_UNKNOWN = 280525;

// The dialog's timers: the reveal is over, the coins show, the reveal
// starts, the next opening slides in, and the server's answer is overdue.
enum DlgContainerUiTimer : uint32_t {
    DLG_CONTAINER_UI_TIMER_REVEALED = 0,
    DLG_CONTAINER_UI_TIMER_COINS = 1,
    DLG_CONTAINER_UI_TIMER_REVEAL = 2,
    DLG_CONTAINER_UI_TIMER_SLIDE = 3,
    DLG_CONTAINER_UI_TIMER_ANSWER = 4,
};
constexpr float DLG_CONTAINER_UI_REVEAL_STEP_SECONDS = 0.5f;
// How long the window waits for the server's results before it offers the
// Open button again.
constexpr float DLG_CONTAINER_UI_ANSWER_SECONDS = 30;

void DlgContainerUiProc(const FrameMsgHeader* hdr, void* in, void* out);
// The server asks for the container's window: a definition that is not a
// container opening in a window opens nothing, and more guaranteed items or
// slots than the window has are cut to its ten (both logged).
void DlgContainerUiOpen(const CharClient::CInvItemDef* container, const CharClient::CInvItemDef* const* itemDefs,
                        uint32_t count, uint32_t totalSlots);
// The inventory the window counts and uses (null: the controlled
// character's).
void DlgContainerUiSetInventorySource(CharClient::CInventory* (*source)());
// The rows of the contents grid for a slot count: one up to five, else two.
uint32_t DlgContainerUiFirstRow(uint32_t totalSlots);
