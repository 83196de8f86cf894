// A character agent walking on a flat test map through the scene's
// character collider.
#include "Engine/Agent/AgCharCollider.h"

#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgScene.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Engine/Agent/AgSceneFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

// Up is toward smaller z, so the walker, created at z -101, begins one unit above this ground.
float FlatGround(int, int) { return -100.0f; }
// Flat, with a ridge 1500 units high across the columns from x -2304 to
// -1920 (up is toward smaller z).
float RidgedGround(int column, int) { return column >= 40 && column <= 44 ? -1600.0f : -100.0f; }

// Counts finished moves, so a test can tell a move that ended once from one that never ended or
// was reported twice.
class WalkerNotify final : public IAgentCharNotify {
public:
    void OnMoveFinished(const float[3], const float[3], float, uint32_t, uint32_t, const AgentBehavior&) override {
        ++movesFinished;
    }
    void OnMovementStateChanged(uint32_t, uint32_t, uint32_t state, uint32_t) override { lastState = state; }
    int movesFinished = 0;
    uint32_t lastState = 1;
};

// Hands the same notify object to whatever agent is created. The factory is a fixture member, and
// the test framework builds a new fixture per test, so counts begin at zero each time.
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
        // The maker registered by EnterWalker is a local of the test body and no longer exists at
        // this point. The pointer is cleared so that no later character is created through it.
        AgentCharSetControllerMaker(nullptr);
        AgentOnSceneTest::TearDown();
    }
    // Character 7 on its collider at (-3000, 3000), in the world.
    CAgentChar* EnterWalker(cotest::CollideMap* map, CAgentCollideScene* adapter, CAgentCharColliderMaker* maker) {
        // Starts the world, creates the character and brings it in. The maker has to be set before
        // Create, since that is when the character gets its controller. Null comes back if
        // creation fails, if there is no controller, or if the agent is not visible after the
        // steps, and the tests stop on it.
        CAgentWorld* world = AgentWorldGet();
        world->Start(AgentContextGet(), adapter);
        AgentCharSetControllerMaker(maker);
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
        if (!agent || !agent->GetController())
            return nullptr;
        const float east[3] = {1, 0, 0};
        AgentCharPoint unchanged;
        // The enter command is scheduled for the current tick but does its work while the scene
        // advances, which is why visibility is tested after the 0.4 s of steps.
        world->ScheduleCommand(7, world->GetTick(),
                               MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, 0u, 0u, unchanged,
                                                               east, 0u));
        map->scene->AdvanceSteps(0.4f);
        return agent->IsVisibleInWorld() ? agent : nullptr;
    }
    WalkerFactory factory;
};

TEST_F(CharOnScene, AServerMoveWalksTheColliderForItsDurationAndTheDestroyReleasesIt) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &FlatGround));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    CAgentCharColliderMaker maker(map.scene);
    CAgentChar* agent = EnterWalker(&map, &adapter, &maker);
    ASSERT_TRUE(agent);
    // The cast relies on the controller having been made by CAgentCharColliderMaker, which
    // EnterWalker registered.
    auto* collider = static_cast<CAgentCharCollider*>(agent->GetController());
    const float east[3] = {1, 0, 0};
    EXPECT_TRUE(collider->HasQueryBox());
    float from[3];
    agent->GetPosition(from);

    world->ScheduleCommand(7, world->GetTick(),
                           MemNew<CAgentCommandMove>(AgentMemCategory(), world, agent, east, east, 800u, 244.0f, 0u,
                                                     nullptr));
    // Twice the length of the move, so the checks below see the state after it has ended: one
    // finish report, no command left on layer 0, and the walker standing.
    map.scene->AdvanceSteps(1.6f);
    float to[3];
    agent->GetPosition(to);
    // 800 ms at 244 a second, less the start.
    EXPECT_GT(to[0] - from[0], 150.0f);
    // The full distance would be 0.8 * 244 = 195.2 units; the bounds leave room for getting up to
    // speed but not for walking on past the duration.
    EXPECT_LT(to[0] - from[0], 200.0f);
    EXPECT_NEAR(to[1], from[1], 1.0f);
    EXPECT_EQ(factory.notify.movesFinished, 1);
    EXPECT_FALSE(agent->GetLayerCommand(0));
    EXPECT_TRUE(collider->IsStanding());
    EXPECT_EQ(agent->GetMovementState(), 1u);

    // The request releases the controller at once, while the agent's removal from the world is
    // checked after two more steps.
    agent->RequestDestroy();
    EXPECT_FALSE(agent->GetController());
    map.scene->AdvanceSteps(0.08f);
    EXPECT_FALSE(world->GetAgent(7));
    world->Stop();
}

