/*
 * Loads maps with and without the occlusion chunk and records what reaches the occlusion manager
 * through the map hooks. The hooks write into the Received record of the running test, which is
 * then compared with the blocks the map was written with. The other tests cover the strip, which
 * copies the chunk from one pack to another, and the references held by the module and its handle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Occlusion/Occlusion.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"

namespace occlusiontest {
namespace {

// What the occlusion manager was handed.
struct Received {
    std::vector<float> bounds;
    std::vector<uint8_t> propIds, tome;
    uint32_t propFormat = 0;
    unsigned refreshes = 0;
    int handleRefs = 0;
};
// The lambdas in MakeHooks capture nothing, so they reach the current record through this static.
// It is set only between SetUp and TearDown; a hook called outside that span would write through
// null.
Received* s_got = nullptr;

MapHooks MakeHooks() {
    MapHooks hooks = {};
    hooks.occlusionSetMapBounds = [](const float b[4]) { s_got->bounds.assign(b, b + 4); };
    hooks.occlusionLoadPropIdMap = [](const void* bytes, uint32_t count, uint32_t format) {
        s_got->propIds.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
        s_got->propFormat = format;
    };
    hooks.occlusionLoadTome = [](const void* bytes, uint32_t count) {
        s_got->tome.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    };
    hooks.occlusionRefreshStatic = [] { ++s_got->refreshes; };
    hooks.occlusionHandleAddRef = [](void*) { ++s_got->handleRefs; };
    hooks.occlusionHandleRelease = [](void*) { --s_got->handleRefs; };
    return hooks;
}

uint8_t s_tome[5] = {1, 2, 3, 4, 5};
uint8_t s_propIds[3] = {9, 8, 7};

// A client map (parameters, terrain and the test environment) with 'octm'
// when asked: the given switch and blocks.
std::vector<uint8_t> WriteMap(bool withChunk, uint32_t enable, bool tome, bool propIds) {
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    writer.WriteParams({{-6144, -4096, 6144, 2048}, 0, {}});
    maptest::TerrainFixture terrain;
    writer.WriteTerrain(terrain.Chunk());
    uint8_t reserved[2] = {0xEE, 0xEE};
    // A block left out is written as a zero count with a null pointer. The two reserved bytes go
    // in whenever the chunk does, so the strip test can see their count copied.
    if (withChunk)
        writer.WriteOcclusion({enable, tome ? 5u : 0u, tome ? s_tome : nullptr, propIds ? 3u : 0u,
                               propIds ? s_propIds : nullptr, 2, reserved});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class OcclusionTest : public ::testing::Test {
protected:
    void SetUp() override {
        maptest::RegisterTestModules();
        s_got = &m_got;
        m_hooks = MakeHooks();
        MapHooksSet(&m_hooks);
    }
    void TearDown() override {
        // Both pointers lead to members of the fixture, so they are cleared before it is
        // destroyed.
        MapHooksSet(nullptr);
        s_got = nullptr;
    }
    Received m_got;
    MapHooks m_hooks = {};
};

TEST_F(OcclusionTest, TheBlocksReachTheManagerOnlyWhenSwitchedOnAndStaticOcclusionNeedsBoth) {
    struct Case {
        bool chunk;
        uint32_t enable;
        bool tome, propIds;
        bool available;
    };
    // Only a switch of exactly 1 counts: 2 is treated as off, like 0. In the last case the switch
    // is 1 but there is no chunk to carry it.
    const Case cases[] = {
        {true, 1, true, true, true},   {true, 0, true, true, false}, {true, 2, true, true, false},
        {true, 1, true, false, false}, {true, 1, false, true, false}, {false, 1, false, false, false},
    };
    for (const Case& c : cases) {
        // The fixture lives through all the cases, so the record is emptied in place for each;
        // otherwise refreshes would read 2 in the second.
        m_got = {};
        CMap* map = maptest::LoadTestMap(WriteMap(c.chunk, c.enable, c.tome, c.propIds));
        ASSERT_NE(map, nullptr);
        const auto* module = dynamic_cast<COcclusionModule*>(map->GetModule(MAP_MODULE_OCCLUSION));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->GetPropIdMapFormat(), 2u);
        EXPECT_EQ(m_got.bounds, (std::vector<float>{-6144, -4096, 6144, 2048}));
        EXPECT_EQ(m_got.refreshes, 1u);
        const bool on = c.chunk && c.enable == 1;
        EXPECT_EQ(m_got.tome.size(), on && c.tome ? 5u : 0u) << c.enable << c.tome << c.propIds;
        EXPECT_EQ(m_got.propIds.size(), on && c.propIds ? 3u : 0u);
        if (on && c.propIds) {
            EXPECT_EQ(m_got.propIds, (std::vector<uint8_t>{9, 8, 7}));
            EXPECT_EQ(m_got.propFormat, 2u);
        }
        EXPECT_EQ(OcclusionStaticAvailable(), c.available) << c.enable << c.tome << c.propIds;
        MapDestroy(map);
    }
}

TEST_F(OcclusionTest, TheStripKeepsTheChunkOnlyWithBothBlocks) {
    struct Case {
        bool chunk, tome, propIds, kept;
    };
    const Case cases[] = {
        {true, true, true, true}, {true, true, false, false}, {true, false, true, false}, {false, false, false, false}};
    const uint32_t record[1] = {2};  // any map type
    for (const Case& c : cases) {
        // The switch is written as 0 throughout: the strip goes by the presence of the two blocks
        // and leaves the switch as it found it.
        IPackFile* source = maptest::OpenTestPack(WriteMap(c.chunk, 0, c.tome, c.propIds));
        ASSERT_NE(source, nullptr);
        IPackFile* destination = PackFileCreateEmpty(MapFileType(1, 0));
        // Stripping succeeds also when there is nothing to keep; the missing chunk then shows as a
        // null lock.
        EXPECT_TRUE(OcclusionStrip(record, source, destination));
        const auto* kept = static_cast<const MapOcclusionTome*>(
            MapLockChunk(destination, MAP_CHUNK_OCTM, MAP_OCTM_VERSION, sizeof(MapOcclusionTome)));
        EXPECT_EQ(kept != nullptr, c.kept) << c.chunk << c.tome << c.propIds;
        if (kept) {
            EXPECT_EQ(Val(kept->enableTomeQueries), 0u) << "copied as it is";
            EXPECT_EQ(Val(kept->tomeCount), 5u);
            EXPECT_EQ(Val(kept->reservedCount), 2u);
            destination->UnlockChunk(MAP_CHUNK_OCTM);
        }
        destination->Release();
        source->Release();
    }
}

TEST_F(OcclusionTest, TheModuleHoldsOneHandleAndGoesWithItsLastReference) {
    auto* module = static_cast<COcclusionModule*>(OcclusionCreate(nullptr, {}, nullptr));
    int handles[2];
    module->SetOcclusionHandle(&handles[0]);
    // Setting the second handle takes a reference to it and gives back the first: 1 + 1 - 1 = 1.
    module->SetOcclusionHandle(&handles[1]);
    EXPECT_EQ(module->GetOcclusionHandle(), &handles[1]);
    EXPECT_EQ(m_got.handleRefs, 1);
    module->AddRef();
    // The module starts with one reference and AddRef makes it two, so the first destroy leaves it
    // alive with its handle. The second removes the last reference and releases the handle; the
    // module must not be used after that.
    OcclusionDestroy(module);
    EXPECT_EQ(module->RefCount(), 1u);
    EXPECT_EQ(m_got.handleRefs, 1);
    OcclusionDestroy(module);
    EXPECT_EQ(m_got.handleRefs, 0);
}

}  // namespace
}  // namespace occlusiontest
