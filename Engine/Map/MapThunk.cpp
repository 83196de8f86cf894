/*
 * Keeps the calling thread's maps in an array of tiles and forwards calls to the map on the origin
 * tile. The forwarding functions go through MapThunkGetMap or OriginModule and do nothing, or
 * return a neutral value, when the map or module is absent. MapThunkReset or MapThunkSetTileCount
 * has to size the tile array before MapThunkSetMap can store a map. MapThunkSetMap and
 * MapThunkDestroy destroy maps, while the two sizing functions only forget the pointers.
 */
#include "Engine/Map/MapThunk.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapMorphRegion.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapQueries.h"

namespace {

// Looks the thunk up without creating it, so that destroying or refreshing does not make one just
// to find it empty.
MapThunk* Existing() { return static_cast<MapThunk*>(PropContextGetSafe()->slots[PROP_SLOT_MAP_THUNK]); }

// Tiles are counted row by row. With gridRect starting at (-150, -250), square tiles of 100 and 3
// columns, the origin lies in column 1 and row 2, which gives tile 1 + 2 * 3 = 7. The tile sizes
// must not be 0.
unsigned OriginTile(const MapThunk& thunk) {
    if (!thunk.gridFlag)
        return 0;
    const unsigned column = MathFloorToUnsigned((0.0f - thunk.gridRect.x0) / thunk.tileSize[0]);
    const unsigned row = MathFloorToUnsigned((0.0f - thunk.gridRect.y0) / thunk.tileSize[1]);
    return column + row * thunk.gridDims[0];
}

IMapModule* OriginModule(uint32_t id) {
    CMap* map = MapThunkGetMap();
    return map && map->HasModule(id) ? map->GetModule(id) : nullptr;
}

}  // namespace

MapThunk* MapThunkGet() {
    MapThunk* thunk = Existing();
    if (!thunk) {
        thunk = MemNew<MapThunk>(MemCategoryGetMapAssets());
        PropSet(PROP_SLOT_MAP_THUNK, thunk);
    }
    return thunk;
}

CMap* MapThunkGetMap() {
    const MapThunk* thunk = MapThunkGet();
    const unsigned tile = OriginTile(*thunk);
    // The bound covers a thunk without tiles as well as a grid cell past the array; both give
    // null.
    return tile < thunk->tiles.Count() ? thunk->tiles[tile] : nullptr;
}

bool MapThunkIsMapCreated() { return MapThunkGet()->tiles.Count() && MapThunkGetMap(); }

bool MapThunkIsMapNamed(const char16_t* name) {
    const CMap* map = MapThunkGetMap();
    return map && name && StrCmp(map->GetName(), name) == 0;
}

// The old map is destroyed before the new one is stored, so the caller must not pass the map
// already on the tile. Null empties the tile.
void MapThunkSetMap(CMap* map, unsigned tileIndex) {
    MapThunk* thunk = MapThunkGet();
    ASSERTMSG(tileIndex < thunk->tiles.Count(), "index < m_count");
    if (thunk->tiles[tileIndex])
        MapDestroy(thunk->tiles[tileIndex]);
    thunk->tiles[tileIndex] = map;
}

void MapThunkSetTileCount(unsigned count) {
    MapThunk* thunk = MapThunkGet();
    const unsigned old = thunk->tiles.Count();
    thunk->tiles.SetCount(count);
    // Clears just the tiles this call added: going from 1 to 4 sets tiles 1 to 3 to null, and
    // shrinking clears nothing.
    for (unsigned i = old; i < count; ++i)
        thunk->tiles[i] = nullptr;
}

void MapThunkReset() {
    MapThunk* thunk = MapThunkGet();
    thunk->gridFlag = 0;
    thunk->tiles.SetCount(1);
    thunk->tiles[0] = nullptr;
}

void MapThunkStartup() {
    PropRegisterDestroyer(PROP_SLOT_MAP_THUNK, [](void* object) {
        auto* thunk = static_cast<MapThunk*>(object);
        for (const CMap* map : thunk->tiles)
            if (map)
                return;
        MemDelete(thunk);
    });
}

void MapThunkDestroy() {
    MapThunk* thunk = Existing();
    if (!thunk)
        return;
    // The slot still holds the thunk while the maps go, so a MapThunkGet made during MapDestroy
    // finds this thunk and does not create a second one.
    for (CMap* map : thunk->tiles)
        if (map)
            MapDestroy(map);
    MorphRegionGet().ReleaseResources();
    MemDelete(thunk);
    PropSet(PROP_SLOT_MAP_THUNK, nullptr);
}

// Walks the tile array itself, because MapThunkNextMap ends after tile 0.
void MapRefreshQuality() {
    if (MapThunk* thunk = Existing())
        for (CMap* map : thunk->tiles)
            if (map)
                map->RefreshGraphics();
}

