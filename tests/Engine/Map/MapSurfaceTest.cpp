/*
 * Checks how the surface module finds the surface and sound at a point or along a segment. Make
 * writes a test map, loads Params and then Surface from it, and puts a fake terrain and, if asked,
 * a fake collision into the map. Tests steer the answer through m_collide.hit or a hit they pass
 * in. The sound may come from a prop part record, a tile override or the surface table; the table
 * index comes from the hit for props and from the terrain for terrain hits.
 */
#include <gtest/gtest.h>

#include "Engine/Map/MapParams.h"
#include "Engine/Map/Surface/Surface.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace {

// The tile override of the test map: terrain chunk (3, 2) of a map whose
// rectangle starts at -6144, vertex column 37 (37 mod 32 = 5) and row 2.
constexpr Coord3f OVERRIDDEN_TILE = {3552, 192, 0};
// By the same sum, (96 + 6144) / 96 = 65 = 2 x 32 + 1: column 1, row 1 of chunk (2, 2), which has
// no override.
constexpr Coord3f PLAIN_TILE = {96, 96, 0};

class MapSurfaceTest : public testing::Test {
protected:
    // A map unloads only the modules the registry describes, so the map this
    // test makes frees its Params and Surface modules only when they are registered.
    void SetUp() override { maptest::RegisterTestModules(); }
    void Make(unsigned chunks, bool withCollide) {
        Matrix43 identity;
        identity.SetIdentity();
        m_map = MapCreate(u"test.map", identity, 1, 0);
        m_map->SetModuleCount(MapModulesGetMaxId());
        IPackFile* pack = maptest::OpenTestPack(maptest::WriteTestMap(1, 0, chunks | maptest::WITH_PARAMS));
        ASSERT_NE(pack, nullptr);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        m_map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(m_map, args, pack));
        m_map->SetModule(MAP_MODULE_TERRAIN, &m_terrain);
        if (withCollide)
            m_map->SetModule(MAP_MODULE_COLLIDE, &m_collide);
        m_surface = static_cast<CSurface*>(SurfaceLoad(m_map, args, pack));
        m_map->SetModule(MAP_MODULE_SURFACE, m_surface);
        pack->Release();
    }
    void TearDown() override {
        if (!m_map)
            return;
        // The fakes are members of the fixture, so they leave the map before MapDestroy would
        // unload them as its own.
        m_map->SetModule(MAP_MODULE_TERRAIN, nullptr);
        m_map->SetModule(MAP_MODULE_COLLIDE, nullptr);
        MapDestroy(m_map);
    }
    // Kind 1 is a prop, 10 the terrain and 0 no hit. The fixed position lets a test recognise it
    // by z = 3.
    MapCollideHit Hit(uint32_t kind, uint32_t index, uint64_t prop = 0, uint32_t part = 0) {
        return {kind, index, prop, part, {1, 2, 3}};
    }

    CMap* m_map = nullptr;
    CSurface* m_surface = nullptr;
    maptest::CFakeTerrain m_terrain;
    maptest::CFakeCollide m_collide;
};

TEST_F(MapSurfaceTest, AttributesFromHitsOverridesAndTerrain) {
    Make(maptest::WITH_SURFACES, true);
    struct Case {
        const char* what;
        MapCollideHit hit;
        Coord3f point;
        bool skipOverrides;
        uint64_t id;
        uint64_t sound;
    };
    // Entries 0, 1 and 2 of the table hold ids 100, 200, 300 and sounds 1000, 2000, 3000; the
    // terrain answers with entry 1. Overrides replace the sound and leave the id: in the second
    // case the hit gives 300 and the tile gives 888.
    const Case cases[] = {
        {"prop part covered", Hit(1, 2, maptest::PROP_A, 2), PLAIN_TILE, false, 300, 777},
        {"prop part not covered falls to the tile", Hit(1, 2, maptest::PROP_A, 3), OVERRIDDEN_TILE, false, 300, 888},
        {"prop without records ignores the tile", Hit(1, 0, maptest::PROP_B, 2), OVERRIDDEN_TILE, false, 100, 1000},
        {"terrain hit takes the terrain's surface", Hit(10, 2), PLAIN_TILE, false, 200, 2000},
        {"overrides skipped", Hit(1, 2, maptest::PROP_A, 2), PLAIN_TILE, true, 300, 3000},
    };
    for (const Case& c : cases) {
        SurfaceAttribute out = {};
        EXPECT_TRUE(m_surface->GetSurfaceAttributesAt(c.point, &out, c.skipOverrides, &c.hit)) << c.what;
        EXPECT_EQ(out.id, c.id) << c.what;
        EXPECT_EQ(out.sound, c.sound) << c.what;
    }
    SurfaceAttribute out = {};
    const MapCollideHit none = Hit(0, 0);
    EXPECT_FALSE(m_surface->GetSurfaceAttributesAt(PLAIN_TILE, &out, false, &none));

    // Without a hit the module probes 20 units above and below with the surface kinds.
    m_collide.hit = Hit(10, 0);
    EXPECT_TRUE(m_surface->GetSurfaceAttributesAt({5, 6, 7}, &out, false, nullptr));
    // The point's z is 7, so the probe runs upwards from 7 - 20 = -13 to 7 + 20 = 27.
    EXPECT_EQ(m_collide.lastStart.z, -13.0f);
    EXPECT_EQ(m_collide.lastEnd.z, 27.0f);
    EXPECT_EQ(m_collide.lastMask, 0x600u);
    // From the terrain's entry 1; the hit's index 0 would have given 100.
    EXPECT_EQ(out.id, 200u);
}

