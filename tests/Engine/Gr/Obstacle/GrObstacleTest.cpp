// Obstacles: placements and the swept scene box, scene registration (kept,
// moved, dropped, never for capsules and cylinders), the visibility word,
// and the record the clouds copy.

#include <gtest/gtest.h>

#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Obstacle/GrObstacle.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/Cloth/GrClothTestSupport.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// The fixture gives a test a scene of its own, made once the base has set the device up and
// released before the base takes it down. An obstacle holds a reference to its scene, so the tests
// release their obstacles before they end.
class GrObstacleTest : public GrEffectDrawTest {
protected:
    void SetUp() override {
        GrEffectDrawTest::SetUp();
        m_scene = GrSceneCreate();
    }
    void TearDown() override {
        m_scene->Release();
        GrEffectDrawTest::TearDown();
    }
    // The obstacles the scene's index holds in x = lo..hi near y = z = 0.
    uint32_t Found(float lo, float hi, IGrObstacle** out = nullptr) {
        // The query box reaches 1 to either side of the axis in y and z, so an obstacle counts
        // when its registered box meets that narrow bar, wherever its centre lies.
        const Coord3f min{lo, -1, -1}, max{hi, 1, 1};
        void* objects[4] = {};
        const uint32_t n = GrSceneQueryObjects(m_scene, &min, &max, objects, 4, 1, nullptr, nullptr);
        // With nothing found, out keeps the value the caller gave it.
        if (out && n)
            *out = static_cast<IGrObstacle*>(objects[0]);
        return n;
    }
    GrScene* m_scene = nullptr;
};

// The fourth shape number, the radius of the round shapes, stays 0 here: a plane's reach comes
// from its two half sizes. The default mask of 1 shares its bit with the affinity used in the
// cloud test.
GrObstacle* Plane(float halfWidth, float halfLength, uint32_t mask = 1) {
    const float shape[4] = {halfWidth, halfLength, 0, 0};
    return GrObstacleCreate(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE, mask, shape, 0.5f, 0, 0);
}

TEST_F(GrObstacleTest, AMovingPlaneSweepsItsBoxFromTheLastPlacementPaddedByItsRadius) {
    GrObstacle* plane = Plane(3, 4);
    plane->SetScene(m_scene);
    EXPECT_FALSE(plane->IsRegistered()) << "not placed yet";
    plane->SetTransform(GrTestTranslation(0, 0, 0));
    ASSERT_TRUE(plane->IsRegistered());
    // Half sizes 3 and 4 give the half diagonal sqrt(9 + 16) = 5, and the box extends that far
    // whichever way the plane is turned.
    EXPECT_FLOAT_EQ(plane->GetBound().m_boxExtent.x, 5) << "a new obstacle does not sweep";
    plane->SetTransform(GrTestTranslation(10, 0, 0));
    EXPECT_FLOAT_EQ(plane->GetBound().m_boxExtent.x, 5) << "nor does one whose visibility was never settled";
    // The model runtime settles the visibility every frame before placing.
    plane->SetVisible(true);
    plane->SetTransform(GrTestTranslation(0, 0, 0));
    // The first of these two placements puts the start back at the origin; the second sweeps from
    // there. Centres 0 and 10, padded by 5, give a box from -5 to 15 in x, while y did not move
    // and stays at -5 to 5.
    plane->SetTransform(GrTestTranslation(10, 0, 0));
    const GrBound& b = plane->GetBound();
    EXPECT_FLOAT_EQ(b.m_center.x - b.m_boxExtent.x, -5);
    EXPECT_FLOAT_EQ(b.m_center.x + b.m_boxExtent.x, 15);
    EXPECT_FLOAT_EQ(b.m_center.y - b.m_boxExtent.y, -5);
    Coord3f previous;
    plane->GetPreviousTranslation(&previous);
    EXPECT_EQ(previous.x, 0);
    // The next placement sweeps from x = 10: the origin is out of the box.
    plane->SetTransform(GrTestTranslation(20, 0, 0));
    // Centres 10 and 20 padded by 5 span 5 to 25, so the query around the origin must come back
    // empty and the one around 15 must hit.
    EXPECT_FLOAT_EQ(plane->GetBound().m_center.x - plane->GetBound().m_boxExtent.x, 5);
    EXPECT_EQ(Found(-1, 1), 0u);
    IGrObstacle* found = nullptr;
    EXPECT_EQ(Found(14, 16, &found), 1u);
    // The index hands back untyped pointers that Found reads as IGrObstacle, so the plane is cast
    // to that base before the two are compared.
    EXPECT_EQ(found, static_cast<IGrObstacle*>(plane));
    plane->Release();
    EXPECT_EQ(Found(-100, 100), 0u) << "the last release unregisters";
}

