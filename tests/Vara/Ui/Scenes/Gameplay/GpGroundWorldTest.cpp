// Ground targeting over the real layers: the collision tests' map in a
// collision scene for the pick, reach and footprint (the models are
// GpGroundModelsTest's).

#include <gtest/gtest.h>

#include <memory>

#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class GpGroundWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        CollideSystemInit();
        m_map = std::make_unique<cotest::CollideMap>(cotest::WriteCollideMap(&m_fixture.chunk));
        ASSERT_TRUE(m_map->scene);
        m_world = std::make_unique<CGpGroundWorldEnv>(m_map->scene);
        m_ground = std::make_unique<CGpGroundTargeting>(m_world.get());
    }
    void TearDown() override {
        m_ground.reset();
        m_world.reset();
        m_map.reset();
        CollideSystemQuit();
    }
    // The terrain under (x, y) as the collision scene answers a direct query.
    Coord3f Ground(float x, float y) const {
        CollideHit hit;
        EXPECT_TRUE(CollideCastRayFirst(m_map->scene, CollideToPhysics({x, y, -5000}), CollideToPhysics({x, y, 5000}),
                                        1u << COLLIDE_LAYER_TERRAIN, &hit));
        return {hit.position.x, hit.position.y, hit.position.z};
    }
    void Point(float x, float y) { m_world->SetPointerRay({x, y, -5000}, {x, y, 5000}); }

    cotest::CollideChunkFixture m_fixture;
    std::unique_ptr<cotest::CollideMap> m_map;
    std::unique_ptr<CGpGroundWorldEnv> m_world;
    std::unique_ptr<CGpGroundTargeting> m_ground;
};

}  // namespace

TEST_F(GpGroundWorldTest, ThePointerPicksTheTerrainAndTheAreaFollowsIt) {
    const Coord3f hill = Ground(-1000, 1000);
    GpGroundCaster caster;
    caster.position = Ground(-1200, 1000);
    m_world->SetCaster(&caster);
    Point(-1000, 1000);
    Coord3f point, normal;
    ASSERT_TRUE(m_world->PickGround(&point, &normal));
    EXPECT_NEAR(point.z, hill.z, 0.5f);
    EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f, 1e-3f);

    GpGroundSkill skill;
    skill.skillFlags = GP_SKILL_NO_SIGHT;
    skill.radius = 120;
    skill.maxRange = 1200;
    skill.abilityFlags2 = GP_ABILITY_NO_DECAL;  // no model runtime here
    m_ground->SetMouseOverWorld(true);
    m_ground->Begin(3, &skill);
    m_ground->Update(1 / 60.0f);
    ASSERT_TRUE(m_ground->IsInRange());
    EXPECT_NEAR(m_ground->GetTarget().z, hill.z, 0.5f);
    EXPECT_EQ(m_world->Fade(), 0.0f) << "a valid place";

    // The pointer moves: the area moves with it onto the ground there.
    Point(-900, 1100);
    m_ground->Update(1 / 60.0f);
    EXPECT_NEAR(m_ground->GetCentre().z, Ground(-900, 1100).z, 0.5f);

    // Out of range there is no place.
    Point(100, 1000);
    m_ground->Update(1 / 60.0f);
    EXPECT_FALSE(m_ground->IsInRange());

    // The map goes: the pick answers nothing until a map comes back.
    m_world->SetLayers(nullptr);
    EXPECT_FALSE(m_world->PickGround(&point, &normal));
    m_world->SetLayers(m_map->scene);
    Point(-1000, 1000);
    m_ground->Update(1 / 60.0f);
    EXPECT_TRUE(m_ground->IsInRange());
    m_ground->End();
}

