// Posted-callback throughput: 10,000 small callbacks queued to the Compute
// pool and run, against a plain pool of as many std::threads taking
// std::function jobs from a mutex-and-condition-variable queue.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/Support/BenchPlatform.h"

namespace {

// Times rounds of jobs that bump one shared counter, s_done, through ThreadPoolQueueCompute and
// through CPlainPool. A round zeroes the counter, posts CALLBACKS jobs from the benchmark thread
// and spins until the counter reaches that number, so it covers both queueing and running. The
// next round can zero s_done without losing count because the last one waited for its full number.
constexpr int CALLBACKS = 10000;

std::atomic<int> s_done{0};

// Relaxed order is enough, as the counter publishes no other data and only its total matters.
void Count(void*) { s_done.fetch_add(1, std::memory_order_relaxed); }

void Callbacks_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    for (auto _ : state) {
        s_done.store(0);
        for (int i = 0; i < CALLBACKS; ++i)
            ThreadPoolQueueCompute(Count, nullptr);
        while (s_done.load() < CALLBACKS)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CALLBACKS);
}

class CPlainPool {
public:
    explicit CPlainPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~CPlainPool() {
        {
            // The flag changes under the lock so that a worker between testing the wait condition
            // and going to sleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_changed.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                // The queue can be empty here only when m_stop is set; jobs still queued at stop
                // are run before the workers leave.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Run outside the lock, so other workers can take jobs meanwhile.
            job();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

void Callbacks_Peer(benchmark::State& state) {
    CPlainPool pool(ThreadGetProcessorCount() + 2);
    for (auto _ : state) {
        s_done.store(0);
        for (int i = 0; i < CALLBACKS; ++i)
            pool.Post([] { Count(nullptr); });
        while (s_done.load() < CALLBACKS)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CALLBACKS);
}

}  // namespace

BENCHMARK(Callbacks_Vl)->Name("ComputeCallbacks/Vl")->UseRealTime();
BENCHMARK(Callbacks_Peer)->Name("ComputeCallbacks/Peer")->UseRealTime();
