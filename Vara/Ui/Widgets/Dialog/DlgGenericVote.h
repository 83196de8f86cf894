#pragma once
// The vote dialog: dialog 19, the votes the game server runs among players
// of types 0 to 4 (type 5, the instance entry vote, has its own dialog). A
// header naming the kind of vote, a row per voter with the icon of their
// answer and their name, and for a local player who votes one button per
// answer the type allows; the owner of a vote whose type allows it gets a
// button that cancels it. The dialog manager's slot 37 opens it with the
// vote's id (page operation 1); the vote's end destroys it. Client context
// thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_GENERIC_VOTE_SLOT = 37;
constexpr uint32_t DLG_GENERIC_VOTE_DIALOG = 19;

// The content page's children.
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_BUTTONS = 0;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_HEADER = 1;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_DIVIDER = 2;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_VOTERS = 3;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_COUNTDOWN_ICON = 4;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR = 5;
constexpr uint32_t DLG_GENERIC_VOTE_CHILD_COUNTDOWN_TEXT = 6;
// The buttons widget's children: the answers at their own number, the
// owner's cancel at 3.
constexpr uint32_t DLG_GENERIC_VOTE_BUTTONS_TERM = 2;
constexpr uint32_t DLG_GENERIC_VOTE_BUTTON_CANCEL = 3;
// A voter row (child code: the voter's player id): its answer's icon and
// its name.
constexpr uint32_t DLG_GENERIC_VOTE_ROW_ICON = 0;
constexpr uint32_t DLG_GENERIC_VOTE_ROW_NAME = 1;

constexpr uint32_t DLG_GENERIC_VOTE_TEXT_CANCEL = 49022;
constexpr uint32_t DLG_GENERIC_VOTE_ART_DIVIDER = 197349;
constexpr uint32_t DLG_GENERIC_VOTE_ART_COUNTDOWN = 196293;

void DlgGenericVoteProc(const FrameMsgHeader* hdr, void* in, void* out);
// Operation 1: the vote (a = its id), once. A vote the vote context does
// not know closes the dialog.
uint64_t DlgGenericVotePageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);

// The local player's id as tools hand it over (none: the mission context's).
void DlgGenericVoteSetLocalPlayerSource(uint32_t (*source)());
