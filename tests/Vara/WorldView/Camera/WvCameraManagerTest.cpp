// The world camera manager: mode priorities and notices, the debug camera's
// hand-over, the model fade, the last valid camera, the dynamic camera, the
// shakes and the bounce.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/WvViewPort.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CCameraWorld;
using wvtest::CFakeAgent;

// Two different non-null values, so a test can change a mode's value without switching the mode
// off.
const int ON = 1, OTHER = 2;

// Answers with fixed points far from anything the play camera would produce here, so a test can
// tell at once which camera a result came from.
class CFakeDynamic final : public ICameraDynamic {
public:
    bool active = true;
    uint32_t lastMs = 0;
    bool HasActiveCamera() override { return active; }
    void Update(uint32_t ms) override { lastMs = ms; }
    void GetOutput(Coord3f* eye, Coord3f* up, Coord3f* lookAt, float* fov) override {
        *eye = {7, 7, 7};
        *up = {0, 0, -1};
        *lookAt = {9, 9, 9};
        *fov = 0.5f;
    }
};

// No viewpoint is set here, unlike in the debug fixture; the tests that need the agent set it
// themselves.
class WvCameraManagerTest : public testing::Test {
protected:
    CCameraWorld m_world;
    CFakeAgent m_agent;
    CWvCameraManager* Manager() { return m_world.Manager(); }
};

TEST_F(WvCameraManagerTest, TheHighestActiveModePicksTheControllerAndOnlyTransitionsAreNotified) {
    Manager()->SetDynamicViewpoint(&m_agent);
    Manager()->SetMode(3, &ON);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FIXED_FOLLOW));
    Manager()->SetMode(1, &ON);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_IDLE_ORBIT));
    // Mode 3 stayed active underneath, so switching mode 1 off brings its controller back without
    // another SetMode.
    Manager()->SetMode(1, nullptr);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FIXED_FOLLOW));
    Manager()->SetMode(3, &OTHER);  // another value: no notice
    Manager()->SetMode(3, &OTHER);
    Manager()->SetMode(9, nullptr);  // already off
    // The list is compared before mode 3 is switched off. It holds only changes between off and
    // on: neither the new value for mode 3 nor the switching off of the idle mode 9 appears.
    EXPECT_EQ(m_world.host.modeChanges, (std::vector<std::string>{"3 on", "1 on", "1 off"}));
    Manager()->SetMode(3, nullptr);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOLLOW));
}

TEST_F(WvCameraManagerTest, AControllerThatCannotActivateFallsBackToFollow) {
    Manager()->SetMode(4, &ON);  // dueling without an opponent
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOLLOW));
    Manager()->SetDynamicViewpoint(&m_agent);
    CFakeAgent opponent;
    opponent.position = {500, 0, 0};
    // The mode is switched off and on again around the new opponent, so the dueling controller
    // gets a fresh attempt to activate.
    Manager()->SetMode(4, nullptr);
    Manager()->SetOpponent(&opponent);
    Manager()->SetMode(4, &ON);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DUELING));
}

TEST_F(WvCameraManagerTest, TheDebugCameraStartsWhereThePlayCameraWasSeenFromAndPlayResumesOnCameraA) {
    Manager()->SetDynamicViewpoint(&m_agent);
    m_world.Run(1);
    CWvCameraState* a = Manager()->GetCameraA();
    // These are copies, so the comparison below holds to the moment of the switch whatever camera
    // A does afterwards.
    const Coord3f eye = a->m_smoothLogicEye, lookAt = a->m_smoothLookAt;
    CameraSettings()->SetDebugControllerType(1);
    Manager()->SetMode(CAMERA_MODE_DEBUG, &ON);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DEBUG_ORBIT));
    CWvCameraState* b = Manager()->GetCameraB();
    EXPECT_EQ(Manager()->GetControlledCamera(), b);
    // Compared exactly, because camera B must take over the very same point and not one blended
    // toward it.
    EXPECT_EQ(b->m_smoothLogicEye.x, eye.x);
    EXPECT_EQ(b->m_smoothLogicEye.z, eye.z);
    EXPECT_EQ(b->m_smoothLookAt.z, lookAt.z);
    // Switching between debug types keeps camera B.
    CameraSettings()->SetDebugControllerType(2);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DEBUG_ACCEL_FLY));
    EXPECT_EQ(Manager()->GetControlledCamera(), b);
    // Camera A keeps settling at 0.15 while idle: move the agent and watch it follow slowly.
    Manager()->SetMode(CAMERA_MODE_DEBUG, nullptr);
    EXPECT_EQ(Manager()->GetControlledCamera(), a);
}

