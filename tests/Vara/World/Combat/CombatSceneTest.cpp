// The combat world over a collision scene the test builds: flat ground 100
// units above the zero plane (the terrain spans x -6144 to 0, y 0 to 6144)
// and the collision chunk's obstacle box (64
// units either way of (-3000, 3000, -150), so standing out of the ground
// from z = -100 up to z = -214).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Vara/World/Combat/CombatScene.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using CombatClient::CCombatSceneWorld;
using CombatClient::CombatRayHit;
using ScenePoint = CombatClient::SectionPoint;

float FlatGround(int, int) { return -100.0f; }

class CombatSceneTest : public cotest::CollideTest {
protected:
    void SetUp() override {
        cotest::CollideTest::SetUp();
        m_map = std::make_unique<cotest::CollideMap>(cotest::WriteCollideMap(&m_fixture.chunk, true, FlatGround));
        ASSERT_NE(m_map->scene, nullptr);
        m_world = std::make_unique<CCombatSceneWorld>(m_map->scene);
        CombatClient::CombatSetWorld(m_world.get());
    }
    void TearDown() override {
        CombatClient::CombatSetWorld(nullptr);
        m_world.reset();
        m_map.reset();
        cotest::CollideTest::TearDown();
    }
    static ScenePoint P(float x, float y, float z) { return {x, y, z, 0}; }

    cotest::CollideChunkFixture m_fixture;
    std::unique_ptr<cotest::CollideMap> m_map;
    std::unique_ptr<CCombatSceneWorld> m_world;
};

TEST_F(CombatSceneTest, TheGroundProbeFindsTheGroundAndTheBoxTopInGameUnits) {
    ScenePoint out;
    float normal[3];
    ASSERT_TRUE(CombatClient::CombatFindGround(&out, normal, P(-500, 700, -300), 400.0f));
    EXPECT_NEAR(out.x, -500.0f, 0.01f);
    EXPECT_NEAR(out.y, 700.0f, 0.01f);
    EXPECT_NEAR(out.z, -100.0f, 0.01f);
    // Up is towards -z.
    EXPECT_NEAR(normal[0], 0.0f, 1e-4f);
    EXPECT_NEAR(normal[1], 0.0f, 1e-4f);
    EXPECT_NEAR(normal[2], -1.0f, 1e-4f);
    // On the box the ground is its top.
    ASSERT_TRUE(CombatClient::CombatFindGround(&out, normal, P(-3000, 3000, -260), 200.0f));
    EXPECT_NEAR(out.z, -214.0f, 0.01f);
    // Too shallow a probe finds nothing and leaves the point.
    EXPECT_FALSE(CombatClient::CombatFindGround(&out, normal, P(-500, 700, -300), 40.0f));
    EXPECT_EQ(out.z, -300.0f);
}

TEST_F(CombatSceneTest, TheBoxBlocksTheLineOfSightAndIsSeenOverOrAround) {
    ScenePoint blocked;
    // Through the box: blocked at its near face.
    EXPECT_FALSE(CombatClient::CombatHasLineOfSight(nullptr, P(-3300, 3000, -150), P(-2700, 3000, -150), &blocked));
    EXPECT_NEAR(blocked.x, -3064.0f, 0.01f);
    EXPECT_NEAR(blocked.z, -150.0f, 0.01f);
    // Beside it, and above it.
    EXPECT_TRUE(CombatClient::CombatHasLineOfSight(nullptr, P(-3300, 2800, -150), P(-2700, 2800, -150), &blocked));
    EXPECT_EQ(blocked.x, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(CombatClient::CombatHasLineOfSightSimple(nullptr, P(-3300, 3000, -250), P(-2700, 3000, -250)));
    // The arc goes over it: up 200, then down to the target behind it.
    EXPECT_TRUE(CombatClient::CombatHasLineOfSightArc(nullptr, P(-3300, 3000, -150), P(-2700, 3000, -150)));
    // A mask without the obstacle's layer sees through it.
    CombatRayHit hit;
    EXPECT_FALSE(m_world->CastRay(P(-3300, 3000, -150), P(-2700, 3000, -150),
                                  CollideLayerBit(COLLIDE_LAYER_TERRAIN), &hit));
}

TEST_F(CombatSceneTest, EyesAreTheAgentsHeightAndWithoutASceneNothingIsHit) {
    chartest::AgentsStartup();
    {
        chartest::CWorldScope scope;
        CAgent* agent = chartest::CreateKeyframed(1, 3);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(m_world->GetEyeHeight(agent), agent->GetOuter()->GetHeight());
        EXPECT_GT(m_world->GetEyeHeight(agent), 0.0f);
        float v[3] = {9, 9, 9};
        m_world->GetAgentVector(agent, v);
        EXPECT_EQ((std::vector<float>{v[0], v[1], v[2]}), (std::vector<float>{0, 0, 0}));
        chartest::RemoveAll();
        chartest::Collect();
    }
    EXPECT_EQ(m_world->GetEyeHeight(nullptr), 0.0f);
    // The current map's scene: none here.
    CCombatSceneWorld current;
    CombatRayHit hit;
    EXPECT_FALSE(current.CastRay(P(-500, 700, -300), P(-500, 700, 100), 0, &hit));
}

}  // namespace
