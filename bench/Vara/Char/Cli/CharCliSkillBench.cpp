// Recharge at play size: 10^4 recharging skills, ten on each of 1000 skill
// users (characters in view with a few skills recharging each), run on the
// agent world's clock in 40 ms frames until every recharge has ended.
//
// Vl: one recharge object per user, records ordered by remaining time and one
// queued timer per object, for its earliest record.
// Peer: what a user would write first, one std::priority_queue entry per
// record keyed by its due time, popped as the clock passes it.
// Floor: the same shape written with the standard containers (a sorted
// vector of records per user, one queue entry per user, the scaled update of
// the user's remaining times at each expiry, the listener told of each end):
// what one timer per recharge object costs whatever code keeps it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/CharRecharge.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

constexpr unsigned USERS = 1000;
constexpr unsigned SKILLS_PER_USER = 10;
constexpr uint32_t FRAME_MS = 40;
constexpr uint32_t LONGEST_MS = 20000;

// Stand-ins for skill records: only their addresses are used.
uint8_t s_skills[SKILLS_PER_USER];

uint32_t NoCharges(const void*) { return 0; }

// The same pseudo-random recharge times on both sides.
uint32_t RechargeMs(unsigned user, unsigned skill) {
    uint32_t x = user * 2654435761u ^ skill * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return 1000 + x % (LONGEST_MS - 1000);
}

struct CDone final : ISkillbarRechargeNotify {
    void OnRechargeValueChanged(const void*, uint32_t, uint32_t, uint32_t) override {}
    void OnRechargeDone(const void*) override { ++done; }
    uint64_t done = 0;
};

void RechargeObjects(benchmark::State& state) {
    BenchPlatformStartup();
    // The recharges' timers run on an agent world of their own, stepped here.
    chartest::CAgentWorldScope agents;
    CDone done;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CSkillbarRecharge>> users;
        users.reserve(USERS);
        for (unsigned u = 0; u < USERS; ++u) {
            users.push_back(std::make_unique<CSkillbarRecharge>(&NoCharges));
            users.back()->SetListener(&done);
            for (unsigned s = 0; s < SKILLS_PER_USER; ++s) {
                const uint32_t ms = RechargeMs(u, s);
                users.back()->StartRecharge(&s_skills[s], 0, ms, ms, 0);
            }
        }
        for (uint32_t t = 0; t < LONGEST_MS; t += FRAME_MS)
            chartest::Advance(FRAME_MS);
        benchmark::DoNotOptimize(done.done);
    }
    if (done.done != uint64_t(state.iterations()) * USERS * SKILLS_PER_USER)
        state.SkipWithError("not every recharge ended");
    state.SetItemsProcessed(int64_t(state.iterations()) * USERS * SKILLS_PER_USER);
}

struct Entry {
    uint64_t due;
    uint32_t user;
    const void* skill;
    uint32_t total;
    bool operator>(const Entry& other) const { return due > other.due; }
};

void RechargeHeap(benchmark::State& state) {
    uint64_t done = 0;
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        uint64_t now = 0;
        for (unsigned u = 0; u < USERS; ++u) {
            for (unsigned s = 0; s < SKILLS_PER_USER; ++s) {
                const uint32_t ms = RechargeMs(u, s);
                queue.push({now + ms, u, &s_skills[s], ms});
            }
        }
        for (uint32_t t = 0; t < LONGEST_MS; t += FRAME_MS) {
            now += FRAME_MS;
            while (!queue.empty() && queue.top().due <= now) {
                benchmark::DoNotOptimize(queue.top().skill);
                queue.pop();
                ++done;
            }
        }
        benchmark::DoNotOptimize(done);
    }
    if (done != uint64_t(state.iterations()) * USERS * SKILLS_PER_USER)
        state.SkipWithError("not every recharge ended");
    state.SetItemsProcessed(int64_t(state.iterations()) * USERS * SKILLS_PER_USER);
}

// The shape the recharge must keep, written with the standard containers:
// each user's records sorted by remaining time in a vector, and one queue
// entry per user for its earliest record. An expiry brings the user's
// remaining times up to date at the scale, takes the records that ended,
// tells the listener, and queues the user again for its new earliest record;
// a start inserts the record in order and re-queues the user when its
// earliest record changed (the stale entry is skipped when it comes up).
void RechargeUserFloor(benchmark::State& state) {
    struct Record {
        uint32_t remaining;
        const void* skill;
        uint32_t total;
    };
    struct User {
        std::vector<Record> records;
        uint64_t updated = 0;
        uint64_t due = 0;
    };
    struct Due {
        uint64_t due;
        uint64_t order;
        uint32_t user;
        bool operator>(const Due& other) const { return due > other.due || (due == other.due && order > other.order); }
    };
    CDone done;
    ISkillbarRechargeNotify* listener = &done;
    const double scale = 1.0;
    for (auto _ : state) {
        std::vector<User> users(USERS);
        std::priority_queue<Due, std::vector<Due>, std::greater<Due>> queue;
        uint64_t now = 0;
        uint64_t order = 0;
        for (unsigned u = 0; u < USERS; ++u) {
            User& user = users[u];
            for (unsigned s = 0; s < SKILLS_PER_USER; ++s) {
                const uint32_t ms = RechargeMs(u, s);
                auto at = user.records.end();
                while (at != user.records.begin() && (at - 1)->remaining >= ms)
                    --at;
                const bool head = at == user.records.begin();
                user.records.insert(at, Record{ms, &s_skills[s], ms});
                if (head) {
                    user.due = now + ms;
                    queue.push({user.due, ++order, u});
                }
            }
        }
        for (uint32_t t = 0; t < LONGEST_MS; t += FRAME_MS) {
            now += FRAME_MS;
            while (!queue.empty() && queue.top().due <= now) {
                const Due top = queue.top();
                queue.pop();
                User& user = users[top.user];
                if (top.due != user.due)
                    continue;
                const uint32_t elapsed = static_cast<uint32_t>(std::ceil(double(top.due - user.updated) * scale));
                for (Record& record : user.records)
                    record.remaining = elapsed >= record.remaining ? 0 : record.remaining - elapsed;
                user.updated = top.due;
                size_t ended = 0;
                while (ended < user.records.size() && user.records[ended].remaining == 0)
                    listener->OnRechargeDone(user.records[ended++].skill);
                user.records.erase(user.records.begin(), user.records.begin() + static_cast<std::ptrdiff_t>(ended));
                if (!user.records.empty()) {
                    user.due = top.due + user.records[0].remaining;
                    queue.push({user.due, ++order, top.user});
                }
            }
        }
        benchmark::DoNotOptimize(done.done);
    }
    if (done.done != uint64_t(state.iterations()) * USERS * SKILLS_PER_USER)
        state.SkipWithError("not every recharge ended");
    state.SetItemsProcessed(int64_t(state.iterations()) * USERS * SKILLS_PER_USER);
}

}  // namespace

BENCHMARK(RechargeObjects)->Name("CharCli/Recharge10000/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeHeap)->Name("CharCli/Recharge10000/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeObjects)->Name("CharCli/Recharge10000Floor/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeUserFloor)->Name("CharCli/Recharge10000Floor/Peer")->Unit(benchmark::kMillisecond);
