// The camera state: the blend rate and the snap, zoom, up vectors and angle
// blending, the fan of eye probes and its vote, and the eye probe on the
// collision scene of a real map.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Vara/WorldView/Camera/WvCameraCollision.h"
#include "Vara/WorldView/Camera/WvCameraState.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CCameraWorld;

bool Same(const Coord3f& a, const Coord3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class WvCameraStateTest : public testing::Test {
protected:
    CCameraWorld m_world;
    CWvCameraState m_camera;

    // Looking along +x at the pivot 100 up; the wanted eye 300 behind.
    void Frame() {
        m_camera.m_zoomMin = 10;
        m_camera.m_zoomMax = 600;
        m_camera.m_pivot = m_camera.m_lookAtTarget = {0, 0, -100};
    }
};

TEST_F(WvCameraStateTest, TheEaseRateReturnsToOneAndAHalfGraduallyAnyOtherRateAppliesAtOnce) {
    Frame();
    m_camera.Update(0.1f, 5.0f, CAMERA_FOV_DEFAULT);
    EXPECT_EQ(m_camera.m_blendRate, 5.0f);
    m_camera.Update(0.1f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    EXPECT_NEAR(m_camera.m_blendRate, 5.0f + (1.5f - 5.0f) * 0.1f, 1e-5f);
    for (int i = 0; i < 120; ++i)
        m_camera.Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    EXPECT_NEAR(m_camera.m_blendRate, 1.5f, 0.5f);
    m_camera.m_flags |= CAMERA_STATE_RATE_OVERRIDE;
    m_camera.m_rateOverride = 0.25f;
    m_camera.Update(0.1f, 5.0f, CAMERA_FOV_DEFAULT);
    EXPECT_EQ(m_camera.m_blendRate, 0.25f);
}

TEST_F(WvCameraStateTest, WithSnapDistanceZeroTheSmoothedPointsFollowTheTargetsExactly) {
    Frame();
    m_camera.m_snapDistance = 0;
    m_camera.m_zoomTarget = 300;
    m_camera.m_flags &= ~CAMERA_STATE_COLLISION;
    for (int i = 0; i < 3; ++i) {
        m_camera.m_lookAtTarget = m_camera.m_pivot = {10.0f * i, 0, -100};
        m_camera.Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
        EXPECT_TRUE(Same(m_camera.m_smoothLookAt, m_camera.m_lookAtTarget));
        EXPECT_TRUE(Same(m_camera.m_smoothLogicEye, m_camera.m_logicEyeTarget));
    }
    // The default 150: a small step is smoothed, a long jump snaps.
    m_camera.m_snapDistance = 150;
    m_camera.m_lookAtTarget = {40, 0, -100};
    m_camera.Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    EXPECT_LT(m_camera.m_smoothLookAt.x, 40.0f);
    m_camera.m_lookAtTarget = {400, 0, -100};
    m_camera.Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    EXPECT_EQ(m_camera.m_smoothLookAt.x, 400.0f);
}

TEST_F(WvCameraStateTest, WheelZoomMovesBothDistancesAtOnceATargetChangeIsFollowedAtTheRate) {
    Frame();
    m_camera.SetZoomTarget(300);
    m_camera.Zoom(-100);
    EXPECT_EQ(m_camera.m_zoomTarget, 200);
    EXPECT_EQ(m_camera.m_logicDistance, 200);
    EXPECT_EQ(m_camera.m_renderDistance, 200);
    m_camera.Zoom(1000);
    EXPECT_EQ(m_camera.m_zoomTarget, 600);
    m_camera.m_flags &= ~CAMERA_STATE_COLLISION;
    m_camera.m_zoomTarget = 400;
    m_camera.Update(0.1f, 2.0f, CAMERA_FOV_DEFAULT);
    EXPECT_NEAR(m_camera.m_logicDistance, 600 + (400 - 600) * 0.2f, 1e-3f);
    // First person holds the zoom at 5.
    CameraSettings()->SetFirstPerson(true);
    m_camera.Update(0.1f, 2.0f, CAMERA_FOV_DEFAULT);
    EXPECT_EQ(m_camera.m_logicDistance, 5);
}

TEST_F(WvCameraStateTest, UpVectorsAnglesAndPlacement) {
    Coord3f up = {1, 2, 3};
    EXPECT_FALSE(CameraUpVector({0, 0, -100}, {0, 0, 0}, 0, &up));  // straight down
    EXPECT_EQ(up.x, 1);
    ASSERT_TRUE(CameraUpVector({-100, 0, 0}, {0, 0, 0}, 0, &up));
    EXPECT_NEAR(up.z, -1, 1e-6f);
    ASSERT_TRUE(CameraUpVector({-100, 0, 0}, {0, 0, 0}, 1.5707964f, &up));
    EXPECT_NEAR(std::fabs(up.y), 1, 1e-5f);

    EXPECT_NEAR(CameraBlendAngle(3.0f, -3.0f, 0.5f), 3.14159f, 1e-3f);  // the short way round
    EXPECT_NEAR(CameraBlendAngle(0.2f, 0.4f, 0.5f), 0.3f, 1e-6f);
    EXPECT_NEAR(CameraBlendAngle(7 * 3.14159265f + 0.1f, 0.1f, 1.0f), 0.1f, 1e-4f);

    m_camera.Place({-100, 0, -100}, {0, 0, 0}, 0.5f);
    EXPECT_NEAR(m_camera.m_pitch, -0.7853982f, 1e-5f);  // eye above: negative pitch
    EXPECT_NEAR(m_camera.m_yaw, 0, 1e-6f);
    EXPECT_NEAR(m_camera.m_zoomTarget, 141.42136f, 1e-3f);
    EXPECT_EQ(m_camera.m_fov, 0.5f);
}

TEST_F(WvCameraStateTest, TheTrailKeepsANodeEvery250UnitsWhileRecording) {
    Frame();
    m_camera.m_flags &= ~CAMERA_STATE_COLLISION;
    m_camera.m_zoomTarget = 100;
    m_camera.m_snapDistance = 0;
    m_camera.Update(0.1f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    m_camera.StartTrail();
    ASSERT_EQ(m_camera.m_trail.Count(), 2u);
    for (int step = 1; step <= 10; ++step) {
        m_camera.m_lookAtTarget = {100.0f * step, 0, -100};
        m_camera.Update(0.1f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    }
    EXPECT_EQ(m_camera.m_trail.Count(), 2u + 3u);  // at 300, 600 and 900
    m_camera.StopTrail();
    m_camera.m_lookAtTarget = {5000, 0, -100};
    m_camera.Update(0.1f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    EXPECT_EQ(m_camera.m_trail.Count(), 5u);
}

// The fan with the collision option 3 (nine votes of fifteen): the fake
// blocks the sweeps of the listed probes; rays hit nothing.
struct FanCase {
    std::set<unsigned> blocked;
    bool comesIn;
    unsigned sweeps;
};

TEST_F(WvCameraStateTest, NineOfFifteenProbesMustBeBlockedBeforeTheEyeComesIn) {
    m_world.host.options[CAMERA_OPTION_COLLISION] = 3;
    const FanCase cases[] = {
        {{6}, false, 8},  // one vote: stops once nine can no longer be reached
        {{}, false, 1},                                 // probe 6 clear: nothing else is cast
        {{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}, false, 1},  // only probe 6 starts the vote
        {{6, 0, 1, 2, 3, 4, 5, 7}, false, 15},          // eight
        {{6, 0, 1, 2, 3, 4, 5, 7, 8}, true, 9},          // nine: stops once decided
        {{6, 10, 11, 12, 13, 14, 0, 1, 2}, true, 15},
    };
    for (const FanCase& c : cases) {
        Frame();
        m_world.collision.sphereCasts = 0;
        m_world.collision.blocks = [&](const Coord3f& from, const Coord3f&, bool ray) {
            if (ray)
                return false;
            for (unsigned i = 0; i < CAMERA_PROBES; ++i)
                if (Same(m_camera.m_probes[i].start, from))
                    return c.blocked.count(i) != 0;
            return false;
        };
        const Coord3f wanted = {-300, 0, -100};
        const Coord3f eye = m_camera.ProbeEye(wanted, 1000, true, false);
        EXPECT_EQ(m_world.collision.sphereCasts, c.sweeps) << c.blocked.size();
        if (c.comesIn) {
            EXPECT_EQ(m_camera.m_blockedCount, 9u);
            EXPECT_GT(eye.x, -200.0f) << c.blocked.size();
        } else
            EXPECT_TRUE(Same(eye, wanted)) << c.blocked.size();
    }
}

TEST_F(WvCameraStateTest, ProbesStartedBehindAWallCountByRayWithoutASweep) {
    m_world.host.options[CAMERA_OPTION_COLLISION] = 3;
    Frame();
    m_world.collision.blocks = [](const Coord3f&, const Coord3f&, bool) { return true; };
    m_world.collision.sphereCasts = m_world.collision.rays = 0;
    const Coord3f eye = m_camera.ProbeEye({-300, 0, -100}, 1000, true, false);
    EXPECT_EQ(m_world.collision.sphereCasts, 1u);
    EXPECT_EQ(m_world.collision.rays, 8u);
    EXPECT_EQ(m_camera.m_blockedCount, 9u);
    EXPECT_GT(eye.x, -200.0f);
}

TEST_F(WvCameraStateTest, TheEyeProbeSphereFollowsTheNearPlaneAndLivesAcrossFrames) {
    Frame();
    m_camera.ProbeEye({-300, 0, -100}, 1000, false, false);
    m_camera.ProbeEye({-300, 0, -100}, 1000, false, false);
    EXPECT_EQ(m_world.collision.spheresCreated, 1u);
    const float radius = m_camera.GetEyeProbeRadius();
    EXPECT_GT(radius, 1.0f);
    EXPECT_LE(radius, 22.0f);
    // The triangle's circumscribed sphere: a right angle at the origin puts
    // the centre in the middle of the hypotenuse.
    Coord3f centre;
    float r;
    CameraCircumsphere({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, &centre, &r);
    EXPECT_NEAR(centre.x, 1, 1e-6f);
    EXPECT_NEAR(centre.y, 1, 1e-6f);
    EXPECT_NEAR(r, std::sqrt(2.0f), 1e-6f);
    // A collapsed triangle (a field of view of nothing) gives the sphere over
    // its longest side, and the probe goes on.
    CameraCircumsphere({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, &centre, &r);
    EXPECT_NEAR(centre.z, 0.5f, 1e-6f);
    EXPECT_NEAR(r, 0.5f, 1e-6f);
    m_camera.m_fov = 0;
    m_camera.ProbeEye({-300, 0, -100}, 1000, false, false);
    EXPECT_GT(m_camera.GetEyeProbeRadius(), 0.0f);
    m_camera.ReleaseShapes();
    EXPECT_EQ(m_world.collision.spheresLive, 0u);
}

// The eye probe against the hill terrain of the collision tests' map.
class WvCameraSceneTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        CollideSystemInit();
        m_map = new cotest::CollideMap(cotest::WriteCollideMap(&m_fixture.chunk));
        m_collision = new CWvCameraCollision(m_map->scene);
        m_world = new CCameraWorld;
        m_world->host.collision = m_collision;
    }
    void TearDown() override {
        delete m_world;
        delete m_collision;
        delete m_map;
        CollideSystemQuit();
        TestDataHome::TearDown();
    }
    float Ground(float x, float y) {
        CollideHit hit;
        EXPECT_TRUE(CollideCastRayFirst(m_map->scene, CollideToPhysics({x, y, -5000}), CollideToPhysics({x, y, 5000}),
                                        0, &hit));
        return hit.position.z;
    }
    cotest::CollideChunkFixture m_fixture;
    cotest::CollideMap* m_map = nullptr;
    CWvCameraCollision* m_collision = nullptr;
    CCameraWorld* m_world = nullptr;
};

TEST_F(WvCameraSceneTest, AnEyeWantedUnderTheTerrainStopsAboveIt) {
    const float x = -3000, y = 3000;
    const float ground = Ground(x, y);
    CWvCameraState camera;
    camera.m_zoomMin = 10;
    camera.m_zoomMax = 1000;
    camera.m_pivot = camera.m_lookAtTarget = {x, y, ground - 100};
    const Coord3f wanted = {x - 300, y, ground + 400};
    const Coord3f eye = camera.ProbeEye(wanted, 1000, false, false);
    const float below = Ground(eye.x, eye.y);
    EXPECT_LT(eye.z, below);  // above the ground (z down)
    EXPECT_GT(eye.x, wanted.x);
    // With the fan the same wall blocks every probe under any vote.
    m_world->host.options[CAMERA_OPTION_COLLISION] = 10;
    camera.m_lookAtTarget = {x, y, ground - 100};
    const Coord3f fanned = camera.ProbeEye(wanted, 1000, true, false);
    EXPECT_GE(camera.m_blockedCount, 10u);
    EXPECT_LT(fanned.z, Ground(fanned.x, fanned.y));
}

}  // namespace
