#pragma once
// The agent world: the thread's table of agents by agent id, stepped every
// 40 ms by the collision scene. It keeps the world's clock, the one timer
// queue on which agent timers and scheduled commands fire, the estimate of
// how long server commands are held back, and the lists through which agents
// are destroyed and deleted at safe points. The world never makes agents:
// each kind adds itself when it is built and removes itself when its
// destruction completes.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Agent/AgTypes.h"

class CAgent;
class CAgentCommand;
class CAgentWorld;
struct AgentContext;

// The node every agent list holds: a standard-layout link beside the agent.
struct AgentListNode {
    TLink<AgentListNode> link;
    CAgent* agent = nullptr;
};

// Anything that waits in the world's timer queue: timers, timer sets and
// commands. Due entries fire in order of fire time (the millisecond clock may
// wrap) and, at one time, of their order key, the smaller first.
class CAgentTimerEntry {
public:
    CAgentTimerEntry() = default;
    CAgentTimerEntry(const CAgentTimerEntry&) = delete;
    CAgentTimerEntry& operator=(const CAgentTimerEntry&) = delete;

    bool IsQueued() const { return m_queue != nullptr; }
    uint32_t GetFireTime() const { return m_fireTime; }
    uint32_t GetOrderKey() const { return m_orderKey; }

    // Called by the world when the entry is due; the entry is out of the
    // queue by then.
    virtual void Fire() = 0;

protected:
    // A queued entry leaves its queue.
    virtual ~CAgentTimerEntry();
    // Puts the entry into the world's queue at the time and key, or re-sorts
    // it there when it is queued already.
    void QueueAt(CAgentWorld* world, uint32_t fireTime, uint32_t orderKey);
    void Dequeue();

private:
    friend class CAgentWorld;
    CAgentWorld* m_queue = nullptr;
    unsigned m_heapIndex = 0;
    uint32_t m_fireTime = 0;
    uint32_t m_orderKey = 0x80000000u;
};

