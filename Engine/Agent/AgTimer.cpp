/*
 * Keeps timers in the agent world's queue, with one entry for a single timer and one for a whole
 * set. A set sorts its nodes by fire time and queues itself at the first; the world takes it out
 * and calls Fire, which queues it again for the next node and then calls OnTimer.
 */
#include "Engine/Agent/AgTimer.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"

uint32_t AgentTimerDueTime(uint32_t now, uint32_t delayMs) {
    // The sum can wrap: now = 5000 and delayMs = 0xFFFFFFFF give 4999, which is below now, so the
    // timer is due at 10000.
    const uint32_t due = now + delayMs;
    return due < now ? now + 5000 : due;
}

void CAgentTimer::Start(uint32_t delayMs) { StartAt(AgentTimerDueTime(AgentWorldGetTime(), delayMs)); }

void CAgentTimer::StartAt(uint32_t fireTime) {
    CAgentWorld* world = AgentWorldGet();
    ASSERT(world);
    QueueAt(world, fireTime, AGENT_TIMER_ORDER_KEY);
}

uint32_t CAgentTimer::GetRemaining() const {
    const auto left = static_cast<int32_t>(GetFireTime() - AgentWorldGetTime());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

CAgentTimerSet::CAgentTimerSet() : m_nodes(0) { static_assert(offsetof(Node, link) == 0); }

CAgentTimerSet::~CAgentTimerSet() { Clear(); }

CAgentTimerSet::Node* CAgentTimerSet::Find(uint32_t key) const {
    for (Node* node = m_nodes.Head(); node; node = m_nodes.Next(node)) {
        if (node->key == key)
            return node;
    }
    return nullptr;
}

unsigned CAgentTimerSet::Count() const {
    unsigned count = 0;
    for (Node* node = m_nodes.Head(); node; node = m_nodes.Next(node))
        ++count;
    return count;
}

void CAgentTimerSet::Rearm() {
    Node* first = m_nodes.Head();
    if (!first) {
        Dequeue();
        return;
    }
    CAgentWorld* world = AgentWorldGet();
    ASSERT(world);
    QueueAt(world, first->fireTime, AGENT_TIMER_ORDER_KEY);
}

void CAgentTimerSet::Add(uint32_t key, uint32_t delayMs, ICallback* callback) {
    Set(key, AgentTimerDueTime(AgentWorldGetTime(), delayMs), callback);
}

void CAgentTimerSet::Set(uint32_t key, uint32_t fireTime, ICallback* callback) {
    Node* node = Find(key);
    if (node) {
        // The same callback set again is kept, as the node goes on owning it.
        if (callback != node->callback)
            MemDelete(node->callback);
        node->fireTime = fireTime;
        node->callback = callback;
        m_nodes.Unlink(node);
    } else {
        node = MemNew<Node>(AgentMemCategory(), TLink<Node>(), fireTime, key, callback);
    }
    Node* before = m_nodes.Head();
    // Passing equal times puts the new node behind them, so timers due together fire in the order
    // they were set.
    while (before && before->fireTime <= fireTime)
        before = m_nodes.Next(before);
    if (before)
        m_nodes.Link(node, LIST_LINK_BEFORE, before);
    else
        m_nodes.InsertTail(node);
    // The first node changed or moved: the set's queue place follows it.
    Rearm();
}

uint32_t CAgentTimerSet::GetRemaining(uint32_t key) const {
    const Node* node = Find(key);
    if (!node)
        return 0;
    const auto left = static_cast<int32_t>(node->fireTime - AgentWorldGetTime());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void CAgentTimerSet::Remove(uint32_t key) {
    Node* node = Find(key);
    if (!node)
        return;
    m_nodes.Unlink(node);
    MemDelete(node->callback);
    MemDelete(node);
    Rearm();
}

void CAgentTimerSet::Clear() {
    Dequeue();
    while (Node* node = m_nodes.Head()) {
        m_nodes.Unlink(node);
        MemDelete(node->callback);
        MemDelete(node);
    }
}

void CAgentTimerSet::Fire() {
    Node* node = m_nodes.Head();
    ASSERT(node);
    // The node leaves the list and the set is queued again before OnTimer, so the owner may set
    // the same key anew or clear the set there while this node and its callback stay valid.
    m_nodes.Unlink(node);
    Rearm();
    OnTimer(node->key, node->callback);
    MemDelete(node->callback);
    MemDelete(node);
}
