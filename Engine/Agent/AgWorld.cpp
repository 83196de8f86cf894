/*
 * Runs the agents of one thread: it keeps their table and lists, fires timers and commands in time
 * order, and destroys agents at fixed points of a step. Advance moves the clock, deletes agents
 * removed earlier, advances the live ones and fires what is due; PostAdvance then carries out the
 * queued destroys. Commands enter through SubmitCommand when local and through ScheduleCommand
 * when from the server, where the delay estimator evens out their arrival. Due entries wait in two
 * places, a sorted run for those that arrive in order and a heap for the others.
 */
#include "Engine/Agent/AgWorld.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgMsg.h"

namespace {

// Fire time decides first and the order key breaks ties: time 40 with key 0x80000000 gives
// 0x0000002880000000, which follows a batched command due at 40, whose key has the top bit clear.
uint64_t TimerKey(uint32_t fireTime, uint32_t orderKey) {
    return (static_cast<uint64_t>(fireTime) << 32) | orderKey;
}

// Marks a heap index as a place in the in-order run.
constexpr unsigned TIMER_RUN_BIT = 0x80000000u;
// A run whose front has passed this many slots, and half of it, moves down.
constexpr unsigned TIMER_RUN_COMPACT = 1024;
// How many run places ahead of the front a fire asks for its entry.
constexpr unsigned TIMER_RUN_PREFETCH = 6;

// Indexed by block class; class 0 stands for a block of its own size that comes from no free list.
constexpr size_t COMMAND_BLOCK_BYTES[] = {0, 128, 256};

// The heap is four-ary: half the levels of a binary heap, so a slot that
// sifts moves (and writes its entry's place) half as often, and the four
// children sit side by side.
constexpr unsigned TIMER_HEAP_ARITY = 4;

}  // namespace

// ---- Timer entries ----

CAgentTimerEntry::~CAgentTimerEntry() { Dequeue(); }

// Queues the entry or moves it. A heap entry gets its new key in place and sifts; a run entry must
// leave and go in again, since a changed key would break the run's sorted order. An entry queued
// in another world leaves that one first.
[[gnu::flatten]] void CAgentTimerEntry::QueueAt(CAgentWorld* world, uint32_t fireTime, uint32_t orderKey) {
    ASSERT(world);
    if (m_queue && m_queue != world)
        Dequeue();
    m_fireTime = fireTime;
    m_orderKey = orderKey;
    if (!m_queue) {
        world->InsertTimer(this);
        return;
    }
    if (!(m_heapIndex & TIMER_RUN_BIT)) {
        m_queue->m_timers[m_heapIndex].key = TimerKey(fireTime, orderKey);
        m_queue->HeapSift(m_heapIndex);
        return;
    }
    Dequeue();
    world->InsertTimer(this);
}

void CAgentWorld::InsertTimer(CAgentTimerEntry* entry) {
    ASSERT(!entry->m_queue);
    entry->m_queue = this;
    const TimerSlot slot{TimerKey(entry->m_fireTime, entry->m_orderKey), entry};
    // A key that does not sort before the run's last one is appended without any sifting. With 100
    // and 200 in the run, 250 is appended and 150 goes to the heap.
    if (!m_runLive || !AgentTimerBefore(slot.key, m_run.Data()[m_run.Count() - 1].key)) {
        // Compacting comes before Add, since it moves slots and an index taken earlier would be
        // stale.
        if (m_runHead >= TIMER_RUN_COMPACT)
            RunCompact();
        entry->m_heapIndex = m_run.Add(slot) | TIMER_RUN_BIT;
        ++m_runLive;
        return;
    }
    const unsigned index = m_timers.Add(slot);
    entry->m_heapIndex = index;
    HeapSift(index);
}

[[gnu::flatten]] void CAgentWorld::RemoveTimer(CAgentTimerEntry* entry) {
    ASSERT(entry->m_queue == this);
    if (entry->m_heapIndex & TIMER_RUN_BIT)
        RunRemoveAt(entry->m_heapIndex & ~TIMER_RUN_BIT);
    else
        HeapRemoveAt(entry->m_heapIndex);
}

