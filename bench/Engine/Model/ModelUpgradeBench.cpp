// Old model data brought forward.
//
// ModelDataUpgrade: opening the sample model written with its model data
// chunk at version 6 and bringing every chunk to its current version (the
// model data chain 6 -> 65, which also writes the animation, collision,
// skeleton, property and geometry chunks, then their own chains) against
// opening the same data written at the current versions, where nothing is
// converted: the price of an old file over a current one.

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "bench/Support/BenchPlatform.h"

namespace model_upgrade_bench {

struct Images {
    std::vector<uint8_t> old;
    std::vector<uint8_t> current;
};

const Images& Files() {
    static const Images images = [] {
        BenchPlatformStartup();
        Images made;
        TArray<uint8_t> old;
        ModelSampleWriteVersion6(PACK_BITNESS_32, &old);
        TArray<uint8_t> current;
        ModelFileRewrite(old.Count(), old.Data(), &current);
        made.old.assign(old.begin(), old.end());
        made.current.assign(current.begin(), current.end());
        return made;
    }();
    return images;
}

void Open(benchmark::State& state, const std::vector<uint8_t>& image) {
    for (auto _ : state) {
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        benchmark::DoNotOptimize(ModelFileApplyChunkFilters(pack));
        pack->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

void UpgradeVl(benchmark::State& state) { Open(state, Files().old); }
void UpgradePeer(benchmark::State& state) { Open(state, Files().current); }

}  // namespace model_upgrade_bench

BENCHMARK(model_upgrade_bench::UpgradeVl)->Name("ModelDataUpgrade/Vl");
BENCHMARK(model_upgrade_bench::UpgradePeer)->Name("ModelDataUpgrade/Peer");
