// The account context's two hot paths. Panels ask configuration flags every
// frame: AccountCliTestConfigFlag (the thread's context and its flags by
// number, made from the words as they arrived) against a plain bit test of
// the same five words through the flag table, the floor. Feature updates as
// message 13 brings them (insert, repeat, change, clear) into the sorted
// feature table (its place counted from the mask of ids it holds), against a
// std::map of the same entries.

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

#include "Vara/World/Account/AcctContext.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

struct FeatureUpdate {
    uint32_t feature, value, value2;
};

struct CAccountSet {
    uint32_t words[AccountClient::CONFIG_WORDS] = {0x2AAAAAAA, 0x15555555, 1, 0x2A, 0x55555555};
    std::vector<uint32_t> flags;
    std::vector<FeatureUpdate> updates;
    CAccountSet() {
        std::mt19937 random(11);
        for (unsigned i = 0; i < 1024; ++i)
            flags.push_back(random() % AccountClient::CONFIG_FLAGS);
        // 39 features, a third of the updates repeat, a fifth clear.
        for (unsigned i = 0; i < 4096; ++i) {
            const uint32_t feature = random() % 39;
            const uint32_t kind = random() % 15;
            const uint32_t value = kind < 3 ? 0 : kind < 8 ? 1 : random() % 100;
            updates.push_back({feature, value, kind < 3 ? 0 : value & 1});
        }
    }
};

CAccountSet& Set() {
    static CAccountSet set;
    return set;
}

void FlagOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    AccountClientContext()->StoreConfigWords(Set().words, AccountClient::CONFIG_WORDS);
    const std::vector<uint32_t>& flags = Set().flags;
    unsigned i = 0;
    for (auto _ : state) {
        const bool on = AccountCliTestConfigFlag(flags[i++ & 1023]);
        benchmark::DoNotOptimize(on);
    }
}

void FlagFloor(benchmark::State& state) {
    const uint32_t* words = Set().words;
    const std::vector<uint32_t>& flags = Set().flags;
    unsigned i = 0;
    for (auto _ : state) {
        const AccountClient::ConfigFlagBit bit = AccountClient::ConfigFlagPosition(flags[i++ & 1023]);
        const bool on = (words[bit.word] & bit.mask) != 0;
        benchmark::DoNotOptimize(on);
    }
}

void FeaturesOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    AccountClient::CContext* account = AccountClientContext();
    account->ClearFeatures();
    const std::vector<FeatureUpdate>& updates = Set().updates;
    unsigned i = 0;
    for (auto _ : state) {
        const FeatureUpdate& u = updates[i++ & 4095];
        account->SetFeature(u.feature, u.value, u.value2);
    }
    benchmark::DoNotOptimize(account->GetFeatureCount());
}

void FeaturesPeer(benchmark::State& state) {
    struct Values {
        uint32_t value, value2;
    };
    std::map<uint32_t, Values> table;
    const std::vector<FeatureUpdate>& updates = Set().updates;
    unsigned i = 0;
    for (auto _ : state) {
        const FeatureUpdate& u = updates[i++ & 4095];
        const auto found = table.find(u.feature);
        const bool zero = u.value == 0 && u.value2 == 0;
        if (found == table.end()) {
            if (!zero)
                table.emplace(u.feature, Values{u.value, u.value2});
        } else if (zero) {
            table.erase(found);
        } else {
            found->second = {u.value, u.value2};
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(table.size());
}

}  // namespace

BENCHMARK(FlagOwn)->Name("AccountConfigFlag/VsFloor/Vl");
BENCHMARK(FlagFloor)->Name("AccountConfigFlag/VsFloor/Peer");
BENCHMARK(FeaturesOwn)->Name("AccountFeatureUpdate/VsStdMap/Vl");
BENCHMARK(FeaturesPeer)->Name("AccountFeatureUpdate/VsStdMap/Peer");
