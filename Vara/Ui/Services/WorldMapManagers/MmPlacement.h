#pragma once
// The geometric half of the world-map render manager: between the host's
// pixels (screen space: its parent rectangle, origin top-left) and the
// map's view space (0 to 1 across the renderer's bounds), with the rect
// scale about the parent's centre and the rotation about the view's centre;
// an item's frame turned with its heading; the clamping of items outside a
// compass-like view onto its rim (a circle or a rectangle); and the clipping
// of a frame to the parent. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

namespace Ui::WorldMapManagers {

enum MmEdgeType : uint32_t { RENDER_EDGE_TYPE_NONE, RENDER_EDGE_TYPE_CIRCLE, RENDER_EDGE_TYPE_RECTANGLE };

// Edge handling per item: bit 0 the item keeps to the rim (and turns with
// its heading), bit 1 it is clamped even on the full map, bit 2 the outside
// test treats it as 18 pixels smaller.
enum : uint32_t { MM_EDGE_PINNED = 0x1, MM_EDGE_ALWAYS = 0x2, MM_EDGE_INSET = 0x4 };
constexpr float MM_EDGE_INSET_PIXELS = 18.0f;
constexpr Coord2f MM_MINIMUM_FRAME_SIZE{4.0f, 4.0f};

struct MmRenderEdge {
    MmEdgeType type = RENDER_EDGE_TYPE_NONE;
    Coord2f centre{0.0f, 0.0f};  // circle
    float radius = 0.0f;
    Rect2f rect{0.0f, 0.0f, 0.0f, 0.0f};  // rectangle
};

// The host around the edge: its kind (0 the compass, 1 the full map), its
// frame's centre and the size of its item frames.
struct MmEdgeHost {
    uint32_t kind = 0;
    Coord2f frameCentre{0.0f, 0.0f};
    Coord2f itemFrameSize{0.0f, 0.0f};
};

// A point of the parent rectangle in view space. A rect scale of 0 (a
// widget not laid out yet) counts as 1.
Coord2f MmScreenToView(Coord2f point, const Rect2f& parent, float rectScale, Coord2u viewSize, float rotation);
Coord2f MmViewToScreen(Coord2f view, Coord2u viewSize, const Rect2f& parent);
// The bounding box of a w × h box turned by d radians.
Coord2f MmTurnedSize(Coord2f size, float d);
// The point turned by -r about centre.
Coord2f MmTurnAbout(Coord2f point, Coord2f centre, float r);
// Where the item goes on the edge, and whether it is on it.
Coord2f MmClampToEdge(const MmRenderEdge& edge, const MmEdgeHost& host, Coord2f point, Coord2f size, uint32_t flags,
                      bool* onEdge);
// The rim point in the view's up direction turned by r (the frame's centre
// without a rectangle edge).
Coord2f MmRotatedEdgePoint(const MmRenderEdge& edge, const MmEdgeHost& host, float r);
// Clips the frame to the parent (0 to width, 0 to height): false when fully
// outside; a partly outside frame keeps its visible part, centred on it.
bool MmClipToParent(Coord2f* centre, Coord2f* size, Coord2f parentSize);

}  // namespace Ui::WorldMapManagers