TEST_F(CharOnScene, PointMovesAndPathsWalkTheColliderAndTheReportGivesItsFeet) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &FlatGround));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    CAgentCharColliderMaker maker(map.scene);
    CAgentChar* agent = EnterWalker(&map, &adapter, &maker);
    ASSERT_TRUE(agent);
    float from[3];
    agent->GetPosition(from);

    // A move to a point 100 units north, then a path whose last point lies
    // 100 units east of that.
    AgentCharPoint north;
    north.position[0] = from[0];
    north.position[1] = from[1] + 100.0f;
    north.position[2] = from[2];
    north.absent = false;
    world->ScheduleCommand(7, world->GetTick(),
                           MemNew<CAgentCommandMoveToPoint>(AgentMemCategory(), world, agent, north, 244.0f, 0u, 0.0f,
                                                            false, 0u, nullptr));
    // 100 units at 244 a second take about 0.41 s, so 1.2 s leaves ample time to arrive and settle
    // before the position is read.
    map.scene->AdvanceSteps(1.2f);
    float at[3];
    agent->GetPosition(at);
    EXPECT_NEAR(at[0], from[0], 2.0f);
    EXPECT_NEAR(at[1], north.position[1], 8.0f);

    // Both points are relative to where the first move really ended, so its error of up to 8 units
    // does not carry over into the check of the path.
    TArray<SectionPoint> points(16);
    points.Add({at[0] + 50.0f, at[1], at[2], 0});
    points.Add({at[0] + 100.0f, at[1], at[2], 0});
    AgentPath* path = AgentPathCreate(&points, true);
    world->ScheduleCommand(7, world->GetTick(),
                           MemNew<CAgentCommandFollowPath>(AgentMemCategory(), world, agent, path, 244.0f, 0u, 0u,
                                                           nullptr));
    // Gives up the test's own reference before the path is walked. The steps that follow depend on
    // the command holding one for itself.
    path->Release();
    map.scene->AdvanceSteps(1.2f);
    float end[3];
    agent->GetPosition(end);
    EXPECT_NEAR(end[0], at[0] + 100.0f, 8.0f);
    EXPECT_NEAR(end[1], at[1], 2.0f);

    // The report: the feet in the collider's units, standing on the ground.
    AgentCharReportState report;
    agent->GetController()->GetReportState(&report);
    // One report unit is 32 world units: an x of -3000 is reported as -93.75.
    EXPECT_NEAR(report.position[0] * 32.0f, end[0], 1.0f);
    EXPECT_NEAR(report.position[1] * 32.0f, end[1], 1.0f);
    EXPECT_EQ(report.state, 0u);

    agent->RequestDestroy();
    map.scene->AdvanceSteps(0.08f);
    world->Stop();
}

TEST_F(CharOnScene, PathSearchesSweepTheCapsuleAndStopAtTheRidge) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, &RidgedGround));
    ASSERT_NE(map.scene, nullptr);
    CAgentWorld* world = AgentWorldGet();
    CAgentCollideScene adapter(map.scene);
    CAgentCharColliderMaker maker(map.scene);
    CAgentChar* agent = EnterWalker(&map, &adapter, &maker);
    ASSERT_TRUE(agent);
    float from[3];
    agent->GetPosition(from);

    // Open ground short of the ridge: the whole way in one point.
    const SectionPoint near = {from[0] + 400.0f, from[1], from[2], 0};
    AgentPath* path = nullptr;
    // The target is about x -2600. Ridge columns are 96 units apart, so the first slope starts at
    // column 39, x -2400, and the straight way ends some 200 units before it.
    EXPECT_EQ(agent->FindPathOwn(near, false, false, &path), AGENT_PATH_RESULT_FOUND);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->IsWhole());
    ASSERT_EQ(path->GetPointCount(), 1u);
    EXPECT_EQ(path->GetPoint(0).x, near.x);
    path->Release();
    // The test variant runs the same search without handing out a path, so there is nothing to
    // release after it.
    EXPECT_EQ(agent->TestPathOwn(near, false), AGENT_PATH_RESULT_FOUND);

    // Past the ridge: a partial path to its foot.
    const SectionPoint far = {-1000.0f, from[1], from[2], 0};
    // A partial result still returns a path that the caller must release; IsWhole tells it from a
    // complete one.
    EXPECT_EQ(agent->FindPathOwn(far, false, false, &path), AGENT_PATH_RESULT_PARTIAL);
    ASSERT_TRUE(path);
    EXPECT_FALSE(path->IsWhole());
    ASSERT_EQ(path->GetPointCount(), 1u);
    const float stop = path->GetPoint(0).x;
    // The capsule's edge meets the ridge's first slope, a cell before its top.
    EXPECT_GT(stop, -2450.0f);
    // The slope rises from x -2400 to its top at -2304. With a radius of 16 the capsule's centre
    // has to stop before the top, yet close to the foot.
    EXPECT_LT(stop, -2304.0f);
    path->Release();
    EXPECT_EQ(agent->TestPathOwn(far, false), AGENT_PATH_RESULT_PARTIAL);

    // Starting against the ridge there is no way at all.
    const float dx = stop - from[0] - 4.0f;
    AgentCharPoint there;
    // Adding dx to the start comes to stop - 4, four units short of where the search ended, so
    // almost no free way is left.
    there.position[0] = from[0] + dx;
    there.position[1] = from[1];
    there.position[2] = from[2];
    there.absent = false;
    // Teleport goes straight to the controller and not through a scheduled command. The steps
    // after it let the scene take up the new position before the searches run.
    agent->GetController()->Teleport(there);
    map.scene->AdvanceSteps(0.08f);
    EXPECT_EQ(agent->TestPathOwn(far, false), AGENT_PATH_RESULT_BLOCKED);
    EXPECT_EQ(agent->FindPathOwn(far, false, false, &path), AGENT_PATH_RESULT_BLOCKED);
    // The variable still held the address of the path released above, so null here shows that a
    // blocked search clears its output. There is nothing to release.
    EXPECT_EQ(path, nullptr);

    agent->RequestDestroy();
    map.scene->AdvanceSteps(0.08f);
    world->Stop();
}

}  // namespace
