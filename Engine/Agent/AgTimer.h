#pragma once
// Timers on the agent world's clock. They stop while the world does not
// advance, fire inside its step in the same queue as scheduled commands (a
// batched command due at the same millisecond goes first) and never on
// another thread. A single timer is one queue entry; a timer set holds any
// number of keyed timers and takes one queue place for its earliest.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Engine/Agent/AgWorld.h"

// The order key of every timer.
constexpr uint32_t AGENT_TIMER_ORDER_KEY = 0x80000000u;

// The fire time delayMs from now; a sum past 2^32 ms becomes now + 5000.
uint32_t AgentTimerDueTime(uint32_t now, uint32_t delayMs);

class CAgentTimer : public CAgentTimerEntry {
public:
    CAgentTimer() = default;
    ~CAgentTimer() override = default;

    // (Re)starts the timer on the thread's world.
    void Start(uint32_t delayMs);
    void StartAt(uint32_t fireTime);
    void Stop() { Dequeue(); }
    // Milliseconds until it fires; 0 when due or past.
    uint32_t GetRemaining() const;
};

// An owner's keyed timers; the owner hears each one in OnTimer.
class CAgentTimerSet : public CAgentTimerEntry {
public:
    // Owned by the node: deleted after OnTimer, on replacement and on removal.
    class ICallback {
    public:
        virtual ~ICallback() = default;
    };

    CAgentTimerSet();
    ~CAgentTimerSet() override;

    void Add(uint32_t key, uint32_t delayMs, ICallback* callback);
    void Set(uint32_t key, uint32_t fireTime, ICallback* callback);
    bool Contains(uint32_t key) const { return Find(key) != nullptr; }
    uint32_t GetRemaining(uint32_t key) const;
    void Remove(uint32_t key);
    void Clear();
    unsigned Count() const;

    void Fire() final;

protected:
    virtual void OnTimer(uint32_t key, ICallback* callback) = 0;

private:
    struct Node {
        TLink<Node> link;
        uint32_t fireTime;
        uint32_t key;
        ICallback* callback;
    };
    Node* Find(uint32_t key) const;
    // Queues the set at its first node, or takes it out when empty.
    void Rearm();
    TList<Node> m_nodes;
};
