// Coordinates and lookups of the map layout.

#include "Vara/World/Layout/MlConst.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"

using MapLayoutClient::CNavigationLink;
using MapLayoutClient::CNavigationNode;
using CharClient::ProgressContentU32;
namespace MlSchema = MapLayoutSchema;

namespace {

// Reinterprets the stored 32 bits rather than converting their value: 0x3F800000 reads as 1.0f.
float LoadFloat(const void* record, uint32_t offset) {
    const uint32_t bits = ProgressContentU32(record, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float SquaredDistance(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The parameter is the place along the segment, 0 at a and 1 at b, as MapLayoutLinkProject uses
// it.
float SegmentDistance(const Coord3f& a, const Coord3f& b, const Coord3f& p, float* parameter) {
    return std::sqrt(MapLayoutSegmentDistanceSquared(a, b, p, parameter));
}

// The polyline's vertex index: node 1, the intermediate points, node 2.
Coord3f LinkVertex(const CNavigationLink* link, unsigned index) {
    // With 2 intermediate points, index 0 is node 1, 1 and 2 are points 0 and 1, and 3 is node 2.
    // The shift by one comes from node 1 standing first.
    if (index == 0)
        return link->GetNode1()->GetPosition();
    if (index <= link->GetPointCount())
        return link->GetPoint(index - 1);
    return link->GetNode2()->GetPosition();
}

MapLayoutClient::CContext* Layout() { return MapLayoutClientContext(); }

// 0 stands for no map, which MapLayoutGetDefaultFloor answers with floor 1.
uint32_t CurrentMapId() {
    const MissionClient::CContext* mission = MissionClientContext();
    return mission ? mission->GetMapId() : 0;
}

}  // namespace

// A rectangle of zero width or height passes, so code that divides by the size must check that
// separately. A NaN edge fails the comparison.
bool MapLayoutRectIsValid(const MapLayoutRect& rect) { return rect.x1 >= rect.x0 && rect.y1 >= rect.y0; }

// The return value decides whether the outputs count: outMapRect is filled before the continent
// values are checked, so it may be written even when the answer is false.
bool MapLayoutMapGetRects(const void* layoutMap, MapLayoutRect* outMapRect, MapLayoutRectU* outContinentRect) {
    ASSERTMSG(outMapRect, "outMapRect");
    ASSERTMSG(outContinentRect, "outContinentRect");
    DATA_CHECK(layoutMap, false, "mapLayoutMap");
    *outMapRect = {LoadFloat(layoutMap, MlSchema::MAP_RECT), LoadFloat(layoutMap, MlSchema::MAP_RECT + 4),
                   LoadFloat(layoutMap, MlSchema::MAP_RECT + 8), LoadFloat(layoutMap, MlSchema::MAP_RECT + 12)};
    // The content holds these as floats, and converting one outside the unsigned range is
    // undefined in C++, so each is checked before the cast. The cast drops fractions: 12.75
    // becomes 12.
    float continent[4];
    for (unsigned i = 0; i < 4; ++i) {
        continent[i] = LoadFloat(layoutMap, MlSchema::MAP_CONTINENT_RECT + 4 * i);
        // Also refuses NaN and values past the unsigned range.
        DATA_CHECK(continent[i] >= 0.0f && continent[i] < 4294967296.0f, false,
                   "map layout: continent rectangle value %u is %f", i, static_cast<double>(continent[i]));
    }
    *outContinentRect = {static_cast<uint32_t>(continent[0]), static_cast<uint32_t>(continent[1]),
                         static_cast<uint32_t>(continent[2]), static_cast<uint32_t>(continent[3])};
    return true;
}

// Both outputs keep their old values when this returns false.
bool MapLayoutGetMapRects(uint32_t mapId, MapLayoutRect* outMapRect, MapLayoutRectU* outContinentRect) {
    MapLayoutClient::CContext* layout = Layout();
    // FindMap has said what it could not find, the cache what it could not use.
    const MapLayoutRects* rects = layout ? layout->FindMapRects(mapId) : nullptr;
    if (!rects)
        return false;
    *outMapRect = rects->map;
    *outContinentRect = rects->continent;
    return true;
}

namespace {

// Logs unusable rectangles; false.
bool RefuseRects(const MapLayoutRect& mapRect, const MapLayoutRectU& continentRect) {
    // Called only for rectangles already found unusable; the checks run from the general fault to
    // the particular one, and the first that fails names the reason.
    DATA_CHECK(MapLayoutRectIsValid(mapRect) && continentRect.x1 >= continentRect.x0 &&
                   continentRect.y1 >= continentRect.y0,
               false, "map layout: an invalid rectangle");
    // An x0 and x1 both at 100 pass the order check above but leave no width, which is caught
    // here.
    DATA_CHECK(mapRect.x1 - mapRect.x0 > 0.0f, false, "mapSize.x > 0");
    DATA_CHECK(mapRect.y1 - mapRect.y0 > 0.0f, false, "mapSize.y > 0");
    // Reached when none of the checks above names the reason; the caller's verdict still stands.
    return false;
}

}  // namespace

// Reads and judges the rectangles once, so that users can rely on the valid flag instead of
// checking again.
MapLayoutRects MapLayoutReadRects(const void* layoutMap) {
    MapLayoutRects rects = {};
    rects.valid = MapLayoutMapGetRects(layoutMap, &rects.map, &rects.continent);
    // A failed read has reported its own reason, so only rectangles that were read but cannot be
    // used go on to RefuseRects.
    if (rects.valid && !MapLayoutDetail::RectsUsable(rects.map, rects.continent))
        rects.valid = RefuseRects(rects.map, rects.continent);
    return rects;
}

// False without a layout context, without usable rectangles for the map, or when the conversion
// itself refuses.
bool MapLayoutContinentToMap(Coord2f* out, const Coord2f& point, uint32_t mapId) {
    MapLayoutClient::CContext* layout = Layout();
    const MapLayoutRects* rects = layout ? layout->FindMapRects(mapId) : nullptr;
    return rects && MapLayoutRectsContinentToMap(out, point, rects->map, rects->continent);
}

// Only x and y are converted; z passes through unchanged. out is written on success alone, and
// because the result is built from a local first, out and point may be the same object.
bool MapLayoutContinentToMap3(Coord3f* out, const Coord3f& point, uint32_t mapId) {
    Coord2f xy;
    if (!MapLayoutContinentToMap(&xy, {point.x, point.y}, mapId))
        return false;
    *out = {xy.x, xy.y, point.z};
    return true;
}

// The opposite direction of MapLayoutContinentToMap, with the same rectangles and the same reasons
// for false.
bool MapLayoutMapToContinent(Coord2f* out, const Coord2f& point, uint32_t mapId) {
    MapLayoutClient::CContext* layout = Layout();
    const MapLayoutRects* rects = layout ? layout->FindMapRects(mapId) : nullptr;
    return rects && MapLayoutRectsMapToContinent(out, point, rects->map, rects->continent);
}

// Height is carried over as it is, and a failed conversion leaves out untouched.
bool MapLayoutMapToContinent3(Coord3f* out, const Coord3f& point, uint32_t mapId) {
    Coord2f xy;
    if (!MapLayoutMapToContinent(&xy, {point.x, point.y}, mapId))
        return false;
    *out = {xy.x, xy.y, point.z};
    return true;
}

// Compares squared distances, which is enough to rank the two ends. A tie goes to node 1, and so
// does a NaN distance, since both comparisons are then false.
const CNavigationNode* MapLayoutNearerLinkNode(const CNavigationLink* link, const Coord3f& point) {
    ASSERTMSG(link, "link");
    if (!link)
        return nullptr;
    const float first = SquaredDistance(point, link->GetNode1()->GetPosition());
    const float second = SquaredDistance(point, link->GetNode2()->GetPosition());
    return second > first ? link->GetNode1() : (first > second ? link->GetNode2() : link->GetNode1());
}

// Measures the polyline from the link itself, where the graph's own search reads flat copies. The
// link must not be null.
float MapLayoutLinkDistanceSquared(const CNavigationLink* link, const Coord3f& point) {
    const unsigned points = link->GetPointCount();
    Coord3f from = link->GetNode1()->GetPosition();
    float best = 0.0f;
    // One more segment than points: the last round ends at node 2, and a link without points is
    // the single segment between its nodes.
    for (unsigned s = 0; s <= points; ++s) {
        const Coord3f to = s < points ? link->GetPoint(s) : link->GetNode2()->GetPosition();
        const float distance = MapLayoutSegmentDistanceSquared(from, to, point);
        // The first segment always sets best, whose starting 0 would otherwise win every
        // comparison.
        if (s == 0 || distance < best)
            best = distance;
        from = to;
    }
    return best;
}

// The root is taken once, after the least square is known.
float MapLayoutLinkDistance(const CNavigationLink* link, const Coord3f& point) {
    return std::sqrt(MapLayoutLinkDistanceSquared(link, point));
}

// Returns the distance to the polyline and sets t to the nearest place as a share of the whole
// length, 0 at node 1 and 1 at node 2. With equal distances the earlier segment is kept.
float MapLayoutLinkProject(const CNavigationLink* link, const Coord3f& point, float* t) {
    ASSERTMSG(t, "t");
    const unsigned segments = link->GetPointCount() + 1;
    float best = 0.0f, bestArc = 0.0f, total = 0.0f;
    Coord3f from = LinkVertex(link, 0);
    for (unsigned s = 0; s < segments; ++s) {
        const Coord3f to = LinkVertex(link, s + 1);
        const float length = std::sqrt(SquaredDistance(from, to));
        total += length;
        float parameter;
        const float distance = SegmentDistance(from, to, point, &parameter);
        if (s == 0 || distance < best) {
            best = distance;
            // total already includes this segment, so the part beyond the nearest place is taken
            // off. For segments of 30 and 10 and a parameter of 0.5 on the second, the arc is 40 -
            // 5 = 35, and t is 35 / 40 = 0.875.
            bestArc = total - (1.0f - parameter) * length;
        }
        from = to;
    }
    // A link whose vertices all coincide has no length, and t is then 0 instead of a division by
    // zero.
    float along = total > 0.0f ? bestArc / total : 0.0f;
    // Rounding may carry the ratio a hair past either end.
    along = along < 0.0f ? 0.0f : (along > 1.0f ? 1.0f : along);
    if (t)
        *t = along;
    return best;
}

// SURFACE_NONE covers a point with an infinite or NaN coordinate as well as a world that is absent
// or has no floor query, so callers need only one test.
uint64_t MapLayoutSurfaceAt(const Coord3f& point, uint32_t kind) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return MapLayoutClient::SURFACE_NONE;
    MapLayoutClient::IWorld* world = MapLayoutClient::MapLayoutCliGetWorld();
    if (!world || !world->HasFloorQuery())
        return MapLayoutClient::SURFACE_NONE;
    return world->FindSurface(point, MapLayoutClient::SURFACE_NONE, kind);
}

// Falls back to the current map's default floor whenever the surface gives no floor of its own.
// The point does not influence the result.
int32_t MapLayoutFloorFromSurface(const Coord3f& point, uint32_t* outFlags, uint64_t surfaceId) {
    (void)point;
    uint32_t flags = 0;
    int32_t floor = 0;
    MapLayoutClient::IWorld* world = MapLayoutClient::MapLayoutCliGetWorld();
    // The order matters: the world is tested for null before it is asked anything, and described
    // only if it has a floor query.
    const bool described =
        surfaceId != MapLayoutClient::SURFACE_NONE && world && world->HasFloorQuery() && world->DescribeSurface(surfaceId, &flags, &floor);
    // Clears anything a failed DescribeSurface may have left, so the caller sees 0 for an
    // undescribed surface.
    if (!described)
        flags = 0;
    if (outFlags)
        *outFlags = flags;
    // With the default flag set, the surface's own floor number is ignored, though outFlags still
    // reports the flag.
    if (!described || (flags & MapLayoutClient::FLOOR_FLAG_DEFAULT))
        return MapLayoutGetDefaultFloor(CurrentMapId());
    return floor;
}

// A point without a surface needs no special case, since SURFACE_NONE leads
// MapLayoutFloorFromSurface to the default floor.
int32_t MapLayoutFloorAt(const Coord3f& point, uint32_t kind) {
    return MapLayoutFloorFromSurface(point, nullptr, MapLayoutSurfaceAt(point, kind));
}

// Floor 1 is the answer both for map 0 and for a map without a definition.
int32_t MapLayoutGetDefaultFloor(uint32_t mapId) {
    const void* mapDef = mapId ? ContentContext()->GetMapDef(mapId) : nullptr;
    return mapDef ? MapLayoutClient::MapLayoutMapDefGetDefaultFloor(mapDef) : 1;
}

// A map that is found implies a layout context, so the short-circuit keeps layout from being used
// while null. Continents are compared by record address.
const void* MapLayoutFindMap(uint32_t mapId, bool* outOnCurrentContinent) {
    MapLayoutClient::CContext* layout = Layout();
    const void* continent = nullptr;
    const void* layoutMap = layout ? layout->FindMap(mapId, &continent) : nullptr;
    if (outOnCurrentContinent)
        *outOnCurrentContinent = layoutMap && continent == layout->GetCurrentContinent();
    return layoutMap;
}

// Only the continent that FindMap reports is wanted, so its return value is dropped; without a
// layout context the result is null.
const void* MapLayoutGetContinentOfMap(uint32_t mapId) {
    MapLayoutClient::CContext* layout = Layout();
    const void* continent = nullptr;
    if (layout)
        layout->FindMap(mapId, &continent);
    return continent;
}

// Walks continents, floors, regions, maps and their points in content order and stops at the first
// matching id. The outputs are cleared first, so a failed search leaves false and null. The cost
// grows with the whole layout, as nothing is indexed by id.
const void* MapLayoutFindPoi(uint32_t poiId, bool* outOnCurrentContinent, const void** outLayoutMap) {
    if (outOnCurrentContinent)
        *outOnCurrentContinent = false;
    if (outLayoutMap)
        *outLayoutMap = nullptr;
    MapLayoutClient::CContext* layout = Layout();
    if (!layout)
        return nullptr;
    const unsigned continents = layout->GetContinentCount();
    for (unsigned c = 0; c < continents; ++c) {
        const void* continent = layout->GetContinent(c);
        const unsigned floors = MapLayoutClient::MapLayoutListCount(continent, MlSchema::CONTINENT_FLOOR_COUNT);
        for (unsigned f = 0; f < floors; ++f) {
            const void* floor = MapLayoutClient::MapLayoutListRecord(continent, MlSchema::CONTINENT_FLOORS, f, MlSchema::FLOOR_BYTES);
            const unsigned regions = MapLayoutClient::MapLayoutListCount(floor, MlSchema::FLOOR_REGION_COUNT);
            for (unsigned r = 0; r < regions; ++r) {
                const void* region = MapLayoutClient::MapLayoutListRecord(floor, MlSchema::FLOOR_REGIONS, r, MlSchema::REGION_BYTES);
                const unsigned maps = MapLayoutClient::MapLayoutListCount(region, MlSchema::REGION_MAP_COUNT);
                for (unsigned m = 0; m < maps; ++m) {
                    const void* layoutMap = MapLayoutClient::MapLayoutListRecord(region, MlSchema::REGION_MAPS, m, MlSchema::LAYOUT_MAP_BYTES);
                    const unsigned pois = MapLayoutClient::MapLayoutListCount(layoutMap, MlSchema::MAP_POI_COUNT);
                    for (unsigned p = 0; p < pois; ++p) {
                        const void* poi =
                            CharClient::ProgressContentElement(layoutMap, MlSchema::MAP_POIS, p, MlSchema::POI_BYTES);
                        // A missing element is skipped before its id is read.
                        if (!poi || ProgressContentU32(poi, MlSchema::POI_ID) != poiId)
                            continue;
                        if (outOnCurrentContinent)
                            *outOnCurrentContinent = continent == layout->GetCurrentContinent();
                        if (outLayoutMap)
                            *outLayoutMap = layoutMap;
                        return poi;
                    }
                }
            }
        }
    }
    return nullptr;
}

// Searches the current continent alone, unlike MapLayoutFindPoi, so a floor of another continent
// gives null.
const void* MapLayoutFindFloor(uint32_t floorId) {
    MapLayoutClient::CContext* layout = Layout();
    const void* continent = layout ? layout->GetCurrentContinent() : nullptr;
    const unsigned floors = MapLayoutClient::MapLayoutListCount(continent, MlSchema::CONTINENT_FLOOR_COUNT);
    for (unsigned f = 0; f < floors; ++f) {
        const void* floor = MapLayoutClient::MapLayoutListRecord(continent, MlSchema::CONTINENT_FLOORS, f, MlSchema::FLOOR_BYTES);
        if (floor && ProgressContentU32(floor, MlSchema::FLOOR_ID) == floorId)
            return floor;
    }
    return nullptr;
}

// Without a layout context the count is 0, so a loop up to it never asks for a continent.
unsigned MapLayoutGetContinentCount() {
    MapLayoutClient::CContext* layout = Layout();
    return layout ? layout->GetContinentCount() : 0;
}

const void* MapLayoutGetContinent(unsigned index) {
    MapLayoutClient::CContext* layout = Layout();
    return layout ? layout->GetContinent(index) : nullptr;
}

const void* MapLayoutGetCurrentContinent() {
    MapLayoutClient::CContext* layout = Layout();
    return layout ? layout->GetCurrentContinent() : nullptr;
}

const void* MapLayoutGetCurrentLayoutMap() {
    MapLayoutClient::CContext* layout = Layout();
    return layout ? layout->GetCurrentLayoutMap() : nullptr;
}

// Values 0 to 3 are rotated before comparing, so 3 comes first, then 0, 1, 2, and from 4 on the
// plain order holds. Comparing 3 with 0 gives 0 - 1, so -1; comparing 2 with 4 gives 3 - 4, also
// -1.
int MapLayoutCompareOrder(uint32_t a, uint32_t b) {
    if (a == b)
        return 0;
    // The rotation maps different inputs to different results, so only equal inputs compare as 0.
    // The signed 64-bit type keeps the difference of two large unsigned values from wrapping.
    const auto next = [](uint32_t v) { return v < 4 ? static_cast<int64_t>((v + 1) % 4) : static_cast<int64_t>(v); };
    const int64_t difference = next(a) - next(b);
    return difference < 0 ? -1 : 1;
}

// Accepts exactly the four values that MapLayoutCompareOrder rotates.
bool MapLayoutIsValidOrder(uint32_t a) { return a < 4; }
