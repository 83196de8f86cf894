// The temporary heaps and the spare list against the standard memory
// resources and malloc, on one allocation pattern each:
//  - bump allocation of many small blocks released all at once (CTempHeap
//    against a monotonic buffer resource, and against malloc and free);
//  - small blocks freed one by one in mixed order (CRollingTempHeap against a
//    synchronized pool resource, against malloc and free, and against malloc
//    and free under the critical section the heap must take per call);
//  - equal-sized objects taken and given back (the spare list against an
//    unsynchronized pool resource, and against malloc and free).

#include "Services/TempHeap/RollingTempHeap.h"
#include "Services/TempHeap/TempHeap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory_resource>
#include <random>
#include <vector>

#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"

namespace {

constexpr unsigned BLOCKS = 4096;

std::vector<unsigned> Sizes() {
    std::mt19937 random(5);
    std::vector<unsigned> sizes(BLOCKS);
    for (unsigned& size : sizes)
        size = 8 + random() % 120;
    return sizes;
}

void Bump_Vl(benchmark::State& state) {
    const std::vector<unsigned> sizes = Sizes();
    CTempHeap heap(1, MemCategoryGetArray());
    for (auto _ : state) {
        for (unsigned size : sizes)
            benchmark::DoNotOptimize(heap.Alloc(size));
        heap.FreeAll();
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}

void Bump_PeerPmr(benchmark::State& state) {
    const std::vector<unsigned> sizes = Sizes();
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource resource(4096);
        for (unsigned size : sizes)
            benchmark::DoNotOptimize(resource.allocate(size, 1));
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}

// The block traffic the temporary heap must make: its 4096-byte blocks, each
// a block of the memory API (which charges every block to its category), all
// freed at the end (the heap's floor).
void Bump_PeerBlocks(benchmark::State& state) {
    const std::vector<unsigned> sizes = Sizes();
    std::vector<void*> blocks;
    const int category = MemCategoryGetArray();
    for (auto _ : state) {
        unsigned char* current = nullptr;
        size_t left = 0;
        for (unsigned size : sizes) {
            if (size > left) {
                current = static_cast<unsigned char*>(
                    MemAlloc(1, CTempHeap::DEFAULT_BLOCK_SIZE + 16, 0, false, __FILE__, __LINE__, category));
                blocks.push_back(current);
                left = CTempHeap::DEFAULT_BLOCK_SIZE;
            }
            benchmark::DoNotOptimize(current + (CTempHeap::DEFAULT_BLOCK_SIZE - left));
            left -= size;
        }
        for (void* block : blocks)
            MemFree(block, __FILE__, __LINE__);
        blocks.clear();
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}

void Bump_PeerMalloc(benchmark::State& state) {
    const std::vector<unsigned> sizes = Sizes();
    std::vector<void*> blocks(BLOCKS);
    for (auto _ : state) {
        for (unsigned i = 0; i < BLOCKS; ++i)
            blocks[i] = std::malloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}

// Frees in an order that keeps about a quarter of the blocks alive.
template <class Alloc, class Free>
void Rolling(benchmark::State& state, Alloc alloc, Free release) {
    const std::vector<unsigned> sizes = Sizes();
    std::mt19937 random(9);
    std::vector<void*> live;
    live.reserve(BLOCKS);
    for (auto _ : state) {
        for (unsigned size : sizes) {
            live.push_back(alloc(size));
            if (live.size() > BLOCKS / 4) {
                const size_t at = random() % live.size();
                release(live[at], sizes[at % BLOCKS]);
                live[at] = live.back();
                live.pop_back();
            }
        }
        for (void* block : live)
            release(block, 64);
        live.clear();
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}

void Rolling_Vl(benchmark::State& state) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    Rolling(state, [&](unsigned size) { return heap.Alloc(size); }, [&](void* p, unsigned) { heap.Free(p); });
}

void Rolling_PeerPmr(benchmark::State& state) {
    std::pmr::synchronized_pool_resource resource;
    std::vector<unsigned> sizeOf;
    // The pool needs each block's size back: kept beside the pointer.
    Rolling(
        state,
        [&](unsigned size) {
            auto* p = static_cast<unsigned*>(resource.allocate(size + 8, 8));
            *p = size + 8;
            return static_cast<void*>(p + 2);
        },
        [&](void* p, unsigned) {
            unsigned* base = static_cast<unsigned*>(p) - 2;
            resource.deallocate(base, *base, 8);
        });
}

void Rolling_PeerMalloc(benchmark::State& state) {
    Rolling(state, [](unsigned size) { return std::malloc(size); }, [](void* p, unsigned) { std::free(p); });
}

// malloc and free, each under the critical section that the rolling heap must
// take for every call (the heap's floor).
void Rolling_PeerMallocLocked(benchmark::State& state) {
    CCriticalSection lock;
    Rolling(
        state,
        [&](unsigned size) {
            CCriticalSectionScope scope(lock);
            return std::malloc(size);
        },
        [&](void* p, unsigned) {
            CCriticalSectionScope scope(lock);
            std::free(p);
        });
}

template <class Take, class Give>
void Objects(benchmark::State& state, Take take, Give give) {
    std::vector<void*> held(BLOCKS);
    for (auto _ : state) {
        for (unsigned i = 0; i < BLOCKS; ++i)
            held[i] = take();
        for (unsigned i = 0; i < BLOCKS; i += 2)
            give(held[i]);
        for (unsigned i = 0; i < BLOCKS; i += 2)
            held[i] = take();
        for (void* object : held)
            give(object);
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS * 3 / 2);
}

void Spare_Vl(benchmark::State& state) {
    CSpareList list("bench", 48);
    Objects(state, [&] { return list.Alloc(); }, [&](void* p) { list.Free(p); });
    list.Destroy(true);
}

void Spare_PeerPmr(benchmark::State& state) {
    std::pmr::unsynchronized_pool_resource resource;
    Objects(state, [&] { return resource.allocate(48, 16); }, [&](void* p) { resource.deallocate(p, 48, 16); });
}

void Spare_PeerMalloc(benchmark::State& state) {
    Objects(state, [] { return std::malloc(48); }, [](void* p) { std::free(p); });
}

}  // namespace

BENCHMARK(Bump_Vl)->Name("TempHeap/Pmr/Vl");
BENCHMARK(Bump_PeerPmr)->Name("TempHeap/Pmr/Peer");
BENCHMARK(Bump_Vl)->Name("TempHeap/Malloc/Vl");
BENCHMARK(Bump_PeerMalloc)->Name("TempHeap/Malloc/Peer");
BENCHMARK(Bump_Vl)->Name("TempHeap/Blocks/Vl");
BENCHMARK(Bump_PeerBlocks)->Name("TempHeap/Blocks/Peer");
BENCHMARK(Rolling_Vl)->Name("RollingTempHeap/Pmr/Vl");
BENCHMARK(Rolling_PeerPmr)->Name("RollingTempHeap/Pmr/Peer");
BENCHMARK(Rolling_Vl)->Name("RollingTempHeap/Malloc/Vl");
BENCHMARK(Rolling_PeerMalloc)->Name("RollingTempHeap/Malloc/Peer");
BENCHMARK(Rolling_Vl)->Name("RollingTempHeap/MallocLocked/Vl");
BENCHMARK(Rolling_PeerMallocLocked)->Name("RollingTempHeap/MallocLocked/Peer");
BENCHMARK(Spare_Vl)->Name("SpareList/Pmr/Vl");
BENCHMARK(Spare_PeerPmr)->Name("SpareList/Pmr/Peer");
BENCHMARK(Spare_Vl)->Name("SpareList/Malloc/Vl");
BENCHMARK(Spare_PeerMalloc)->Name("SpareList/Malloc/Peer");
