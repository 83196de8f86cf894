#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/MapDebug.h"
#include "Engine/Map/MapMorphRegion.h"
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
    zntest::ZoneDesc stray = chunk.zones[0];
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
        // The first frame's 5 ms may leave chunks for the next frames: the
        // instances that fade out after the move below are the whole window's.
        for (int frame = 0; frame < 500 && (frame == 0 || zones->Chunks().GetStats().waiting); ++frame)
            zntest::Frame(m_map, 3000, 3000);
        const unsigned jobRecords = threads ? JmGetRecordCounts().jobs : 0;
        // Moving away and back populates every chunk again with the blocks' own job records.
        zones->Chunks().SetWindow({0, 0, 0, 0});
        // 5 ms of starting jobs a frame: what is left waits for the next frames.
        // A chunk over, so that the culled window moves whatever the
        // environment's view distance.
        for (int frame = 0; frame < 500 && (frame == 0 || zones->Chunks().GetStats().waiting); ++frame)
            zntest::Frame(m_map, 3000 + MAP_ZONE_CHUNK_UNITS, 3000);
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

// The map's thread passes over the slots again and again while the workers
// finish theirs: a chunk that enters the window is populated once, however
// a job's end falls against those passes.
TEST_F(ZnModuleTest, EachChunkThatEntersIsPopulatedOnce) {
    StartJobs(4);
    MapZoneContext* zones = Load(Meadow(), true, 61440);
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);  // culls, so that the zones are in view
    MapZoneChunkMgr& chunks = zones->Chunks();
    const MapRect window = {0, 0, 32256, 32256};  // 21 x 21 chunks
    unsigned batches = 0;
    for (int round = 0; round < 400; ++round) {
        chunks.SetWindow({0, 0, 0, 0});
        // The released instances fade out at once and their models go.
        chunks.UpdateCamera(10.0f, {3000, 3000, -500}, false);
        chunks.SetWindow(window);
        const MapZoneChunkMgr::Window w = chunks.GetWindow();
        ASSERT_EQ((w.x1 - w.x0) * (w.y1 - w.y0), static_cast<int32_t>(MAP_ZONE_SLOTS));
        const uint64_t before = chunks.PopulatedCount();
        // A slow machine may need more than one call's budget.
        for (int call = 0; call < 100 && (call == 0 || chunks.GetStats().waiting); ++call)
            chunks.PopulateChunks(zones->ZonesInView(), true);
        const MapZoneChunkMgr::Stats stats = chunks.GetStats();
        ASSERT_EQ(stats.waiting, 0u) << round;
        ASSERT_EQ(chunks.PopulatedCount() - before, MAP_ZONE_SLOTS) << round;
        if (!round)
            batches = stats.batches;
        ASSERT_GT(batches, 0u);
        ASSERT_EQ(stats.batches, batches) << round;
    }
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

