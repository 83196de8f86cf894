/*
 * Runs the environment's model spawners against a pretend model runtime and checks when they
 * spawn, where they place models and how they retire them. The hook functions write into one
 * global record, and the tests compare that record with the spawner's own lists and timers. The
 * usual order is to add a definition, enable the spawner, call Update to spawn around a reference
 * point and Advance to let time pass. Retired models go to a cache outside the spawner, so a test
 * that needs a newly created model first ages that cache past its limit.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvModel.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Shape/MapShape.h"
#include "tests/Support/LogCapture.h"

namespace envmodeltest {
namespace {

// A model runtime that records what the spawners ask of it.
struct FakeModel {
    std::u16string file;
    float transform[12] = {};
    unsigned layer = 0;
    uint64_t animation = 0;
    uint32_t requestFlags = 0;
    // A new model starts shown and emitting, so finding either one false later proves that the
    // matching hook was called.
    bool shown = true, emitting = true, animating = false, released = false;
    std::vector<std::pair<uint64_t, std::vector<float>>> pointsMoved;
};
// Holds both directions of the exchange: the counters and the model list are results, while the
// animation and effects lengths, the anchor count and the two switches are inputs a test sets
// before it updates a spawner.
struct Runtime {
    // Owns the models and the debug markers alike. The release hook only flags a model, and
    // TearDown deletes it, so a test may keep reading a model after its release.
    std::vector<FakeModel*> models;
    unsigned creates = 0, releases = 0, markers = 0;
    float longestAnimation = 0, effectsLife = 0;
    unsigned anchors = 0;  // points the files' models have
    bool failCreate = false;
    // Copied into a model when it is created, so it has to be set before the spawn and does not
    // change models that already exist.
    bool keepAnimating = false;
};
// The hooks are lambdas without captures, so whatever they record or answer has to live in a
// global.
Runtime g_rt;

MapHooks FakeHooks() {
    MapHooks h = {};
    h.envModelCreate = [](const char16_t* file, uint32_t) -> void* {
        // Fails before the counter, so creates counts successful creations only.
        if (g_rt.failCreate)
            return nullptr;
        ++g_rt.creates;
        auto* m = new FakeModel;
        m->file = file;
        m->animating = g_rt.keepAnimating;
        g_rt.models.push_back(m);
        return m;
    };
    h.envModelRelease = [](void* model) {
        ++g_rt.releases;
        static_cast<FakeModel*>(model)->released = true;
    };
    h.envModelPlace = [](void* model, const float t[12], unsigned layer) {
        auto* m = static_cast<FakeModel*>(model);
        std::copy(t, t + 12, m->transform);
        m->layer = layer;
    };
    h.envModelPlay = [](void* model, uint64_t token, uint32_t flags) {
        static_cast<FakeModel*>(model)->animation = token;
        static_cast<FakeModel*>(model)->requestFlags = flags;
    };
    h.envModelShow = [](void* model, bool shown) { static_cast<FakeModel*>(model)->shown = shown; };
    h.envModelEffects = [](void* model, bool emitting) {
        static_cast<FakeModel*>(model)->emitting = emitting;
        // Returns how long the effects go on after being told to stop, and 0 when they are told to
        // run.
        return emitting ? 0.0f : g_rt.effectsLife;
    };
    h.envModelAnimating = [](void* model) { return static_cast<FakeModel*>(model)->animating; };
    h.envModelLongestAnimation = [](void*) { return g_rt.longestAnimation; };
    h.envModelPointOffset = [](void*, uint64_t token, float offset[3]) {
        // The top four bits of the token are the point's index and the other 60 must equal the
        // anchor token. With two anchors, indices 0 and 1 are found and index 2 is not.
        const unsigned index = static_cast<unsigned>(token >> 60);
        // The offset is written even for a point that is not found, so only the return value tells
        // the two cases apart. The length of 10 is what the ground anchor test measures.
        offset[0] = 10, offset[1] = 0, offset[2] = 0;
        return (token & 0x0FFFFFFFFFFFFFFFull) == ENV_MODEL_ANCHOR_TOKEN && index < g_rt.anchors;
    };
    h.envModelPointMove = [](void* model, uint64_t token, const float p[3]) {
        static_cast<FakeModel*>(model)->pointsMoved.push_back({token, {p[0], p[1], p[2]}});
    };
    h.envMarkerCreate = [](const float*, float, uint32_t) -> void* {
        ++g_rt.markers;
        // A marker is a FakeModel too, so the other hooks can take it and TearDown frees it, but
        // it counts in markers and not in creates.
        auto* m = new FakeModel;
        g_rt.models.push_back(m);
        return m;
    };
    return h;
}

class EnvModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_rt = Runtime();
        m_hooks = FakeHooks();
        // The table is a member because its address is handed over here and it must stay valid for
        // the whole test.
        MapHooksSet(&m_hooks);
    }
    void TearDown() override {
        MapHooksSet(nullptr);
        for (FakeModel* m : g_rt.models)
            delete m;
    }
    // A definition that spawns as soon as it may: probability 1, day and night, one model at a
    // time, a fixed life of 2 s, 5 s between spawns and a distance of 100 to 200. Tests change
    // only the fields they are about.
    static EnvSpawn Bird() {
        EnvSpawn s = {};
        s.probability = 1;
        s.delay = 5;
        s.maxConcurrent = 1;
        s.lifeSpan[0] = s.lifeSpan[1] = 2;
        s.spawnRange[0] = 100, s.spawnRange[1] = 200;
        s.scaleRange[0] = s.scaleRange[1] = 1;
        s.flags = ENV_SPAWN_BY_DAY | ENV_SPAWN_BY_NIGHT;
        s.modelFile = u"bird.mdl";
        return s;
    }
    static float Distance(const FakeModel& m, const Coord3f& p) {
        // The transform is three rows of four values, with the position in the last column, at 3,
        // 7 and 11.
        const float dx = m.transform[3] - p.x, dy = m.transform[7] - p.y, dz = m.transform[11] - p.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    MapHooks m_hooks;
};

TEST_F(EnvModelTest, DefinitionsAreCappedAndMeasuredFromTheirModel) {
    EnvContext context;
    EnvModel spawner(&context, 0);
    EnvSpawn none = Bird();
    none.modelFile = nullptr;
    EXPECT_EQ(spawner.AddDef(none), -1);

    // 150 concurrent models are cut to 100. An open life of 0 takes the model's longest animation
    // in whole seconds, 3.2 giving 3, but at most 30, so 42.7 gives 30. Two anchors are counted as
    // two, and nine are cut to ENV_MODEL_ANCHORS.
    struct Case {
        uint32_t maxConcurrent, lifeMax;
        float longest;
        uint32_t flags;
        unsigned anchors;
        uint32_t wantMax, wantLife;
        unsigned wantAnchors;
    } cases[] = {
        {150, 7, 0, 0, 0, 100, 7, 0},
        {3, 0, 42.7f, 0, 0, 3, 30, 0},
        {3, 0, 3.2f, 0, 0, 3, 3, 0},
        {3, 7, 0, ENV_SPAWN_COUNT_ANCHORS, 2, 3, 7, 2},
        {3, 7, 0, ENV_SPAWN_COUNT_ANCHORS, 9, 3, 7, ENV_MODEL_ANCHORS},
    };
    for (const Case& c : cases) {
        g_rt.longestAnimation = c.longest;
        g_rt.anchors = c.anchors;
        EnvSpawn def = Bird();
        def.maxConcurrent = c.maxConcurrent;
        def.lifeSpan[1] = c.lifeMax;
        // Bird() sets a minimum life of 2, so an open life needs both ends at zero. Both ends then
        // take the derived value.
        if (!c.lifeMax)
            def.lifeSpan[0] = 0;
        def.flags |= c.flags;
        const int index = spawner.AddDef(def);
        ASSERT_GE(index, 0);
        // The timer counts up from the last spawn, so the largest float means that a new
        // definition has no delay left to wait for.
        EXPECT_EQ(spawner.Timer(index), FLT_MAX);
        spawner.SetDef(index, def);
        EXPECT_EQ(spawner.Def(index).maxConcurrent, c.wantMax);
        if (!c.lifeMax) {
            EXPECT_EQ(spawner.Def(index).lifeSpan[0], c.wantLife);
        }
        EXPECT_EQ(spawner.Def(index).lifeSpan[1], c.wantLife);
        EXPECT_EQ(spawner.AnchorCount(index), c.wantAnchors);
    }
    // Ranges given the other way round are the same ranges.
    EnvSpawn reversed = Bird();
    reversed.spawnRange[0] = 300, reversed.spawnRange[1] = 20;
    reversed.rotZRange[0] = 90, reversed.rotZRange[1] = -90;
    const int r = spawner.AddDef(reversed);
    EXPECT_EQ(spawner.Def(r).spawnRange[0], 20u);
    EXPECT_EQ(spawner.Def(r).spawnRange[1], 300u);
    EXPECT_FLOAT_EQ(spawner.Def(r).rotZRange[0], -90);
    // Every measuring model was released again.
    EXPECT_EQ(g_rt.creates, g_rt.releases);
}

TEST_F(EnvModelTest, ModelsLiveTheirSpanThenParkAndComeBackFromTheCache) {
    EnvContext context;
    EnvModel spawner(&context, 0);
    spawner.SetDef(spawner.AddDef(Bird()), Bird());
    const Coord3f ref = {1000, 2000, -50};
    // Off: nothing spawns.
    spawner.Update(ref, 1.0f);
    EXPECT_EQ(g_rt.creates, 0u);

    spawner.SetEnabled(true);
    spawner.Update(ref, 1.0f);
    ASSERT_EQ(spawner.Spawns().Count(), 1u);
    // The reference outlives parking and release because the runtime record keeps the model until
    // TearDown.
    const FakeModel& first = *static_cast<FakeModel*>(spawner.Spawns()[0].model);
    EXPECT_EQ(first.layer, ENV_MODEL_RENDER_LAYER);
    EXPECT_EQ(first.animation, ENV_MODEL_DEFAULT_ANIMATION);
    EXPECT_EQ(first.requestFlags, ENV_MODEL_DEFAULT_REQUEST);
    // The reference point takes the model's own height here, so only the horizontal distance is
    // measured. Rounding then absorbs float error at the two limits.
    const float d = Distance(first, {ref.x, ref.y, first.transform[11]});
    EXPECT_GE(std::round(d), 100.0f);
    EXPECT_LE(std::round(d), 200.0f);
    EXPECT_EQ(spawner.LiveCount(0), 1u);
    EXPECT_EQ(spawner.Timer(0), 0.0f);
    // One at a time, and only once the delay ran.
    spawner.Update(ref, 1.0f);
    EXPECT_EQ(spawner.Spawns().Count(), 1u);

    // Its life runs out: parked, hidden and its effects stopped.
    spawner.Advance(2.5f);
    EXPECT_EQ(spawner.Spawns().Count(), 0u);
    EXPECT_EQ(spawner.LiveCount(0), 0u);
    EXPECT_EQ(EnvModelCacheParked(), 1u);
    EXPECT_FALSE(first.shown);
    EXPECT_FALSE(first.emitting);
    // After the delay the same file comes back from the cache, shown again.
    spawner.Advance(3);
    spawner.Update(ref, 1.0f);
    ASSERT_EQ(spawner.Spawns().Count(), 1u);
    EXPECT_EQ(spawner.Spawns()[0].model, &first);
    EXPECT_TRUE(first.shown);
    EXPECT_TRUE(first.emitting);
    EXPECT_EQ(g_rt.creates, 1u);
    EXPECT_EQ(EnvModelCacheParked(), 0u);

    // A model parked for more than 30 s is released.
    spawner.ClearSpawns();
    // Clearing also resets the timer, so the next Update could spawn without waiting.
    EXPECT_EQ(spawner.Timer(0), FLT_MAX);
    EXPECT_EQ(EnvModelCacheParked(), 1u);
    EnvModelCacheAdvance(31);
    EXPECT_EQ(EnvModelCacheParked(), 0u);
    EXPECT_TRUE(first.released);
}

TEST_F(EnvModelTest, EffectsAndAnimationsHoldARetiredModelBackAtMostTenSeconds) {
    EnvContext context;
    EnvModel spawner(&context, 0);
    spawner.SetDef(spawner.AddDef(Bird()), Bird());
    spawner.SetEnabled(true);
    g_rt.effectsLife = 3;
    g_rt.keepAnimating = true;
    spawner.Update({0, 0, -10}, 0.2f);
    ASSERT_EQ(spawner.Spawns().Count(), 1u);
    spawner.Advance(2.5f);  // life over: its effects are told to stop and live 3 s more
    EXPECT_EQ(spawner.Spawns().Count(), 1u);
    // The remaining time is replaced by the effects' 3 s. The half second by which the life was
    // overrun is not taken off.
    EXPECT_FLOAT_EQ(spawner.Spawns()[0].time, 3.0f);
    spawner.Advance(3.5f);  // effects done, still animating
    // The time goes from 3 to -0.5 and now to -9.5. That is still within the ten seconds, so the
    // running animation holds the model.
    spawner.Advance(9.0f);
    EXPECT_EQ(spawner.Spawns().Count(), 1u);
    spawner.Advance(1.0f);  // at -10.5 it goes whatever its animation does
    EXPECT_EQ(spawner.Spawns().Count(), 0u);
    // Its effects still live: the parked model waits for them before reuse.
    spawner.Advance(5);
    spawner.Update({0, 0, -10}, 0.2f);
    // The delay is long over, so a model is due. A second creation shows that the parked one was
    // passed over.
    EXPECT_EQ(g_rt.creates, 2u);
}

TEST_F(EnvModelTest, DayNightWaterFlagsAndFailedPlacementsDecide) {
    EnvContext context;
    // A z of 10 is under water and -10 above it. Time 0.5 already counts as day and 0.49 does not.
    // Allowing both day and night is not enough below the surface, where the under-water flag is
    // needed as well.
    struct Case {
        uint32_t flags;
        float z, time;
        bool spawns;
    } cases[] = {
        {ENV_SPAWN_BY_DAY, -10, 0.5f, true},     {ENV_SPAWN_BY_DAY, -10, 0.49f, false},
        {ENV_SPAWN_BY_NIGHT, -10, 0.2f, true},   {ENV_SPAWN_BY_DAY | ENV_SPAWN_BY_NIGHT, 10, 1, false},
        {ENV_SPAWN_BY_DAY | ENV_SPAWN_UNDER_WATER, 10, 1, true},
    };
    for (const Case& c : cases) {
        // A new spawner per case keeps one case's timer and live models out of the next.
        EnvModel spawner(&context, 0);
        EnvSpawn def = Bird();
        def.flags = c.flags;
        spawner.SetDef(spawner.AddDef(def), def);
        spawner.SetEnabled(true);
        spawner.Update({0, 0, c.z}, c.time);
        EXPECT_EQ(spawner.Spawns().Count(), c.spawns ? 1u : 0u) << c.flags << " " << c.z << " " << c.time;
    }
    // Mode 2 without targets never spawns; the failed placement waits half
    // the delay.
    EnvModel targeted(&context, 2);
    targeted.SetDef(targeted.AddDef(Bird()), Bird());
    targeted.SetEnabled(true);
    targeted.Update({0, 0, -10}, 1);
    EXPECT_EQ(targeted.Spawns().Count(), 0u);
    // The timer is put at 2.5 of the 5 s delay, so the next try comes after another 2.5 s.
    EXPECT_FLOAT_EQ(targeted.Timer(0), 2.5f);
    // A model that cannot be made (none parked either) waits a delay and is
    // logged.
    EnvModelCacheAdvance(31);
    g_rt.failCreate = true;
    CLogCapture log;
    EnvModel failing(&context, 0);
    failing.SetDef(failing.AddDef(Bird()), Bird());
    failing.SetEnabled(true);
    failing.Update({0, 0, -10}, 1);
    EXPECT_EQ(failing.Spawns().Count(), 0u);
    // A failed creation must not use up one of the concurrent places.
    EXPECT_EQ(failing.LiveCount(0), 0u);
    EXPECT_FALSE(log.Take().empty());
}

TEST_F(EnvModelTest, TargetsPlaceModelsInsideTheirZonesAndBadTargetsAreDropped) {
    EnvContext context;
    EnvEnvironment* sphere = context.CreateEnvironment(10, ENV_ZONE_SHAPE);
    sphere->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{5000, 0, 0}, 0.0f, 150.0f));
    EnvEnvironment* square = context.CreateEnvironment(11, ENV_ZONE_SHAPE);
    const Coord2f outline[4] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
    const float zRange[2] = {-1000, 1000};
    square->SetShape(MemNew<CMapShapeExtrudedPolygon>(MemCategoryGetMapAssets(), outline, 4u, 0.0f, 0.0f, zRange));
    ASSERT_EQ(square->PolygonTriangles().Count(), 2u);
    // The 100 by 100 square splits into two triangles. The areas are running sums, so the last
    // entry holds the total of 10000.
    EXPECT_FLOAT_EQ(square->PolygonTriangles().Top().cumulativeArea, 10000.0f);
    context.CreateEnvironment(12, ENV_ZONE_SCRIPT);

    EnvSpawn def = Bird();
    // Many places, no delay and a very wide distance range leave the target zone as the only limit
    // on where and how often models appear.
    def.maxConcurrent = 100;
    def.delay = 0;
    def.spawnRange[0] = 0, def.spawnRange[1] = 100000;
    // Inside the square.
    EnvModel inSquare(&context, 2);
    inSquare.SetDef(inSquare.AddDef(def), def);
    const uint64_t squareGuid = 11;
    inSquare.SetTargets(&squareGuid, 1);
    inSquare.SetEnabled(true);
    // One model comes out of each Update, so 20 calls give 20 spawns.
    for (int i = 0; i < 20; ++i)
        inSquare.Update({0, 0, -10}, 1);
    ASSERT_EQ(inSquare.Spawns().Count(), 20u);
    for (const EnvModelSpawn& s : inSquare.Spawns()) {
        const FakeModel& m = *static_cast<FakeModel*>(s.model);
        EXPECT_LE(std::fabs(m.transform[3]), 50.0f);
        EXPECT_LE(std::fabs(m.transform[7]), 50.0f);
    }
    // Around the sphere's centre, no farther than its reach.
    EnvModel nearSphere(&context, 2);
    nearSphere.SetDef(nearSphere.AddDef(def), def);
    const uint64_t sphereGuid = 10;
    nearSphere.SetTargets(&sphereGuid, 1);
    nearSphere.SetEnabled(true);
    nearSphere.Update({0, 0, -10}, 1);
    ASSERT_EQ(nearSphere.Spawns().Count(), 1u);
    EXPECT_LE(Distance(*static_cast<FakeModel*>(nearSphere.Spawns()[0].model), {5000, 0, 0}), 150.5f);

    // A missing target and a script zone are dropped with a log line.
    CLogCapture log;
    EnvModel bad(&context, 2);
    bad.SetDef(bad.AddDef(def), def);
    // 99 was never created and 12 is the script zone from above.
    const uint64_t badGuids[2] = {99, 12};
    bad.SetTargets(badGuids, 2);
    bad.SetEnabled(true);
    bad.Update({0, 0, -10}, 1);
    EXPECT_EQ(bad.Targets().Count(), 0u);
    EXPECT_EQ(bad.Spawns().Count(), 0u);
    EXPECT_GE(log.Take().size(), 2u);
}

TEST_F(EnvModelTest, AnchorsFollowTheGroundOrSpreadAroundTheModel) {
    EnvContext context;
    g_rt.anchors = 2;
    for (const bool onGround : {true, false}) {
        EnvModel spawner(&context, 0);
        EnvSpawn def = Bird();
        def.flags |= ENV_SPAWN_COUNT_ANCHORS | (onGround ? ENV_SPAWN_ANCHORS_ON_GROUND : 0);
        spawner.SetDef(spawner.AddDef(def), def);
        spawner.SetEnabled(true);
        spawner.SetDebugDisplay(true);
        // The counter runs on through both passes of the loop, so the difference is taken.
        const unsigned markers = g_rt.markers;
        spawner.Update({0, 0, -10}, 1);
        ASSERT_EQ(spawner.Spawns().Count(), 1u);
        const FakeModel& m = *static_cast<FakeModel*>(spawner.Spawns()[0].model);
        ASSERT_EQ(m.pointsMoved.size(), 2u);
        EXPECT_EQ(g_rt.markers - markers, 3u);  // the model's and one per anchor
        for (const auto& [token, p] : m.pointsMoved) {
            const float dx = p[0] - m.transform[3], dy = p[1] - m.transform[7];
            const float d = std::sqrt(dx * dx + dy * dy);
            if (onGround) {
                // On the ground an anchor keeps its own horizontal offset from the model, the 10
                // units the fake reports, whatever the model's rotation.
                EXPECT_NEAR(d, 10.0f, 1e-3f);
            } else {
                // Otherwise anchors land 100 to 4000 units away, with half a unit allowed for
                // rounding.
                EXPECT_GE(d, 99.5f);
                EXPECT_LE(d, 4000.5f);
            }
        }
        spawner.ClearSpawns();
        // Releases the parked model so that the second pass creates a new one. A reused model
        // would still hold the first pass's two point moves.
        EnvModelCacheAdvance(31);
    }
}

// The environment hands its spawners the spawn share its bound target
// leaves; they update only at 0.5 or more.
TEST_F(EnvModelTest, EnvironmentsUpdateTheirSpawnersWithTheShareTheirTargetLeaves) {
    EnvContext context;
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(3, ENV_ZONE_SCRIPT);
    EnvModel* spawner = zone->Spawner(0, true);
    spawner->SetDef(spawner->AddDef(Bird()), Bird());
    zone->SetBindTarget(3);
    ASSERT_TRUE(context.LinkBindTargets());
    // The fade time is so short that the following Advance(1) completes it and the weight stands
    // at 0.6.
    zone->SetBindWeight(0.0001f, 0.6f);
    zone->Advance(1);
    zone->SetSpawnIntensity(1.0f);
    EXPECT_TRUE(spawner->Enabled());
    // Empties the script zone's requests, so that slot 3 afterwards holds only what UpdateSpawns
    // passes on, 1.0 x 0.6.
    script->ClearRequests();
    zone->UpdateSpawns({0, 0, -10}, 1);
    EXPECT_EQ(spawner->Spawns().Count(), 0u);  // 0.4 left
    EXPECT_FLOAT_EQ(script->Requests()[3], 0.6f);
    zone->SetBindWeight(0.0001f, 0.5f);
    zone->Advance(1);
    zone->UpdateSpawns({0, 0, -10}, 1);
    EXPECT_EQ(spawner->Spawns().Count(), 1u);
    spawner->ClearSpawns();
}

}  // namespace
}  // namespace envmodeltest
