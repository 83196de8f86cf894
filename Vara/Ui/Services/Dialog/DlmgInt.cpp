// The saved dialog layouts' tables and their snapping to the screen's edges.

#include "Vara/Ui/Services/Dialog/DlmgInt.h"

#include <cmath>

#include "Core/Basics/Assert.h"

namespace Ui {
namespace {

// Maps between layout indexes, dialog ids and chunk record positions through one constant table,
// and converts a dialog's rectangle to an edge-relative layout and back. The table lookups answer
// an unknown key with a sentinel or the spare record. The two rectangle conversions are inverses
// for the same UI size, apart from float rounding; passing a different size on the way back is
// what moves the dialog with its edge. The last functions pack anchors and values into the chunk's
// narrow integers.
constexpr uint32_t NO_DIALOG = 94;

struct LayoutEntry {
    uint8_t dialogId;
    // Positions 0 to 16 each appear once, in a different order from the layout index. Changing one
    // makes chunks already saved load into another dialog's layout.
    uint8_t record;
};
// By layout index.
constexpr LayoutEntry LAYOUTS[DLMG_LAYOUTS] = {
    {6, 0},  {9, 1},   {12, 13}, {25, 2},  {30, 3},  {18, 16}, {3, 9},  {42, 4},  {47, 10},
    {53, 15}, {54, 12}, {55, 5},  {56, 6},  {75, 11}, {80, 8},  {85, 7}, {86, 14},
};

}  // namespace

uint32_t DlmgLayoutDialog(uint32_t layoutIndex) {
    return layoutIndex < DLMG_LAYOUTS ? LAYOUTS[layoutIndex].dialogId : NO_DIALOG;
}

uint32_t DlmgDialogLayout(uint32_t dialogId) {
    for (uint32_t layout = 0; layout < DLMG_LAYOUTS; ++layout)
        if (LAYOUTS[layout].dialogId == dialogId)
            return layout;
    return DLMG_LAYOUT_NONE;
}

// Position 17, the spare record, matches no entry and gives DLMG_LAYOUT_NONE.
uint32_t DlmgRecordLayout(uint32_t recordPosition) {
    for (uint32_t layout = 0; layout < DLMG_LAYOUTS; ++layout)
        if (LAYOUTS[layout].record == recordPosition)
            return layout;
    return DLMG_LAYOUT_NONE;
}

uint32_t DlmgLayoutRecord(uint32_t layoutIndex) {
    return layoutIndex < DLMG_LAYOUTS ? LAYOUTS[layoutIndex].record : DLMG_RECORDS - 1;
}

bool DlmgLayoutSavesOpen(uint32_t layoutIndex) {
    // The range test must come first, since shifting a 64-bit mask by 64 or more is undefined.
    // Layout 2 has its bit clear and gives true; layout 3 has it set and gives false.
    return layoutIndex < DLMG_LAYOUTS && !(DLMG_OPEN_NOT_SAVED >> layoutIndex & 1);
}

uint32_t DlmgDefaultPlacement(uint32_t layoutIndex) { return layoutIndex == 1 ? 1 : layoutIndex == 11 ? 2 : 0; }

DlmgLayout DlmgUnsetLayout(uint32_t layoutIndex) {
    DlmgLayout layout;
    layout.placement = DlmgDefaultPlacement(layoutIndex);
    return layout;
}

// An unset layout is not degenerate: its sides are 0 and -1, so they differ.
bool DlmgIsDegenerate(const DlmgLayout& layout) { return layout.left == layout.right || layout.top == layout.bottom; }

void DlmgRectToLayout(const Rect2f& rect, float width, float height, DlmgLayout* layout) {
    const float leftDist = std::fabs(rect.x0);
    const float rightDist = std::fabs(width - rect.x1);
    const float horzCentreDist = std::fabs(width / 2 - (rect.x0 + rect.x1) / 2);
    uint32_t anchors = layout->anchors & ~(DLMG_ANCHOR_LEFT | DLMG_ANCHOR_RIGHT);
    // Both comparisons are strict, so a tie falls to the centre: a dialog spanning the full width
    // has all three distances at 0.
    if (rightDist > leftDist && leftDist < horzCentreDist) {
        anchors |= DLMG_ANCHOR_LEFT;
        layout->left = rect.x0;
        layout->right = rect.x1;
    } else if (rightDist < leftDist && rightDist < horzCentreDist) {
        anchors |= DLMG_ANCHOR_RIGHT;
        // Distances are measured inward from the right edge, so left is the larger. With width
        // 1000, x 700 to 900 stores 300 and 100; at width 1200 it comes back as 900 to 1100.
        layout->left = width - rect.x0;
        layout->right = width - rect.x1;
    } else {
        layout->left = rect.x0 - width / 2;
        layout->right = rect.x1 - width / 2;
    }

    const float y0Dist = std::fabs(rect.y0);
    const float y1Dist = std::fabs(height - rect.y1);
    const float vertCentreDist = std::fabs(height / 2 - (rect.y0 + rect.y1) / 2);
    anchors &= ~(DLMG_ANCHOR_TOP | DLMG_ANCHOR_BOTTOM);
    if (y0Dist > y1Dist && y1Dist < vertCentreDist) {
        anchors |= DLMG_ANCHOR_TOP;
        // With height 800, y 500 to 700 stores top 100 and bottom 300.
        layout->top = height - rect.y1;
        layout->bottom = height - rect.y0;
    } else if (y0Dist < y1Dist && y0Dist < vertCentreDist) {
        anchors |= DLMG_ANCHOR_BOTTOM;
        layout->top = rect.y1;
        layout->bottom = rect.y0;
    } else {
        layout->top = rect.y1 - height / 2;
        layout->bottom = rect.y0 - height / 2;
    }
    layout->anchors = anchors;
}

void DlmgLayoutToRect(const DlmgLayout& layout, float width, float height, Rect2f* rect) {
    // If both horizontal bits are set, left wins. The result is not clamped to the screen.
    if (layout.anchors & DLMG_ANCHOR_LEFT) {
        rect->x0 = layout.left;
        rect->x1 = layout.right;
    } else if (layout.anchors & DLMG_ANCHOR_RIGHT) {
        rect->x0 = width - layout.left;
        rect->x1 = width - layout.right;
    } else {
        rect->x0 = layout.left + width / 2;
        rect->x1 = layout.right + width / 2;
    }
    if (layout.anchors & DLMG_ANCHOR_TOP) {
        rect->y0 = height - layout.bottom;
        rect->y1 = height - layout.top;
    } else if (layout.anchors & DLMG_ANCHOR_BOTTOM) {
        rect->y0 = layout.bottom;
        rect->y1 = layout.top;
    } else {
        rect->y0 = layout.bottom + height / 2;
        rect->y1 = layout.top + height / 2;
    }
}

// Anchors occupy bits 1 to 4 of the byte: left with top, 5, is stored as 10.
uint8_t DlmgFlagsToStored(uint32_t anchors) { return static_cast<uint8_t>((anchors & DLMG_ANCHORS) << 1); }

uint32_t DlmgStoredToFlags(uint8_t stored) { return (stored >> 1) & DLMG_ANCHORS; }

// The chunk keeps signed 16-bit values: a value past them is kept at the
// nearest one rather than wrapped round to the other side of the screen.
int16_t DlmgStoredValue(float value) {
    // Only NaN differs from itself; it would pass both range tests and reach a cast that is
    // undefined for it.
    if (!(value == value))
        return 0;
    const float truncated = std::trunc(value);
    if (truncated <= -32768.0f)
        return -32768;
    if (truncated >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(truncated);
}

}  // namespace Ui
