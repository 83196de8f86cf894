#include "Engine/Agent/AgTimer.h"

#include <algorithm>

#include "tests/Engine/Agent/AgFixture.h"

namespace {

using namespace agtest;

class TimerT : public AgentWorldTest {};

struct Tag final : public CAgentTimerSet::ICallback {
    explicit Tag(int* deleted) : m_deleted(deleted) {}
    ~Tag() override { ++*m_deleted; }
    int* m_deleted;
};

class Owner final : public CAgentTimerSet {
public:
    explicit Owner(Journal* journal) : m_journal(journal) {}
    void OnTimer(uint32_t key, ICallback*) override { m_journal->Add("key " + std::to_string(key)); }

private:
    Journal* m_journal;
};

TEST_F(TimerT, ReplacingAKeyFreesTheOldCallbackUnlessItIsTheSame) {
    int deleted = 0;
    Owner set(&journal);
    auto* first = MemNew<Tag>(AgentMemCategory(), &deleted);
    set.Add(1, 100, first);
    set.Add(1, 200, first);
    EXPECT_EQ(deleted, 0);
    set.Add(1, 300, MemNew<Tag>(AgentMemCategory(), &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(set.GetRemaining(1), 300u);
    set.Clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(set.IsQueued());
}

TEST_F(TimerT, TheSetIsQueuedAtItsEarliestNode) {
    Owner set(&journal);
    set.Add(1, 400, nullptr);
    EXPECT_EQ(set.GetFireTime(), 400u);
    set.Add(2, 800, nullptr);  // later: the place stays
    EXPECT_EQ(set.GetFireTime(), 400u);
    set.Add(3, 80, nullptr);  // earlier: the set moves
    EXPECT_EQ(set.GetFireTime(), 80u);
    set.Remove(3);
    EXPECT_EQ(set.GetFireTime(), 400u);
    EXPECT_FALSE(set.Contains(3));
    EXPECT_EQ(set.GetRemaining(3), 0u);
    set.Remove(1);
    set.Remove(2);
    EXPECT_FALSE(set.IsQueued());
    set.Add(4, 40, nullptr);
    EXPECT_TRUE(set.IsQueued());
    Step();
    EXPECT_EQ(journal.Joined(), "key 4");
}

TEST_F(TimerT, NodesDueInOneStepFireInNodeOrder) {
    Owner set(&journal);
    set.Add(7, 10, nullptr);
    set.Add(5, 20, nullptr);
    set.Add(6, 20, nullptr);
    Step();
    EXPECT_EQ(journal.Joined(), "key 7 key 5 key 6");
    EXPECT_FALSE(set.IsQueued());
}

TEST_F(TimerT, AWrappingSumIsFiveSecondsFromNow) {
    EXPECT_EQ(AgentTimerDueTime(0xFFFFFF00u, 0x200u), 0xFFFFFF00u + 5000u);
    EXPECT_EQ(AgentTimerDueTime(100, 50), 150u);
}

class Once final : public CAgentTimer {
public:
    void Fire() override { ++fired; }
    int fired = 0;
};

TEST_F(TimerT, SingleTimersRestartAndSurviveAWorldStop) {
    Once timer;
    timer.Start(120);
    timer.Start(80);  // restarted: one entry
    EXPECT_EQ(world->GetTimerCount(), 1u);
    EXPECT_EQ(timer.GetRemaining(), 80u);
    Step();
    Step();
    EXPECT_EQ(timer.fired, 1);
    EXPECT_EQ(timer.GetRemaining(), 0u);
    Step();
    timer.Start(200);  // due at 320
    world->Stop();
    EXPECT_TRUE(timer.IsQueued());
    world->Start(AgentContextGet(), &scene);
    for (int i = 0; i < 7; ++i)
        Step();
    EXPECT_EQ(timer.fired, 1);
    Step();  // world time 320 again
    EXPECT_EQ(timer.fired, 2);
}

}  // namespace

namespace {

class Stamp final : public CAgentTimer {
public:
    void Fire() override { log->push_back(GetFireTime()); }
    std::vector<uint32_t>* log = nullptr;
};

TEST_F(TimerT, TheQueueKeepsItsOrderThroughRestartsAndRemovalsAnywhere) {
    std::vector<uint32_t> fired;
    std::vector<Stamp> timers(500);
    uint32_t seed = 68;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 2000; };
    for (Stamp& timer : timers) {
        timer.log = &fired;
        timer.Start(next());
    }
    for (unsigned i = 0; i < timers.size(); i += 3)
        timers[i].Stop();
    for (unsigned i = 1; i < timers.size(); i += 5)
        timers[i].Start(next());
    unsigned queued = 0;
    for (const Stamp& timer : timers)
        queued += timer.IsQueued();
    StepTo(60);
    EXPECT_EQ(fired.size(), queued);
    EXPECT_TRUE(std::is_sorted(fired.begin(), fired.end()));
}

// Timers started in order wait in the queue's run, the others in its heap;
// stops and restarts anywhere, and a run that keeps growing behind its front
// while it fires (its live part moves down), keep one order.
TEST_F(TimerT, InOrderAndOutOfOrderEntriesFireInOneOrderWhileTheRunMovesDown) {
    std::vector<uint32_t> fired;
    std::vector<Stamp> timers(3000);
    for (unsigned i = 0; i < timers.size(); ++i) {
        timers[i].log = &fired;
        timers[i].Start(20 * i);  // each after the last: the run
    }
    for (unsigned i = 5; i < timers.size(); i += 97)
        timers[i].Start(i % 400);  // earlier than the run's end: the heap
    for (unsigned i = 0; i < timers.size(); i += 7)
        timers[i].Stop();  // the run's front and middle
    unsigned queued = 0;
    for (const Stamp& timer : timers)
        queued += timer.IsQueued();
    EXPECT_EQ(world->GetTimerCount(), queued);
    StepTo(1000);  // 40 s: two thirds of the run fired, its front far along
    EXPECT_TRUE(std::is_sorted(fired.begin(), fired.end()));
    const size_t early = fired.size();
    for (unsigned i = 0; i < 600; ++i)
        timers[i].Start(30000 + 40 * i);  // behind the run's end
    for (unsigned i = 2200; i < timers.size(); i += 3)
        timers[i].Stop();  // places the move renumbered
    for (unsigned i = 2201; i < timers.size(); i += 11)
        timers[i].Start(10);  // out of the run into the heap
    queued = 0;
    for (const Stamp& timer : timers)
        queued += timer.IsQueued();
    EXPECT_EQ(world->GetTimerCount(), queued);
    StepTo(2500);  // past the last, 94 s
    EXPECT_EQ(fired.size(), early + queued);
    EXPECT_TRUE(std::is_sorted(fired.begin() + long(early), fired.end()));
    EXPECT_EQ(world->GetTimerCount(), 0u);
    for (const Stamp& timer : timers)
        EXPECT_FALSE(timer.IsQueued());
}

}  // namespace