void CAgentWorld::RunRemoveAt(unsigned index) {
    TimerSlot* run = m_run.Data();
    ASSERT(index < m_run.Count() && run[index].entry);
    run[index].entry->m_queue = nullptr;
    // Only the entry is cleared. The hole keeps its key, because InsertTimer still compares new
    // keys with the run's last slot.
    run[index].entry = nullptr;
    // The last live entry empties the whole run, holes included, so the next insert starts again
    // at slot 0.
    if (!--m_runLive) {
        m_run.Clear();
        m_runHead = 0;
        return;
    }
    // A live slot lies behind the front, so the walk ends inside the run.
    while (!run[m_runHead].entry)
        ++m_runHead;
}

void CAgentWorld::PrefetchRunAhead() const {
    // The run's entries lie wherever their objects were made; firing one
    // reads both its first lines. Asking for an entry a few places ahead
    // lets those loads overlap the fires before it.
    const unsigned ahead = m_runHead + TIMER_RUN_PREFETCH;
    if (!m_runLive || ahead >= m_run.Count())
        return;
    if (const CAgentTimerEntry* entry = m_run[ahead].entry) {
        __builtin_prefetch(entry, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(entry) + 64, 1);
    }
}

void CAgentWorld::RunCompact() {
    // Only a run that keeps queuing behind its front moves its live part
    // down; one that drains is emptied when its last entry leaves.
    if (m_runHead < TIMER_RUN_COMPACT || 2 * m_runHead < m_run.Count())
        return;
    // Reached when at least half of the run lies before the front: with 3000 slots and the front
    // at 1500, the last 1500 move to 0. Copying upwards in index reads each slot before it is
    // overwritten. Holes move along with their keys, so the run stays sorted.
    const unsigned count = m_run.Count() - m_runHead;
    for (unsigned i = 0; i < count; ++i) {
        m_run[i] = m_run[m_runHead + i];
        if (m_run[i].entry)
            m_run[i].entry->m_heapIndex = i | TIMER_RUN_BIT;
    }
    m_run.SetCount(count);
    m_runHead = 0;
}

// Writes a slot and tells its entry where it now is. Sifting and removal move slots through here;
// a slot moved without it would leave its entry removing or re-keying someone else's place.
void CAgentWorld::HeapPlace(unsigned index, const TimerSlot& slot) {
    m_timers[index] = slot;
    slot.entry->m_heapIndex = index;
}

// The earliest of the children of at (count slots in all); at itself when
// it has none.
unsigned CAgentWorld::HeapEarliestChild(unsigned at, unsigned count) const {
    const TimerSlot* heap = m_timers.Data();
    // Children of slot i are 4i + 1 to 4i + 4: slot 2 has 9 to 12, and (9 - 1) / 4 and (12 - 1) /
    // 4 both lead back to 2.
    const unsigned first = TIMER_HEAP_ARITY * at + 1;
    if (first >= count)
        return at;
    // The last parent may have fewer than four children.
    const unsigned end = first + TIMER_HEAP_ARITY < count ? first + TIMER_HEAP_ARITY : count;
    unsigned best = first;
    for (unsigned child = first + 1; child < end; ++child) {
        if (AgentTimerBefore(heap[child].key, heap[best].key))
            best = child;
    }
    return best;
}

// Restores the order around one slot whose key is new or changed. The slot is held aside while
// others shift into the gap, and is written once at the end.
void CAgentWorld::HeapSift(unsigned index) {
    TimerSlot* heap = m_timers.Data();
    const unsigned count = m_timers.Count();
    const TimerSlot slot = heap[index];
    unsigned at = index;
    while (at > 0) {
        const unsigned parent = (at - 1) / TIMER_HEAP_ARITY;
        if (!AgentTimerBefore(slot.key, heap[parent].key))
            break;
        HeapPlace(at, heap[parent]);
        at = parent;
    }
    // A slot that rose is already earlier than what it passed, so the way down is tried only when
    // it did not move.
    if (at == index) {
        for (;;) {
            const unsigned child = HeapEarliestChild(at, count);
            if (child == at || !AgentTimerBefore(heap[child].key, slot.key))
                break;
            HeapPlace(at, heap[child]);
            at = child;
        }
    }
    HeapPlace(at, slot);
}

