// The gameplay controllers on camera A: auto-zoom, the idle orbit, the
// dueling camera's tolerances, the follow-behind snap, the focus fallback,
// the content-camera move and the move to another agent; and the look-at
// height of characters.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/WorldView/Camera/WvCameraGameplay.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CCameraWorld;
using wvtest::CFakeAgent;
using wvtest::FakeBox;

constexpr float RADIANS_PER_DEGREE = 0.017453292f;
const int MODE_ON = 1;

class WvCameraGameplayTest : public testing::Test {
protected:
    void SetUp() override { Manager()->SetDynamicViewpoint(&m_agent); }
    CWvCameraManager* Manager() { return m_world.Manager(); }
    CWvCameraState* A() { return Manager()->GetCameraA(); }
    CCameraWorld m_world;
    CFakeAgent m_agent;
};

TEST_F(WvCameraGameplayTest, AutoZoomDistanceFollowsThePitch) {
    const struct {
        float degrees, distance;
    } cases[] = {{-16, 300}, {-30, 300}, {0, 145}, {10, 145}, {-8, 145 + 555.05286f * 0.1396263f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CameraAutoZoomDistance(c.degrees * RADIANS_PER_DEGREE), c.distance, 0.01f) << c.degrees;
    // Through the stick: a pitch down to -16 degrees or lower zooms out to 300.
    A()->m_zoomMin = 100;
    A()->m_zoomMax = 600;
    A()->m_pitchTarget = -20 * RADIANS_PER_DEGREE;
    m_world.host.stick = {0, -0.001f};
    CameraStickPitch(A(), true, 0.01f);
    EXPECT_EQ(A()->m_zoomTarget, 300);
    EXPECT_EQ(A()->m_logicDistance, 300);
}

TEST_F(WvCameraGameplayTest, WheelZoomStepsByTheSpeedOptionAndEntersAndLeavesFirstPerson) {
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOLLOW));
    m_world.host.options[CAMERA_OPTION_ZOOM_SPEED] = 2;
    EXPECT_EQ(A()->m_zoomTarget, 350);  // the remembered distance: the middle of 100..600
    Manager()->Wheel(1);
    EXPECT_NEAR(A()->m_zoomTarget, 350 - 83.333336f / 5, 1e-3f);
    EXPECT_EQ(A()->m_logicDistance, A()->m_zoomTarget);
    // The follow camera keeps it as the player's distance, saved in the options.
    EXPECT_NEAR(WvCameraSettingsGet()->GetZoomDistance(), A()->m_zoomTarget, 1e-4f);
    EXPECT_NEAR(m_world.host.GetSavedZoomDistance(), A()->m_zoomTarget, 1e-4f);
    // At the nearest zoom, with the option, one more click goes into first
    // person; a click out leaves it.
    m_world.host.options[CAMERA_OPTION_ZOOM_FIRST_PERSON] = 1;
    Manager()->Wheel(100);
    EXPECT_EQ(A()->m_zoomTarget, 100);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    Manager()->Wheel(1);
    EXPECT_TRUE(CameraSettings()->GetFirstPerson());
    EXPECT_EQ(Manager()->GetZoomDistance(), 5);
    Manager()->Wheel(-1);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    EXPECT_EQ(A()->m_zoomTarget, 100);
    // A distance fixed by content ignores the wheel and the axis.
    WvCameraSettingsGet()->SetOverrides(0, 0, 0, 0, true);
    Manager()->Wheel(-3);
    Manager()->ZoomAxis(2);
    EXPECT_EQ(A()->m_zoomTarget, 100);
}

TEST_F(WvCameraGameplayTest, TweakerRangesReclampTheZoomAndTheBlendedSpringKeepsItsFraction) {
    ASSERT_EQ(A()->m_zoomTarget, 350);
    // The tweaker's range jumps: the zoom is only clamped into it.
    CameraSettings()->SetZoomRange(200, 400);
    EXPECT_EQ(A()->m_zoomTarget, 350);
    CameraSettings()->SetZoomRange(100, 300);
    EXPECT_EQ(A()->m_zoomTarget, 300);
    CameraSettings()->SetZoomRange(200, 400);
    A()->m_zoomTarget = 350;  // three quarters of the way
    // A content range moves over the spring, which keeps the fraction.
    const ContentCameraSettings record = {500, 50, 100, 200};
    WvCameraSettingsGet()->SetContentOverride(&record);
    m_world.Run(3);
    EXPECT_NEAR(A()->m_zoomMin, 100, 0.1f);
    EXPECT_NEAR(A()->m_zoomMax, 200, 0.1f);
    EXPECT_NEAR(A()->m_zoomTarget, 175, 0.1f);
}

