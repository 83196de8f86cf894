#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnPlacement.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"

namespace {

using zntest::Byte;

// Definitions and zones without a map: ground at height 0.
class ZnPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        MapFileNamePoolAddRef();
        m_data.BuildGeneric(reinterpret_cast<MapZoneContext*>(this), &m_names);
        m_context.clamp = {1, 1, 6143, 6143};
        m_context.matrix.SetIdentity();
    }
    void TearDown() override {
        m_data.Clear();
        for (MapZone* zone : m_zones)
            delete zone;
        MapFileNamePoolRelease();
        ZoneDensityLevelSet(2);
    }
    void LoadDefs() { ASSERT_TRUE(m_data.LoadAll(m_chunk.Build())); }
    // A zone over vertices [x0, x1) x [y0, y1) filled with one byte.
    const MapZone& Zone(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t byte, uint8_t seed = 7) {
        m_bytes.emplace_back((x1 - x0) * (y1 - y0), byte);
        PackMapZoneV22 record = {};
        const uint32_t rect[4] = {x0, y0, x1, y1};
        std::memcpy(record.vertRect, rect, sizeof(rect));
        record.seed = seed;
        record.defToken = 5;
        record.flagsCount = static_cast<uint32_t>(m_bytes.back().size());
        record.flags = m_bytes.back().data();
        m_zones.push_back(new MapZone());
        EXPECT_TRUE(m_zones.back()->Fill(record, 1, {0, 0, 6144, 6144}));
        return *m_zones.back();
    }
    std::vector<MapZonePlacement> Place(const MapZone& zone, uint32_t cx, uint32_t cy, int level = 2) {
        TArray<MapZonePlacement> out;
        MapZonePlaceChunk(zone, cx, cy, m_context, m_data, level, &m_setups, &out);
        return std::vector<MapZonePlacement>(out.begin(), out.end());
    }

    zntest::ZoneChunk m_chunk;
    MapZoneNamePool m_names;
    MapZoneData m_data;
    MapZonePlaceContext m_context;
    TArray<MapZoneLayerSetup> m_setups;
    std::vector<std::vector<uint8_t>> m_bytes;
    std::vector<MapZone*> m_zones;
};

TEST_F(ZnPlacementTest, AChunkPlacedTwiceGivesTheSameBytes) {
    m_chunk.defs[0].layers[0].tiling = 4;
    m_chunk.defs[0].layers[0].scale[1] = 1.5f;
    m_chunk.defs[0].layers[0].modelFlags = {0x10};  // random tilt
    LoadDefs();
    const MapZone& zone = Zone(10, 20, 50, 70, Byte(0, 0, true));
    const std::vector<MapZonePlacement> first = Place(zone, 1, 1);
    // Other chunks in between do not change it: every vertex seeds itself.
    (void)Place(zone, 0, 0);
    (void)Place(zone, 1, 2);
    const std::vector<MapZonePlacement> again = Place(zone, 1, 1);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), again.size());
    EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(MapZonePlacement)), 0);
    // Scales lie on sixteenths from the minimum.
    std::set<float> scales;
    for (const MapZonePlacement& p : first) {
        EXPECT_FLOAT_EQ(std::nearbyint((p.scale - 1.0f) * 16.0f), (p.scale - 1.0f) * 16.0f);
        EXPECT_TRUE(p.scale >= 1.0f && p.scale <= 1.5f);
        scales.insert(p.scale);
    }
    EXPECT_GT(scales.size(), 4u);
}