// The hole walks down along the earliest child to a leaf, and the last slot
// rises from there: fewer comparisons than sifting the last slot down, as
// it nearly always belongs near the bottom.
void CAgentWorld::HeapRemoveAt(unsigned index) {
    CAgentTimerEntry* entry = m_timers[index].entry;
    const TimerSlot last = m_timers.Pop();
    entry->m_queue = nullptr;
    const unsigned count = m_timers.Count();
    // The removed slot was itself the last, and Pop has already taken it off.
    if (index >= count)
        return;
    TimerSlot* heap = m_timers.Data();
    unsigned hole = index;
    for (;;) {
        const unsigned child = HeapEarliestChild(hole, count);
        if (child == hole)
            break;
        HeapPlace(hole, heap[child]);
        hole = child;
    }
    // The climb stops at the removed index, because the path below it is all that the hole
    // disturbed.
    while (hole > index) {
        const unsigned parent = (hole - 1) / TIMER_HEAP_ARITY;
        if (!AgentTimerBefore(last.key, heap[parent].key))
            break;
        HeapPlace(hole, heap[parent]);
        hole = parent;
    }
    HeapPlace(hole, last);
    if (hole == index)
        HeapSift(index);  // a slot removed from the middle may belong above it
}

// ---- Delay estimator ----

void AgentDelayEstimator::Reset() {
    // Clears the running state for a new session; minDelayMs, maxDelayMs and decayMs keep their
    // values.
    currentDelayMs = 0;
    second = 0;
    delayTicks = 0;
    lastEstimateTick = 0;
    lastDueTick = 0;
    lastReportTick = 0;
    decayTicks = 0;
}

// Returns how long a command stamped with a server tick waits, so that uneven arrival turns into
// an even delay. delayTicks is the lag aimed at, and a message waits for what its own lag falls
// short of it. With minDelayMs 80 (2 ticks) and a larger maximum, a first message at tick 2000
// stamped 1995 has lag 5, sets delayTicks to 7 and waits 2 ticks, 80 ms.
uint32_t AgentDelayEstimator::Estimate(uint32_t now, uint32_t stamp) {
    const auto maxTicks = static_cast<int32_t>(maxDelayMs / AGENT_TICK_MS);
    const uint32_t decayPeriod = decayMs / AGENT_TICK_MS;
    const auto minTicks = static_cast<int32_t>(minDelayMs / AGENT_TICK_MS);
    // A stamp from the server may be anything: a lag past 2^24 ticks (more
    // than a week) counts as that much, so the sums below stay in range.
    constexpr int32_t LAG_LIMIT = 1 << 24;
    // The signed difference makes a stamp ahead of this clock a negative lag and holds across a
    // wrap of the tick counter.
    auto lag = static_cast<int32_t>(now - stamp);
    lag = lag > LAG_LIMIT ? LAG_LIMIT : (lag < -LAG_LIMIT ? -LAG_LIMIT : lag);
    // Zero means that there is no earlier estimate to build on.
    if (lastEstimateTick) {
        if (lag >= delayTicks) {
            const int32_t rise = lag - delayTicks;
            // A late message raises the target by at most 2 ticks, so one spike does not push the
            // delay up at once: target 7 and lag 11 give 9, not 11.
            delayTicks += rise < 2 ? rise : 2;
            decayTicks = 0;
        } else {
            // Elapsed ticks are counted rather than messages, so the target falls by one tick per
            // decay period however often messages come. A decayMs of 2000 makes that 50 ticks.
            decayTicks += now - lastEstimateTick;
            if (decayTicks >= decayPeriod) {
                --delayTicks;
                decayTicks = 0;
            }
        }
    } else {
        delayTicks = lag + minTicks;
    }
    lastEstimateTick = now;
    int32_t wait = delayTicks - lag;
    if (wait < 0)
        wait = 0;
    // Starts over from the current lag when the wait exceeds the maximum. Below tick 1500, one
    // minute at 40 ms a tick, any wait above the minimum is enough, so a poor first estimate is
    // dropped early.
    if (wait > maxTicks || (now < 1500 && wait > minTicks)) {
        delayTicks = lag + minTicks;
        decayTicks = 0;
        wait = minTicks;
    }
    uint32_t due = now + static_cast<uint32_t>(wait);
    // A command is not due before the one estimated ahead of it, which keeps the order of arrival.
    // If the last one was due at tick 2002 and this one at 2001, it moves to 2002 and waits 1
    // tick, 40 ms.
    if (lastDueTick && static_cast<int32_t>(due - lastDueTick) < 0) {
        due = lastDueTick;
        const auto ahead = static_cast<int32_t>(lastDueTick - now);
        wait = ahead > 0 ? ahead : 0;
    }
    lastDueTick = due;
    const uint32_t waitMs = static_cast<uint32_t>(wait) * AGENT_TICK_MS;
    // The step above can lengthen the wait again, so the maximum is applied once more here.
    currentDelayMs = waitMs < maxDelayMs ? waitMs : maxDelayMs;
    return currentDelayMs;
}

