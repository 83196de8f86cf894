#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/MapPrefs.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using zntest::Byte;

using zntest::Meadow;

class ZnModuleTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestPlatformStartup(); }
    void SetUp() override {
        maptest::RegisterTestModules();
        zntest::InstallFakeHooks(&m_fake);
        ZoneDensityLevelSet(2);
    }
    void TearDown() override {
        if (m_map)
            MapDestroy(m_map);
        zntest::RemoveFakeHooks();
        if (JmGetThreadCount())
            JmShutdown();
    }
    MapZoneContext* Load(zntest::ZoneChunk chunk, bool withZones = true, float size = 6144) {
        m_chunk = std::move(chunk);
        m_map = zntest::LoadMap(zntest::WriteZoneMap(&m_chunk, withZones, 0, size));
        EXPECT_NE(m_map, nullptr);
        return m_map && m_map->HasModule(MAP_MODULE_ZONE) ? zntest::Zones(m_map) : nullptr;
    }
    static void StartJobs(unsigned threads) {
        if (JmGetThreadCount())
            JmShutdown();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = threads;
        JmStartup(&setup);
    }

    zntest::FakeHooks m_fake;
    zntest::ZoneChunk m_chunk;
    CMap* m_map = nullptr;
};

TEST_F(ZnModuleTest, AMapWithoutGroundCoverHasAnEmptyModule) {
    MapZoneContext* zones = Load(zntest::ZoneChunk(), false);
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->ZoneCount(), 0u);
    EXPECT_FLOAT_EQ(zones->GetLoadProgress(), 1.0f);
    TArray<MapZonePlacement> out;
    zones->QueryPlacements(&out, {0, 0, 0, 0}, MAP_ZONE_QUERY_ONLY_GROUNDCOVER);
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(zones->FindZone(0), nullptr);
    EXPECT_EQ(zones->NextZone(nullptr), nullptr);
    zntest::Frame(m_map, 3000, 3000);
    EXPECT_EQ(m_fake.models.size(), 0u);
}

TEST_F(ZnModuleTest, ZonesLoadInFileOrderAndAnswerQueries) {
    zntest::ZoneChunk chunk = Meadow();
    zntest::ZoneSpec stray = chunk.zones[0];
    stray.broadId = 40;  // past the id table of 4
    chunk.zones.push_back(stray);
    chunk.maxBroadId = 4;
    CLogCapture log;
    MapZoneContext* zones = Load(chunk);
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->ZoneCount(), 2u);  // the stray zone is dropped
    EXPECT_EQ(zones->FindZone(0), nullptr);
    const MapZone* first = zones->NextZone(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Id(), 1u);
    EXPECT_EQ(zones->NextZone(first), zones->FindZone(2));
    EXPECT_EQ(zones->NextZone(zones->FindZone(2)), nullptr);
    EXPECT_TRUE(zones->FindZone(2)->IsEncoded());
    // A zero rectangle is the whole map; a rectangle takes its chunks only.
    TArray<MapZonePlacement> all, part;
    zones->QueryPlacements(&all, {0, 0, 0, 0}, MAP_ZONE_QUERY_ONLY_GROUNDCOVER);
    zones->QueryPlacements(&part, {0, 0, 1536, 1536}, MAP_ZONE_QUERY_NO_GROUNDCOVER);
    EXPECT_GT(all.Count(), part.Count());
    EXPECT_GT(part.Count(), 0u);
    for (const MapZonePlacement& p : part)
        EXPECT_TRUE(p.position[0] < 1536 + 48 && p.position[1] < 1536 + 48);
    // The preload of the frame asks for the placements' model files; the
    // load progress is the share that has loaded; the frame's update lets
    // them go.
    m_fake.preloadsReady = false;
    zones->PrepareFrame({{3000, 3000, 0}, {1, 0, 0}, {0, 0, -1}, 8000, 0, 0});
    EXPECT_GT(zones->Models().PreloadList().Count(), 0u);
    EXPECT_EQ(m_fake.preloadsAdded, zones->Models().PreloadList().Count());
    EXPECT_FLOAT_EQ(zones->GetLoadProgress(), 0.0f);
    m_fake.preloadsReady = true;
    EXPECT_FLOAT_EQ(zones->GetLoadProgress(), 1.0f);
    zntest::Frame(m_map, 3000, 3000);
    EXPECT_EQ(m_fake.preloadsAdded, 0u);
    EXPECT_EQ(zones->Models().PreloadList().Count(), 0u);
}

