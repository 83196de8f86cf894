#pragma once
// The collision test map: the map tests' hill terrain and the collision
// chunk of CoChunkFixture.h; and a scene loaded from it as the map loads its
// modules.

#include <cmath>
#include <string>
#include <vector>

#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "Engine/Map/Collide/CoScene.h"
#include "tests/Engine/Map/Collide/CoChunkFixture.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Surface/Surface.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace cotest {

inline std::u16string IdName(uint32_t id) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(id, 0, name);
    return name;
}

// A pack file of one chunk, written and read back as a file would be; the
// bytes live until the next call.
inline IPackFile* PackWith(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    IPackFile* writer = PackFileCreateEmpty(PackFourCC("TEST"));
    writer->WriteChunk(code, version, schema, data);
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    writer->Release();
    static std::vector<uint8_t> keep;
    keep.assign(bytes.begin(), bytes.end());
    return PackFileCreate(0, static_cast<uint32_t>(keep.size()), keep.data());
}

inline std::vector<uint8_t> WriteCollideMap(const PackMapCollideV14* chunk, bool withTerrain = true,
                                            float (*height)(int, int) = maptest::HillHeight,
                                            const MapSurfaces* surfaces = nullptr) {
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    MapParam params = {{-6144, -6144, 6144, 6144}, 0x10, {}};
    writer.WriteParams(params);
    if (withTerrain) {
        maptest::TerrainFixture terrain(64, 64, height);
        writer.WriteTerrain(terrain.Chunk());
    }
    if (surfaces)
        writer.WriteSurfaces(*surfaces);
    if (chunk)
        writer.WriteChunk(MAP_CHUNK_HAVK, MAP_HAVK_VERSION, PACK_MAP_COLLIDE_V14, chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A map with Params, the terrain, the surfaces and the Collide module made
// from the bytes.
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
        map->SetModule(MAP_MODULE_SURFACE, SurfaceLoad(map, args, pack));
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
