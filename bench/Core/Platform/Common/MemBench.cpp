// MemAlloc/MemFree against the C library's malloc/free: a batch of mixed-size
// blocks allocated and freed per iteration, on one thread and on four threads
// charging the same category (the counters are shared, as in the program).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

constexpr int BATCH = 64;

size_t SizeOf(int i) { return 16 + static_cast<size_t>((i * 37) % 497); }

void Alloc_Vl(benchmark::State& state) {
    const int category = MemCategoryGetGrTexture();
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            blocks[i] = MemAlloc(1, SizeOf(i), 0, false, __FILE__, __LINE__, category);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < BATCH; ++i)
            MemFree(blocks[i], __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

void Alloc_Peer(benchmark::State& state) {
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            blocks[i] = malloc(SizeOf(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < BATCH; ++i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

}  // namespace

BENCHMARK(Alloc_Vl)->Name("Mem/AllocFree/Vl");
BENCHMARK(Alloc_Peer)->Name("Mem/AllocFree/Peer");
BENCHMARK(Alloc_Vl)->Name("Mem/AllocFree/Vl")->Threads(4)->UseRealTime();
BENCHMARK(Alloc_Peer)->Name("Mem/AllocFree/Peer")->Threads(4)->UseRealTime();
