/*
 * Drives the agent world through the test fixture, which makes agents, steps the clock and logs
 * events in a journal the tests compare as one string. The first tests follow agents from creation
 * through requested destruction to deletion, then cover the world's stop, control, volumes and
 * sphere queries. The queue tests pin the order of timers and commands due at one millisecond. The
 * estimator tests call the delay calculation directly, with no world, and the last two go through
 * the world's command scheduling, where that delay decides when a command runs.
 */
#include "Engine/Agent/AgWorld.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgTimer.h"
#include "tests/Engine/Agent/AgFixture.h"

namespace {

using namespace agtest;

class WorldT : public AgentWorldTest {};

TEST_F(WorldT, TableGrowsToTheHighestIdAndCountsByCategoryAndType) {
    Make(5, AGENT_CATEGORY_DYNAMIC);
    Make(300, AGENT_CATEGORY_KEYFRAMED);
    // Ids index the table directly, so id 300 needs 301 slots and the unused ones between hold
    // null.
    EXPECT_EQ(world->GetTableSize(), 301u);
    EXPECT_EQ(AgentGet(299), nullptr);
    ASSERT_NE(AgentGet(300), nullptr);
    EXPECT_EQ(AgentGet(300)->GetAgentId(), 300u);
    EXPECT_EQ(AgentWorldGetCategoryCount(AGENT_CATEGORY_DYNAMIC), 1u);
    EXPECT_EQ(AgentWorldGetCategoryCount(AGENT_CATEGORY_KEYFRAMED), 1u);
    EXPECT_EQ(world->GetTypeCount(2), 1u);
    EXPECT_EQ(journal.Joined(), "5:created 300:created");
}

TEST_F(WorldT, DestroyInsideAdvanceCompletesInPostAdvanceAndDeletesNextStep) {
    TestAgent* agent = Make(7);
    // The guard keeps a further advance from requesting destruction twice; the journal expects a
    // single request.
    agent->onAdvance = [](TestAgent* self) {
        if (!self->IsDestroying())
            self->RequestDestroy();
    };
    // The deletion count is static and carries over between tests, so only its change from here
    // means anything.
    const int deleted = TestAgent::s_deleted;
    // The two halves of a step are called by hand to look at the state between them.
    world->Advance(AGENT_TICK_MS, 1);
    EXPECT_TRUE(agent->IsDestroying());
    EXPECT_EQ(AgentGet(7), agent);  // only queued while the step runs
    world->PostAdvance(AGENT_TICK_MS, 1);
    EXPECT_EQ(AgentGet(7), nullptr);
    EXPECT_TRUE(agent->TestFlags(AGENT_FLAG_DELETING));
    EXPECT_EQ(TestAgent::s_deleted, deleted);  // never within the step it left
    // This step frees the agent, so the pointer must not be used after it.
    Step();
    EXPECT_EQ(TestAgent::s_deleted, deleted + 1);
    EXPECT_EQ(journal.Joined(), "7:created 7:destroy-requested release 7:detached");
}

TEST_F(WorldT, ChainedDestroysEndInOneFlush) {
    TestAgent* first = Make(1);
    TestAgent* second = Make(2);
    first->user = second;
    // The second request arrives while the first destruction is being completed. No step follows,
    // so both slots must be empty as soon as the outer request returns.
    first->onDestroyed = [](TestAgent* self) { static_cast<TestAgent*>(self->user)->RequestDestroy(); };
    first->RequestDestroy();
    EXPECT_EQ(AgentGet(1), nullptr);
    EXPECT_EQ(AgentGet(2), nullptr);
    EXPECT_EQ(AgentWorldGetCategoryCount(AGENT_CATEGORY_DYNAMIC), 0u);
}

TEST_F(WorldT, ColliderReleaseFinishesDestructionLater) {
    TestAgent* agent = Make(3);
    // With the release deferred, the agent keeps its table slot, marked as destroying, until the
    // collider reports that it has finished.
    colliders.back()->defer = true;
    agent->RequestDestroy();
    EXPECT_TRUE(agent->IsDestroying());
    EXPECT_EQ(AgentGet(3), agent);
    colliders.back()->Finish();
    EXPECT_EQ(AgentGet(3), nullptr);
}

TEST_F(WorldT, StopDestroysEveryAgentAndZeroesTheCounters) {
    TestAgent* agent = Make(4);
    Make(9, AGENT_CATEGORY_KEYFRAMED);
    const float size[3] = {1, 1, 1};
    agent->EnterWorld(size, 1);
    Step();
    EXPECT_EQ(world->GetTime(), 40u);
    world->Stop();
    EXPECT_FALSE(world->IsActive());
    EXPECT_EQ(scene.listeners, 0);
    EXPECT_EQ(world->GetTime(), 0u);
    for (uint32_t category = 0; category < AGENT_CATEGORIES; ++category)
        EXPECT_EQ(world->GetCategoryCount(category), 0u);
    EXPECT_EQ(world->GetTypeCount(1), 0u);
    EXPECT_EQ(world->GetTableSize(), 0u);
    // Agent 4 entered the world and so leaves it before detaching; agent 9 never entered, so it
    // has no such line.
    EXPECT_EQ(journal.Joined(),
              "4:created 9:created box 4:entered release 4:left 4:detached release 9:detached");
    world->Stop();  // stopping twice does nothing
    world->Advance(AGENT_TICK_MS, 1);
    EXPECT_EQ(world->GetTime(), 0u);
}

TEST_F(WorldT, ControlledAgentBitFollowsTheControlMessage) {
    struct Char final : public CAgent {
        Char(CAgentWorld* w, uint32_t id) : CAgent(w, id, 0, AGENT_CATEGORY_CHAR, 0, 0, 1.0f) {
            (void)FinishConstruction(nullptr, nullptr);
        }
        void SetClientControlled(bool on) override { controlled = on; }
        bool IsClientControlled() const override { return controlled; }
        bool controlled = false;
    };
    // The id follows the first two bytes, low byte first: 12, 0 is agent 12, which has not been
    // made yet. The world has to remember the id until that agent arrives.
    const uint8_t control[] = {68, 0, 12, 0};
    EXPECT_TRUE(AgentMsgDispatch(world, control, sizeof control));
    EXPECT_EQ(AgentWorldGetControlledAgentId(), 12u);
    auto* later = MemNew<Char>(AgentMemCategory(), world, 12);
    EXPECT_TRUE(later->controlled);  // arrived after the message
    world->SetControlledAgent(0);
    EXPECT_FALSE(later->controlled);
    later->RequestDestroy();
}

TEST_F(WorldT, VolumesAreSpheresAroundTheirBoxes) {
    // The box's centre is 1, 1, 1 and its corners lie √3, about 1.73, from it, so the origin is
    // just on the sphere. The outside point is 1.1 off on each axis, about 1.91 away.
    const float min[3] = {0, 0, 0}, max[3] = {2, 2, 2};
    // Only the address matters: it is the key under which the volume is added and removed.
    int owner = 0;
    world->AddVolume(&owner, min, max);
    const float corner[3] = {0, 0, 0}, outside[3] = {2.1f, 2.1f, 2.1f};
    EXPECT_TRUE(world->PointInVolume(corner));
    EXPECT_FALSE(world->PointInVolume(outside));
    world->RemoveVolume(&owner);
    EXPECT_FALSE(world->PointInVolume(corner));
}

TEST_F(WorldT, QuerySphereFindsEnteredRevealedAgentsOfTheMask) {
    TestAgent* near = Make(1);
    TestAgent* far = Make(2);
    TestAgent* hidden = Make(3);
    TestAgent* other = Make(4, AGENT_CATEGORY_KEYFRAMED);
    // Colliders are listed in the order the agents were made, so this moves the second agent out
    // of the radius of 5.
    colliders[1]->position[0] = 10.0f;
    const float size[3] = {1, 1, 1};
    for (TestAgent* agent : {near, far, hidden, other})
        agent->EnterWorld(size, 1);
    // The third agent is left unrevealed. Each of the other three thus fails one condition:
    // distance, reveal or category.
    near->Reveal();
    far->Reveal();
    other->Reveal();
    TArray<CAgent*> found;
    const float center[3] = {0, 0, 0};
    world->QuerySphere(center, 5.0f, 1u << AGENT_CATEGORY_DYNAMIC, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], near);
}

