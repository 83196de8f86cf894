// Asynchronous file reads (queued on the File pool, notified in order)
// against raw pread of the same bytes on the calling thread. Both read a
// 16 MiB file that sits in the page cache, in 64 KiB blocks.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t FILE_BYTES = 16u << 20;
// The file is exactly 256 of these blocks. The loops below step by whole blocks without trimming
// the last one, so the file size must stay a multiple of this or the final read would run past the
// buffer.
constexpr uint32_t BLOCK = 64u << 10;

const std::string& BenchFile() {
    // The static initializer runs on the first call only, so the file is written once and later
    // callers get the same path.
    static const std::string path = [] {
        // The process id keeps two runs at the same time from sharing a file.
        std::string name = "/tmp/vl-bench-file-" + std::to_string(getpid());
        const int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        std::vector<char> block(BLOCK, 'f');
        for (uint32_t done = 0; done < FILE_BYTES; done += BLOCK)
            (void)!write(fd, block.data(), block.size());
        close(fd);
        std::atexit([] { unlink(BenchFile().c_str()); });
        return name;
    }();
    return path;
}

struct CountingNotify : IFileAsyncNotify {
    void OnReadComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, void*) override { ++reads; }
    void OnWriteComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, const void*) override {}
    void OnFlushComplete(IFileAsync*, uint32_t, uint64_t) override {}
    void OnSequence(IFileAsync*, uint32_t) override {}
    std::atomic<uint32_t> reads{0};
};

void Read_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    // Widening byte by byte gives valid UTF-16 only because the path is plain ASCII.
    const std::u16string path(BenchFile().begin(), BenchFile().end());
    IFileAsync* file = FileOpenAsync(path.c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, nullptr, nullptr);
    std::vector<uint8_t> buffer(FILE_BYTES);
    // The reads are given pointers to this object and to the buffer, so both must outlive them.
    CountingNotify notify;
    for (auto _ : state) {
        // Queues all 256 reads at once, each into its own slice of the buffer, so they cannot
        // overwrite one another.
        for (uint32_t offset = 0; offset < FILE_BYTES; offset += BLOCK)
            file->ReadAsync(offset, BLOCK, buffer.data() + offset, &notify, nullptr);
        // Waiting inside the timed loop charges the reads to this iteration and finishes them
        // before the next one reuses the same slices.
        file->WaitAll();
    }
    benchmark::DoNotOptimize(buffer.data());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_BYTES);
    file->Close();
}

void Read_Peer(benchmark::State& state) {
    const int fd = open(BenchFile().c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(FILE_BYTES);
    for (auto _ : state) {
        // pread takes its offset as an argument, so no seek is needed between blocks or passes:
        // the third block is read at 131072.
        for (uint32_t offset = 0; offset < FILE_BYTES; offset += BLOCK)
            benchmark::DoNotOptimize(pread(fd, buffer.data() + offset, BLOCK, offset));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_BYTES);
    close(fd);
}

}  // namespace

// Real time: the async reads run on the File pool's threads.
BENCHMARK(Read_Vl)->Name("FileRead/Vl")->UseRealTime();
// The peer is measured by wall clock too, so that both results use the same time base.
BENCHMARK(Read_Peer)->Name("FileRead/Peer")->UseRealTime();
