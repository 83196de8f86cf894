// Arbitrary map files through the terrain client's load: the materials of
// the 'trn' chunk and the 'trni' chunk. Whatever it accepts, the client
// builds, textures and installs its chunks for a moving camera.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnClientModule.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/TerrainClient/TrnTestMaterials.h"
#include "tests/Engine/Map/TerrainClient/TrnTestRender.h"

namespace {

// Loads params, terrain and terrain client from one pack, in that order, then moves a camera
// across the map so the client has to build for changing views. The client is tried only when the
// terrain loaded, and the modules come down in reverse order. Seeds vary two things: whether the
// image chunk is written, and whether one material carries a replaced texture index.
FuzzBytes SeedMap(bool withImage, uint32_t badIndex) {
    CMapWriter writer(1, 0);
    writer.WriteParams({{-3072, -3072, 3072, 3072}, 0, {}});
    maptest::TerrainFixture terrain(64, 64);
    for (size_t i = 0; i < terrain.chunks.size(); ++i) terrain.chunks[i].chunkFlags = i == 0 ? 8 : i == 3 ? 1 : 0;
    trntest::MaterialFixture materials(4);
    uint32_t bad[2] = {0, badIndex};
    // Zero means leave the fixture alone; 9 makes the second material's indices {0, 9}. The local
    // array has to live until the writer has serialised it.
    if (badIndex) materials.materials[1].hiResMaterial.texIndexArray = bad;
    trntest::WriteTerrainWithMaterials(&writer, terrain.Chunk(), &materials, withImage);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedMap(true, 0));
        seeds.Add(SeedMap(true, 9));
        seeds.Add(SeedMap(false, 0));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only pack files reach the reader, as on the loader's path.
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x4000000, 1);
    if (!pack)
        return 0;
    // Declared ahead of the map, so it is destroyed only on return, after the modules and the map
    // are gone.
    trntest::CRender render;
    Matrix43 identity;
    identity.SetIdentity();
    CMap* map = MapCreate(u"fuzz.map", identity, 1, 0);
    map->SetModuleCount(MAP_MODULE_AREA);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    IMapModule* params = MapParamsLoad(map, args, pack);
    map->SetModule(MAP_MODULE_PARAMS, params);
    IMapModule* terrain = TrnTerrainLoad(map, args, pack);
    map->SetModule(MAP_MODULE_TERRAIN, terrain);
    IMapModule* client = terrain ? TrnClientModuleLoad(map, args, pack) : nullptr;
    pack->Release();
    if (client) {
        auto* module = static_cast<CTrnClientModule*>(client);
        const MapRect rect = map->GetMapRectLocal();
        // Seven views follow the diagonal from a quarter outside one corner to a quarter outside
        // the opposite one, looking along +x. Each advances 0.25, 1.75 in all.
        for (float f = -0.25f; f <= 1.25f; f += 0.25f) {
            const Coord3f p = {rect.x0 + (rect.x1 - rect.x0) * f, rect.y1 - (rect.y1 - rect.y0) * f, -500};
            module->UpdateView(p, {p.x + 10, p.y, p.z}, true);
            module->Advance(0.25f);
        }
        module->GetLoadProgress();
        MapModuleUnloadCommon(client);
    }
    // The terrain leaves its slot before it is unloaded, and the params follow the same way. The
    // client was never put in a slot, so it needs no such step.
    map->SetModule(MAP_MODULE_TERRAIN, nullptr);
    if (terrain)
        TrnTerrainUnload(terrain);
    map->SetModule(MAP_MODULE_PARAMS, nullptr);
    MapModuleUnloadCommon(params);
    MapDestroy(map);
    return 0;
}
