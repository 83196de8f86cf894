#pragma once
// List decoration: the divider line (one stretched texture, horizontal or
// turned a quarter turn) and the plain and selectable frame lists with
// alternating bands behind every other shown item, the pattern carried on
// below the last item to the bottom of the list.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum CtlDividerStyle : uint32_t {
    CTL_DIVIDER_STYLE_VERTICAL = 0x200,
    CTL_DIVIDER_STYLE_WHITE = 0x400,  // the default colour instead of opaque black
};

enum CtlStripedListStyle : uint32_t {
    CTL_STRIPED_LIST_STYLE_ODD = 0x800,        // bands on the second, fourth ... shown item
    CTL_STRIPED_LIST_STYLE_ITEM_LEFT = 0x1000,  // a band starts at its item's left edge
};

constexpr uint32_t CTL_DIVIDER_ART = 197349;
constexpr uint32_t CTL_STRIPED_LIST_BAND_ART = 197370;

void CtlDividerProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlStripedFrameListProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlStripedFrameListSelectProc(const FrameMsgHeader* hdr, void* in, void* out);

// The band rectangles of a list (frame-local): what its content draws.
void CtlStripedListBands(uint32_t listId, const Rect2f& content, TArray<Rect2f>* bands);
