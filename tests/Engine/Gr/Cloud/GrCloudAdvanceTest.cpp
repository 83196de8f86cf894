// The advance: spawn events within a step, bursts, speed emission, drag,
// kill planes, the global switch, and the job path that reports the step
// before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrPerf.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// Keeps a list of the clouds made through Cloud() so that TearDown can release them even when an
// assertion ends a test early. A test that releases such a cloud itself must also take it off the
// list, or it would be released twice.
class GrCloudAdvanceTest : public GrEffectDrawTest {
protected:
    void TearDown() override {
        for (GrCloud* cloud : m_clouds)
            cloud->Release();
        // Release leaves the blocks waiting, so the flush has to come after the loop and before
        // the live count is compared with zero.
        GrCloudFlushReleased();
        // The enable switch and the thread choice are global. Both are put back here because some
        // tests turn them off and would otherwise change the tests that follow.
        GrCloudSetEnabled(true);
        GrCloudSetAdvanceOnCallerThread(true);
        EXPECT_EQ(GrCloudLiveBlockCount(), 0u);
        GrEffectDrawTest::TearDown();
    }
    // An active cloud of one emitter at the origin.
    GrCloud* Cloud(const GrCloudEmitterData& d) {
        m_clouds.push_back(GrTestCloud());
        GrCloudAddEmitter(m_clouds.back(), d);
        GrCloudSetEmitterTransform(m_clouds.back(), 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
        return m_clouds.back();
    }
    // Cloud() adds one emitter, so index 0 is the one under test.
    static GrCloudEmitterRecord& Emitter(GrCloud* cloud) { return GrCloudGetData(cloud)->emitters[0]; }
    std::vector<GrCloud*> m_clouds;
};

TEST_F(GrCloudAdvanceTest, EventsWithinAStepAgeTheirParticlesToTheStepsEnd) {
    GrCloud* cloud = Cloud(GrTestEmitter());
    // Starting the timer at zero makes the event times exact: with a period of 0.1, a step of 0.35
    // fires at 0.1, 0.2 and 0.3.
    Emitter(cloud).advance->spawnTimer = 0;
    // The counter also holds what was counted earlier in the period, so the test compares the
    // difference across the advance.
    const uint32_t counted = GrPerfGetCounter(GR_COUNTER_CLOUD_PARTICLES, GR_PERIOD_CURRENT);
    EXPECT_TRUE(GrTestAdvance(cloud, 0.35f));
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_CLOUD_PARTICLES, GR_PERIOD_CURRENT) - counted, 3u);
    GrCloudEmitterRecord& emitter = Emitter(cloud);
    ASSERT_EQ(emitter.particleCount, 3u);
    std::vector<float> ages;
    for (uint32_t i = 0; i < 3; ++i)
        ages.push_back(emitter.particles.Get(i).lifetime - emitter.particles.Get(i).remainingLife);
    // Sorted so that the test does not depend on which slot each particle took. The event at 0.3
    // leaves an age of 0.05, the one at 0.2 leaves 0.15 and the one at 0.1 leaves 0.25.
    std::sort(ages.begin(), ages.end());
    EXPECT_NEAR(ages[0], 0.05f, 1e-5f);
    EXPECT_NEAR(ages[1], 0.15f, 1e-5f);
    EXPECT_NEAR(ages[2], 0.25f, 1e-5f);
    // The rest after three periods, 0.35 - 0.3, stays in the timer and counts towards the next
    // step's first event.
    EXPECT_NEAR(emitter.advance->spawnTimer, 0.05f, 1e-5f);
    EXPECT_EQ(GrCloudGetParticleTotal(cloud), 3u);
    // A step of 0 moves nothing and reports what lives.
    EXPECT_TRUE(GrTestAdvance(cloud, 0));
    EXPECT_EQ(GrCloudGetParticleTotal(cloud), 3u);
    EXPECT_GT(GrCloudGetTimeRemaining(cloud), 9.0f);
}

