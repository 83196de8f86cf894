// The geometry buffer pool on the null device against the allocator a
// programmer would otherwise reach for: a frame's worth of geometry (static
// vertex data of mixed sizes, as models bring it) allocated and freed, one
// pool allocation per geometry against one malloc and free per geometry.
// The floor is the first fit over slices itself, as the pool makes it: the
// same choice (home class, then the next; buffers in order, those whose
// longest free run is too short passed over by their run bytes, eight at a
// step; the first free run that holds the bytes after the stride pad) on
// plain arrays, with a plain record per geometry and no lists, accounting
// or device buffers. The floor pair puts the pool against it, the first-fit
// pair puts it against malloc and free. The forced pair adds to the floor
// what every allocation and free must also do beside the search: a record
// from a spare list with its fields and guard set, linked into the list of
// all allocations (which the steal search walks) and unlinked again, and the
// live bytes counted, on a plain doubly linked list.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdlib>
#include <cstring>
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

// Each class's buffers: slice masks and, beside them, the longest free run.
struct FloorClass {
    std::vector<uint32_t> masks;
    std::vector<uint8_t> longest;
};

uint8_t LongestFreeRun(uint32_t mask) {
    uint64_t free = ~uint64_t{mask} & 0xFFFFFFFFu;
    uint32_t longest = 0;
    while (free) {
        free >>= std::countr_zero(free);
        const uint32_t run = static_cast<uint32_t>(std::countr_one(free));
        longest = run > longest ? run : longest;
        free >>= run;
    }
    return static_cast<uint8_t>(longest);
}

// The first buffer from i whose longest run is at least count, eight run
// bytes a step.
size_t NextLongEnough(const std::vector<uint8_t>& longest, size_t i, uint32_t count) {
    constexpr uint64_t ONES = 0x0101010101010101ull, TOPS = 0x8080808080808080ull;
    const uint64_t atLeast = ONES * (0x80 - count);
    for (; i + 8 <= longest.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, longest.data() + i, sizeof(word));
        if (const uint64_t hits = (word + atLeast) & TOPS)
            return i + static_cast<size_t>(std::countr_zero(hits)) / 8;
    }
    for (; i < longest.size() && longest[i] < count; ++i) {
    }
    return i;
}

FloorAlloc FloorTake(FloorClass (&classes)[DX_BUFFER_POOLS], uint32_t stride, uint32_t size) {
    uint32_t home = 0;
    while (home < DX_BUFFER_POOLS && DX_BUFFER_SIZES[home] < size)
        ++home;
    for (uint32_t pool = home; pool <= home + 1 && pool < DX_BUFFER_POOLS; ++pool) {
        FloorClass& c = classes[pool];
        const uint32_t slice = DX_BUFFER_SIZES[pool] / DX_BUFFER_SLICES;
        const uint32_t slices = (size + slice - 1) / slice;
        const uint32_t run = slices >= 32 ? 0xFFFFFFFFu : (1u << slices) - 1;
        for (size_t b = 0; (b = NextLongEnough(c.longest, b, slices)) < c.masks.size(); ++b) {
            uint32_t& mask = c.masks[b];
            for (uint32_t start = 0; start + slices <= DX_BUFFER_SLICES; ++start) {
                const uint32_t rest = start * slice % stride;
                if (!(mask & (run << start)) && size + (rest ? stride - rest : 0) <= slices * slice) {
                    mask |= run << start;
                    c.longest[b] = LongestFreeRun(mask);
                    return {pool, static_cast<uint32_t>(b), run << start};
                }
            }
        }
    }
    const uint32_t slice = DX_BUFFER_SIZES[home] / DX_BUFFER_SLICES;
    const uint32_t slices = (size + slice - 1) / slice;
    const uint32_t run = slices >= 32 ? 0xFFFFFFFFu : (1u << slices) - 1;
    classes[home].masks.push_back(run);
    classes[home].longest.push_back(LongestFreeRun(run));
    return {home, static_cast<uint32_t>(classes[home].masks.size() - 1), run};
}

void FloorGive(FloorClass (&classes)[DX_BUFFER_POOLS], const FloorAlloc& alloc) {
    FloorClass& c = classes[alloc.pool];
    c.masks[alloc.buffer] &= ~alloc.mask;
    c.longest[alloc.buffer] = LongestFreeRun(c.masks[alloc.buffer]);
}

