#pragma once
// The auto-complete edit box: a class above the edit box that keeps a set
// of candidate strings, shows those that begin with the typed text in a
// list under the box, completes the typed text in place and lets Up and
// Down walk the list. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL = 0x800000;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_MSG_SET_CANDIDATES = 98;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST = 99;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_CHILD_LIST = 0;
// The list's notification carrying one of its items' notifications (the
// item's record is the data).
constexpr uint32_t CTL_AUTO_COMPLETE_LIST_NOTIFY_ITEM = 3;

// Out-data of query 99.
struct CtlEditAutoCompleteList {
    FrameProc itemProc;
    FrameProc listProc;
    float xOffset, widthAdjust, offsetAbove, offsetBelow, maxHeight;
};

// Create param: null.
void CtlEditAutoCompleteProc(const FrameMsgHeader* hdr, void* in, void* out);
// Zero-terminated strings one after another (the count marks the end;
// empty strings are skipped).
void CtlEditAutoCompleteSetCandidates(uint32_t frameId, const TArray<char16_t>& candidates);

// The list of the box's candidates: items in natural order of their texts,
// shown or hidden, one of them selected. (The auto-complete's default list.)
void CtlAutoCompleteListProc(const FrameMsgHeader* hdr, void* in, void* out);
// The item with the child code of a candidate id, 0 when none; the shown
// items in order; the selected item's code, -1 for none.
uint32_t CtlAutoCompleteListGetItem(uint32_t listId, uint32_t code);
void CtlAutoCompleteListGetShown(uint32_t listId, TArray<uint32_t>* codes);
int32_t CtlAutoCompleteListGetSelection(uint32_t listId);