TEST_F(GrCloudAdvanceTest, ABurstFiresOnceOnActivationAndNotWhileItsParticlesLive) {
    GrCloudEmitterData d = GrTestEmitter();
    d.emitterFlags = GR_CLOUD_EMITTER_BURST;
    // Equal ends make the ranges fixed: five particles per burst, each living one second.
    d.spawnGroupSize = {5, 5};
    d.lifetime = {1, 1};
    GrCloud* cloud = Cloud(d);
    GrTestAdvance(cloud, 0.05f);
    EXPECT_EQ(Emitter(cloud).particleCount, 5u);
    // Five more steps bring the age to about 0.55 of the 1 second lifetime, so the first burst is
    // still alive and a count above 5 would mean a second one.
    for (int i = 0; i < 5; ++i)
        GrTestAdvance(cloud, 0.1f);
    EXPECT_EQ(Emitter(cloud).particleCount, 5u);
    // Off, on again after they died: a second burst.
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), 0);
    // Ten steps with the emitter off take the age to about 1.55, past the lifetime, so the count
    // must fall to zero before the emitter is switched on again.
    for (int i = 0; i < 10; ++i)
        GrTestAdvance(cloud, 0.1f);
    EXPECT_EQ(Emitter(cloud).particleCount, 0u);
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
    GrTestAdvance(cloud, 0.05f);
    EXPECT_EQ(Emitter(cloud).particleCount, 5u);
}

TEST_F(GrCloudAdvanceTest, SpeedEmissionRunsTheTimerAtTheEmittersSpeedShare) {
    GrCloudEmitterData d = GrTestEmitter();
    d.emitterFlags = GR_CLOUD_EMITTER_SPEED_EMISSION;
    // Speeds from 0 to 10 map to emission shares from 0 to 1, so a speed of 5 gives a share of
    // 0.5.
    d.spawnWindSpeed = {0, 10};
    d.spawnWindEmit = {0, 1};
    d.spawnPeriod = 0.04f;
    GrCloud* cloud = Cloud(d);
    GrTestAdvance(cloud, 0.1f);  // at rest: the timer does not run
    float* timer = &Emitter(cloud).advance->spawnTimer;
    EXPECT_FLOAT_EQ(*timer, 0.0f);
    EXPECT_EQ(Emitter(cloud).particleCount, 0u);
    // 0.5 units in 0.1 s: speed 5, half the emission rate, one event of two.
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0.5f, 0, 0), GR_TEST_ACTIVE);
    GrTestAdvance(cloud, 0.1f);
    // The timer gained 0.1 × 0.5 = 0.05 and one event took 0.04 from it. At the full rate there
    // would have been two events and 0.02 left.
    EXPECT_NEAR(*timer, 0.01f, 1e-5f);
    EXPECT_EQ(Emitter(cloud).particleCount, 1u);
}

TEST_F(GrCloudAdvanceTest, DragKeepsADirectionAndKillPlanesAndTheSwitchEmptyClouds) {
    GrCloudEmitterData d = GrTestEmitter();
    d.spawnProbability = 0;  // nothing new
    // Drag this strong over a 0.1 step would take away far more than the whole speed of 3, so it
    // shows the lower limit at work.
    d.drag = 1000;
    GrCloud* cloud = Cloud(d);
    GrTestPlace(cloud, 0, {0, 0, 0}, 10, 5, {0, 3, 0});
    GrTestAdvance(cloud, 0.1f);
    // The speed stops at a floor of 1e-4 instead of reaching zero or turning round, and it still
    // points along +y.
    EXPECT_NEAR(GrTestParticle(cloud, 0, 0).velocity.y, 1e-4f, 1e-9f);
    EXPECT_EQ(GrTestParticle(cloud, 0, 0).velocity.x, 0.0f);

    d.drag = 0;
    d.emitterFlags = GR_CLOUD_EMITTER_KILL_ABOVE_ZERO;
    GrCloud* killing = Cloud(d);
    // This one moves from -0.09 to 0.01 in the step and so crosses zero. The next one rests at -5
    // and must be the survivor, which the position check below confirms.
    GrTestPlace(killing, 0, {0, 0, -0.09f}, 10, 5, {0, 0, 1});
    GrTestPlace(killing, 0, {0, 0, -5}, 10, 5);
    GrTestAdvance(killing, 0.1f);
    EXPECT_EQ(Emitter(killing).particleCount, 1u);
    EXPECT_FLOAT_EQ(Emitter(killing).particles.Get(0).position.z, -5.0f);

    // With the switch off, an advance reports nothing alive and also removes the particle that
    // survived the kill plane.
    GrCloudSetEnabled(false);
    EXPECT_FALSE(GrTestAdvance(killing, 0.1f));
    EXPECT_EQ(GrCloudGetParticleTotal(killing), 0u);
}