// Order of the queue: fire time by signed difference, then the order key.
inline bool AgentTimerBefore(uint64_t a, uint64_t b) {
    const auto timeA = static_cast<uint32_t>(a >> 32);
    const auto timeB = static_cast<uint32_t>(b >> 32);
    if (timeA != timeB)
        return static_cast<int32_t>(timeA - timeB) < 0;
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

// How long server commands wait before they run, measured in ticks from the
// lag of their stamps behind the world's tick.
struct AgentDelayEstimator {
    uint32_t maxDelayMs = 400;
    uint32_t decayMs = 320;
    uint32_t minDelayMs = 120;
    uint32_t currentDelayMs = 0;
    uint32_t second = 0;  // the value of the server's last delay message
    int32_t delayTicks = 0;
    uint32_t lastEstimateTick = 0;  // 0: none yet
    uint32_t lastDueTick = 0;       // 0: none yet
    uint32_t lastReportTick = 0;
    uint32_t decayTicks = 0;

    // Clears everything from the current delay on.
    void Reset();
    // The delay in milliseconds for a command stamped at stamp, now being the
    // world's tick.
    uint32_t Estimate(uint32_t now, uint32_t stamp);
};

// What the world needs of the collision scene; the scene's adapter passes
// these on, tests record them.
class IAgentScene {
public:
    virtual void AddAdvanceListener(CAgentWorld* world) = 0;
    virtual void RemoveAdvanceListener(CAgentWorld* world) = 0;
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    virtual void OnSectionChanged(uint32_t a, uint32_t b, uint32_t sectionId) = 0;

protected:
    ~IAgentScene() = default;
};

// Writes agent messages (in their wire form) to the game server. A world
// without one writes nothing.
class IAgentMsgSender {
public:
    virtual void Send(uint32_t flags, uint32_t bytes, const void* message) = 0;

protected:
    ~IAgentMsgSender() = default;
};

class CAgentWorld {
    friend class CAgentTimerEntry;

public:
    CAgentWorld();
    ~CAgentWorld();
    CAgentWorld(const CAgentWorld&) = delete;
    CAgentWorld& operator=(const CAgentWorld&) = delete;

    // Between a map's entry and its exit. Start registers the world with the
    // scene (none: the world is stepped by hand, as tools and tests do).
    void Start(AgentContext* context, IAgentScene* scene);
    void Stop();
    bool IsActive() const { return m_flags & AGENT_WORLD_FLAG_ACTIVE; }

    // One 40 ms step: Advance before the physics step, PostAdvance after it.
    void Advance(uint32_t dtMs, uint32_t tick);
    void PostAdvance(uint32_t dtMs, uint32_t tick);
    void OnSectionChanged(uint32_t sectionId, uint32_t a, uint32_t b);

    // Called by every agent kind as it is built and as its destruction ends.
    void AddAgent(uint32_t agentId, CAgent* agent);
    void RemoveAgent(CAgent* agent);
    // Deferred destruction: at once outside a step, else at its end.
    void QueueDestroy(CAgent* agent);
    void DestroyAgentById(uint32_t agentId);
    CAgent* GetAgent(uint32_t agentId) const {
        return agentId < m_agents.Count() ? m_agents[agentId] : nullptr;
    }
    unsigned GetTableSize() const { return m_agents.Count(); }

    void SetControlledAgent(uint32_t agentId);
    uint32_t GetControlledAgentId() const { return m_controlledId; }

    // A command made here (run at once) and one from the server (held back
    // by the estimated delay).
    void SubmitCommand(CAgentCommand* command);
    void ScheduleCommand(uint32_t agentId, uint32_t stampTick, CAgentCommand* command);

    // The agents of the categories in the mask within radius of the point,
    // entered and revealed.
    void QuerySphere(const float center[3], float radius, uint32_t categoryMask, TArray<CAgent*>* out) const;

    uint32_t GetCategoryCount(uint32_t category) const;
    uint32_t GetTypeCount(uint32_t agentType) const;

    // Keyframed volumes: a sphere around each owner's box.
    void AddVolume(const void* owner, const float boxMin[3], const float boxMax[3]);
    void RemoveVolume(const void* owner);
    bool PointInVolume(const float point[3]) const;

    // Never 0.
    uint32_t NextSerial() {
        if (!++m_serial)
            ++m_serial;
        return m_serial;
    }
    uint32_t NextSequence() { return ++m_sequence; }
    bool IsAdvancing() const { return m_flags & AGENT_WORLD_FLAG_ADVANCING; }
    bool IsClient() const;
    bool IsServer() const;
    uint32_t GetTick() const { return m_tick; }
    uint32_t GetTime() const { return m_time; }
    uint32_t GetFlags() const { return m_flags; }
    void EnableBlindness(bool enable);
    bool IsBlindnessInForce() const { return !(m_flags & AGENT_WORLD_FLAG_NO_BLINDNESS); }
    void SetMaxCommandDelay(uint32_t ms) { m_maxCommandDelayMs = ms; }
    AgentDelayEstimator& GetEstimator() { return m_estimator; }
    const AgentDelayEstimator& GetEstimator() const { return m_estimator; }

    // Where messages to the server go (none by default).
    void SetSender(IAgentMsgSender* sender) { m_sender = sender; }
    IAgentMsgSender* GetSender() const { return m_sender; }

    // Command blocks: freed commands' blocks wait on a free list of their
    // size class, so that a steady stream of server commands allocates
    // nothing. Class 0 is a block of its own.
    void* TakeCommandBlock(size_t bytes, uint8_t* blockClass);
    void GiveCommandBlock(void* block, uint8_t blockClass) {
        ASSERT(blockClass && blockClass < COMMAND_BLOCK_CLASSES);
        // The list keeps what a busy moment needed, up to a bound.
        if (m_commandBlockCount[blockClass] >= COMMAND_BLOCKS_KEPT) {
            FreeCommandBlock(block);
            return;
        }
        auto* node = static_cast<CommandBlock*>(block);
        node->next = m_commandBlocks[blockClass];
        m_commandBlocks[blockClass] = node;
        ++m_commandBlockCount[blockClass];
    }

    void InsertTimer(CAgentTimerEntry* entry);
    void RemoveTimer(CAgentTimerEntry* entry);
    unsigned GetTimerCount() const { return m_timers.Count() + m_runLive; }

private:
    void Flush();
    void DeleteDeleting();
    // The timer heap keeps each key beside its entry, so that sifting reads
    // one array and never the entries themselves.
    struct TimerSlot {
        uint64_t key;
        CAgentTimerEntry* entry;
    };
    void HeapPlace(unsigned index, const TimerSlot& slot);
    void HeapSift(unsigned index);
    unsigned HeapEarliestChild(unsigned at, unsigned count) const;
    void HeapRemoveAt(unsigned index);
    // The earliest queued entry (null when none).
    CAgentTimerEntry* TimerTop() const {
        const TimerSlot* heap = m_timers.Data();
        if (!m_runLive)
            return m_timers.Count() ? heap[0].entry : nullptr;
        const TimerSlot& front = m_run.Data()[m_runHead];
        if (m_timers.Count() && AgentTimerBefore(heap[0].key, front.key))
            return heap[0].entry;
        return front.entry;
    }
    void RunRemoveAt(unsigned index);
    void RunCompact();
    void PrefetchRunAhead() const;
    void SendDelayReport();

    struct Volume {
        const void* owner;
        float center[3];
        float radius;
    };

    IAgentScene* m_scene = nullptr;
    AgentContext* m_context = nullptr;
    TArray<uint32_t> m_typeCounts;
    TArray<Volume> m_volumes;
    TList<AgentListNode> m_live;
    TList<AgentListNode> m_deleting;
    TArray<CAgent*> m_agents;
    TArray<CAgent*> m_pending[2];
    unsigned m_receiving = 0;
    TArray<TimerSlot> m_timers;
    // Entries queued at or after the last one queued (server commands, as a
    // rule, and timers started one after another for one delay) wait in a
    // run read from its front, so that firing them moves nothing else and
    // touches no other entry; the rest sift through the heap. The earlier
    // front fires first. Run slots taken out early are left empty.
    TArray<TimerSlot> m_run;
    unsigned m_runHead = 0;
    unsigned m_runLive = 0;
    AgentDelayEstimator m_estimator;
    uint32_t m_categoryCounts[AGENT_CATEGORIES] = {};
    uint32_t m_sequence = 0;
    uint32_t m_serial = 0;
    uint32_t m_controlledId = 0;
    uint32_t m_flags = 0;
    uint32_t m_tick = 0;
    uint32_t m_time = 0;
    uint32_t m_maxCommandDelayMs = 1000000;
    struct CommandBlock {
        CommandBlock* next;
    };
    static constexpr unsigned COMMAND_BLOCK_CLASSES = 3;  // 0: none, 1: 128 bytes, 2: 256 bytes
    static constexpr unsigned COMMAND_BLOCKS_KEPT = 1u << 17;
    static void FreeCommandBlock(void* block);
    CommandBlock* m_commandBlocks[COMMAND_BLOCK_CLASSES] = {};
    unsigned m_commandBlockCount[COMMAND_BLOCK_CLASSES] = {};
    IAgentMsgSender* m_sender = nullptr;
};

inline void CAgentTimerEntry::Dequeue() {
    if (m_queue)
        m_queue->RemoveTimer(this);
}

// The calling thread's world (null without an agent context).
CAgentWorld* AgentWorldGet();

void AgentWorldStart();
void AgentWorldStop();
// Steps the calling thread's world by hand (tools and tests that run it
// without a collision scene): ms in steps of stepMs, each with the next
// tick; timers fire at the end of the step they fall due in.
void AgentWorldStepBy(uint32_t ms, uint32_t stepMs = AGENT_TICK_MS);
uint32_t AgentWorldGetTime();
bool AgentWorldIsServer();
uint32_t AgentWorldGetControlledAgentId();
void AgentWorldSetMaxCommandDelay(uint32_t ms);
void AgentWorldEnableBlindness(bool enable);
uint32_t AgentWorldGetCategoryCount(uint32_t category);
void AgentWorldQuerySphere(const float center[3], float radius, uint32_t categoryMask, TArray<CAgent*>* out);
// The estimated command delay in ms and the server's own value; 0 without a
// world. A client world has one estimate for every player index.
uint32_t AgentGetCommandDelay(uint32_t playerIndex);
uint32_t AgentGetCommandDelaySecond(uint32_t playerIndex);
