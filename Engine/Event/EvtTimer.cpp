/*
 * Keeps one-shot timers in a heap keyed by due time in milliseconds and calls each handler once
 * its time has come. A node belongs to the queue from Add until Run, Remove or the destructor
 * hands it back to the pool. Delays set through EvtAddTimer count from the context's m_nowMs.
 */
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Event/EvtInt.h"

EvtTimerQueue::EvtTimerQueue()
    : m_heap(static_cast<int>(offsetof(EvtTimerNode, heap))), m_pool("EvtTimerNode", 0, 1, MemCategoryGetEvent()) {}

EvtTimerQueue::~EvtTimerQueue() {
    while (EvtTimerNode* node = m_heap.Pop())
        m_pool.Delete(node);
}

void EvtTimerQueue::Add(EvtHandler handler, uint32_t param, uint32_t nowMs, uint32_t delayMs) {
    EvtTimerNode* node = m_pool.New();
    node->handler = handler;
    node->param = param;
    node->startMs = nowMs;
    m_heap.Push(node, nowMs + delayMs);
}

// Drops only the first match in heap array order, which need not be the one due soonest; no match
// changes nothing.
void EvtTimerQueue::Remove(EvtHandler handler, uint32_t param) {
    for (unsigned i = 0; i < m_heap.Count(); ++i) {
        EvtTimerNode* node = m_heap[i];
        if (node->handler == handler && node->param == param) {
            m_heap.RemoveAt(i);
            m_pool.Delete(node);
            return;
        }
    }
}

void EvtTimerQueue::Run(uint32_t nowMs) {
    while (EvtTimerNode* head = m_heap.Top()) {
        // The signed difference survives wrap-around of the clock: key 0x10 against now 0xFFFFFFF0
        // gives 32, so not yet due.
        if (static_cast<int32_t>(static_cast<uint32_t>(head->heap.Key()) - nowMs) > 0)
            break;
        const EvtHandler handler = head->handler;
        // Seconds really elapsed, not the delay asked for: added at 1000 and run at 3500 gives
        // 2.5.
        const EventTimer payload = {head->param, static_cast<float>((nowMs - head->startMs) / 1000.0)};
        m_heap.Pop();
        // Freed before the call, so that the handler may add the same timer again.
        m_pool.Delete(head);
        ASSERT(handler);
        if (!handler)
            continue;
        EvtArgs args = {};
        handler(args, &payload);
    }
}

void EvtTimersRun(EvtContext* context, uint32_t nowMs) { context->m_timers.Run(nowMs); }

void EvtAddTimer(EvtHandler handler, uint32_t param, float seconds) {
    EvtContext* context = EvtContextGetChecked();
    ASSERT(handler);
    if (!context || !handler)
        return;
    // Zero, negative and NaN delays become 0, due at the next run.
    const uint32_t delayMs = seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0;
    context->m_timers.Add(handler, param, context->m_nowMs, delayMs);
    if (!(context->m_flags & (EVT_CONTEXT_INTERACTIVE | EVT_CONTEXT_CAPTURE))) {
        const bool timerValid = context->m_timers.Count() != 0;
        ASSERT(timerValid);
    }
}

void EvtRemoveTimer(EvtHandler handler, uint32_t param) {
    EvtContext* context = EvtContextGetChecked();
    if (context)
        context->m_timers.Remove(handler, param);
}