// ---- World ----

CAgentWorld::CAgentWorld()
    : m_typeCounts(64), m_volumes(8), m_live(0), m_deleting(0), m_agents(64),
      m_pending{TArray<CAgent*>(64), TArray<CAgent*>(64)}, m_timers(256), m_run(256) {
    // The live and deleting lists are built with link offset 0, so link must stay the first
    // member.
    static_assert(offsetof(AgentListNode, link) == 0);
}

CAgentWorld::~CAgentWorld() {
    // Stop must have run before the world is destroyed.
    ASSERT(!(m_flags & AGENT_WORLD_FLAG_ACTIVE));
    for (CommandBlock*& list : m_commandBlocks) {
        while (CommandBlock* block = list) {
            list = block->next;
            MEM_FREE(block);
        }
    }
    // Entries still queued (timers of objects that outlive the world) let go.
    for (TimerSlot& slot : m_timers)
        slot.entry->m_queue = nullptr;
    for (TimerSlot& slot : m_run)
        if (slot.entry)
            slot.entry->m_queue = nullptr;
}

void CAgentWorld::FreeCommandBlock(void* block) { MEM_FREE(block); }

// Picks the smallest block class that holds the command: 100 bytes take a 128-byte block, 200 a
// 256-byte one, and 300 are allocated as they are with class 0. The class goes back to the caller,
// as it names the list that the block belongs to.
void* CAgentWorld::TakeCommandBlock(size_t bytes, uint8_t* blockClass) {
    const uint8_t chosen = bytes <= COMMAND_BLOCK_BYTES[1] ? 1 : bytes <= COMMAND_BLOCK_BYTES[2] ? 2 : 0;
    *blockClass = chosen;
    if (CommandBlock* block = chosen ? m_commandBlocks[chosen] : nullptr) {
        m_commandBlocks[chosen] = block->next;
        --m_commandBlockCount[chosen];
        // The next command will be built in the next block: a stream of
        // messages then finds it in the cache instead of waiting for it.
        if (CommandBlock* next = block->next) {
            __builtin_prefetch(next, 1);
            __builtin_prefetch(reinterpret_cast<char*>(next) + 64, 1);
        }
        return block;
    }
    // A new block gets the full size of its class, not the bytes asked for, so that it can later
    // hold any command of that class.
    return MEM_ALLOC(chosen ? COMMAND_BLOCK_BYTES[chosen] : bytes, AgentMemCategory());
}

bool CAgentWorld::IsClient() const { return m_context && m_context->type == CONTEXT_TYPE_CLIENT; }
bool CAgentWorld::IsServer() const { return m_context && m_context->type == CONTEXT_TYPE_SERVER; }

void CAgentWorld::Start(AgentContext* context, IAgentScene* scene) {
    m_flags |= AGENT_WORLD_FLAG_ACTIVE;
    m_context = context;
    m_scene = scene;
    m_estimator.Reset();
    if (m_scene)
        m_scene->AddAdvanceListener(this);
}

void CAgentWorld::Stop() {
    if (!(m_flags & AGENT_WORLD_FLAG_ACTIVE))
        return;
    if (m_scene)
        m_scene->RemoveAdvanceListener(this);
    // The list is filled anew from the live agents, so an agent that was already queued does not
    // appear twice.
    m_pending[m_receiving].Clear();
    for (AgentListNode* node = m_live.Head(); node; node = m_live.Next(node)) {
        m_pending[m_receiving].Add(node->agent);
        // With the flag set, a QueueDestroy during the flush does not add the agent again.
        node->agent->m_agentFlags |= AGENT_FLAG_DESTROYING;
    }
    Flush();
    // RemoveAgent looks its agent up in this table, so the table is freed after the flush.
    m_agents.Free();
    DeleteDeleting();
    m_flags &= ~AGENT_WORLD_FLAG_ACTIVE;
    m_scene = nullptr;
    m_context = nullptr;
    m_time = 0;
    for (uint32_t& count : m_categoryCounts)
        count = 0;
    m_typeCounts.Free();
}

