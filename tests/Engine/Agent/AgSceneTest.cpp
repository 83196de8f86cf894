// The agent world on a real collision scene: a flat test map on Bullet.
#include "Engine/Agent/AgScene.h"

#include "Engine/Agent/AgTimer.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Engine/Agent/AgSceneFixture.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

using namespace agtest;

float Flat(int, int) { return 0.0f; }

using AgentOnScene = AgentOnSceneTest;

class Counter final : public CAgentTimer {
public:
    void Fire() override { firedAt.push_back(AgentWorldGetTime()); }
    std::vector<uint32_t> firedAt;
};

TEST_F(AgentOnScene, TheSceneStepsTheWorldFirstAndItsTimersOnItsClock) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &Flat));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    struct Later final : ICollideSceneCallback {
        CAgentWorld* world;
        std::vector<uint32_t> seen;
        void OnStepBegin(unsigned, uint32_t) override { seen.push_back(world->GetTime()); }
        void OnStepColliders(unsigned, uint32_t) override {}
    } later;
    later.world = world;
    map.scene->AddCallback(&later, 2);
    world->Start(AgentContextGet(), &adapter);
    Counter timer;
    timer.Start(100);
    map.scene->AdvanceSteps(0.2f);
    EXPECT_EQ(world->GetTick(), map.scene->GetStepCount());
    EXPECT_EQ(world->GetTime(), 40u * map.scene->GetStepCount());
    EXPECT_EQ(timer.firedAt, (std::vector<uint32_t>{120}));
    // A later listener of the step finds the world already advanced.
    EXPECT_EQ(later.seen, (std::vector<uint32_t>{40, 80, 120, 160, 200}));
    world->Stop();
    map.scene->AdvanceSteps(0.08f);  // no longer a listener
    EXPECT_EQ(world->GetTime(), 0u);
    map.scene->RemoveCallback(&later);
}

}  // namespace