CMap* MapThunkNextMap(const CMap* previous) {
    if (previous)
        return nullptr;
    const MapThunk* thunk = MapThunkGet();
    return thunk->tiles.Count() ? thunk->tiles[0] : nullptr;
}

// The cast is not checked at run time: it relies on the module under this id being a CAreaContext.
// The casts to module interfaces further down rely on their ids in the same way.
CAreaContext* MapThunkGetAreas() { return static_cast<CAreaContext*>(OriginModule(MAP_MODULE_AREA)); }
IMapModule* MapThunkGetAudio() { return OriginModule(MAP_MODULE_AUDIO); }
IMapModule* MapThunkGetCollide() { return OriginModule(MAP_MODULE_COLLIDE); }
IMapModule* MapThunkGetDecals() { return OriginModule(MAP_MODULE_DECAL); }
IMapModule* MapThunkGetEnvironment() { return OriginModule(MAP_MODULE_ENVIRONMENT); }
IMapModule* MapThunkGetLights() { return OriginModule(MAP_MODULE_LIGHT); }
IMapModule* MapThunkGetProps() { return OriginModule(MAP_MODULE_PROP); }
IMapModule* MapThunkGetZones() { return OriginModule(MAP_MODULE_ZONE); }

void MapThunkPrepareModules(const Coord3f& position, const Coord3f& target, const Coord3f& up, bool flag) {
    if (CMap* map = MapThunkGetMap())
        map->PrepareModules(position, target, up, flag);
}

void MapThunkReapplyStates() {
    if (CMap* map = MapThunkGetMap())
        map->ReapplyStates();
}

void MapThunkSetDetail(float detail) {
    if (CMap* map = MapThunkGetMap())
        map->SetDetail(detail);
}

float MapThunkGetTerrainClientDistance() {
    const CMap* map = MapThunkGetMap();
    return map ? map->GetTerrainClientDistance() : 1.0f;
}

void MapThunkSetTerrainMinBudget(unsigned level) {
    if (IMapModule* client = OriginModule(MAP_MODULE_TERRAIN_CLIENT))
        static_cast<IMapTerrainClient*>(client)->SetMinBudgetLevel(level);
}

void MapThunkAdvanceCollide(float elapsed) {
    if (IMapModule* collide = OriginModule(MAP_MODULE_COLLIDE))
        static_cast<IMapCollide*>(collide)->Advance(elapsed);
}

void MapThunkAudioOp(bool on) {
    if (IMapModule* audio = OriginModule(MAP_MODULE_AUDIO))
        static_cast<IMapAudio*>(audio)->SetUseCameraListener(on);
}

void MapThunkSetEnvironmentTime(float time) {
    if (IMapModule* environment = OriginModule(MAP_MODULE_ENVIRONMENT))
        static_cast<IMapEnvironment*>(environment)->SetTime(time);
}

// CMap::Render takes these values in another order. Field of view and far distance are both plain
// floats, so exchanging them would still compile.
void MapThunkRender(int step, unsigned projectionMode, float fieldOfView, float farDistance) {
    if (CMap* map = MapThunkGetMap())
        map->Render(fieldOfView, farDistance, step, projectionMode);
}

void MapThunkPrepareRender(unsigned projectionMode, float fieldOfView, float farDistance) {
    if (CMap* map = MapThunkGetMap())
        map->PrepareRender(fieldOfView, farDistance, projectionMode);
}

// Runs the post-processing step hook with step 1. Unlike MapThunkRender, it neither prepares the
// frame nor calls RenderFinish.
void MapThunkRenderScene() {
    if (CMap* map = MapThunkGetMap())
        map->RenderScene(1);
}

void MapThunkRefreshGraphics() {
    for (CMap* map = MapThunkNextMap(nullptr); map; map = MapThunkNextMap(map))
        map->RefreshGraphics();
}

bool MapThunkGetMapRect(MapRect* out) {
    ASSERT(out);
    const CMap* map = MapThunkGetMap();
    if (!map)
        return false;
    *out = map->GetMapRect();
    return true;
}

void MapThunkUpdate(const Coord3f& position, const Coord3f& target, float elapsed, const Coord3f& up, bool flag) {
    const MapHooks& hooks = MapHooksGet();
    if (hooks.perfBegin)
        hooks.perfBegin("MapMorphRegion");
    // The morph region takes a view direction, not the target point: position (10, 0, 0) and
    // target (10, 5, 0) give (0, 5, 0). The vector is not normalised.
    MorphRegionGet().Update(elapsed, position, {target.x - position.x, target.y - position.y, target.z - position.z},
                            flag);
    if (hooks.perfEnd)
        hooks.perfEnd("MapMorphRegion");
    const MapThunk* thunk = MapThunkGet();
    for (unsigned i = 0; i < thunk->tiles.Count() && thunk->tiles[i]; ++i)
        thunk->tiles[i]->Update(elapsed, position, target, up);
}
