// The floater manager's depth sort of 1,000 shown floaters (four kinds in
// three layers, the depths of a crowd before the camera, a few of them
// within the tolerance of each other) against std::sort of the same entries
// by a strict key (layer, then farther first, then group) without the
// tolerance: the floor for ordering that many entries each frame. The ratio
// is printed after the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"

namespace {

using Ui::AgentStatus::AsDepthSortEntry;

constexpr uint32_t COUNT = 1000;

const std::vector<AsDepthSortEntry>& Entries() {
    static const std::vector<AsDepthSortEntry> entries = [] {
        std::mt19937 random(20);
        std::uniform_real_distribution<float> depth(50, 5000);
        std::vector<AsDepthSortEntry> out;
        for (uint32_t i = 0; i < COUNT; ++i) {
            const uint32_t kind = random() % 4;
            static constexpr uint32_t GROUP[] = {0, 3, 1, 2}, LAYER[] = {0, 2, 1, 1};
            out.push_back(AsDepthSortEntry{depth(random), GROUP[kind], LAYER[kind], i});
        }
        // A tenth share their depth with the one before (agents standing together).
        for (uint32_t i = 1; i < COUNT; i += 10)
            out[i].depth = out[i - 1].depth + 0.0005f;
        return out;
    }();
    return entries;
}

void FloaterSort(benchmark::State& state) {
    std::vector<AsDepthSortEntry> work;
    for (auto _ : state) {
        work = Entries();
        Ui::AgentStatus::AsDepthSort(work.data(), COUNT);
        benchmark::DoNotOptimize(work.data());
    }
}

void StdSort(benchmark::State& state) {
    std::vector<AsDepthSortEntry> work;
    for (auto _ : state) {
        work = Entries();
        std::sort(work.begin(), work.end(), [](const AsDepthSortEntry& a, const AsDepthSortEntry& b) {
            if (a.layer != b.layer)
                return a.layer < b.layer;
            if (a.depth != b.depth)
                return a.depth > b.depth;
            return a.group < b.group;
        });
        benchmark::DoNotOptimize(work.data());
    }
}

}  // namespace

BENCHMARK(FloaterSort)->Name("UiFloaterSort1000/VsStdSort/Vl");
BENCHMARK(StdSort)->Name("UiFloaterSort1000/VsStdSort/Peer");