// ---- The timer queue ----

class Probe final : public CAgentTimer {
public:
    // The name is kept as a pointer, not copied, so the text must outlive the timer; the tests
    // pass literals.
    Probe(Journal* journal, const char* name) : m_journal(journal), m_name(name) {}
    void Fire() override { m_journal->Add(m_name); }

private:
    Journal* m_journal;
    const char* m_name;
};

// The agentless and instant flags are added here, so cases differ only in the batch flag.
class ProbeEvent final : public CAgentCommand {
public:
    ProbeEvent(CAgentWorld* world, Journal* journal, const char* name, uint32_t flags)
        : CAgentCommand(AGENT_COMMAND_EVENT, flags | AGENT_COMMAND_FLAG_NO_AGENT | AGENT_COMMAND_FLAG_INSTANT, world),
          m_journal(journal), m_name(name) {}
    void Apply() override { m_journal->Add(m_name); }

private:
    Journal* m_journal;
    const char* m_name;
};

TEST_F(WorldT, QueueOrderAtOneMillisecond) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* expected;
    };
    // The timer is queued first in both cases, so the batched command running ahead of it shows
    // that batching, not order of submission, decides.
    const Case cases[] = {
        {"batched", AGENT_COMMAND_FLAG_BATCH, "begin cmd end timer"},
        {"unbatched", 0, "timer cmd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal outlives each case, and old lines would end up in the next comparison.
        journal.lines.clear();
        Probe timer(&journal, "timer");
        timer.Start(0);
        world->SubmitCommand(MemNew<ProbeEvent>(AgentMemCategory(), world, &journal, "cmd", c.flags));
        Step();
        EXPECT_EQ(journal.Joined(), c.expected);
    }
}