// Animated tiled models take the interaction material while their chunk
// lies within 1.4 times the morph region's radius, and only while the
// region has its resources.
TEST_F(ZnModuleTest, AnimatedTiledModelsBendWithinReachOfTheMorphRegion) {
    m_fake.animated = {u"Grass/Blade.tmdl2"};
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);
    auto geometries = [&](const char16_t* name) {
        std::vector<const zntest::FakeModel*> out;
        for (const zntest::FakeModel* m : m_fake.models)
            if (m->geometry && !m->released && m->name == name)
                out.push_back(m);
        return out;
    };
    ASSERT_FALSE(geometries(u"Grass/Blade.tmdl2").empty());
    ASSERT_FALSE(geometries(u"Grass/Tuft.tmdl2").empty());
    // No resources, radius 0: nothing bends.
    for (const zntest::FakeModel* m : geometries(u"Grass/Blade.tmdl2")) {
        EXPECT_EQ(m->variant, 2u);  // animated
        EXPECT_EQ(m->materialFlags & 0x80000u, 0u);
        EXPECT_EQ(m->materialRebuilds, 0u);
    }
    // With its resources the region reaches 1.4 x 3072 = 4300.8: the whole 6144 map around the camera.
    MapHooks hooks = MapHooksGet();
    hooks.deviceCaps = [] { return MORPH_CAPS_QUALITY_1; };
    MapHooksSet(&hooks);
    MorphRegionSetQuality(MORPH_QUALITY_AUTO);
    MorphRegionGet().Update(0.0f, {3000, 3000, 0}, {1, 0, 0}, true);
    ASSERT_EQ(MorphRegionGet().GetRadius(), 3072.0f);
    zntest::Frame(m_map, 3000, 3100);
    for (const zntest::FakeModel* m : geometries(u"Grass/Blade.tmdl2")) {
        EXPECT_EQ(m->variant, 6u);  // animated interaction
        EXPECT_EQ(m->materialFlags & 0x80000u, 0x80000u);
        EXPECT_EQ(m->materialRebuilds, 1u);
    }
    for (const zntest::FakeModel* m : geometries(u"Grass/Tuft.tmdl2")) {
        EXPECT_EQ(m->variant, 0u);  // a still model keeps the plain material
        EXPECT_EQ(m->materialFlags & 0x80000u, 0u);
    }
    // At exactly the reach nothing changes; beyond it the material goes back.
    MapZoneModelTiled* batch = nullptr;
    for (unsigned i = 0; i < MAP_ZONE_SLOTS && !batch; ++i)
        for (MapZoneModel* b : zones->Chunks().Slot(i).batches)
            if ((b->SetupFlags() & MAP_ZONE_SETUP_TILED) && static_cast<MapZoneModelTiled*>(b)->InteractionMask())
                batch = static_cast<MapZoneModelTiled*>(b);
    ASSERT_NE(batch, nullptr);
    const float reach = 1.4f * 3072.0f;
    batch->UpdateInteraction(reach * reach);
    EXPECT_TRUE(batch->InteractionActive());
    batch->UpdateInteraction(reach * reach * 1.01f);
    EXPECT_FALSE(batch->InteractionActive());
    EXPECT_EQ(batch->InteractionMask(), 0u);
    unsigned back = 0;
    for (const zntest::FakeModel* m : geometries(u"Grass/Blade.tmdl2"))
        if (m->materialRebuilds == 2) {
            ++back;
            EXPECT_EQ(m->variant, 2u);
            EXPECT_EQ(m->materialFlags & 0x80000u, 0u);
        }
    EXPECT_GT(back, 0u);
    // Released resources answer radius 0 again: the rest straighten up.
    MorphRegionGet().ReleaseResources();
    EXPECT_EQ(MorphRegionGet().GetRadius(), 0.0f);
    zntest::Frame(m_map, 3000, 3000);
    for (const zntest::FakeModel* m : geometries(u"Grass/Blade.tmdl2"))
        EXPECT_EQ(m->variant, 2u);
    MorphRegionSetQuality(MORPH_QUALITY_AUTO);
}

TEST_F(ZnModuleTest, TheCameraReachesTheDeviceAndModelsAreTracedToTheirCreator) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    zntest::Frame(m_map, 3000, 3000);
    zntest::Frame(m_map, 3200, 2900);
    // Once a frame, moved or not, in the map's frame.
    ASSERT_EQ(m_fake.cameras.size(), 2u);
    EXPECT_EQ(m_fake.cameras[1], (std::array<float, 3>{3200, 2900, -500}));
    zntest::Frame(m_map, 3200, 2900);
    EXPECT_EQ(m_fake.cameras.size(), 3u);
    ASSERT_FALSE(m_fake.models.empty());
    for (const zntest::FakeModel* m : m_fake.models)
        if (!m->geometry) {
            EXPECT_TRUE(m->traced);
        }
    EXPECT_EQ(m_fake.traceDepth, 0);
    // The preload's placement query runs inside a trace too.
    const unsigned before = m_fake.traces;
    MapViewRecord view = {};
    view.position[0] = view.position[1] = 3000;
    view.viewDistance = 8000;
    zones->PrepareFrame(view);
    EXPECT_EQ(m_fake.traces, before + 1);
    EXPECT_GT(m_fake.preloadsAdded, 0u);
    EXPECT_EQ(m_fake.tracedPreloads, m_fake.preloadsAdded);
    EXPECT_EQ(m_fake.traceDepth, 0);
}

