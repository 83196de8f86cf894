#pragma once
// The agent world's millisecond clock and its timers, as far as the shared
// character rules need them: a timer started for a delay fires once, on the
// thread that advances the clock, when the clock reaches its due time.
// Timers due at one time fire in the order they were started.

#include <cstdint>

#include "Core/Collections/Array.h"

class CAgentTimer {
public:
    CAgentTimer() = default;
    CAgentTimer(const CAgentTimer&) = delete;
    CAgentTimer& operator=(const CAgentTimer&) = delete;

    // (Re)starts the timer to fire delayMs after the current agent-world time.
    void Start(uint32_t delayMs);
    void Stop();
    bool IsQueued() const { return m_queued; }
    uint64_t DueTime() const { return m_due; }

protected:
    virtual ~CAgentTimer();
    virtual void OnTimer() = 0;

private:
    friend void AgentWorldAdvance(uint32_t elapsedMs);
    friend struct AgentTimerHeap;
    bool m_queued = false;
    uint32_t m_id = 0;  // the clock's number for it while queued
    uint64_t m_due = 0;
    uint64_t m_order = 0;
};

// The current agent-world time in ms (wraps with 32 bits).
uint32_t AgentWorldGetTime();
// Moves the clock on, firing every timer that falls due on the way at its time.
void AgentWorldAdvance(uint32_t elapsedMs);