TEST_F(WorldT, ThreeBatchedThenATimerMakeOneBatch) {
    Probe timer(&journal, "timer");
    timer.Start(0);
    for (const char* name : {"a", "b", "c"})
        world->SubmitCommand(MemNew<ProbeEvent>(AgentMemCategory(), world, &journal, name, AGENT_COMMAND_FLAG_BATCH));
    Step();
    EXPECT_EQ(journal.Joined(), "begin a b c end timer");
}

// ---- The delay estimator ----

TEST(AgentDelayEstimator, Table) {
    // Both now and stamp are in ticks, while ms is the expected wait at 40 ms a tick.
    struct Step {
        uint32_t now, stamp, ms;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The lag is now minus stamp, and the wait is the delay minus the lag. In the reset case the
    // lag is -11, so a delay of 3 would wait 14 ticks, above 10, and the answer returns to 3
    // ticks.
    const Case cases[] = {
        // No earlier estimate: 2 ticks behind waits 3 ticks.
        {"first", {{2000, 1998, 120}}},
        // 20 behind after a start at 2 behind: the delay rises by 2 ticks a
        // message, the lag eats the wait, and each still waits for the first.
        {"rise", {{2000, 1998, 120}, {2001, 1981, 80}, {2002, 1982, 40}}},
        // Early ticks: a wait above 3 ticks is cut to 3.
        {"early", {{100, 100, 120}, {101, 106, 120}}},
        // A later message that would be due earlier waits for the previous one.
        {"no overtaking", {{2000, 2000, 120}, {2001, 1990, 80}}},
        // A wait above 10 ticks resets the estimate.
        {"reset", {{2000, 2000, 120}, {2001, 2012, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The estimator carries its delay and last due tick from call to call, so each case needs
        // a new one.
        AgentDelayEstimator estimator;
        for (const Step& step : c.steps)
            EXPECT_EQ(estimator.Estimate(step.now, step.stamp), step.ms) << "at " << step.now;
    }
}

TEST(AgentDelayEstimator, RisesAtMostTwoTicksPerMessage) {
    AgentDelayEstimator estimator;
    (void)estimator.Estimate(2000, 1998);
    // A lag of 2 plus the first wait of 3 ticks.
    EXPECT_EQ(estimator.delayTicks, 5);
    (void)estimator.Estimate(2001, 1981);
    // The lag has jumped to 20, but the delay moves only from 5 to 7.
    EXPECT_EQ(estimator.delayTicks, 7);
    (void)estimator.Estimate(2002, 1982);
    EXPECT_EQ(estimator.delayTicks, 9);
}

// Stamps from the server far ahead of the world's tick and far behind it,
// in turn: every delay stays within the limit and nothing overflows.
TEST(AgentDelayEstimator, StampsAnywhereGiveADelayWithinTheLimit) {
    AgentDelayEstimator estimator;
    const uint32_t stamps[] = {0x80000000u, 2000, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80001000u, 1, 0x7FFFFF00u};
    uint32_t now = 2000;
    for (int round = 0; round < 40; ++round)
        for (uint32_t stamp : stamps) {
            // Even rounds use the stamps as they are; odd rounds add the current tick, wrapping,
            // which makes them offsets from now.
            const uint32_t ms = estimator.Estimate(now, stamp + now * uint32_t(round & 1));
            // The result is unsigned, so a wait that slipped below zero would show up as a huge
            // value and fail here.
            EXPECT_LE(ms, estimator.maxDelayMs);
            now += 1 + (round % 9) * 5;
        }
}

TEST(AgentDelayEstimator, NoOvertakingKeepsTheDueTick) {
    AgentDelayEstimator estimator;
    EXPECT_EQ(estimator.Estimate(2000, 2000), 120u);  // due 2003
    // Stamped one ahead: the delay (3) minus the lag (-1) would be 4 → due 2005;
    // then one stamped far behind wants due now, but waits for 2005.
    EXPECT_EQ(estimator.Estimate(2001, 2002), 160u);
    // Due 2005 less now 2002 leaves 3 ticks, or 120 ms.
    EXPECT_EQ(estimator.Estimate(2002, 1990), 120u);
    EXPECT_EQ(estimator.lastDueTick, 2005u);
}

TEST_F(WorldT, DelayReportGoesOutAtMostEveryThirteenTicks) {
    TestAgent* agent = Make(6);
    std::vector<std::pair<uint32_t, uint32_t>> reports;  // tick, delay ms
    for (uint32_t tick = 1; tick <= 40; ++tick) {
        Step();
        // Taken after the step, so only messages sent by the scheduling call are examined.
        const size_t before = sender.sent.size();
        world->ScheduleCommand(6, tick, MemNew<CAgentCommandStop>(AgentMemCategory(), world, agent, 0));
        for (size_t i = before; i < sender.sent.size(); ++i) {
            const std::vector<uint8_t>& m = sender.sent[i];
            if (sender.Id(static_cast<unsigned>(i)) == AGENT_MSG_CLI_DELAY && m.size() == 4)
                reports.emplace_back(tick, m[2] | (m[3] << 8));
        }
    }
    // Stamps on time: the first estimate waits 3 ticks and decays by one
    // tick every 8 (at ticks 9, 17, 25, ...), so the reports carry 2 ticks
    // and then none.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{13, 80}, {26, 0}, {39, 0}};
    // By tick 13 one decay has passed, leaving 2 ticks or 80 ms; by tick 26 three have, leaving 0.
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(AgentGetCommandDelay(0), 0u);
}

TEST_F(WorldT, MaxCommandDelayCapsTheWait) {
    TestAgent* agent = Make(6);
    StepTo(2000);
    // A stamp on time would otherwise wait 3 ticks; capped at 40 ms, the command runs in the
    // single step below.
    AgentWorldSetMaxCommandDelay(40);
    world->ScheduleCommand(6, 2000, MemNew<CAgentCommandStop>(AgentMemCategory(), world, agent, 0));
    Step();
    EXPECT_EQ(journal.lines.back(), "6:stop");
}

}  // namespace