TEST_F(GrObstacleTest, TheSceneIsHeldOnceAndTheSameSceneKeepsTheRegistration) {
    GrObstacle* sphere = GrObstacleCreateEmpty();
    sphere->SetShapeType(GR_OBSTACLE_SHAPE_SPHERE);
    const float shape[4] = {0, 0, 0, 2};
    sphere->SetShapeData(shape);
    sphere->SetTransform(GrTestTranslation(1, 1, 1));
    const uint32_t sceneRefs = m_scene->GetRefCount();
    // The sphere already has a place, so its box (1 - 2 = -1 to 1 + 2 = 3 on each axis) can enter
    // the index without another SetTransform.
    sphere->SetScene(m_scene);
    EXPECT_EQ(m_scene->GetRefCount(), sceneRefs + 1);
    ASSERT_EQ(Found(-2, 4), 1u) << "placed before the scene came: registered at once";
    // Setting the same scene again must neither take a second reference nor enter the sphere
    // twice; a second entry would make Found return 2.
    sphere->SetScene(m_scene);
    EXPECT_EQ(m_scene->GetRefCount(), sceneRefs + 1);
    EXPECT_EQ(Found(-2, 4), 1u);
    sphere->SetScene(nullptr);
    EXPECT_EQ(Found(-2, 4), 0u);
    EXPECT_EQ(m_scene->GetRefCount(), sceneRefs);
    sphere->Release();
}

TEST_F(GrObstacleTest, CapsulesAndCylindersInASceneAreNotRegistered) {
    // The value 7 goes through the same steps as the two named shapes and must be kept out of the
    // index like them.
    for (uint32_t shape : {GR_OBSTACLE_SHAPE_CAPSULE, GR_OBSTACLE_SHAPE_CYLINDER, 7u}) {
        const float data[4] = {0, 0, 2, 1};
        GrObstacle* obstacle = GrObstacleCreate(shape, 0, 1, data, 0, 0, 0);
        obstacle->SetScene(m_scene);
        obstacle->SetTransform(GrTestTranslation(0, 0, 0));
        EXPECT_FALSE(obstacle->IsRegistered()) << shape;
        // As a sphere the same data is usable: its fourth number gives radius 1. The placement
        // that follows puts the obstacle into the index.
        obstacle->SetShapeType(GR_OBSTACLE_SHAPE_SPHERE);
        obstacle->SetTransform(GrTestTranslation(0, 0, 0));
        EXPECT_TRUE(obstacle->IsRegistered()) << shape;
        // Turning back to the unregistered shape has to drop the entry by itself, as no placement
        // follows before the query.
        obstacle->SetShapeType(shape);
        EXPECT_EQ(Found(-10, 10), 0u) << shape;
        obstacle->Release();
    }
}

TEST_F(GrObstacleTest, BitFourTellsWhetherTheLastSetVisibleChangedBitThree) {
    const float data[4] = {0, 0, 0, 1};
    GrObstacle* obstacle = GrObstacleCreate(GR_OBSTACLE_SHAPE_SPHERE, 0, 1, data, 0, 0, GR_OBSTACLE_FLAG_DISABLED);
    EXPECT_FALSE(obstacle->IsVisible());
    obstacle->SetVisible(true);
    EXPECT_TRUE(obstacle->IsVisible());
    EXPECT_EQ(obstacle->GetFlags() & GR_OBSTACLE_FLAG_VISIBILITY_CHANGED, GR_OBSTACLE_FLAG_VISIBILITY_CHANGED);
    // Repeating the value changes nothing, so the bit must go down again; it speaks of the last
    // call alone and does not add up over several.
    obstacle->SetVisible(true);
    EXPECT_EQ(obstacle->GetFlags() & GR_OBSTACLE_FLAG_VISIBILITY_CHANGED, 0u);
    // A visibility change makes the next placement a fresh start: no sweep.
    obstacle->SetTransform(GrTestTranslation(0, 0, 0));
    // Hiding raises the changed bit, so the placement at 50 also becomes the previous one. Without
    // that, the previous x would still read 0.
    obstacle->SetVisible(false);
    obstacle->SetTransform(GrTestTranslation(50, 0, 0));
    Coord3f previous;
    obstacle->GetPreviousTranslation(&previous);
    EXPECT_EQ(previous.x, 50);
    obstacle->Release();
}

