/*
 * Damages a good map image 400 times and checks that each result either fails to load or yields a
 * map whose queries run to the end. LoadAndQuery takes one image through the whole cycle: create
 * the loader, update until done, query and destroy the map, release the loader. The undamaged
 * image has to load first, so that later failures can be put down to the damage. The generator's
 * seed is fixed, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Surface/Surface.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace {

// Loads the bytes and queries what loaded; true when the map was complete.
bool LoadAndQuery(const std::vector<uint8_t>& bytes) {
    CMapData* loader = MapDataCreate(u"damaged.map",
                                     MapFileReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1,
                                     maptest::Identity(), nullptr, 0, 0);
    // A nonzero return means done, whether loaded or failed; only the state tells which.
    while (!loader->Update(100)) {
    }
    const bool complete = loader->GetState() == MAP_DATA_STATE_COMPLETE;
    if (complete) {
        CMap* map = loader->TakeMap();
        auto* terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
        auto* areas = static_cast<CAreaContext*>(map->GetModule(MAP_MODULE_AREA));
        auto* surface = static_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE));
        // The 21 samples overshoot the good map's edges at 6144, so queries off the map run too.
        for (float t = -7000; t <= 7000; t += 700) {
            float height = 0;
            map->GetTerrainHeight({t, -t, 0}, &height);
            terrain->GetLowestUnderCircle({t, t, 0}, 150, &height, nullptr);
            uint32_t index = 0;
            terrain->GetSurfaceIndex(t, t, &index);
            areas->FindAreaAt({t / 50, t / 50, 0}, ~0u, 0);
            SurfaceAttribute attribute;
            surface->GetSurfaceAttributesAt({t, t, 0}, &attribute, false, nullptr);
        }
        MapDestroy(map);
    }
    loader->Release();
    return complete;
}

TEST(MapDamagedFileTest, DamagedMapsFailOrLoadWithoutCrashing) {
    maptest::RegisterTestModules();
    const std::vector<uint8_t> good = maptest::WriteTestMap();
    ASSERT_TRUE(LoadAndQuery(good));
    std::mt19937 random(6161);
    unsigned complete = 0;
    for (unsigned round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        // Rounds 0, 5, 10 and so on cut the image short by at least one byte, possibly to nothing.
        if (round % 5 == 0) {
            bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random));
        } else {
            const unsigned flips = 1 + round % 8;
            for (unsigned i = 0; i < flips; ++i) {
                // The first 12 bytes, which include the file type at offset 8, stay intact so that
                // damage reaches the code behind the header.
                const size_t at = std::uniform_int_distribution<size_t>(12, bytes.size() - 1)(random);
                bytes[at] = static_cast<uint8_t>(std::uniform_int_distribution<unsigned>(0, 255)(random));
            }
        }
        complete += LoadAndQuery(bytes);
    }
    // Most damage lands in the heights and still loads; some does not.
    EXPECT_GT(complete, 0u);
    EXPECT_LT(complete, 400u);
}

}  // namespace