// Deletes the agents that RemoveAgent set aside. Until this runs, at the next Advance or in Stop,
// a removed agent's memory stays valid for whoever still holds a pointer to it.
void CAgentWorld::DeleteDeleting() {
    AgentListNode* node = m_deleting.Head();
    while (node) {
        // The node lives inside the agent, so the next one is read before the agent is deleted.
        AgentListNode* next = m_deleting.Next(node);
        CAgent* agent = node->agent;
        ASSERT(agent->m_agentFlags & AGENT_FLAG_DELETING);
        m_deleting.Unlink(node);
        MemDelete(agent);
        node = next;
    }
}

void CAgentWorld::Advance(uint32_t dtMs, uint32_t tick) {
    if (!(m_flags & AGENT_WORLD_FLAG_ACTIVE))
        return;
    m_flags |= AGENT_WORLD_FLAG_ADVANCING;
    // The clock moves before the queue is drained, so whatever falls due within this step fires in
    // it.
    m_time += dtMs;
    m_tick = tick;
    DeleteDeleting();
    for (AgentListNode* node = m_live.Head(); node;) {
        AgentListNode* next = m_live.Next(node);
        node->agent->Advance(dtMs);
        node = next;
    }
    bool batched = false;
    // The top is looked up afresh each time, so an entry queued by a Fire and already due still
    // runs in this step.
    while (CAgentTimerEntry* entry = TimerTop()) {
        if (static_cast<int32_t>(entry->m_fireTime - m_time) > 0)
            break;
        // Order keys without the top bit belong to batched commands. The scene's batch opens and
        // closes where the kind changes: batched, batched, timer, batched gives begin, end, begin,
        // end.
        const bool batch = !(entry->m_orderKey & 0x80000000u);
        if (batch != batched && m_scene) {
            if (batch)
                m_scene->BeginBatch();
            else
                m_scene->EndBatch();
        }
        batched = batch;
        // The entry leaves the queue before it fires, so that Fire can queue it again, as a timer
        // set does for its next node.
        RemoveTimer(entry);
        PrefetchRunAhead();
        entry->Fire();
    }
    if (batched && m_scene)
        m_scene->EndBatch();
}

void CAgentWorld::PostAdvance(uint32_t dtMs, uint32_t tick) {
    (void)tick;
    // Cleared before the flush, so a destroy asked for in the agents' PostAdvance below is carried
    // out at once instead of waiting for the next step.
    m_flags &= ~AGENT_WORLD_FLAG_ADVANCING;
    Flush();
    for (AgentListNode* node = m_live.Head(); node;) {
        AgentListNode* next = m_live.Next(node);
        node->agent->PostAdvance(dtMs);
        node = next;
    }
}

// The arguments change order on the way: the section id comes first here and last in the scene's
// call.
void CAgentWorld::OnSectionChanged(uint32_t sectionId, uint32_t a, uint32_t b) {
    ASSERT(sectionId < (1u << 16));
    if (m_scene)
        m_scene->OnSectionChanged(a, b, sectionId);
}

// Destroys the queued agents in passes. The two arrays swap roles before each pass, so an agent
// queued by another's Destroy goes into the array that is not being walked and gets its turn in
// the next pass. The loop ends once a pass has queued nothing.
void CAgentWorld::Flush() {
    m_flags |= AGENT_WORLD_FLAG_FLUSHING;
    for (unsigned iteration = 0;; ++iteration) {
        ASSERT(iteration < 1000);
        const unsigned passing = m_receiving;
        m_receiving ^= 1;
        TArray<CAgent*>& pass = m_pending[passing];
        for (unsigned i = 0; i < pass.Count(); ++i)
            pass[i]->Destroy();
        pass.Clear();
        if (!m_pending[m_receiving].Count())
            break;
    }
    m_flags &= ~AGENT_WORLD_FLAG_FLUSHING;
}

