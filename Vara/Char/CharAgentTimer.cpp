// The agent world's clock: a 64-bit time that only the owning thread moves,
// and the timers queued on it in a binary heap ordered by due time, then by
// the order they were started. Each timer knows its place in the heap, so
// stopping one is as cheap as starting one.

#include "Vara/Char/CharAgentTimer.h"

namespace {

// A queued timer with its keys beside it, so ordering the heap does not
// touch the timers themselves.
struct AgentTimerSlot {
    uint64_t due;
    uint64_t order;
    CAgentTimer* timer;
};

uint64_t s_now = 0;
uint64_t s_started = 0;
TArray<AgentTimerSlot> s_queue;

}  // namespace

struct AgentTimerHeap {
    static bool Before(const AgentTimerSlot& a, const AgentTimerSlot& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    }
    static void Place(unsigned at, const AgentTimerSlot& slot) {
        s_queue[at] = slot;
        slot.timer->m_heapIndex = at;
    }
    static void SiftUp(unsigned at) {
        const AgentTimerSlot slot = s_queue[at];
        while (at > 0) {
            const unsigned parent = (at - 1) / 2;
            if (!Before(slot, s_queue[parent]))
                break;
            Place(at, s_queue[parent]);
            at = parent;
        }
        Place(at, slot);
    }
    static void SiftDown(unsigned at) {
        const AgentTimerSlot slot = s_queue[at];
        const unsigned count = s_queue.Count();
        for (;;) {
            unsigned child = 2 * at + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Before(s_queue[child + 1], s_queue[child]))
                ++child;
            if (!Before(s_queue[child], slot))
                break;
            Place(at, s_queue[child]);
            at = child;
        }
        Place(at, slot);
    }
    static void Push(CAgentTimer* timer) {
        const unsigned at = s_queue.Add({timer->m_due, timer->m_order, timer});
        timer->m_heapIndex = at;
        SiftUp(at);
    }
    static void Remove(CAgentTimer* timer) {
        const unsigned at = timer->m_heapIndex;
        const AgentTimerSlot last = s_queue.Pop();
        if (last.timer == timer)
            return;
        Place(at, last);
        SiftUp(at);
        SiftDown(last.timer->m_heapIndex);
    }
};

CAgentTimer::~CAgentTimer() { Stop(); }

void CAgentTimer::Start(uint32_t delayMs) {
    Stop();
    m_due = s_now + delayMs;
    m_order = ++s_started;
    m_queued = true;
    AgentTimerHeap::Push(this);
}

void CAgentTimer::Stop() {
    if (!m_queued)
        return;
    AgentTimerHeap::Remove(this);
    m_queued = false;
}

uint32_t AgentWorldGetTime() { return static_cast<uint32_t>(s_now); }

void AgentWorldAdvance(uint32_t elapsedMs) {
    const uint64_t end = s_now + elapsedMs;
    while (s_queue.Count() && s_queue[0].due <= end) {
        CAgentTimer* next = s_queue[0].timer;
        s_now = next->m_due > s_now ? next->m_due : s_now;
        next->Stop();
        next->OnTimer();
    }
    s_now = end;
}
