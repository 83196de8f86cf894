// Parcel lookup by id, as every mail message and panel does it: the
// mailbox's own lookup against a std::unordered_map of the same 1,000
// parcels (ids spread over 32 bits), looked up in a shuffled order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Vara/Mail/Cli/MailCliContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned PARCELS = 1000;

struct CBenchMailbox {
    CBenchMailbox() {
        BenchPlatformStartup();
        std::mt19937 random(7);
        while (m_ids.size() < PARCELS) {
            const uint32_t id = random() | 1u;
            if (m_context.FindParcel(id))
                continue;
            m_context.IncomingParcelHeader(id, 0, 0, 0, u"Sender", u"Subject");
            m_map[id] = m_context.FindParcel(id);
            m_ids.push_back(id);
        }
        m_order = m_ids;
        std::shuffle(m_order.begin(), m_order.end(), random);
    }
    MailClient::CContext m_context;
    std::unordered_map<uint32_t, MailClient::CParcel*> m_map;
    std::vector<uint32_t> m_ids, m_order;
};

CBenchMailbox& Mailbox() {
    static CBenchMailbox mailbox;
    return mailbox;
}

void FindOwn(benchmark::State& state) {
    const CBenchMailbox& box = Mailbox();
    uint64_t sum = 0;
    for (auto _ : state)
        for (uint32_t id : box.m_order)
            sum += box.m_context.FindParcel(id)->GetId();
    benchmark::DoNotOptimize(sum);
}

void FindPeer(benchmark::State& state) {
    const CBenchMailbox& box = Mailbox();
    uint64_t sum = 0;
    for (auto _ : state)
        for (uint32_t id : box.m_order)
            sum += box.m_map.find(id)->second->GetId();
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(FindOwn)->Name("MailFindParcel/ById1000/Vl");
BENCHMARK(FindPeer)->Name("MailFindParcel/ById1000/Peer");