TEST_F(ZnModuleTest, TheCullRadiusFollowsTheDensityAndSkipsAStillCamera) {
    MapZoneContext* zones = Load(Meadow(), true, 61440);
    ASSERT_NE(zones, nullptr);
    m_map->SetDensity(5);
    EXPECT_FLOAT_EQ(zones->MaxCullRadius(), 15360.0f);
    MapViewRecord view = {{30000, 30000, 0}, {1, 0, 0}, {0, 0, -1}, 100000, 0, 0};
    zones->Cull(view, view.viewDistance);
    const unsigned queries = zones->CullQueries();
    const MapZoneChunkMgr::Window w = zones->Chunks().GetWindow();
    EXPECT_EQ(w.x1 - w.x0, 21);  // 2 x 15360 / 1536 = 20, snapped outwards to 21
    view.position[0] += 100;  // still inside the same chunk
    zones->Cull(view, view.viewDistance);
    EXPECT_EQ(zones->CullQueries(), queries);
    // Past 15360 the window would not fit the ring: it keeps 21 x 21 chunks
    // around the camera.
    m_map->SetDensity(20);
    zones->Cull(view, view.viewDistance);
    const MapZoneChunkMgr::Window big = zones->Chunks().GetWindow();
    EXPECT_EQ(big.x1 - big.x0, 21);
    EXPECT_EQ(big.y1 - big.y0, 21);
    EXPECT_TRUE(big.x0 * 1536 <= 30100 && big.x1 * 1536 > 30100);
}

TEST_F(ZnModuleTest, OneAndFourWorkersPopulateTheSameBytes) {
    std::vector<std::tuple<std::u16string, uint32_t, std::vector<float>, std::vector<uint32_t>>> drawn[3];
    for (const unsigned threads : {0u, 1u, 4u}) {
        if (threads)
            StartJobs(threads);
        m_fake.models.clear();
        MapZoneContext* zones = Load(Meadow());
        ASSERT_NE(zones, nullptr);
        zntest::Frame(m_map, 3000, 3000);
        const unsigned jobRecords = threads ? JmGetRecordCounts().jobs : 0;
        // Moving away and back populates every chunk again with the blocks' own job records.
        zones->Chunks().SetWindow({0, 0, 0, 0});
        // 5 ms of starting jobs a frame: what is left waits for the next frames.
        for (int frame = 0; frame < 500 && (frame == 0 || zones->Chunks().GetStats().waiting); ++frame)
            zntest::Frame(m_map, 3100, 3000);
        if (threads) {
            EXPECT_EQ(JmGetRecordCounts().jobs, jobRecords) << threads;
        }
        const MapZoneChunkMgr::Stats stats = zones->Chunks().GetStats();
        EXPECT_EQ(stats.waiting, 0u) << threads;
        EXPECT_GT(stats.instances, 1000u) << threads;
        drawn[threads == 0 ? 0 : threads == 1 ? 1 : 2] = m_fake.Drawn();
        MapDestroy(m_map);
        m_map = nullptr;
        for (zntest::FakeModel* m : m_fake.models)
            delete m;
        m_fake.models.clear();
    }
    ASSERT_FALSE(drawn[0].empty());
    EXPECT_TRUE(drawn[0] == drawn[1]);
    EXPECT_TRUE(drawn[0] == drawn[2]);
}