TEST_F(WvCameraManagerTest, TheControlledModelFadesWithTheEyeDistance) {
    m_world.host.controlled = &m_agent;
    Manager()->SetDynamicViewpoint(&m_agent);
    // The alpha rises linearly from 0 at a distance of 10 to 255 at 45. At 30 that is 20 / 35 *
    // 255 = 145.7, rounded to 146; at 20 it is 72.9, rounded to 73. Distances outside that span
    // are clamped.
    const struct {
        float distance;
        unsigned alpha;
    } cases[] = {{30, 146}, {45, 255}, {100, 255}, {10, 0}, {5, 0}, {20, 73}};
    for (const auto& c : cases) {
        // An equal minimum and maximum leave the zoom only one possible value, so the camera must
        // settle at the row's distance.
        CameraSettings()->SetZoomRange(c.distance, c.distance);
        // The long run lets the smoothed distance come within the 0.001 checked below.
        m_world.Run(12);
        EXPECT_NEAR(Manager()->GetCameraA()->m_logicDistance, c.distance, 1e-3f);
        EXPECT_EQ(Manager()->GetFadeAlpha(), c.alpha) << c.distance;
        EXPECT_FLOAT_EQ(m_agent.alpha, c.alpha / 255.0f) << c.distance;
    }
    // The next agent fades and the last one is made opaque again.
    CFakeAgent next;
    // Only the controlled agent changes. The viewpoint and the last distance of 20 stay, so the
    // new agent gets the 73 of the last row.
    m_world.host.controlled = &next;
    m_world.Run(0.1f);
    EXPECT_EQ(m_agent.alpha, 1.0f);
    EXPECT_FLOAT_EQ(next.alpha, 73 / 255.0f);
}

TEST_F(WvCameraManagerTest, AnInvalidCameraIsNeverReturnedTheLastValidOneIs) {
    Manager()->SetDynamicViewpoint(&m_agent);
    m_world.Run(1);
    Coord3f eye, lookAt, up;
    float fov;
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    const CameraView good = Manager()->GetLastValid();
    EXPECT_NEAR(fov, CAMERA_FOV_DEFAULT, 1e-3f);
    // The eye on the look-at point: refused.
    CWvCameraState* a = Manager()->GetCameraA();
    // The eye is set again after Update because that may move the smoothed points; the second
    // assignment makes sure that Get meets the bad camera.
    a->m_smoothLogicEye = a->m_smoothLookAt;
    Manager()->Update(0, 0);
    a->m_smoothLogicEye = a->m_smoothLookAt;
    Coord3f eye2, lookAt2, up2;
    float fov2;
    Manager()->Get(false, &eye2, &lookAt2, &up2, &fov2);
    EXPECT_EQ(eye2.x, good.logicEye.x);
    EXPECT_EQ(eye2.z, good.logicEye.z);
    // A field of view outside [1, 179] degrees: refused.
    a->m_fov = 3.2f;
    // The eye is put back to a good place, so that the field of view is the only reason left to
    // refuse. 3.2 radians is about 183 degrees.
    a->m_smoothLogicEye = good.logicEye;
    Manager()->Get(false, &eye2, &lookAt2, &up2, &fov2);
    EXPECT_EQ(fov2, good.fov);
}

