// The agent world's clock and its timers: due order, start order among equal
// due times, and timers stopped or restarted while others wait.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vara/Char/CharAgentTimer.h"

namespace {

class CLoggedTimer final : public CAgentTimer {
public:
    CLoggedTimer(std::vector<int>* log, int name) : m_log(log), m_name(name) {}
    ~CLoggedTimer() override = default;

private:
    void OnTimer() override { m_log->push_back(m_name); }
    std::vector<int>* m_log;
    int m_name;
};

TEST(CharAgentTimer, TimersFireByDueTimeThenByStartOrderAndStoppedOnesNever) {
    std::vector<int> log;
    // Many timers, started out of order, some stopped and some restarted
    // while queued: the queue must keep its order through every removal.
    std::vector<std::unique_ptr<CLoggedTimer>> timers;
    for (int i = 0; i < 64; ++i)
        timers.push_back(std::make_unique<CLoggedTimer>(&log, i));
    for (int i = 0; i < 64; ++i)
        timers[i]->Start(static_cast<uint32_t>((i * 37) % 16) * 10 + 10);
    for (int i = 0; i < 64; i += 5)
        timers[i]->Stop();
    timers[1]->Start(5);  // restarted: now the earliest
    timers[2]->Start(170);
    std::vector<int> want = {1};
    for (uint32_t due = 10; due <= 160; due += 10)
        for (int i = 0; i < 64; ++i)
            if (i % 5 && i != 1 && i != 2 && static_cast<uint32_t>((i * 37) % 16) * 10 + 10 == due)
                want.push_back(i);
    want.push_back(2);
    AgentWorldAdvance(169);
    EXPECT_TRUE(timers[2]->IsQueued());
    EXPECT_EQ(log.size() + 1, want.size());
    AgentWorldAdvance(1);
    EXPECT_EQ(log, want);
    for (const auto& timer : timers)
        EXPECT_FALSE(timer->IsQueued());
}

}  // namespace
