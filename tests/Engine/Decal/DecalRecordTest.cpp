// The decal record: what it derives from its arguments, and the texture
// animation (scales bouncing between their limits, wrapping offsets, the
// rotation) written into the texture transform.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Decal/DecalRecord.h"
#include "tests/Engine/Decal/DecalTestEnvironment.h"

namespace {

TEST(DecalRecordTest, FillDerivesTheThirdAxisAndBoundAndClearKeepsListStorage) {
    DecalArgs args = DecalTestArgs(1, 2, 10);
    args.halfSize = {3, 8, 5};
    args.lifetime = 2;
    const uint64_t targets[2] = {7, 9};
    args.targetFilter = targets;
    args.targetCount = 2;
    CDecal decal;
    decal.Fill(args, 5);
    EXPECT_EQ(decal.axis3.z, 1);
    EXPECT_FLOAT_EQ(decal.boundRadius, 8 * 1.4142135f);
    EXPECT_EQ(decal.lifeLeft, 2);
    EXPECT_EQ(decal.GetPublicId(), 5u);
    EXPECT_TRUE(decal.IsLive());
    decal.Clear();
    EXPECT_FALSE(decal.IsLive());
    EXPECT_EQ(decal.targetFilter.Count(), 0u);
    EXPECT_GE(decal.targetFilter.Alloc(), 2u) << "the ring's records keep their storage";
}

TEST(DecalRecordTest, AnimationBouncesScalesWrapsOffsetsAndTurns) {
    DecalArgs args = DecalTestArgs(0, 0);
    args.animated = 1;
    args.scaleRate = {1, -1};
    args.scaleLimits[0] = 0.5f;  // u between 0.5 and 1.5
    args.scaleLimits[1] = 1.5f;
    args.scaleLimits[2] = 0.5f;  // v between 0.5 and 1
    args.scaleLimits[3] = 1.0f;
    args.scrollRate = {0.75f, 0};
    CDecal decal;
    decal.Fill(args, 1);
    struct Step {
        float scaleU, scaleV, offsetU;
    } const steps[] = {
        {1.0f + 0.4f, 1.0f - 0.4f, 0.3f},
        {1.5f, 0.5f, 0.6f},   // both past a limit: clamped, rates turned
        {1.1f, 0.9f, 0.9f},   // on the way back
        {0.7f, 1.0f, 0.2f},   // v clamped at its maximum; u's offset wrapped
    };
    for (const Step& s : steps) {
        decal.Animate(0.4f);
        EXPECT_NEAR(decal.scale[0], s.scaleU, 1e-5f);
        EXPECT_NEAR(decal.scale[1], s.scaleV, 1e-5f);
        EXPECT_NEAR(decal.offset[0], s.offsetU, 1e-5f);
        // No rotation: rows (su, 0, 0, offsetU − su/2) and (0, sv, 0, offsetV − sv/2).
        EXPECT_NEAR(decal.texTransform.m[0][0], s.scaleU, 1e-5f);
        EXPECT_NEAR(decal.texTransform.m[0][3], s.offsetU - 0.5f * s.scaleU, 1e-5f);
        EXPECT_NEAR(decal.texTransform.m[1][1], s.scaleV, 1e-5f);
        EXPECT_NEAR(decal.texTransform.m[1][3], -0.5f * s.scaleV, 1e-5f);
    }

    DecalArgs turning = DecalTestArgs(0, 0);
    turning.animated = 1;
    turning.rotationSpeed = 3.14159265f / 2;
    decal.Fill(turning, 1);
    decal.Animate(1);  // a quarter turn: c = 0, s = 1
    EXPECT_NEAR(decal.texTransform.m[0][0], 0, 1e-5f);
    EXPECT_NEAR(decal.texTransform.m[0][1], -1, 1e-5f);
    EXPECT_NEAR(decal.texTransform.m[0][3], 0.5f, 1e-5f);
    EXPECT_NEAR(decal.texTransform.m[1][0], 1, 1e-5f);
    EXPECT_NEAR(decal.texTransform.m[1][3], -0.5f, 1e-5f);

    CDecal still;
    still.Fill(DecalTestArgs(0, 0), 1);
    still.Animate(1);
    EXPECT_EQ(still.texTransform.m[0][3], 0) << "not animated: the identity stays";
}

}  // namespace
