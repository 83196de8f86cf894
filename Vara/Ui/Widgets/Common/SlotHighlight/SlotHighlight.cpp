// The slot highlight.

#include "Vara/Ui/Widgets/Common/SlotHighlight/SlotHighlight.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Draws a border around or inside a slot from eight quads that share three pieces of art.
// SetHighlight stores placement, colour and thickness and invalidates the frame; the content
// message then has SlotHighlightQuads compute the geometry and adds the quads. One corner and one
// edge picture serve all four sides by being turned. Here y grows upwards, so the top edge lies at
// the frame's height.
constexpr float SLOT_PI = 3.14159265f;

// A horizontal strip of the target's length along its long side, centred
// on it: what a side edge is drawn from before it is turned.
Rect2f LyingStrip(const Rect2f& target) {
    // A right edge from (40, 0) to (44, 64) has its centre at (42, 32) and becomes the strip (10,
    // 30) to (74, 34). A quarter turn about that centre covers the edge again.
    const float cx = (target.x0 + target.x1) / 2, cy = (target.y0 + target.y1) / 2;
    const float length = target.y1 - target.y0, thickness = target.x1 - target.x0;
    return Rect2f{cx - length / 2, cy - thickness / 2, cx + length / 2, cy + thickness / 2};
}

}  // namespace

void SlotHighlightQuads(Coord2f size, uint32_t placement, float t, SlotHighlightQuad out[8]) {
    const float w = size.x, h = size.y;
    // Any placement other than the outside one is drawn inside.
    const bool outside = placement == SLOT_HIGHLIGHT_OUTSIDE;
    const uint32_t corner = outside ? SLOT_HIGHLIGHT_CORNER_OUTSIDE_FILE : SLOT_HIGHLIGHT_CORNER_INSIDE_FILE;
    const Rect2f corners[4] = {
        outside ? Rect2f{-t, h, 0, h + t} : Rect2f{0, h - t, t, h},
        outside ? Rect2f{w, h, w + t, h + t} : Rect2f{w - t, h - t, w, h},
        outside ? Rect2f{w, -t, w + t, 0} : Rect2f{w - t, 0, w, t},
        outside ? Rect2f{-t, -t, 0, 0} : Rect2f{0, 0, t, t},
    };
    const float cornerTurns[4] = {0, -SLOT_PI / 2, SLOT_PI, SLOT_PI / 2};
    for (int i = 0; i < 4; ++i)
        out[i] = SlotHighlightQuad{corners[i], corners[i], cornerTurns[i], corner, Coord2f{8, 8}};
    // Inside edges get an extra half turn, so the same edge art faces the other way.
    const float r0 = outside ? 0 : SLOT_PI;
    // Inside edges stop t short at both ends to leave room for the corners: for a 64 by 64 slot
    // and t = 4 the top edge is (4, 60) to (60, 64). Outside, the corners lie beyond the slot and
    // the edge runs its full length, (0, 64) to (64, 68).
    const Rect2f edges[4] = {
        outside ? Rect2f{0, h, w, h + t} : Rect2f{t, h - t, w - t, h},
        outside ? Rect2f{w, 0, w + t, h} : Rect2f{w - t, t, w, h - t},
        outside ? Rect2f{-t, 0, 0, h} : Rect2f{0, t, t, h - t},
        outside ? Rect2f{0, -t, w, 0} : Rect2f{t, 0, w - t, t},
    };
    const float edgeTurns[4] = {r0, r0 - SLOT_PI / 2, r0 + SLOT_PI / 2, r0 + SLOT_PI};
    for (int i = 0; i < 4; ++i) {
        // Right and left edges take a quarter turn and need the lying strip; a half or full turn
        // leaves the top and bottom rectangles in place.
        const bool side = i == 1 || i == 2;
        out[4 + i] = SlotHighlightQuad{edges[i], side ? LyingStrip(edges[i]) : edges[i], edgeTurns[i],
                                       SLOT_HIGHLIGHT_EDGE_FILE, Coord2f{64, 8}};
    }
}

void SlotHighlight::SetHighlight(uint32_t placement, uint32_t color, float thickness) {
    ASSERTMSG(0.0f < thickness, "0.0f < highlightThickness");
    m_placement = placement;
    m_color = color;
    m_thickness = thickness;
    FrameInvalidate(m_frameId);
}

void SlotHighlight::OnDestroy() { CtlArtForget(m_frameId); }

void SlotHighlight::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    // The thickness starts at 0, so nothing is drawn before SetHighlight is called.
    if (!(m_thickness > 0))
        return;
    SlotHighlightQuad quads[8];
    SlotHighlightQuads(static_cast<const FrameContentRecord*>(in)->size, m_placement, m_thickness, quads);
    for (const SlotHighlightQuad& q : quads) {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(q.model);
        params.materialDims = q.materialDims;
        params.SetColor(m_color);
        if (q.rotation != 0)
            params.SetRotation(q.rotation);
        CtlArtAddQuad(m_frameId, &params, 2, &q.file, 1);
    }
}

void SlotHighlightProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SlotHighlight>::Proc(hdr, in, out); }

}  // namespace Ui
