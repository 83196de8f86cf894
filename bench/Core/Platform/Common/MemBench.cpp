// MemAlloc/MemFree against the allocators a user would otherwise pick: a batch
// of mixed-size blocks allocated and freed per iteration, on one thread and
// on four threads charging the same category (the counters are shared, as in
// the program).
//
// Peers: the C library's malloc/free (the heap the memory API runs over),
// mimalloc and tcmalloc (each loaded privately, so that neither becomes the
// process's malloc), and the floor of what the memory API must do over the C
// library heap: the raw block with room for the header, the header written,
// and one interlocked add on the category's shared counter pair per
// allocation and per free.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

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

template <void* (*Allocate)(size_t), void (*Release)(void*)>
void AllocWith(benchmark::State& state) {
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            blocks[i] = Allocate(SizeOf(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < BATCH; ++i)
            Release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

void* CAllocate(size_t bytes) { return malloc(bytes); }
void CRelease(void* block) { free(block); }

// ---- Allocators loaded privately ----

struct Allocator {
    void* (*allocate)(size_t);
    void (*release)(void*);
};

Allocator Load(const char* library, const char* allocateName, const char* releaseName) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!handle)
        return {nullptr, nullptr};
    return {reinterpret_cast<void* (*)(size_t)>(dlsym(handle, allocateName)),
            reinterpret_cast<void (*)(void*)>(dlsym(handle, releaseName))};
}

const Allocator& Mimalloc() {
    static const Allocator allocator = Load("libmimalloc.so.2", "mi_malloc", "mi_free");
    return allocator;
}

const Allocator& TcMalloc() {
    static const Allocator allocator = Load("libtcmalloc_minimal.so.4", "tc_malloc", "tc_free");
    return allocator;
}

void* MiAllocate(size_t bytes) { return Mimalloc().allocate(bytes); }
void MiRelease(void* block) { Mimalloc().release(block); }
void* TcAllocate(size_t bytes) { return TcMalloc().allocate(bytes); }
void TcRelease(void* block) { TcMalloc().release(block); }

template <const Allocator& (*Which)(), void* (*Allocate)(size_t), void (*Release)(void*)>
void AllocLoaded(benchmark::State& state) {
    if (!Which().allocate || !Which().release) {
        state.SkipWithError("allocator library not found");
        return;
    }
    AllocWith<Allocate, Release>(state);
}

// ---- The floor: what the memory API must add to the C library heap ----

struct alignas(64) FloorCounter {
    std::atomic<uint64_t> pair{0};
};
FloorCounter s_floorCounter;

void* FloorAllocate(size_t bytes) {
    auto* raw = static_cast<uint8_t*>(malloc(bytes + 24));
    uint8_t* block = raw + 16;
    const uint32_t count = static_cast<uint32_t>(bytes);
    memcpy(block - 8, &count, sizeof count);
    block[-4] = 16;
    block[-3] = 1;
    block[-2] = 7;
    block[-1] = 0;
    s_floorCounter.pair.fetch_add(bytes + (uint64_t{1} << 32));
    return block;
}

void FloorRelease(void* block) {
    auto* bytes = static_cast<uint8_t*>(block);
    uint32_t count;
    memcpy(&count, bytes - 8, sizeof count);
    s_floorCounter.pair.fetch_sub(count + (uint64_t{1} << 32));
    free(bytes - bytes[-4]);
}

}  // namespace

BENCHMARK(Alloc_Vl)->Name("Mem/AllocFree/Vl");
BENCHMARK(AllocWith<CAllocate, CRelease>)->Name("Mem/AllocFree/Peer");
BENCHMARK(Alloc_Vl)->Name("Mem/AllocFree/Vl")->Threads(4)->UseRealTime();
BENCHMARK(AllocWith<CAllocate, CRelease>)->Name("Mem/AllocFree/Peer")->Threads(4)->UseRealTime();

BENCHMARK(Alloc_Vl)->Name("MemFloor/AllocFree/Vl");
BENCHMARK(AllocWith<FloorAllocate, FloorRelease>)->Name("MemFloor/AllocFree/Peer");
BENCHMARK(Alloc_Vl)->Name("MemFloor/AllocFree/Vl")->Threads(4)->UseRealTime();
BENCHMARK(AllocWith<FloorAllocate, FloorRelease>)->Name("MemFloor/AllocFree/Peer")->Threads(4)->UseRealTime();

BENCHMARK(Alloc_Vl)->Name("MemMimalloc/AllocFree/Vl");
BENCHMARK(AllocLoaded<Mimalloc, MiAllocate, MiRelease>)->Name("MemMimalloc/AllocFree/Peer");
BENCHMARK(Alloc_Vl)->Name("MemMimalloc/AllocFree/Vl")->Threads(4)->UseRealTime();
BENCHMARK(AllocLoaded<Mimalloc, MiAllocate, MiRelease>)->Name("MemMimalloc/AllocFree/Peer")->Threads(4)->UseRealTime();

BENCHMARK(Alloc_Vl)->Name("MemTcmalloc/AllocFree/Vl");
BENCHMARK(AllocLoaded<TcMalloc, TcAllocate, TcRelease>)->Name("MemTcmalloc/AllocFree/Peer");
BENCHMARK(Alloc_Vl)->Name("MemTcmalloc/AllocFree/Vl")->Threads(4)->UseRealTime();
BENCHMARK(AllocLoaded<TcMalloc, TcAllocate, TcRelease>)->Name("MemTcmalloc/AllocFree/Peer")->Threads(4)->UseRealTime();
