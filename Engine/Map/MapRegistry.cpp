// The registry of map module descriptors: one list per map type, written
// under one lock at start-up and only read afterwards.

#include "Engine/Map/MapModule.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Env/EnvModule.h"
#include "Engine/Map/Layers/Layers.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/MapMission.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Obstacle/Obstacle.h"
#include "Engine/Map/Occlusion/Occlusion.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Engine/Map/River/RiRiver.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Engine/Map/Surface/Surface.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnClientModule.h"
#include "Engine/Map/Zones/ZnContext.h"

namespace {

constexpr unsigned REGISTRY_LIST_MAX = 64;
// In a type mask bit n stands for map type n, so 0x7 puts a module into the lists of types 0, 1
// and 2.
constexpr uint32_t TYPES_012 = 0x7;
constexpr uint32_t TYPES_01 = 0x3;

constexpr uint32_t Bit(uint32_t id) { return MapModuleBit(id); }
constexpr uint32_t PARAMS = Bit(MAP_MODULE_PARAMS);

// The built-in modules in registration order. Modules whose code is not in
// this build have no load callback: the loader skips them.
constexpr MapModuleInfo s_builtins[] = {
    {MAP_MODULE_MISSION, u"Mission", TYPES_012, {PARAMS, PARAMS, PARAMS}, MapMissionLoad, MapModuleUnloadCommon,
     MapMissionCopy},
    {MAP_MODULE_PARAMS, u"Params", TYPES_012, {0, 0, 0}, MapParamsLoad, MapModuleUnloadCommon, MapParamsCopy},
    {MAP_MODULE_BLOCK, u"Block", TYPES_012, {PARAMS, PARAMS, PARAMS}, BlockModuleLoad, MapModuleUnloadCommon,
     BlockModuleCopy},
    {MAP_MODULE_TERRAIN,
     u"Terrain",
     TYPES_012,
     {Bit(MAP_MODULE_BLOCK) | PARAMS, Bit(MAP_MODULE_BLOCK) | PARAMS, PARAMS},
     TrnTerrainLoad,
     TrnTerrainUnload,
     TrnTerrainCopy},
    {MAP_MODULE_SURFACE, u"Surface", TYPES_012, {PARAMS, PARAMS, PARAMS}, SurfaceLoad, MapModuleUnloadCommon,
     SurfaceCopy},
    {MAP_MODULE_AREA, u"AREA", TYPES_012, {PARAMS, PARAMS, PARAMS}, AreaContextLoad, MapModuleUnloadCommon,
     AreaContextCopy},
    {MAP_MODULE_LAYERS, u"Layers", TYPES_012, {PARAMS, PARAMS, PARAMS}, LayersLoad, MapModuleUnloadCommon,
     LayersCopy},
    {MAP_MODULE_AUDIO,
     u"Audio",
     TYPES_01,
     {Bit(MAP_MODULE_ENVIRONMENT), Bit(MAP_MODULE_ENVIRONMENT), 0},
     MapAudioModuleLoad,
     MapModuleUnloadCommon,
     MapAudioModuleCopy},
    {MAP_MODULE_CUBEMAP, u"CubeMap", TYPES_01, {PARAMS, PARAMS, 0}, CubeMapCreate, MapModuleUnloadCommon,
     CubeMapStrip},
    {MAP_MODULE_DECAL,
     u"Decal",
     TYPES_01,
     {Bit(MAP_MODULE_PROP) | Bit(MAP_MODULE_TERRAIN_CLIENT), Bit(MAP_MODULE_PROP) | Bit(MAP_MODULE_TERRAIN_CLIENT), 0},
     DecalModuleCreate,
     MapModuleUnloadCommon,
     nullptr},
    {MAP_MODULE_ENVIRONMENT,
     u"Environment",
     TYPES_01,
     {Bit(MAP_MODULE_TERRAIN_CLIENT), Bit(MAP_MODULE_TERRAIN_CLIENT), 0},
     EnvContextCreate,
     MapModuleUnloadCommon,
     EnvStripEnvironmentChunk},
    {MAP_MODULE_LIGHT,
     u"Light",
     TYPES_01,
     {Bit(MAP_MODULE_ENVIRONMENT) | PARAMS, Bit(MAP_MODULE_ENVIRONMENT) | PARAMS, 0},
     LightModuleLoad,
     MapModuleUnloadCommon,
     LightModuleCopy},
    {MAP_MODULE_OBSTACLE, u"Obstacle", 0x1, {PARAMS, PARAMS, 0}, ObstacleModuleLoad, MapModuleUnloadCommon,
     ObstacleModuleCopy},
    {MAP_MODULE_OCCLUSION, u"Occlusion", TYPES_01, {PARAMS, PARAMS, 0}, OcclusionCreate, OcclusionDestroy,
     OcclusionStrip},
    {MAP_MODULE_PROP, u"Prop", TYPES_01, {PARAMS, PARAMS, 0}, PropModuleCreate, MapModuleUnloadCommon,
     PropStripChunk},
    {MAP_MODULE_RIVER, u"River", TYPES_01, {PARAMS, PARAMS, 0}, RiverModuleCreate, MapModuleUnloadCommon,
     RiverStripChunk},
    {MAP_MODULE_SHADOW, u"Shadow", TYPES_01, {PARAMS, PARAMS, 0}, ShadowModuleCreate, ShadowModuleRelease,
     ShadowStripChunk},
    {MAP_MODULE_TERRAIN_CLIENT,
     u"TerrainClient",
     TYPES_01,
     {Bit(MAP_MODULE_CUBEMAP) | PARAMS | Bit(MAP_MODULE_PROP) | Bit(MAP_MODULE_TERRAIN) | Bit(MAP_MODULE_ZONE),
      Bit(MAP_MODULE_CUBEMAP) | PARAMS | Bit(MAP_MODULE_PROP) | Bit(MAP_MODULE_TERRAIN) | Bit(MAP_MODULE_ZONE), 0},
     TrnClientModuleLoad,
     MapModuleUnloadCommon,
     nullptr},
    {MAP_MODULE_ZONE, u"Zone", TYPES_01, {PARAMS, PARAMS, 0}, ZoneModuleLoad, MapModuleUnloadCommon,
     ZoneModuleCopyChunk},
};
static_assert(sizeof(s_builtins) / sizeof(s_builtins[0]) == 19);

// MapRegisterModules still holds this lock when it calls MapModulesSortByDependency, which enters
// it again, so the lock must let its owning thread re-enter.
constinit CCriticalSection s_registryLock;
constinit MapModuleInfo s_lists[MAP_TYPES][REGISTRY_LIST_MAX] = {};
constinit unsigned s_listCounts[MAP_TYPES] = {};
constinit uint32_t s_maxModuleId = MODULE_COUNT_MAX - 1;
constinit bool s_registered = false;

// A descriptor has masks for types 0 to 2 only. A higher type counts as having no dependencies,
// and the sort then leaves its list in registration order.
uint32_t DependencyMask(const MapModuleInfo& info, unsigned mapType) {
    return mapType < 3 ? info.dependencies[mapType] : 0;
}

// A module registered under an id already listed takes the listed one's
// place: one entry per id loads the module and unloads it with its own
// callback, never with another module's.
void RegisterLocked(const MapModuleInfo& info) {
    ASSERT(info.id < MODULE_COUNT_MAX);
    for (unsigned type = 0; type < MAP_TYPES; ++type) {
        // The module gets its own copy of the descriptor in the list of each set bit. Replacing a
        // module under a narrower mask leaves the old entry in the other lists.
        if (!(info.typeMask & (1u << type)))
            continue;
        MapModuleInfo* list = s_lists[type];
        unsigned at = 0;
        // Stops at the entry with the same id or just past the end. The write below then either
        // replaces in place, keeping position and count, or fills the place just added.
        while (at < s_listCounts[type] && list[at].id != info.id)
            ++at;
        if (at == s_listCounts[type]) {
            ASSERT(s_listCounts[type] < REGISTRY_LIST_MAX);
            ++s_listCounts[type];
        }
        list[at] = info;
    }
    if (info.id > s_maxModuleId)
        s_maxModuleId = info.id;
}

}  // namespace

