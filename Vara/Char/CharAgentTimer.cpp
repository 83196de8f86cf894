// The agent world's clock: a 64-bit time that only the owning thread moves,
// and the timers queued on it in due order.

#include "Vara/Char/CharAgentTimer.h"

namespace {

uint64_t s_now = 0;
uint64_t s_started = 0;
TArray<CAgentTimer*> s_queue;

}  // namespace

CAgentTimer::~CAgentTimer() { Stop(); }

void CAgentTimer::Start(uint32_t delayMs) {
    Stop();
    m_due = s_now + delayMs;
    m_order = ++s_started;
    m_queued = true;
    s_queue.Add(this);
}

void CAgentTimer::Stop() {
    if (!m_queued)
        return;
    for (unsigned i = 0; i < s_queue.Count(); ++i) {
        if (s_queue[i] == this) {
            s_queue.RemoveAt(i);
            break;
        }
    }
    m_queued = false;
}

uint32_t AgentWorldGetTime() { return static_cast<uint32_t>(s_now); }

void AgentWorldAdvance(uint32_t elapsedMs) {
    const uint64_t end = s_now + elapsedMs;
    for (;;) {
        CAgentTimer* next = nullptr;
        for (CAgentTimer* timer : s_queue) {
            if (timer->m_due <= end &&
                (!next || timer->m_due < next->m_due || (timer->m_due == next->m_due && timer->m_order < next->m_order)))
                next = timer;
        }
        if (!next)
            break;
        s_now = next->m_due > s_now ? next->m_due : s_now;
        next->Stop();
        next->OnTimer();
    }
    s_now = end;
}