// Queues an agent once, however often it is asked for. Within a step or a flush the agent waits
// for the running pass or for PostAdvance; at other times it is destroyed before this returns.
void CAgentWorld::QueueDestroy(CAgent* agent) {
    if (!(agent->m_agentFlags & AGENT_FLAG_DESTROYING))
        m_pending[m_receiving].Add(agent);
    agent->m_agentFlags |= AGENT_FLAG_DESTROYING;
    if (!(m_flags & (AGENT_WORLD_FLAG_ADVANCING | AGENT_WORLD_FLAG_FLUSHING)))
        Flush();
}

void CAgentWorld::DestroyAgentById(uint32_t agentId) {
    if (agentId >= m_agents.Count())
        m_agents.SetCount(agentId + 1);
    if (CAgent* agent = m_agents[agentId])
        agent->Destroy();
}

// Enters an agent under an id whose slot must be free, and counts it by type and category.
void CAgentWorld::AddAgent(uint32_t agentId, CAgent* agent) {
    if (agentId >= m_agents.Count())
        m_agents.SetCount(agentId + 1);
    ASSERT(!m_agents[agentId]);
    m_agents[agentId] = agent;
    m_live.InsertTail(&agent->m_worldLink);
    if (agent->m_agentType >= m_typeCounts.Count())
        m_typeCounts.SetCount(agent->m_agentType + 1);
    ++m_typeCounts[agent->m_agentType];
    ++m_categoryCounts[agent->m_category];
    // SetControlledAgent may have named this id before the agent existed; control is then handed
    // over here. Id 0 means that no agent is controlled.
    if (IsClient() && agentId && agentId == m_controlledId && agent->m_category == AGENT_CATEGORY_CHAR)
        agent->SetClientControlled(true);
}

// Takes an agent that is being destroyed out of the table and the counts, so lookups by id no
// longer find it, and moves its node to the deleting list.
void CAgentWorld::RemoveAgent(CAgent* agent) {
    ASSERT(agent->m_agentFlags & AGENT_FLAG_DESTROYING);
    ASSERT(!(agent->m_agentFlags & AGENT_FLAG_DELETING));
    if (IsClient() && agent->m_agentId == m_controlledId)
        m_controlledId = 0;
    --m_typeCounts[agent->m_agentType];
    --m_categoryCounts[agent->m_category];
    ASSERT(m_agents[agent->m_agentId] == agent);
    m_agents[agent->m_agentId] = nullptr;
    agent->m_agentFlags |= AGENT_FLAG_DELETING;
    m_live.Unlink(&agent->m_worldLink);
    m_deleting.InsertTail(&agent->m_worldLink);
}

// The old character gives up control before the new one gets it. If the new agent does not exist
// yet, the id is kept and AddAgent completes the change.
void CAgentWorld::SetControlledAgent(uint32_t agentId) {
    if (!IsClient())
        return;
    if (CAgent* old = GetAgent(m_controlledId); old && old->m_category == AGENT_CATEGORY_CHAR)
        old->SetClientControlled(false);
    m_controlledId = agentId;
    if (CAgent* agent = agentId ? GetAgent(agentId) : nullptr; agent && agent->m_category == AGENT_CATEGORY_CHAR)
        agent->SetClientControlled(true);
}

// Takes a local command over: it is deleted here when its agent is being destroyed or refuses it.
// Otherwise it is due at the current time and is queued, or fires at once when immediate.
void CAgentWorld::SubmitCommand(CAgentCommand* command) {
    CAgent* agent = command->GetAgent();
    command->Bind(this, agent);
    command->SetFlags(AGENT_COMMAND_FLAG_LOCAL);
    if (agent && agent->IsDestroying()) {
        CAgentCommand::Delete(command);
        return;
    }
    // The command is marked for sending unless it forbids that itself or its agent is local only.
    if (!command->TestFlags(AGENT_COMMAND_FLAG_NO_SEND) && (!agent || !agent->IsLocalOnly()))
        command->SetFlags(AGENT_COMMAND_FLAG_SEND);
    // On a client a character takes local commands only while the client controls it, and may
    // still turn one down.
    if (IsClient() && agent && agent->GetCategory() == AGENT_CATEGORY_CHAR &&
        (!agent->IsClientControlled() || !agent->AcceptLocalCommand(command))) {
        CAgentCommand::Delete(command);
        return;
    }
    command->Schedule(m_time, NextSequence(), command->TestFlags(AGENT_COMMAND_FLAG_BATCH));
    // Schedule has already given the command its time and sequence number, so it is taken out of
    // the queue again and fired directly.
    if (command->TestFlags(AGENT_COMMAND_FLAG_IMMEDIATE)) {
        command->Dequeue();
        command->Fire();
    } else if (agent) {
        agent->QueueCommand(command);
    }
}

