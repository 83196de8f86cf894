/*
 * Exercises the path-walking character collider against a real scene: each test builds its own
 * map, creates a character on it, enters it into the scene and advances time in steps of 0.04
 * seconds before comparing positions. Start heights mostly come from the map's own terrain, so a
 * character begins on the ground rather than above or inside it. Bad requests are observed through
 * the running count of data check failures, compared with a value read beforehand. Colliders are
 * released by hand, and that happens before the map, a local of the test, is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoCharSimple.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideCharSimpleTest : public cotest::CollideTest {};

// The query runs between a pin and an unpin of the same rectangle, so both must change together or
// a pin is left behind. The result is 0 if the query writes nothing.
float Ground(cotest::CollideMap& map, float x, float y) {
    float height = 0;
    map.Terrain()->PinRect({0, 0, 64, 64});
    map.Terrain()->GetHeightAtPoint({x, y, 0}, &height);
    map.Terrain()->UnpinRect({0, 0, 64, 64});
    return height;
}

// A walker at 244 a second on the hill, in the scene.
CColliderCharSimple* MakeWalker(cotest::CollideMap& map) {
    CColliderCharSimple* walker =
        CColliderCharSimple::Create(map.scene, 0, {-3000, 3000, Ground(map, -3000, 3000), 0}, 64, 16, 55, nullptr);
    // A failed Create is passed on as null, so the caller's ASSERT_NE reports it instead of the
    // helper crashing. The caller owns the walker and has to release it.
    if (walker) {
        walker->EnterScene();
        walker->SetWalkSpeed(244);
    }
    return walker;
}

TEST_F(CollideCharSimpleTest, WalksItsPathAtItsSpeedOnTheGround) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderCharSimple* walker = MakeWalker(map);
    ASSERT_NE(walker, nullptr);
    // 100 along x, then 200 toward smaller y: 300 units at 9.76 a step take about 31 steps. The
    // test runs 10 + 40 = 50, which leaves time to arrive, turn idle and fall asleep.
    const CollidePoint path[2] = {{-2900, 3000, 0, 0}, {-2900, 2800, 0, 0}};
    walker->AddPathPoints(path, 2, 1);
    // 244 units a second: 9.76 a step; the first point after about 10 steps.
    map.scene->AdvanceSteps(0.4f);
    EXPECT_NEAR(walker->GetBasePosition().x, -3000 + 97.6f, 0.5f);
    for (unsigned step = 0; step < 40; ++step) {
        map.scene->AdvanceSteps(0.04f);
        const Coord3f feet = walker->GetFeetPosition();
        // The path points carry z 0, so the height has to come from the terrain, not from the
        // path. Stepping one at a time checks the places in between too, not just the end.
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
    // 1000 units in one step: even at 244 a second the walk would take over 100 steps, so arriving
    // by the next check shows that the flag skips the travel.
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
    // NaN fails every ordered comparison, so a plain "too small or too large" test would let it
    // through. Staying idle shows that the point never joined the path.
    walker->AppendPathPoint({nan, 0, 0, 0}, 0);
    EXPECT_TRUE(walker->IsIdle());
    // Counted from before the refused Create: that position, the negative speed, two facings, the
    // teleport and the NaN point. The bound is a minimum, so extra failures logged along the way
    // do not break the test.
    EXPECT_GE(DataCheckGetFailures(), before + 5);
    // Taller than wide: a height under twice the radius grows to it.
    CColliderCharSimple* squat =
        CColliderCharSimple::Create(map.scene, 1, {-3000, 3000, Ground(map, -3000, 3000), 0}, 10, 16, 55, nullptr);
    // Height 10 with radius 16 has to become at least 2 * 16 = 32.
    EXPECT_GE(squat->GetHeight(), 32.0f);
    squat->Release();
    walker->Release();
}

TEST_F(CollideCharSimpleTest, ACharacterInAPlatformsSectionRidesItAndStaysWhereItIsLeft) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    const Quaternion identity = {0, 0, 0, 1};
    // The map's obstacle, a box 128 high, as a movable deck on layer 4:
    // the static world the character keeps to. Its top lies 64 above its centre.
    const Coord3f centre = {-1000, 1000, -600};
    CColliderKeyframed* deck = CColliderKeyframed::CreateFromObstacle(map.scene, 0, &centre, &identity, 0, 0, 0x1, nullptr);
    ASSERT_NE(deck, nullptr);
    deck->EnterScene();
    // The section number has to be set before the walker is created, as the walker's position
    // names its platform only by that number.
    deck->SetPlatformSection(12);
    const uint32_t onDeck = 12 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;
    CColliderCharSimple* walker =
        CColliderCharSimple::Create(map.scene, 0, {0, 0, -70, onDeck}, 64, 16, 55, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->EnterScene();
    EXPECT_EQ(walker->GetPlatform(), deck);
    EXPECT_EQ(deck->GetRiderCount(), 1u);
    map.scene->AdvanceSteps(0.2f);
    EXPECT_NEAR(walker->GetFeetPosition().z, -664, 2);  // on the deck's top
    // The deck moves: the rider wakes with it and goes along.
    EXPECT_FALSE(walker->IsAwake());
    // 320 units in 400 milliseconds is 10 steps of 32. The check after 5 steps falls in mid-ride;
    // the next 15 steps run well past the end, at x = -1000 + 320 = -680.
    deck->MoveTo({-1000 + 320, 1000, -600}, identity, 400);
    EXPECT_TRUE(walker->IsAwake());
    map.scene->AdvanceSteps(0.2f);
    EXPECT_TRUE(walker->IsAwake());  // kept up while the deck moves
    map.scene->AdvanceSteps(0.6f);
    EXPECT_NEAR(walker->GetFeetPosition().x, -680, 2);
    EXPECT_EQ(walker->GetBasePosition().section, onDeck);
    const CharCompactState compact = walker->GetCompactState();
    EXPECT_EQ(compact.section, onDeck);
    // Once the deck settles the rider sleeps too; the deck going leaves it
    // where it stood, in the world's frame.
    map.scene->AdvanceSteps(0.2f);
    EXPECT_FALSE(deck->IsAwake());
    EXPECT_FALSE(walker->IsAwake());
    // Read while the deck still exists, as the world position to compare with. After the release
    // the base position has section 0, so its x and y are world coordinates as well and can be
    // compared directly.
    const Coord3f feet = walker->GetFeetPosition();
    deck->Release();
    EXPECT_EQ(walker->GetPlatform(), nullptr);
    EXPECT_EQ(walker->GetBasePosition().section, 0u);
    EXPECT_NEAR(walker->GetBasePosition().x, feet.x, 0.01f);
    EXPECT_NEAR(walker->GetBasePosition().y, feet.y, 0.01f);
    walker->Release();
}

TEST_F(CollideCharSimpleTest, ThePhantomKeepsOnlyTheStaticWorld) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    const float* at = fixture.props[0].translate;
    CColliderCharSimple* walker = CColliderCharSimple::Create(
        map.scene, 0, {at[0] + 100, at[1], Ground(map, at[0] + 100, at[1]), 0}, 64, 16, 55, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->EnterScene();
    map.scene->AdvanceSteps(0.04f);
    // The terrain tile and the prop beside it.
    const unsigned statics = walker->GetStaticOverlapCount();
    EXPECT_EQ(statics, 2u);
    // A character and a keyframed primitive right beside it do not count.
    CColliderChar* other = CColliderChar::Create(map.scene, 0, {at[0] + 110, at[1], Ground(map, at[0] + 110, at[1]), 0},
                                                 64, 16, 50, nullptr);
    other->EnterScene();
    // Both newcomers are placed 10 units from the walker, well inside its radius of 16, so a count
    // that took in characters or keyframed bodies would go up.
    CColliderKeyframed* box = CColliderKeyframed::CreatePrimitive(
        map.scene, {at[0] + 90, at[1], Ground(map, at[0] + 90, at[1])}, {0, 0, 0, 1}, 0x4, 0, 8, 8, nullptr);
    box->EnterScene();
    map.scene->AdvanceSteps(0.2f);
    EXPECT_EQ(walker->GetStaticOverlapCount(), statics);
    // The simple character reads no ground of its own.
    EXPECT_EQ(walker->GetGroundNormal().z, -1);
    EXPECT_EQ(walker->GetSurfaceToken(), 0u);
    EXPECT_EQ(walker->Move({1, 0, 0}), -1.0f);
    box->Release();
    other->Release();
    walker->Release();
}

TEST_F(CollideCharSimpleTest, ASnapshotPutsTheCharacterBackAndOneOffTheMapIsIgnored) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CColliderCharSimple* walker = MakeWalker(map);
    ASSERT_NE(walker, nullptr);
    // 200 units ahead, while the 15 steps run here cover only about 146. The walker is therefore
    // still under way at the snapshot and when it is restored, and the path can be seen to
    // survive.
    const CollidePoint there = {-2800, 3000, 0, 0};
    walker->AppendPathPoint(there, 0);
    map.scene->AdvanceSteps(0.2f);
    EXPECT_NEAR(walker->GetSmoothedSpeed(), 244, 30);
    const CharSnapshot snapshot = walker->GetSnapshot();
    const CollidePoint base = walker->GetBasePosition();
    map.scene->AdvanceSteps(0.4f);
    EXPECT_GT(walker->GetBasePosition().x, base.x + 50);
    walker->RestoreSnapshot(snapshot, map.scene->GetStepCount());
    EXPECT_NEAR(walker->GetBasePosition().x, base.x, 0.01f);
    EXPECT_FALSE(walker->IsIdle());  // the path stays
    const unsigned failures = DataCheckGetFailures();
    // Only x differs from the snapshot that was just accepted, so the position alone causes the
    // refusal. No step runs in between, so the walker must still be exactly where the first
    // restore put it.
    CharSnapshot outside = snapshot;
    outside.position.x = 1.0e6f;
    walker->RestoreSnapshot(outside, 0);
    EXPECT_NEAR(walker->GetBasePosition().x, base.x, 0.01f);
    EXPECT_GT(DataCheckGetFailures(), failures);
    EXPECT_EQ(walker->GetRadius(), 1.6f);  // capped
    walker->Release();
}

}  // namespace
