#pragma once
// The map thunk: the calling thread's loaded maps, in a grid of tiles placed
// side by side, and the way the rest of the program reaches the current map
// (the one on the tile under the world origin) and its main modules. The
// client uses one tile. Maps in tiles belong to the thunk.
//
// A thread's thunk lives in its property context (slot PROP_SLOT_MAP_THUNK)
// from the first MapThunkGet until MapThunkDestroy. All map work happens on
// that thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Map.h"

class CAreaContext;

constexpr unsigned PROP_SLOT_MAP_THUNK = 7;

struct MapThunk {
    float tileSize[2] = {1.0f, 1.0f};
    uint32_t gridDims[2] = {1, 1};  // columns, rows
    MapRect gridRect = {0, 0, 0, 0};
    TArray<CMap*> tiles;
    uint32_t gridFlag = 0;  // 0: always tile 0; 1: the grid cell of the origin
};

// The calling thread's thunk, created on first use.
MapThunk* MapThunkGet();
// The map of the origin tile, or null.
CMap* MapThunkGetMap();
bool MapThunkIsMapCreated();
// True when a map exists and its name is exactly this (case-sensitive).
bool MapThunkIsMapNamed(const char16_t* name);
// Destroys the tile's map, if any, and stores this one (index below the tile count).
void MapThunkSetMap(CMap* map, unsigned tileIndex);
// One tile per tile record of a map entry: the tiles past the count are
// dropped (their maps are the caller's, as in MapThunkReset), new ones are empty.
void MapThunkSetTileCount(unsigned count);
// Single-tile mode with exactly one empty tile; the map it held is not destroyed.
void MapThunkReset();
// Destroys every tile's map and the thunk itself.
void MapThunkDestroy();
// Registers the thunk's end with its property context: a context that goes
// with an empty thunk (one that only answered queries) frees it. A thunk
// that still holds maps is its owner's to destroy, before the contexts whose
// objects point into its maps go.
void MapThunkStartup();
// Iterates the maps: null gives tile 0's map, anything else null.
CMap* MapThunkNextMap(const CMap* previous);

// The origin tile's modules, or null.
CAreaContext* MapThunkGetAreas();
IMapModule* MapThunkGetAudio();
IMapModule* MapThunkGetCollide();
IMapModule* MapThunkGetDecals();
IMapModule* MapThunkGetEnvironment();
IMapModule* MapThunkGetLights();
IMapModule* MapThunkGetProps();
IMapModule* MapThunkGetZones();

// Forwarded to the origin tile's map; nothing happens without one.
void MapThunkPrepareModules(const Coord3f& position, const Coord3f& target, const Coord3f& up, bool flag);
void MapThunkReapplyStates();
void MapThunkSetDetail(float detail);
// The terrain client's view distance; 1.0 without a map.
float MapThunkGetTerrainClientDistance();
// The terrain client's lowest budget level.
void MapThunkSetTerrainMinBudget(unsigned level);
// Forwarded to the origin tile's collision, audio and environment modules
// when present. The view advances the collision scene once a frame with
// the frame's elapsed seconds when they are above 0.
void MapThunkAdvanceCollide(float elapsed);
void MapThunkAudioOp(bool on);
void MapThunkSetEnvironmentTime(float time);  // 0..1
// The origin tile's map draws: PrepareRender, RenderScene, and RenderFinish
// when step is non-zero.
void MapThunkRender(int step, unsigned projectionMode, float fieldOfView, float farDistance);
void MapThunkPrepareRender(unsigned projectionMode, float fieldOfView, float farDistance);
void MapThunkRenderScene();
// Every map of the thunk re-reads the graphics options.
void MapThunkRefreshGraphics();
// False (rectangle untouched) without a map.
bool MapThunkGetMapRect(MapRect* out);

// Updates the maps of tiles 0, 1, ... up to the first empty tile.
void MapThunkUpdate(const Coord3f& position, const Coord3f& target, float elapsed, const Coord3f& up, bool flag);
