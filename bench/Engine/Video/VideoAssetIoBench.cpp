// A 16 MiB video read through the decoder's file callbacks, with the
// background fill run between frame reads, against pread of the same file
// in the frame reads' sizes (the peer), and against a floor doing what the
// ring forces: whole-chunk preads into a ring and copies out of it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Engine/Video/VideoAssetIo.h"
#include "Services/Asset/Asset.h"

namespace {

// One pass over the file is 256 frame reads of 64 KiB, and the 1 MiB ring holds 16 of them.
constexpr uint32_t FILE_SIZE = 16u << 20;
constexpr uint32_t FRAME_READ = 64u << 10;
constexpr uint32_t RING = 1u << 20;

int g_fd = -1;

bool Info(const char16_t*, uint64_t* size, bool* present) {
    *size = FILE_SIZE;
    if (present)
        *present = true;
    return true;
}

// The asset layer's plain-file path, at its least: a pread and the notice.
void Load(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify, CLoadHandle**,
          unsigned, FileDataCallback, void*) {
    // The read is done and reported before Load returns, so no request is left pending and the
    // handle argument is left alone. A short read or an error is reported as 0 bytes, not as a
    // partial length.
    const ssize_t got = pread(g_fd, destination, length, offset);
    if (notify)
        notify->OnLoaded(destination, got == static_cast<ssize_t>(length) ? length : 0);
}

// The first benchmark to run makes the file; later calls see the open descriptor and return at
// once.
void SetUpFile() {
    if (g_fd >= 0)
        return;
    char pattern[] = "/tmp/vl-bench-XXXXXX";
    const std::string path = std::string(mkdtemp(pattern)) + "/video.bin";
    std::vector<uint8_t> bytes(FILE_SIZE);
    // The fixed seed gives the same bytes in every run.
    std::mt19937 random(22);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    g_fd = fd;
    // The open descriptor keeps the data reachable after the name is gone, and pread takes its own
    // offset, so the position left by the write does not matter.
    unlink(path.c_str());
    AssetClearBackend();
    AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
}

// A plain flag in place of a mutex: Lock sets it without waiting, and TryLock fails while it is
// set. The loop below calls idle and readFrame in turn on one thread.
bool g_locked = false;
void Lock(VideoIo*) { g_locked = true; }
bool TryLock(VideoIo*) { return !g_locked && (g_locked = true); }
void Unlock(VideoIo*) { g_locked = false; }

void RingReads_Vl(benchmark::State& state) {
    SetUpFile();
    std::vector<uint8_t> ring(RING + 8192), frame(FRAME_READ);
    for (auto _ : state) {
        VideoIoStreamInfo stream;
        VideoIo io;
        io.stream = &stream;
        io.services.lock = Lock;
        io.services.tryLock = TryLock;
        io.services.unlock = Unlock;
        VideoAssetIoOpen(&io, u"video.bin", 0);
        io.callbacks.setBuffer(&io, ring.data(), static_cast<uint32_t>(ring.size()), FILE_SIZE, 0);
        for (uint32_t at = 0; at < FILE_SIZE; at += FRAME_READ) {
            // Runs the background fill until it reports nothing more to do, so each frame read
            // starts with the ring as full as the fill will make it.
            while (io.callbacks.idle(&io) > 0) {
            }
            benchmark::DoNotOptimize(io.callbacks.readFrame(&io, 0, -1, frame.data(), FRAME_READ));
        }
        // Closing inside the loop makes every iteration open the file anew and read it from the
        // start.
        io.callbacks.close(&io);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FILE_SIZE);
}

void RingReads_Peer(benchmark::State& state) {
    SetUpFile();
    std::vector<uint8_t> frame(FRAME_READ);
    for (auto _ : state) {
        for (uint32_t at = 0; at < FILE_SIZE; at += FRAME_READ)
            benchmark::DoNotOptimize(pread(g_fd, frame.data(), FRAME_READ, at));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FILE_SIZE);
}

void RingReads_Floor(benchmark::State& state) {
    SetUpFile();
    std::vector<uint8_t> ring(RING), frame(FRAME_READ);
    for (auto _ : state) {
        uint32_t filled = 0, consumed = 0;
        for (uint32_t at = 0; at < FILE_SIZE; at += FRAME_READ) {
            // Both counters are file positions that never wrap; their difference is the number of
            // unread bytes. A chunk is read only if it fits beside them. The remainder by RING
            // gives the place in the ring, so position 1 MiB + 64 KiB lands at 64 KiB.
            // VIDEO_IO_CHUNK and FRAME_READ must divide RING, or a read or copy would run past its
            // end.
            while (filled < FILE_SIZE && filled - consumed + VIDEO_IO_CHUNK <= RING) {
                benchmark::DoNotOptimize(pread(g_fd, ring.data() + filled % RING, VIDEO_IO_CHUNK, filled));
                filled += VIDEO_IO_CHUNK;
            }
            std::memcpy(frame.data(), ring.data() + consumed % RING, FRAME_READ);
            consumed += FRAME_READ;
            benchmark::DoNotOptimize(frame.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FILE_SIZE);
}

}  // namespace

BENCHMARK(RingReads_Vl)->Name("VideoRingReads16M/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RingReads_Peer)->Name("VideoRingReads16M/Peer")->Unit(benchmark::kMillisecond);
// The same function under a second name, so that it can be paired with the floor as well as with
// plain pread.
BENCHMARK(RingReads_Vl)->Name("VideoRingReadsVsFloor16M/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(RingReads_Floor)->Name("VideoRingReadsVsFloor16M/Peer")->Unit(benchmark::kMillisecond);
