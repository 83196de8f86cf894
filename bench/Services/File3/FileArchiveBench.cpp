// Reading files through an archive file system (asynchronous block reads,
// checksum checks, decoding, the whole-file buffer) against the floor a user
// could reach on the same file: for stored files a pread with the same
// checksum checks and copy, for compressed files a pread followed by a
// one-shot decode. The "VsFloor" pairs add what the archive's read path must
// do beyond that: the read runs on another thread than the opener, into a
// whole-file buffer of its own, and a compressed file is checked block by
// block and decoded by the resumable decoder as its blocks arrive.
// Both sides measure the CPU time of the whole process, so the archive's I/O
// threads count too, and compare wall-clock time. The Vl/Peer ratio is
// printed after the run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Services/File3/FileArchive.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Compress/CmpDict2.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileStored.h"
#include "Services/JobManager/JobManager.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t BENCH_FILES = 64;

struct BenchArchive {
    std::string folder;
    std::string path;
    IFileSystem* fs = nullptr;
    int fd = -1;
    std::vector<ArchiveFileRecord> records[2];  // by content kind
    ~BenchArchive() {
        if (fs)
            fs->Release();
        if (fd >= 0)
            close(fd);
        std::filesystem::remove_all(folder);
    }
};

std::vector<uint8_t> BenchContent(bool compressible, size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    std::mt19937 random(seed);
    static const char words[] = "archive block checksum decoder stream header record ";
    for (size_t i = 0; i < size; ++i)
        out[i] = compressible ? static_cast<uint8_t>(words[(i * 3 + i / 41 + seed) % (sizeof(words) - 1)])
                              : static_cast<uint8_t>(random());
    return out;
}

// Ids 1.. hold 64 KiB of random bytes (stored as they are), ids 1001.. hold
// 1 MiB of text (stored compressed).
BenchArchive& Archive() {
    static BenchArchive archive;
    if (archive.fs)
        return archive;
    // As the program's start-up does: the platform's threads and files, the
    // job manager that decodes, CRC-32C by processor instruction.
    // Other benchmarks of the program may have started them already.
    BenchPlatformStartup();
    if (!getenv("VL_BENCH_NO_JOBS") && !JmGetThreadCount())
        BenchJobsStartup();
    CrcStartup();
    char pattern[] = "/tmp/vl-bench-XXXXXX";
    archive.folder = mkdtemp(pattern);
    archive.path = archive.folder + "/Bench.dat";
    char16_t path[512];
    StrConvertUtf8ToWide(path, archive.path.c_str(), 512);
    unsigned error;
    archive.fs = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                 nullptr, 1);
    for (uint32_t i = 0; i < BENCH_FILES; ++i) {
        const std::vector<uint8_t> plain = BenchContent(false, 65536, i);
        archive.fs->Write(1 + i, 0, static_cast<uint32_t>(plain.size()), plain.data(), 0, nullptr, nullptr);
        const std::vector<uint8_t> text = BenchContent(true, 1 << 20, i);
        archive.fs->Write(1001 + i, 0, static_cast<uint32_t>(text.size()), text.data(), 0, nullptr, nullptr);
    }
    archive.fs->Flush();
    TArray<ArchiveFileRecord> records;
    archive.fs->EnumerateFiles(&records);
    for (const ArchiveFileRecord& record : records)
        archive.records[record.lowestId > 1000].push_back(record);
    archive.fd = open(archive.path.c_str(), O_RDONLY);
    return archive;
}

