#pragma once
// The contact list: the body of the friend, follower and block tabs of the
// contacts dialog. A sortable grid (its child 0) with one row per portal
// contact whose relation state passes the list's filter, five cell columns
// (CntCells.h) and a free-text filter over notes and names. It follows the
// portal's contact notifications and holds no contact data of its own.
// A row's background takes its gestures: a double click whispers the
// contact, a right click opens the user menu (whose owner entry edits the
// note in the name cell).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace Ui {

enum CntListFilter : uint32_t {
    CNT_LIST_FRIENDS = 0,    // contact state 5 or 6: the client follows them
    CNT_LIST_FOLLOWERS = 1,  // state 4: they follow the client, not followed back
    CNT_LIST_BLOCKED = 2,    // state 0
    CNT_LIST_FILTERS = 3,
};

constexpr uint32_t CNT_LIST_CHILD_GRID = 0;
constexpr uint32_t CNT_ROW_CHILD_USER_MENU = 0;
constexpr uint32_t CNT_ROW_MOUSE_INPUT = 0x11F;

void CntListProc(const FrameMsgHeader* hdr, void* in, void* out);
// The row background that takes a row's gestures.
void CntListRowProc(const FrameMsgHeader* hdr, void* in, void* out);

// The list's operations (nothing for a frame that is not a list).
void CntListSetTextFilter(uint32_t list, const char16_t* text);
// Rebuilds only when the filter changes.
void CntListSetFilter(uint32_t list, uint32_t filter);
uint32_t CntListGetFilter(uint32_t list);
// The grid row of the contact of that target (CTL_GRID_VIEW_NO_ROW: none).
uint32_t CntListFindRow(uint32_t list, const Guid& targetId);
// Starts editing the note of that contact in its row's name cell.
void CntListBeginEditNote(uint32_t list, const Guid& targetId);
// The row background of the first shown contact whose user's name holds
// the text (ASCII case ignored); 0 when none is shown.
uint32_t CntListFindRowBackground(uint32_t list, const char16_t* name);
// The row gestures as the background hears them: a double click, and a
// right-button release at the point (row coordinates).
void CntListRowDoubleClick(uint32_t rowBackground);
void CntListRowRightClick(uint32_t rowBackground, Coord2f point);

// Whether a contact in that state belongs in a list of the filter.
bool CntListPassesFilter(uint32_t filter, uint32_t contactState);
// Every space-separated token of the text occurs, ignoring case, in the
// note, or failing that in the character name or display name of the
// user (empty tokens, from doubled or outer spaces, ask for nothing).
bool CntListMatchesText(const PortalClient::CContact& contact, const char16_t* text);

}  // namespace Ui
