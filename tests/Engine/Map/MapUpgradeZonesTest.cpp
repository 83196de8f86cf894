/*
 * Writes the zone chunk in versions 14 to 20, opens it and checks that one current layout comes
 * out. OldZones holds the same two zones and one definition in the structs of each version and
 * picks struct and schema by version number. The expectations change from version to version,
 * which shows which conversion steps a version passes through. The oldest files get their
 * broadphase built again from the zone rectangles and the map parameters; when that cannot be done
 * the chunk is dropped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatZones.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Services/Broadphase/Broadphase.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace zonetest {
namespace {

using Pairs = std::vector<std::pair<float, float>>;

// Two definitions' worth of zones on a map whose rectangle starts at
// (1000, 2000): one definition of one layer with two models and a sub-model.
struct OldZones {
    uint32_t rects[2][4] = {{0, 0, 2, 3}, {4, 1, 10, 5}};
    PackMapZoneV14 zones14[2];
    PackMapZoneV15 zones15[2];
    PackMapZoneModelV14 models14[2] = {{1}, {2}};
    PackMapZoneModelV14 sub14 = {3};
    PackMapZoneModelV17 models17[2] = {{1, {10, 20}}, {2, {30, 40}}};
    PackMapZoneModelV17 sub17 = {3, {50, 60}};
    uint8_t broadphase[3] = {7, 7, 7};
    bool withParams = true;

    OldZones() {
        for (int i = 0; i < 2; ++i) {
            std::memcpy(zones14[i].vertRect, rects[i], sizeof(rects[i]));
            std::memcpy(zones15[i].vertRect, rects[i], sizeof(rects[i]));
            // Numbers that a rebuild would not give, since it counts from 1. Version 15 is written
            // with them too and must lose them, while versions 16 to 20 must keep them.
            zones15[i].broadId = static_cast<uint16_t>(40 + i);
        }
    }
    template <class Layer>
    std::vector<uint8_t> Write(unsigned version, const PackFieldDef* schema, Layer layer) {
        // Definition and root are locals that point to the layer copy, which is enough because
        // File returns finished bytes. The 42 at the root's end is the highest broadphase id plus
        // one, 41 + 1.
        PackMapZoneDef<Layer> def = {77, 1, &layer};
        const PackMapZonesV15<Layer> root = {1, &def, 2, zones15, {3, broadphase}, 42};
        return File(version, schema, &root);
    }
    std::vector<uint8_t> File(unsigned version, const PackFieldDef* schema, const void* root) {
        CMapWriter writer(1, 0);
        if (withParams)
            writer.WriteParams({{1000, 2000, 9000, 9000}, 0, {}});
        writer.WriteChunk(MAP_CHUNK_ZON2, version, schema, root);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> File(unsigned version) {
        const float p[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        if (version == 14) {
            PackMapZoneLayerV15 layer = {0x11, 2, models14, &sub14};
            PackMapZoneDef<PackMapZoneLayerV15> def = {77, 1, &layer};
            // The version 14 root declares another type for its definitions, so the pointer is
            // cast. WriteChunk gets an untyped pointer, which leaves the schema to describe the
            // actual layout; the two must be changed together.
            const PackMapZonesV14 root = {1, reinterpret_cast<decltype(root.zoneDefArray)>(&def), 2, zones14};
            return File(version, PACK_MAP_ZONES_V14, &root);
        }
        // Versions 15 and 16 are written alike but for the number, so the rebuild expected for 15
        // and not for 16 depends on the version alone.
        if (version <= 16)
            return Write(version, PACK_MAP_ZONES_V16, PackMapZoneLayerV15{0x11, 2, models14, &sub14});
        if (version == 17)
            return Write(version, PACK_MAP_ZONES_V17,
                         PackMapZoneLayerV17<3>{0x11, 2, models17, &sub17, {{1, 2}, {3, 4}, {5, 6}}});
        if (version == 18)
            return Write(version, PACK_MAP_ZONES_V18,
                         PackMapZoneLayerV18{0x11, 2, models17, &sub17, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}});
        if (version == 19)
            return Write(version, PACK_MAP_ZONES_V19,
                         PackMapZoneLayerV19<3>{0x11, 2, models17, &sub17, {{1, 2}, {3, 4}, {5, 6}}, 0.25f});
        PackMapZoneLayerV20 layer = {0x11, 2, models17, &sub17, {}, 0.25f};
        std::memcpy(layer.hslRanges, p, sizeof(p));
        return Write(version, PACK_MAP_ZONES_V20, layer);
    }
};

TEST(MapUpgradeZonesTest, ZonesOfEveryOldVersionReachTheCurrentLayout) {
    // Up to version 17 the layer ends with the reset ranges, even though 17 is written with three
    // pairs of its own. Versions 18 and 19 keep three pairs and get {1, 1} as the fourth: 18 loses
    // its {7, 8}, 19 has none to lose. Version 20 keeps all four.
    const Pairs reset = {{0, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}};
    const Pairs kept = {{1, 2}, {3, 4}, {5, 6}, {1, 1}};
    const struct {
        unsigned version;
        bool rebuilt;     // broadphase ids and bytes made anew
        Pairs hsl;        // the layer's colour ranges at the end
        bool offsetsSet;  // models' height offsets (128, 128)
        float jitter;
    } cases[] = {
        {14, true, reset, true, 0},     {15, true, reset, true, 0},  {16, false, reset, true, 0},
        {17, false, reset, false, 0},   {18, false, kept, false, 0}, {19, false, kept, false, 0.25f},
        {20, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, false, 0.25f},
    };
    for (const auto& c : cases) {
        OldZones old;
        IPackFile* pack = maptest::OpenTestPack(old.File(c.version));
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_ZON2), static_cast<int>(MAP_ZON2_VERSION)) << c.version;
        const auto* zones = static_cast<const PackMapZonesV22*>(
            MapLockChunk(pack, MAP_CHUNK_ZON2, MAP_ZON2_VERSION, sizeof(PackMapZonesV22)));
        ASSERT_NE(zones, nullptr);
        ASSERT_EQ(Val(zones->zoneCount), 2u);
        for (uint32_t i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(zones->zoneArray[i].vertRect, old.rects[i], sizeof(old.rects[i])), 0);
        if (c.rebuilt) {
            EXPECT_EQ(Val(zones->zoneArray[0].broadId), 1u);
            EXPECT_EQ(Val(zones->zoneArray[1].broadId), 2u);
            EXPECT_EQ(Val(zones->maxBroadId), 3u);
            // The new bytes are tested by loading them. Zone 1 covers vertices (4, 1) to (10, 5),
            // and at 48 units each from the origin (1000, 2000) its box is (1192, 2048) to (1480,
            // 2240). Id 3 has no box: maxBroadId lies one past the last id in use.
            IBroadphase* broadphase =
                BpCreateStatic(zones->broadPhase.broadphaseDataCount, zones->broadPhase.broadphaseData);
            ASSERT_TRUE(broadphase->IsBox(2)) << c.version;
            const BpRect r = broadphase->GetBox(2).rect;  // (4, 1) - (10, 5) in 48-unit vertices
            EXPECT_EQ(std::vector<float>({r.x0, r.y0, r.x1, r.y1}),
                      std::vector<float>({1000 + 192, 2000 + 48, 1000 + 480, 2000 + 240}));
            EXPECT_FALSE(broadphase->IsBox(3));
            broadphase->Destroy();
        } else {
            EXPECT_EQ(Val(zones->zoneArray[1].broadId), 41u) << c.version;
            EXPECT_EQ(Val(zones->maxBroadId), 42u);
            EXPECT_EQ(Val(zones->broadPhase.broadphaseDataCount), 3u);
        }
        ASSERT_EQ(Val(zones->zoneDefCount), 1u);
        EXPECT_EQ(Val(zones->zoneDefArray[0].token), 77u);
        ASSERT_EQ(Val(zones->zoneDefArray[0].layerDefCount), 1u);
        const PackMapZoneLayerDefV22& layer = zones->zoneDefArray[0].layerDefArray[0];
        EXPECT_EQ(Val(layer.layerFlags), 0x11u);
        Pairs hsl;
        for (int pair = 0; pair < 4; ++pair)
            hsl.emplace_back(Val(layer.hslRanges[pair][0]), Val(layer.hslRanges[pair][1]));
        EXPECT_EQ(hsl, Val(c.hsl)) << c.version;
        EXPECT_EQ(Val(layer.instanceScaleJitter), Val(c.jitter)) << c.version;
        ASSERT_EQ(Val(layer.modelCount), 2u);
        ASSERT_NE(Val(layer.subModel), nullptr);
        EXPECT_EQ(Val(layer.modelArray[1].flags), 2u);
        EXPECT_EQ(Val(layer.subModel->flags), 3u);
        // One offset is taken from each model and the sub-model: 10, 40 and 50 where the written
        // ones are kept, from version 17 on. The models of versions 14 to 16 were written without
        // offsets, so 128 is supplied.
        const std::vector<uint8_t> offsets = {layer.modelArray[0].zOffsets[0], layer.modelArray[1].zOffsets[1],
                                              layer.subModel->zOffsets[0]};
        const std::vector<uint8_t> set = {128, 128, 128}, written = {10, 40, 50};
        EXPECT_EQ(offsets, c.offsetsSet ? set : written) << c.version;
        pack->UnlockChunk(MAP_CHUNK_ZON2);
        pack->Release();
    }
}

// Version 14 is used because its broadphase has to be rebuilt, and that needs both the map's
// origin and rectangles with an extent. The second case sets the zone's right edge to 4, equal to
// its left edge.
TEST(MapUpgradeZonesTest, ZonesThatCannotBePlacedAreDropped) {
    const struct {
        const char* what;
        void (*damage)(OldZones&);
    } cases[] = {
        {"no map parameters", [](OldZones& z) { z.withParams = false; }},
        {"a zone of no width", [](OldZones& z) { z.zones14[1].vertRect[2] = 4; }},
    };
    for (const auto& c : cases) {
        OldZones old;
        // The damage must come before File, which reads withParams and zones14 as it writes.
        c.damage(old);
        CLogCapture log;
        IPackFile* pack = maptest::OpenTestPack(old.File(14));
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_ZON2), -1) << c.what;
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("'zon2' dropped") != std::string::npos;
        EXPECT_TRUE(logged) << c.what;
        pack->Release();
    }
}

}  // namespace
}  // namespace zonetest
