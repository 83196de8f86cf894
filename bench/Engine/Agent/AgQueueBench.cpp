// The agent world's queue: 100,000 timers started at spread-out times and
// fired by the world's steps, against a std::priority_queue of the same
// (time, order) keys pushed and popped in order, firing the same timers. And 100,000 server event
// messages turned into scheduled commands and run, against copying their
// bodies (the least a receiver does with them) and against a floor that does
// only what every command needs: its agent's lookup and checks, its
// allocation, number and behaviour record, its place in the queue and on its
// agent's list, and the entry's and the agent's own calls that run it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <queue>
#include <random>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgTimer.h"

namespace {

constexpr unsigned ENTRIES = 100000;
constexpr uint32_t SPREAD_MS = 4000;

struct CWorldUp {
    PropContext* prop;
    CAgentWorld* world;
    CWorldUp() {
        static const bool started = (AgentStartup(), true);
        (void)started;
        prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), nullptr);
    }
    ~CWorldUp() {
        PropContextSet(nullptr);
        PropContextDestroy(prop);
    }
};

class CCountTimer final : public CAgentTimer {
public:
    void Fire() override { ++*count; }
    uint64_t* count = nullptr;
};

std::vector<uint32_t> Delays() {
    std::mt19937 random(68);
    std::uniform_int_distribution<uint32_t> delay(0, SPREAD_MS);
    std::vector<uint32_t> delays(ENTRIES);
    for (uint32_t& d : delays)
        d = delay(random);
    return delays;
}

void TimerQueue_Vl(benchmark::State& state) {
    CWorldUp up;
    const std::vector<uint32_t> delays = Delays();
    std::vector<CCountTimer> timers(ENTRIES);
    uint64_t fired = 0;
    for (CCountTimer& timer : timers)
        timer.count = &fired;
    uint32_t tick = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < ENTRIES; ++i)
            timers[i].Start(delays[i]);
        while (up.world->GetTimerCount()) {
            up.world->Advance(AGENT_TICK_MS, ++tick);
            up.world->PostAdvance(AGENT_TICK_MS, tick);
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
}

