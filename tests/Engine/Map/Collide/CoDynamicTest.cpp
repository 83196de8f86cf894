/*
 * Drives dynamic colliders through throws, walks, launches and restored states in a scene made
 * from a test map without a collision chunk. A test creates a body, enters it into the scene,
 * gives it one movement order, lets AdvanceSteps run fixed 0.04 second steps and then reads
 * position, velocity or mode. Positions and speeds are in game units, 32 to a physics unit, with z
 * pointing down. Bad input is judged by how far the running DataCheck failure count has risen
 * since the test noted it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoDynamic.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideDynamicTest : public cotest::CollideTest {};

// High above the test map's hills (game z points down).
constexpr CollidePoint HIGH = {-3000, 3000, -3200, 0};

TEST_F(CollideDynamicTest, AThrownBodyArrivesAtItsTargetUnderItsOwnGravity) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderDynamic* ball = CColliderDynamic::Create(map.scene, HIGH, nullptr, 16, 1);
    ASSERT_NE(ball, nullptr);
    ball->EnterScene();
    // 320 units at 160 a second: two seconds, 50 steps.
    ball->ThrowAt({HIGH.x + 320, HIGH.y, HIGH.z, 0}, 160);
    // Read before any step, so the difference below is the work of one step: 9.8 * 0.04 = 0.392
    // physics units a second, or about 12.5 game units.
    const float up = ball->GetVelocity().z;
    map.scene->AdvanceSteps(0.04f);
    // Each step takes 0.392 physics units a second of upward speed (game z down).
    EXPECT_NEAR(ball->GetVelocity().z - up, 0.392f * 32, 0.01f);
    // With the step above this makes the 50 steps of the flight, so the body is read at its moment
    // of arrival.
    map.scene->AdvanceSteps(0.04f * 49);
    const Coord3f at = ball->GetWorldPosition();
    EXPECT_NEAR(at.x, HIGH.x + 320, 1.0f);
    // Within the step's discretisation of the arc (under 13 units).
    EXPECT_NEAR(at.z, HIGH.z, 13.0f);
    ball->Release();
}

TEST_F(CollideDynamicTest, AWalkerFollowsTheGroundAndCoastsNearItsTarget) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    float height = 0;
    map.Terrain()->PinRect({0, 0, 64, 64});
    map.Terrain()->GetHeightAtPoint({-3000, 3000, 0}, &height);
    // Since z points down, height - 40 is 40 units above the ground, 8 more than the height the
    // walker keeps.
    CColliderDynamic* walker = CColliderDynamic::Create(map.scene, {-3000, 3000, height - 40, 0}, nullptr, 16, 1);
    walker->EnterScene();
    walker->WalkTo({-2500, 3000, height, 0}, 200);
    // 500 units at 200 a second take 2.5 seconds, about 63 steps; the limit of 80 only keeps a
    // walker that never arrives from looping for good.
    for (unsigned step = 0; step < 80 && walker->GetMode() == COLLIDER_DYNAMIC_WALKING; ++step) {
        map.scene->AdvanceSteps(0.04f);
        const Coord3f at = walker->GetWorldPosition();
        float ground = 0;
        map.Terrain()->GetHeightAtPoint(at, &ground);
        // One physics unit (32 game units) above the ground, within a step's climb.
        EXPECT_NEAR(at.z, ground - 32, 20.0f) << step;
    }
    map.Terrain()->UnpinRect({0, 0, 64, 64});
    // Close to its target the walker leaves walking mode by itself, which also ends the loop
    // above.
    EXPECT_EQ(walker->GetMode(), COLLIDER_DYNAMIC_FLYING);
    EXPECT_NEAR(walker->GetWorldPosition().x, -2500, 20.0f);
    walker->Release();
}

TEST_F(CollideDynamicTest, MovementOutOfRangeIsLoggedAndRepaired) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    const unsigned before = DataCheckGetFailures();
    // Creation fails outright for a position this far out, while the calls on an existing body
    // below ignore or repair their input.
    EXPECT_EQ(CColliderDynamic::Create(map.scene, {1.0e9f, 0, 0, 0}, nullptr, 16, 1), nullptr);
    CColliderDynamic* ball = CColliderDynamic::Create(map.scene, HIGH, nullptr, 16, 1);
    ball->EnterScene();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ball->WalkTo({nan, 0, 0, 0}, 100);  // ignored
    ball->ThrowAt({HIGH.x + 100, HIGH.y, HIGH.z, 0}, -5);  // a negative speed: no flight
    EXPECT_EQ(ball->GetVelocity().x, 0);
    ball->SetPosition({1.0e5f, HIGH.y, HIGH.z, 0});  // clamped into the map
    EXPECT_LT(ball->GetWorldPosition().x, 6144);
    // Four entries: the refused creation, the NaN target, the negative speed and the clamped
    // position.
    EXPECT_GE(DataCheckGetFailures(), before + 4);
    // A new target within 0.01 physics units of the old changes nothing.
    ball->FlyTo({HIGH.x, HIGH.y + 500, HIGH.z, 0}, 100);
    const Coord3f v = ball->GetVelocity();
    // 0.1 game units are about 0.003 physics units, under the limit, so the velocity must stay
    // exactly equal and not just near.
    ball->SetTarget({HIGH.x + 0.1f, HIGH.y + 500, HIGH.z, 0});
    EXPECT_EQ(ball->GetVelocity().x, v.x);
    ball->Release();
}

TEST_F(CollideDynamicTest, ABodyThatLeavesTheMapLeavesTheScene) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderDynamic* ball = CColliderDynamic::Create(map.scene, {5900, 0, -3200, 0}, nullptr, 16, 1);
    ball->EnterScene();
    ball->Launch({3200, 0, 0});
    // At 3200 a second a step covers 128 units: two steps take the body from 5900 to 6156, past
    // the map's edge at 6144, and five are run.
    map.scene->AdvanceSteps(0.2f);
    EXPECT_FALSE(ball->IsInScene());
    ball->Release();
}

}  // namespace

namespace {

TEST_F(CollideDynamicTest, ARestoredStateFliesOnAsTheSavedOneDid) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderDynamic* ball = CColliderDynamic::Create(map.scene, HIGH, nullptr, 16, 1);
    ball->EnterScene();
    ball->ThrowAt({HIGH.x + 320, HIGH.y, HIGH.z, 0}, 160);
    map.scene->AdvanceSteps(0.4f);
    const ColliderDynamicState saved = ball->GetState();
    EXPECT_EQ(saved.mode, COLLIDER_DYNAMIC_THROWN);
    EXPECT_NEAR(saved.desiredSpeed, 160, 1e-3f);
    EXPECT_NEAR(saved.target.x, HIGH.x + 320, 1e-3f);
    Coord3f ends[2];
    // The second round restores over a body that has already flown to the end, so equal ends show
    // that the state carries all the flight depends on.
    for (Coord3f& end : ends) {
        ball->RestoreState(saved);
        map.scene->AdvanceSteps(1.2f);
        end = ball->GetWorldPosition();
    }
    EXPECT_NEAR(ends[0].x, ends[1].x, 1e-3f);
    EXPECT_NEAR(ends[0].z, ends[1].z, 1e-3f);
    EXPECT_NEAR(ends[1].x, HIGH.x + 160 * 1.6f, 1.0f);  // 1.6 s of the flight

    // A state from elsewhere with values out of range: logged, repaired.
    const unsigned before = DataCheckGetFailures();
    ColliderDynamicState bad = saved;
    bad.mode = 9;
    bad.velocity = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    bad.desiredSpeed = -5;
    ball->RestoreState(bad);
    EXPECT_EQ(ball->GetMode(), COLLIDER_DYNAMIC_THROWN);
    EXPECT_EQ(ball->GetVelocity().x, 0);
    EXPECT_EQ(ball->GetState().desiredSpeed, 0);
    // One entry each for the mode, the velocity and the speed.
    EXPECT_GE(DataCheckGetFailures(), before + 3);
    ball->Release();
}

}  // namespace
