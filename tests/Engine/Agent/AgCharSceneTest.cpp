// A character agent walking on a flat test map through the scene's
// character collider.
#include "Engine/Agent/AgCharCollider.h"

#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgScene.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Engine/Agent/AgSceneFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

float FlatGround(int, int) { return -100.0f; }

class WalkerNotify final : public IAgentCharNotify {
public:
    void OnMoveFinished(const float[3], const float[3], float, uint32_t, uint32_t, const AgentBehavior&) override {
        ++movesFinished;
    }
    void OnMovementStateChanged(uint32_t, uint32_t, uint32_t state, uint32_t) override { lastState = state; }
    int movesFinished = 0;
    uint32_t lastState = 1;
};

class WalkerFactory final : public IAgentFactory {
public:
    IAgentNotify* Create(CAgent*, const void*) override { return &notify; }
    WalkerNotify notify;
};

class CharOnScene : public agtest::AgentOnSceneTest {
protected:
    void SetUp() override {
        AgentOnSceneTest::SetUp();
        AgentRegisterFactory(0, &factory);
    }
    void TearDown() override {
        AgentCharSetControllerMaker(nullptr);
        AgentOnSceneTest::TearDown();
    }
    WalkerFactory factory;
};

TEST_F(CharOnScene, AServerMoveWalksTheColliderForItsDurationAndTheDestroyReleasesIt) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &FlatGround));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    world->Start(AgentContextGet(), &adapter);
    CAgentCharColliderMaker maker(map.scene);
    AgentCharSetControllerMaker(&maker);

    AgentCharCreate create;
    create.agentId = 7;
    create.radius = 16.0f;
    create.height = 64.0f;
    create.size = 16.0f;
    create.walkSpeed = 244.0f;
    create.turnSpeed = 3.0f;
    create.charFlags = AGENT_CHAR_FLAG_SIMULATED;
    create.position.position[0] = -3000.0f;
    create.position.position[1] = 3000.0f;
    create.position.position[2] = -101.0f;
    create.position.absent = false;
    CAgentChar* agent = CAgentChar::Create(world, create);
    ASSERT_TRUE(agent);
    auto* collider = static_cast<CAgentCharCollider*>(agent->GetController());
    ASSERT_TRUE(collider);

    const float east[3] = {1, 0, 0};
    AgentCharPoint unchanged;
    world->ScheduleCommand(7, world->GetTick(),
                           MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, 0u, 0u, unchanged, east, 0u));
    map.scene->AdvanceSteps(0.4f);
    ASSERT_TRUE(agent->IsVisibleInWorld());
    EXPECT_TRUE(collider->HasQueryBox());
    float from[3];
    agent->GetPosition(from);

    world->ScheduleCommand(7, world->GetTick(),
                           MemNew<CAgentCommandMove>(AgentMemCategory(), world, agent, east, east, 800u, 244.0f, 0u,
                                                     nullptr));
    map.scene->AdvanceSteps(1.6f);
    float to[3];
    agent->GetPosition(to);
    // 800 ms at 244 a second, less the start.
    EXPECT_GT(to[0] - from[0], 150.0f);
    EXPECT_LT(to[0] - from[0], 200.0f);
    EXPECT_NEAR(to[1], from[1], 1.0f);
    EXPECT_EQ(factory.notify.movesFinished, 1);
    EXPECT_FALSE(agent->GetLayerCommand(0));
    EXPECT_TRUE(collider->IsStanding());
    EXPECT_EQ(agent->GetMovementState(), 1u);

    agent->RequestDestroy();
    EXPECT_FALSE(agent->GetController());
    map.scene->AdvanceSteps(0.08f);
    EXPECT_FALSE(world->GetAgent(7));
    world->Stop();
}

}  // namespace
