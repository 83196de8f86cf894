// The world's drawing on the null device: a map in the thunk drawn by the
// world view's frame link through the world camera's pose, its terrain
// made through the map's render hooks, and everything handed back at the
// end with the hooks and the link as they were before.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapThunk.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldHooks.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Vara/Main/MainTestWorld.h"

namespace {

constinit unsigned s_perfMarks = 0;

class MainWorldRenderTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        TestDrawModulesStartup();
        ASSERT_TRUE(Create());
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        // The agents' models run on the job threads.
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 2;
        JmStartup(&jobs);
        // A hook of another part of the program, which the install keeps.
        MapHooks others{};
        others.perfBegin = [](const char*) { ++s_perfMarks; };
        MapHooksSet(&others);
        WorldViewCreate();
    }
    void TearDown() override {
        // The map hands its render objects back through the world's
        // drawing, so it goes first (as when the game leaves a map).
        MapThunkDestroy();
        MainWorldRenderRemove();
        JmShutdown();
        WorldViewDestroy();
        MapHooksSet(nullptr);
        GrBuildShutdown();
        GrMaterialPurgeShaders(true);
        GrTex2dShutdown();
        GrDeviceTest::TearDown();
    }

    // A 100 x 100 quad of ground in the map's plane z = 0, made as the
    // terrain makes a chunk: geometry, a solid material, a model of both,
    // and the geometry's and material's own references let go.
    static void* Ground() {
        const MapHooks& hooks = MapHooksGet();
        const float vertices[4][6] = {
            {-50, -50, 0, 0, 0, -1}, {50, -50, 0, 0, 0, -1}, {-50, 50, 0, 0, 0, -1}, {50, 50, 0, 0, 0, -1}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        const float bounds[7] = {0, 0, 0, 50, 50, 0, 71};
        void* geometry =
            hooks.terrainGeometryCreate(GR_FVF_POSITION | GR_FVF_NORMAL, 4, vertices, 6, indices, bounds);
        void* material = hooks.terrainMaterialCreateSolid(0xFF40A040);
        EXPECT_TRUE(geometry && material);
        MapTerrainModelDesc desc{};
        desc.geometry = geometry;
        desc.material = material;
        const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        std::copy(identity, identity + 12, desc.matrix);
        desc.layer = 10;
        desc.visible = true;
        void* model = hooks.terrainModelCreate(desc);
        hooks.terrainGeometryRelease(geometry);
        hooks.terrainHandleRelease(material);
        return model;
    }

    // A map of no modules in the thunk, as the loader leaves one.
    static CMap* LoadedMap() {
        Matrix43 identity;
        identity.SetIdentity();
        CMap* map = MapCreate(u"ground", identity, 1, 0);
        MapThunkReset();
        MapThunkSetMap(map, 0);
        MainWorldRenderAttachMap(map);
        return map;
    }

    // One frame of the world view with the camera's pose: the map updated,
    // then drawn; the draws it made.
    unsigned Frame(const WvCameraPose& pose) {
        IWvFrameLink* link = WvFrameLinkGet();
        link->MapUpdateView(pose, 0.016f, nullptr);
        Mark("frame");
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        GrDeviceEndFrame();
        return Count("DrawIndexedPrimitive(");
    }
};