// Particles in groups of four take one step for the group; the others,
// and every particle in local space, one step each. With the emitter at the
// origin local space changes nothing, so both clouds must end alike: the
// same particles in the same places with the same fields, the same box.
// Among the 37: some die of age this step, some cross the kill plane, some
// drag slows below its floor.
TEST_F(GrCloudAdvanceTest, ParticlesStepAliveInGroupsAsOneByOne) {
    GrCloudEmitterData d = GrTestEmitter();
    d.spawnProbability = 0;
    d.drag = 2;
    d.rotationDrag = 0.5f;
    d.emitterFlags = GR_CLOUD_EMITTER_KILL_ABOVE_ZERO;
    GrCloud* grouped = Cloud(d);
    // The second cloud differs from the first in this flag alone, so a mismatch further down comes
    // from the stepping path and not from the setup.
    d.flags = GR_CLOUD_PARTICLE_LOCAL_SPACE;
    GrCloud* single = Cloud(d);
    for (GrCloud* cloud : {grouped, single}) {
        // 37 is nine groups of four and one left over, so the grouped cloud has to use both of its
        // paths.
        for (uint32_t i = 0; i < 37; ++i) {
            const float f = static_cast<float>(i);
            const bool slow = i % 9 == 4;  // dragged below the floor
            const Coord3f velocity = slow ? Coord3f{1e-5f, 0, 0} : Coord3f{f * 0.3f - 5, 2 - f * 0.1f, f * 0.15f};
            // Indices 3, 10, 17, 24 and 31 have 0.05 left and die within the first 0.1 step. Index
            // 31 is also one of the slow ones, so the two cases overlap there.
            const float remaining = i % 7 == 3 ? 0.05f : 5 + f;
            // The returned slot is used straight away to fill the remaining fields, before any
            // advance can remove particles and change which slot holds what.
            const uint32_t at = GrTestPlace(cloud, 0, {f - 18, f * 0.5f, -0.5f + f * 0.01f}, 10 + f, remaining, velocity);
            GrCloudParticles& q = Emitter(cloud).particles;
            // The slow particles get no acceleration, which would otherwise lift their speed of
            // 1e-5 back above the drag floor.
            q.SetVector(GR_CLOUD_FIELD_ACCELERATION, at, slow ? Coord3f{0, 0, 0} : Coord3f{0, 0.5f, f * 0.2f});
            q.At(GR_CLOUD_FIELD_SCALE_X, at) = 1 + f * 0.1f;
            q.At(GR_CLOUD_FIELD_SCALE_RATE_Y, at) = -0.2f;
            q.At(GR_CLOUD_FIELD_ROTATION_SPEED, at) = i % 2 ? f : -f;
        }
    }
    for (int step = 0; step < 3; ++step) {
        GrTestAdvance(grouped, 0.1f);
        GrTestAdvance(single, 0.1f);
    }
    const uint32_t count = Emitter(grouped).particleCount;
    ASSERT_EQ(count, Emitter(single).particleCount);
    // The two limits keep the comparison meaningful: enough survivors to fill several groups, and
    // at least one removal.
    EXPECT_GT(count, 8u);
    EXPECT_LT(count, 37u);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Comparing slot by slot also requires both clouds to remove particles in the same order,
        // not just to keep the same ones.
        const GrCloudParticle a = GrTestParticle(grouped, 0, i), b = GrTestParticle(single, 0, i);
        // Bit for bit, field by field (the record has padding).
        auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        // Comparing bytes is stricter than ==, since it tells -0 from +0, and it also accepts two
        // NaNs with the same bits.
        EXPECT_TRUE(same(a.position, b.position) && same(a.velocity, b.velocity));
        EXPECT_TRUE(same(a.worldPosition, b.worldPosition) && same(a.worldVelocity, b.worldVelocity));
        EXPECT_TRUE(same(a.acceleration, b.acceleration));
        EXPECT_TRUE(same(a.scaleX, b.scaleX) && same(a.scaleY, b.scaleY) && same(a.scaleRateY, b.scaleRateY));
        EXPECT_TRUE(same(a.remainingLife, b.remainingLife) && same(a.lifetime, b.lifetime));
        EXPECT_TRUE(same(a.rotation, b.rotation) && same(a.rotationSpeed, b.rotationSpeed));
    }
    const GrCloudParams& pa = *GrCloudGetData(grouped)->params;
    const GrCloudParams& pb = *GrCloudGetData(single)->params;
    EXPECT_EQ(std::memcmp(&pa.boundsMin, &pb.boundsMin, sizeof pa.boundsMin), 0);
    EXPECT_EQ(std::memcmp(&pa.boundsMax, &pb.boundsMax, sizeof pa.boundsMax), 0);
}