TEST_F(WvCameraGameplayTest, TheIdleOrbitTurnsSlowlyUntilThePlayerTouchesTheCamera) {
    Manager()->SetMode(1, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_IDLE_ORBIT));
    CWvCameraController* orbit = Manager()->GetController();
    const float before = A()->m_yawTarget;
    m_world.Run(1);
    EXPECT_NEAR(std::fabs(A()->m_yawTarget - before), 0.04f, 1e-3f);
    EXPECT_EQ(A()->m_zoomTarget, 700);
    Manager()->MouseLook(0, 0, 1);
    EXPECT_FALSE(CameraIdleOrbitIsRotating(orbit));
    const float stopped = A()->m_yawTarget;
    m_world.Run(1);
    EXPECT_EQ(A()->m_yawTarget, stopped);
}

TEST_F(WvCameraGameplayTest, TheDuelingCameraHoldsTheOpponentWithinItsHardTolerance) {
    CFakeAgent opponent;
    opponent.position = {500, 0, 0};
    Manager()->SetOpponent(&opponent);
    Manager()->SetMode(4, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_DUELING));
    CWvCameraController* duel = Manager()->GetController();
    // The player looks a radian away; once the input settles the camera
    // comes back within the hard tolerance, which never passes its maximum.
    Manager()->MouseLook(0, -1.0f / CAMERA_MOUSE_RADIANS, 0);
    EXPECT_NEAR(A()->m_yaw, 1.0f, 1e-4f);
    for (int frame = 0; frame < 120; ++frame) {
        m_world.Run(1 / 60.0f);
        const CameraDuelTolerances tolerances = CameraDuelGetTolerances(duel);
        EXPECT_LE(tolerances.yawHard, 20 * RADIANS_PER_DEGREE + 1e-6f);
        EXPECT_LE(tolerances.yawSoft, 20 * RADIANS_PER_DEGREE + 1e-6f);
        if (frame > 20) {
            EXPECT_LE(std::fabs(CameraWrapAngle(A()->m_yaw)), tolerances.yawHard + 1e-5f);
        }
    }
    EXPECT_LE(std::fabs(A()->m_yaw), 20 * RADIANS_PER_DEGREE);
    // The reset button looks straight at the opponent.
    Manager()->Command(CAMERA_COMMAND_RESET);
    EXPECT_NEAR(A()->m_yaw, 0, 1e-6f);
}

TEST_F(WvCameraGameplayTest, TheSnapBehindFromBehindHasRateZeroAndLeavesTheCamera) {
    Manager()->SetMode(5, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOLLOW_BEHIND));
    A()->m_yaw = A()->m_yawTarget = 0;  // the agent faces +x
    A()->m_pitch = A()->m_pitchTarget = -0.2268928f;
    Manager()->Command(CAMERA_COMMAND_RESET);
    EXPECT_TRUE(Manager()->IsYawLocked());
    m_world.Run(0.2f);
    EXPECT_NEAR(A()->m_yaw, 0, 1e-6f);
    EXPECT_NEAR(A()->m_pitch, -0.2268928f, 1e-6f);
    m_world.Run(0.3f);
    EXPECT_FALSE(Manager()->GetController()->IsSteering());
    // Moving sideways turns the camera toward the movement.
    m_agent.velocity = {0, 100, 0};
    m_world.Run(1);
    EXPECT_GT(A()->m_yaw, 0.3f);
}

TEST_F(WvCameraGameplayTest, WithoutTheFocusPointTheFocusCameraLooksFiveAheadAtOverHalfTheHeight) {
    m_agent.position = {100, 200, 0};
    m_agent.facing = {0, 1, 0};
    m_agent.height = 80;
    Manager()->SetMode(11, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOCUS));
    Manager()->SetFocus(0x1234);  // a token the model lacks
    m_world.Run(0.1f);
    EXPECT_NEAR(A()->m_lookAtTarget.x, 100, 1e-4f);
    EXPECT_NEAR(A()->m_lookAtTarget.y, 205, 1e-4f);
    EXPECT_NEAR(A()->m_lookAtTarget.z, -0.55f * 80, 1e-4f);
    EXPECT_EQ(A()->m_zoomTarget, 60);
    Manager()->SetFocus(0);
    EXPECT_EQ(A()->m_zoomTarget, 85);
}

TEST_F(WvCameraGameplayTest, ABlockedContentCameraMoveJumpsIntoFirstPersonAtTheLocation) {
    const ContentCameraDef def = {{{1000, 0, -50}, {1100, 0, -50}}};
    Manager()->SetContentCamera(&def);
    m_world.collision.boxes.push_back(FakeBox{{400, -500, -1000}, {450, 500, 1000}});
    Manager()->SetMode(13, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_MOVE_TO_CONTENT));
    EXPECT_TRUE(CameraSettings()->GetFirstPerson());
    EXPECT_EQ(A()->m_lookAtTarget.x, 1000);
    EXPECT_NEAR(A()->m_yaw, 0, 1e-6f);
    // Without the wall the move takes a second and ends in first person too.
    Manager()->SetMode(13, nullptr);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    m_world.collision.boxes.clear();
    Manager()->SetMode(13, &MODE_ON);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    m_world.Run(0.5f);
    EXPECT_FALSE(CameraSettings()->GetFirstPerson());
    m_world.Run(0.55f);
    EXPECT_TRUE(CameraSettings()->GetFirstPerson());
    EXPECT_NEAR(A()->m_lookAtTarget.x, 1000, 1e-3f);
}

