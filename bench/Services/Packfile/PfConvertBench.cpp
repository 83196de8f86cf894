// Pointer-size conversion (widening a 32-bit chunk to the 64-bit layout the
// program runs in) against a memcpy of the same bytes: the floor of any
// conversion that moves the data once. Chunks of a typical model or map
// struct graph: one pointer field every 32 or 128 bytes, 16 KiB to 4 MiB.
// Large chunks are split over the job manager when a worker is idle, so
// both sides report the wall-clock time. The job manager has one worker,
// the pool of the two-processor CI machine, whatever machine the run is on.
// The VsFloor pair sets ours against the least any widening of the same
// chunks must do: copy the bytes and widen each pointer field, whose
// positions are known beforehand, to 8 bytes in one plain loop on one
// thread. What that floor leaves out is what the conversion itself adds:
// reading and checking the descriptor, correcting each offset for the fields
// between it and its target, rewriting the descriptor's entries. The
// VsForcedWork pair adds exactly that work to the floor, in plain loops: the
// descriptor read and checked entry by entry (fields in order, apart, inside
// the data, outside the descriptor), each offset corrected by counting the
// listed fields between the field and its target one by one, the entries
// rewritten; only the list's storage is kept between runs.
// The Split pair is ours with the worker idle against ours with the worker
// kept busy (the chunk then converted on the calling thread alone): what a
// split gains or costs at each size, from which the smallest chunk that is
// split was chosen. Before each conversion the worker is given time to fall
// asleep (outside the measured time), so that ours pays for waking it, as a
// chunk that arrives alone does.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "bench/Support/BenchPlatform.h"

namespace {

struct Chunk {
    std::vector<uint8_t> data;
    uint32_t descriptor;
};

// A chunk with a pointer field every `spacing` bytes, each aimed a few
// fields ahead (as arrays and their elements are), and its descriptor.
Chunk MakeChunk(uint32_t bytes, uint32_t spacing) {
    Chunk chunk;
    chunk.data.assign(bytes, 0x5A);
    std::vector<uint32_t> pointers;
    for (uint32_t p = 8; p + spacing < bytes; p += spacing) {
        pointers.push_back(p);
        const uint32_t target = p + spacing * 3 < bytes ? p + spacing * 3 : 0;
        BytesStoreLe32(chunk.data.data() + p, target ? target - p : 0);
    }
    chunk.descriptor = bytes;
    chunk.data.resize(bytes + 4 + 4 * pointers.size());
    BytesStoreLe32(chunk.data.data() + bytes, static_cast<uint32_t>(pointers.size()));
    for (size_t i = 0; i < pointers.size(); ++i)
        BytesStoreLe32(chunk.data.data() + bytes + 4 + 4 * i, pointers[i]);
    return chunk;
}

void Start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    BenchPlatformStartup();
    if (!JmGetThreadCount()) {
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
    }
}

void ConvertVl(benchmark::State& state) {
    Start();
    const Chunk chunk = MakeChunk(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    TArray<uint8_t> out;
    uint32_t descriptor;
    for (auto _ : state) {
        PackConvertPointerSize(chunk.data.data(), static_cast<uint32_t>(chunk.data.size()), chunk.descriptor, 4, 8,
                               false, &out, &descriptor);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.data.size()));
}

void ConvertPeer(benchmark::State& state) {
    Start();
    const Chunk chunk = MakeChunk(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    std::vector<uint8_t> out(chunk.data.size() * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), chunk.data.data(), chunk.data.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.data.size()));
}

// The pointer positions of a chunk, as its descriptor lists them.
std::vector<uint32_t> ListedPointers(const Chunk& chunk) {
    const uint8_t* descriptor = chunk.data.data() + chunk.descriptor;
    std::vector<uint32_t> pointers(BytesLoadLe32(descriptor));
    for (size_t i = 0; i < pointers.size(); ++i)
        pointers[i] = BytesLoadLe32(descriptor + 4 + 4 * i);
    return pointers;
}

