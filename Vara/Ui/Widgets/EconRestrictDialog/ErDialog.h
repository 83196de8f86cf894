#pragma once
// The economy restriction prompt (dialog 16): it tells the player that an
// economy action of the account is restricted and lists what the account
// still needs, each requirement with a status icon that follows the live
// value four times a second. Of its fixed rows one is in use: the time the
// account's restriction still runs. The dialog manager's slot 34 opens it
// (its deferred request 16 in the compact variant); the prompt's button
// closes it. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t ER_DIALOG_SLOT = 34;
constexpr uint32_t ER_DIALOG_DIALOG = 16;

// The prompt content's children, and the rows' children.
constexpr uint32_t ER_DIALOG_CHILD_HEADER = 0;
constexpr uint32_t ER_DIALOG_CHILD_LIST = 1;
constexpr uint32_t ER_DIALOG_ROW_TEXT = 0;
constexpr uint32_t ER_DIALOG_ROW_ICON = 1;
constexpr uint32_t ER_DIALOG_ROW_BUTTON = 2;
constexpr uint32_t ER_DIALOG_ROW_TIMER = 0;
constexpr float ER_DIALOG_ROW_SECONDS = 0.25f;

// Texts: the prompt's title, its button and header; the restriction time's
// row when it ran out and while it runs.
constexpr uint32_t ER_DIALOG_TEXT_TITLE = 612723;
constexpr uint32_t ER_DIALOG_TEXT_OK = 48058;
constexpr uint32_t ER_DIALOG_TEXT_HEADER = 620112;
constexpr uint32_t ER_DIALOG_TEXT_TIME_MET = 619965;
constexpr uint32_t ER_DIALOG_TEXT_TIME_UNMET = 615965;
// The status icon's colours: a requirement met, and one still missing.
constexpr uint32_t ER_DIALOG_COLOR_MET = 0xFF4CC24C;
constexpr uint32_t ER_DIALOG_COLOR_UNMET = 0xFFD23C32;

// The prompt content (the scene dialog manager's slot 34 makes it the
// prompt's body) and its page operation 1: open, argument compact.
void ErDialogPromptProc(const FrameMsgHeader* hdr, void* in, void* out);
uint64_t ErDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
// What remains of the account's restriction, in milliseconds (null: the
// controlled player's account).
void ErDialogSetRestrictionSource(uint64_t (*remainingMs)());
// How many rows each variant shows.
uint32_t ErDialogRowCount(bool compact);