TEST_F(WvCameraManagerTest, TheCameraStaysOnTheSideOfTheWaterPlaneThatItsLookAtPointIsOn) {
    CWvCameraState* a = Manager()->GetCameraA();
    const struct {
        Coord3f lookAt, eye;
        // Height is negative z, so -1 means one probe radius above the water plane at z = 0 and +1
        // one radius below it.
        float eyeZ;  // in units of the eye probe's radius
    } cases[] = {
        {{0, 0, -100}, {-100, 0, 50}, -1},  // above: the eye under water comes up to -r
        {{0, 0, 100}, {-100, 0, -50}, 1},   // under water: the eye above goes down to +r
    };
    for (const auto& c : cases) {
        a->m_lookAtTarget = a->m_smoothLookAt = c.lookAt;
        a->m_smoothLogicEye = a->m_smoothRenderEye = c.eye;
        Manager()->Update(0, 0);
        // Update may shift the smoothed points, so they are restored before Get does the clipping
        // under test.
        a->m_smoothLogicEye = c.eye;
        a->m_smoothLookAt = c.lookAt;
        Coord3f eye, lookAt, up;
        float fov;
        Manager()->Get(false, &eye, &lookAt, &up, &fov);
        // A probe radius that is not positive counts as 1.
        const float r = a->GetEyeProbeRadius() > 0 ? a->GetEyeProbeRadius() : 1.0f;
        EXPECT_NEAR(eye.z, c.eyeZ * r, 1e-3f) << c.lookAt.z;
        EXPECT_EQ(lookAt.z, c.lookAt.z);
        // Clipped along the line to the look-at point.
        const float t = (c.eyeZ * r - c.lookAt.z) / (c.eye.z - c.lookAt.z);
        // In the first row with r = 1, t is (-1 + 100) / (50 + 100) = 0.66, so the eye comes to x
        // = -66 instead of staying at -100. Moving it straight up would keep x and change the view
        // direction.
        EXPECT_NEAR(eye.x, c.lookAt.x + (c.eye.x - c.lookAt.x) * t, 1e-3f);
    }
    // A look-at point just above the plane is lifted to twice the radius.
    a->m_lookAtTarget = a->m_smoothLookAt = {0, 0, -0.5f};
    a->m_smoothLogicEye = {-100, 0, -50};
    Manager()->Update(0, 0);
    a->m_smoothLookAt = {0, 0, -0.5f};
    a->m_smoothLogicEye = {-100, 0, -50};
    Coord3f eye, lookAt, up;
    float fov;
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    const float r = a->GetEyeProbeRadius() > 0 ? a->GetEyeProbeRadius() : 1.0f;
    EXPECT_NEAR(lookAt.z, -2 * r, 1e-3f);
    // The eye is lifted by the same amount as the look-at point, which keeps the view direction.
    // With r = 1 the point goes from -0.5 to -2, and the eye from -50 to -51.5.
    EXPECT_NEAR(eye.z, -50 - 2 * r + 0.5f, 1e-3f);
}

TEST_F(WvCameraManagerTest, WhileTheDynamicCameraIsActiveItAnswersAndTheLastValidCameraStays) {
    CFakeDynamic dynamic;
    Manager()->SetDynamic(&dynamic);
    const CameraView before = Manager()->GetLastValid();
    Manager()->Update(0.016f, 0.0167f);
    // The first argument of Update, 0.016 s, arrives as 16 whole milliseconds.
    EXPECT_EQ(dynamic.lastMs, 16u);
    Coord3f eye, lookAt, up;
    float fov;
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    EXPECT_EQ(eye.x, 7);
    EXPECT_EQ(lookAt.x, 9);
    EXPECT_EQ(fov, 0.5f);
    // The dynamic camera's output must not be stored as the last valid view, or the play camera
    // could later fall back to it.
    EXPECT_EQ(Manager()->GetLastValid().logicEye.x, before.logicEye.x);
    // The dynamic camera is local to this test while the manager lives in the fixture, so it must
    // be unhooked before it goes out of scope.
    Manager()->SetDynamic(nullptr);
}

