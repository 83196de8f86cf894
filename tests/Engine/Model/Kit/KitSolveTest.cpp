// Two-bone and CCD solves and retargeting by bone name.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Model/Kit/KitSolve.h"
#include "tests/Engine/Model/Kit/KitFixture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Each test starts from a fresh four-bone chain. Base and Hip sit at the origin, the Knee is 1
// along x and the Foot 1 further, so the leg's full reach is 2. The solvers take both poses, which
// SetUp leaves in agreement.
class KitSolveTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        m_fix.AddBone("Leg:Base", -1, 0, 0, 0);
        m_fix.AddBone("Leg:Hip", 0, 0, 0, 0);
        m_fix.AddBone("Leg:Knee", 1, 1, 0, 0);
        m_fix.AddBone("Leg:Foot", 2, 1, 0, 0);
        m_local = KitLocalPoseCreate(4);
        m_world = KitWorldPoseCreate(4);
        KitLocalPoseRest(m_fix.Skeleton(), 0, 4, m_local);
        KitBuildWorldPose(m_fix.Skeleton(), 0, 4, *m_local, nullptr, 4, m_world);
    }
    void TearDown() override {
        KitLocalPoseFree(m_local);
        KitWorldPoseFree(m_world);
        TestPlatformFixture::TearDown();
    }
    // The translation is in elements 12 to 14 of the world matrix. The bone index is printed when
    // a check fails.
    void ExpectAt(uint32_t bone, float x, float y, float z, float eps = 1e-4f) {
        const float* m = m_world->world[bone].m;
        EXPECT_NEAR(m[12], x, eps) << bone;
        EXPECT_NEAR(m[13], y, eps) << bone;
        EXPECT_NEAR(m[14], z, eps) << bone;
    }
    CKitFixture m_fix;
    KitLocalPose* m_local = nullptr;
    KitWorldPose* m_world = nullptr;
};

TEST_F(KitSolveTest, TwoBoneSolveBendsInThePlaneAndStopsAtFullReach) {
    // The goal is about 1.41 from the Hip, within reach. Unit bones would also fit with the Knee
    // at (1, 0, 0); the solve is expected to put it at (0, 1, 0).
    KitTwoBoneRequest request{3, {1, 1, 0}, {0, 0, 1}, nullptr};
    ASSERT_TRUE(KitSolveTwoBone(m_fix.Skeleton(), request, m_local, m_world));
    ExpectAt(2, 0, 1, 0);
    ExpectAt(3, 1, 1, 0);
    // The world pose rebuilt from the turned local pose agrees.
    KitBuildWorldPose(m_fix.Skeleton(), 0, 4, *m_local, nullptr, 4, m_world);
    ExpectAt(3, 1, 1, 0);

    // A goal 5 away still counts as solved: the Foot stops at 2, in the goal's direction.
    KitTwoBoneRequest far{3, {0, 5, 0}, {0, 0, 1}, nullptr};
    ASSERT_TRUE(KitSolveTwoBone(m_fix.Skeleton(), far, m_local, m_world));
    ExpectAt(3, 0, 2, 0);
    // Hyper-extension: past half the reach, half of what remains.
    KitTwoBoneRequest soft{3, {0, 5, 0}, {0, 0, 1}, nullptr, 0.5f, 0.5f};
    ASSERT_TRUE(KitSolveTwoBone(m_fix.Skeleton(), soft, m_local, m_world));
    ExpectAt(3, 0, 2, 0);  // 1 + 4 * 0.5 = 3 is still past the reach of 2
    // Half the reach is 1 and the goal is 0.5 beyond it; half of that is kept, so the Foot lands
    // at 1.25.
    KitTwoBoneRequest shorter{3, {0, 1.5f, 0}, {0, 0, 1}, nullptr, 0.5f, 0.5f};
    ASSERT_TRUE(KitSolveTwoBone(m_fix.Skeleton(), shorter, m_local, m_world));
    ExpectAt(3, 0, 1.25f, 0);

    // Bone 1 has only one bone above it, so there is no pair of bones to turn.
    KitTwoBoneRequest tooHigh{1, {0, 1, 0}, {0, 0, 1}, nullptr};
    EXPECT_FALSE(KitSolveTwoBone(m_fix.Skeleton(), tooHigh, m_local, m_world));
}

TEST_F(KitSolveTest, CcdReachesAReachableGoalAndReportsAnUnreachableOne) {
    const float goal[3] = {0.5f, 1.2f, 0};
    EXPECT_TRUE(KitSolveCcd(m_fix.Skeleton(), 2, 3, goal, 50, nullptr, m_local, m_world));
    // The iterated result only comes near the goal, hence the wider tolerance.
    ExpectAt(3, 0.5f, 1.2f, 0, 2e-3f);
    const float far[3] = {0, 9, 0};
    // Unlike the two-bone solve, this returns false out of reach, yet leaves the leg stretched
    // towards the goal.
    EXPECT_FALSE(KitSolveCcd(m_fix.Skeleton(), 2, 3, far, 50, nullptr, m_local, m_world));
    ExpectAt(3, 0, 2, 0, 2e-3f);
}

TEST_F(KitSolveTest, RetargetCopiesTurnsOfBonesWithTheSameNameAndKeepsTargetPositions) {
    CKitFixture target;
    // The Hip is bone 0 here but bone 1 in the source, so only a match by name can pair them. The
    // Tail has no source bone and gets -1.
    target.AddBone("Leg:Hip", -1, 0, 0, 3);
    target.AddBone("Leg:Tail", 0, 0, 0, -1);
    CKitRetargeter* retargeter = KitAcquireRetargeter(m_fix.Skeleton(), target.Skeleton());
    EXPECT_EQ(retargeter->SourceOf(0), 1);
    EXPECT_EQ(retargeter->SourceOf(1), -1);
    // A quaternion of (0, 0, 1, 0) is a half turn about z.
    m_local->transforms[1].orientation[2] = 1.0f;
    m_local->transforms[1].orientation[3] = 0.0f;
    // The output pose is sized for the target's 2 bones, not the source's 4.
    KitLocalPose* out = KitLocalPoseCreate(2);
    retargeter->Retarget(*m_local, out);
    EXPECT_EQ(out->transforms[0].orientation[2], 1.0f);
    EXPECT_EQ(out->transforms[0].position[2], 3.0f);
    EXPECT_EQ(out->transforms[1].orientation[3], 1.0f);
    EXPECT_EQ(out->transforms[1].position[2], -1.0f);
    KitLocalPoseFree(out);
    KitReleaseRetargeter(retargeter);
}

}  // namespace
