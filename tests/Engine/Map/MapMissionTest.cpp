/*
 * Checks how CMapMission reads interest points from the mission chunk, how a loaded map carries
 * the module, and how MapMissionCopy moves the chunk between packs. MapWithPoints adds that chunk
 * to the standard test map's bytes, and the tests load the result either straight into a
 * CMapMission or through a whole CMap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapMission.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace {

// The mission structure points at the caller's points and strings, so these must live until the
// pack has been serialized here. The returned bytes stand alone, since the pack is released before
// the return.
std::vector<uint8_t> MapWithPoints(const PackMapMission& mission) {
    std::vector<uint8_t> base = maptest::WriteTestMap();
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(base.size()), base.data());
    pack->WriteChunk(MAP_CHUNK_MSN, MAP_MSN_VERSION, PACK_MAP_MISSION_V2, &mission);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(MapMissionTest, ReadsPointsInFileOrderWithTheirDescriptions) {
    // 200 characters go in and the first 127 come back, so a long description is cut rather than
    // refused.
    const std::u16string longText(200, u'x');
    PackMapInterestPoint points[3] = {
        {{1, 2, 3}, {0, 1, 0}, u"Gate"},
        {{4, 5, 6}, {1, 0, 0}, nullptr},
        {{7, 8, 9}, {0, 0, -1}, longText.c_str()},
    };
    IPackFile* pack = maptest::OpenTestPack(MapWithPoints({3, points}));
    ASSERT_NE(pack, nullptr);
    CMapMission mission;
    mission.Load(pack);
    pack->Release();
    ASSERT_EQ(mission.GetInterestPointCount(), 3u);
    MapInterestPoint point;
    mission.GetInterestPoint(0, &point);
    EXPECT_EQ(point.position.y, 2.0f);
    EXPECT_EQ(point.forward.y, 1.0f);
    EXPECT_EQ(std::u16string(point.description), u"Gate");
    mission.GetInterestPoint(1, &point);
    EXPECT_EQ(point.position.x, 4.0f);
    // The point was written with a null description and reads back with this default text.
    EXPECT_EQ(std::u16string(point.description), u"Old Point");
    mission.GetInterestPoint(2, &point);
    EXPECT_EQ(point.forward.z, -1.0f);
    EXPECT_EQ(std::u16string(point.description), longText.substr(0, 127));
}

TEST(MapMissionTest, LoadedMapHasTheModuleWithOrWithoutTheChunk) {
    maptest::RegisterTestModules();
    PackMapInterestPoint point = {{1, 2, 3}, {0, 1, 0}, u"Gate"};
    // Without the chunk the module still exists and counts 0 points, so callers need not tell the
    // two kinds of map apart.
    for (const bool withPoints : {true, false}) {
        const std::vector<uint8_t> bytes = withPoints ? MapWithPoints({1, &point}) : maptest::WriteTestMap();
        CMap* map = maptest::LoadTestMap(bytes);
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->HasModule(MAP_MODULE_MISSION));
        EXPECT_EQ(static_cast<CMapMission*>(map->GetModule(MAP_MODULE_MISSION))->GetInterestPointCount(),
                  withPoints ? 1u : 0u);
        MapDestroy(map);
    }
}

TEST(MapMissionTest, CopyCarriesTheChunkAndFailsWithoutIt) {
    PackMapInterestPoint point = {{1, 2, 3}, {0, 1, 0}, u"Gate"};
    const uint32_t copyRecord = 1;
    IPackFile* source = maptest::OpenTestPack(MapWithPoints({1, &point}));
    IPackFile* target = PackFileCreateEmpty(MapFileType(1, 0));
    EXPECT_TRUE(MapMissionCopy(&copyRecord, source, target));
    CMapMission copied;
    // Reading the target through a fresh CMapMission proves that the copied chunk can be loaded,
    // not just that the call returned true.
    copied.Load(target);
    EXPECT_EQ(copied.GetInterestPointCount(), 1u);
    source->Release();
    target->Release();

    IPackFile* bare = maptest::OpenTestPack(maptest::WriteTestMap());
    IPackFile* empty = PackFileCreateEmpty(MapFileType(1, 0));
    EXPECT_FALSE(MapMissionCopy(&copyRecord, bare, empty));
    // Version -1 means that the pack has no such chunk: the failed copy left nothing behind in the
    // target.
    EXPECT_EQ(empty->GetChunkVersion(MAP_CHUNK_MSN), -1);
    bare->Release();
    empty->Release();
}

}  // namespace