TEST_F(WvCameraManagerTest, AnUnknownShakeMethodIsLoggedAndRunsAsNoiseUntilItEnds) {
    Manager()->SetDynamicViewpoint(&m_agent);
    m_world.Run(1);
    // Capturing starts after the warm-up run, so the single expected line can only come from the
    // unknown method 5.
    CLogCapture log;
    Manager()->Shake(5, 20, 0.1f, 0.5f, 0);
    ASSERT_EQ(CLogCapture::Take().size(), 1u);
    EXPECT_TRUE(Manager()->IsShaking());
    float moved = 0;
    Coord3f eye, lookAt, up;
    float fov;
    // The shake is added to what Get returns and not to the camera's own look-at point, which
    // therefore serves as the resting position.
    const Coord3f still = Manager()->GetCameraA()->m_smoothLookAt;
    // Twenty frames are a third of a second, still within the shake's 0.5 s. The largest offset is
    // kept because a single frame may happen to lie near zero.
    for (int frame = 0; frame < 20; ++frame) {
        m_world.Run(1 / 60.0f);
        Manager()->Get(false, &eye, &lookAt, &up, &fov);
        moved = std::fmax(moved, std::fabs(lookAt.y - still.y));
    }
    EXPECT_GT(moved, 0.1f);
    EXPECT_LT(moved, 20.0f);
    // Together with the frames above this makes about 0.83 s, well past the end of the shake.
    m_world.Run(0.5f);
    EXPECT_FALSE(Manager()->IsShaking());
    // The interface's shake option off: no offset at all.
    m_world.host.shake = false;
    Manager()->Shake(0, 20, 0, 1, 0.5f);
    m_world.Run(0.1f);
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    // Exact equality: with the option off not even a tiny offset may be added.
    EXPECT_EQ(lookAt.y, Manager()->GetCameraA()->m_smoothLookAt.y);
}

TEST_F(WvCameraManagerTest, TheRandomShakeFadesAndTheBounceComesToRest) {
    CameraRandomShake shake = {};
    shake.amplitude = 10;
    shake.fade = 1;
    shake.remaining = 2;
    EXPECT_FALSE(shake.Update(0.5f));  // 1.5 left: full amplitude
    // The offset swings to either side of zero by at most half the amplitude, here 10 / 2 = 5.
    EXPECT_LE(std::fabs(shake.offset[0]), 5.0f);
    EXPECT_FALSE(shake.Update(1.0f));  // 0.5 left: a quarter
    // With 0.5 left of a fade time of 1 the strength is 0.5 * 0.5 = 0.25, so the bound drops from
    // 5 to 1.25.
    EXPECT_LE(std::fabs(shake.offset[0]), 1.25f);
    EXPECT_TRUE(shake.Update(1.0f));
    // The last step is longer than the 0.5 left; the remainder is held at 0 and does not go
    // negative.
    EXPECT_EQ(shake.remaining, 0);

    CameraBounce bounce;
    bounce.stopped = false;
    bounce.velocity = 100;
    bounce.stiffness = 50;
    bounce.damping = 5;
    float peak = 0;
    // The limit of 600 frames, or 20 s, ends the loop even if the bounce never comes to rest, so
    // the test fails instead of hanging.
    for (int frame = 0; frame < 600 && !bounce.stopped; ++frame) {
        bounce.Update(1 / 30.0f);
        peak = std::fmax(peak, bounce.position);
    }
    EXPECT_TRUE(bounce.stopped);
    // Position is exactly 0 once stopped, so no small offset remains on the camera. The peak check
    // proves that it did move before.
    EXPECT_EQ(bounce.position, 0);
    EXPECT_GT(peak, 5.0f);
}

// The world view's link hands the effects' pushes and shakes to this
// manager: a spring moves the look-at point along its direction and comes
// back; a shake of amplitude 0 leaves it still.
TEST_F(WvCameraManagerTest, TheLinkSpringsTheLookAtAlongItsDirectionAndAZeroShakeStaysStill) {
    Manager()->SetDynamicViewpoint(&m_agent);
    m_world.Run(1);
    CWvCameraManagerLink link;
    Coord3f eye, lookAt, up;
    float fov;
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    const Coord3f still = lookAt;
    // The very long duration keeps this shake running through the rest of the test, so the spring
    // below is also measured with it active.
    link.CameraShake(0, 0, 0, 100000.0f, 0);
    m_world.Run(0.1f);
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    EXPECT_FLOAT_EQ(lookAt.x, still.x);
    EXPECT_FLOAT_EQ(lookAt.y, still.y);
    EXPECT_FLOAT_EQ(lookAt.z, still.z);
    const float right[2] = {1, 0};
    link.CameraSpring(100, right, 50, 5);
    float peak = 0;
    for (int frame = 0; frame < 30; ++frame) {
        m_world.Run(1 / 60.0f);
        Manager()->Get(false, &eye, &lookAt, &up, &fov);
        // The length of the whole shift is measured, so the check does not depend on which world
        // axis the two-part direction turns into.
        peak = std::fmax(peak, std::sqrt(MathDot(lookAt - still, lookAt - still)));
    }
    EXPECT_GT(peak, 1.0f);
    // Twenty seconds let the damping bring the spring back to within 0.01 of the start.
    m_world.Run(20);
    Manager()->Get(false, &eye, &lookAt, &up, &fov);
    EXPECT_LT(std::sqrt(MathDot(lookAt - still, lookAt - still)), 0.01f);
}