// For modules that need no more than their destructor. The deletion goes through the base class
// pointer, so it relies on a virtual destructor in IMapModule.
void MapModuleUnloadCommon(IMapModule* module) { MemDelete(module); }

// Adds one module ahead of MapRegisterModules; once that has run, the call is dropped without a
// report. Built-ins registered later replace an entry made here under the same id, so an override
// of a built-in has to come in through the extra array.
void MapRegisterModule(const MapModuleInfo& moduleInfo) {
    CCriticalSectionScope scope(s_registryLock);
    if (s_registered)
        return;
    ASSERT(moduleInfo.id < MODULE_COUNT_MAX);
    RegisterLocked(moduleInfo);
}

// Fills the lists once; later calls return at once until MapRegistryReset. Only list 1 is sorted
// here, so the other lists stay in registration order until MapModulesSortByDependency is called
// for them. With a count of 0 the extra pointer is not read.
void MapRegisterModules(const MapModuleInfo* extra, unsigned count) {
    CCriticalSectionScope scope(s_registryLock);
    if (s_registered)
        return;
    for (const MapModuleInfo& info : s_builtins)
        RegisterLocked(info);
    // Runs after the built-ins, so an extra module with a built-in's id wins.
    for (unsigned i = 0; i < count; ++i)
        RegisterLocked(extra[i]);
    MapModulesSortByDependency(1);
    s_registered = true;
}

