#pragma once
// A frame of four corners and four edges around (or inside) a slot, in one
// colour and thickness.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum SlotHighlightPlacement : uint32_t {
    SLOT_HIGHLIGHT_OUTSIDE = 1,
    SLOT_HIGHLIGHT_INSIDE = 2,
};
constexpr uint32_t SLOT_HIGHLIGHT_CORNER_OUTSIDE_FILE = 198469;
constexpr uint32_t SLOT_HIGHLIGHT_CORNER_INSIDE_FILE = 198467;
constexpr uint32_t SLOT_HIGHLIGHT_EDGE_FILE = 198468;

// One of the eight quads: the strip it covers, the rectangle handed to the
// content model (side edges as horizontal strips turned about their
// centre), the turn and the art.
struct SlotHighlightQuad {
    Rect2f target;
    Rect2f model;
    float rotation;
    uint32_t file;
    Coord2f materialDims;
};
// Corners (top left, top right, bottom right, bottom left), then edges
// (top, right, left, bottom) for a frame of the size.
void SlotHighlightQuads(Coord2f size, uint32_t placement, float thickness, SlotHighlightQuad out[8]);

class ISlotHighlight {
public:
    virtual void SetHighlight(uint32_t placement, uint32_t color, float thickness) = 0;

protected:
    ~ISlotHighlight() = default;
};

void SlotHighlightProc(const FrameMsgHeader* hdr, void* in, void* out);

class SlotHighlight final : public ISlotHighlight, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SlotHighlightProc;

    void SetHighlight(uint32_t placement, uint32_t color, float thickness) override;

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{64, 64}; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_color = 0xFFFFFFFF;
    uint32_t m_placement = SLOT_HIGHLIGHT_INSIDE;
    float m_thickness = 0;
};

}  // namespace Ui
