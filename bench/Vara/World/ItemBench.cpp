// Item lookup by id: the item context's hash table against a plain array
// indexed directly by the id, over the same 4096 items (ids 1 to 4096, the
// dense case an array can serve at all), looked up in a shuffled order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "Core/Common/Prop.h"
#include "Vara/World/Item/ItCliContext.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Vara/World/WldBenchContext.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace {

constexpr uint32_t ITEMS = 4096;
constexpr uint32_t PACK_FILE_ID = 0x3A000;

class CBenchItems {
public:
    CBenchItems() {
        (void)WldBenchContext();
        CContentPackBuilder pack(0);
        ItCliTestItems::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        m_pack.emplace("itembench", PACK_FILE_ID, bytes);
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        m_array.assign(ITEMS + 1, nullptr);
        // The common content is the process's: when another benchmark's pack
        // loaded it first, these definitions are not there.
        for (uint32_t id = 1; id <= ITEMS; ++id) {
            const uint32_t type = id % 19 == 9 || id % 19 == 10 ? 3 : id % 19;
            m_array[id] = items->GetOrCreateItem(id, ItCliTestItems::Def(type));
            m_ready = m_ready && m_array[id];
        }
        for (uint32_t id = 1; id <= ITEMS; ++id)
            m_order.push_back(id);
        std::shuffle(m_order.begin(), m_order.end(), std::mt19937(11));
        PropContextSet(m_pack->Previous());
    }
    ~CBenchItems() { m_pack->Close([] {}); }
    PropContext* Context() const { return m_pack->Context(); }

    std::optional<CBenchContentPack> m_pack;
    bool m_ready = true;
    std::vector<ItemClient::CItem*> m_array;
    std::vector<uint32_t> m_order;
};

CBenchItems& Items() {
    (void)WldBenchContext();  // made before the turn's object, so it outlives it
    return BenchContentTurn<CBenchItems>();
}

void LookupOwn(benchmark::State& state) {
    CBenchItems& items = Items();
    if (!items.m_ready)
        return state.SkipWithError("the common content was loaded by another benchmark: run ItemLookup alone");
    const CBenchUseContext use(items.Context());
    const ItemClient::CContext* context = ItemClient::ItemClientContext();
    uint64_t sum = 0;
    for (auto _ : state)
        for (uint32_t id : items.m_order)
            sum += context->GetItem(id)->GetId();
    benchmark::DoNotOptimize(sum);
}

void LookupPeer(benchmark::State& state) {
    CBenchItems& items = Items();
    if (!items.m_ready)
        return state.SkipWithError("the common content was loaded by another benchmark: run ItemLookup alone");
    const std::vector<ItemClient::CItem*>& array = items.m_array;
    uint64_t sum = 0;
    for (auto _ : state)
        for (uint32_t id : items.m_order) {
            ItemClient::CItem* item = id < array.size() ? array[id] : nullptr;
            sum += item->GetId();
        }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(LookupOwn)->Name("ItemLookup/ById4096/Vl");
BENCHMARK(LookupPeer)->Name("ItemLookup/ById4096/Peer");