TEST_F(GrObstacleTest, SphereAndRecordFollowThePlacementForCloudsAndCloth) {
    const float data[4] = {1, 2, 3, 4};
    GrObstacle* obstacle = GrObstacleCreate(GR_OBSTACLE_SHAPE_SPHERE, GR_OBSTACLE_BOUNCE, 0x6, data, 0.25f, 9, 0);
    Matrix43 m = GrTestTranslation(5, 6, 7);
    // A uniform scale of 2 separates world sizes from local ones: the sphere reports 4 * 2 = 8,
    // while the record keeps the local radius 4 and leaves the scale to its matrix.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 2;
    obstacle->SetTransform(m);
    Coord3f centre;
    float radius = 0;
    obstacle->GetSphere(&centre, &radius);
    EXPECT_EQ(centre.x, 5);
    EXPECT_FLOAT_EQ(radius, 8);
    const GrObstacleRecord& r = obstacle->GetRecord();
    EXPECT_EQ(r.mask, 6u);
    EXPECT_EQ(r.shape, GR_OBSTACLE_SHAPE_SPHERE);
    EXPECT_EQ(r.friction, 0.25f);
    EXPECT_EQ(r.radius, 4);
    EXPECT_EQ(r.radialForce, 9);
    // The record's matrix is the inverse of the placement: scale 1 / 2 = 0.5 and x translation -5
    // * 0.5 = -2.5.
    EXPECT_FLOAT_EQ(r.toObstacle.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(r.toObstacle.m[0][3], -2.5f);
    float back[4];
    obstacle->GetShapeData(back);
    EXPECT_EQ(back[2], 3) << "the cloth's length";
    obstacle->Release();
}

TEST_F(GrObstacleTest, ACloudsParticleDiesAtASceneObstacle) {
    GrObstacle* floor = Plane(10, 10);
    floor->SetScene(m_scene);
    floor->SetTransform(GrTestTranslation(0, 0, 0));
    GrCloud* cloud = GrTestCloud();
    GrCloudEmitterData d = GrTestEmitter();
    d.flags = GR_CLOUD_PARTICLE_COLLIDE_SCENE;
    d.affinity = 1;
    // With no spawning, the total counts just the particle placed by hand, so a drop to 0 means
    // that one died.
    d.spawnProbability = 0;
    GrCloudAddEmitter(cloud, d);
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
    GrTestPlace(cloud, 0, {0, 0, -3}, 10, 5, {0, 0, 1});
    GrCloudAdvance(cloud, m_scene, 0.1f, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(GrCloudGetParticleTotal(cloud), 1u);
    // The particle outlived the first step; put at height -0.05, close to the floor at 0, it must
    // be gone after the second.
    GrTestSetHeight(cloud, 0, 0, -0.05f);
    GrCloudAdvance(cloud, m_scene, 0.1f, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(GrCloudGetParticleTotal(cloud), 0u);
    cloud->Release();
    GrCloudFlushReleased();
    floor->Release();
}

TEST_F(GrObstacleTest, ClothReadsTheLengthAndRadiusOfItsShapeData) {
    GrTestClothPatch patch;
    patch.columns = 2;
    patch.rows = 1;
    patch.lockTopRow = false;
    GrCloth* cloth = patch.Create();
    ASSERT_NE(cloth, nullptr);
    // A capsule of length 10 and radius 1 whose axis (the negated third
    // column) runs along +x.
    const float data[4] = {0, 0, 10, 1};
    GrObstacle* capsule = GrObstacleCreate(GR_OBSTACLE_SHAPE_CAPSULE, 0, 1, data, 0, 0, 0);
    Matrix43 alongX{};
    // The other two columns complete a rotation: (0, 0, 1) cross (0, 1, 0) is (-1, 0, 0), the
    // third column.
    alongX.m[2][0] = 1;
    alongX.m[1][1] = 1;
    alongX.m[0][2] = -1;
    capsule->SetTransform(alongX);
    GrClothAddCollider(cloth, capsule);
    EXPECT_EQ(capsule->GetRefCount(), 2u);
    // The reference points into the cloth's current positions, so writing to it moves the cloth
    // point and GrClothCollide's result can be read back through it.
    Coord3f& point = cloth->m_cps[cloth->m_lodLevel].Current()[1];
    point = {5, 0.5f, 0};
    GrClothCollide(cloth, *capsule);
    EXPECT_NEAR(point.y, 1, 1e-4f) << "pushed to the capsule's surface";
    // The point is 0.5 past the end and 0.5 off the axis, about 0.71 from the end point. A round
    // cap of radius 1 would push it, so staying put shows that the far end is cut flat.
    point = {10.5f, 0.5f, 0};
    GrClothCollide(cloth, *capsule);
    EXPECT_NEAR(point.y, 0.5f, 1e-4f) << "beyond its length";
    GrClothRelease(cloth);
    // The cloth held the second reference to its collider and gives it back on release.
    EXPECT_EQ(capsule->GetRefCount(), 1u);
    capsule->Release();
}

}  // namespace