TEST_F(ZnPlacementTest, TilingAndDensityDecideTheInstancesOfATiledByte) {
    m_chunk.defs[0].layers[0].tiling = 4;
    zntest::LayerDesc rare;
    rare.tiling = 4;
    rare.modelFlags = {0x800000};  // kept as 0x100000: not at level 0
    rare.subModel = u"Grass/Flower.tmdl2";
    rare.subProbability = 1.0f;
    rare.subFlags = 0x100000;
    zntest::LayerDesc flat;
    flat.tiling = 0;
    m_chunk.defs[0].layers = {m_chunk.defs[0].layers[0], rare, flat};
    LoadDefs();
    const MapZone& zone = Zone(0, 0, 32, 32, Byte(0, 0, true));
    for (const auto& [level, most] : {std::pair{0, 2u}, {1, 3u}, {2, 4u}}) {
        TArray<MapZonePlacement> out;
        MapZonePlaceChunk(zone, 0, 0, m_context, m_data, level, &m_setups, &out);
        // 1024 tiled bytes of 1..most instances each, drawn evenly.
        EXPECT_GE(out.Count(), 1024u) << level;
        EXPECT_LE(out.Count(), 1024u * most) << level;
        EXPECT_NEAR(out.Count() / 1024.0, (1.0 + most) / 2, 0.2) << level;
    }
    // The rare model: a tiled byte places nothing at level 0; a single byte
    // places its main model and skips the sub-model that is rare too.
    EXPECT_TRUE(Place(Zone(0, 0, 4, 4, Byte(1, 0, true)), 0, 0, 0).empty());
    const std::vector<MapZonePlacement> single = Place(Zone(0, 0, 4, 4, Byte(1, 0, false)), 0, 0, 0);
    EXPECT_EQ(single.size(), 16u);
    EXPECT_EQ(Place(Zone(0, 0, 4, 4, Byte(1, 0, false)), 0, 0, 2).size(), 32u);  // with the sub-model
    // Tiling 0: a tiled byte grows nothing (its count would be drawn from 1..0).
    EXPECT_TRUE(Place(Zone(0, 0, 4, 4, Byte(2, 0, true)), 0, 0, 2).empty());
    EXPECT_EQ(Place(Zone(0, 0, 4, 4, Byte(2, 0, false)), 0, 0, 2).size(), 16u);
}

TEST_F(ZnPlacementTest, SingleBytesStandOnTheirVertexAndTiledOnesInTheirCell) {
    m_chunk.defs[0].layers[0].tiling = 1;
    m_chunk.defs[0].layers[0].modelFlags = {0x1};  // no jitter
    m_chunk.defs[0].layers[0].rot[2][0] = m_chunk.defs[0].layers[0].rot[2][1] = 90.0f;
    LoadDefs();
    const std::vector<MapZonePlacement> single = Place(Zone(2, 3, 3, 4, Byte(0, 0, false)), 0, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FLOAT_EQ(single[0].position[0], 96.0f);
    EXPECT_FLOAT_EQ(single[0].position[1], 144.0f);
    EXPECT_FLOAT_EQ(single[0].position[2], 36.0f - 128.0f / 255.0f * 72.0f);
    EXPECT_FLOAT_EQ(single[0].rotation[2], 3.14159265f / 2);  // identity placement: as drawn
    EXPECT_EQ(m_setups[0].used, 1);
    EXPECT_FALSE(m_setups[0].flags & MAP_ZONE_SETUP_TILED);
    const std::vector<MapZonePlacement> tiled = Place(Zone(2, 3, 3, 4, Byte(0, 0, true)), 0, 0);
    ASSERT_EQ(tiled.size(), 1u);
    EXPECT_FLOAT_EQ(tiled[0].position[0], 96.0f + 24.0f);
    EXPECT_FLOAT_EQ(tiled[0].position[1], 144.0f + 24.0f);
    EXPECT_TRUE(m_setups[0].flags & MAP_ZONE_SETUP_TILED);
    // A position outside the clamp rectangle is pulled onto its edge.
    m_context.clamp = {1, 1, 100, 150};
    const std::vector<MapZonePlacement> clamped = Place(Zone(2, 3, 3, 4, Byte(0, 0, true)), 0, 0);
    EXPECT_FLOAT_EQ(clamped[0].position[0], 100.0f);
    EXPECT_FLOAT_EQ(clamped[0].position[1], 150.0f);
    // Layers or models the definition lacks grow nothing.
    EXPECT_TRUE(Place(Zone(2, 3, 3, 4, Byte(3, 0, false)), 0, 0).empty());
    EXPECT_TRUE(Place(Zone(2, 3, 3, 4, Byte(0, 5, false)), 0, 0).empty());
}

TEST_F(ZnPlacementTest, PagesPlaceTheirChunkWithTheTiledVariant) {
    LoadDefs();
    MapZonePage page = {};
    page.cx = 2;
    page.cy = 1;
    page.seed = 3;
    page.bytes[5 * 32 + 7] = Byte(0, 0, false);  // pages always tile
    TArray<MapZonePlacement> out;
    MapZonePlacePage(page, m_context, *m_data.FindDef(5), 2, &m_setups, &out);
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_TRUE(m_setups[0].flags & MAP_ZONE_SETUP_TILED);
    EXPECT_NEAR(out[0].position[0], 2 * 1536 + 7 * 48 + 24, 24.01f);
    EXPECT_NEAR(out[0].position[1], 1 * 1536 + 5 * 48 + 24, 24.01f);
}

}  // namespace
