// Keyframed and dynamic agents on the scene's own colliders: a flat test
// map on Bullet.
#include "Engine/Agent/AgBodies.h"

#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgScene.h"
#include "Engine/Map/Collide/CoDynamic.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Engine/Agent/AgSceneFixture.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

using namespace agtest;

// Records callbacks from both agent kinds as words in one journal, so a test can compare their
// order as a single string.
class KindListener final : public IAgentKeyframedNotify, public IAgentDynamicNotify {
public:
    explicit KindListener(Journal* journal) : m_journal(journal) {}
    void OnCommandStarted(uint32_t, const AgentBehavior&) override { m_journal->Add("started"); }
    void OnCommandFinished(uint32_t, const AgentBehavior&) override { m_journal->Add("finished"); }
    void OnEnteredWorld() override { m_journal->Add("entered"); }
    void OnDetached() override { m_journal->Add("detached"); }

private:
    Journal* m_journal;
};

class KindsFactory final : public IAgentFactory {
public:
    explicit KindsFactory(KindListener* listener) : m_listener(listener) {}
    IAgentNotify* Create(CAgent* agent, const void*) override {
        // The listener contains two separate notify bases. The cast picks the one that fits the
        // agent's category; handing back the other would give the agent an interface of the wrong
        // kind.
        if (agent->GetCategory() == AGENT_CATEGORY_DYNAMIC)
            return static_cast<IAgentDynamicNotify*>(m_listener);
        return static_cast<IAgentKeyframedNotify*>(m_listener);
    }

private:
    KindListener* m_listener;
};

class AgentBodies : public AgentOnSceneTest {
protected:
    void SetUp() override {
        AgentOnSceneTest::SetUp();
        AgentRegisterFactory(10, &factory);
        AgentRegisterFactory(11, &factory);
    }
    // Declaration order matters: the listener takes the journal's address and the factory takes
    // the listener's, and members are built from top to bottom.
    Journal journal;
    KindListener listener{&journal};
    KindsFactory factory{&listener};
};

TEST_F(AgentBodies, AKeyframedAgentMovesItsBodyToAPoseAndHearsTheMoveEnd) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    CAgentSceneBodies bodies(map.scene);
    // The maker is registered before any agent is created and stays registered by plain pointer.
    // Both it and the scene adapter are locals, so the test stops the world and clears the maker
    // before they go out of scope.
    AgentSetColliderMaker(&bodies);
    world->Start(AgentContextGet(), &adapter);

    CAgentKeyframed::Desc desc;
    desc.agentType = 10;
    desc.radius = 64;
    desc.height = 32;
    const float at[3] = {-1000, 1000, -500};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&desc.placement[i], &at[i], 4);
    CAgentKeyframed* agent = CAgentKeyframed::Create(world, 7, desc, nullptr);
    ASSERT_NE(agent, nullptr);
    float position[3];
    agent->GetPosition(position);
    EXPECT_FLOAT_EQ(position[0], -1000);
    agent->IssueMoveTo({-680, 1000, -500, 0}, {0, 0, 0}, 400, 0, nullptr);
    // Twelve steps of 0.04 s make 0.48 s, enough for the 320 units from x -1000 to -680 to be
    // covered and the end reported. "entered" comes first in the journal although no enter command
    // was issued here.
    map.scene->AdvanceSteps(0.04f * 12);
    agent->GetPosition(position);
    EXPECT_NEAR(position[0], -680, 0.01f);
    EXPECT_EQ(journal.Joined(), "entered started finished");

    agent->IssueDestroy(AGENT_COMMAND_FLAG_IMMEDIATE);
    // The destroy is issued as immediate, and the checks for the missing agent and the "detached"
    // callback come after the scene has stepped.
    map.scene->AdvanceSteps(0.08f);
    EXPECT_EQ(world->GetAgent(7), nullptr);
    EXPECT_EQ(journal.lines.back(), "detached");
    world->Stop();
    AgentSetColliderMaker(nullptr);
}

TEST_F(AgentBodies, ADynamicAgentEntersTheSceneAndLeavesItWhenDestroyed) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    CAgentSceneBodies bodies(map.scene);
    AgentSetColliderMaker(&bodies);
    world->Start(AgentContextGet(), &adapter);
    CAgentDynamic* agent = CAgentDynamic::Create(world, 8, 11, 0, 0, {-1000, 1000, -500, 0}, 8, nullptr);
    ASSERT_NE(agent, nullptr);
    // Unlike the keyframed agent, this one is told to enter the world explicitly. The position
    // check is only a lower bound on x, so it shows movement away from -1000 and no exact path.
    agent->IssueEnterWorld(COLLIDER_DYNAMIC_FLYING, {-900, 1000, -500, 0}, 100.0f);
    map.scene->AdvanceSteps(0.4f);
    EXPECT_TRUE(agent->IsVisibleInWorld());
    float position[3];
    agent->GetPosition(position);
    EXPECT_GT(position[0], -1000.0f);
    world->DestroyAgentById(8);
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(world->GetAgent(8), nullptr);
    // No "started" or "finished" appears: entering and destroying a dynamic agent reach the
    // listener as these two events alone.
    EXPECT_EQ(journal.Joined(), "entered detached");
    world->Stop();
    AgentSetColliderMaker(nullptr);
}

}  // namespace