// Copies a run between two fields; most are short, and a call to memcpy
// would cost more than the bytes.
inline void CopyShort(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 16 && n <= 32) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else {
        std::memcpy(dst, src, n);
    }
}

// Copies the chunk, each listed 4-byte field becoming its 8-byte sign extension.
void WidenFloor(const uint8_t* src, uint32_t bytes, const uint32_t* pointers, size_t count, uint8_t* dst) {
    std::memcpy(dst, src, pointers[0]);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t p = pointers[k];
        uint8_t* field = dst + p + 4 * k;
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(src + p));
        BytesStoreLe64(field, static_cast<uint64_t>(int64_t{v}));
        const uint32_t runEnd = k + 1 < count ? pointers[k + 1] : bytes;
        CopyShort(field + 8, src + p + 4, runEnd - p - 4);
    }
}

void ConvertFloor(benchmark::State& state) {
    Start();
    const Chunk chunk = MakeChunk(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const std::vector<uint32_t> pointers = ListedPointers(chunk);
    const uint32_t bytes = static_cast<uint32_t>(chunk.data.size());
    std::vector<uint8_t> out(bytes + 4 * pointers.size());
    for (auto _ : state) {
        WidenFloor(chunk.data.data(), bytes, pointers.data(), pointers.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The floor plus the work that widening this chunk's pointers forces; false
// for a damaged descriptor.
bool WidenForced(const uint8_t* src, uint32_t bytes, uint32_t descriptor, std::vector<uint32_t>* listStore,
                 uint8_t* dst) {
    if (descriptor > bytes || bytes - descriptor < 4)
        return false;
    const uint32_t count = BytesLoadLe32(src + descriptor);
    if (!count || count > (bytes - descriptor - 4) / 4)
        return false;
    const uint64_t descriptorEnd = uint64_t{descriptor} + 4 + 4 * uint64_t{count};
    listStore->resize(count);
    uint32_t* pointers = listStore->data();
    uint64_t nextFree = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t p = BytesLoadLe32(src + descriptor + 4 + 4 * i);
        if (p < nextFree || p + 4 > bytes || (p + 4 > descriptor && p < descriptorEnd))
            return false;
        pointers[i] = static_cast<uint32_t>(p);
        nextFree = p + 4;
    }
    std::memcpy(dst, src, pointers[0]);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t p = pointers[k];
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(src + p));
        const int64_t target = int64_t{p} + v;
        int64_t between = 0;
        if (v > 0) {
            for (uint32_t j = k; j < count && pointers[j] < target; ++j)
                ++between;
        } else {
            for (uint32_t j = k; j > 0 && pointers[j - 1] >= target; --j)
                --between;
        }
        uint8_t* field = dst + p + 4 * k;
        BytesStoreLe64(field, static_cast<uint64_t>(v ? int64_t{v} + 4 * between : 0));
        const uint32_t runEnd = k + 1 < count ? pointers[k + 1] : bytes;
        CopyShort(field + 8, src + p + 4, runEnd - p - 4);
    }
    uint8_t* entries = dst + descriptor + 4 * count + 4;  // every field lies before the descriptor here
    for (uint32_t j = 0; j < count; ++j)
        BytesStoreLe32(entries + 4 * j, pointers[j] + 4 * j);
    return true;
}

void ConvertForced(benchmark::State& state) {
    Start();
    const Chunk chunk = MakeChunk(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const uint32_t bytes = static_cast<uint32_t>(chunk.data.size());
    std::vector<uint32_t> listStore;
    std::vector<uint8_t> out(bytes + 4 * ListedPointers(chunk).size());
    // Both sides must make the same bytes for the pair to mean anything.
    TArray<uint8_t> ours;
    uint32_t descriptor;
    if (!PackConvertPointerSize(chunk.data.data(), bytes, chunk.descriptor, 4, 8, false, &ours, &descriptor) ||
        !WidenForced(chunk.data.data(), bytes, chunk.descriptor, &listStore, out.data()) ||
        ours.Count() != out.size() || std::memcmp(ours.Data(), out.data(), out.size())) {
        state.SkipWithError("the forced-work floor converts differently");
        return;
    }
    for (auto _ : state) {
        const bool converted = WidenForced(chunk.data.data(), bytes, chunk.descriptor, &listStore, out.data());
        benchmark::DoNotOptimize(converted);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Longer than an idle worker spins before it sleeps.
constexpr uint32_t IDLE_MS = 1;

// Keeps the worker busy until it is let go.
struct Hold {
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};

void HoldProc(JmJob* job) {
    Hold* hold = *job->Data<Hold*>();
    hold->held.store(true, std::memory_order_release);
    while (!hold->release.load(std::memory_order_acquire))
        AtomicPause();
}

// Ours, each conversion meeting an idle worker asleep.
void ConvertAfterIdle(benchmark::State& state) {
    Start();
    const Chunk chunk = MakeChunk(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    TArray<uint8_t> out;
    uint32_t descriptor;
    for (auto _ : state) {
        state.PauseTiming();
        ThreadSleep(IDLE_MS);
        state.ResumeTiming();
        PackConvertPointerSize(chunk.data.data(), static_cast<uint32_t>(chunk.data.size()), chunk.descriptor, 4, 8,
                               false, &out, &descriptor);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.data.size()));
}

void ConvertBusy(benchmark::State& state) {
    Start();
    Hold hold;
    JmGroup* group = JmGroupCreate();
    JmJob* job = JmJobAlloc();
    JmJobReset(job, HoldProc, 2);
    *job->Data<Hold*>() = &hold;
    JmGroupAddJob(group, job);
    while (!hold.held.load(std::memory_order_acquire))
        AtomicPause();
    ConvertAfterIdle(state);
    hold.release.store(true, std::memory_order_release);
    JmGroupWaitAndFree(group);
    JmJobFree(job);
}

constexpr double WARM_UP_SECONDS = 0.1;
constexpr int REPETITIONS = 3;

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t bytes : {16 << 10, 256 << 10, 4 << 20})
        for (int64_t spacing : {32, 128})
            b->Args({bytes, spacing});
    b->UseRealTime()->MinWarmUpTime(WARM_UP_SECONDS)->Repetitions(REPETITIONS);
}

void SplitSizes(benchmark::internal::Benchmark* b) {
    for (int64_t bytes : {64 << 10, 128 << 10, 256 << 10, 512 << 10, 1 << 20, 4 << 20})
        b->Args({bytes, 32});
    b->UseRealTime()->MinWarmUpTime(WARM_UP_SECONDS)->Repetitions(REPETITIONS);
}

}  // namespace

BENCHMARK(ConvertVl)->Name("PackConvert/Vl")->Apply(Sizes);
BENCHMARK(ConvertPeer)->Name("PackConvert/Peer")->Apply(Sizes);
// Ours again, against the floor of the widening itself.
BENCHMARK(ConvertVl)->Name("PackConvertVsFloor/Vl")->Apply(Sizes);
BENCHMARK(ConvertFloor)->Name("PackConvertVsFloor/Peer")->Apply(Sizes);
// Ours again, against the floor with the work the conversion forces.
BENCHMARK(ConvertVl)->Name("PackConvertVsForcedWork/Vl")->Apply(Sizes);
BENCHMARK(ConvertForced)->Name("PackConvertVsForcedWork/Peer")->Apply(Sizes);
// Ours with the worker idle, against ours with it busy.
BENCHMARK(ConvertAfterIdle)->Name("PackConvertSplit/Vl")->Apply(SplitSizes);
BENCHMARK(ConvertBusy)->Name("PackConvertSplit/Peer")->Apply(SplitSizes);
