#pragma once
// The saved dialog layouts: which dialog each of the seventeen layouts
// belongs to, where each sits in the account's "dlog" chunk, and the
// conversion between a dialog's rectangle and its layout. A layout keeps its
// values relative to the nearest screen edge (or the centre) of each axis,
// so a dialog keeps its distance to that edge when the UI size changes.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

constexpr uint32_t DLMG_LAYOUTS = 17;
constexpr uint32_t DLMG_LAYOUT_NONE = 17;
// The chunk's record count: one per layout and a last one written as zeros.
constexpr uint32_t DLMG_RECORDS = 18;

// Anchor flags: horizontal values from x = 0 (1) or x = W (2), else from
// W/2; vertical values from y = H (4) or y = 0 (8), else from H/2.
constexpr uint32_t DLMG_ANCHOR_LEFT = 0x1;
constexpr uint32_t DLMG_ANCHOR_RIGHT = 0x2;
constexpr uint32_t DLMG_ANCHOR_TOP = 0x4;
constexpr uint32_t DLMG_ANCHOR_BOTTOM = 0x8;
constexpr uint32_t DLMG_ANCHORS = 0xF;

// Layouts whose dialog's open state is not kept (bit per layout index).
constexpr uint64_t DLMG_OPEN_NOT_SAVED = 0xE96B;

struct DlmgLayout {
    float left = 0, right = -1, top = -1, bottom = 0;
    uint32_t anchors = 0;
    // The default placement while unset: 0 centred, 1 left, 2 right.
    uint32_t placement = 0;
};

// The dialog id of a layout; DIALOGS (94) when out of range.
uint32_t DlmgLayoutDialog(uint32_t layoutIndex);
// The layout of a dialog id; DLMG_LAYOUT_NONE when it has none.
uint32_t DlmgDialogLayout(uint32_t dialogId);
// The layout of a chunk record position; DLMG_LAYOUT_NONE when none.
uint32_t DlmgRecordLayout(uint32_t recordPosition);
// The record position of a layout.
uint32_t DlmgLayoutRecord(uint32_t layoutIndex);
bool DlmgLayoutSavesOpen(uint32_t layoutIndex);
// The placement kind a layout uses while unset.
uint32_t DlmgDefaultPlacement(uint32_t layoutIndex);
// Unset: converts to a rectangle with x0 > x1.
DlmgLayout DlmgUnsetLayout(uint32_t layoutIndex);
bool DlmgIsDegenerate(const DlmgLayout& layout);

// {x0, y0, x1, y1} in UI coordinates within a UI of size (width, height).
void DlmgRectToLayout(const Rect2f& rect, float width, float height, DlmgLayout* layout);
void DlmgLayoutToRect(const DlmgLayout& layout, float width, float height, Rect2f* rect);

uint8_t DlmgFlagsToStored(uint32_t anchors);
uint32_t DlmgStoredToFlags(uint8_t stored);
// A stored value: truncated toward zero and clamped to 16 bits.
int16_t DlmgStoredValue(float value);

}  // namespace Ui