TEST_F(GpGroundWorldTest, SightRaysAndTheFootprintAskTheCollisionScene) {
    const Coord3f ground = Ground(-1000, 1000);
    const Coord3f above{ground.x, ground.y, ground.z - 300};
    const Coord3f below{ground.x, ground.y, ground.z + 300};
    Coord3f blocking{0, 0, 0};
    // From above down to the ground point itself: nothing in the way.
    EXPECT_TRUE(m_world->LineOfSight(above, ground, true, &blocking));
    // Through the ground: blocked where the ground is.
    EXPECT_FALSE(m_world->LineOfSight(above, below, true, &blocking));
    EXPECT_NEAR(blocking.z, ground.z, 0.5f);
    // Sight starts at the caster's eyes and, when blocked, is tried again
    // to the point raised as far: a point 300 under the ground is seen from
    // eyes 400 above the feet, since the point raised by 400 is above it.
    m_world->SetSightHeight(400);
    blocking = {0, 0, 0};
    EXPECT_TRUE(m_world->LineOfSight(above, below, true, &blocking));
    EXPECT_NEAR(blocking.z, ground.z, 0.5f) << "the first ray's blocking point";
    m_world->SetSightHeight(200);
    EXPECT_FALSE(m_world->LineOfSight(above, below, false, nullptr)) << "raised by 200, still under the ground";
    m_world->SetSightHeight(0);

    // The rim rays take the layers they are given.
    Coord3f hit;
    EXPECT_TRUE(m_world->CastRay(above, below, GP_GROUND_RAY_MASK, &hit));
    EXPECT_FALSE(m_world->CastRay(above, below, 1u << COLLIDE_LAYER_ZONE, &hit));

    // The footprint: the prop's place is taken, open ground is clear.
    const float* prop = m_fixture.props[0].translate;
    EXPECT_TRUE(m_world->CylinderCollides(300, 60, {prop[0], prop[1], prop[2] + 100}));
    EXPECT_FALSE(m_world->CylinderCollides(300, 60, above));
    EXPECT_FALSE(m_world->CylinderCollides(0, 60, {prop[0], prop[1], prop[2]}));

    // Without the layers: no hits, nothing blocked.
    CGpGroundWorldEnv bare(nullptr);
    bare.SetPointerRay(above, below);
    Coord3f point, normal;
    EXPECT_FALSE(bare.PickGround(&point, &normal));
    EXPECT_TRUE(bare.LineOfSight(above, below, false, nullptr));
}

// The pick, the ground search and the line of sight see the whole static
// world: the obstacle's top is picked and found, and it blocks the sight
// to the terrain under it; the rim rays' layers leave obstacles out.
TEST_F(GpGroundWorldTest, ThePickTheSearchAndTheSightSeeObstaclesOfTheStaticWorld) {
    const float* obstacle = m_fixture.obstacles[0].translate;
    // The obstacle's top face lies 64 units above its centre (up is -z).
    const float top = obstacle[2] - 64;
    const Coord3f terrain = Ground(obstacle[0], obstacle[1]);
    ASSERT_GT(terrain.z, top + 1) << "the obstacle stands above the terrain";
    Point(obstacle[0], obstacle[1]);
    Coord3f point, normal;
    ASSERT_TRUE(m_world->PickGround(&point, &normal));
    EXPECT_NEAR(point.z, top, 0.5f);
    ASSERT_TRUE(m_world->SearchGround({obstacle[0], obstacle[1], top - 10}, 100, &point));
    EXPECT_NEAR(point.z, top, 0.5f);
    Coord3f blocking{0, 0, 0};
    EXPECT_FALSE(m_world->LineOfSight({obstacle[0], obstacle[1], top - 300}, terrain, true, &blocking));
    EXPECT_NEAR(blocking.z, top, 0.5f);
    Coord3f hit;
    ASSERT_TRUE(m_world->CastRay({obstacle[0], obstacle[1], top - 300}, {obstacle[0], obstacle[1], terrain.z + 300},
                                 GP_GROUND_RAY_MASK, &hit));
    EXPECT_NEAR(hit.z, terrain.z, 0.5f);
}