TEST_F(ZnModuleTest, BatchesAreSingleOrTiledAndPickTheirMaterial) {
    m_fake.normalTextures = true;
    zntest::ZoneChunk chunk = Meadow();
    chunk.defs[0].layers[0].type = 2;  // normal-mapped tiled models
    chunk.defs[0].layers[0].flags |= 0x40;  // without alpha
    MapZoneContext* zones = Load(chunk);
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);
    unsigned geometries = 0, singles = 0;
    for (const zntest::FakeModel* m : m_fake.models) {
        if (m->geometry) {
            ++geometries;
            EXPECT_EQ(m->variant, 9u);  // normal, no alpha
        } else if (m->kind == MAP_ZONE_KIND_SINGLE) {
            ++singles;
            EXPECT_GT(m->instances, 0u);
            EXPECT_EQ(m->lod, 2u);
        }
    }
    EXPECT_GT(geometries, 0u);
    EXPECT_GT(singles, 0u);
    // Interaction without animation has no material: logged, plain variant.
    CLogCapture log;
    EXPECT_EQ(MapZoneGroundCoverVariantIndex(true, false, true, false), 0u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Ground cover: bad material usage Normal Interaction ") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(MapZoneGroundCoverVariant(9, 0).textureCount, 2u);
    EXPECT_GT(MapZoneGroundCoverVariant(9, 1).pixelWords, 0u);
    EXPECT_NE(MapZoneGroundCoverVariant(1, 1).pixelShader, MapZoneGroundCoverVariant(1, 0).pixelShader);
}

// A model that draws one instance gets a model instance per placement; the
// batches' switches reach every one of them.
TEST_F(ZnModuleTest, SingleBatchesHandTheirSwitchesToEveryModelInstance) {
    m_fake.drawsMany = false;
    zntest::ZoneChunk chunk = Meadow();
    chunk.defs[0].layers[1].flags |= 0x20;  // keep the per-instance data
    MapZoneContext* zones = Load(chunk);
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);
    unsigned singles = 0, withOne = 0;
    for (const zntest::FakeModel* m : m_fake.models)
        if (m->kind == MAP_ZONE_KIND_SINGLE) {
            ++singles;
            withOne += m->instances == 1;
        }
    EXPECT_GT(singles, 100u);
    EXPECT_EQ(withOne, singles);
    const MapZoneChunkMgr::Stats stats = zones->Chunks().GetStats();
    unsigned kept = 0;
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i)
        for (MapZoneModel* batch : zones->Chunks().Slot(i).batches)
            if (!(batch->SetupFlags() & MAP_ZONE_SETUP_TILED)) {
                EXPECT_TRUE(batch->State() & MapZoneModel::KEEP_INSTANCES);
                kept += static_cast<MapZoneModelSingle*>(batch)->KeptTransforms(0).Count() / MAP_ZONE_TRANSFORM_FLOATS;
            }
    EXPECT_GT(kept, 0u);
    EXPECT_GT(stats.drawn, stats.batches);
    // A segment is tested against the model instances of single batches.
    TArray<void*> hits;
    zones->QuerySegment({0, 0, -100}, {1, 0, 0}, &hits);
    EXPECT_EQ(hits.Count(), withOne);
    m_fake.controls.clear();
    zones->SetPaused(true);
    zones->SetDisplayFlag8(true);
    m_map->RefreshGraphics();
    unsigned paused = 0, switched = 0, refreshed = 0;
    for (const auto& [control, value] : m_fake.controls) {
        paused += control == MAP_ZONE_CONTROL_PAUSED && value == 1;
        switched += control == MAP_ZONE_CONTROL_SWITCH && value == 1;
        refreshed += control == MAP_ZONE_CONTROL_REFRESH && value == 2;
    }
    EXPECT_EQ(switched, withOne);
    EXPECT_GE(paused, withOne);
    EXPECT_GE(refreshed, withOne);
    // A camera far away moves every chunk's distance: the instances get it for their level of detail.
    m_fake.controls.clear();
    zntest::Frame(m_map, 100, 100);
    unsigned cameras = 0;
    for (const auto& [control, value] : m_fake.controls)
        cameras += control == MAP_ZONE_CONTROL_LOD_CAMERA && value == 100;
    EXPECT_GT(cameras, 0u);
}

