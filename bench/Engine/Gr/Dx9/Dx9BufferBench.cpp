// The geometry buffer pool on the null device against the allocator a
// programmer would otherwise reach for: a frame's worth of geometry (static
// vertex data of mixed sizes, as models bring it) allocated and freed, one
// pool allocation per geometry against one malloc and free per geometry.
// The floor pair puts the pool against the bare first fit it has to make:
// the same walk over each class's slice masks in buffer order (home class,
// then the next; the first free run that holds the bytes after the stride
// pad), on plain arrays without records, lists or device buffers.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "tests/Engine/Gr/GrNullSmallDevice.h"

namespace {

DxContext* Context() {
    static DxContext* context = [] {
        static DxContext made{};
        made.device = GrNullSmallDevice();
        if (!made.device)
            std::abort();
        return &made;
    }();
    return context;
}

struct Geometry {
    uint32_t stride;
    uint32_t count;
};

// 256 geometries: strides of 12 to 52 bytes, 20 to 400 vertices.
std::vector<Geometry> FrameGeometry() {
    std::mt19937 random(7);
    std::vector<Geometry> geometry;
    for (int i = 0; i < 256; ++i)
        geometry.push_back({static_cast<uint32_t>(12 + 4 * (random() % 11)), static_cast<uint32_t>(20 + random() % 381)});
    return geometry;
}

void BM_GeometryAlloc_Vl(benchmark::State& state) {
    DxContext* context = Context();
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    const std::vector<Geometry> geometry = FrameGeometry();
    std::vector<CDxBufferAlloc*> allocs(geometry.size());
    const int category = MemCategoryGetDynamicGeo();
    for (auto _ : state) {
        for (size_t i = 0; i < geometry.size(); ++i) {
            uint32_t fvf = 0;
            allocs[i] = pool->AllocVertex(context, 0x12, geometry[i].stride, geometry[i].count, &fvf, false, category);
        }
        benchmark::DoNotOptimize(allocs.data());
        for (CDxBufferAlloc* alloc : allocs)
            pool->Free(alloc);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * geometry.size()));
}
BENCHMARK(BM_GeometryAlloc_Vl)->Name("BM_GeometryAlloc/Vl");

void BM_GeometryAlloc_Peer(benchmark::State& state) {
    const std::vector<Geometry> geometry = FrameGeometry();
    std::vector<void*> blocks(geometry.size());
    for (auto _ : state) {
        for (size_t i = 0; i < geometry.size(); ++i)
            blocks[i] = std::malloc(size_t{geometry[i].stride} * geometry[i].count);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * geometry.size()));
}
BENCHMARK(BM_GeometryAlloc_Peer)->Name("BM_GeometryAlloc/Peer");

// Where a floor allocation went: its class, buffer and slices.
struct FloorAlloc {
    uint32_t pool;
    uint32_t buffer;
    uint32_t mask;
};

FloorAlloc FloorTake(std::vector<uint32_t> (&masks)[DX_BUFFER_POOLS], uint32_t stride, uint32_t size) {
    uint32_t home = 0;
    while (home < DX_BUFFER_POOLS && DX_BUFFER_SIZES[home] < size)
        ++home;
    for (uint32_t pool = home; pool <= home + 1 && pool < DX_BUFFER_POOLS; ++pool) {
        const uint32_t slice = DX_BUFFER_SIZES[pool] / DX_BUFFER_SLICES;
        const uint32_t slices = (size + slice - 1) / slice;
        const uint32_t run = slices >= 32 ? 0xFFFFFFFFu : (1u << slices) - 1;
        for (uint32_t buffer = 0; buffer < masks[pool].size(); ++buffer) {
            uint32_t& mask = masks[pool][buffer];
            for (uint32_t start = 0; start + slices <= DX_BUFFER_SLICES; ++start) {
                const uint32_t rest = start * slice % stride;
                if (!(mask & (run << start)) && size + (rest ? stride - rest : 0) <= slices * slice) {
                    mask |= run << start;
                    return {pool, buffer, run << start};
                }
            }
        }
    }
    const uint32_t slice = DX_BUFFER_SIZES[home] / DX_BUFFER_SLICES;
    const uint32_t slices = (size + slice - 1) / slice;
    const uint32_t run = slices >= 32 ? 0xFFFFFFFFu : (1u << slices) - 1;
    masks[home].push_back(run);
    return {home, static_cast<uint32_t>(masks[home].size() - 1), run};
}

void BM_GeometryAllocFloor_Vl(benchmark::State& state) { BM_GeometryAlloc_Vl(state); }
BENCHMARK(BM_GeometryAllocFloor_Vl)->Name("BM_GeometryAllocFloor/Vl");

void BM_GeometryAllocFloor_Peer(benchmark::State& state) {
    const std::vector<Geometry> geometry = FrameGeometry();
    std::vector<uint32_t> masks[DX_BUFFER_POOLS];
    std::vector<FloorAlloc> allocs(geometry.size());
    for (auto _ : state) {
        for (size_t i = 0; i < geometry.size(); ++i)
            allocs[i] = FloorTake(masks, geometry[i].stride, geometry[i].stride * geometry[i].count);
        benchmark::DoNotOptimize(allocs.data());
        for (const FloorAlloc& alloc : allocs)
            masks[alloc.pool][alloc.buffer] &= ~alloc.mask;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * geometry.size()));
}
BENCHMARK(BM_GeometryAllocFloor_Peer)->Name("BM_GeometryAllocFloor/Peer");

}  // namespace
