#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapDebug.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnClientModule.h"
#include "Engine/Map/TerrainClient/TrnQueryGeo.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/TerrainClient/TrnTestMaterials.h"
#include "tests/Engine/Map/TerrainClient/TrnTestRender.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using trntest::Handle;
using trntest::Kind;

constexpr float PLACE_X = 10000.0f;  // the map lies this far east in the world

// A map of 4 x 4 terrain chunks over {-6144, -6144, 6144, 6144} with the
// fixture's materials; chunk 0's UVs move, chunk 1 projects texture set 1.
std::vector<uint8_t> WriteClientMap(bool withImage) {
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    writer.WriteParams({{-6144, -6144, 6144, 6144}, 0, {}});
    maptest::TerrainFixture terrain(128, 128);
    for (size_t i = 0; i < terrain.chunks.size(); ++i) terrain.chunks[i].chunkFlags = i == 0 ? 8 : i == 1 ? 1 : 0;
    trntest::MaterialFixture materials(16);
    trntest::WriteTerrainWithMaterials(&writer, terrain.Chunk(), &materials, withImage);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class TrnClientModuleTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();  // the environment reads its star file
        MapPrefReset();
        MapRegistryReset();
        MapRegisterModules(nullptr, 0);
    }
    void TearDown() override {
        if (m_map) MapDestroy(m_map);
        EXPECT_EQ(m_render.Live(Kind::Model), 0u);
        EXPECT_EQ(m_render.Live(Kind::Geometry), 0u);
        EXPECT_EQ(m_render.Live(Kind::Material), 0u);
        EXPECT_EQ(m_render.Live(Kind::Texture), 0u);
        EXPECT_FALSE(m_render.Overreleased());
        MapPrefReset();
        TestDataHome::TearDown();
    }
    void Load(bool withImage = true) {
        const std::vector<uint8_t> bytes = WriteClientMap(withImage);
        Matrix43 placement;
        MathMatrixFromTranslation(&placement, {PLACE_X, 0, 0});
        CMapData* loader = MapDataCreate(u"client.map", MapFileReadFromMemory(bytes.data(), uint32_t(bytes.size())), 1,
                                         placement, nullptr, 0, 0);
        while (!loader->Update(100)) {
        }
        ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE);
        m_map = loader->TakeMap();
        loader->Release();
        ASSERT_TRUE(m_map->HasModule(MAP_MODULE_TERRAIN_CLIENT));
        m_module = static_cast<CTrnClientModule*>(m_map->GetModule(MAP_MODULE_TERRAIN_CLIENT));
    }
    // A world point over chunk-space coordinates of the map (fractions of chunks from its top-left corner).
    static Coord3f World(float cx, float cy) { return {PLACE_X - 6144.0f + cx * 3072.0f, 6144.0f - cy * 3072.0f, -500}; }
    void Frame(const Coord3f& at) { m_map->Update(0.5f, at, {at.x + 10, at.y, at.z}, {0, 0, -1}); }
    Handle* ModelOf(unsigned cx, unsigned cy) {
        return static_cast<Handle*>(m_module->GetClient()->GetChunks().Get({cx, cy})->m_model);
    }

    trntest::CRender m_render;
    CMap* m_map = nullptr;
    CTrnClientModule* m_module = nullptr;
};