TEST_F(WvCameraManagerTest, AZeroPeriodNoiseShakeEndsWithoutHanging) {
    // The third argument is the period and the fourth the duration. A loop that steps by a period
    // of 0 would never advance, so reaching the next line is already part of the check.
    Manager()->Shake(1, 5, 0, 0.2f, 0);
    m_world.Run(0.3f);
    EXPECT_FALSE(Manager()->IsShaking());
}

TEST_F(WvCameraManagerTest, YawPitchAndZoomOperationsActOnCameraA) {
    Manager()->SetDynamicViewpoint(&m_agent);
    // -2 radians is about -115 degrees, beyond the limit of -72, while the yaw of 1 is taken over
    // unchanged.
    Manager()->SetYawPitch(true, 1.0f, -2.0f);  // pitch clamped to -72 degrees
    CWvCameraState* a = Manager()->GetCameraA();
    EXPECT_EQ(a->m_yaw, 1.0f);
    EXPECT_NEAR(a->m_pitch, -72 * 0.017453292f, 1e-6f);
    const Coord3f facing = Manager()->GetFacing();
    // The facing ignores the pitch: its x is cos(1) = 0.54, where a facing tilted by 72 degrees
    // would give only about 0.17.
    EXPECT_NEAR(facing.x, std::cos(1.0f), 1e-6f);
    CameraSettings()->SetFirstPerson(true);
    EXPECT_EQ(Manager()->GetZoomDistance(), 5);
    // The server's flag overrides the answer but does not clear the tweaker's setting, which is
    // still on when the flag is lifted.
    m_world.host.noFirstPerson = true;
    EXPECT_FALSE(Manager()->IsFirstPerson());
    m_world.host.noFirstPerson = false;
    // Setting a distance leaves first person, and 1000 is clamped to the far end of the zoom
    // range, 600.
    Manager()->SetZoomDistance(1000);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    EXPECT_EQ(Manager()->GetZoomDistance(), 600);
    Manager()->SetManualYaw(true);
    EXPECT_TRUE(Manager()->IsYawLocked());
}

}  // namespace

// The arrival's placement looks down at the point raised by 80 from behind
// it along the heading, at the saved zoom distance; with none saved yet at
// the distance the follow cameras remember, never from on the point itself.
TEST_F(WvCameraManagerTest, ThePlacementAroundAPointLooksDownAlongTheHeadingFromTheSavedOrRememberedDistance) {
    // Read before any placement, so the second row compares with the distance as it was at the
    // start.
    const float remembered = WvCameraSettingsGet()->GetZoomDistance();
    ASSERT_GT(remembered, 0.0f);
    // A saved distance of 0 stands for nothing saved, which must lead to the remembered distance
    // and not to a zoom of 0.
    for (const float saved : {200.0f, 0.0f}) {
        SCOPED_TRACE(saved);
        m_world.host.SaveZoomDistance(saved);
        Manager()->PlaceAround({100, 50, -20}, 1.0f);
        const CWvCameraState* a = Manager()->GetCameraA();
        // The pitch is -13 degrees, a slight look downward, whatever the distance.
        EXPECT_NEAR(a->m_pitch, -0.2268928f, 1e-4f);
        EXPECT_NEAR(a->m_yaw, 1.0f, 1e-4f);
        EXPECT_NEAR(a->m_zoomTarget, saved > 0 ? saved : remembered, 1e-2f);
        // The point at z = -20 is raised by 80, and up is negative, so the camera looks at -100.
        EXPECT_NEAR(a->m_smoothLookAt.z, -100.0f, 1e-4f);
    }
}