TEST_F(ZnModuleTest, DisabledTiledLayersMakeEmptyBatches) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    zones->DisableTiled();
    zntest::Frame(m_map, 3000, 3000);
    for (const zntest::FakeModel* m : m_fake.models)
        EXPECT_EQ(m->kind, MAP_ZONE_KIND_SINGLE);
    EXPECT_GT(m_fake.models.size(), 0u);
    EXPECT_GT(zones->Chunks().GetStats().batches, zones->Chunks().GetStats().drawn / 8);
}

// The window moves by strips: the chunks that stay keep their batches.
TEST_F(ZnModuleTest, TheWindowMovesByStripsAndJumpsRestartTheRing) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    MapZoneChunkMgr& chunks = zones->Chunks();
    // Cull once so the zones are in view, then take over the window.
    zntest::Frame(m_map, 3000, 3000);
    chunks.SetWindow({0, 0, 3072, 3072});
    chunks.PopulateChunks(zones->ZonesInView(), false);
    ASSERT_EQ(chunks.GetStats().waiting, 0u);
    MapZoneModel* kept = chunks.SlotOf(1, 1).batches.Count() ? chunks.SlotOf(1, 1).batches[0] : nullptr;
    ASSERT_NE(kept, nullptr);
    const unsigned freeingBefore = chunks.SlotOf(0, 0).freeing.Count();
    chunks.SetWindow({1536, 0, 4608, 3072});  // one column to the right
    EXPECT_EQ(chunks.GetStats().waiting, 2u);  // column x = 2 enters
    EXPECT_EQ(chunks.SlotOf(1, 1).batches[0], kept);
    EXPECT_EQ(chunks.SlotOf(2, 0).cx, 2);
    unsigned fading = 0;
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i)
        fading += chunks.Slot(i).freeing.Count();
    EXPECT_GT(fading, freeingBefore);  // column x = 0 left and fades
    chunks.PopulateChunks(zones->ZonesInView(), false);
    // A jump without overlap releases everything and restarts the ring.
    chunks.SetWindow({4608, 4608, 6144, 6144});
    EXPECT_EQ(chunks.GetStats().batches, 0u);
    EXPECT_EQ(chunks.GetStats().waiting, 1u);
    EXPECT_EQ(&chunks.SlotOf(3, 3), &chunks.Slot(0));
}

TEST_F(ZnModuleTest, ReleasedInstancesFadeOutAndAreDestroyed) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);
    for (int i = 0; i < 40; ++i)
        zntest::Frame(m_map, 3000, 3000);
    const unsigned live = m_fake.Live();
    ASSERT_GT(live, 0u);
    zones->Chunks().FreeAll();
    EXPECT_GT(zones->Chunks().GetStats().fading, 0u);
    int frames = 0;
    while (zones->Chunks().GetStats().fading && frames < 1000) {
        zones->Chunks().UpdateCamera(0.033f, {3000, 3000, 0}, false);
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_GT(frames, 5);
    EXPECT_EQ(m_fake.Live(), 0u);
}

