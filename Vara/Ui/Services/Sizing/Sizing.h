#pragma once
// Lays out groups of a panel's child frames: a grid of equal cells
// (bags, lists of skins, slots) and one row of children of their own sizes
// (button rows, meters, tab strips). Each comes as a measure, which only
// computes the size the group needs (for the measure message), and an
// arrange, which also places the children (for the arrange message).
//
// Children are named by their child codes under one parent; a code without
// a child is skipped. Rectangles are {x0, y0, x1, y1} with y growing
// upwards. Client context thread only; nothing is kept between calls.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

namespace Ui {

// Places the children with codes firstCode <= code < endCode in rows of
// cells from the top of rect, as many columns as fit, and returns the
// grid's size; (0, 0) when no child counts or no cell fits. visibleOnly
// counts shown children only (hidden ones take no cell); centreLastRow
// centres a last row that is not full. Rows fill from the top; bottomUp is
// kept for the callers' sake and must be 0.
void SizingGridArrange(Coord2f* outSize, uint32_t parent, uint32_t firstCode, uint32_t endCode, Coord2f cellSize,
                       const Rect2f& rect, float spacingX, float spacingY, bool visibleOnly, bool bottomUp = false,
                       bool centreLastRow = false);
void SizingGridMeasure(Coord2f* outSize, uint32_t parent, uint32_t firstCode, uint32_t endCode, Coord2f cellSize,
                       const Rect2f& rect, float spacingX, float spacingY, bool visibleOnly);

// One row of the children named by codes, each measured against what the
// row leaves it (a rule, when given, fixes or bounds its width and
// height), placed left to right with spacing between them and aligned in
// rect by the flags: verticalFlag FRAME_MARGINS_PLACE_BOTTOM, _TOP or
// _CENTER, horizontalFlag _LEFT, _RIGHT or _CENTER. A row wider than rect
// overflows on the side the alignment leaves open. Returns the row's size.
void SizingStackChildren(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const uint32_t* codes, uint32_t count,
                         uint32_t verticalFlag, uint32_t horizontalFlag, float spacing, bool visibleOnly,
                         FrameMarginsParams* const* rules = nullptr, bool apply = true);
void SizingStackChildrenList(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const TArray<uint32_t>& codes,
                             uint32_t verticalFlag, uint32_t horizontalFlag, float spacing, bool visibleOnly,
                             FrameMarginsParams* const* rules = nullptr, bool apply = true);
void SizingStackMeasure(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const uint32_t* codes, uint32_t count,
                        float spacing, bool visibleOnly, FrameMarginsParams* const* rules = nullptr);
void SizingStackMeasureList(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const TArray<uint32_t>& codes,
                            float spacing, bool visibleOnly, FrameMarginsParams* const* rules = nullptr);

// The part of the screen the interface lays itself out on, in the units of
// uiRect (the root's rectangle): the device's centre display scaled from
// back-buffer pixels, or uiRect itself when the device names no display or
// the interface spans all monitors (the `uispanallmonitors` flag, in play).
void SizingGetUiDisplayRect(Rect2f* outRect, const Rect2f& uiRect);

}  // namespace Ui
