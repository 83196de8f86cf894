#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoCharSimple.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideCharSimpleTest : public cotest::CollideTest {};

float Ground(cotest::CollideMap& map, float x, float y) {
    float height = 0;
    map.Terrain()->PinRect({0, 0, 64, 64});
    map.Terrain()->GetHeightAtPoint({x, y, 0}, &height);
    map.Terrain()->UnpinRect({0, 0, 64, 64});
    return height;
}

TEST_F(CollideCharSimpleTest, WalksItsPathAtItsSpeedOnTheGround) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderCharSimple* walker =
        CColliderCharSimple::Create(map.scene, 0, {-3000, 3000, Ground(map, -3000, 3000), 0}, 64, 16, 55, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->EnterScene();
    walker->SetWalkSpeed(244);
    const CollidePoint path[2] = {{-2900, 3000, 0, 0}, {-2900, 2800, 0, 0}};
    walker->AddPathPoints(path, 2, 1);
    // 244 units a second: 9.76 a step; the first point after about 10 steps.
    map.scene->AdvanceSteps(0.4f);
    EXPECT_NEAR(walker->GetBasePosition().x, -3000 + 97.6f, 0.5f);
    for (unsigned step = 0; step < 40; ++step) {
        map.scene->AdvanceSteps(0.04f);
        const Coord3f feet = walker->GetFeetPosition();
        EXPECT_NEAR(feet.z, Ground(map, feet.x, feet.y), 8.0f) << step;
    }
    EXPECT_TRUE(walker->IsIdle());
    EXPECT_NEAR(walker->GetBasePosition().y, 2800, 0.01f);
    // Facing the way it went: toward smaller y.
    EXPECT_LT(walker->GetFacing().y, -0.9f);
    EXPECT_EQ(walker->GetMovementState(), 0u);
    EXPECT_FALSE(walker->IsAwake());  // nothing left to do
    walker->Release();
}

TEST_F(CollideCharSimpleTest, PointsMarkedAtOnceAreReachedWithoutTravelling) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderCharSimple* walker =
        CColliderCharSimple::Create(map.scene, 0, {-3000, 3000, Ground(map, -3000, 3000), 0}, 64, 16, 55, nullptr);
    walker->EnterScene();
    walker->AppendPathPoint({-2000, 3000, 0, COLLIDE_PATH_POINT_AT_ONCE}, 0);
    map.scene->AdvanceSteps(0.04f);
    EXPECT_NEAR(walker->GetBasePosition().x, -2000, 0.01f);
    walker->Release();
}

TEST_F(CollideCharSimpleTest, MovementOutOfRangeIsLoggedAndRepaired) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    const unsigned before = DataCheckGetFailures();
    EXPECT_EQ(CColliderCharSimple::Create(map.scene, 0, {1.0e9f, 0, 0, 0}, 64, 16, 55, nullptr), nullptr);
    CColliderCharSimple* walker =
        CColliderCharSimple::Create(map.scene, 0, {-3000, 3000, Ground(map, -3000, 3000), 0}, 64, 16, 55, nullptr);
    walker->EnterScene();
    walker->SetWalkSpeed(-5);
    EXPECT_EQ(walker->GetWalkSpeed(), 0);
    walker->SetFacing({0, 0, 0});  // dropped
    walker->SetFacing({0, 2, 0});  // made unit length
    EXPECT_FLOAT_EQ(walker->GetFacing().y, 1);
    walker->Teleport({1.0e5f, 3000, -100, 0});  // clamped into the map
    EXPECT_LT(walker->GetBasePosition().x, 6144);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    walker->AppendPathPoint({nan, 0, 0, 0}, 0);
    EXPECT_TRUE(walker->IsIdle());
    EXPECT_GE(DataCheckGetFailures(), before + 5);
    // Taller than wide: a height under twice the radius grows to it.
    CColliderCharSimple* squat =
        CColliderCharSimple::Create(map.scene, 1, {-3000, 3000, Ground(map, -3000, 3000), 0}, 10, 16, 55, nullptr);
    EXPECT_GE(squat->GetHeight(), 32.0f);
    squat->Release();
    walker->Release();
}

}  // namespace
