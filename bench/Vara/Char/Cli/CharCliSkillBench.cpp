// Recharge at play size: 10^4 recharging skills, ten on each of 1000 skill
// users (characters in view with a few skills recharging each), run on the
// agent world's clock in 40 ms frames until every recharge has ended.
//
// Vl: one recharge object per user, records ordered by remaining time and one
// queued timer per object, for its earliest record.
// Peer: what a user would write first, one std::priority_queue entry per
// record keyed by its due time, popped as the clock passes it.
// Floor: the same queue doing the work a scaled recharge cannot skip: the
// rate scale may change at any time, so each expiry brings the remaining
// times of its user's records up to date at the scale (ceiling of the
// scaled elapsed time), as the recharge object does when its timer fires.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "Vara/Char/CharAgentTimer.h"
#include "Vara/Char/CharRecharge.h"
#include "bench/Support/BenchPlatform.h"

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
            AgentWorldAdvance(FRAME_MS);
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

void RechargeHeapFloor(benchmark::State& state) {
    uint64_t done = 0;
    struct User {
        uint32_t remaining[SKILLS_PER_USER];
        uint64_t updated;
    };
    std::vector<User> users(USERS);
    const double scale = 1.0;
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        uint64_t now = 0;
        for (unsigned u = 0; u < USERS; ++u) {
            users[u].updated = now;
            for (unsigned s = 0; s < SKILLS_PER_USER; ++s) {
                const uint32_t ms = RechargeMs(u, s);
                users[u].remaining[s] = ms;
                queue.push({now + ms, u, &s_skills[s], ms});
            }
        }
        for (uint32_t t = 0; t < LONGEST_MS; t += FRAME_MS) {
            now += FRAME_MS;
            while (!queue.empty() && queue.top().due <= now) {
                User& user = users[queue.top().user];
                const uint32_t elapsed = static_cast<uint32_t>(std::ceil(double(now - user.updated) * scale));
                for (uint32_t& remaining : user.remaining)
                    remaining = elapsed >= remaining ? 0 : remaining - elapsed;
                user.updated = now;
                benchmark::DoNotOptimize(user.remaining);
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

}  // namespace

BENCHMARK(RechargeObjects)->Name("CharCli/Recharge10000/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeHeap)->Name("CharCli/Recharge10000/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeObjects)->Name("CharCli/Recharge10000Floor/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RechargeHeapFloor)->Name("CharCli/Recharge10000Floor/Peer")->Unit(benchmark::kMillisecond);
