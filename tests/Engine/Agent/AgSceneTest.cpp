// The agent world on a real collision scene: a flat test map on Bullet.
#include "Engine/Agent/AgScene.h"

#include "Engine/Agent/AgTimer.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Engine/Agent/AgSceneFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

using namespace agtest;
using AgentOnScene = agtest::AgentOnSceneTest;

float Flat(int, int) { return 0.0f; }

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

TEST_F(AgentOnScene, AWorldStartedWithoutAMapJoinsTheSceneAtMapEntryAndLeavesItAtExit) {
    // The character model starts the client's world before any map exists;
    // entering a map puts it on that map's scene, which then steps it with
    // every frame's advance, and its timers and agents carry over.
    CAgentWorld* world = AgentWorldGet();
    world->Start(AgentContextGet(), nullptr);
    Counter timer;
    timer.Start(60);
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &Flat));
    // The test map as the current one.
    MapThunkGet()->tiles.Add(map.map);
    map.map->SetModule(MAP_MODULE_COLLIDE, map.scene);
    ASSERT_EQ(CollideGetScene(), map.scene);
    AgentWorldStart();
    EXPECT_TRUE(world->IsActive());
    map.scene->AdvanceSteps(0.12f);
    EXPECT_EQ(world->GetTime(), 120u);
    EXPECT_EQ(world->GetTick(), map.scene->GetStepCount());
    EXPECT_EQ(timer.firedAt, (std::vector<uint32_t>{80}));
    // Entering again (a map change without an exit) moves it, once.
    AgentWorldStart();
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(world->GetTime(), 160u);
    AgentWorldStop();
    EXPECT_FALSE(world->IsActive());
    map.scene->AdvanceSteps(0.08f);
    EXPECT_EQ(world->GetTime(), 0u);
    map.map->SetModule(MAP_MODULE_COLLIDE, nullptr);
    MapThunkGet()->tiles.Clear();
}

}  // namespace