// A user's own timer queue: the same timers in a std::priority_queue of
// (time, order) keys, each fired through its own object as it comes due.
// What it leaves out is what the world adds: a timer that is stopped or
// restarted leaves the queue at once, which needs every queued timer's
// place to be known.
void TimerQueue_Peer(benchmark::State& state) {
    const std::vector<uint32_t> delays = Delays();
    std::vector<CCountTimer> timers(ENTRIES);
    uint64_t fired = 0;
    for (CCountTimer& timer : timers)
        timer.count = &fired;
    struct Entry {
        uint64_t key;
        CAgentTimerEntry* timer;
        bool operator<(const Entry& other) const { return key > other.key; }
    };
    uint32_t now = 0;
    for (auto _ : state) {
        std::priority_queue<Entry> queue;
        for (unsigned i = 0; i < ENTRIES; ++i)
            queue.push({(uint64_t(now + delays[i]) << 32) | 0x80000000u, &timers[i]});
        // Fired step by step, as the world does.
        while (!queue.empty()) {
            now += AGENT_TICK_MS;
            while (!queue.empty() && uint32_t(queue.top().key >> 32) <= now) {
                CAgentTimerEntry* timer = queue.top().timer;
                queue.pop();
                timer->Fire();
            }
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
}

std::vector<std::vector<uint8_t>> EventMessages(uint32_t agentId) {
    std::vector<std::vector<uint8_t>> messages(ENTRIES);
    for (unsigned i = 0; i < ENTRIES; ++i) {
        std::vector<uint8_t>& m = messages[i];
        m = {69, 0, uint8_t(agentId), uint8_t(agentId >> 8), 0, 0, 0, 0, 0};
        for (int b = 0; b < 4; ++b)
            m.push_back(uint8_t(i >> (8 * b)));
        m.push_back(8);
        for (int b = 0; b < 8; ++b)
            m.push_back(uint8_t(i + b));
    }
    return messages;
}

class CBenchAgent final : public CAgent {
public:
    explicit CBenchAgent(CAgentWorld* world) : CAgent(world, 1, 1, AGENT_CATEGORY_DYNAMIC, 0, 0, 1.0f) {
        (void)FinishConstruction(nullptr, nullptr);
    }
};

void MessagesToCommands_Vl(benchmark::State& state) {
    CWorldUp up;
    MemNew<CBenchAgent>(AgentMemCategory(), up.world);
    const std::vector<std::vector<uint8_t>> messages = EventMessages(1);
    uint32_t tick = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& m : messages)
            benchmark::DoNotOptimize(AgentMsgDispatch(up.world, m.data(), uint32_t(m.size())));
        while (up.world->GetTimerCount()) {
            up.world->Advance(AGENT_TICK_MS, ++tick);
            up.world->PostAdvance(AGENT_TICK_MS, tick);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
}

void MessagesToCommands_Floor(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> messages = EventMessages(1);
    std::vector<uint8_t> copy(32 * ENTRIES);
    for (auto _ : state) {
        uint8_t* at = copy.data();
        for (const std::vector<uint8_t>& m : messages) {
            std::memcpy(at, m.data(), m.size());
            at += 32;
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
}

// What turning a message into a command cannot do without: read the head and
// the behaviour with their checks, find the agent the message names and drop
// the command when that agent is being destroyed, allocate the command (it
// owns itself and its behaviour record) and number it, estimate its delay,
// queue it in arrival order with its queue place kept in it (a command
// deleted early leaves the queue through it) and on its agent's pending
// list. At its step the queue compares its fire time with the world's time,
// takes it off both, checks its agent again, and runs it through the calls
// every queued thing and every command kind answers in its own way: fire,
// apply, complete and the destructor. One queue serves timers and commands
// of some forty kinds, so these are calls through the entry's virtual table,
// as here; and the agent's own steps (queue, start, the kind's operation,
// complete) are its category's, so they are calls through the agent's.
class CFloorEntry;
class CFloorAgent {
public:
    virtual ~CFloorAgent() = default;
    virtual void QueueCommand(CFloorEntry* command);
    virtual void StartCommand(CFloorEntry* command);
    virtual void ApplyEvent(CFloorEntry* command);
    virtual void CompleteCommand(CFloorEntry* command);
    CAgent* agent = nullptr;
    CFloorEntry* pending = nullptr;
};

class CFloorEntry {
public:
    virtual ~CFloorEntry() = default;
    virtual void Fire() = 0;
    virtual void Apply() = 0;
    virtual void OnComplete() = 0;
    CFloorEntry* prev;
    CFloorEntry* next;
    CFloorAgent* agent;
    uint32_t fireTime, place, agentId, tick, wire, sequence, serial, size, flags;
    uint8_t bytes[8];
};

class CFloorCommand final : public CFloorEntry {
    static_assert(sizeof(CFloorEntry) + 8 <= sizeof(CAgentCommandEvent));
public:
    [[gnu::noinline]] void Fire() override {
        prev->next = next;
        next->prev = prev;
        if (agent->agent->IsDestroying()) {
            Free(this);
            return;
        }
        agent->StartCommand(this);
        agent->CompleteCommand(this);
    }
    [[gnu::noinline]] void Apply() override { agent->ApplyEvent(this); }
    [[gnu::noinline]] void OnComplete() override { benchmark::DoNotOptimize(flags); }
    uint64_t* started = nullptr;
    // As large as the world's command of this kind: its fields are what the
    // command must hold.
    uint8_t rest[sizeof(CAgentCommandEvent) > sizeof(CFloorEntry) + 8 ? sizeof(CAgentCommandEvent) - sizeof(CFloorEntry) - 8
                                                                       : 1];

    // The destructor through the entry's table, then the block.
    static void Free(CFloorEntry* entry) {
        entry->~CFloorEntry();
        std::free(entry);
    }
};

static_assert(sizeof(CFloorCommand) == sizeof(CAgentCommandEvent));

void CFloorAgent::QueueCommand(CFloorEntry* command) {
    CFloorEntry* list = pending;
    command->prev = list->prev;
    command->next = list;
    list->prev->next = command;
    list->prev = command;
}

void CFloorAgent::StartCommand(CFloorEntry* command) {
    command->flags |= 0x2000000;
    command->Apply();
    command->flags &= ~0x2000000u;
}

void CFloorAgent::ApplyEvent(CFloorEntry* command) {
    auto* floor = static_cast<CFloorCommand*>(command);
    *floor->started += floor->flags & 0x400;
    floor->flags |= 0x400;
    benchmark::DoNotOptimize(floor->bytes);
}

void CFloorAgent::CompleteCommand(CFloorEntry* command) {
    command->OnComplete();
    CFloorCommand::Free(command);
}

void MessagesToCommands_Least(benchmark::State& state) {
    CWorldUp up;
    MemNew<CBenchAgent>(AgentMemCategory(), up.world);
    const std::vector<std::vector<uint8_t>> messages = EventMessages(1);
    std::vector<CFloorEntry*> queue;
    queue.reserve(ENTRIES);
    uint64_t started = 0;
    uint32_t serial = 0;
    uint32_t now = 0;
    // Every server command waits by the measured delay: one estimate each.
    AgentDelayEstimator estimator;
    uint32_t due = 0;
    CFloorAgent floorAgent;
    floorAgent.agent = up.world->GetAgent(1);
    CFloorAgent* agents[] = {&floorAgent};
    benchmark::DoNotOptimize(agents);
    for (auto _ : state) {
        CFloorCommand pending;
        pending.prev = pending.next = &pending;
        floorAgent.pending = &pending;
        for (const std::vector<uint8_t>& m : messages) {
            const uint8_t* at = m.data();
            if (m.size() < 14 || at[13] > 8 || m.size() != 14u + at[13])
                continue;
            const uint32_t agentId = uint32_t(at[2] | at[3] << 8);
            CAgent* agent = up.world->GetAgent(agentId);
            if (!agent || agent->IsDestroying())
                continue;
            auto* command = new (std::malloc(sizeof(CFloorCommand))) CFloorCommand;
            command->agent = agents[0];
            command->agentId = agentId;
            std::memcpy(&command->tick, at + 4, 4);
            command->wire = at[8];
            std::memcpy(&command->sequence, at + 9, 4);
            command->size = at[13];
            std::memcpy(command->bytes, at + 14, command->size);
            command->flags = 0x12000;
            command->serial = ++serial;
            command->started = &started;
            const uint32_t wait = estimator.Estimate(1, command->tick);
            due += wait;
            command->fireTime = now + wait;
            command->agent->QueueCommand(command);
            command->place = uint32_t(queue.size());
            queue.push_back(command);
        }
        now += 1000;
        for (CFloorEntry* command : queue) {
            if (int32_t(command->fireTime - now) > 0)
                break;  // not reached: every wait is below a second
            command->Fire();
        }
        queue.clear();
    }
    benchmark::DoNotOptimize(started);
    benchmark::DoNotOptimize(due);
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
}

}  // namespace

BENCHMARK(TimerQueue_Vl)->Name("AgentTimerQueue100k/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(TimerQueue_Peer)->Name("AgentTimerQueue100k/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(MessagesToCommands_Vl)->Name("AgentMessagesToCommands100k/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MessagesToCommands_Floor)->Name("AgentMessagesToCommands100k/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(MessagesToCommands_Vl)->Name("AgentMessagesToCommandsVsFloor100k/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MessagesToCommands_Least)->Name("AgentMessagesToCommandsVsFloor100k/Peer")->Unit(benchmark::kMillisecond);
