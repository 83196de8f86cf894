// Arbitrary map files through the terrain's reader: a terrain it accepts
// answers heights, disks, surfaces, rays and iterators anywhere.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Feeds pack bytes to the terrain reader and, when a terrain comes back, queries it inside and
// beyond its rectangle. The seeds share one heightfield, written once with four chunk records and
// once with none. Each input gets a fresh map whose params module is installed before the terrain
// loads against that map. The pack is released ahead of the queries, and teardown runs whether or
// not a terrain was accepted.
FuzzBytes SeedMap(uint32_t chunkCount) {
    CMapWriter writer(1, 0);
    MapParam params = {{-3072, -3072, 3072, 3072}, 0, {}};
    writer.WriteParams(params);
    static float heights[4 * TRN_CHUNK_HEIGHTS];
    static uint32_t tileFlags[64 * 64 / 16];
    static uint16_t surfaces[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
    static PackMapTerrainChunkV14 chunks[4];
    // Heights cycle through whole numbers from -100 to 99: i = 6 gives 222 % 200 - 100 = -78.
    for (unsigned i = 0; i < 4 * TRN_CHUNK_HEIGHTS; ++i)
        heights[i] = static_cast<float>((i * 37) % 200) - 100.0f;
    for (unsigned i = 0; i < 64 * 64 / 16; ++i)
        tileFlags[i] = i * 0x9E3779B9u;
    for (unsigned i = 0; i < 4; ++i)
        chunks[i] = {i, 4, surfaces[i], 0, nullptr};
    writer.WriteTerrain(
        {{64, 64}, 3000, 4 * TRN_CHUNK_HEIGHTS, heights, 64 * 64 / 16, tileFlags, chunkCount, chunks, nullptr});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedMap(4));
        seeds.Add(SeedMap(0));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only pack files reach the reader, as on the loader's path.
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x4000000, 1);
    if (!pack)
        return 0;
    Matrix43 identity;
    identity.SetIdentity();
    CMap* map = MapCreate(u"fuzz.map", identity, 1, 0);
    map->SetModuleCount(MAP_MODULE_AREA);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    IMapModule* params = MapParamsLoad(map, args, pack);
    map->SetModule(MAP_MODULE_PARAMS, params);
    auto* terrain = static_cast<CTrnTerrain*>(TrnTerrainLoad(map, args, pack));
    pack->Release();
    if (terrain) {
        const MapRect rect = terrain->GetRect();
        const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
        // Thirteen steps cross the rectangle and a quarter of its size beyond each side, y falling
        // as x rises: f = -0.25 gives (x0 - w/4, y0 + 1.25h). An eighth is exact in binary, so the
        // last step lands on 1.25.
        for (float f = -0.25f; f <= 1.25f; f += 0.125f) {
            const Coord3f p = {rect.x0 + w * f, rect.y0 + h * (1 - f), 0};
            float height = 0;
            terrain->GetHeightAtPoint(p, &height);
            Coord3f normal;
            terrain->GetLowestUnderCircle(p, 150 * (f + 0.25f), &height, &normal);
            uint32_t index = 0;
            terrain->GetSurfaceIndex(p.x, p.y, &index);
            float distance = 5000;
            terrain->RayQuery({p.x, p.y, -2000}, {0.6f, -0.48f, 0.64f}, &distance);
            distance = 100000;
            terrain->RayQuery({rect.x0 - 100, p.y, -50}, {1, 0, 0}, &distance);
        }
        const Coord2u dims = terrain->GetVertDims();
        // The range is one wider than the vertex grid, so the iterator is asked for vertices
        // beyond the last column.
        for (CTrnVertexIter it = terrain->GetVertexIter({0, 0, dims.x + 1, 2}); !it.IsDone(); it.Next()) {
            float height;
            it.GetHeight(&height);
        }
        for (CTrnChunkIter it = terrain->GetChunkIter({0, 0}); !it.IsDone(); it.Next())
            (void)it.GetHeight();
        terrain->Release();
    }
    // The slot is emptied before the module is unloaded, so the map holds no stale pointer when it
    // is destroyed.
    map->SetModule(MAP_MODULE_PARAMS, nullptr);
    MapModuleUnloadCommon(params);
    MapDestroy(map);
    return 0;
}
