// The event queue and the frame's dispatch against what a user would
// otherwise pick: a std::deque behind a std::mutex that the consumer swaps out
// once per frame, and handlers kept as std::function in a map by priority.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is
// faster); the dispatch pair also counts the consumer's heap allocations per
// frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "tests/Support/TestMallocCount.h"

namespace {

constexpr unsigned PRODUCERS = 4;
constexpr uint32_t POSTS_PER_PRODUCER = 20000;
constexpr uint32_t PAYLOAD_BYTES = 16;
constexpr unsigned FRAME_US = 1000;

struct Payload {
    uint32_t producer;
    uint32_t sequence;
    uint32_t pad[2];
};
static_assert(sizeof(Payload) == PAYLOAD_BYTES);

// Four producers post while the owner drains frame after frame until it has
// seen every event; Post and Drain are the two sides' operations.
template <class Queue>
void RunProducers(benchmark::State& state, Queue& queue) {
    uint64_t checksum = 0;
    const uint32_t producerCount = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> producers;
        for (uint32_t p = 0; p < producerCount; ++p) {
            producers.emplace_back([&queue, p] {
                for (uint32_t n = 0; n < POSTS_PER_PRODUCER; ++n)
                    queue.Post(Payload{p, n, {0, 0}});
            });
        }
        // One drain per frame of a fast client.
        uint32_t seen = 0;
        while (seen < producerCount * POSTS_PER_PRODUCER) {
            std::this_thread::sleep_for(std::chrono::microseconds(FRAME_US));
            seen += queue.Drain(&checksum);
        }
        for (std::thread& producer : producers)
            producer.join();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * producerCount * POSTS_PER_PRODUCER);
}

struct VlQueue {
    EvtQueue queue;
    void Post(const Payload& payload) { queue.PostSimple(EVENT_NET, sizeof payload, &payload); }
    uint32_t Drain(uint64_t* checksum) {
        EvtQueueReader reader;
        queue.Take(&reader);
        uint32_t count = 0;
        uint32_t bytes;
        while (const void* data = reader.Next(nullptr, nullptr, &bytes, nullptr)) {
            Payload payload;
            memcpy(&payload, data, sizeof payload);
            *checksum += payload.sequence;
            ++count;
        }
        reader.End();
        return count;
    }
};

struct PeerQueue {
    struct Record {
        unsigned id;
        uint32_t bytes;
        uint8_t data[PAYLOAD_BYTES];
    };
    std::mutex lock;
    std::deque<Record> records;
    std::deque<Record> taken;
    void Post(const Payload& payload) {
        Record record{EVENT_NET, sizeof payload, {}};
        memcpy(record.data, &payload, sizeof payload);
        std::lock_guard<std::mutex> guard(lock);
        records.push_back(record);
    }
    uint32_t Drain(uint64_t* checksum) {
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(records);
        }
        const uint32_t count = static_cast<uint32_t>(taken.size());
        for (const Record& record : taken) {
            Payload payload;
            memcpy(&payload, record.data, sizeof payload);
            *checksum += payload.sequence;
        }
        taken.clear();
        return count;
    }
};

// The floor the queue's contract sets under the peer: the same deque, but
// each post stamps its record with the performance counter and holds the
// program's critical section (recursive, any thread) instead of std::mutex,
// as every post of the queue must.
struct FloorQueue {
    struct Record {
        unsigned id;
        uint32_t bytes;
        int64_t postTime;
        uint8_t data[PAYLOAD_BYTES];
    };
    CCriticalSection lock;
    std::deque<Record> records;
    std::deque<Record> taken;
    void Post(const Payload& payload) {
        Record record{EVENT_NET, sizeof payload, TimeGetPerfCounterCoarse(), {}};
        memcpy(record.data, &payload, sizeof payload);
        CCriticalSectionScope guard(lock);
        records.push_back(record);
    }
    uint32_t Drain(uint64_t* checksum) {
        {
            CCriticalSectionScope guard(lock);
            taken.swap(records);
        }
        const uint32_t count = static_cast<uint32_t>(taken.size());
        for (const Record& record : taken) {
            Payload payload;
            memcpy(&payload, record.data, sizeof payload);
            *checksum += payload.sequence;
        }
        taken.clear();
        return count;
    }
};

void PostVl(benchmark::State& state) {
    VlQueue queue;
    RunProducers(state, queue);
}

void PostPeer(benchmark::State& state) {
    PeerQueue queue;
    RunProducers(state, queue);
}

void PostFloor(benchmark::State& state) {
    FloorQueue queue;
    RunProducers(state, queue);
}

