// Writing many small files through an archive file system as a patch does
// (the stored form ready, commits gathered under the patch's commit limits,
// a flush at the end) against the floor for the same bytes: each file
// pwritten at the next block of a plain file, plus one fdatasync for every
// commit the archive made in that run. The commits are the archive's own
// cost beyond the floor: each rewrites the whole file table and directory,
// so the pair at 100,000 files shows whether that cost stays in proportion
// to the files written. Both sides measure wall-clock time, the archive's
// I/O threads included; a floor run before its archive side counts the
// commits with an untimed write of the archive. The Vl/Peer ratio is
// printed after the run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileStored.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// What the patch sets on the main archive.
constexpr ArchiveCommitLimits BENCH_LIMITS = {256, 32u << 20, 2000};
// Distinct file contents, reused in turn: the bytes do not matter, only
// that both sides write the same ones.
constexpr uint32_t BENCH_CONTENTS = 1024;
constexpr uint32_t BENCH_BLOCK = 512;

// Stored forms of random content of 200 to 6,199 bytes, the spread of the
// content server's generated files.
struct StoredFiles {
    std::vector<std::vector<uint8_t>> files;
    StoredFiles() {
        uint32_t state = 12345;
        for (uint32_t i = 0; i < BENCH_CONTENTS; ++i) {
            const uint32_t size = 200 + (i * 7919u) % 6000u;
            std::vector<uint8_t> buffer(FileGetStoredCapacity(size));
            for (uint32_t b = 0; b < size; ++b) {
                state = state * 1664525u + 1013904223u;
                buffer[b] = static_cast<uint8_t>(state >> 24);
            }
            uint32_t stored = 0, header = 0;
            FileEncodeStored(size, size, static_cast<uint32_t>(buffer.size()), buffer.data(), &stored, &header,
                             FILE_WRITE_NO_COMPRESS);
            buffer.resize(stored);
            files.push_back(std::move(buffer));
        }
    }
};

const StoredFiles& Files() {
    static const StoredFiles files;
    return files;
}

struct BenchFolder {
    std::string folder;
    BenchFolder() {
        BenchPlatformStartup();
        CrcStartup();
        char pattern[] = "/tmp/vl-bench-write-XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~BenchFolder() { std::filesystem::remove_all(folder); }
};

const std::string& Folder() {
    static BenchFolder folder;
    return folder.folder;
}

// Commits of the archive's last run at each file count, for the floor's fdatasyncs.
std::map<int64_t, uint32_t>& Commits() {
    static std::map<int64_t, uint32_t> commits;
    return commits;
}

// The generation of the table the header names: one more for every commit.
uint32_t ReadGeneration(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    uint8_t header[40] = {};
    uint8_t descriptor[8] = {};
    uint32_t generation = 0;
    if (fd >= 0 && pread(fd, header, sizeof header, 0) == sizeof header &&
        pread(fd, descriptor, sizeof descriptor, static_cast<off_t>(BytesLoadLe64(header + 24))) ==
            sizeof descriptor)
        generation = BytesLoadLe32(descriptor + 4);
    if (fd >= 0)
        close(fd);
    return generation;
}

// Writes `count` files into a new archive; the commits it made, or -1 when
// the archive did not open. pause and resume bracket what is not the write.
template <class Pause, class Resume>
int64_t WriteFiles(const std::string& path, int64_t count, Pause pause, Resume resume) {
    pause();
    const StoredFiles& files = Files();
    std::filesystem::remove(path);
    char16_t widePath[512];
    StrConvertUtf8ToWide(widePath, path.c_str(), 512);
    unsigned error = 0;
    IFileSystem* fs = FileArchiveOpen(widePath, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                      nullptr, nullptr, 1);
    if (!fs) {
        resume();
        return -1;
    }
    fs->Flush();
    const uint32_t created = ReadGeneration(path);
    fs->SetCommitLimits(&BENCH_LIMITS);
    resume();
    for (int64_t i = 0; i < count; ++i) {
        const std::vector<uint8_t>& stored = files.files[i % BENCH_CONTENTS];
        fs->WriteStored(static_cast<uint32_t>(1 + i), 0, stored.data(), static_cast<uint32_t>(stored.size()), 0,
                        nullptr);
    }
    fs->Flush();
    pause();
    fs->Release();
    const uint32_t commits = ReadGeneration(path) - created;
    resume();
    return commits;
}

void WriteArchive(benchmark::State& state) {
    Files();  // made before the clock runs
    const std::string path = Folder() + "/Write.dat";
    int64_t commits = 0;
    for (auto _ : state) {
        commits = WriteFiles(
            path, state.range(0), [&] { state.PauseTiming(); }, [&] { state.ResumeTiming(); });
        if (commits < 0) {
            state.SkipWithError("the archive did not open");
            return;
        }
    }
    Commits()[state.range(0)] = static_cast<uint32_t>(commits);
    state.counters["commits"] = static_cast<double>(commits);
}

// The same bytes with pwrite, each file at the next block as the archive
// places them, and as many fdatasyncs as the archive made commits, spread
// evenly, the last after the last file.
void WriteFloor(benchmark::State& state) {
    const StoredFiles& files = Files();
    const int64_t count = state.range(0);
    // Run before the archive side (the order is shuffled), the floor counts
    // the archive's commits itself, with one write of the archive before
    // its clock runs.
    if (!Commits().count(count)) {
        const int64_t made = WriteFiles(Folder() + "/Count.dat", count, [] {}, [] {});
        if (made < 0) {
            state.SkipWithError("the archive did not open");
            return;
        }
        Commits()[count] = static_cast<uint32_t>(made);
    }
    const uint32_t commits = Commits()[count] ? Commits()[count] : 1;
    const std::string path = Folder() + "/Floor.dat";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        state.ResumeTiming();
        uint64_t offset = 0;
        for (int64_t i = 0; i < count; ++i) {
            const std::vector<uint8_t>& stored = files.files[i % BENCH_CONTENTS];
            if (pwrite(fd, stored.data(), stored.size(), static_cast<off_t>(offset)) !=
                static_cast<ssize_t>(stored.size()))
                state.SkipWithError("pwrite failed");
            offset += (stored.size() + BENCH_BLOCK - 1) / BENCH_BLOCK * BENCH_BLOCK;
            if ((i + 1) * commits / count != i * commits / count)
                fdatasync(fd);
        }
        state.PauseTiming();
        close(fd);
        state.ResumeTiming();
    }
    state.counters["commits"] = commits;
}

}  // namespace

// The archive side counts the commits the floor repeats.
BENCHMARK(WriteArchive)->Name("FileArchiveWrite/Vl")->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFloor)->Name("FileArchiveWrite/Peer")->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteArchive)
    ->Name("FileArchiveWrite/Vl")
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFloor)
    ->Name("FileArchiveWrite/Peer")
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