TEST_F(MapSurfaceTest, SoundsAlongSegments) {
    Make(maptest::WITH_SURFACES, true);
    uint64_t sound = 99;
    Coord3f at = {};
    m_collide.hit = Hit(10, 0);
    EXPECT_TRUE(m_surface->GetSurfaceSoundAt(PLAIN_TILE, {96, 96, 50}, &sound, &at, false));
    EXPECT_EQ(sound, 2000u);  // the terrain's index at the start, not the hit's
    EXPECT_EQ(at.z, 3.0f);
    m_collide.hit = Hit(10, 0);
    EXPECT_TRUE(m_surface->GetSurfaceSoundAt(OVERRIDDEN_TILE, {0, 0, 0}, &sound, nullptr, false));
    // The tile override at the start point wins over the terrain's 2000.
    EXPECT_EQ(sound, 888u);
    m_collide.hit = Hit(1, 2, maptest::PROP_B);
    EXPECT_TRUE(m_surface->GetSurfaceSoundAt(PLAIN_TILE, {0, 0, 0}, &sound, nullptr, false));
    EXPECT_EQ(sound, 3000u);
    m_collide.hit = Hit(1, 9, maptest::PROP_B);  // past the table
    EXPECT_TRUE(m_surface->GetSurfaceSoundAt(PLAIN_TILE, {0, 0, 0}, &sound, nullptr, false));
    // Something was hit, so the call succeeds, but index 9 has no entry and the sound is 0.
    EXPECT_EQ(sound, 0u);
    m_collide.hit = Hit(0, 0);
    sound = 99;
    EXPECT_FALSE(m_surface->GetSurfaceSoundAt(PLAIN_TILE, {0, 0, 0}, &sound, nullptr, false));
    EXPECT_EQ(sound, 0u);
}

TEST_F(MapSurfaceTest, TableBoundsAndMapsWithoutCollisionOrChunk) {
    Make(0, false);
    SurfaceAttribute out = {7, 7, 7};
    EXPECT_FALSE(m_surface->GetSurfaceAttribute(0, &out));
    // True even with no attribute written, so callers have to give out a value beforehand.
    EXPECT_TRUE(m_surface->GetSurfaceAttributesAt(PLAIN_TILE, &out, false, nullptr));
    EXPECT_EQ(out.id, 7u);  // no attribute: untouched
    uint64_t sound = 5;
    EXPECT_FALSE(m_surface->GetSurfaceSoundAt(PLAIN_TILE, {0, 0, 0}, &sound, nullptr, false));
    EXPECT_EQ(sound, 0u);
}

TEST_F(MapSurfaceTest, WithoutCollisionTheTerrainAnswers) {
    Make(maptest::WITH_SURFACES, false);
    SurfaceAttribute out = {};
    // Three entries make 2 the last valid index.
    EXPECT_TRUE(m_surface->GetSurfaceAttribute(2, &out));
    EXPECT_FALSE(m_surface->GetSurfaceAttribute(3, &out));  // the table size
    EXPECT_TRUE(m_surface->GetSurfaceAttributesAt(OVERRIDDEN_TILE, &out, false, nullptr));
    EXPECT_EQ(out.id, 200u);
}

}  // namespace