// One thread posts a burst and then drains it: the cost of a post itself,
// without the frame wait that the producer pairs above round their time to.
constexpr uint32_t BURST_POSTS = 1000;

template <class Queue>
void RunBurst(benchmark::State& state, Queue& queue) {
    uint64_t checksum = 0;
    for (auto _ : state) {
        for (uint32_t n = 0; n < BURST_POSTS; ++n)
            queue.Post(Payload{0, n, {0, 0}});
        queue.Drain(&checksum);
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BURST_POSTS);
}

void BurstVl(benchmark::State& state) {
    VlQueue queue;
    RunBurst(state, queue);
}

void BurstPeer(benchmark::State& state) {
    PeerQueue queue;
    RunBurst(state, queue);
}

void BurstFloor(benchmark::State& state) {
    FloorQueue queue;
    RunBurst(state, queue);
}

// ---- A frame's dispatch: 64 queued events, three handlers each ----

constexpr unsigned FRAME_EVENTS = 64;
uint64_t s_handled = 0;

void Handler(EvtArgs& args, const void*) { s_handled += args.id; }

void DispatchVl(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        TimeEventStartup();
        EvtStartup();
        started = true;
    }
    EvtContext* context = EvtContextCreate(0, 0, nullptr, 0, nullptr, nullptr, nullptr);
    uint32_t now = 1000;
    EvtRunFrame(context, now, TIME_FILETIME_2001);
    for (int priority = 1; priority >= -1; --priority) {
        EvtRegisterHandler(EVENT_KEY_DOWN, Handler, priority);
        EvtRegisterHandler(EVENT_NET, Handler, priority);
    }
    EvtQueue* queue = EvtContextGetQueue(context);
    const Payload payload = {};
    uint64_t allocations = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < FRAME_EVENTS; ++i)
            queue->PostSimple(i & 1 ? EVENT_KEY_DOWN : EVENT_NET, sizeof payload, &payload);
        const uint64_t before = TestMallocCount();
        EvtRunFrame(context, now += 16, TIME_FILETIME_2001);
        allocations += TestMallocCount() - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    PropContextDestroy(EvtContextGetPropContext(context));
    PropContextSet(nullptr);
    benchmark::DoNotOptimize(s_handled);
}

void DispatchPeer(benchmark::State& state) {
    std::map<int, std::vector<std::function<void(unsigned, const std::vector<uint8_t>&)>>, std::greater<int>>
        handlers[EVENTS];
    for (int priority = 1; priority >= -1; --priority) {
        for (unsigned id : {unsigned{EVENT_KEY_DOWN}, unsigned{EVENT_NET}})
            handlers[id][priority].push_back([](unsigned eventId, const std::vector<uint8_t>&) { s_handled += eventId; });
    }
    std::mutex lock;
    std::deque<std::pair<unsigned, std::vector<uint8_t>>> queue;
    const Payload payload = {};
    uint64_t allocations = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < FRAME_EVENTS; ++i) {
            std::vector<uint8_t> bytes(sizeof payload);
            memcpy(bytes.data(), &payload, sizeof payload);
            std::lock_guard<std::mutex> guard(lock);
            queue.emplace_back(i & 1 ? EVENT_KEY_DOWN : EVENT_NET, std::move(bytes));
        }
        const uint64_t before = TestMallocCount();
        std::deque<std::pair<unsigned, std::vector<uint8_t>>> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(queue);
        }
        for (const auto& [id, bytes] : taken) {
            for (const auto& [priority, list] : handlers[id]) {
                for (const auto& handler : list)
                    handler(id, bytes);
            }
        }
        taken.clear();
        allocations += TestMallocCount() - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(s_handled);
}

}  // namespace

BENCHMARK(PostVl)->Name("Evt/Post/Vl")->Arg(PRODUCERS)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PostPeer)->Name("Evt/Post/Peer")->Arg(PRODUCERS)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Ours again, against the peer with the lock and the time stamp each post must take.
BENCHMARK(PostVl)->Name("Evt/PostVsFloor/Vl")->Arg(PRODUCERS)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PostFloor)->Name("Evt/PostVsFloor/Peer")->Arg(PRODUCERS)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BurstVl)->Name("Evt/PostBurst/Vl");
BENCHMARK(BurstPeer)->Name("Evt/PostBurst/Peer");
BENCHMARK(BurstVl)->Name("Evt/PostBurstVsFloor/Vl");
BENCHMARK(BurstFloor)->Name("Evt/PostBurstVsFloor/Peer");
BENCHMARK(DispatchVl)->Name("Evt/DispatchFrame/Vl");
BENCHMARK(DispatchPeer)->Name("Evt/DispatchFrame/Peer");
