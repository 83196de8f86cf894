/*
 * Drives the world-map data manager against a fake layout source and checks what it builds, caches
 * and announces. FakeSource hands out floors, maps, sectors and discovered bits straight from
 * vectors that a test fills. A test can then alter those vectors or the continent pointer and see
 * whether the manager rebuilds, refreshes or keeps its answers. FloorLayout supplies floors of one
 * fixed size, and Changes counts the notices a listener receives.
 */
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Ui::WorldMapManagers;

// The sector pointer and count inside data stay null and 0 in these tests; the sectors travel
// separately through GetMap, and the manager has to join the two.
struct FakeMap {
    WorldMapData data;
    std::vector<WorldMapDataSector> sectors;
};

// A continent of the test's floors and maps; sectors 1 to 99 exist.
class FakeSource final : public IWorldMapLayoutSource {
public:
    const void* GetCurrentContinent() override { return continent; }
    unsigned GetFloorCount(const void*) override { return static_cast<unsigned>(floors.size()); }
    bool GetFloor(const void*, unsigned index, WorldMapFloorLayout* out) override { return *out = floors[index], true; }
    // Both map methods take the floor's index, not its floorId, so maps needs an entry for each
    // floor, an empty one where a floor has no maps.
    unsigned GetMapCount(const void*, unsigned floor) override { return static_cast<unsigned>(maps[floor].size()); }
    bool GetMap(const void*, unsigned floor, unsigned index, WorldMapData* out,
                TArray<WorldMapDataSector>* sectors) override {
        *out = maps[floor][index].data;
        for (const WorldMapDataSector& sector : maps[floor][index].sectors)
            sectors->Add(sector);
        return true;
    }
    uint32_t GetCurrentMapId() override { return currentMap; }
    bool IsSectorId(uint32_t id) override { return id >= 1 && id < 100; }
    bool GetDiscovered(TArray<uint32_t>* bits) override {
        bits->Clear();
        for (uint32_t word : discovered)
            bits->Add(word);
        return true;
    }

    // Serves as a non-null key that names the continent and is not read through here. Pointing it
    // at another object stands for a change of continent.
    const void* continent = &floors;
    std::vector<WorldMapFloorLayout> floors;
    std::vector<std::vector<FakeMap>> maps;
    uint32_t currentMap = 0;
    std::vector<uint32_t> discovered;
};

class Changes final : public IWorldMapDataManagerNotify {
public:
    void OnWorldMapDataChanged() override { ++count; }
    unsigned count = 0;
};

WorldMapFloorLayout FloorLayout(uint32_t id, float left, float bottom, float right, float top) {
    WorldMapFloorLayout floor{};
    floor.floorId = id;
    floor.width = 4096;
    floor.height = 2048;
    floor.view[0] = left, floor.view[1] = bottom, floor.view[2] = right, floor.view[3] = top;
    // Each image id tells its slot: 104 can only have come from images[4].
    for (uint32_t i = 0; i < 9; ++i)
        floor.images[i] = 100 + i;
    return floor;
}

TEST(WmDataManager, TheViewIsTheFloorsPartThatMayBeSeenWithTheVerticalAxisFlipped) {
    struct Case {
        const char* what;
        float view[4];  // left, bottom, right, top
        bool valid;
        MapLayoutRect clamped;
    } cases[] = {
        {"all zeros: the whole floor", {0, 0, 0, 0}, true, {0, 0, 4096, 2048}},
        {"inside", {100, 200, 1100, 1200}, true, {100, 848, 1100, 1848}},
        {"larger than the floor: cut", {-50, -10, 9000, 5000}, true, {0, 0, 4096, 2048}},
        {"right of its left", {900, 0, 100, 100}, false, {}},
        {"not finite", {NAN, 0, 100, 100}, false, {}},
    };
    for (const Case& c : cases) {
        MapLayoutRect clamped{};
        // Heights count up from the bottom in the layout and down from the top in the result. For
        // the inside case y0 is 2048 - 1200 = 848 and y1 is 2048 - 200 = 1848.
        EXPECT_EQ(WorldMapClampView(FloorLayout(1, c.view[0], c.view[1], c.view[2], c.view[3]), &clamped), c.valid)
            << c.what;
        if (!c.valid)
            continue;
        EXPECT_EQ(clamped.x0, c.clamped.x0) << c.what;
        EXPECT_EQ(clamped.y0, c.clamped.y0) << c.what;
        EXPECT_EQ(clamped.x1, c.clamped.x1) << c.what;
        EXPECT_EQ(clamped.y1, c.clamped.y1) << c.what;
    }
}