void ReadArchive(benchmark::State& state) {
    BenchArchive& archive = Archive();
    const uint32_t base = state.range(0) ? 1001 : 1;
    uint32_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const uint32_t id = base + i++ % BENCH_FILES;
        archive.fs->OpenForRead(id, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr);
        uint32_t size = 0;
        const void* data = archive.fs->Lock(id, 0, &size);
        benchmark::DoNotOptimize(data);
        archive.fs->Unlock(id, 0, data);
        archive.fs->Close(id, 0);
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

// Reads a stored stream, checks each block's CRC-32C and copies the pieces
// between the checksum words to `content`; the content's length.
uint32_t ReadChecked(int fd, const ArchiveFileRecord& record, uint8_t* stored, uint8_t* content) {
    if (pread(fd, stored, record.size, static_cast<off_t>(record.offset)) != static_cast<ssize_t>(record.size))
        return 0;
    uint32_t length = 0;
    bool intact = true;
    for (uint32_t at = 0; at < record.size; at += FILE_STORED_BLOCK) {
        const uint32_t block = record.size - at < FILE_STORED_BLOCK ? record.size - at : FILE_STORED_BLOCK;
        const uint8_t* piece = stored + at;
        uint32_t sum;
        memcpy(&sum, piece + block - 4, 4);
        intact &= CrcComputeC(0, piece, block - 4) == sum;
        memcpy(content + length, piece, block - 4);
        length += block - 4;
    }
    benchmark::DoNotOptimize(intact);
    return length;
}

// The least a reader of a stored file must do: read the stored bytes, check
// each block's CRC-32C and copy the pieces between the checksum words into
// the whole-file buffer that the reader hands out.
void ReadPreadCheck(benchmark::State& state) {
    BenchArchive& archive = Archive();
    const std::vector<ArchiveFileRecord>& records = archive.records[0];
    std::vector<uint8_t> stored(4 << 20);
    std::vector<uint8_t> content(4 << 20);
    uint32_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const ArchiveFileRecord& record = records[i++ % records.size()];
        bytes += ReadChecked(archive.fd, record, stored.data(), content.data());
        benchmark::DoNotOptimize(content.data());
    }
    state.SetBytesProcessed(bytes);
}

// Reads a stored file into a whole-file buffer of its own (free() it).
using FloorReadProc = uint8_t* (*)(int fd, const ArchiveFileRecord& record, uint8_t* stored, uint32_t* length);

uint8_t* FloorReadStored(int fd, const ArchiveFileRecord& record, uint8_t* stored, uint32_t* length) {
    auto* content = static_cast<uint8_t*>(malloc(record.size));
    *length = ReadChecked(fd, record, stored, content);
    return content;
}

// A compressed file as the archive must read it: the stored bytes, each
// block's CRC-32C checked, the header records parsed, and the content
// decoded by the resumable decoder block by block as the blocks would
// arrive, straight into the whole-file buffer.
uint8_t* FloorReadDecoded(int fd, const ArchiveFileRecord& record, uint8_t* stored, uint32_t* length) {
    static CmpDict2State* const decoder = new CmpDict2State;
    const uint32_t size = record.size - FILE_STORED_HEADER_SIZE;
    *length = 0;
    if (pread(fd, stored, size, static_cast<off_t>(record.offset)) != static_cast<ssize_t>(size))
        return nullptr;
    uint8_t* content = nullptr;
    uint32_t total = 0;
    bool intact = true;
    for (uint32_t at = 0; at < size; at += FILE_STORED_BLOCK) {
        const uint32_t block = size - at < FILE_STORED_BLOCK ? size - at : FILE_STORED_BLOCK;
        const uint8_t* piece = stored + at;
        uint32_t sum;
        memcpy(&sum, piece + block - 4, 4);
        intact &= CrcComputeC(0, piece, block - 4) == sum;
        uint32_t skip = 0;
        if (!at) {
            if (!FileParseHeaderRecords(piece, FILE_STORED_HEADER_SIZE, &total) || !total)
                abort();
            content = static_cast<uint8_t*>(malloc(total));
            decoder->totalUncompressedSize = total;
            CmpDict2Reset(decoder);
            skip = FILE_STORED_HEADER_SIZE;
        }
        decoder->input = piece + skip;
        decoder->inputBytes = block - 4 - skip;
        decoder->output = content + decoder->produced;
        decoder->outputAvail = total - decoder->produced;
        if (!CmpDict2Decode(decoder, at + block == size))
            abort();
    }
    if (!CmpDict2IsDone(decoder))
        abort();
    benchmark::DoNotOptimize(intact);
    *length = total;
    return content;
}

