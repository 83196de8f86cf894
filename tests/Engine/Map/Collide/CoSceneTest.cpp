/*
 * Covers the collision scene from loading to stepping: fixed steps and the order of events around
 * them, colliders that enter, sleep, leave or are released, the models and bounds made from a map,
 * and ground that arrives later from block files. StepLog can be both scene callback and collider
 * owner, so a single list shows how step callbacks, collider steps and notifications follow each
 * other. CTestCollider has no body and serves the tests of order, while CBallCollider brings a
 * Bullet body for contacts and drives. Colliders made with MemNew end by Release, those on the
 * stack by their destructor. Callbacks on the stack are removed by hand, since they die before the
 * scene does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatform.h"

namespace {

using cotest::CollideChunkFixture;
using cotest::CollideMap;
using cotest::WriteCollideMap;

class CollideSceneTest : public cotest::CollideTest {};

// ---- Steps, callbacks and deferred work ----

struct StepLog final : ICollideSceneCallback, IColliderNotify {
    std::vector<std::string> lines;
    std::string name = "cb";
    void OnStepBegin(unsigned ms, uint32_t step) override {
        lines.push_back(name + " begin " + std::to_string(ms) + " " + std::to_string(step));
    }
    void OnStepColliders(unsigned ms, uint32_t step) override {
        lines.push_back(name + " colliders " + std::to_string(ms) + " " + std::to_string(step));
    }
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        lines.push_back("notify " + std::to_string(record.kind));
    }
    void OnBroadphaseBorder(CCollider* collider) override {
        lines.push_back("border");
        // Called from inside a step, so the scene must put the leaving off until that step is
        // over.
        collider->LeaveScene();
    }
};

class CTestCollider final : public CCollider {
public:
    CTestCollider(CCollideScene* scene, StepLog* log, uint32_t releaseAt)
        : CCollider(COLLIDER_TYPE_CHAR, scene, log), m_log(log), m_releaseAt(releaseAt) {}
    void Step(float, uint32_t step) override {
        m_log->lines.push_back("step " + std::to_string(step));
        // Releases itself while the scene is still stepping its colliders, so it must not be
        // destroyed on the spot. Steps count from 1, so a releaseAt of 0 means it does not release
        // itself.
        if (step == m_releaseAt)
            Release();
    }

private:
    StepLog* m_log;
    uint32_t m_releaseAt;
};

TEST_F(CollideSceneTest, FramesAccumulateIntoFixedStepsOfFortyMilliseconds) {
    CollideMap map(WriteCollideMap(nullptr));
    CCollideScene* scene = map.scene;
    StepLog log;
    scene->AddCallback(&log, 0);
    // 10 ms are less than a step of 40 ms, so nothing runs and the result is false, but the time
    // is kept.
    EXPECT_FALSE(scene->AdvanceSteps(0.01f));
    EXPECT_EQ(scene->GetStepCount(), 0u);
    EXPECT_TRUE(scene->AdvanceSteps(0.03f));  // the accumulated time reaches the step's end
    EXPECT_EQ(scene->GetStepCount(), 1u);
    log.lines.clear();
    // 200 ms make five steps in one call, numbered 2 to 6. Each runs in full before the next
    // begins.
    EXPECT_TRUE(scene->AdvanceSteps(0.2f));
    EXPECT_EQ(scene->GetStepCount(), 6u);
    std::vector<std::string> expected;
    for (unsigned step = 2; step <= 6; ++step) {
        expected.push_back("cb begin 40 " + std::to_string(step));
        expected.push_back("cb colliders 40 " + std::to_string(step));
    }
    EXPECT_EQ(log.lines, expected);
    // The log is destroyed before the map, so the scene must not keep a pointer to it.
    scene->RemoveCallback(&log);
}

TEST_F(CollideSceneTest, CallbacksRunByPriorityAndEqualPrioritiesInRegistrationOrder) {
    CollideMap map(WriteCollideMap(nullptr));
    struct Order final : ICollideSceneCallback {
        std::vector<std::string>* out;
        std::string name;
        void OnStepBegin(unsigned, uint32_t) override { out->push_back(name); }
        void OnStepColliders(unsigned, uint32_t) override {}
    };
    std::vector<std::string> order;
    Order a{}, b{}, c{};
    a.out = b.out = c.out = &order;
    a.name = "2", b.name = "0 first", c.name = "0 second";
    // Added out of order on purpose: the lowest priority runs first whatever was added first,
    // while b and c, both 0, keep the order in which they were added.
    map.scene->AddCallback(&a, 2);
    map.scene->AddCallback(&b, 0);
    map.scene->AddCallback(&c, 0);
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(order, (std::vector<std::string>{"0 first", "0 second", "2"}));
    for (ICollideSceneCallback* callback : std::initializer_list<ICollideSceneCallback*>{&a, &b, &c})
        map.scene->RemoveCallback(callback);
}

TEST_F(CollideSceneTest, AColliderReleasedInItsStepGoesAfterTheStepAndBeforeTheNext) {
    CollideMap map(WriteCollideMap(nullptr));
    StepLog log;
    map.scene->AddCallback(&log, 0);
    // The test does not release this one; the collider gives up its own reference in step 2.
    auto* collider = MemNew<CTestCollider>(MemCategoryGetCollide(), map.scene, &log, 2u);
    collider->EnterScene();
    collider->Wake();
    // Outside a step the owner is told at once: kind 1 for entering the scene and kind 3 for
    // waking.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"notify 1", "notify 3"}));
    log.lines.clear();
    // 0.12 seconds are three steps, so there is one step before the release, the one it happens in
    // and one after.
    map.scene->AdvanceSteps(0.12f);
    // Released during its step: kind 0 after the step, before the next; it
    // steps no more.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cb begin 40 1", "step 1", "cb colliders 40 1", "cb begin 40 2",
                                                  "step 2", "cb colliders 40 2", "notify 0", "cb begin 40 3",
                                                  "cb colliders 40 3"}));
    // The collider must be gone from both lists, not merely moved to the sleeping one.
    EXPECT_EQ(map.scene->GetAwakeCount(), 0u);
    EXPECT_EQ(map.scene->GetSleepingCount(), 0u);
    map.scene->RemoveCallback(&log);
}

TEST_F(CollideSceneTest, DetachingLetsEveryColliderLeaveAfterOneLastStep) {
    CollideMap map(WriteCollideMap(nullptr));
    StepLog log;
    auto* awake = MemNew<CTestCollider>(MemCategoryGetCollide(), map.scene, &log, 0u);
    auto* asleep = MemNew<CTestCollider>(MemCategoryGetCollide(), map.scene, &log, 0u);
    for (CCollider* collider : {awake, asleep}) {
        collider->EnterScene();
        collider->Wake();
    }
    // One collider of each sort, because the scene counts sleeping ones apart and detaching must
    // reach both.
    asleep->Sleep();
    EXPECT_EQ(map.scene->GetSleepingCount(), 1u);
    log.lines.clear();
    map.scene->DetachAllColliders();
    EXPECT_FALSE(awake->IsInScene());
    EXPECT_FALSE(asleep->IsInScene());
    // Kind 2 tells of leaving the scene, once for each collider.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"notify 2", "notify 2"}));
    // Detaching took the colliders out of the scene but left the test's references alone, so they
    // are released here.
    awake->Release();
    asleep->Release();
}

// ---- Loading and bounds ----

TEST_F(CollideSceneTest, BoundsComeFromTheChunkOrTheDefaultVerticalRange) {
    {
        CollideChunkFixture fixture;
        CollideMap map(WriteCollideMap(&fixture.chunk));
        float world[6];
        map.scene->GetWorldBounds(world);
        // Entries 0 to 2 are the minimum and 3 to 5 the maximum, in game units: -200 * 32 = -6400.
        EXPECT_FLOAT_EQ(world[0], -200 * 32.0f);
        // Negating z swaps the ends: the physics maximum of 100 becomes the game minimum of -3200.
        EXPECT_FLOAT_EQ(world[2], -100 * 32.0f);  // game z from the physics maximum
        EXPECT_FLOAT_EQ(world[5], 100 * 32.0f);
        float bounds[6];
        map.scene->GetMapBounds(bounds);
        // The map's bounds are drawn in by 3 physics units, 96 game units, from the edge at -6144.
        EXPECT_FLOAT_EQ(bounds[0], -6144 + 3 * 32.0f);
    }
    {
        CollideChunkFixture fixture;
        // A minimum of all zeros makes the scene fall back on its default vertical range, from
        // -30000 to 15000 in game units.
        for (float& v : fixture.chunk.boundsMin)
            v = 0;
        CollideMap map(WriteCollideMap(&fixture.chunk));
        float world[6];
        map.scene->GetWorldBounds(world);
        EXPECT_FLOAT_EQ(world[2], -937.5f * 32);
        EXPECT_FLOAT_EQ(world[5], 468.75f * 32);
    }
}

TEST_F(CollideSceneTest, TheMapBecomesTerrainTilesAndOneModelPerRecord) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    unsigned terrain = 0, obstacles = 0, props = 0, zones = 0;
    for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i) {
        const uint32_t layer = map.scene->GetEntity(i).layer;
        terrain += layer == COLLIDE_LAYER_TERRAIN;
        obstacles += layer == COLLIDE_LAYER_OBSTACLE;
        props += layer == COLLIDE_LAYER_PROP;
        zones += layer == COLLIDE_LAYER_ZONE;
    }
    EXPECT_EQ(terrain, 4u);  // a 64 x 64 terrain: 2 x 2 tiles
    EXPECT_EQ(obstacles, 1u);
    EXPECT_EQ(props, 1u);
    EXPECT_EQ(zones, 1u);
    // 4 + 1 + 1 + 1: every model has one body in the world.
    EXPECT_EQ(map.scene->GetBodyCount(), 7u);
}

TEST_F(CollideSceneTest, NestedBatchesAddTheirBodiesWhenTheOutermostEnds) {
    CollideMap map(WriteCollideMap(nullptr));
    // The terrain's bodies are in the scene already, so the counts are compared with this number
    // and not with 0.
    const unsigned before = map.scene->GetBodyCount();
    map.scene->BeginBatch();
    map.scene->BeginBatch();
    btSphereShape sphere(1);
    btCollisionObject a, b;
    for (btCollisionObject* body : {&a, &b}) {
        body->setCollisionShape(&sphere);
        // The layer travels in the user index, so it is set before the body is handed to the
        // scene.
        body->setUserIndex(COLLIDE_LAYER_OBSTACLE);
        map.scene->AddBody(body);
    }
    map.scene->EndBatch();
    // Ending the inner batch only lowers the nesting, so both bodies still wait.
    EXPECT_EQ(map.scene->GetBodyCount(), before);
    map.scene->EndBatch();
    EXPECT_EQ(map.scene->GetBodyCount(), before + 2);
    // Shape and bodies are locals that die before the map, so the scene has to let go of them
    // here.
    map.scene->RemoveBody(&a);
    map.scene->RemoveBody(&b);
}

TEST(CollideLayerTest, TheFilterTableIsSymmetricAndStaticLayersNeverMeet) {
    EXPECT_TRUE(CollideLayersCollide(COLLIDE_LAYER_TERRAIN, COLLIDE_LAYER_CHARACTER));
    // The same pair the other way round, as the order of the arguments must not matter.
    EXPECT_TRUE(CollideLayersCollide(COLLIDE_LAYER_CHARACTER, COLLIDE_LAYER_TERRAIN));
    EXPECT_FALSE(CollideLayersCollide(COLLIDE_LAYER_TERRAIN, COLLIDE_LAYER_OBSTACLE));
    // The filter works pair by pair: layer 9 meets 6 but not 3, and 10 meets 2 but not 1.
    EXPECT_TRUE(CollideLayersCollide(9, 6));
    EXPECT_FALSE(CollideLayersCollide(9, 3));
    EXPECT_TRUE(CollideLayersCollide(10, 2));
    EXPECT_FALSE(CollideLayersCollide(10, 1));
    EXPECT_TRUE(CollideLayersCollide(3, 1));
    // A layer need not meet itself, though 3 does meet 1.
    EXPECT_FALSE(CollideLayersCollide(3, 3));
    EXPECT_TRUE(CollideLayersCollide(0, 12));
}

}  // namespace

namespace {

// A sphere collider with a rigid body of its own.
class CBallCollider final : public CCollider {
public:
    // The mass is 1 but no inertia is given, and Bullet takes zero inertia as one that torque
    // cannot turn. Contacts therefore do not spin the ball, while an angular velocity set directly
    // still holds.
    CBallCollider(CCollideScene* scene, StepLog* log, const btVector3& at, const btVector3& velocity)
        : CCollider(COLLIDER_TYPE_DYNAMIC, scene, log), m_shape(1), m_body(1, nullptr, &m_shape) {
        m_body.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        m_body.setLinearVelocity(velocity);
        // Keeps Bullet from putting the body to sleep when it is slow or at rest, as it is in the
        // drive test.
        m_body.setActivationState(DISABLE_DEACTIVATION);
        SetBody(&m_body, COLLIDE_LAYER_DYNAMIC);
    }
    // The body is a member and is gone before the base class destructor runs, so it is detached
    // here.
    ~CBallCollider() override {
        Shutdown();
        ClearBody();
    }
    void Step(float, uint32_t) override {}
    // Runs during the world's step, so the hit is posted for later and the owner is not called
    // from here.
    void OnContact(const CollideHit& hit) override { Post(COLLIDER_NOTIFY_HIT, 0, &hit); }
    btRigidBody& Body() { return m_body; }

private:
    // Must come before the body, which is constructed with a pointer to it.
    btSphereShape m_shape;
    btRigidBody m_body;
};

TEST_F(CollideSceneTest, ContactsDuringTheWorldsStepReachTheOwnerAfterIt) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    StepLog log;
    map.scene->AddCallback(&log, 0);
    // Above the obstacle (its top at physics z 6.69), falling at 10 a second.
    const float* at = fixture.obstacles[0].translate;
    // The ball's radius is 1, so its underside starts at 7.5, which is 0.81 above the top. At 10 a
    // second it falls about 0.4 a step and touches well within the five steps run below.
    CBallCollider ball(map.scene, &log, btVector3(at[0] / 32, at[1] / 32, 8.5f), btVector3(0, 0, -10));
    ball.EnterScene();
    ball.Wake();
    // Drops the lines for entering and waking, so the list holds only what the steps bring.
    log.lines.clear();
    map.scene->AdvanceSteps(0.2f);
    // The contact of a step is told between that step and the next.
    const auto contact = std::find(log.lines.begin(), log.lines.end(), "notify 14");
    ASSERT_NE(contact, log.lines.end());
    // The line before the contact is read next, so the contact must not be the first one.
    ASSERT_NE(contact, log.lines.begin());
    // rfind with position 0 tests for a prefix. The line before has to be the last callback of a
    // step, which shows that the contact was held back until the step was done.
    EXPECT_EQ(contact[-1].rfind("cb colliders", 0), 0u) << contact[-1];
    ball.LeaveScene();
    map.scene->RemoveCallback(&log);
}

TEST_F(CollideSceneTest, ABodyPastTheBroadphaseBorderLeavesAfterTheStep) {
    CollideMap map(WriteCollideMap(nullptr));
    StepLog log;
    float bounds[6];
    map.scene->GetWorldBounds(bounds);
    // 100 physics units a step: out of the 192-unit border in a few steps.
    CBallCollider ball(map.scene, &log, btVector3(bounds[3] / 32 - 10, 0, 0), btVector3(2500, 0, 0));
    ball.EnterScene();
    ball.Wake();
    map.scene->AdvanceSteps(0.2f);
    // The owner hears of the crossing at once and makes it leave, which
    // waits for the end of the step.
    EXPECT_FALSE(ball.IsInScene());
    // The border line stands ahead of kind 2: the crossing is heard first, and the leaving it
    // asked for is told afterwards.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"notify 1", "notify 3", "border", "notify 2"}));
}

}  // namespace

namespace {

TEST_F(CollideSceneTest, DrivesSettleCloseByStepThereAndPlaceFarTargets) {
    CollideMap map(WriteCollideMap(nullptr));
    StepLog log;
    CBallCollider ball(map.scene, &log, btVector3(0, 0, 0), btVector3(0, 0, 0));
    // Targets are in physics units. The drive picks the speed that arrives in one step of 0.04
    // seconds, which is the distance times 25.
    struct Case {
        Coord3f target;
        bool driving;
        float velocityX;  // afterwards
        float positionX;
    };
    // 0.005 off counts as arrived, so the ball stops where it is. A distance of 1 needs 25 a
    // second and is driven, and nothing has moved yet because no step runs.
    const Case cases[] = {
        {{0.005f, 0.005f, 0.005f}, false, 0, 0},
        {{1, 0, 0}, true, 25, 0},
        {{1.3f, 0, 0}, false, 0, 1.3f},  // 32.5 a second is too fast: placed
    };
    for (const Case& c : cases) {
        // Each case starts at the origin and at rest, since the one before may have moved the ball
        // or left it a speed.
        ball.Body().setWorldTransform(btTransform::getIdentity());
        ball.Body().setLinearVelocity(btVector3(0, 0, 0));
        // The result says whether the ball is still under way; it is false both when it has
        // settled and when it was placed.
        EXPECT_EQ(ball.DrivePosition(c.target), c.driving) << c.target.x;
        EXPECT_NEAR(ball.Body().getLinearVelocity().x(), c.velocityX, 1e-4) << c.target.x;
        EXPECT_NEAR(ball.Body().getWorldTransform().getOrigin().x(), c.positionX, 1e-6) << c.target.x;
    }
    // A quarter turn about z in one step: 25 x pi/2 a second.
    EXPECT_TRUE(ball.DriveRotation({0, 0, std::sin(0.7853982f), std::cos(0.7853982f)}));
    EXPECT_NEAR(ball.Body().getAngularVelocity().z(), 25 * 1.5707964f, 1e-3);
    // No step has run, so the ball still has its first rotation. It is at the target already, and
    // the spin set above has to be cleared.
    EXPECT_FALSE(ball.DriveRotation({0, 0, 0, 1}));
    EXPECT_NEAR(ball.Body().getAngularVelocity().length(), 0, 1e-6);
}

TEST_F(CollideSceneTest, SleepingCollidersAreNotSteppedAndReleaseComesAfterWhatWasQueued) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    StepLog log;
    auto* sleeper = MemNew<CTestCollider>(MemCategoryGetCollide(), map.scene, &log, 0u);
    sleeper->EnterScene();
    sleeper->Wake();
    // Asleep the collider stays in the scene but out of the stepping, so the two steps below must
    // add no "step" line.
    sleeper->Sleep();
    log.lines.clear();
    map.scene->AdvanceSteps(0.08f);
    EXPECT_TRUE(log.lines.empty());
    sleeper->Release();
    // Released between steps, it goes at once, with no further step needed.
    EXPECT_EQ(log.lines, std::vector<std::string>{"notify 0"});
}

}  // namespace

// A project-1 map of two blocks (8 x 4 chunks) whose heights live only in
// the block files under the art root: the scene loads without waiting for
// them and makes each chunk's model once its block is in.
struct StreamedTerrainMap {
    CMap* map = nullptr;
    // Also set on the map as its block module; kept here so that LoadAll can move the focus.
    CBlockContext* blocks = nullptr;
    CCollideScene* scene = nullptr;
    std::vector<Coord2u> solid;  // the chunks that collide

    StreamedTerrainMap(const std::string& root, float (*height)(int, int)) {
        const std::string art = root + "/art/";
        // The art root is found through the environment, and the reset makes the next lookup use
        // the new value. The destructor undoes both, so later tests do not see this folder.
        setenv("ArtRoot", art.c_str(), 1);
        ArtRootReset();
        // 256 by 128 cells are 8 by 4 chunks of 32 cells each.
        maptest::TerrainFixture fixture(256, 128, height);
        PackMapTerrainV14 terrain = fixture.Chunk();
        std::vector<std::u16string> names;
        for (uint32_t x = 0; x < 2; ++x) {
            TArray<uint8_t> bytes;
            EXPECT_TRUE(BlockFileWriteTerrain(terrain, x, 0, 1, 1, &bytes));
            // The first number in the name is the block's column: 0000 for the left block and 0001
            // for the right one.
            const std::string name = "s/Blocks/s_block_000" + std::to_string(x) + "_0000.tblock";
            std::filesystem::create_directories(art + "s/Blocks");
            FILE* file = std::fopen((art + name).c_str(), "wb");
            if (!file) {
                ADD_FAILURE() << name;
                return;
            }
            EXPECT_EQ(std::fwrite(bytes.Data(), 1, bytes.Count(), file), bytes.Count());
            std::fclose(file);
            names.emplace_back(name.begin(), name.end());
        }
        // Only after the block files are written, since they take their heights from this same
        // chunk. From here on the map has none of its own.
        terrain.heightMapCount = 0;
        terrain.heightMapArray = nullptr;
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, 2 * BLOCK_SIZE, BLOCK_SIZE}, 0, {}};
        writer.WriteParams(params);
        // The records point into names, which therefore must not change or go before the writer is
        // done.
        PackMapBlockRecord records[2] = {{names[0].c_str()}, {names[1].c_str()}};
        writer.WriteBlocks({{2, 1}, 2, records});
        writer.WriteTerrain(terrain);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);

        maptest::RegisterTestModules();
        map = MapCreate(u"s.map", maptest::Identity(), 1, 1);
        map->SetModuleCount(MapModulesGetMaxId());
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        if (!pack) {
            ADD_FAILURE() << "no pack";
            return;
        }
        MapPrepareChunks(pack, 1, u"s.map");
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, MAP_LOAD_FLAG_BLOCK_CHUNKS};
        // The modules are loaded by hand in the order they build on each other: parameters,
        // blocks, terrain and then collision, with the first three set on the map before the next
        // load.
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        blocks = static_cast<CBlockContext*>(BlockModuleLoad(map, args, pack));
        map->SetModule(MAP_MODULE_BLOCK, blocks);
        map->SetModule(MAP_MODULE_TERRAIN, TrnTerrainLoad(map, args, pack));
        // The scene is not set on the map, so the destructor has to destroy it separately.
        scene = static_cast<CCollideScene*>(CollideModuleCreate(map, args, pack));
        pack->Release();
        // Leaves solid empty; the tests check the scene and the list before they go on.
        if (!scene)
            return;
        auto* trn = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
        for (uint32_t cy = 0; cy < 4; ++cy)
            for (uint32_t cx = 0; cx < 8; ++cx)
                if (!trn->TestChunkFlags({cx, cy}, 0x4))  // tiles without collision
                    solid.push_back({cx, cy});
    }
    ~StreamedTerrainMap() {
        // The scene goes first, as it was made from the map and its terrain.
        if (scene)
            CollideModuleDestroy(scene);
        if (map)
            MapDestroy(map);
        unsetenv("ArtRoot");
        ArtRootReset();
    }
    // Focuses the blocks until every colliding chunk has its model.
    bool LoadAll() {
        // The focus is updated at every poll, since blocks come in over time. It is the middle of
        // the map, on the line between the two blocks, so that both are wanted.
        return TestWaitUntil([&] {
            blocks->UpdateFocus({BLOCK_SIZE, BLOCK_SIZE / 2, 0});
            return scene->GetEntityCount() == solid.size();
        });
    }
    static Coord3f ChunkCentre(Coord2u chunk) {
        // Rows count down from the top edge: chunk (0, 0) has its centre half a chunk right of the
        // left edge and half a chunk below y = BLOCK_SIZE.
        return {(static_cast<float>(chunk.x) + 0.5f) * TRN_CHUNK_WORLD,
                BLOCK_SIZE - (static_cast<float>(chunk.y) + 0.5f) * TRN_CHUNK_WORLD, 0};
    }
    bool HasGround(Coord2u chunk) const {
        const Coord3f centre = ChunkCentre(chunk);
        MapCollideHit hit = {};
        // A vertical segment from far above to far below with all flags set, so the height of the
        // ground does not matter.
        return scene->SegmentQuery({centre.x, centre.y, -100000}, {centre.x, centre.y, 100000}, 0xFFFFFFFFu, &hit);
    }
    // A colliding chunk whose ground is still being read, else the first:
    // the first pins may find a small block read already.
    Coord2u PendingChunk() const {
        for (const Coord2u chunk : solid)
            if (scene->IsGroundPendingAt(ChunkCentre(chunk)))
                return chunk;
        // Needs at least one colliding chunk, which the caller checks first.
        return solid[0];
    }
};

TEST_F(CollideSceneTest, TerrainOfAStreamedMapGetsItsModelsAsItsBlocksArrive) {
    StreamedTerrainMap streamed(m_root, maptest::HillHeight);
    CCollideScene* scene = streamed.scene;
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(streamed.solid.empty());
    // Some models may exist already, but there can be no more than one for each colliding chunk.
    EXPECT_LE(scene->GetEntityCount(), streamed.solid.size());
    // Until its block is in, a colliding chunk's ground is pending; a block
    // the first pins found read already gives its chunks their ground at once.
    // Never neither, never both.
    unsigned grounded = 0;
    for (const Coord2u chunk : streamed.solid) {
        const bool ground = streamed.HasGround(chunk);
        grounded += ground ? 1u : 0u;
        // Not equal means exactly one of the two: ground that can be hit or ground still pending.
        EXPECT_NE(ground, scene->IsGroundPendingAt(StreamedTerrainMap::ChunkCentre(chunk)))
            << chunk.x << "," << chunk.y;
    }
    // One model for each chunk with ground, so none was made twice or ahead of its heights.
    EXPECT_EQ(scene->GetEntityCount(), grounded);

    EXPECT_TRUE(streamed.LoadAll());
    // The ground is there to stand on over every chunk that collides.
    for (const Coord2u chunk : streamed.solid) {
        EXPECT_TRUE(streamed.HasGround(chunk)) << chunk.x << "," << chunk.y;
        EXPECT_FALSE(scene->IsGroundPendingAt(StreamedTerrainMap::ChunkCentre(chunk))) << chunk.x << "," << chunk.y;
    }
}

TEST_F(CollideSceneTest, ACharacterPlacedBeforeItsGroundIsReadStandsOnItOnceItArrives) {
    // Flat ground at -200 (up is toward smaller z), well above the water.
    StreamedTerrainMap streamed(m_root, [](int, int) { return -200.0f; });
    CCollideScene* scene = streamed.scene;
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(streamed.solid.empty());
    const Coord2u chunk = streamed.PendingChunk();
    const Coord3f centre = StreamedTerrainMap::ChunkCentre(chunk);
    // Holds whether or not the block has come in yet, so the test does not depend on how fast the
    // files are read.
    ASSERT_NE(scene->IsGroundPendingAt(centre), streamed.HasGround(chunk));
    // The feet are placed at -200, exactly at the height the ground will have.
    CColliderChar* character = CColliderChar::Create(scene, 0, {centre.x, centre.y, -200, 0}, 64, 16, 50, nullptr);
    ASSERT_NE(character, nullptr);
    character->EnterScene();
    // Steps before the ground is in: no falling through where it will be
    // (where it is in already, the character stands on it).
    scene->AdvanceSteps(1.0f);
    // A second of free fall would take the feet far beyond this tolerance, so the character must
    // be held while its ground is pending.
    EXPECT_NEAR(character->GetFeetPosition().z, -200, 1);
    EXPECT_NEAR(character->GetFeetPosition().x, centre.x, 1);

    ASSERT_TRUE(streamed.LoadAll());
    // Run again with the ground in place, so the character now has to stand on it by itself.
    scene->AdvanceSteps(1.0f);
    const Coord3f feet = character->GetFeetPosition();
    EXPECT_NEAR(feet.z, -200, 4);
    EXPECT_EQ(character->GetMovementState(), 0u);  // on the ground
    // Before streamed goes out of scope, because its destructor destroys the scene the character
    // is in.
    character->Release();
}
