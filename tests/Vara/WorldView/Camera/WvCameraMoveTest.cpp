// The movement context's camera questions answered by the world camera:
// the forward direction, turning and setting the yaw, and the modes it
// switches.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/WorldView/Camera/WvCameraMove.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CCameraWorld;
using wvtest::CFakeAgent;

TEST(WvCameraMoveTest, TheMovementContextSeesTheCamerasForwardAndSteersItsYawAndModes) {
    CWvCameraMoveWorld world;
    float forward[3];
    EXPECT_FALSE(world.GetCameraForward(forward));  // no camera yet
    CCameraWorld camera;
    CFakeAgent agent;
    CWvCameraManager* manager = camera.Manager();
    manager->SetDynamicViewpoint(&agent);
    world.SetCameraYaw(90);
    camera.Run(2);
    ASSERT_TRUE(world.GetCameraForward(forward));
    EXPECT_NEAR(std::atan2(forward[1], forward[0]), 1.5707964f, 0.02f);
    EXPECT_NEAR(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2], 1, 1e-5f);
    world.TurnCameraYaw(0.5f);
    EXPECT_NEAR(manager->GetCameraA()->m_yawTarget, 1.5707964f + 0.5f, 1e-5f);

    // The camera follows the character's facing only while the face
    // movement controller runs: follow behind turns after the velocity.
    EXPECT_FALSE(world.IsCameraFollowing());
    world.SetCameraFlag(5, true);
    EXPECT_EQ(manager->GetControllerType(), unsigned(CAMERA_FOLLOW_BEHIND));
    EXPECT_FALSE(world.IsCameraFollowing());
    world.SetCameraFlag(6, true);  // lower priority than 5
    EXPECT_EQ(manager->GetControllerType(), unsigned(CAMERA_FOLLOW_BEHIND));
    world.SetCameraFlag(5, false);
    EXPECT_EQ(manager->GetControllerType(), unsigned(CAMERA_FACE_MOVEMENT));
    EXPECT_TRUE(world.IsCameraFollowing());
    world.SetCameraFlag(6, false);
    EXPECT_EQ(manager->GetControllerType(), unsigned(CAMERA_FOLLOW));
    EXPECT_FALSE(world.IsCameraFollowing());
    EXPECT_FALSE(world.IsCameraFree());
    static const int on = 1;
    manager->SetMode(CAMERA_MODE_DEBUG, &on);
    EXPECT_TRUE(world.IsCameraFree());
    manager->SetMode(CAMERA_MODE_DEBUG, nullptr);
}

}  // namespace