// Reorders the list so that each module stands behind those it depends on. Take Mission, Params,
// Block, where the outer two need Params: Mission is swapped with Block, then Block with Params,
// which is placed, and the second pass places Block and Mission. Modules that do not depend on
// each other may therefore change order.
void MapModulesSortByDependency(unsigned mapType) {
    ASSERT(mapType < MAP_TYPES);
    CCriticalSectionScope scope(s_registryLock);
    MapModuleInfo* list = s_lists[mapType];
    const unsigned count = s_listCounts[mapType];
    uint32_t placed = 0;
    unsigned first = 0;
    // Each pass places what it can and swaps the rest behind it, to be tried
    // again in the next pass.
    while (first < count) {
        unsigned last = count - 1;
        bool progress = false;
        while (first <= last) {
            // A single dependency bit not yet in placed defers the module to the end of the
            // untried range; the entry that stood there is tried next.
            if (DependencyMask(list[first], mapType) & ~placed) {
                const MapModuleInfo deferred = list[first];
                list[first] = list[last];
                list[last] = deferred;
                // At 0 the decrement would wrap round to the largest unsigned value and the loop
                // would run off the list.
                if (last == 0)
                    break;
                --last;
            } else {
                placed |= MapModuleBit(list[first].id);
                ++first;
                progress = true;
            }
        }
        // A pass that places nothing would repeat itself for ever. This happens when modules wait
        // for each other or for one that is not in this list.
        if (!progress)
            ErrorAssertFailedFormat(__FILE__, __LINE__, "Dependency-sorting failed.");
    }
}

// Hands out the list itself, not a copy, and takes no lock: a later sort or reset changes what the
// caller sees.
const MapModuleInfo* MapModulesGet(unsigned mapType, unsigned* outCount) {
    ASSERT(mapType < MAP_TYPES);
    *outCount = s_listCounts[mapType];
    return s_lists[mapType];
}

uint32_t MapModulesGetMaxId() { return s_maxModuleId; }

bool MapModulesIsRegistered() { return s_registered; }

// Walks the list backwards, so in a sorted list a module goes before those it depends on. The
// table is indexed by module id, not by list position, and needs a slot for each id in the list,
// loaded or not.
void MapModulesDestroy(unsigned mapType, unsigned moduleCount, IMapModule** table) {
    ASSERT(mapType < MAP_TYPES);
    for (unsigned i = s_listCounts[mapType]; i-- > 0;) {
        const MapModuleInfo* ptr = &s_lists[mapType][i];
        ASSERT(ptr->id < moduleCount);
        // A module without an unload callback keeps its slot.
        if (ptr->unloadProc && table[ptr->id]) {
            ptr->unloadProc(table[ptr->id]);
            table[ptr->id] = nullptr;
        }
    }
}

// Sets the counts back so that registration can run again; old entries stay in memory but lie past
// the count. Maps must be destroyed first, because MapModulesDestroy finds the unload callbacks
// through these lists.
void MapRegistryReset() {
    CCriticalSectionScope scope(s_registryLock);
    for (unsigned type = 0; type < MAP_TYPES; ++type)
        s_listCounts[type] = 0;
    s_maxModuleId = MODULE_COUNT_MAX - 1;
    s_registered = false;
}
