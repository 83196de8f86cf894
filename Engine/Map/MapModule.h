#pragma once
// Map modules: every piece of map content (parameters, blocks, terrain,
// surfaces, areas, layers, ...) is a module object that a load callback makes
// from the map file and that the map keeps under a small module id. The
// process-wide registry says which module exists in which map type and in
// which order the modules of a map are loaded.

#include <cstdint>

#include "Core/Collections/Dictionary.h"

class CMap;
class IPackFile;

constexpr unsigned MAP_TYPES = 4;          // 0 'r', 1 'c' (the client's), 2 's', 3 'p' (a package only)
constexpr unsigned MAP_TYPE_NONE = 4;      // a file type whose letter names no map type
constexpr unsigned MAP_PROJECTS = 2;       // 0 "map", 1 "ngm"
constexpr unsigned MAP_PROJECT_NONE = 2;
constexpr unsigned MODULE_COUNT_MAX = 32;

enum MapModuleId : uint32_t {
    MAP_MODULE_AUDIO = 0,
    MAP_MODULE_BLOCK = 1,
    MAP_MODULE_COLLIDE = 2,
    MAP_MODULE_CUBEMAP = 4,
    MAP_MODULE_DECAL = 5,
    MAP_MODULE_ENVIRONMENT = 7,
    MAP_MODULE_8 = 8,  // no module of ours; the map forwards to one that is registered
    MAP_MODULE_LAYERS = 9,
    MAP_MODULE_LIGHT = 10,
    MAP_MODULE_MISSION = 11,
    MAP_MODULE_OBSTACLE = 13,
    MAP_MODULE_OCCLUSION = 15,
    MAP_MODULE_PARAMS = 16,
    MAP_MODULE_PROP = 17,
    MAP_MODULE_RIVER = 19,
    MAP_MODULE_SHADOW = 20,
    MAP_MODULE_SURFACE = 22,
    MAP_MODULE_TERRAIN = 23,
    MAP_MODULE_TERRAIN_CLIENT = 24,
    MAP_MODULE_WATER = 26,
    MAP_MODULE_ZONE = 27,
    MAP_MODULE_AREA = 28,
};

constexpr uint32_t MapModuleBit(uint32_t id) { return 1u << id; }

// What the map hands every module once a frame before drawing or querying.
struct MapViewRecord {
    float position[3];
    float direction[3];  // unit vector from position to target; zero when they coincide
    float up[3];
    float viewDistance;
    uint32_t reserved;
    uint32_t flags;
};

class IMapModule {
public:
    virtual ~IMapModule() = default;
    virtual bool IsReady() { return true; }
    virtual void PrepareFrame(const MapViewRecord& view) { (void)view; }
    virtual void PrepareQuery(const MapViewRecord& a, const MapViewRecord& b) {
        (void)a;
        (void)b;
    }
    // Fraction loaded, 1.0 when complete.
    virtual float GetLoadProgress() { return 1.0f; }
    // Re-reads the graphics options after they changed (modules that draw).
    virtual void RefreshSettings() {}
};

// Asks the Block module to take its block list from the map file's 'bloc'
// chunk and stream those blocks around the focus.
constexpr uint32_t MAP_LOAD_FLAG_BLOCK_CHUNKS = 0x20;
// The default map size of modules made without a pack file, in world units.
constexpr float MAP_DEFAULT_DIMS = 6144.0f;

struct MapModuleLoadArgs {
    float dims[2];
    uint8_t passThrough[16];  // from the loader's creator, opaque here
    uint32_t flags;
};

// (map, arguments, pack file or null) -> new module, or null on failure.
using MapModuleLoadProc = IMapModule* (*)(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
using MapModuleUnloadProc = void (*)(IMapModule* module);
// (copy record whose first word is the map type, source, destination).
using MapModuleCopyProc = bool (*)(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

struct MapModuleInfo {
    uint32_t id;
    const char16_t* name;
    uint32_t typeMask;         // bit t: the module exists in maps of type t
    uint32_t dependencies[3];  // per map type 0, 1, 2: ids that load first (bits)
    MapModuleLoadProc loadProc;    // null: a module whose code is not part of this build; skipped
    MapModuleUnloadProc unloadProc;
    MapModuleCopyProc copyProc;
};

// The common unload callback: deletes the module.
void MapModuleUnloadCommon(IMapModule* module);

// Registers the built-in modules once and then the given descriptors (the
// collision code hands in Collide and Water), sorts the type-1 list by
// dependency and seals the registry. Later calls do nothing.
void MapRegisterModules(const MapModuleInfo* extra, unsigned count);
// Appends a copy to the list of every type in its mask; nothing once sealed.
void MapRegisterModule(const MapModuleInfo& info);
// Orders one type's list so that every module follows its dependencies;
// fatal "Dependency-sorting failed." when that is impossible.
void MapModulesSortByDependency(unsigned mapType);
// The descriptors of a map type in load order (valid until the registry changes).
const MapModuleInfo* MapModulesGet(unsigned mapType, unsigned* outCount);
uint32_t MapModulesGetMaxId();
bool MapModulesIsRegistered();
// Unloads the modules of a table from the last descriptor to the first and clears their entries.
void MapModulesDestroy(unsigned mapType, unsigned moduleCount, IMapModule** table);
// Forgets every registration, for tests and tools that register their own sets.
void MapRegistryReset();

// What a data-strip callback (a descriptor's copy callback when a map file is
// prepared for the client) receives: its first word is the map type, as in
// every copy record; then the map file's path, the guid remap table the prop
// strip puts there, and flags (bit 0: merge bucketed props).
struct MapStripState {
    uint32_t mapType;
    const char16_t* mapPath;
    // Source prop id -> the instance prop that took it (ids not in it map
    // to themselves); null when the strip keeps no table.
    TDictionary<uint64_t, uint64_t>* guidRemap;
    uint32_t flags;
};