TEST_F(GrCloudAdvanceTest, ALongFrameWithATinyPeriodStopsAtTheReservation) {
    GrCloudEmitterData d = GrTestEmitter();
    // An hour holds 3.6 billion such periods. Floats near 3600 are about 0.00024 apart, so taking
    // 1e-6 from one leaves it unchanged, and a loop that only counted the timer down would not
    // end.
    d.spawnPeriod = 1e-6f;
    d.lifetime = {0.001f, 0.001f};
    GrCloud* cloud = Cloud(d);
    d.spawnProbability = 0;  // every event is skipped: the loop is bounded anyway
    GrCloudSetEmitter(cloud, 0, d);
    // False because no particle is alive after the step; that the call returns at all is the other
    // half of the test.
    EXPECT_FALSE(GrTestAdvance(cloud, 3600.0f));
}

// Filled by GiveOneBone through its user pointer: how often it was called and the attached flag of
// the latest call.
struct BoneCalls {
    unsigned calls = 0;
    bool attached = false;
};

// Stands in for the owner of the bones and answers with a single segment on the z axis, from 5 to
// 7, well away from the emitter at the origin.
void GiveOneBone(void* user, bool attached, GrCloudBoneBuffer* out) {
    auto* calls = static_cast<BoneCalls*>(user);
    ++calls->calls;
    calls->attached = attached;
    // Allocated from the cloud memory category and not freed by the callback or the test: the
    // buffer passes to the advance through out.
    out->segments = static_cast<GrCloudBoneSegment*>(MEM_ALLOC(sizeof(GrCloudBoneSegment), MemCategoryGetGrCloud()));
    out->segments[0] = {{0, 0, 5}, {0, 0, 7}};
    out->count = 1;
}

TEST_F(GrCloudAdvanceTest, ARadiusThatIsNotANumberSpawnsAtTheEmitter) {
    for (const float radius : {INFINITY, NAN}) {
        GrCloudEmitterData d = GrTestEmitter();
        // Only the upper end of the range is bad, so a radius picked between the two ends would be
        // infinite or NaN as well.
        d.spawnRadius = {0, radius};
        GrCloud* cloud = Cloud(d);
        EXPECT_TRUE(GrTestAdvance(cloud, 0.35f));
        // A NaN or infinite position fails this comparison, so it checks both that the value is
        // finite and that it is the emitter's own x.
        EXPECT_FLOAT_EQ(Emitter(cloud).particles.Get(0).position.x, 0.0f);
    }
}

TEST_F(GrCloudAdvanceTest, BoneShapesSpawnAlongTheSegmentsTheOwnerGives) {
    for (const uint32_t shape : {GR_CLOUD_SPAWN_BONES, GR_CLOUD_SPAWN_ATTACHED_BONES}) {
        GrCloudEmitterData d = GrTestEmitter();
        d.spawnShape = shape;
        GrCloud* cloud = Cloud(d);
        BoneCalls calls;
        // Calls GrCloudAdvance directly in order to pass the callback and its user pointer.
        GrCloudAdvance(cloud, nullptr, 0.35f, {0, 0, 0}, 0, 0, nullptr, &GiveOneBone, &calls);
        EXPECT_EQ(calls.calls, 1u);
        EXPECT_EQ(calls.attached, shape == GR_CLOUD_SPAWN_ATTACHED_BONES);
        // Without this the loop below could pass with no particles to look at.
        ASSERT_GT(Emitter(cloud).particleCount, 0u);
        for (uint32_t i = 0; i < Emitter(cloud).particleCount; ++i) {
            // A z within 5 to 7 can only come from the segment, as the emitter itself sits at z 0.
            EXPECT_GE(Emitter(cloud).particles.Get(i).position.z, 5.0f);
            EXPECT_LE(Emitter(cloud).particles.Get(i).position.z, 7.0f);
        }
        // Asked again only when an emitter is given its frame again.
        GrCloudAdvance(cloud, nullptr, 0.1f, {0, 0, 0}, 0, 0, nullptr, &GiveOneBone, &calls);
        // No transform was set between the two advances, so the count stays at 1 and the second
        // step must manage with the segments it already has.
        EXPECT_EQ(calls.calls, 1u);
    }
}