TEST_F(MainWorldRenderTest, TheLinkDrawsTheMapsTerrainThroughTheCameraAndEverythingIsGivenBack) {
    IWvFrameLink* const fallback = WvFrameLinkGet();
    MainWorldRenderInstall();
    ASSERT_TRUE(MainWorldRenderIsInstalled());
    EXPECT_NE(WvFrameLinkGet(), fallback);
    EXPECT_EQ(WorldView()->GetScene(), MainWorldRenderScene());
    EXPECT_FALSE(WvFrameLinkGet()->MapIsCreated());
    EXPECT_TRUE(MapHooksGet().perfBegin) << "the hooks of others are kept";

    CMap* map = LoadedMap();
    EXPECT_TRUE(WvFrameLinkGet()->MapIsCreated());
    ASSERT_NE(map->GetCamera(0), nullptr);
    EXPECT_EQ(map->GetGraphicsContext(), MainWorldRenderScene());

    void* ground = Ground();
    ASSERT_NE(ground, nullptr);
    MainWorldRenderCounts live = MainWorldRenderLive();
    EXPECT_EQ(live.models, 1u);
    EXPECT_EQ(live.materials, 0u) << "the model holds the material, not the terrain";
    EXPECT_EQ(live.geometries, 0u);

    // Above the ground (the map's z grows downwards), looking down at it
    // and then away from it: the camera's pose decides what is drawn.
    const WvCameraPose down = {{0, -200, -150}, {0, 0, 0}, {0, 0, -1}, 0.87f};
    const WvCameraPose away = {{0, -200, -150}, {0, -400, -300}, {0, 0, -1}, 0.87f};
    const WvCameraPose below = {{0, -200, 150}, {0, -400, 300}, {0, 0, -1}, 0.87f};
    EXPECT_EQ(Frame(down), 1u);
    EXPECT_EQ(Count("Clear("), 1u) << "the world's frame starts cleared";
    EXPECT_EQ(Frame(away), 0u);
    EXPECT_EQ(Frame(below), 0u);
    EXPECT_EQ(Frame(down), 1u);

    MapHooksGet().terrainHandleRelease(ground);
    MapThunkDestroy();
    live = MainWorldRenderLive();
    EXPECT_EQ(live.models + live.materials + live.geometries, 0u);
    MainWorldRenderRemove();
    EXPECT_FALSE(MainWorldRenderIsInstalled());
    EXPECT_EQ(WvFrameLinkGet(), fallback);
    EXPECT_EQ(WorldView()->GetScene(), nullptr);
    EXPECT_FALSE(MapHooksGet().renderScene);
    EXPECT_FALSE(MapHooksGet().terrainModelCreate);
    EXPECT_TRUE(MapHooksGet().perfBegin);
}

// A decal drawn where the map's decal module hands over the ground under
// it: its model's vertices are the ground's points, lifted a unit above
// it (up is -z), with the decal's texture across its box. The ground
// here is a square of two triangles filling a decal of half size 50.
TEST_F(MainWorldRenderTest, ADecalLiesOnTheGroundItIsGiven) {
    cubetest::CMemoryAssets assets;
    MainWorldRenderInstall();
    const MapHooks& hooks = MapHooksGet();
    static constexpr float GROUND[6][3] = {{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0},
                                           {-50, 50, 0},  {50, -50, 0}, {50, 50, 0}};
    MapDecalCallbacks callbacks{};
    callbacks.project = [](void*, const MapDecalProjection& projection) {
        projection.addTriangles(projection.sink, &GROUND[0][0], 6);
        return true;
    };
    void* manager = hooks.decalManagerCreate(callbacks, 0);
    ASSERT_NE(manager, nullptr);
    const char16_t* texture = u"decal.dds";
    MapDecalDesc desc{};
    desc.extents[0] = desc.extents[1] = 50;
    desc.extents[2] = 10;
    desc.axis1[0] = desc.axis2[1] = 1;
    desc.uvScale0[0] = desc.uvScale0[1] = 1;
    desc.textureNames = &texture;
    desc.textureCount = 1;
    ASSERT_NE(hooks.decalAdd(manager, desc), 0u);
    const float at[3] = {0, 0, 0};
    hooks.decalUpdate(manager, 0, at, 1000);

    TArray<GrModel*> models;
    GrSceneCollectModels(MainWorldArtScene(MAIN_KIND_TERRAIN), &models);
    ASSERT_EQ(models.Count(), 1u) << "the decal's model";
    ASSERT_EQ(GrModelGetSubmodelCount(models[0]), 1u);
    TArray<uint8_t> bytes;
    GrModelGetSubmodelVertices(models[0], 0, GR_FVF_POSITION | GR_FVF_TEXCOORD_SET, &bytes);
    struct Vertex {
        float position[3], uv[2];
    };
    ASSERT_EQ(bytes.Count(), 6 * sizeof(Vertex));
    const auto* vertices = reinterpret_cast<const Vertex*>(bytes.Data());
    for (unsigned v = 0; v < 6; ++v) {
        EXPECT_FLOAT_EQ(vertices[v].position[0], GROUND[v][0]) << "vertex " << v;
        EXPECT_FLOAT_EQ(vertices[v].position[1], GROUND[v][1]) << "vertex " << v;
        EXPECT_FLOAT_EQ(vertices[v].position[2], GROUND[v][2] - 1) << "vertex " << v;
        EXPECT_FLOAT_EQ(vertices[v].uv[0], GROUND[v][0] > 0 ? 1 : 0) << "vertex " << v;
        EXPECT_FLOAT_EQ(vertices[v].uv[1], GROUND[v][1] > 0 ? 1 : 0) << "vertex " << v;
    }
    hooks.decalManagerDestroy(manager);
    MainWorldRenderRemove();
}

