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

// Conversions with given rectangles (false, out untouched, for invalid or empty ones).
bool MapLayoutRectsContinentToMap(Coord2f* out, const Coord2f& point, const MapLayoutRect& mapRect,
                                  const MapLayoutRectU& continentRect);
bool MapLayoutRectsMapToContinent(Coord2f* out, const Coord2f& point, const MapLayoutRect& mapRect,
                                  const MapLayoutRectU& continentRect);
// Of the map id's layout map; the three-component forms copy z.
bool MapLayoutContinentToMap(Coord2f* out, const Coord2f& point, uint32_t mapId);
bool MapLayoutContinentToMap3(Coord3f* out, const Coord3f& point, uint32_t mapId);
bool MapLayoutMapToContinent(Coord2f* out, const Coord2f& point, uint32_t mapId);
bool MapLayoutMapToContinent3(Coord3f* out, const Coord3f& point, uint32_t mapId);

// The end of the link nearer to the point (the first unless the second is strictly nearer).
const MapLayoutClient::CNavigationNode* MapLayoutNearerLinkNode(const MapLayoutClient::CNavigationLink* link,
                                                                const Coord3f& point);
// The distance from the point to the link's polyline (node 1, its
// intermediate points, node 2).
float MapLayoutLinkDistance(const MapLayoutClient::CNavigationLink* link, const Coord3f& point);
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
