#pragma once
// Ground-cover placement: coverage bytes become model instances. Every
// vertex reseeds the generator from its own coordinates, so a chunk placed
// again, in any order and on any thread, gives the same instances byte for
// byte. Placement only reads zones, definitions, pages and the terrain.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Zones/ZnData.h"
#include "Engine/Map/Zones/ZnZone.h"

class CRandom;
class IMapTerrain;
class IMapTerrainClient;

struct MapZonePlaceContext {
    // Ground normals averaged over a disc (z grows downward: (0, 0, -1) on
    // level ground); none, or where its heights are not loaded: level.
    const IMapTerrainClient* terrainClient = nullptr;
    const IMapTerrain* terrain = nullptr;  // ground heights; none: height 0
    MapRect clamp{};     // positions are clamped into it
    Matrix43 matrix{};   // the map's placement
    bool identity = true;
    float pageOrigin[2] = {0, 0};  // pages count from the map rectangle's minimum
};

// The context of a map: its terrain, its rectangle shrunk by 1.0 and its
// placement. local picks the local rectangle (the placement query) over the
// world one (population).
MapZonePlaceContext MapZonePlaceContextFromMap(const CMap* map, bool local);

// Setup flags.
constexpr uint16_t MAP_ZONE_SETUP_TILED = 0x1;
constexpr uint16_t MAP_ZONE_SETUP_NO_OWN_LOD = 0x2;
constexpr uint16_t MAP_ZONE_SETUP_NORMAL_MAP = 0x4;
constexpr uint16_t MAP_ZONE_SETUP_KEEP_INSTANCES = 0x8;
constexpr uint16_t MAP_ZONE_SETUP_NO_ALPHA = 0x10;
constexpr uint16_t MAP_ZONE_SETUP_COLOURED = 0x20;
constexpr uint16_t MAP_ZONE_SETUP_RANDOM_ALPHA = 0x40;

struct MapZoneLayerSetup {
    const char16_t* material;
    float fadeBegin, fadeEnd;
    uint32_t token;
    uint16_t flags;
    uint8_t layerIndex;  // 255: unset
    uint8_t used;
};

// Placement flags beyond the model's own.
constexpr uint32_t MAP_ZONE_PLACE_NO_JITTER = 0x1;
constexpr uint32_t MAP_ZONE_PLACE_GREY = 0x200;

struct MapZonePlacement {
    const char16_t* model;
    float position[3];
    float rotation[3];  // radians
    float scale;
    uint32_t flags;
    uint8_t layerIndex;
};

// The instance's transform: its rotation scaled, at its position.
void MapZonePlacementTransform(const MapZonePlacement& placement, Matrix43* out);

// Resets count setups (one per layer of the definition).
void MapZoneResetSetups(TArray<MapZoneLayerSetup>* setups, unsigned count);

// All placements of one zone in chunk (cx, cy), appended.
void MapZonePlaceChunk(const MapZone& zone, uint32_t cx, uint32_t cy, const MapZonePlaceContext& context,
                       const MapZoneData& data, int level, TArray<MapZoneLayerSetup>* setups,
                       TArray<MapZonePlacement>* placements);
// All placements of one painted page, appended (always the tiled variant).
void MapZonePlacePage(const MapZonePage& page, const MapZonePlaceContext& context, const MapZoneDef& def, int level,
                      TArray<MapZoneLayerSetup>* setups, TArray<MapZonePlacement>* placements);

// The vertex seed table (exposed for tests).
extern const uint32_t MAP_ZONE_SEED_TABLE[256];
