// Loads per second through the asset interface (back-end lookup, load
// handle, an archive operation on the caller's thread, streamed into the
// caller's buffer) against raw reads of the same files from the archive
// file system (open, wait, lock the decoded content, close). Both read the
// same stored files: small ones, where the fixed cost of a load shows, and
// 64 KiB ones. Reads finish on the platform's I/O threads and decode on job
// workers, so both sides report the wall-clock time. The job manager has
// one worker, the pool of the two-processor CI machine, whatever machine
// the run is on; each side warms up and is repeated, interleaved with the
// others (BenchMain), so that a ratio does not change with the machine's
// size or the pair's place in the program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Asset.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t FILES = 64;
constexpr uint32_t SMALL_FIRST = 1000;  // local ids: 1 KiB each
constexpr uint32_t LARGE_FIRST = 2000;  // 64 KiB each

bool GetInfo(const char16_t* path, uint64_t* size, bool* present) {
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    uint32_t fileId, flags, bytes;
    CArchiveAsync* archive = MultiArchiveGetInfo(baseId, &fileId, &flags, &bytes, present);
    *size = bytes;
    return archive != nullptr;
}

void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handleOut, unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    unsigned stream = 0;
    const uint32_t baseId = FileConvertPathToId(path, &stream);
    CLoadHandle* handle = MemNew<CLoadHandle>(MemCategoryGetAssetService(), destination, offset, length, notify);
    handle->AddRef();
    if (handleOut) {
        handle->AddRef();
        *handleOut = handle;
    }
    MultiArchiveLoad(baseId, stream, handle, priority, decodeFunc, decodeParam);
    handle->Release();
}

struct Bench {
    std::string folder;
    IFileSystem* fs = nullptr;
    std::vector<std::u16string> paths[2];
    ~Bench() { std::filesystem::remove_all(folder); }
};

Bench& Setup() {
    static Bench bench;
    if (bench.fs)
        return bench;
    BenchPlatformStartup();
    FileStartup();
    if (!JmGetThreadCount()) {
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
    }
    CrcStartup();
    AssetInitialize();
    AssetSetBackend(GetInfo, Load, nullptr, nullptr, nullptr);
    char pattern[] = "/tmp/vl-bench-XXXXXX";
    bench.folder = mkdtemp(pattern);
    char16_t path[512];
    StrConvertUtf8ToWide(path, (bench.folder + "/Local.dat").c_str(), 512);
    unsigned error;
    bench.fs = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr,
                               1);
    std::mt19937 random(3);
    for (uint32_t i = 0; i < FILES; ++i) {
        for (uint32_t kind = 0; kind < 2; ++kind) {
            std::vector<uint8_t> content(kind ? 65532 : 1024);
            for (uint8_t& byte : content)
                byte = static_cast<uint8_t>(random());
            const uint32_t id = (kind ? LARGE_FIRST : SMALL_FIRST) + i;
            bench.fs->Write(id, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
            char16_t idPath[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(id, 0, idPath);
            bench.paths[kind].push_back(idPath);
        }
    }
    bench.fs->Flush();
    CArchiveAsync* local = ArchiveAsyncCreate(bench.fs);
    MultiArchiveLocalOpen(local, 4095);
    local->Release();
    return bench;
}

void LoadVl(benchmark::State& state) {
    Bench& bench = Setup();
    const std::vector<std::u16string>& paths = bench.paths[state.range(0)];
    std::vector<uint8_t> buffer(65536);
    uint32_t i = 0;
    for (auto _ : state) {
        const std::u16string& path = paths[i++ % FILES];
        uint64_t size = 0;
        AssetGetInfo(path.c_str(), &size, nullptr);
        AssetLoad(path.c_str(), static_cast<uint32_t>(size), buffer.data(), nullptr, nullptr,
                  LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void LoadPeer(benchmark::State& state) {
    Bench& bench = Setup();
    const uint32_t first = state.range(0) ? LARGE_FIRST : SMALL_FIRST;
    std::vector<uint8_t> buffer(65536);
    uint32_t i = 0;
    for (auto _ : state) {
        const uint32_t id = first + i++ % FILES;
        bench.fs->OpenForRead(id, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr);
        uint32_t size = 0;
        const void* data = bench.fs->Lock(id, 0, &size);
        std::memcpy(buffer.data(), data, size);  // into the caller's buffer, as a load delivers it
        bench.fs->Unlock(id, 0, data);
        bench.fs->Close(id, 0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr double WARM_UP_SECONDS = 0.1;
constexpr int REPETITIONS = 5;

void Stable(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinWarmUpTime(WARM_UP_SECONDS)->Repetitions(REPETITIONS);
}

}  // namespace

BENCHMARK(LoadVl)->Name("AssetLoad/1KiB/Vl")->Arg(0)->Apply(Stable);
BENCHMARK(LoadPeer)->Name("AssetLoad/1KiB/Peer")->Arg(0)->Apply(Stable);
BENCHMARK(LoadVl)->Name("AssetLoad/64KiB/Vl")->Arg(1)->Apply(Stable);
BENCHMARK(LoadPeer)->Name("AssetLoad/64KiB/Peer")->Arg(1)->Apply(Stable);
