// Content downloads over loopback: the content-server requests against
// libcurl's multi interface, both with four parallel connections to the same
// content-server peer, both ending with each file in one block of memory.
// Many small files measure files per second, a few large ones bytes per
// second. The work runs on other threads (the socket pool, the peer), so
// real time is compared.

#include "Services/Asset/Http/AssetHttpRequest.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Peers/ContentServerPeer.h"

namespace {

// Goes to the peer, to the requester and into libcurl's URLs; all three have to agree for the
// files to be found.
constexpr uint32_t BENCH_PROGRAM = 5;
// Limits both sides alike: it is passed to AssetHttpCreate and to both of libcurl's connection
// limits.
constexpr unsigned BENCH_CONNECTIONS = 4;
constexpr char BENCH_COOKIE[] = "authCookie=access=/latest/*~md5=0123456789abcdef0123456789abcdef";
constexpr uint32_t SMALL_FILES = 256;
constexpr uint32_t SMALL_BYTES = 16384;
constexpr uint32_t LARGE_FILES = 8;
constexpr uint32_t LARGE_BYTES = 4u << 20;
// The small files have ids 1 to 256 and the large ones start at 65536, so both sets fit in one
// peer without a clash.
constexpr uint32_t LARGE_FIRST_ID = 0x10000;

// Creates the peer and fills it with both sets of files on first use. The object is never deleted,
// so it stays up until the process ends, whatever order other statics are destroyed in.
CContentServerPeer& Peer() {
    static CContentServerPeer* peer = [] {
        auto* made = new CContentServerPeer(BENCH_PROGRAM, BENCH_COOKIE);
        // Each small file repeats one letter, chosen by its index: i = 27 gives file 28 filled
        // with 'b'.
        for (uint32_t i = 0; i < SMALL_FILES; ++i)
            made->SetFile(1 + i, std::string(SMALL_BYTES, static_cast<char>('a' + i % 26)));
        for (uint32_t i = 0; i < LARGE_FILES; ++i)
            made->SetFile(LARGE_FIRST_ID + i, std::string(LARGE_BYTES, static_cast<char>('k' + i)));
        return made;
    }();
    return *peer;
}

// The initializer of the static runs once, however often the benchmarks call this. The platform
// and the HTTP service are started before the requester is created, and Peer() must already exist
// by then because its host and port are the requester's address.
void StartRequester() {
    static bool started = [] {
        BenchPlatformStartup();
        HttpRequestStartup();
        const std::string host = Peer().HostPort();
        AssetHttpCreate(std::u16string(host.begin(), host.end()).c_str(), BENCH_PROGRAM, BENCH_COOKIE, 0, 0,
                        BENCH_CONNECTIONS);
        return true;
    }();
    (void)started;
}

// Requests every file at once and waits for all of them.
size_t FetchOwn(uint32_t firstId, uint32_t count, uint32_t fileBytes) {
    std::vector<IAssetDownload*> handles(count);
    // All requests are issued before the first wait, so the transfers can overlap up to the
    // connection limit.
    for (uint32_t i = 0; i < count; ++i)
        AssetHttpRequestPlainFile(firstId + i, 0, ASSET_HTTP_RANGE_END_ALL, fileBytes, nullptr, &handles[i]);
    size_t bytes = 0;
    for (IAssetDownload* handle : handles) {
        // Handles are awaited in request order; one that finishes early is simply collected when
        // its turn comes. The sleep of zero gives up the time slice to the threads doing the work.
        while (!handle->IsComplete() && !handle->IsFailed())
            ThreadSleep(0);
        // A failed download adds nothing to the sum, which then falls short of what Finish
        // expects. TakeData hands the block over to this loop, which has to free it.
        if (handle->IsComplete()) {
            uint32_t length = 0;
            void* data = handle->TakeData(&length);
            bytes += length;
            MEM_FREE(data);
        }
        handle->Release();
    }
    return bytes;
}

// libcurl delivers a body in pieces, so each one is appended to the string set as
// CURLOPT_WRITEDATA. Returning any other number than the bytes received would make libcurl abort
// the transfer.
size_t AppendCurlBytes(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// What the libcurl side keeps between passes. The multi handle owns the connection cache, so later
// passes can reuse open connections instead of connecting again.
struct CurlSide {
    CURLM* multi = nullptr;
    std::vector<CURL*> easies;
    std::vector<std::string> bodies;
    curl_slist* headers = nullptr;

    // The easy handles go before the multi handle, and the header list goes last because the easy
    // handles refer to it.
    ~CurlSide() {
        for (CURL* easy : easies)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

size_t FetchPeer(CurlSide& side, uint32_t firstId, uint32_t count) {
    if (!side.multi) {
        side.multi = curl_multi_init();
        curl_multi_setopt(side.multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(BENCH_CONNECTIONS));
        curl_multi_setopt(side.multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(BENCH_CONNECTIONS));
        side.headers = curl_slist_append(nullptr, (std::string("Cookie: ") + BENCH_COOKIE).c_str());
    }
    // Existing easy handles are kept and new slots start as null. Both vectors get their full size
    // before any transfer is set up, since libcurl holds pointers to the body strings and they
    // must not move.
    side.easies.resize(count);
    side.bodies.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        CURL*& easy = side.easies[i];
        if (!easy)
            easy = curl_easy_init();
        const std::string url = "http://" + Peer().HostPort() + "/program/" + std::to_string(BENCH_PROGRAM) +
                                "/0/0/" + std::to_string(firstId + i);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // libcurl copies the URL but not the header list, so the list lives in CurlSide while the
        // URL can be a local.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, side.headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendCurlBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &side.bodies[i]);
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        curl_multi_add_handle(side.multi, easy);
    }
    // Starts at 1 only to enter the loop; curl_multi_perform then stores the number of unfinished
    // transfers. The poll waits for socket activity for at most 1000 ms and is skipped once
    // nothing is left.
    int running = 1;
    while (running) {
        curl_multi_perform(side.multi, &running);
        if (running)
            curl_multi_poll(side.multi, nullptr, 0, 1000, nullptr);
    }
    size_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A handle has to leave the multi handle before the next pass can add it again.
        curl_multi_remove_handle(side.multi, side.easies[i]);
        bytes += side.bodies[i].size();
    }
    return bytes;
}

// Compares the bytes of all passes with the expected total, so a single missing file marks the run
// as an error. The files/s counter is a rate: 256 files in 10 passes taking 2 seconds show as
// 1280.
void Finish(benchmark::State& state, size_t bytes, size_t expected, uint32_t files) {
    if (bytes != expected)
        state.SkipWithError("short download");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SmallOwn(benchmark::State& state) {
    StartRequester();
    size_t bytes = 0;
    for (auto _ : state)
        bytes += FetchOwn(1, SMALL_FILES, SMALL_BYTES);
    Finish(state, bytes, size_t{SMALL_FILES} * SMALL_BYTES * state.iterations(), SMALL_FILES);
}

void SmallPeer(benchmark::State& state) {
    CurlSide side;
    size_t bytes = 0;
    for (auto _ : state)
        bytes += FetchPeer(side, 1, SMALL_FILES);
    Finish(state, bytes, size_t{SMALL_FILES} * SMALL_BYTES * state.iterations(), SMALL_FILES);
}

void LargeOwn(benchmark::State& state) {
    StartRequester();
    size_t bytes = 0;
    for (auto _ : state)
        bytes += FetchOwn(LARGE_FIRST_ID, LARGE_FILES, LARGE_BYTES);
    // One pass moves 8 times 4194304, or 33554432 bytes.
    Finish(state, bytes, size_t{LARGE_FILES} * LARGE_BYTES * state.iterations(), LARGE_FILES);
}

void LargePeer(benchmark::State& state) {
    CurlSide side;
    size_t bytes = 0;
    for (auto _ : state)
        bytes += FetchPeer(side, LARGE_FIRST_ID, LARGE_FILES);
    Finish(state, bytes, size_t{LARGE_FILES} * LARGE_BYTES * state.iterations(), LARGE_FILES);
}

}  // namespace

BENCHMARK(SmallOwn)->Name("Content/Files256x16KB/Vl")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SmallPeer)->Name("Content/Files256x16KB/Peer")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeOwn)->Name("Content/Files8x4MB/Vl")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargePeer)->Name("Content/Files8x4MB/Peer")->UseRealTime()->Unit(benchmark::kMillisecond);