TEST_F(WvCameraGameplayTest, TheMoveToAnotherAgentTakesASecondAndEndsAtTheFarthestZoom) {
    Manager()->SetMode(12, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_MOVE_TO_AGENT));
    EXPECT_TRUE(CameraSettings()->GetTransitionActive());
    m_world.Run(1.1f);
    EXPECT_NEAR(A()->m_zoomTarget, 600, 1e-3f);
    Manager()->SetMode(12, nullptr);
    EXPECT_FALSE(CameraSettings()->GetTransitionActive());
}

TEST_F(WvCameraGameplayTest, TheMapTransitionPullsOutToAThousandAndTipsStraightDown) {
    A()->m_pitch = A()->m_pitchTarget = -0.3f;
    Manager()->SetMode(7, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_MAP_TRANSITION));
    const struct {
        float blend, distance, pitch;
    } cases[] = {{0, 350, -0.3f}, {0.5f, 675, -0.3f + (-1.5707964f + 0.3f) * 0.5f}, {1, 1000, -1.2566371f}};
    for (const auto& c : cases) {
        Manager()->SetBlend(c.blend);
        EXPECT_NEAR(A()->m_zoomTarget, c.distance, 1e-3f) << c.blend;
        EXPECT_EQ(A()->m_logicDistance, A()->m_zoomTarget);
        EXPECT_NEAR(A()->m_pitch, c.pitch, 1e-5f) << c.blend;  // -90 degrees clamped to -72
    }
    Manager()->SetMode(7, nullptr);  // ends at blend 0
    EXPECT_NEAR(A()->m_zoomTarget, 350, 1e-3f);
}

TEST_F(WvCameraGameplayTest, PlaceAroundLooksAtThePointRaisedFromTheSavedDistance) {
    m_world.host.SaveZoomDistance(400);
    Manager()->PlaceAround({100, 0, 0}, 0);
    EXPECT_EQ(A()->m_smoothLookAt.z, -80);
    EXPECT_NEAR(A()->m_zoomTarget, 400, 1e-2f);
    EXPECT_NEAR(A()->m_pitch, -0.2268928f, 1e-4f);
    EXPECT_LT(A()->m_smoothLogicEye.x, 100.0f);
}

TEST_F(WvCameraGameplayTest, TheOrderCameraSwitchesItsModeOffWithoutAnOrderOrWhenItsTimeRunsOut) {
    static const int order = 7;
    Manager()->SetMode(CAMERA_MODE_ORDER, &MODE_ON);
    ASSERT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_ORDER));
    Manager()->SetOrderTarget(nullptr);
    Manager()->OrderUpdate();
    EXPECT_FALSE(Manager()->IsModeActive(CAMERA_MODE_ORDER));
    EXPECT_EQ(Manager()->GetControllerType(), unsigned(CAMERA_FOLLOW));

    Manager()->SetMode(CAMERA_MODE_ORDER, &MODE_ON);
    Manager()->SetOrderTarget(&order);
    m_agent.position = {300, 0, 0};  // off its anchor: a timed 0.4 s
    Manager()->OrderUpdate();
    m_world.Run(0.3f);
    EXPECT_TRUE(Manager()->IsModeActive(CAMERA_MODE_ORDER));
    m_world.Run(0.15f);
    EXPECT_FALSE(Manager()->IsModeActive(CAMERA_MODE_ORDER));
}

TEST_F(WvCameraGameplayTest, CharacterLookAtHeightFollowsRaceSexAndSizeOnlyWithTheOption) {
    CFakeAgent character;
    character.character = true;
    character.race = 3;
    character.sex = 0;
    character.size = 1.1f;
    EXPECT_EQ(CameraCharacterHeight(&character, false), 1.0f);
    EXPECT_NEAR(CameraCharacterHeight(&character, true), 1.77f * 1.1f, 1e-5f);
    m_world.host.options[CAMERA_OPTION_CHARACTER_SIZE] = 1;
    EXPECT_NEAR(CameraCharacterHeight(&character, false), 1.77f * 1.1f, 1e-5f);
    character.race = 40;  // the server's data: no entry, no assertion
    EXPECT_NEAR(CameraCharacterHeight(&character, false), 1.1f, 1e-5f);
    character.character = false;
    EXPECT_EQ(CameraCharacterHeight(&character, true), 1.0f);
    // The head point: 0.8 of the height above the agent.
    character.height = 100;
    EXPECT_NEAR(CameraHeadPoint(&character).z, -80, 1e-4f);
}

}  // namespace
