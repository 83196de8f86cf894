#pragma once
// The inventory overflow's two dialogs: the notice (dialog 66, a short
// message with one button that closes it) and the items dialog (dialog 63:
// the items the inventory holds outside its regular slots, a button that
// takes them all, and a refusal to close while any remain). The dialog
// manager opens the notice through slot 83 and the items dialog through
// slot 81 when the controlled character's overflow fills, and again each
// time play comes up while it is still full. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CInventory;
}  // namespace CharClient

constexpr uint32_t DLG_OVERFLOW_SLOT = 81;
constexpr uint32_t DLG_OVERFLOW_DIALOG = 63;
constexpr uint32_t DLG_OVERFLOW_NOTICE_SLOT = 83;
constexpr uint32_t DLG_OVERFLOW_NOTICE_DIALOG = 66;

// The notice's children and texts.
constexpr uint32_t DLG_OVERFLOW_NOTICE_CHILD_TEXT = 0;
constexpr uint32_t DLG_OVERFLOW_NOTICE_CHILD_BUTTON = 1;
constexpr uint32_t DLG_OVERFLOW_NOTICE_TEXT = 74053;
constexpr uint32_t DLG_OVERFLOW_NOTICE_TEXT_BUTTON = 48058;

// The items dialog's children (slot i of the overflow at child i + 2) and
// texts: its title, the take-all button, the explanation, and the chat line
// when the inventory has room for fewer items than the overflow holds.
constexpr uint32_t DLG_OVERFLOW_CHILD_TAKE = 0;
constexpr uint32_t DLG_OVERFLOW_CHILD_TEXT = 1;
constexpr uint32_t DLG_OVERFLOW_CHILD_SLOT_FIRST = 2;
constexpr uint32_t DLG_OVERFLOW_TEXT_TITLE = 48922;
constexpr uint32_t DLG_OVERFLOW_TEXT_TAKE = 49088;
constexpr uint32_t DLG_OVERFLOW_TEXT = 48541;
constexpr uint32_t DLG_OVERFLOW_TEXT_NO_ROOM = 49338;
// The items' grid: at most this wide, the slots this far apart.
constexpr float DLG_OVERFLOW_GRID_WIDTH = 300;
constexpr float DLG_OVERFLOW_SLOT_GAP = 5;
constexpr float DLG_OVERFLOW_SLOT_SIZE = 48;

void DlgOverflowNoticeProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlgOverflowProc(const FrameMsgHeader* hdr, void* in, void* out);
// The inventory the items dialog shows (null: the controlled character's).
void DlgOverflowSetInventorySource(CharClient::CInventory* (*source)());
// The grid's columns for slots of that width: as many as fit the grid's
// width, at least one, at most the slots.
uint32_t DlgOverflowColumns(float slotWidth, uint32_t slots);
