// Downloading over loopback: the HTTP client against libcurl, each fetching
// the same file from the same peer over one kept-alive connection. Both
// count the body's bytes as they arrive and copy nothing. The work runs on
// other threads (the socket pool, the peer), so real time is compared.

#include "Services/HttpRequest/HttpRequest.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "bench/Support/BenchPlatform.h"
#include "tests/Peers/HttpPeer.h"

namespace {

constexpr size_t FILE_BYTES = 4u << 20;

CHttpPeer& Peer() {
    static CHttpPeer* peer = [] {
        auto* made = new CHttpPeer("127.0.0.1");
        HttpPeerRoute route;
        route.body.assign(FILE_BYTES, 'd');
        made->SetRoute("/file.bin", route);
        return made;
    }();
    return *peer;
}

// The client holds a reference while a request is in flight and drops it
// after the last data call: an iteration ends when both have happened.
class CCountingNotify final : public IHttpNotify {
public:
    void AddRef() override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_refs;
    }
    void Release() override {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!--m_refs && m_finished)
            m_done.notify_one();
    }
    void OnResponse(CInetMsg*, CChunkedBuffer*) override {}
    void OnError(const StsError&) override { Finish(); }
    bool OnData(CChunkedBuffer*, CInetMsg*, const uint8_t*, uint32_t count, uint32_t flags) override {
        m_bytes += count;
        if (flags & HTTP_DATA_COMPLETE)
            Finish();
        return true;
    }

    size_t Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_done.wait(lock, [this] { return m_finished && !m_refs; });
        m_finished = false;
        const size_t bytes = m_bytes;
        m_bytes = 0;
        return bytes;
    }

private:
    // The waiter is woken once, by whichever of the end and the release
    // comes last.
    void Finish() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finished = true;
        if (!m_refs)
            m_done.notify_one();
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    int m_refs = 0;
    size_t m_bytes = 0;
};

void DownloadOwn(benchmark::State& state) {
    BenchPlatformStartup();
    HttpRequestStartup();
    const std::string host = Peer().HostPort();
    const char* names[] = {host.c_str()};
    CHttpClient* client = HttpClientCreate(1, names, "127.0.0.1", 1, true);
    CCountingNotify notify;
    size_t bytes = 0;
    for (auto _ : state) {
        client->SendGet("/file.bin", &notify);
        bytes += notify.Wait();
    }
    client->Close();
    client->Release();
    if (bytes != FILE_BYTES * state.iterations())
        state.SkipWithError("short download");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

size_t CountCurlBytes(char*, size_t size, size_t count, void* user) {
    *static_cast<size_t*>(user) += size * count;
    return size * count;
}

void DownloadPeer(benchmark::State& state) {
    const std::string url = "http://" + Peer().HostPort() + "/file.bin";
    CURL* curl = curl_easy_init();
    size_t bytes = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CountCurlBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    for (auto _ : state)
        curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (bytes != FILE_BYTES * state.iterations())
        state.SkipWithError("short download");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(DownloadOwn)->Name("Http/Download4MB/Vl")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DownloadPeer)->Name("Http/Download4MB/Peer")->UseRealTime()->Unit(benchmark::kMillisecond);