TEST_F(GrCloudAdvanceTest, TranslatingAnEmitterMovesItsParticlesInTheirOwnSpace) {
    GrCloudEmitterData d = GrTestEmitter();
    d.spawnProbability = 0;
    GrCloud* world = Cloud(d);
    GrTestPlace(world, 0, {1, 1, 1}, 10, 5);
    // No advance runs in this test, so the move has to reach the stored positions within the call
    // itself.
    GrCloudTranslateEmitter(world, 0, {2, 0, 0});
    EXPECT_FLOAT_EQ(Emitter(world).particles.Get(0).position.x, 3);
    d.flags = GR_CLOUD_PARTICLE_LOCAL_SPACE;
    GrCloud* local = Cloud(d);
    Matrix43 scaled = GrTestTranslation(0, 0, 0);
    // Doubling x makes a local unit two world units long, so a world offset of 2 has to become a
    // local offset of 1.
    scaled.m[0][0] = 2;
    GrCloudSetEmitterTransform(local, 0, scaled, GR_TEST_ACTIVE);
    GrTestPlace(local, 0, {1, 1, 1}, 10, 5);
    GrCloudTranslateEmitter(local, 0, {2, 0, 0});
    EXPECT_FLOAT_EQ(Emitter(local).particles.Get(0).position.x, 2);  // 1 + 2 / 2
}

TEST_F(GrCloudAdvanceTest, TheDeviceFreesReleasedCloudsBeforeItsDrawsAndTicksTheTurbulenceClock) {
    // Made without Cloud(), because the test releases it itself and TearDown must not do so again.
    GrCloud* cloud = GrTestCloud();
    // Taken after creation, so the count includes this cloud's block and has to drop by exactly
    // one once the hook has run.
    const uint32_t live = GrCloudLiveBlockCount();
    cloud->Release();
    EXPECT_EQ(GrCloudLiveBlockCount(), live);  // a job might still read it
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    // An assertion and not an expectation, since the next line calls through one of these pointers
    // and a null would crash the run.
    ASSERT_TRUE(hooks.cloudPreDraw && hooks.cloudFrameTiming && hooks.cloudStartup && hooks.cloudStop);
    hooks.cloudPreDraw();
    EXPECT_EQ(GrCloudLiveBlockCount(), live - 1);
}

TEST_F(GrCloudAdvanceTest, TheJobPathReportsThePreviousStepAndDrawsWhatTheJobLeft) {
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    // The job manager has to run before the cloud jobs start on it; the end of the test stops them
    // in the reverse order.
    JmStartup(&setup);
    GrCloudJobsStart();
    ASSERT_TRUE(GrCloudJobsAvailable());
    GrCloudSetAdvanceOnCallerThread(false);
    GrCloud* cloud = Cloud(GrTestEmitter());
    Emitter(cloud).advance->spawnTimer = 0;
    EXPECT_FALSE(GrTestAdvance(cloud, 0.35f));  // the job spawns; the answer is the step before
    // The job may still be writing the cloud, so its data is read only after the join.
    GrCloudJoinJobs();
    EXPECT_EQ(GrCloudGetData(cloud)->particleTotal, 3u);
    // True now, because the answer describes the first step and its three particles.
    EXPECT_TRUE(GrTestAdvance(cloud, 0.1f));
    GrCloudJoinJobs();
    // The second step takes the timer from 0.05 to 0.15 and spawns a fourth particle. Four
    // particles with 4 vertices and 2 triangles each give the 16 and 8 checked next.
    EXPECT_EQ(DrawFrame(GrCloudAsDynaset(cloud)), 1u);
    EXPECT_TRUE(DrewCounts(16, 8));
    // Released here so that stopping the jobs can bring the live count to zero while the job
    // manager still runs. Clearing the list keeps TearDown from releasing them again.
    for (GrCloud* c : m_clouds)
        c->Release();
    m_clouds.clear();
    GrCloudJobsStop();
    EXPECT_EQ(GrCloudLiveBlockCount(), 0u);
    JmShutdown();
}

}  // namespace