TEST_F(ZnModuleTest, BlockersSuppressTheGroundCoverInsideThem) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    uint32_t setId = 0;
    EXPECT_FALSE(zones->AddBlockers(nullptr, nullptr, 0, &setId));
    EXPECT_EQ(setId, 0xffffffffu);
    zntest::Frame(m_map, 3000, 3000);
    const unsigned before = zones->Chunks().GetStats().instances;
    const Coord2f square[4] = {{500, 500}, {1400, 500}, {1400, 1400}, {500, 1400}};
    const Coord2f* polygons[1] = {square};
    const unsigned counts[1] = {4};
    const size_t first = m_fake.models.size();
    ASSERT_TRUE(zones->AddBlockers(polygons, counts, 1, &setId));
    EXPECT_GT(zones->Chunks().GetStats().waiting, 0u);
    zntest::Frame(m_map, 3000, 3000);
    const unsigned blocked = zones->Chunks().GetStats().instances;
    EXPECT_LT(blocked, before);
    for (size_t n = first; n < m_fake.models.size(); ++n)
        if (const zntest::FakeModel* m = m_fake.models[n]; !m->released)
            for (unsigned i = 0; i < m->instances; ++i) {
                const float x = m->transforms[i * 12 + 3], y = m->transforms[i * 12 + 7];
                EXPECT_FALSE(x > 500 && x < 1400 && y > 500 && y < 1400) << x << ", " << y;
            }
    zones->RemoveBlockers(setId);
    zntest::Frame(m_map, 3000, 3000);
    EXPECT_EQ(zones->Chunks().GetStats().instances, before);
}

TEST_F(ZnModuleTest, TheCopyLeavesOutEditorDataForTheClient) {
    zntest::ZoneChunk chunk = Meadow();
    chunk.defs[0].fileName = u"Zones/Meadow.zdef";
    chunk.defs[0].pages.push_back({1, 1, 4, std::vector<uint8_t>(1024, Byte(0, 0, true)), {7, 8, 9}});
    chunk.zones[0].outline = {{1, 2}, {3, 4}, {5, 6}};
    IPackFile* source = maptest::OpenTestPack(zntest::WriteZoneMap(&chunk));
    ASSERT_NE(source, nullptr);
    for (const uint32_t type : {0u, 1u, 2u}) {
        IPackFile* target = PackFileCreateEmpty(MapFileType(1, 0));
        EXPECT_EQ(ZoneModuleCopyChunk(&type, source, target), type != 2) << type;
        EXPECT_EQ(target->GetChunkVersion(MAP_CHUNK_ZON2), type == 2 ? -1 : 21) << type;
        if (type != 2) {
            const auto* copy = static_cast<const PackMapZonesV22*>(
                MapLockChunk(target, MAP_CHUNK_ZON2, MAP_ZON2_VERSION, sizeof(PackMapZonesV22)));
            ASSERT_NE(copy, nullptr);
            const bool kept = type == 0;
            EXPECT_EQ(Val(copy->zoneCount), 2u);
            EXPECT_EQ(Val(copy->zoneArray[0].verticesCount), kept ? 3u : 0u) << type;
            EXPECT_EQ(Val(copy->zoneArray[0].flagsCount), Val(chunk.Build().zoneArray[0].flagsCount));
            EXPECT_EQ(Val(copy->zoneDefArray[0].defFilename) != nullptr, kept) << type;
            const PackMapZonePageTableV10* table = Val(copy->zoneDefArray[0].pageTable);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(Val(table->pageArray[0].paintFlagsCount), kept ? 3u : 0u) << type;
            EXPECT_EQ(Val(table->pageArray[0].flagsCount), 1024u);
            target->UnlockChunk(MAP_CHUNK_ZON2);
        }
        target->Release();
    }
    source->Release();
    // A source without the chunk copies nothing and succeeds.
    IPackFile* empty = maptest::OpenTestPack(zntest::WriteZoneMap(&chunk, false));
    IPackFile* target = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t client = 1;
    EXPECT_TRUE(ZoneModuleCopyChunk(&client, empty, target));
    EXPECT_EQ(target->GetChunkVersion(MAP_CHUNK_ZON2), -1);
    target->Release();
    empty->Release();
}

}  // namespace
