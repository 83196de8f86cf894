// Arbitrary map files through the map loader: every module reads its chunk
// and the map answers height, surface and area queries; damaged files give
// a failed load, never a crash or an assertion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Layers/Layers.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Surface/Surface.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"

namespace {

// Heights repeat in a pattern from -25 to 24, so the ground slopes and steps without randomness.
// Column 1, row 2 gives (7 + 6) % 50 - 25 = -12.
float SeedHeight(int c, int r) { return static_cast<float>((c * 7 + r * 3) % 50) - 25.0f; }

// Builds one small map holding parameters, an area, layers and surfaces, with terrain on request.
// Every array handed to the writer is still alive when WriteToBuffer runs, so the records may
// point at them until then.
FuzzBytes SeedMap(bool withTerrain) {
    CMapWriter writer(1, 0);
    // A map of the client's type loads only with its environment.
    envtest::WriteTestEnvironment(&writer);
    MapParam params = {{-3072, -3072, 3072, 3072}, 0, {}};
    writer.WriteParams(params);
    float square[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    PackMapAreaV4 area = {};
    area.token = 1;
    area.polygon = {3, square, 10};
    writer.WriteAreas({1, &area, 0, nullptr});
    // Bit 0 of the first word and bit 1 of the second are set. Counted across 32-bit words these
    // are bits 0 and 33, the same numbers as the two layers below, so the second word is in use
    // too.
    uint32_t bits[2] = {1, 2};
    PackMapLayerProp prop = {5, 2, bits};
    PackMapLayer layers[2] = {{0, 0, nullptr}, {33, 0, nullptr}};
    writer.WriteLayers({1, &prop, 2, layers});
    MapSurfaceAttribute attribute = {1, 2, 3};
    writer.WriteSurfaces({1, &attribute, 0, nullptr, 0, nullptr, 0, nullptr});
    static float heights[4 * TRN_CHUNK_HEIGHTS];
    static uint32_t tileFlags[64 * 64 / 16];
    if (withTerrain) {
        // The index is split into rows of 35 and runs on through all four chunks without starting
        // again. Index 36 is column 1, row 1, which gives a height of -15.
        for (unsigned i = 0; i < 4 * TRN_CHUNK_HEIGHTS; ++i)
            heights[i] = SeedHeight(static_cast<int>(i % 35), static_cast<int>(i / 35));
        writer.WriteTerrain({{64, 64}, 0, 4 * TRN_CHUNK_HEIGHTS, heights, 64 * 64 / 16, tileFlags, 0, nullptr, nullptr});
    }
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

bool s_registered = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedMap(true));
        seeds.Add(SeedMap(false));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!s_registered) {
        MapRegisterModules(nullptr, 0);
        s_registered = true;
    }
    // The cap of 64 MiB also keeps the narrowing of size to 32 bits below free of loss.
    if (size > 0x4000000)
        return 0;
    Matrix43 identity;
    identity.SetIdentity();
    CMapData* loader = MapDataCreate(u"fuzz.map", MapFileReadFromMemory(data, static_cast<uint32_t>(size)), 1,
                                     identity, nullptr, 0, 0);
    // Loading goes in steps, and the state is read only once Update has returned true. A damaged
    // file must reach that point as well, or this loop would not end.
    while (!loader->Update(100)) {
    }
    if (loader->GetState() == MAP_DATA_STATE_COMPLETE) {
        // The map taken from the loader is destroyed here, apart from the loader, which is
        // released whether the load worked or not.
        CMap* map = loader->TakeMap();
        float height = 0;
        // Seventeen positions from -4000 to 4000. The seeds' rectangle ends at 3072 either way, so
        // the outer two on each side (3500 and 4000) ask about places off the map.
        for (float x = -4000; x <= 4000; x += 500) {
            map->GetTerrainHeight({x, x, 0}, &height);
            auto* terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
            terrain->GetLowestUnderCircle({x, -x, 0}, 200, &height, nullptr);
            uint32_t index = 0;
            terrain->GetSurfaceIndex(x, x, &index);
            static_cast<CAreaContext*>(map->GetModule(MAP_MODULE_AREA))->FindAreaAt({x, x, 0}, ~0u, 0);
            SurfaceAttribute attribute;
            static_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE))->GetSurfaceAttributesAt({x, x, 0}, &attribute,
                                                                                              false, nullptr);
        }
        MapDestroy(map);
    }
    loader->Release();
    return 0;
}