// Models aligned to the ground take the terrain client's averaged normal.
TEST_F(ZnModuleTest, GroundAlignedModelsFollowTheTerrainClientsNormals) {
    zntest::ZoneChunk chunk = Meadow();
    chunk.defs[0].layers[1].modelFlags = {0x2};  // align to the ground
    chunk.defs[0].layers[1].rot[2][0] = chunk.defs[0].layers[1].rot[2][1] = 0.0f;
    MapZoneContext* zones = Load(chunk);
    ASSERT_NE(zones, nullptr);
    ASSERT_TRUE(m_map->HasModule(MAP_MODULE_TERRAIN_CLIENT));
    const auto* client = static_cast<const IMapTerrainClient*>(m_map->GetModule(MAP_MODULE_TERRAIN_CLIENT));
    TArray<MapZonePlacement> out;
    zones->QueryPlacements(&out, {0, 0, 0, 0}, MAP_ZONE_QUERY_ONLY_GROUNDCOVER);
    unsigned aligned = 0, tilted = 0;
    for (const MapZonePlacement& p : out) {
        if (p.layerIndex != 1 || p.model != zones->Models().GetModelName(u"Bush/Round.tmdl2"))
            continue;
        Coord3f n;
        ASSERT_TRUE(client->GetAverageNormal({p.position[0], p.position[1], 0}, 15.0f, &n));
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(p.rotation[0], -std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)));
        EXPECT_FLOAT_EQ(p.rotation[1], std::atan2(n.x, std::sqrt(n.y * n.y + n.z * n.z)));
        ++aligned;
        tilted += std::fabs(p.rotation[0]) > 1e-3f || std::fabs(p.rotation[1]) > 1e-3f;
    }
    EXPECT_GT(aligned, 50u);
    EXPECT_GT(tilted, aligned / 2);  // the test map's hills
    // Population jobs ask the same client from the workers and draw the same transforms.
    std::vector<std::array<float, 12>> queried, drawn;
    for (const MapZonePlacement& p : out)
        if (p.model == zones->Models().GetModelName(u"Bush/Round.tmdl2")) {
            Matrix43 m;
            MapZonePlacementTransform(p, &m);
            std::array<float, 12> t;
            std::memcpy(t.data(), m.m, sizeof(m.m));
            queried.push_back(t);
        }
    StartJobs(4);
    zntest::Frame(m_map, 3000, 3000);
    ASSERT_EQ(zones->Chunks().GetStats().waiting, 0u);
    for (const zntest::FakeModel* m : m_fake.models)
        if (m->name == u"Bush/Round.tmdl2")
            for (unsigned i = 0; i < m->instances; ++i) {
                std::array<float, 12> t;
                std::memcpy(t.data(), m->transforms.data() + i * MAP_ZONE_TRANSFORM_FLOATS, sizeof(t));
                drawn.push_back(t);
            }
    std::sort(queried.begin(), queried.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, queried);
}

// The debug overlay marks the steep triangles of the zone models'
// collision meshes: the zone module lists the models it places.
TEST_F(ZnModuleTest, TheZonesListTheirModelsForTheDebugOverlay) {
    MapZoneContext* zones = Load(Meadow());
    ASSERT_NE(zones, nullptr);
    const float cell[4] = {1536, 3072, 3072, 4608};
    TArray<MapPlacedModel> listed;
    zones->ListPlacedModels(cell, &listed);
    TArray<MapZonePlacement> all;
    zones->QueryPlacements(&all, {0, 0, 0, 0}, MAP_ZONE_QUERY_NO_GROUNDCOVER);
    unsigned inside = 0;
    for (const MapZonePlacement& p : all)
        inside += p.position[0] >= cell[0] && p.position[0] < cell[2] && p.position[1] >= cell[1] && p.position[1] < cell[3];
    ASSERT_GT(listed.Count(), 0u);
    EXPECT_EQ(listed.Count(), inside);
    for (const MapPlacedModel& m : listed) {
        ASSERT_NE(m.fileName, nullptr);
        EXPECT_GE(m.transform.m[0][3], cell[0]);
        EXPECT_LT(m.transform.m[1][3], cell[3]);
    }
    // Through the overlay: a wall of two triangles per model of the cell.
    static const float wall[12] = {0, 0, 0, 0, 0, -50, 50, 0, 0, 50, 0, -50};
    static const uint16_t wallIndices[6] = {0, 1, 2, 2, 1, 3};
    static const MapCollisionMesh mesh = {wall, 4, wallIndices, 6};
    static unsigned s_opened, s_vertices;
    s_opened = s_vertices = 0;
    MapHooks hooks = MapHooksGet();
    hooks.modelFileOpen = [](const char16_t*) -> void* {
        ++s_opened;
        return const_cast<MapCollisionMesh*>(&mesh);
    };
    hooks.modelFileCollisionMeshes = [](void*, const MapCollisionMesh** meshes) {
        *meshes = &mesh;
        return 1u;
    };
    hooks.modelFileRelease = [](void*) {};
    hooks.debugOverlayCreate = [](const float*, unsigned count, uint32_t, uint32_t) -> void* {
        s_vertices += count;
        return &s_vertices;
    };
    hooks.debugOverlayRelease = [](void*) {};
    MapHooksSet(&hooks);
    MapDebugSetOverlay(true);
    MapDebugGridUpdate(m_map, {3000, 3000, 0});
    const unsigned withModels = s_vertices;
    EXPECT_GT(s_opened, 0u);
    MapDebugRelease();
    hooks.modelFileCollisionMeshes = [](void*, const MapCollisionMesh**) { return 0u; };
    MapHooksSet(&hooks);
    s_vertices = 0;
    MapDebugGridUpdate(m_map, {3000, 3000, 0});
    EXPECT_GT(withModels, s_vertices);  // the zone models' walls besides the terrain's steep tiles
    EXPECT_EQ((withModels - s_vertices) % 3, 0u);
    MapDebugSetOverlay(false);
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
