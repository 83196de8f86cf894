// The geometry buffer pool on the null device against the allocator a
// programmer would otherwise reach for: a frame's worth of geometry (static
// vertex data of mixed sizes, as models bring it) allocated and freed, one
// pool allocation per geometry against one malloc and free per geometry.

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

}  // namespace