void RunFloor(benchmark::State& state) {
    const std::vector<Geometry> geometry = FrameGeometry();
    FloorClass classes[DX_BUFFER_POOLS];
    std::vector<FloorAlloc> allocs(geometry.size());
    for (auto _ : state) {
        for (size_t i = 0; i < geometry.size(); ++i)
            allocs[i] = FloorTake(classes, geometry[i].stride, geometry[i].stride * geometry[i].count);
        benchmark::DoNotOptimize(allocs.data());
        for (const FloorAlloc& alloc : allocs)
            FloorGive(classes, alloc);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * geometry.size()));
}

// A floor allocation's record on the plain list of all allocations.
struct ForcedRecord {
    FloorAlloc slices;
    uint32_t guard;
    uint32_t frame;
    uint32_t stride;
    uint32_t dataSize;
    uint32_t dynamic;
    ForcedRecord* prev;
    ForcedRecord* next;
};
constexpr uint32_t FORCED_GUARD_LIVE = 0xbffbb0f0u, FORCED_GUARD_FREED = 0xdeadbeefu;

void RunForced(benchmark::State& state) {
    const std::vector<Geometry> geometry = FrameGeometry();
    FloorClass classes[DX_BUFFER_POOLS];
    std::vector<ForcedRecord> records(geometry.size());
    std::vector<ForcedRecord*> spare;
    for (ForcedRecord& record : records)
        spare.push_back(&record);
    std::vector<ForcedRecord*> allocs(geometry.size());
    ForcedRecord* head = nullptr;
    ForcedRecord* tail = nullptr;
    uint64_t liveBytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < geometry.size(); ++i) {
            ForcedRecord* record = spare.back();
            spare.pop_back();
            const uint32_t size = geometry[i].stride * geometry[i].count;
            record->guard = FORCED_GUARD_LIVE;
            record->frame = 1;
            record->stride = geometry[i].stride;
            record->dataSize = size;
            record->dynamic = 0;
            record->prev = tail;
            record->next = nullptr;
            (tail ? tail->next : head) = record;
            tail = record;
            record->slices = FloorTake(classes, geometry[i].stride, size);
            liveBytes += size;
            allocs[i] = record;
        }
        benchmark::DoNotOptimize(allocs.data());
        for (ForcedRecord* record : allocs) {
            if (record->guard != FORCED_GUARD_LIVE)
                std::abort();
            liveBytes -= record->dataSize < liveBytes ? record->dataSize : liveBytes;
            FloorGive(classes, record->slices);
            (record->prev ? record->prev->next : head) = record->next;
            (record->next ? record->next->prev : tail) = record->prev;
            record->guard = FORCED_GUARD_FREED;
            spare.push_back(record);
        }
        benchmark::DoNotOptimize(liveBytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * geometry.size()));
}

void BM_GeometryAllocFloor_Vl(benchmark::State& state) { BM_GeometryAlloc_Vl(state); }
BENCHMARK(BM_GeometryAllocFloor_Vl)->Name("BM_GeometryAllocFloor/Vl");

void BM_GeometryAllocFloor_Peer(benchmark::State& state) { RunFloor(state); }
BENCHMARK(BM_GeometryAllocFloor_Peer)->Name("BM_GeometryAllocFloor/Peer");

void BM_GeometryAllocForced_Vl(benchmark::State& state) { BM_GeometryAlloc_Vl(state); }
BENCHMARK(BM_GeometryAllocForced_Vl)->Name("BM_GeometryAllocForced/Vl");

void BM_GeometryAllocForced_Peer(benchmark::State& state) { RunForced(state); }
BENCHMARK(BM_GeometryAllocForced_Peer)->Name("BM_GeometryAllocForced/Peer");

void BM_GeometryAllocFirstFit_Vl(benchmark::State& state) { RunFloor(state); }
BENCHMARK(BM_GeometryAllocFirstFit_Vl)->Name("BM_GeometryAllocFirstFit/Vl");

void BM_GeometryAllocFirstFit_Peer(benchmark::State& state) { BM_GeometryAlloc_Peer(state); }
BENCHMARK(BM_GeometryAllocFirstFit_Peer)->Name("BM_GeometryAllocFirstFit/Peer");

}  // namespace