// The drawn terrain's vertex at (x, y) of the map (within half a unit), in
// the world's frame as the scene places it; false when no chunk draws one.
bool DrawnTerrainVertex(float x, float y, float* z) {
    TArray<GrModel*> models;
    GrSceneCollectModels(MainWorldArtScene(MAIN_KIND_TERRAIN), &models);
    TArray<uint8_t> vertices;
    for (GrModel* model : models)
        for (uint32_t s = 0; s < GrModelGetSubmodelCount(model); ++s) {
            vertices.SetCount(0);
            GrModelGetSubmodelVertices(model, s, GR_FVF_POSITION, &vertices);
            const auto* at = reinterpret_cast<const Coord3f*>(vertices.Data());
            for (unsigned v = 0; v < vertices.Count() / sizeof(Coord3f); ++v)
                if (std::fabs(at[v].x - x) < 0.5f && std::fabs(at[v].y - y) < 0.5f) {
                    *z = at[v].z;
                    return true;
                }
        }
    return false;
}

// The ground the characters walk on is the ground the player sees: at
// terrain vertices of vl2-mapgen's map (a hill top, a slope, the lake's
// bed below sea level, beside the road's start, near the map's edge) the
// drawn terrain chunks lie at the height the map's collision scene reports
// there, and the hill rises above the lake (up is -z). The view is the
// camera's in the same frame: from above the ground, the ground ahead is
// drawn below the middle of the screen and a point above the eye above it.
TEST_F(MainWorldRenderTest, TheDrawnTerrainLiesAtTheCollisionGroundsHeight) {
    // The map's other files are not served.
    cubetest::CMemoryAssets assets;
    CollideSystemInit();
    WaterRegisterModules();
    MainWorldRenderInstall();
    CMap* map = MainTestLoadGeneratedMap();
    ASSERT_NE(map, nullptr);
    MapThunkReset();
    MapThunkSetMap(map, 0);
    MainWorldRenderAttachMap(map);
    auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
    ASSERT_NE(scene, nullptr);

    struct Point {
        float x, y;
        const char* what;
    };
    const Point points[] = {{1440, 0, "a hill top"}, {672, 864, "a slope"}, {1152, -1152, "the lake's bed"},
                            {-192, 288, "beside the road's start"}, {-2496, -2016, "near the map's edge"}};
    float hill = 0, lake = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        // The camera just above the point, so that its chunk is drawn at
        // full detail.
        const WvCameraPose above = {{p.x - 100, p.y, -400}, {p.x, p.y, 0}, {0, 0, -1}, 0.87f};
        for (int i = 0; i < 10; ++i)
            Frame(above);
        CollideHit ground{};
        // The ground alone: a rock's block may stand on the point.
        ASSERT_TRUE(scene->RayCast({p.x, p.y, -10000.0f}, {p.x, p.y, 10000.0f}, 0x400u /* terrain */, &ground));
        float drawn = 0;
        ASSERT_TRUE(DrawnTerrainVertex(p.x, p.y, &drawn));
        EXPECT_NEAR(drawn, ground.position.z, 0.5f);
        if (p.x == 1440)
            hill = ground.position.z;
        if (p.x == 1152)
            lake = ground.position.z;
    }
    EXPECT_LT(hill, -200.0f);
    EXPECT_GT(lake, 20.0f);

    MainWorldRenderSetDecalDraw([](GrCamera* camera) { MainPickCapture(camera); });
    CollideHit ahead{};
    ASSERT_TRUE(scene->RayCast({0, 0, -10000.0f}, {0, 0, 10000.0f}, ~0u, &ahead));
    const Coord3f ground = {ahead.position.x, ahead.position.y, ahead.position.z};
    const WvCameraPose behind = {{-300, 0, ground.z - 60}, {0, 0, ground.z - 60}, {0, 0, -1}, 0.87f};
    Frame(behind);
    Coord2f onGround, overhead;
    ASSERT_TRUE(MainPickScreenPoint(ground, &onGround));
    ASSERT_TRUE(MainPickScreenPoint({0, 0, ground.z - 120}, &overhead));
    EXPECT_LT(onGround.y, -0.05f);
    EXPECT_GT(overhead.y, 0.05f);
    EXPECT_NEAR(onGround.x, 0.0f, 0.01f);
    // East ahead, south to the right.
    Coord2f south;
    ASSERT_TRUE(MainPickScreenPoint({0, -100, ground.z}, &south));
    EXPECT_GT(south.x, 0.05f);
    MainWorldRenderSetDecalDraw(nullptr);
    MainPickForget();
    MapThunkDestroy();
}