TEST_F(TrnClientModuleTest, TheMapStepInstallsAModelPerChunkWithItsMaterials) {
    Load();
    ASSERT_NE(m_module->GetClient(), nullptr);
    EXPECT_EQ(m_module->GetClient()->GetViewRadius(), 3u);  // swap distance 9000
    EXPECT_FLOAT_EQ(m_module->GetViewDistance(), 3 * 3072.0f);
    Frame(World(0.5f, 0.5f));
    // The camera's world point went through the inverse placement: the square lies around chunk (0, 0).
    const TrnChunkRect& rect = m_module->GetClient()->GetActiveRect();
    EXPECT_EQ(rect.x0, 0u);
    EXPECT_EQ(rect.x1, 4u);
    EXPECT_EQ(rect.y1, 4u);
    for (unsigned cy = 0; cy < 4; ++cy) {
        for (unsigned cx = 0; cx < 4; ++cx) {
            SCOPED_TRACE(testing::Message() << cx << ", " << cy);
            const CTrnChunk* chunk = m_module->GetClient()->GetChunks().Get({cx, cy});
            Handle* model = ModelOf(cx, cy);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->desc.layer, 10u);
            EXPECT_EQ(model->desc.tag, 0x74726E20u);
            EXPECT_EQ(model->desc.key[0], cx);
            EXPECT_EQ(model->desc.key[1], cy);
            EXPECT_EQ(model->desc.key[2], 4u);
            EXPECT_EQ(model->renderLevel, 3u);  // the terrain client's reflections start at 1
            EXPECT_TRUE(model->desc.visible);
            // The chunk origin, then the placement.
            EXPECT_FLOAT_EQ(model->desc.matrix[3], PLACE_X - 6144.0f + 3072.0f * float(cx));
            EXPECT_FLOAT_EQ(model->desc.matrix[7], 6144.0f - 3072.0f * float(cy));
            auto* geometry = static_cast<Handle*>(model->desc.geometry);
            auto* material = static_cast<Handle*>(model->desc.material);
            EXPECT_EQ(geometry->indices.size(), 3u * chunk->m_triangleCount);
            // Inside the full-detail radius the high-detail material with its constants.
            const bool high = chunk->m_distance < 6144.0f;
            EXPECT_EQ(material->fileName, high ? u"terrain\\high.tmat" : u"terrain\\low.tmat");
            EXPECT_EQ(model->constants.size(), high ? 2u : 1u);
            EXPECT_EQ(model->constants[0].first, trntest::CONST_TOKEN_A);
            EXPECT_EQ(geometry->projected, cx == 1 && cy == 0);
            if (geometry->projected) {
                EXPECT_FLOAT_EQ(geometry->set1Scale, 5 * 0.03125f);
            }
            // The fader model draws the same geometry.
            auto* fader = static_cast<Handle*>(chunk->m_faderModel);
            ASSERT_NE(fader, nullptr);
            EXPECT_EQ(fader->desc.geometry, model->desc.geometry);
            EXPECT_EQ(static_cast<Handle*>(fader->desc.material)->fileName, u"terrain\\fade.tmat");
        }
    }
    EXPECT_EQ(m_render.Live(Kind::Model), 32u);
    // Only chunk 0's texture coordinates move, as texture transform 2.
    EXPECT_EQ(ModelOf(0, 0)->texTransformIndex, TRN_TEXTURE_TRANSFORM_INDEX);
    EXPECT_GT(ModelOf(0, 0)->texTransformCalls, 0u);
    EXPECT_EQ(ModelOf(1, 0)->texTransformCalls, 0u);
}