TEST(WmDataManager, FloorsCarryTheirImagesMapsAndSectors) {
    FakeSource source;
    source.floors = {FloorLayout(1, 0, 0, 0, 0), FloorLayout(3, 900, 0, 100, 100)};
    source.maps = {{{{{0, 0, 10, 10}, {0, 0, 100, 100}, nullptr, 0, 20}, {{5, 0}, {6, 0}}},
                    {{{0, 0, 10, 10}, {100, 0, 200, 100}, nullptr, 0, 21}, {}}},
                   {{{{0, 0, 10, 10}, {0, 0, 50, 50}, nullptr, 0, 30}, {{7, 0}}}}};
    CWorldMapDataManager manager(&source);
    const WorldMapDataContinent* continent = manager.GetContinent();
    ASSERT_NE(continent, nullptr);
    ASSERT_EQ(continent->floorCount, 2u);
    const WorldMapDataFloor& first = continent->floors[0];
    EXPECT_EQ(first.floorId, 1u);
    ASSERT_EQ(first.mapCount, 2u);
    EXPECT_EQ(first.maps[0].mapId, 20u);
    ASSERT_EQ(first.maps[0].sectorCount, 2u);
    EXPECT_EQ(first.maps[0].sectors[1].sectorId, 6u);
    EXPECT_EQ(first.maps[1].sectorCount, 0u);
    EXPECT_EQ(first.maps[1].continentRect.x0, 100u);
    // Level 0's secondary image is at half size, level 3's at an eighth.
    EXPECT_EQ(first.zoom[0].fileId, 100u);
    EXPECT_EQ(first.zoom[0].width, 4096u);
    EXPECT_EQ(first.zoom[1].fileId, 104u);
    EXPECT_EQ(first.zoom[1].width, 2048u);
    EXPECT_EQ(first.zoom[6].fileId, 103u);
    EXPECT_EQ(first.zoom[7].height, 256u);
    EXPECT_EQ(first.coverage[1].fileId, 108u);
    EXPECT_EQ(first.coverage[1].width, 128u);
    // A floor whose view is no rectangle is viewed whole (the content was logged).
    EXPECT_EQ(continent->floors[1].clampedView.x1, 4096.0f);
    EXPECT_EQ(continent->floors[1].maps[0].sectors[0].sectorId, 7u);
}

TEST(WmDataManager, AnUnknownMapGivesTheFirstMapAndIsCachedUnderItsKey) {
    FakeSource source;
    source.floors = {FloorLayout(1, 0, 0, 0, 0), FloorLayout(2, 0, 0, 0, 0)};
    source.maps = {{}, {{{{0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, 0, 40}, {}}, {{{0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, 0, 41}, {}}}};
    CWorldMapDataManager manager(&source);
    const WorldMapData* known = manager.FindMap(2, 41);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->mapId, 41u);
    // Floor 1 has no maps, so the fallback crosses to floor 2 and gives its first map, 40. Asking
    // again must return the same pointer.
    const WorldMapData* unknown = manager.FindMap(1, 41);  // not on floor 1
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->mapId, 40u);
    EXPECT_EQ(manager.FindMap(1, 41), unknown);
    EXPECT_EQ(manager.FindMap(9, 77)->mapId, 40u);
    // A new continent builds anew; one without maps has none to give.
    std::vector<int> other;
    source.continent = &other;
    source.maps = {{}, {}};
    // The same key gave map 41 under the former continent, so a cached answer must not outlive the
    // continent it was built from.
    EXPECT_EQ(manager.FindMap(2, 41), nullptr);
    source.continent = nullptr;
    EXPECT_EQ(manager.GetContinent(), nullptr);
}

TEST(WmDataManager, DiscoveriesSetTheirBitsOnlyForTheContentsSectorsAndTellTheListeners) {
    FakeSource source;
    source.floors = {FloorLayout(1, 0, 0, 0, 0)};
    source.maps = {{{{{0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, 0, 40}, {}}}};
    source.discovered = {0x2};
    source.currentMap = 40;
    CWorldMapDataManager manager(&source);
    Changes changes;
    manager.AddListener(&changes);
    manager.AddListener(&changes);
    EXPECT_EQ(manager.GetDiscoveredSectors(1).Count(), 1u);
    EXPECT_EQ(manager.GetCurrentMap()->mapId, 40u);
    EXPECT_TRUE(manager.IsDiscovered(1));
    // Id 70 lies in word 70 / 32 = 2, bit 6, so three words are enough. Id 100000 would need 3126
    // words, but the source's IsSectorId refuses it, as it does 0xFFFFFFF0.
    const uint32_t ids[] = {70, 70, 0xFFFFFFF0u, 100000};
    manager.AddDiscoveredSectors(ids, 4);
    EXPECT_TRUE(manager.IsDiscovered(70));
    EXPECT_EQ(manager.GetDiscoveredSectors(1).Count(), 3u);  // grown to id 70's word, no further
    manager.AddDiscoveredSectors(ids, 1);
    // One notice per call: the second call counts though bit 70 was already set, and the listener
    // added twice is told once.
    EXPECT_EQ(changes.count, 2u);
    // Word 0x4 has only bit 2 set. A refresh replaces the held bits with the source's, so id 70,
    // which the source never had, is gone.
    source.discovered = {0x4};
    manager.RefreshSectors();
    EXPECT_FALSE(manager.IsDiscovered(70));
    EXPECT_TRUE(manager.IsDiscovered(2));
    EXPECT_EQ(changes.count, 3u);
    manager.RemoveListener(&changes);
    manager.RefreshSectors();
    EXPECT_EQ(changes.count, 3u);
}

}  // namespace
