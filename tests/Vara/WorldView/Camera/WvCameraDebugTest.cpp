// The debug keys and the debug and spectator cameras: the gate on the debug
// modes, the controller type keys, the accelerating camera's speed ramp,
// the speed multiplier, the ground clamp of the free camera, the camera
// text and the debug lines.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Vara/WorldView/Camera/WvCameraDebug.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CCameraWorld;
using wvtest::CFakeAgent;

// SetMode takes its value by pointer: a non-null address switches a mode on and nullptr switches
// it off. The tests here pass the address of this constant to switch one on.
const int DEBUG_ON = 1;
constexpr uint32_t KEY_W = 87, KEY_F = 70, KEY_ALT = 0;

// Each test starts with the agent as viewpoint and half a second of frames already run, so the
// play camera is in use before a debug or spectator mode takes over.
class WvCameraDebugTest : public testing::Test {
protected:
    void SetUp() override {
        // The key flags and the speed multiplier are reached through free functions, not through
        // the manager, so a new world alone is not relied on to clear them. Without the reset a
        // key held in one test could carry into the next.
        CameraDebugResetKeys();
        Manager()->SetDynamicViewpoint(&m_agent);
        m_world.Run(0.5f);
    }
    void TearDown() override { CameraDebugResetKeys(); }
    CWvCameraManager* Manager() { return m_world.Manager(); }
    // The flag starts false, so a key that KeyDown leaves alone reads as not handled.
    bool Key(uint32_t code) {
        bool handled = false;
        Manager()->KeyDown(code, &handled);
        return handled;
    }
    // The type is stored before the mode goes on, so the first controller the mode picks is
    // already the wanted one.
    void DebugType(int type) {
        CameraSettings()->SetDebugControllerType(type);
        Manager()->SetMode(CAMERA_MODE_DEBUG, &DEBUG_ON);
    }
    CCameraWorld m_world;
    CFakeAgent m_agent;
};

TEST_F(WvCameraDebugTest, DebugKeysDoNothingOutsideTheDebugAndSpectatorModes) {
    EXPECT_FALSE(Key(KEY_W));
    EXPECT_FALSE(Key(75));
    EXPECT_EQ(CameraDebugGetKeyFlags(), 0u);
    // Type 2 is the starting value. Code 75 would have turned it into 1, so this shows that the
    // refused key changed nothing.
    EXPECT_EQ(CameraSettings()->GetDebugControllerType(), 2);
    Manager()->SetMode(CAMERA_MODE_SPECTATOR, &DEBUG_ON);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_SPECTATOR_FLY));
    EXPECT_TRUE(Key(KEY_W));
    EXPECT_EQ(CameraDebugGetKeyFlags(), CAMERA_KEY_FORWARD);
    EXPECT_TRUE(Key(83));  // S clears W
    EXPECT_EQ(CameraDebugGetKeyFlags(), CAMERA_KEY_BACK);
    Manager()->KeyUp(83);
    // Releasing S leaves no flag at all: W was cleared when S went down and does not come back,
    // although it never got a KeyUp.
    EXPECT_EQ(CameraDebugGetKeyFlags(), 0u);
}

TEST_F(WvCameraDebugTest, TheTypeKeysSwitchTheDebugControllerAndTheNumberKeysThePreset) {
    DebugType(0);
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DEBUG_FREE_FLY));
    // Code 75 swaps types 1 and 2 and leads from 0 to 1, so it never returns to 0 in these rows;
    // code 86 goes from 1 to 2 and from 2 to 0.
    const struct {
        uint32_t key;
        int from, to;
    } cases[] = {{75, 0, 1}, {86, 1, 2}, {86, 2, 0}, {75, 1, 2}, {75, 2, 1}};
    const unsigned types[] = {CAMERA_DEBUG_FREE_FLY, CAMERA_DEBUG_ORBIT, CAMERA_DEBUG_ACCEL_FLY};
    for (const auto& c : cases) {
        // Setting the start type for each row keeps the rows independent of each other's result.
        CameraSettings()->SetDebugControllerType(c.from);
        EXPECT_TRUE(Key(c.key));
        EXPECT_EQ(CameraSettings()->GetDebugControllerType(), c.to) << c.key << " from " << c.from;
        EXPECT_EQ(Manager()->GetControllerType(), types[c.to]);
    }
    EXPECT_TRUE(Key(51));
    EXPECT_EQ(CameraSettings()->GetCurrentPreset(), 2u);
    EXPECT_TRUE(Key(1));
    EXPECT_TRUE(CameraSettings()->GetFovZoom());
    EXPECT_FALSE(Key(KEY_ALT));  // held, not handled
    EXPECT_TRUE(Key(7));
    // One press multiplies the factor of 1 left by the reset by 1.3.
    EXPECT_NEAR(CameraDebugGetSpeedMultiplier(), 1.3f, 1e-6f);
}

TEST_F(WvCameraDebugTest, TheAcceleratingCameraRampsTo800InASecondAndBackTo50WithinAThird) {
    DebugType(2);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DEBUG_ACCEL_FLY));
    // Three presses make the multiplier 2.197. If it applied here, 800 would become about 1758 and
    // the check below would fail.
    for (int i = 0; i < 3; ++i)
        Key(7);  // the multiplier does not apply to this camera
    Key(KEY_W);
    m_world.Run(1.0f, 0.05f);
    EXPECT_NEAR(CameraFlyGetSpeed(Manager()->GetController()), 800, 0.5f);
    Manager()->KeyUp(KEY_W);
    m_world.Run(0.3f, 0.05f);
    // The fall from 800 to 50 within 0.3 s needs at least 2500 units per second squared, much
    // steeper than the climb. The comparison is exact because 50 is the floor the speed rests on.
    EXPECT_EQ(CameraFlyGetSpeed(Manager()->GetController()), 50);
}