// Takes over a command from the server and delays it by the estimate for its stamp. Commands that
// cannot apply are deleted before the estimator sees their stamp, so they do not shift the delay.
void CAgentWorld::ScheduleCommand(uint32_t agentId, uint32_t stampTick, CAgentCommand* command) {
    CAgent* agent = GetAgent(agentId);
    command->Bind(this, agent);
    if ((agent && agent->IsDestroying()) || (!agent && !command->TestFlags(AGENT_COMMAND_FLAG_NO_AGENT))) {
        CAgentCommand::Delete(command);
        return;
    }
    const bool client = IsClient();
    if (client) {
        if (agent && agent->GetCategory() == AGENT_CATEGORY_CHAR &&
            command->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE) && command->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS)) {
            // The server runs the layer now; it gives control back when the
            // sequence ends.
            agent->SetLayerControl(command->TestFlags(AGENT_COMMAND_FLAG_LAYER) ? 1 : 0, false);
        }
        if (!agent && command->GetType() == AGENT_COMMAND_DESTROY) {
            CAgentCommand::Delete(command);
            return;
        }
        // A client's own character follows local input, so of the server's commands only those
        // that are part of a sequence reach it.
        if (agent && agent->GetCategory() == AGENT_CATEGORY_CHAR && agent->IsClientControlled() &&
            !command->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE)) {
            CAgentCommand::Delete(command);
            return;
        }
    }
    const uint32_t delayMs = m_estimator.Estimate(m_tick, stampTick);
    // More than 12 ticks must pass, so reports are at least 13 ticks apart, 520 ms at 40 ms a
    // tick.
    if (m_tick - m_estimator.lastReportTick > 12) {
        m_estimator.lastReportTick = m_tick;
        if (client)
            SendDelayReport();
    }
    // The world's own cap comes after the estimate: 200 ms under a cap of 120 waits 120.
    const uint32_t wait = delayMs < m_maxCommandDelayMs ? delayMs : m_maxCommandDelayMs;
    command->Schedule(m_time + wait, NextSequence(), command->TestFlags(AGENT_COMMAND_FLAG_BATCH));
    if (command->TestFlags(AGENT_COMMAND_FLAG_IMMEDIATE)) {
        command->Dequeue();
        command->Fire();
    } else if (agent) {
        agent->QueueCommand(command);
    }
}

void CAgentWorld::SendDelayReport() {
    // The report carries 16 bits, so a longer delay is clamped before the cast instead of
    // wrapping.
    const uint32_t delay = m_estimator.currentDelayMs < 65534 ? m_estimator.currentDelayMs : 65534;
    AgentMsgSendDelayReport(m_sender, static_cast<uint16_t>(delay));
}

// Appends to out without clearing it. An agent exactly on the radius is included.
void CAgentWorld::QuerySphere(const float center[3], float radius, uint32_t categoryMask, TArray<CAgent*>* out) const {
    const float radiusSq = radius * radius;
    // One bit for each of the five categories: a mask of 0x3 selects characters and dynamic
    // agents.
    const uint32_t mask = categoryMask & 0x1F;
    // The table rather than the live list: its slots are read one after
    // another, so the agents' loads do not wait on each other.
    CAgent* const* agents = m_agents.Data();
    const unsigned count = m_agents.Count();
    for (unsigned i = 0; i < count; ++i) {
        CAgent* agent = agents[i];
        if (!agent || !(mask & (1u << agent->m_category)) || !agent->IsVisibleInWorld() || !agent->m_collider)
            continue;
        float at[3];
        agent->m_collider->GetPosition(at);
        const float dx = at[0] - center[0], dy = at[1] - center[1], dz = at[2] - center[2];
        if (dx * dx + dy * dy + dz * dz <= radiusSq)
            out->Add(agent);
    }
}

uint32_t CAgentWorld::GetCategoryCount(uint32_t category) const {
    ASSERT(category < AGENT_CATEGORIES);
    return m_categoryCounts[category];
}

