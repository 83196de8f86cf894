/*
 * Exercises the collision scene's helper services with small hand-computed cases: moving points,
 * directions and poses between platform-local and world space, clipping segments, blending tracked
 * bodies, limits and prop keys, box searches and timed debug shapes. Most scene tests build a map
 * from a written collide file, attach objects that live on the test's own stack, compare results
 * with worked numbers, then detach those objects before they go out of scope. Scene-level calls
 * take map units, 32 to one physics unit, while CoTransform and the Bullet bodies work in physics
 * units, so many expected values differ by that factor. One test also publishes its map through
 * the global map thunk and must withdraw it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <btBulletDynamicsCommon.h>

#include "Core/Basics/SectionTransform.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Collide/CoSectionTransformer.h"
#include "Engine/Map/Collide/CoTransform.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/TestDataHome.h"

namespace {

using cotest::CollideMap;
using cotest::WriteCollideMap;

// Gives the scene tests their own suite name on top of the shared CollideTest set-up. The
// CollideTransformTest cases use plain TEST because they only do arithmetic and need no scene.
class CollideServicesTest : public cotest::CollideTest {};

// A platform turned a quarter about the vertical and moved by (10, 0, 0).
struct CTestPlatform final : ICollidePlatform {
    // The stored frame is offset by 20 and the other frames by 10, so a result shows which frame
    // the caller asked for. The rotation is the same in both.
    CoTransform GetPlatformTransform(CollidePlatformFrame frame) const override {
        CoTransform t;
        // A quaternion holds the sine and cosine of half the turn, so a quarter turn of pi/2 needs
        // pi/4, about 0.7853982.
        const float half = 0.7853982f;
        t.rotation = {0, 0, std::sin(half), std::cos(half)};
        t.translation = {frame == COLLIDE_FRAME_STORED ? 20.0f : 10.0f, 0, 0};
        t.section = 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;
        return t;
    }
};

// The quarter turn takes (1, 0, 0) to (0, 1, 0), and the translation then gives (10, 1, 0). The
// conversion works in place and also drops the local flag while keeping section 5, which marks the
// point as already converted. The inverse takes the bare world vector and must return to (1, 0,
// 0).
TEST(CollideTransformTest, ALocalPointBecomesAWorldPointOfItsSection) {
    CTestPlatform platform;
    const CoTransform t = platform.GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    CoPoint point = {{1, 0, 0}, 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    t.TransformPointInOut(&point);
    EXPECT_NEAR(point.v.x, 10, 1e-5);
    EXPECT_NEAR(point.v.y, 1, 1e-5);
    EXPECT_EQ(point.section, 5 | SECTION_FLAG_SECTION);
    const CoPoint back = t.InverseTransformPoint(point.v);
    EXPECT_NEAR(back.v.x, 1, 1e-5);
    EXPECT_NEAR(back.v.y, 0, 1e-5);
}

TEST(CollideTransformTest, EulerAnglesAndQuaternionsRoundTrip) {
    const Coord3f zero = CoQuaternionToEuler({0, 0, 0, 1});
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
    const Quaternion identity = CoEulerToQuaternion(zero.x, zero.y, zero.z);
    EXPECT_EQ(identity.w, 1);
    // The fixed seed repeats the same 100 triples on each run, so the index printed on a failure
    // identifies the same angles again.
    std::mt19937 random(103);
    // The x angle stays within 1.4, short of pi/2, where the Euler form stops being unique.
    // Doubling the draw for y and z gives up to 2.8, still under pi, so no angle can come back
    // wrapped by a full turn.
    std::uniform_real_distribution<float> angle(-1.4f, 1.4f);
    for (unsigned i = 0; i < 100; ++i) {
        const Coord3f e = {angle(random), angle(random) * 2, angle(random) * 2};
        const Coord3f back = CoQuaternionToEuler(CoEulerToQuaternion(e.x, e.y, e.z));
        EXPECT_NEAR(back.x, e.x, 1e-4) << i;
        EXPECT_NEAR(back.y, e.y, 1e-4) << i;
        EXPECT_NEAR(back.z, e.z, 1e-4) << i;
    }
    // The quaternion is Ry(ry) Rx(rx) Rz(-rz) of the kit's axes.
    const Quaternion q = CoEulerToQuaternion(0.3f, 0.2f, 0.9f);
    // In a Bullet quaternion product the rightmost factor acts first, so this turns about z, then
    // x, then y. Three different angles make a swapped order or a wrong sign show up in the
    // result.
    const btQuaternion k = btQuaternion(btVector3(0, 1, 0), 0.2f) * btQuaternion(btVector3(1, 0, 0), 0.3f) *
                           btQuaternion(btVector3(0, 0, 1), -0.9f);
    EXPECT_NEAR(q.x, k.x(), 1e-6);
    EXPECT_NEAR(q.y, k.y(), 1e-6);
    EXPECT_NEAR(q.z, k.z(), 1e-6);
    EXPECT_NEAR(q.w, k.w(), 1e-6);
}

TEST_F(CollideServicesTest, SectionPointsMoveOnlyWhenLocalToARegisteredPlatform) {
    CollideMap map(WriteCollideMap(nullptr));
    CTestPlatform platform;
    const CollidePoint local = {32, 0, 0, 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    const CollidePoint onSection = {32, 0, 0, 5 | SECTION_FLAG_SECTION};
    // Nothing registered: unchanged.
    EXPECT_EQ(map.scene->SectionPointToWorld(local).x, 32);
    // The scene is given the address of a stack object, so the test unregisters it before it goes
    // out of scope. From here a local point of section 5 converts: 32 map units are 1 physics
    // unit, turned and moved to (10, 1, 0), which is (320, 32, 0) in map units.
    map.scene->RegisterPlatform(5, &platform);
    const CollidePoint world = map.scene->SectionPointToWorld(local);
    EXPECT_NEAR(world.x, 320, 1e-3);
    EXPECT_NEAR(world.y, 32, 1e-3);
    EXPECT_EQ(world.section, 5 | SECTION_FLAG_SECTION);
    EXPECT_EQ(map.scene->SectionPointToWorld(onSection).x, 32);  // bit 30 clear: already a world point
    const CollidePoint other = {32, 0, 0, 6 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    EXPECT_EQ(map.scene->SectionPointToWorld(other).x, 32);
    // A direction is turned but not moved: (1, 0, 0) becomes (0, 1, 0), without the platform's 10
    // being added.
    const Coord3f direction = map.scene->LocalToWorldDirection(5, {1, 0, 0}, false);
    EXPECT_NEAR(direction.y, 1, 1e-5);
    const Coord3f toLocal = map.scene->WorldToLocalDirection(5, direction, false);
    EXPECT_NEAR(toLocal.x, 1, 1e-5);
    CoTransform stored;
    stored.section = 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;
    // The expected 20 is the stored frame's offset; the current frame would have given 10.
    EXPECT_NEAR(map.scene->LocalToWorldTransform(stored, true).translation.x, 20, 1e-5);
    map.scene->UnregisterPlatform(5);
    EXPECT_EQ(map.scene->FindPlatformBySection(5), nullptr);
}

// The global section transformer, installed with the collision system,
// moves points, directions, rotations and poses of a section through the
// current map's platform of that section and back; with no current map, no
// such platform or a world point, the input comes back as it was.
TEST_F(CollideServicesTest, TheGlobalSectionTransformerMovesThroughTheCurrentMapsPlatforms) {
    ISectionTransformer* t = GetGlobalSectionTransformer();
    ASSERT_EQ(t, CollideSectionTransformer());
    const uint32_t local = 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;
    const Coord3f point = {32, 0, 0};
    // Asked before any map is published, so the transformer has no scene to look in and must hand
    // the point back.
    EXPECT_EQ(t->PointToWorld(point, local, false).x, 32) << "no current map";
    CollideMap map(WriteCollideMap(nullptr));
    CTestPlatform platform;
    map.scene->RegisterPlatform(5, &platform);
    // The transformer finds its platforms through the current map, so the map has to be in the
    // thunk's list and carry the scene as its collide module. The assertion below confirms that
    // lookup before anything depends on it.
    MapThunkGet()->tiles.Add(map.map);
    map.map->SetModule(MAP_MODULE_COLLIDE, map.scene);
    ASSERT_EQ(CollideGetScene(), map.scene);
    // The test platform answers the same for both frames, so one set of expected numbers serves
    // both passes.
    for (bool interpolated : {false, true}) {
        SCOPED_TRACE(interpolated ? "interpolated" : "current");
        const Coord3f world = t->PointToWorld(point, local, interpolated);
        EXPECT_NEAR(world.x, 320, 1e-3);
        EXPECT_NEAR(world.y, 32, 1e-3);
        const Coord3f direction = t->DirectionToWorld({1, 0, 0}, local, interpolated);
        EXPECT_NEAR(direction.y, 1, 1e-5);
        EXPECT_NEAR(t->DirectionToLocal(direction, local, interpolated).x, 1, 1e-5);
        // The quarter turn about the vertical, whose turn of x is y.
        const Quaternion turned = t->RotationToWorld({0, 0, 0, 1}, local, interpolated);
        EXPECT_NEAR(turned.z, std::sin(0.7853982f), 1e-5);
        EXPECT_NEAR(turned.w, std::cos(0.7853982f), 1e-5);
        const Quaternion back = t->RotationToLocal(turned, local, interpolated);
        EXPECT_NEAR(back.w, 1, 1e-5);
        const SectionPose pose = t->PoseToWorld({point, {0, 0, 0, 1}}, local, interpolated);
        EXPECT_NEAR(pose.position.y, 32, 1e-3);
        EXPECT_NEAR(pose.rotation.z, turned.z, 1e-6);
    }
    // Worked backwards: (320, 32, 0) is (10, 1, 0) in physics units, less the offset (0, 1, 0),
    // turned back (1, 0, 0), which is 32 map units along x.
    const Coord3f toLocal = t->PointToLocal({320, 32, 0}, local);
    EXPECT_NEAR(toLocal.x, 32, 1e-3);
    EXPECT_NEAR(toLocal.y, 0, 1e-3);
    EXPECT_EQ(t->PointToWorld(point, 5 | SECTION_FLAG_SECTION, false).x, 32) << "a world point of the section";
    EXPECT_EQ(t->PointToWorld(point, 6 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL, false).x, 32) << "no platform";
    EXPECT_EQ(t->RotationToWorld({0, 0, 0, 1}, 6 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL, false).w, 1);
    // The thunk is global and outlasts this test, so the module and the map are withdrawn here,
    // while both still exist.
    map.map->SetModule(MAP_MODULE_COLLIDE, nullptr);
    MapThunkGet()->tiles.Clear();
    map.scene->UnregisterPlatform(5);
}

// The second case enters the box at x = 0, 10 units after its start at -10, and that is the
// reported cut; the part beyond x = 10 does not count towards it. A segment wholly inside has a
// cut of 0.
TEST_F(CollideServicesTest, SegmentsAreClippedToTheBoxWithTheLengthCutFromTheirStart) {
    const Coord3f low = {0, 0, 0}, high = {10, 10, 10};
    struct Case {
        Coord3f from, to;
        bool kept;
        float cut;
    };
    const Case cases[] = {
        {{1, 1, 1}, {9, 9, 9}, true, 0},
        {{-10, 5, 5}, {20, 5, 5}, true, 10},
        {{20, 20, 20}, {30, 30, 30}, false, 0},
        {{5, 5, -5}, {5, 5, 5}, true, 5},
        {{-5, 20, 5}, {5, 20, 5}, false, 0},  // parallel outside one slab
    };
    for (const Case& c : cases) {
        Coord3f from = c.from, to = c.to;
        // Starting from -1 makes the rejected cases prove that the cut is written as 0 even when
        // nothing of the segment is kept.
        float cut = -1;
        EXPECT_EQ(CCollideScene::ClipSegmentToBox(low, high, &from, &to, &cut), c.kept);
        EXPECT_NEAR(cut, c.cut, 1e-5);
    }
}

TEST_F(CollideServicesTest, TrackedBodiesBlendTheirLastTwoSteps) {
    CollideMap map(WriteCollideMap(nullptr));
    btSphereShape sphere(1);
    btCollisionObject body;
    body.setCollisionShape(&sphere);
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0)));
    map.scene->TrackBody(&body);
    // This step records the body at 0, so the move to 4 below gives the next step two different
    // positions to blend.
    map.scene->AdvanceSteps(0.04f);
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(4, 0, 0)));
    map.scene->AdvanceSteps(0.04f);  // the step ends with the body at 4
    EXPECT_NEAR(map.scene->GetInterpolationFraction(), 1, 1e-4);
    EXPECT_NEAR(map.scene->InterpolateBodyTransform(&body).translation.x, 4, 1e-4);
    map.scene->AdvanceSteps(0.02f);  // halfway into the next step: nothing stepped
    EXPECT_NEAR(map.scene->GetInterpolationFraction(), 1.5f, 1e-4);
    // Half a step past the last one, the fraction is 1.5. The expected 6 is 100 * 1.5 * 0.04, with
    // 0.04 the length of a step.
    EXPECT_NEAR(map.scene->ExtrapolatePosition({100, 0, 0}, {0, 0, 0}).x, 6, 1e-3);
    // Completes the step begun by the previous 0.02. The body has not moved since, so both
    // remembered positions are 4 and the blend stays there.
    map.scene->AdvanceSteps(0.02f);
    EXPECT_NEAR(map.scene->InterpolateBodyTransform(&body).translation.x, 4, 1e-4);  // stood still
    map.scene->UntrackBody(&body);
}

TEST_F(CollideServicesTest, LimitsClampsAndPropKeys) {
    cotest::CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    Coord3f inside = {0, 0, 0};
    EXPECT_FALSE(map.scene->ClampToMapBounds(&inside));
    Coord3f outside = {1000, 0, 500};
    EXPECT_TRUE(map.scene->ClampToMapBounds(&outside));
    // The x bound is 6144 / 32 = 192 physics units less a margin of 3, so 1000 is pulled back to
    // 189. The height is cut from 500 to 100, and 101 is refused further down.
    EXPECT_FLOAT_EQ(outside.x, 6144 / 32.0f - 3);
    EXPECT_FLOAT_EQ(outside.z, 100);
    EXPECT_TRUE(map.scene->IsInsideMapBounds({{0, 0, 0}, 0}));
    EXPECT_FALSE(map.scene->IsInsideMapBounds({{0, 0, 101}, 0}));
    EXPECT_TRUE(map.scene->IsWithinPositionLimit({9999 * 32, 0, 0}));
    EXPECT_FALSE(map.scene->IsWithinPositionLimit({10001 * 32, 0, 0}));
    float limits[32] = {};
    // The two slots hold different values so they can be told apart: 2.9 passes only against the
    // 3, and 2.1 fails only against the 2. These checks take physics units, without the factor of
    // 32.
    limits[30] = 2, limits[31] = 3;
    map.scene->SetLimits(limits);
    EXPECT_TRUE(map.scene->IsWithinPositionLimitRaw({2.9f, 0, 0}));
    EXPECT_FALSE(map.scene->IsWithinSecondLimit({2.1f, 0, 0}));
    EXPECT_TRUE(map.scene->HasProp(cotest::PROP_TOKEN));
    EXPECT_EQ(map.scene->NewPropKey(), 0x20000001u);
    EXPECT_EQ(map.scene->NewPropKey(), 0x20000002u);
    // A key that a keyframed collider holds (here one the server gave) is
    // not handed out again while the collider lives.
    const Quaternion identity = {0, 0, 0, 1};
    CColliderKeyframed* held =
        CColliderKeyframed::CreatePrimitive(map.scene, {0, 0, 0}, identity, 0x5, 0x20000004u, 8, 8, nullptr);
    // An id of 0 makes the collider draw its own key. Keys 1 and 2 are used, so it gets
    // 0x20000003; the next request skips 0x20000004, which the first collider holds, and returns
    // 0x20000005.
    CColliderKeyframed* made =
        CColliderKeyframed::CreatePrimitive(map.scene, {0, 0, 0}, identity, 0x5, 0, 8, 8, nullptr);
    EXPECT_EQ(made->GetPropId(), 0x20000003u);
    EXPECT_EQ(map.scene->NewPropKey(), 0x20000005u);
    held->Release();
    made->Release();
}

// The smallest concrete collider: its kind is chosen by the caller and stepping does nothing, so a
// search can be tested by kind alone.
class CKindCollider final : public CCollider {
public:
    CKindCollider(CCollideScene* scene, uint32_t kind) : CCollider(kind, scene, nullptr) {}
    void Step(float, uint32_t) override {}
};

TEST_F(CollideServicesTest, BoxSearchesFindCollidersOfTheMaskedKindsOnly) {
    CollideMap map(WriteCollideMap(nullptr));
    btSphereShape sphere(1);
    btCollisionObject keyframedBody, dynamicBody;
    CKindCollider keyframed(map.scene, COLLIDER_TYPE_KEYFRAMED), dynamic(map.scene, COLLIDER_TYPE_DYNAMIC);
    // Both bodies share one shape and one position, so only the kind can decide which of them a
    // search returns.
    for (auto [collider, body, layer] : {std::tuple{&keyframed, &keyframedBody, 4u}, std::tuple{&dynamic, &dynamicBody, 3u}}) {
        body->setCollisionShape(&sphere);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1, 1, 1)));
        collider->SetBody(body, layer);
        collider->EnterScene();
    }
    const float box[6] = {-100, 0, -100, 100, 100, 0};  // over a terrain tile too
    TArray<CCollider*> found;
    // The mask has one bit per collider kind, and bit 2 selects the keyframed one. Results go into
    // the caller's array, which is cleared before the second search.
    map.scene->FindCollidersInBox(1u << 2, box, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], &keyframed);
    found.Clear();
    map.scene->FindCollidersInBox(~0u, box, &found);
    EXPECT_EQ(found.Count(), 2u);  // the terrain tile under them is never listed
    // The bodies and their shape belong to the test, so each collider leaves the scene and then
    // lets go of its body before they are destroyed.
    keyframed.LeaveScene();
    dynamic.LeaveScene();
    keyframed.ClearBody();
    dynamic.ClearBody();
}

}  // namespace

#include "Engine/Map/Collide/CoDebug.h"

namespace {

TEST_F(CollideServicesTest, DebugPrimitivesLastTheirDurationAndClearOnlyOnTheWord) {
    CollideMap map(WriteCollideMap(nullptr));
    // Without the debug object every forwarder does nothing.
    map.scene->DebugAddPoint({0, 0, 0}, 0xFFFF0000, 1);
    EXPECT_EQ(map.scene->GetDebug(), nullptr);
    map.scene->CreateDebug();
    CCollideDebug* debug = map.scene->GetDebug();
    EXPECT_FALSE(debug->StartServing(0));  // no viewer on this platform
    map.scene->DebugAddPoint({32, 64, -96}, 0xFFFF0000, 0);
    map.scene->DebugAddLine({0, 0, 0}, {32, 0, 0}, 0xFF00FF00, 0.1f);
    ASSERT_EQ(debug->GetPrimitiveCount(), 2u);
    // The conversion divides by 32 and also flips the sign of z: -96 becomes 3, not -3.
    EXPECT_EQ(debug->GetPrimitive(0).a.z, 3.0f);  // physics units
    map.scene->AdvanceSteps(0.04f);  // a zero duration lasts one step
    ASSERT_EQ(debug->GetPrimitiveCount(), 1u);
    EXPECT_EQ(debug->GetPrimitive(0).kind, 1u);
    // The line was given 0.1 seconds. It outlived the first 0.04, but 0.12 have now passed in
    // total, so it is gone.
    map.scene->AdvanceSteps(0.08f);
    EXPECT_EQ(debug->GetPrimitiveCount(), 0u);
    map.scene->DebugAddWireSphere({0, 0, 0}, 32, 2, 1, 0xFFFFFFFF, 5);
    // 4 meridians of 2 segments and one parallel of 4.
    EXPECT_EQ(debug->GetPrimitiveCount(), 12u);
    // A longer word, a shorter one and the word followed by more text must each leave the 12 lines
    // alone, so the text has to match as a whole.
    for (const char16_t* text : {u"clears", u"cl", u"clear all"})
        map.scene->DebugRemovePrimitives(text);
    EXPECT_EQ(debug->GetPrimitiveCount(), 12u);
    map.scene->DebugRemovePrimitives(u"CLR");
    EXPECT_EQ(debug->GetPrimitiveCount(), 0u);
    // The first argument tags a primitive, and removal by number takes only those with that tag,
    // so the point added under 8 remains.
    debug->AddPoint(7, {0, 0, 0}, 0, 1);
    debug->AddPoint(8, {0, 0, 0}, 0, 1);
    debug->RemovePrimitives(7);
    EXPECT_EQ(debug->GetPrimitiveCount(), 1u);
}

}  // namespace
