#pragma once
// The map layout's free functions: conversions between a map's own
// coordinates and its continent's (the continent's y axis runs opposite to
// the map's), the distance from a point to a navigation link and the
// projection onto it, the floor at a world position, and lookups of
// continents, floors, layout maps and points of interest. They reach the
// layout through the calling thread's map layout context.
//
//   Coord2f onContinent;
//   if (MapLayoutMapToContinent(&onContinent, playerXy, mapId)) ...
//
// A map whose layout rectangles are invalid or empty converts nothing (the
// content is at fault: a log line, false).

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace MapLayoutClient {
class CNavigationLink;
class CNavigationNode;
}  // namespace MapLayoutClient

// Rectangles as {x0, y0, x1, y1}.
struct MapLayoutRect {
    float x0, y0, x1, y1;
};
struct MapLayoutRectU {
    uint32_t x0, y0, x1, y1;
};

// The right edge is not left of the left edge, the bottom not above the top.
bool MapLayoutRectIsValid(const MapLayoutRect& rect);

// The two rectangles of a layout map record (the continent one as unsigned
// integers: negative content values are refused, false).
bool MapLayoutMapGetRects(const void* layoutMap, MapLayoutRect* outMapRect, MapLayoutRectU* outContinentRect);
// Of the map id's layout map.
bool MapLayoutGetMapRects(uint32_t mapId, MapLayoutRect* outMapRect, MapLayoutRectU* outContinentRect);

// Both rectangles of a map as the layout cache keeps them; valid when the
// content's values were usable (both rectangles valid, the map's of some
// width and height).
struct MapLayoutRects {
    MapLayoutRect map;
    MapLayoutRectU continent;
    bool valid;
};
// Reads and checks a layout map's rectangles (a log line for unusable ones).
MapLayoutRects MapLayoutReadRects(const void* layoutMap);

namespace MapLayoutDetail {
inline bool RectsUsable(const MapLayoutRect& m, const MapLayoutRectU& c) {
    return m.x1 - m.x0 > 0.0f && m.y1 - m.y0 > 0.0f && c.x1 >= c.x0 && c.y1 >= c.y0;
}
}  // namespace MapLayoutDetail

// Conversions with given rectangles (false, out untouched, for invalid or
// empty ones; rectangles from content were checked, and logged, when the
// layout cache read them). Inline: the world map converts every marker
// every frame.
inline bool MapLayoutRectsContinentToMap(Coord2f* out, const Coord2f& point, const MapLayoutRect& mapRect,
                                         const MapLayoutRectU& continentRect) {
    if (!MapLayoutDetail::RectsUsable(mapRect, continentRect)) [[unlikely]]
        return false;
    const float cx0 = static_cast<float>(continentRect.x0), cx1 = static_cast<float>(continentRect.x1);
    const float cy0 = static_cast<float>(continentRect.y0), cy1 = static_cast<float>(continentRect.y1);
    out->x = (point.x - cx0) / (cx1 - cx0) * (mapRect.x1 - mapRect.x0) + mapRect.x0;
    out->y = (cy1 - point.y) / (cy1 - cy0) * (mapRect.y1 - mapRect.y0) + mapRect.y0;
    return true;
}
inline bool MapLayoutRectsMapToContinent(Coord2f* out, const Coord2f& point, const MapLayoutRect& mapRect,
                                         const MapLayoutRectU& continentRect) {
    if (!MapLayoutDetail::RectsUsable(mapRect, continentRect)) [[unlikely]]
        return false;
    const float cx0 = static_cast<float>(continentRect.x0), cx1 = static_cast<float>(continentRect.x1);
    const float cy0 = static_cast<float>(continentRect.y0), cy1 = static_cast<float>(continentRect.y1);
    out->x = (point.x - mapRect.x0) / (mapRect.x1 - mapRect.x0) * (cx1 - cx0) + cx0;
    out->y = cy1 - (cy1 - cy0) * (point.y - mapRect.y0) / (mapRect.y1 - mapRect.y0);
    return true;
}
// Of the map id's layout map; the three-component forms copy z.
bool MapLayoutContinentToMap(Coord2f* out, const Coord2f& point, uint32_t mapId);
bool MapLayoutContinentToMap3(Coord3f* out, const Coord3f& point, uint32_t mapId);
bool MapLayoutMapToContinent(Coord2f* out, const Coord2f& point, uint32_t mapId);
bool MapLayoutMapToContinent3(Coord3f* out, const Coord3f& point, uint32_t mapId);

// The squared distance from p to the segment [a, b], and in *parameter
// (when given) where the nearest point lies on it (0 for a segment of no
// length).
inline float MapLayoutSegmentDistanceSquared(const Coord3f& a, const Coord3f& b, const Coord3f& p,
                                             float* parameter = nullptr) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    float t = 0.0f;
    if (lengthSq > 0.0f) {
        t = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / lengthSq;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    if (parameter)
        *parameter = t;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
    return ex * ex + ey * ey + ez * ez;
}

// The end of the link nearer to the point (the first unless the second is strictly nearer).
const MapLayoutClient::CNavigationNode* MapLayoutNearerLinkNode(const MapLayoutClient::CNavigationLink* link,
                                                                const Coord3f& point);
// The distance from the point to the link's polyline (node 1, its
// intermediate points, node 2), and its square (what nearest-link searches compare).
float MapLayoutLinkDistance(const MapLayoutClient::CNavigationLink* link, const Coord3f& point);
float MapLayoutLinkDistanceSquared(const MapLayoutClient::CNavigationLink* link, const Coord3f& point);
// That distance; in *t the position of the nearest point along the link (0 to 1).
float MapLayoutLinkProject(const MapLayoutClient::CNavigationLink* link, const Coord3f& point, float* t);

// The surface at a world position (SURFACE_NONE without a finite position or a floor query).
uint64_t MapLayoutSurfaceAt(const Coord3f& point, uint32_t kind);
// The floor of a surface and its flags word (0 for no surface).
int32_t MapLayoutFloorFromSurface(const Coord3f& point, uint32_t* outFlags, uint64_t surfaceId);
int32_t MapLayoutFloorAt(const Coord3f& point, uint32_t kind);
// The map definition's default floor; 1 when there is no definition.
int32_t MapLayoutGetDefaultFloor(uint32_t mapId);

// Lookups; the flag tells whether the continent is the current one.
const void* MapLayoutFindMap(uint32_t mapId, bool* outOnCurrentContinent);
const void* MapLayoutGetContinentOfMap(uint32_t mapId);
// The point-of-interest entry of that id, searching every continent,
// floor, region and layout map in order (its layout map in *outLayoutMap
// when given); null (flag false) when absent.
const void* MapLayoutFindPoi(uint32_t poiId, bool* outOnCurrentContinent, const void** outLayoutMap = nullptr);
// The floor of the current continent with that id, or null.
const void* MapLayoutFindFloor(uint32_t floorId);
unsigned MapLayoutGetContinentCount();
const void* MapLayoutGetContinent(unsigned index);
const void* MapLayoutGetCurrentContinent();
const void* MapLayoutGetCurrentLayoutMap();

// The order of the four values 3, 0, 1, 2: 0 for equal values, else
// negative when a comes first.
int MapLayoutCompareOrder(uint32_t a, uint32_t b);
bool MapLayoutIsValidOrder(uint32_t a);
