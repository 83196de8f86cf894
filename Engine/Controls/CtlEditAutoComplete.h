#pragma once
// The auto-complete edit box: a class above the edit box that keeps a set
// of candidate strings, shows those that begin with the typed text in a
// list under the box, completes the typed text in place and lets Up and
// Down walk the list. The list is a view (child 0) whose page is a
// selectable frame list of selectable texts in natural order; it hangs
// under the box as a pop-up. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL = 0x800000;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_MSG_SET_CANDIDATES = 98;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST = 99;
constexpr uint32_t CTL_EDIT_AUTO_COMPLETE_CHILD_LIST = 0;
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
