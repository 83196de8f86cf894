// The world trims: a textured band along one screen edge.

#include <cmath>
#include <numbers>

#include "Core/Basics/Assert.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"

namespace Ui {

namespace {

// Draws one textured band along the screen edge that a trim is anchored to. Messages set the edge
// and the type; a real change invalidates the frame, and the next content message draws a single
// quad. Nothing is drawn while the type is 0 or no edge has been set.
constexpr uint32_t WORLD_TRIM_ART = 17068193;
constexpr uint32_t WORLD_TRIM_SHADER = 6;
constexpr float WORLD_TRIM_TEXTURE_WIDTH = 1024, WORLD_TRIM_TEXTURE_HEIGHT = 64;

}  // namespace

void CGpnWorldTrimming::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CGpnWorldTrimming::OnDestroy() { CtlArtForget(m_frameId); }

void CGpnWorldTrimming::SetAnchorEdge(uint32_t edge) {
    ASSERTMSG(edge < ANCHOR_EDGES, "anchorEdge < ANCHOR_EDGES");
    // The same edge again is ignored, so repeated messages cost no redraw or new layout.
    if (edge >= ANCHOR_EDGES || edge == m_edge)
        return;
    m_edge = edge;
    FrameInvalidate(m_frameId);
    // The edge decides which way the band runs, so the size must be measured again as well as the
    // content redrawn.
    FrameInvalidateMeasure(m_frameId);
}

void CGpnWorldTrimming::SetTrimType(uint32_t trimType) {
    ASSERTMSG(trimType < TRIMMING_TYPES, "trimType < TRIMMING_TYPES");
    if (trimType < TRIMMING_TYPES && trimType != m_trimType) {
        m_trimType = trimType;
        // The measured size does not depend on the type, so only the content is redrawn.
        FrameInvalidate(m_frameId);
    }
}

void CGpnWorldTrimming::OnMeasure(FrameMeasureRecord* record) {
    switch (m_edge) {
    case 0:
    case 3: *record->nativeSize = Coord2f{record->maxWidth, GPN_WORLD_TRIM_BAND}; break;
    case 1:
    case 2: *record->nativeSize = Coord2f{GPN_WORLD_TRIM_BAND, record->maxHeight}; break;
    // Before an edge is set, m_edge is ANCHOR_EDGES and the trim takes no room.
    default: *record->nativeSize = Coord2f{0, 0}; break;
    }
}

void CGpnWorldTrimming::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    m_drawnQuads = 0;
    if (m_trimType == 0 || m_edge >= ANCHOR_EDGES)
        return;
    // Each trim shows the texture at a phase of its own, drawn once it first
    // shows it (a trim of type 0, as on most maps, never needs one).
    if (m_phase < 0)
        m_phase = RandomFloat01();
    const float sx = rect.x1 - rect.x0, sy = rect.y1 - rect.y0;
    const float pi = std::numbers::pi_v<float>;
    float length = sx, u0 = 0, u1 = 0, rotation = 0;
    switch (m_edge) {
    // Edges 0 and 2 end at texture coordinate 1 and edges 1 and 3 start at 0. A 1920 wide view
    // gives edge 0 the range -0.875 to 1 and edge 3 the range 0 to 1.875, both before the phase is
    // added.
    case 0: length = sx, u0 = 1 - sx / WORLD_TRIM_TEXTURE_WIDTH, u1 = 1, rotation = 0; break;
    case 1: length = sy, u0 = 0, u1 = sy / WORLD_TRIM_TEXTURE_WIDTH, rotation = -pi / 2; break;
    case 2: length = sy, u0 = 1 - sy / WORLD_TRIM_TEXTURE_WIDTH, u1 = 1, rotation = pi / 2; break;
    default: length = sx, u0 = 0, u1 = sx / WORLD_TRIM_TEXTURE_WIDTH, rotation = pi; break;
    }
    // The band is wider than the frame's 30 units: it reaches 17 units in
    // from the edge's middle line.
    const float shift = (WORLD_TRIM_TEXTURE_HEIGHT - GPN_WORLD_TRIM_BAND) / 2;
    // The angle pi / 2 + rotation points into the view for each edge: up for 0, right for 1, left
    // for 2 and down for 3. On edge 0 a frame from y 0 to 30 has its middle at 15; adding 17 gives
    // 32, so the 64 high band covers 0 to 64 and its outer side stays on the screen edge.
    const Coord2f c{(rect.x0 + rect.x1) / 2 + shift * std::cos(pi / 2 + rotation),
                    (rect.y0 + rect.y1) / 2 + shift * std::sin(pi / 2 + rotation)};
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(Rect2f{c.x - length / 2, c.y - WORLD_TRIM_TEXTURE_HEIGHT / 2, c.x + length / 2,
                               c.y + WORLD_TRIM_TEXTURE_HEIGHT / 2});
    params.SetRotation(rotation);
    params.SetTextureRects(Rect2f{m_phase + u0, 0, m_phase + u1, 1});
    params.materialDims = Coord2f{WORLD_TRIM_TEXTURE_WIDTH, WORLD_TRIM_TEXTURE_HEIGHT};
    params.SetColor(0xFFFFFFFF);
    const uint32_t file = WORLD_TRIM_ART;
    CtlArtAddQuad(m_frameId, &params, WORLD_TRIM_SHADER, &file, 1);
    ++m_drawnQuads;
}

void CGpnWorldTrimming::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (!in)
        return;
    const uint32_t value = *static_cast<const uint32_t*>(in);
    if (hdr->msgId == GPN_TRIM_MSG_SET_ANCHOR_EDGE)
        SetAnchorEdge(value);
    else if (hdr->msgId == GPN_TRIM_MSG_SET_TRIM_TYPE)
        SetTrimType(value);
}

void CGpnWorldTrimming::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // There is no update handling as in the damage trim: the band stands still, and the setters
    // ask for a redraw when something changes.
    if (msgId == FRAME_MSG_CONTENT)
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
}

void GpnWorldTrimmingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CGpnWorldTrimming>::Proc(hdr, in, out);
}

}  // namespace Ui