uint32_t CAgentWorld::GetTypeCount(uint32_t agentType) const {
    return agentType < m_typeCounts.Count() ? m_typeCounts[agentType] : 0;
}

// Stores the sphere around the box: a box from (0,0,0) to (2,4,4) has its centre at (1,2,2) and a
// radius of sqrt(1 + 4 + 4) = 3. An owner has one volume, so a second call replaces the first.
void CAgentWorld::AddVolume(const void* owner, const float boxMin[3], const float boxMax[3]) {
    Volume volume{owner, {}, 0.0f};
    float radiusSq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        volume.center[i] = (boxMin[i] + boxMax[i]) * 0.5f;
        const float d = volume.center[i] - boxMin[i];
        radiusSq += d * d;
    }
    volume.radius = __builtin_sqrtf(radiusSq);
    for (Volume& existing : m_volumes) {
        if (existing.owner == owner) {
            existing = volume;
            return;
        }
    }
    m_volumes.Add(volume);
}

void CAgentWorld::RemoveVolume(const void* owner) {
    for (unsigned i = 0; i < m_volumes.Count(); ++i) {
        if (m_volumes[i].owner == owner) {
            // The last volume fills the gap, so removal does not keep the order.
            m_volumes[i] = m_volumes.Top();
            m_volumes.Pop();
            return;
        }
    }
}

// Tests the spheres, not the boxes: for a box from (0,0,0) to (2,4,4) the point (1,2,4.9) is
// inside, though the box ends at 4.
bool CAgentWorld::PointInVolume(const float point[3]) const {
    for (const Volume& volume : m_volumes) {
        const float dx = point[0] - volume.center[0], dy = point[1] - volume.center[1],
                    dz = point[2] - volume.center[2];
        if (dx * dx + dy * dy + dz * dz <= volume.radius * volume.radius)
            return true;
    }
    return false;
}

// The flag is stored negated: a clear bit means that blindness is on.
void CAgentWorld::EnableBlindness(bool enable) {
    if (enable)
        m_flags &= ~AGENT_WORLD_FLAG_NO_BLINDNESS;
    else
        m_flags |= AGENT_WORLD_FLAG_NO_BLINDNESS;
}

// ---- The thread's world ----

CAgentWorld* AgentWorldGet() {
    AgentContext* context = AgentContextGet();
    return context ? &context->world : nullptr;
}

uint32_t AgentWorldGetTime() {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetTime() : 0;
}

bool AgentWorldIsServer() {
    CAgentWorld* world = AgentWorldGet();
    return world && world->IsServer();
}

uint32_t AgentWorldGetControlledAgentId() {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetControlledAgentId() : 0;
}

// Steps the thread's world directly, without a collision scene's callbacks. The last step takes
// the rest: 100 ms in steps of 40 run as 40, 40 and 20, and a step of 0 is refused because the
// loop would not end.
void AgentWorldStepBy(uint32_t ms, uint32_t stepMs) {
    CAgentWorld* world = AgentWorldGet();
    if (!world || !stepMs)
        return;
    while (ms) {
        const uint32_t dt = ms < stepMs ? ms : stepMs;
        const uint32_t tick = world->GetTick() + 1;
        world->Advance(dt, tick);
        world->PostAdvance(dt, tick);
        ms -= dt;
    }
}

void AgentWorldSetMaxCommandDelay(uint32_t ms) {
    if (CAgentWorld* world = AgentWorldGet())
        world->SetMaxCommandDelay(ms);
}

void AgentWorldEnableBlindness(bool enable) {
    if (CAgentWorld* world = AgentWorldGet())
        world->EnableBlindness(enable);
}

uint32_t AgentWorldGetCategoryCount(uint32_t category) {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetCategoryCount(category) : 0;
}

void AgentWorldQuerySphere(const float center[3], float radius, uint32_t categoryMask, TArray<CAgent*>* out) {
    if (CAgentWorld* world = AgentWorldGet())
        world->QuerySphere(center, radius, categoryMask, out);
}

// The delay belongs to the thread's world as a whole, so the player index has no effect; without a
// world it is 0.
uint32_t AgentGetCommandDelay(uint32_t playerIndex) {
    (void)playerIndex;
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetEstimator().currentDelayMs : 0;
}

uint32_t AgentGetCommandDelaySecond(uint32_t playerIndex) {
    (void)playerIndex;
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetEstimator().second : 0;
}