TEST_F(WvCameraDebugTest, TheSpectatorCameraCapsAt2000AndFollowsItsActions) {
    Manager()->SetMode(CAMERA_MODE_SPECTATOR, &DEBUG_ON);
    CWvCameraController* spectator = Manager()->GetController();
    CWvCameraState* camera = Manager()->GetControlledCamera();  // camera A: not a debug type
    EXPECT_EQ(camera, Manager()->GetCameraA());
    const Coord3f start = camera->m_lookAtTarget;
    CameraSpectatorAction(spectator, 85, true);
    m_world.Run(4.0f, 0.05f);
    EXPECT_EQ(CameraFlyGetSpeed(spectator), 2000);
    // At the resting speed of 50, four seconds would cover only 200, so passing 1000 proves that
    // the ramp also drives the position.
    EXPECT_GT(std::sqrt(MathDot(camera->m_lookAtTarget - start,
                                camera->m_lookAtTarget - start)),
              1000.0f);
    CameraSpectatorAction(spectator, 85, false);
    m_world.Run(1.0f, 0.05f);
    EXPECT_EQ(CameraFlyGetSpeed(spectator), 50);
}

TEST_F(WvCameraDebugTest, TheSpeedMultiplierScalesTheFreeCamerasMovement) {
    // Both runs share every step but the number of presses: the reset brings the multiplier back
    // to 1, and switching the mode off at the end makes the next run enter it afresh.
    const auto travel = [&](unsigned presses) {
        CameraDebugResetKeys();
        DebugType(0);
        for (unsigned i = 0; i < presses; ++i)
            Key(7);
        const Coord3f start = Manager()->GetCameraB()->m_lookAtTarget;
        Key(KEY_W);
        m_world.Run(0.5f);
        Manager()->KeyUp(KEY_W);
        const Coord3f moved = Manager()->GetCameraB()->m_lookAtTarget - start;
        Manager()->SetMode(CAMERA_MODE_DEBUG, nullptr);
        return std::sqrt(MathDot(moved, moved));
    };
    const float plain = travel(0);
    const float fast = travel(3);
    ASSERT_GT(plain, 1.0f);
    // Three presses give 1.3 * 1.3 * 1.3 = 2.197.
    EXPECT_NEAR(fast / plain, 2.197f, 0.01f);
}

TEST_F(WvCameraDebugTest, WithDebugCollisionTheFreeCameraStopsTwentyAboveTheTerrain) {
    // World z grows downward, so twenty above ground at 0 is z = -20.
    m_world.host.terrain = 0;
    CameraSettings()->SetDebugCollision(true);
    DebugType(0);
    Key(KEY_F);  // down
    m_world.Run(10.0f);
    EXPECT_NEAR(Manager()->GetCameraB()->m_lookAtTarget.z, -20, 1e-3f);
    EXPECT_TRUE(m_world.host.freeCamera);
    Manager()->SetMode(CAMERA_MODE_DEBUG, nullptr);
    EXPECT_FALSE(m_world.host.freeCamera);
}

TEST_F(WvCameraDebugTest, AltPrintsTheCameraTextOncePerPress) {
    char text[320];
    // The roll of 0.1 radians is 5.73 degrees and prints as 6; 0.87266463 radians is 50 degrees.
    CameraFormatText({100, 0, -50}, {0, 0, -50}, 0.1f, 0.87266463f, text, sizeof text);
    EXPECT_STREQ(text,
                 "CameraCenter: (100, 0, -50)    CameraEye: (0, 0, -50)    Yaw: (0)    Pitch: (0)    Roll: (6)    "
                 "ViewDistance: (100)    Fov: (50)");
    DebugType(0);
    CLogCapture log;
    Key(KEY_ALT);
    // Alt stays down over several frames here, yet only one line may come of it. The release below
    // is what allows the second.
    m_world.Run(0.2f);
    Manager()->KeyUp(KEY_ALT);
    m_world.Run(0.1f);
    Key(KEY_ALT);
    m_world.Run(0.1f);
    unsigned lines = 0;
    for (const std::string& line : CLogCapture::Take())
        lines += line.find("CameraCenter:") != std::string::npos;
    EXPECT_EQ(lines, 2u);
}

class CLineCount final : public ICameraDebugLines {
public:
    unsigned lines = 0, marked = 0;
    void Line(const Coord3f&, const Coord3f&, bool mark) override {
        ++lines;
        marked += mark;
    }
};

TEST_F(WvCameraDebugTest, TheFrustumIsTwelveLinesAndTheProbesFifteen) {
    DebugType(0);
    CLineCount count;
    CameraDebugDraw(&count);
    EXPECT_EQ(count.lines, 0u);
    // Code 57 toggles the frustum, whose twelve lines are four near edges, four far edges and the
    // four that join them. The second press switches it off again, so the later count holds the
    // probes alone.
    Key(57);
    CameraDebugDraw(&count);
    EXPECT_EQ(count.lines, 12u);
    Key(57);
    Key(56);
    // The counter adds up over draws, so it must be cleared before the next one is measured.
    count.lines = 0;
    CameraDebugDraw(&count);
    EXPECT_EQ(count.lines, 15u);
}

}  // namespace
