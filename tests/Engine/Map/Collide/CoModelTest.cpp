/*
 * Checks collision models inside a loaded scene: the layer each reports against the layer its body
 * carries, terrain sphere contacts against downward rays, and a prop's body through a change of
 * state. Bodies and contacts work in physics units, while ray hits come back in game units with z
 * reversed, so values pass through CollideToPhysics or a sign change before they are compared.
 * Rays take a layer mask that is matched against the body's layer, not the model's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoModels.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideModelTest : public cotest::CollideTest {};

TEST_F(CollideModelTest, ModelsReportTheirClassLayerEvenOnTheFallbackBox) {
    for (const bool shapeless : {false, true}) {
        cotest::CollideChunkFixture fixture;
        // A zero count and a null pointer leave the geometry with nothing to build a shape from,
        // while the models that refer to it stay in the map.
        if (shapeless)
            fixture.geometries[0] = {{0.5f, 0.5f, 0.5f}, 0, nullptr};
        cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
        unsigned kinds[4] = {};
        for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i) {
            auto& entity = const_cast<CCollideEntity&>(map.scene->GetEntity(i));
            const uint32_t layer = entity.GetCollisionLayer();
            // The body's user index holds the layer it collides on. It can differ from the
            // entity's own layer: a shapeless obstacle still reports the obstacle layer while its
            // body carries COLLIDE_LAYER_NO_SHAPE.
            const int bodyLayer = entity.body->getUserIndex();
            EXPECT_EQ(entity.GetCollider(), nullptr);
            switch (layer) {
            case COLLIDE_LAYER_TERRAIN:
                ++kinds[0];
                EXPECT_EQ(entity.GetModelTerrain(), &entity);
                EXPECT_EQ(bodyLayer, COLLIDE_LAYER_TERRAIN);
                break;
            case COLLIDE_LAYER_OBSTACLE:
                ++kinds[1];
                ASSERT_EQ(entity.GetModelObstacle(), &entity);
                EXPECT_EQ(entity.GetModelProp(), nullptr);
                EXPECT_EQ(map.scene->FindObstacle(0), &entity);
                break;
            case COLLIDE_LAYER_PROP:
                ++kinds[2];
                ASSERT_EQ(entity.GetModelProp(), &entity);
                EXPECT_EQ(entity.GetModelProp()->GetPropId(), cotest::PROP_TOKEN);
                break;
            case COLLIDE_LAYER_ZONE:
                ++kinds[3];
                EXPECT_EQ(entity.GetModelZone(), &entity);
                break;
            default:
                ADD_FAILURE() << layer;
            }
            // A geometry without a shape stands as a small box on layer 15.
            if (layer != COLLIDE_LAYER_TERRAIN) {
                EXPECT_EQ(bodyLayer, static_cast<int>(shapeless ? uint32_t{COLLIDE_LAYER_NO_SHAPE} : layer)) << layer;
            }
        }
        // The fixture places one model of each of these kinds. The number of terrain tiles depends
        // on the map, so it is only compared with the pool's count.
        EXPECT_EQ(kinds[1], 1u);
        EXPECT_EQ(kinds[2], 1u);
        EXPECT_EQ(kinds[3], 1u);
        // Every model came from the scene's pools.
        EXPECT_EQ(map.scene->GetPooledModelCount(COLLIDE_LAYER_TERRAIN), kinds[0]);
        EXPECT_EQ(map.scene->GetPooledModelCount(COLLIDE_LAYER_OBSTACLE), 1u);
        EXPECT_EQ(map.scene->GetPooledModelCount(COLLIDE_LAYER_PROP), 1u);
        EXPECT_EQ(map.scene->GetPooledModelCount(COLLIDE_LAYER_ZONE), 1u);
        EXPECT_EQ(map.scene->FindObstacle(1), nullptr);
        // The shapeless obstacle still stands in the world, and says it is one.
        CollideHit hit;
        const float* at = fixture.obstacles[0].translate;
        // The mask has to name the body's layer or the ray passes through the box, yet the hit
        // must still report the obstacle's layer in both passes.
        const uint32_t mask = CollideLayerBit(shapeless ? COLLIDE_LAYER_NO_SHAPE : COLLIDE_LAYER_OBSTACLE);
        ASSERT_TRUE(CollideCastRayFirst(map.scene, CollideToPhysics({at[0], at[1], -2000}),
                                        CollideToPhysics({at[0], at[1], 2000}), mask, &hit))
            << shapeless;
        EXPECT_EQ(hit.layer, COLLIDE_LAYER_OBSTACLE);
    }
}

TEST_F(CollideModelTest, SphereContactsLieOnTheTileTrianglesUnderTheCentre) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    // A fixed seed repeats the same points on each run, so a failing position can be reproduced.
    std::mt19937 random(108);
    unsigned tiles = 0;
    for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i) {
        auto& entity = const_cast<CCollideEntity&>(map.scene->GetEntity(i));
        CModelTerrain* terrain = entity.GetModelTerrain();
        if (!terrain)
            continue;
        ++tiles;
        btVector3 low, high;
        entity.body->getCollisionShape()->getAabb(entity.body->getWorldTransform(), low, high);
        // Inside the map's bounds, which lie 3 units within the terrain.
        std::uniform_real_distribution<float> x(low.x() + 4, high.x() - 4), y(low.y() + 4, high.y() - 4);
        for (unsigned k = 0; k < 20; ++k) {
            // Starting 2 above the tile's highest point keeps the sphere of radius 0.5 clear of
            // the ground, so the distance is a positive gap. Braced initialisers run left to
            // right, so x is drawn before y.
            const Coord3f centre = {x(random), y(random), high.z() + 2};
            Coord3f normal;
            float distance = 0;
            terrain->GetSphereContact(centre, 0.5f, &normal, &distance);
            CollideHit hit;
            // The ray ends 1 below the tile's lowest point, so it must cross the surface directly
            // under the centre and gives an independent answer for the same triangle.
            ASSERT_TRUE(CollideCastRayFirst(map.scene, centre, {centre.x, centre.y, low.z() - 1},
                                            CollideLayerBit(COLLIDE_LAYER_TERRAIN), &hit));
            const Coord3f ground = CollideToPhysics({hit.position.x, hit.position.y, hit.position.z});
            const Coord3f hitNormal = {hit.normal.x, hit.normal.y, -hit.normal.z};
            // The vertical gap times the normal's z is the distance from the centre to the
            // triangle's plane, and the radius comes off that. With a gap of 3 and a normal z of
            // 0.8 this is 2.4 - 0.5 = 1.9.
            EXPECT_NEAR(distance, (centre.z - ground.z) * normal.z - 0.5f, 1e-3f) << centre.x << " " << centre.y;
            EXPECT_NEAR(normal.x, hitNormal.x, 1e-3f);
            EXPECT_NEAR(normal.y, hitNormal.y, 1e-3f);
            EXPECT_NEAR(normal.z, hitNormal.z, 1e-3f);
        }
        // Over no cell: straight up and as far as the kit's reals go.
        Coord3f normal;
        float distance = 0;
        terrain->GetSphereContact({high.x() + 1, low.y() + 1, 0}, 0.5f, &normal, &distance);
        EXPECT_EQ(normal.z, 1.0f);
        uint32_t bits = 0;
        // Comparing the bits pins the exact value, which EXPECT_FLOAT_EQ wouldn't, as it accepts
        // neighbouring floats. Copying with memcpy avoids reading a float through an integer
        // pointer.
        std::memcpy(&bits, &distance, sizeof(bits));
        EXPECT_EQ(bits, 0x7F7FFFEEu);
        EXPECT_FLOAT_EQ(distance, COLLIDE_FIELD_FAR);
    }
    // Without a terrain entity the loop would check nothing and the test would still pass.
    EXPECT_GT(tiles, 0u);
}

TEST_F(CollideModelTest, ARebuiltPropStaysInTheWorldAtItsPoseWithTheNewShape) {
    cotest::CollideChunkFixture fixture;
    fixture.AddBlocker();
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    CCollideGeoStore& store = map.scene->GetGeoStore();
    const CollideGeometry* geometry = store.GetGeometry(0);
    const Coord3f at = CollideToPhysics({-1000, 1000, -800});
    // This prop lives on the stack, outside the scene's pools, so the test itself adds its body to
    // the world and releases it before the prop goes away.
    CModelProp prop(0x99, {0, 0, 0, 1}, at, 0, 2.0f, 0, geometry, store);
    // On layer 11 in its first state the prop holds no blockers.
    btRigidBody* body = prop.RebuildBody(map.scene, COLLIDE_LAYER_PROP, false, &prop);
    EXPECT_EQ(prop.GetBlockers(), nullptr);
    ASSERT_TRUE(map.scene->AddBody(body));
    const Coord3f moved = {at.x + 1, at.y, at.z};
    const btQuaternion turn(btVector3(0, 0, 1), 0.5f);
    // Only the body is moved here. A rebuild that went back to the constructor's position would be
    // off by 1 in x and fail the check below.
    prop.SetBodyTransform(moved, {turn.x(), turn.y(), turn.z(), turn.w()});
    bool changed = false;
    // Setting the state doesn't replace the body; the new shape takes effect with the RebuildBody
    // call that follows.
    prop.SetAnimationState(store, 77, &changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(prop.AnimationStateDiffers(store, 77));
    btRigidBody* rebuilt = prop.RebuildBody(map.scene, COLLIDE_LAYER_PROP, false, &prop);
    ASSERT_NE(rebuilt, nullptr);
    // Bullet gives an object a broadphase handle when it joins a world, so this shows that
    // RebuildBody added the new body without a second AddBody.
    EXPECT_NE(rebuilt->getBroadphaseHandle(), nullptr);  // back in the world at once
    EXPECT_NEAR(rebuilt->getWorldTransform().getOrigin().x(), moved.x, 1e-5f);
    // The shortest angle is used because a quaternion and its negation describe the same rotation,
    // and comparing components would tell them apart.
    EXPECT_NEAR(rebuilt->getWorldTransform().getRotation().angleShortestPath(turn), 0, 1e-4f);
    ASSERT_NE(prop.GetBlockers(), nullptr);  // out of its first state
    EXPECT_EQ(prop.GetBlockers()->counts[0], 8u);
    EXPECT_FLOAT_EQ(prop.GetBlockers()->vertices[0], -4.0f);  // scaled by 2
    // State 77 has only the sides: a ray down the middle passes through.
    CollideHit hit;
    // The ray runs along the prop's own z axis, which the turn about z leaves in place, and 10
    // units either way clears the scaled shape's reach of 4.
    EXPECT_FALSE(CollideCastRayFirst(map.scene, {moved.x, moved.y, moved.z + 10}, {moved.x, moved.y, moved.z - 10},
                                     CollideLayerBit(COLLIDE_LAYER_PROP), &hit));
    prop.SetAnimationState(store, 0, &changed);
    prop.RebuildBody(map.scene, COLLIDE_LAYER_PROP, false, &prop);
    ASSERT_TRUE(CollideCastRayFirst(map.scene, {moved.x, moved.y, moved.z + 10}, {moved.x, moved.y, moved.z - 10},
                                    CollideLayerBit(COLLIDE_LAYER_PROP), &hit));
    EXPECT_NEAR(hit.position.z, -(moved.z + 4) * COLLIDE_UNITS, 0.01f);  // the top cap, 2 x 2 up
    prop.ReleaseBody(map.scene);
    EXPECT_EQ(prop.body, nullptr);

    // Without a shape: a 0.78125 box on the primitives' layers, a 0.05 box
    // on layer 15 elsewhere; keyframed models keep blockers in any state.
    const CollideGeometry empty;
    for (const uint32_t layer : {COLLIDE_LAYER_KEYFRAMED_PRIMITIVE, COLLIDE_LAYER_KEYFRAMED_MODEL}) {
        CModelProp bare(0x9A, {0, 0, 0, 1}, at, 0, 1.0f, 0, &empty, store);
        btRigidBody* box = bare.RebuildBody(map.scene, layer, true, &bare);
        btVector3 low, high;
        // The identity transform leaves the prop's placement out of the bounds, so only the box's
        // size is measured.
        box->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        // The expected heights are the box sides times the square root of 2, the diagonal of a
        // face: 0.78125 x 1.41421 = 1.10485 and 0.05 x 1.41421 = 0.07071.
        EXPECT_NEAR(high.z() - low.z(), layer == COLLIDE_LAYER_KEYFRAMED_PRIMITIVE ? 1.1048543f : 0.0707107f, 0.05f);
        EXPECT_EQ(box->getUserIndex(),
                  static_cast<int>(layer == COLLIDE_LAYER_KEYFRAMED_PRIMITIVE ? layer : COLLIDE_LAYER_NO_SHAPE));
        EXPECT_TRUE(box->isKinematicObject());
        // The prop ends with this pass of the loop, so its body has to leave the scene first.
        bare.ReleaseBody(map.scene);
    }
    CModelProp keyframed(0x9B, {0, 0, 0, 1}, at, 0, 1.0f, 0, geometry, store);
    // State 77 of this same geometry gave blockers on the prop layer above, so a null result here
    // comes from the layer and not from the state.
    keyframed.SetAnimationState(store, 77, &changed);
    keyframed.RebuildBody(map.scene, COLLIDE_LAYER_KEYFRAMED_MODEL, true, &keyframed);
    EXPECT_EQ(keyframed.GetBlockers(), nullptr);  // its first state has none
    keyframed.ReleaseBody(map.scene);
}

}  // namespace
