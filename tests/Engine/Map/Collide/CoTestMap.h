#pragma once
// The collision test map: the map tests' hill terrain and the collision
// chunk of CoChunkFixture.h; and a scene loaded from it as the map loads its
// modules.

#include <cmath>
#include <vector>

#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "Engine/Map/Collide/CoScene.h"
#include "tests/Engine/Map/Collide/CoChunkFixture.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace cotest {

inline std::vector<uint8_t> WriteCollideMap(const PackMapCollideV14* chunk, bool withTerrain = true,
                                            float (*height)(int, int) = maptest::HillHeight) {
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    MapParam params = {{-6144, -6144, 6144, 6144}, 0x10, {}};
    writer.WriteParams(params);
    if (withTerrain) {
        maptest::TerrainFixture terrain(64, 64, height);
        writer.WriteTerrain(terrain.Chunk());
    }
    if (chunk)
        writer.WriteChunk(MAP_CHUNK_HAVK, MAP_HAVK_VERSION, PACK_MAP_COLLIDE_V14, chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A map with Params, the terrain and the Collide module made from the bytes.
struct CollideMap {
    CMap* map = nullptr;
    CCollideScene* scene = nullptr;

    explicit CollideMap(const std::vector<uint8_t>& bytes) {
        maptest::RegisterTestModules();
        map = MapCreate(u"test.map", maptest::Identity(), 1, 0);
        map->SetModuleCount(MapModulesGetMaxId());
        IPackFile* pack = maptest::OpenTestPack(bytes, 1);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        if (!pack) {
            scene = static_cast<CCollideScene*>(CollideModuleCreate(map, args, nullptr));
            return;
        }
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        if (IMapModule* terrain = TrnTerrainLoad(map, args, pack))
            map->SetModule(MAP_MODULE_TERRAIN, terrain);
        scene = static_cast<CCollideScene*>(CollideModuleCreate(map, args, pack));
        pack->Release();
    }
    ~CollideMap() {
        CollideModuleDestroy(scene);
        MapDestroy(map);
    }
    CTrnTerrain* Terrain() const { return static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN)); }
};

}  // namespace cotest
