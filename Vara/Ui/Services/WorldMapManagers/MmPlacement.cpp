/*
 * Converts points between screen and view space and fits item frames to the map's rim or parent
 * rectangle. The functions keep no state, so results depend on the arguments alone. MmClampToEdge
 * first decides whether an item counts as outside, then moves it; for rectangles that move is
 * Project, which MmRotatedEdgePoint also uses to turn an angle into a rim point. Both project from
 * the host's frame centre, which is expected to lie within the rectangle.
 */
#include "Vara/Ui/Services/WorldMapManagers/MmPlacement.h"

#include <cmath>

namespace Ui::WorldMapManagers {
namespace {

float Abs(float v) { return v < 0.0f ? -v : v; }
float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

// Along the line from c toward p until it meets the rectangle.
Coord2f Project(Coord2f c, Coord2f p, const Rect2f& r) {
    // For each axis the larger quotient is where the line leaves that pair of sides, and the
    // smaller of the two results is the side met first. From (50, 50) toward (150, 70) in a 0 to
    // 100 square, x gives 0.5 and y gives 2.5, so the result is (100, 60). A point already inside
    // is pushed outwards to the rim.
    const float d[2] = {p.x - c.x, p.y - c.y};
    const float lo[2] = {r.x0 - c.x, r.y0 - c.y}, hi[2] = {r.x1 - c.x, r.y1 - c.y};
    float t = INFINITY;
    for (int axis = 0; axis < 2; ++axis) {
        // An axis without movement never meets its sides, and dividing by its zero could give NaN.
        // If both are zero, t stays infinite and c is returned.
        if (d[axis] == 0.0f)
            continue;
        t = Min(t, Max(lo[axis] / d[axis], hi[axis] / d[axis]));
    }
    if (!std::isfinite(t))
        return c;
    return {c.x + d[0] * t, c.y + d[1] * t};
}

Rect2f Shrunk(const Rect2f& r, Coord2f half) { return {r.x0 + half.x, r.y0 + half.y, r.x1 - half.x, r.y1 - half.y}; }

bool Inside(const Rect2f& r, Coord2f p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

}  // namespace

Coord2f MmScreenToView(Coord2f point, const Rect2f& parent, float rectScale, Coord2u viewSize, float rotation) {
    const float s = rectScale != 0.0f && std::isfinite(rectScale) ? rectScale : 1.0f;
    const Coord2f c{(parent.x0 + parent.x1) * 0.5f, (parent.y0 + parent.y1) * 0.5f};
    const float w = viewSize.x ? static_cast<float>(viewSize.x) : 1.0f;
    const float h = viewSize.y ? static_cast<float>(viewSize.y) : 1.0f;
    // Moves the point into the parent's space, undoes the scale about the parent's centre, then
    // divides by the view size. With a parent from 0 to 200, scale 2 and a view 400 wide, x = 150
    // becomes 125 and then 0.3125.
    float x = ((point.x + parent.x0 - c.x) / s + c.x) / w;
    float y = ((point.y + parent.y0 - c.y) / s + c.y) / h;
    if (rotation != 0.0f) {
        const float cr = std::cos(rotation), sr = std::sin(rotation);
        const float dx = x - 0.5f, dy = y - 0.5f;
        x = dx * cr - dy * sr + 0.5f;
        y = dx * sr + dy * cr + 0.5f;
    }
    return {x, y};
}

// Reverses MmScreenToView for a scale of 1 and no rotation; neither of those is undone here.
Coord2f MmViewToScreen(Coord2f view, Coord2u viewSize, const Rect2f& parent) {
    return {view.x * static_cast<float>(viewSize.x) - parent.x0, view.y * static_cast<float>(viewSize.y) - parent.y0};
}

Coord2f MmTurnedSize(Coord2f size, float d) {
    const float c = std::cos(d), s = std::sin(d);
    // Opposite corners mirror each other, so turning the two diagonals is enough, and the larger
    // extent on each axis is the box. A 40 by 20 box turned a quarter becomes 20 by 40.
    return {Max(Abs(size.x * c - size.y * s), Abs(size.x * c + size.y * s)),
            Max(Abs(size.x * s + size.y * c), Abs(size.x * s - size.y * c))};
}

Coord2f MmTurnAbout(Coord2f point, Coord2f centre, float r) {
    // With r a quarter turn, (10, 0) about the origin goes to (0, -10).
    const float c = std::cos(-r), s = std::sin(-r);
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    return {centre.x + dx * c - dy * s, centre.y + dy * c + dx * s};
}

Coord2f MmClampToEdge(const MmRenderEdge& edge, const MmEdgeHost& host, Coord2f point, Coord2f size, uint32_t flags,
                      bool* onEdge) {
    *onEdge = false;
    if (edge.type == RENDER_EDGE_TYPE_CIRCLE) {
        const Coord2f d{point.x - edge.centre.x, point.y - edge.centre.y};
        const float squared = d.x * d.x + d.y * d.y;
        const float dist = squared < 1e-12f ? 0.0f : std::sqrt(squared);
        const float e = (size.x + size.y) / 4.0f;
        if (flags & MM_EDGE_PINNED) {
            *onEdge = dist >= edge.radius && dist >= e;
        } else {
            // Half the mean side stands in for the item's radius. A 24 by 24 item on a rim of
            // radius 100 counts as outside beyond 112, or beyond 94 with the inset, and then lands
            // at 100 either way.
            const float limit = edge.radius + e - (flags & MM_EDGE_INSET ? MM_EDGE_INSET_PIXELS : 0.0f);
            *onEdge = dist > limit;
        }
        // A point at the centre has no direction to move in, and the division below would fail.
        if (!*onEdge || dist == 0.0f)
            return point;
        return {edge.centre.x + d.x / dist * edge.radius, edge.centre.y + d.y / dist * edge.radius};
    }
    if (edge.type != RENDER_EDGE_TYPE_RECTANGLE)
        return point;
    const Rect2f& r = edge.rect;
    const Coord2f half{size.x * 0.5f, size.y * 0.5f};
    const Rect2f box{point.x - half.x, point.y - half.y, point.x + half.x, point.y + half.y};
    if (flags & MM_EDGE_PINNED) {
        bool inside;
        // With the inset, the item's centre has to be in the rectangle, or its box has to cover
        // the rectangle's centre; otherwise any overlap or touch of the box is enough.
        if (flags & MM_EDGE_INSET)
            inside = Inside(r, point) || Inside(box, {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f});
        else
            inside = box.x1 >= r.x0 && box.x0 <= r.x1 && box.y1 >= r.y0 && box.y0 <= r.y1;
        if (inside)
            return point;
        *onEdge = true;
        // For a non-zero host kind the target shrinks by half an item frame, so that the frame's
        // centre stops short of the rim.
        const Rect2f target =
            host.kind ? Shrunk(r, {host.itemFrameSize.x * 0.5f, host.itemFrameSize.y * 0.5f}) : r;
        return Project(host.frameCentre, point, target);
    }
    const float inset = flags & MM_EDGE_INSET ? MM_EDGE_INSET_PIXELS : 0.0f;
    // Growing the rectangle by half the item turns the box test into a point test. A 24-pixel item
    // against 0 to 100 gives -12 to 112, or 6 to 94 with the inset.
    const Rect2f expanded{r.x0 - (half.x - inset), r.y0 - (half.y - inset), r.x1 + (half.x - inset),
                          r.y1 + (half.y - inset)};
    if (Inside(expanded, point))
        return point;
    Rect2f target = r;
    if (host.kind)
        target = flags & MM_EDGE_ALWAYS ? Shrunk(r, {host.itemFrameSize.x * 0.5f, host.itemFrameSize.y * 0.5f})
                                        : Shrunk(r, half);
    // An item larger than the rectangle turns the shrunken target inside out; the point then stays
    // where it is and is not reported as on the edge.
    if (target.x1 < target.x0 || target.y1 < target.y0)
        return point;
    *onEdge = true;
    return Project(host.frameCentre, point, target);
}

Coord2f MmRotatedEdgePoint(const MmRenderEdge& edge, const MmEdgeHost& host, float r) {
    if (edge.type != RENDER_EDGE_TYPE_RECTANGLE)
        return host.frameCentre;
    // The distance sets a direction, since Project rescales it to the rim. An r of 0 aims along +y
    // and a quarter turn along +x. With a frame centre of (0, 0) the reach is 0 and the centre
    // itself comes back.
    const float reach = 3.0f * Max(host.frameCentre.x, host.frameCentre.y);
    const Coord2f far{host.frameCentre.x + std::sin(r) * reach, host.frameCentre.y + std::cos(r) * reach};
    return Project(host.frameCentre, far, edge.rect);
}

bool MmClipToParent(Coord2f* centre, Coord2f* size, Coord2f parentSize) {
    float lo[2] = {centre->x - size->x * 0.5f, centre->y - size->y * 0.5f};
    float hi[2] = {centre->x + size->x * 0.5f, centre->y + size->y * 0.5f};
    const float limit[2] = {parentSize.x, parentSize.y};
    for (int axis = 0; axis < 2; ++axis) {
        // Merely touching the border counts as outside, and the caller's centre and size are then
        // left unchanged.
        if (hi[axis] <= 0.0f || lo[axis] >= limit[axis])
            return false;
        // A centre of 5 and size of 20 span -5 to 15; clipped to 0 to 15, they become centre 7.5
        // and size 15.
        lo[axis] = Max(lo[axis], 0.0f);
        hi[axis] = Min(hi[axis], limit[axis]);
    }
    *centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f};
    *size = {hi[0] - lo[0], hi[1] - lo[1]};
    return true;
}

}  // namespace Ui::WorldMapManagers
