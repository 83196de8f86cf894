// The agent world's clock: a 64-bit time that only the owning thread moves,
// and the timers queued on it in a binary heap ordered by due time, then by
// the order they were started. Each queued timer has a small id whose entry
// in a dense table holds its place in the heap, so stopping or restarting
// one is as cheap as starting one.

#include "Vara/Char/CharAgentTimer.h"

namespace {

// A queued timer's keys with the number of its place in the tables below, so
// ordering the heap touches neither the timers nor anything but these slots
// and one dense array of positions.
struct AgentTimerSlot {
    uint64_t due;
    uint64_t order;
    uint32_t id;
};

uint64_t s_now = 0;
uint64_t s_started = 0;
TArray<AgentTimerSlot> s_queue;
// By id: each queued timer and its position in the heap; the ids of timers
// no longer queued are used again.
TArray<CAgentTimer*> s_timers;
TArray<uint32_t> s_position;
TArray<uint32_t> s_freeIds;

}  // namespace

struct AgentTimerHeap {
    static bool Before(const AgentTimerSlot& a, const AgentTimerSlot& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    }
    // The sifts run over the tables' storage directly: the indexes stay
    // within the heap by construction, and this is the clock's hot loop.
    static void SiftUp(unsigned at) {
        AgentTimerSlot* queue = s_queue.Data();
        uint32_t* position = s_position.Data();
        const AgentTimerSlot slot = queue[at];
        while (at > 0) {
            const unsigned parent = (at - 1) / 2;
            if (!Before(slot, queue[parent]))
                break;
            queue[at] = queue[parent];
            position[queue[at].id] = at;
            at = parent;
        }
        queue[at] = slot;
        position[slot.id] = at;
    }
    static void SiftDown(unsigned at) {
        AgentTimerSlot* queue = s_queue.Data();
        uint32_t* position = s_position.Data();
        const AgentTimerSlot slot = queue[at];
        const unsigned count = s_queue.Count();
        for (;;) {
            unsigned child = 2 * at + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Before(queue[child + 1], queue[child]))
                ++child;
            if (!Before(queue[child], slot))
                break;
            queue[at] = queue[child];
            position[queue[at].id] = at;
            at = child;
        }
        queue[at] = slot;
        position[slot.id] = at;
    }
    static void Push(CAgentTimer* timer) {
        uint32_t id;
        if (s_freeIds.Count()) {
            id = s_freeIds.Pop();
            s_timers[id] = timer;
        } else {
            id = s_timers.Add(timer);
            s_position.Add(0);
        }
        timer->m_id = id;
        const unsigned at = s_queue.Add({timer->m_due, timer->m_order, id});
        s_position[id] = at;
        SiftUp(at);
    }
    // A queued timer started again: its slot takes the new keys where it is.
    static void Rekey(CAgentTimer* timer) {
        const unsigned at = s_position[timer->m_id];
        s_queue[at].due = timer->m_due;
        s_queue[at].order = timer->m_order;
        SiftUp(at);
        SiftDown(s_position[timer->m_id]);
    }
    static void Remove(CAgentTimer* timer) {
        const uint32_t id = timer->m_id;
        const unsigned at = s_position[id];
        s_timers[id] = nullptr;
        s_freeIds.Add(id);
        const AgentTimerSlot last = s_queue.Pop();
        if (last.id == id)
            return;
        // The hole goes down to a leaf along the earlier child, one
        // comparison a level; the last slot fills it and rises to its place.
        AgentTimerSlot* queue = s_queue.Data();
        uint32_t* position = s_position.Data();
        const unsigned count = s_queue.Count();
        unsigned hole = at;
        for (;;) {
            unsigned child = 2 * hole + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Before(queue[child + 1], queue[child]))
                ++child;
            queue[hole] = queue[child];
            position[queue[hole].id] = hole;
            hole = child;
        }
        queue[hole] = last;
        position[last.id] = hole;
        SiftUp(hole);
    }
    static CAgentTimer* First() { return s_timers[s_queue[0].id]; }
};

CAgentTimer::~CAgentTimer() { Stop(); }

void CAgentTimer::Start(uint32_t delayMs) {
    m_due = s_now + delayMs;
    m_order = ++s_started;
    if (m_queued) {
        AgentTimerHeap::Rekey(this);
        return;
    }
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
        CAgentTimer* next = AgentTimerHeap::First();
        s_now = next->m_due > s_now ? next->m_due : s_now;
        next->Stop();
        next->OnTimer();
    }
    s_now = end;
}