TEST_F(TrnClientModuleTest, PreferencesAndReadinessReachTheModels) {
    Load();
    Frame(World(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(m_module->GetLoadProgress(), 1.0f);
    EXPECT_EQ(m_render.imageAdvances, 1u);
    // Models whose materials are still loading count as not ready.
    unsigned n = 0;
    for (Handle* model : m_render.Models()) {
        if (model->desc.key[0] < 2 && model == ModelOf(model->desc.key[0], model->desc.key[1])) {
            model->ready = false;
            static_cast<Handle*>(model->desc.material)->loadState = 1;
            ++n;
        }
    }
    EXPECT_EQ(n, 8u);
    EXPECT_FLOAT_EQ(m_module->GetLoadProgress(), 0.5f);

    // Without reflections the render level drops; the terrain quality sets the full-detail radius.
    MapPrefSet(MAP_PREF_REFLECTION, 0);
    MapPrefSet(MAP_PREF_TERRAIN_QUALITY, 0);
    m_map->RefreshGraphics();
    EXPECT_EQ(ModelOf(3, 3)->renderLevel, 2u);
    EXPECT_FLOAT_EQ(m_module->GetFullDetailRadius(), 3072.0f);
    EXPECT_TRUE(m_module->IsFullDetailLimited());
    m_module->SetFullDetailLimited(false);
    EXPECT_FLOAT_EQ(m_module->GetFullDetailRadius(), 122880.0f);
    EXPECT_FALSE(m_module->IsFullDetailLimited());
    m_module->SetFullDetailLimited(true);
    EXPECT_FLOAT_EQ(m_module->GetFullDetailRadius(), 6144.0f);
}

TEST_F(TrnClientModuleTest, AChunkCrossingTheRadiusGetsAModelOfTheOtherDetail) {
    Load();
    Frame(World(0.5f, 0.5f));
    Handle* before = ModelOf(2, 0);
    ASSERT_EQ(static_cast<Handle*>(before->desc.material)->fileName, u"terrain\\high.tmat");
    // Far to the south-east: chunk (2, 0) leaves the full-detail radius.
    for (int i = 0; i < 8; ++i) Frame(World(3.9f, 3.9f));
    Handle* after = ModelOf(2, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(static_cast<Handle*>(after->desc.material)->fileName, u"terrain\\low.tmat");
    EXPECT_EQ(static_cast<Handle*>(after->desc.geometry)->indices.size(),
              3u * m_module->GetClient()->GetChunks().Get({2, 0})->m_triangleCount);
    // The pairing of geometry and material changed: a new model, the first one released.
    EXPECT_NE(after, before);
    EXPECT_EQ(before->refs, 0);
    EXPECT_EQ(m_render.Live(Kind::Model), 32u);
}

TEST_F(TrnClientModuleTest, MaterialsWaitForThePagedImage) {
    Load();
    m_render.imageReady = false;
    Frame(World(0.5f, 0.5f));
    // Geometry is built, but without materials no model is made; the retries spent the step's units.
    const TrnClientStats stats = m_module->GetClient()->GetStats();
    EXPECT_EQ(stats.chunksModeled, 16u);
    EXPECT_EQ(stats.materialsAssigned, 0u);
    EXPECT_EQ(m_render.Made(Kind::Model), 0u);
    EXPECT_EQ(m_module->GetClient()->GetTasks().Count(TASK_MATERIAL_ASSIGN), 16u);
    m_render.imageReady = true;
    for (int i = 0; i < 3; ++i) Frame(World(0.5f, 0.55f + 0.05f * float(i)));
    EXPECT_EQ(m_module->GetClient()->GetStats().materialsAssigned, 16u);
    EXPECT_EQ(m_render.Live(Kind::Model), 32u);
}

// The panels' full-detail radius reaches the module of every map of the
// thunk, and the module's chunks change detail by it.
TEST_F(TrnClientModuleTest, TheThunksFullDetailRadiusReachesTheModule) {
    Load();
    Frame(World(0.5f, 0.5f));
    ASSERT_EQ(static_cast<Handle*>(ModelOf(2, 0)->desc.material)->fileName, u"terrain\\high.tmat");
    MapThunkReset();
    MapThunkSetMap(m_map, 0);
    MapSetTerrainFullDetailRadius(3072.0f);
    MapThunkReset();  // the map stays the test's
    EXPECT_FLOAT_EQ(m_module->GetFullDetailRadius(), 3072.0f);
    EXPECT_FLOAT_EQ(m_module->GetClient()->GetFullDetailRadius(), 3072.0f);
    // Every chunk is built again: a few frames' budgets.
    for (int i = 0; i < 100 && m_module->GetClient()->GetTasks().Total(); ++i) Frame(World(0.5f, 0.5f));
    EXPECT_EQ(m_module->GetClient()->GetTasks().Total(), 0u);
    EXPECT_EQ(static_cast<Handle*>(ModelOf(2, 0)->desc.material)->fileName, u"terrain\\low.tmat");
    EXPECT_EQ(static_cast<Handle*>(ModelOf(0, 0)->desc.material)->fileName, u"terrain\\high.tmat");
}

// The ground normal other modules ask the client for: world points go
// through the map's placement onto the full-resolution surface.
TEST_F(TrnClientModuleTest, AverageNormalsAreTheSurfaceQueriesInTheMapsFrame) {
    Load();
    const TrnPinView view = static_cast<CTrnTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN))->GetPinView();
    for (const float radius : {15.0f, 300.0f}) {
        for (const auto& [cx, cy] : {std::pair{0.3f, 0.7f}, {1.5f, 2.25f}, {3.9f, 0.1f}}) {
            SCOPED_TRACE(testing::Message() << radius << " at " << cx << ", " << cy);
            const Coord3f world = World(cx, cy);
            Coord3f n{};
            ASSERT_TRUE(m_module->GetAverageNormal(world, radius, &n));
            const Coord3f expected = TrnQueryAverageNormal(view, world.x - PLACE_X, world.y, radius);
            EXPECT_FLOAT_EQ(n.x, expected.x);
            EXPECT_FLOAT_EQ(n.y, expected.y);
            EXPECT_FLOAT_EQ(n.z, expected.z);
            EXPECT_LT(n.z, 0.0f);
        }
    }
    Coord3f n{};
    EXPECT_FALSE(m_module->GetAverageNormal({NAN, 0, 0}, 15.0f, &n));
    EXPECT_FALSE(m_module->GetAverageNormal(World(1, 1), -1.0f, &n));
}

TEST_F(TrnClientModuleTest, AMapWithoutATerrainImageLoadsWithoutTerrainContent) {
    CLogCapture log;
    Load(false);
    EXPECT_EQ(m_module->GetClient(), nullptr);
    bool said = false;
    for (const std::string& line : CLogCapture::Take()) said = said || line.find("'trni'") != std::string::npos;
    EXPECT_TRUE(said);
    Frame(World(0.5f, 0.5f));
    EXPECT_EQ(m_render.Made(Kind::Model), 0u);
    EXPECT_FLOAT_EQ(m_module->GetLoadProgress(), 1.0f);
}

TEST_F(TrnClientModuleTest, TheDecalAndGroundCoverQueriesReadTheTerrainInTheMapsFrame) {
    Load();
    const TrnPinView view = static_cast<CTrnTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN))->GetPinView();
    for (const auto& [cx, cy] : {std::pair{0.3f, 0.7f}, {1.5f, 2.25f}}) {
        SCOPED_TRACE(testing::Message() << cx << ", " << cy);
        const Coord3f world = World(cx, cy);
        // A radius below one cell is the normal at the centre; points are world x, y.
        const Coord3f at = m_module->GetNormalAt(world.x, world.y);
        const Coord3f circle = m_module->GetNormalInCircle(world.x, world.y, 15);
        const Coord3f expected = TrnQueryNormalAtPoint(view, world.x - PLACE_X, world.y);
        EXPECT_FLOAT_EQ(at.x, expected.x);
        EXPECT_FLOAT_EQ(at.z, expected.z);
        EXPECT_FLOAT_EQ(circle.x, at.x);
        EXPECT_FLOAT_EQ(circle.y, at.y);
        EXPECT_FLOAT_EQ(circle.z, at.z);
        const Coord3f wide = m_module->GetNormalInCircle(world.x, world.y, 300);
        const Coord3f wideExpected = TrnQueryAverageNormal(view, world.x - PLACE_X, world.y, 300);
        EXPECT_FLOAT_EQ(wide.y, wideExpected.y);
    }
    // The rectangle is the map's own, not transformed.
    const float inside[4] = {-1000, -1000, -500, -600};
    TArray<Coord3f> points, expected;
    m_module->CollectTrianglesInRect(inside, &points);
    TrnQueryTrianglesInRect(view, {-1000, -1000, -500, -600}, &expected);
    ASSERT_GT(points.Count(), 0u);
    ASSERT_EQ(points.Count(), expected.Count());
    EXPECT_FLOAT_EQ(points[7].z, expected[7].z);
    points.Clear();
    const float outside[4] = {PLACE_X - 500, 0, PLACE_X + 500, 500};
    m_module->CollectTrianglesInRect(outside, &points);
    EXPECT_EQ(points.Count(), 0u);
    // Draw distances: 8 chunks before the import, the swap distance's chunks (at least 3) after.
    EXPECT_FLOAT_EQ(m_module->GetDrawDistance(), 9216.0f);
    CTrnClientModule bare(m_map);
    EXPECT_FLOAT_EQ(bare.GetDrawDistance(), 24576.0f);
    EXPECT_EQ(bare.GetNormalAt(NAN, 0).z, 0.0f);
}

}  // namespace
