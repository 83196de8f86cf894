#pragma once
// The megaphone: dialog 60, one line typed and broadcast with a megaphone
// item (a consumable of consumable type 7) or the account's megaphone skill
// (VIP skill 4, no item). While the megaphone's cool-down runs its clock
// shows and Send waits; after one line this dialog sends no other. A line
// that could not go leaves the dialog open with its text, the caption
// saying so, and starts no cool-down. Slot 78
// opens it with a pointer to a word that holds the item (or 0); an open one
// is replaced. The item's going closes it. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace ItemClient {
class CItem;
}

constexpr uint32_t DLG_MEGAPHONE_SLOT = 78, DLG_MEGAPHONE_DIALOG = 60;
constexpr uint32_t DLG_MEGAPHONE_CHILD_CAPTION = 0;
constexpr uint32_t DLG_MEGAPHONE_CHILD_EDIT = 1;
constexpr uint32_t DLG_MEGAPHONE_CHILD_SEND = 2;
constexpr uint32_t DLG_MEGAPHONE_CHILD_CLOCK = 3;
constexpr uint32_t DLG_MEGAPHONE_TEXT_CAPTION = 49343, DLG_MEGAPHONE_TEXT_SENT = 46555;
constexpr uint32_t DLG_MEGAPHONE_TEXT_HINT = 49373, DLG_MEGAPHONE_TEXT_TITLE = 46414;
constexpr uint32_t DLG_MEGAPHONE_TEXT_SEND = 48866, DLG_MEGAPHONE_TEXT_WAIT = 49211;
constexpr uint32_t DLG_MEGAPHONE_TEXT_CLOCK = 47068;
// The caption when a line did not go (no game connection): the client's own
// text, beside the string files' ids.
constexpr uint32_t DLG_MEGAPHONE_TEXT_NOT_SENT = 710000;
// The longest line a megaphone sends.
constexpr uint32_t DLG_MEGAPHONE_CHARS = 200;
// The item's consumable type.
constexpr uint32_t DLG_MEGAPHONE_CONSUMABLE_TYPE = 7;

void DlgMegaphoneProc(const FrameMsgHeader* hdr, void* in, void* out);
// The cool-down's clock: "h:mm:ss" from an hour on, else "mm:ss".
void DlgMegaphoneClock(uint32_t ms, char16_t (&out)[16]);
// Whether the item may open the dialog: a consumable megaphone.
bool DlgMegaphoneIsMegaphone(const ItemClient::CItem* item);
// The dialog manager's opener for an item (null: the account's skill).
bool DlgMegaphoneOpen(ItemClient::CItem* item);