// The floor the archive's read path adds to that: the read is asynchronous,
// so another thread (an I/O thread of the archive) reads, checks and copies
// or decodes while the opener waits for the stream's completion; and every
// opening allocates its whole-file buffer at the first block and frees it at
// the close. Here one thread waits on a condition variable for a request,
// and the opener on another for its end: one wake-up each way, as ours.
class CFloorReader {
public:
    CFloorReader(int fd, FloorReadProc read)
        : m_fd(fd), m_read(read), m_stored(4 << 20), m_thread([this] { Serve(); }) {}
    ~CFloorReader() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_quit = true;
        }
        m_posted.notify_one();
        m_thread.join();
    }

    // The content of the stored stream, in a buffer of its own: free() it.
    uint8_t* Read(const ArchiveFileRecord& record, uint32_t* length) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_request = &record;
        m_result = nullptr;
        m_posted.notify_one();
        m_done.wait(hold, [this] { return m_result != nullptr; });
        *length = m_length;
        return m_result;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_posted.wait(hold, [this] { return m_quit || m_request; });
            if (m_quit)
                return;
            const ArchiveFileRecord& record = *std::exchange(m_request, nullptr);
            hold.unlock();
            uint32_t length = 0;
            uint8_t* content = m_read(m_fd, record, m_stored.data(), &length);
            hold.lock();
            m_result = content;
            m_length = length;
            m_done.notify_one();
        }
    }

    int m_fd;
    FloorReadProc m_read;
    std::vector<uint8_t> m_stored;
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::condition_variable m_done;
    const ArchiveFileRecord* m_request = nullptr;
    uint8_t* m_result = nullptr;
    uint32_t m_length = 0;
    bool m_quit = false;
    std::thread m_thread;
};

void ReadFloor(benchmark::State& state) {
    BenchArchive& archive = Archive();
    const std::vector<ArchiveFileRecord>& records = archive.records[state.range(0)];
    CFloorReader reader(archive.fd, state.range(0) ? FloorReadDecoded : FloorReadStored);
    uint32_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        uint32_t length = 0;
        uint8_t* content = reader.Read(records[i++ % records.size()], &length);
        benchmark::DoNotOptimize(content);
        free(content);
        bytes += length;
    }
    state.SetBytesProcessed(bytes);
}

// The least a reader of a compressed file must do: read the stored bytes and
// decode them in one go.
void ReadPreadDecode(benchmark::State& state) {
    BenchArchive& archive = Archive();
    const std::vector<ArchiveFileRecord>& records = archive.records[1];
    std::vector<uint8_t> stored(4 << 20);
    std::vector<uint8_t> content(1 << 20);
    std::vector<uint8_t> joined(4 << 20);
    uint32_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const ArchiveFileRecord& record = records[i++ % records.size()];
        const uint32_t size = record.size - FILE_STORED_HEADER_SIZE;
        pread(archive.fd, stored.data(), size, static_cast<off_t>(record.offset));
        // The pieces between the checksum words, after the 8-byte header.
        uint32_t length = 0;
        for (uint32_t at = 0; at < size; at += FILE_STORED_BLOCK) {
            const uint32_t block = size - at < FILE_STORED_BLOCK ? size - at : FILE_STORED_BLOCK;
            memcpy(joined.data() + length, stored.data() + at, block - 4);
            length += block - 4;
        }
        CmpDecompress(content.data(), 1 << 20, joined.data() + FILE_STORED_HEADER_SIZE,
                      length - FILE_STORED_HEADER_SIZE, nullptr, 0);
        benchmark::DoNotOptimize(content.data());
        bytes += 1 << 20;
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(ReadArchive)->Name("FileArchive/Decoded1MiB/Vl")->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadPreadDecode)->Name("FileArchive/Decoded1MiB/Peer")->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadArchive)->Name("FileArchive/Stored64KiB/Vl")->Arg(0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadPreadCheck)->Name("FileArchive/Stored64KiB/Peer")->Arg(0)->MeasureProcessCPUTime()->UseRealTime();
// Ours again, against the floor the asynchronous read path sets.
BENCHMARK(ReadArchive)->Name("FileArchive/Stored64KiBVsFloor/Vl")->Arg(0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadFloor)->Name("FileArchive/Stored64KiBVsFloor/Peer")->Arg(0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadArchive)->Name("FileArchive/Decoded1MiBVsFloor/Vl")->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadFloor)->Name("FileArchive/Decoded1MiBVsFloor/Peer")->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