// The map's solid props stand in the way of what walks and of the
// camera: a level ray 20 above the ground from 200 west of a rock, a tree
// or the mill meets the prop's collision shape on its near side, and the
// same ray beside them (a lane of open ground between the rocks) meets none.
TEST_F(MainWorldRenderTest, RocksTreesAndTheMillStopWhatWalksIntoThem) {
    cubetest::CMemoryAssets assets;
    CollideSystemInit();
    WaterRegisterModules();
    MainWorldRenderInstall();
    CMap* map = MainTestLoadGeneratedMap();
    ASSERT_NE(map, nullptr);
    MapThunkReset();
    MapThunkSetMap(map, 0);
    auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
    ASSERT_NE(scene, nullptr);
    struct Case {
        float x, y;
        const char* what;
        float nearest, farthest;  // how far in front of its middle the ray stops
        bool solid;
    };
    const Case cases[] = {{1152, 384, "a rock", 40, 60, true},
                          {300, 420, "a tree's trunk", 10, 20, true},
                          {-1200, 1200, "the mill", 40, 60, true},
                          {768, 384, "open ground between two rocks", 0, 0, false},
                          {384, 384, "the start's meadow", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float z = MapGenGroundHeight(c.x, c.y) - 20;
        CollideHit hit{};
        const bool met = scene->RayCast({c.x - 200, c.y, z}, {c.x, c.y, z}, 0x200u /* props */, &hit);
        ASSERT_EQ(met, c.solid);
        if (!met)
            continue;
        EXPECT_GE(c.x - hit.position.x, c.nearest);
        EXPECT_LE(c.x - hit.position.x, c.farthest);
    }
    MapThunkDestroy();
}

TEST_F(MainWorldRenderTest, WithoutAWorldViewNothingIsInstalledAndAMapWithoutTheRenderHasNoCameras) {
    WorldViewDestroy();
    MainWorldRenderInstall();
    EXPECT_FALSE(MainWorldRenderIsInstalled());
    EXPECT_FALSE(MapHooksGet().renderScene);
    CMap* map = LoadedMap();
    EXPECT_EQ(map->GetCamera(0), nullptr);
    MapThunkDestroy();
    WorldViewCreate();
}

}  // namespace
