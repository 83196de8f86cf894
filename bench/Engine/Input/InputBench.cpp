// The input layer's per-message work against what a user would otherwise
// pick: the engine key of a key message against a std::unordered_map from
// (scan code, extended) to key, and the captured-message queue (capture, then
// translation of each record) against a std::deque of the same records, and
// against a floor that does only what the queue's calls ask of it.

#include <benchmark/benchmark.h>

#include <deque>
#include <unordered_map>
#include <vector>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputKeys.h"

namespace {

constexpr unsigned KEYS_PER_ROUND = 64;
constexpr unsigned MESSAGES_PER_FRAME = 256;

uint32_t KeyData(unsigned i) {
    static constexpr uint8_t scans[8] = {0x11, 0x1E, 0x1F, 0x20, 0x39, 0x2A, 0x1D, 0x48};
    return 1 | (uint32_t{scans[i % 8]} << 16) | ((i % 8) == 7 ? INPUT_KEY_EXTENDED : 0);
}

void BM_KeyLookup_Vl(benchmark::State& state) {
    uint32_t sum = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < KEYS_PER_ROUND; ++i)
            sum += InputKeyFromMessage(0, KeyData(i));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_KeyLookup_Vl)->Name("KeyLookup/Vl");

void BM_KeyLookup_Peer(benchmark::State& state) {
    std::unordered_map<uint32_t, uint32_t> keys;
    for (uint32_t scan = 1; scan < 256; ++scan) {
        for (uint32_t extended = 0; extended < 2; ++extended) {
            const uint32_t data = 1 | (scan << 16) | (extended ? INPUT_KEY_EXTENDED : 0);
            keys[(scan << 1) | extended] = InputKeyFromMessage(0, data);
        }
    }
    uint32_t sum = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < KEYS_PER_ROUND; ++i) {
            const uint32_t data = KeyData(i);
            const auto found = keys.find((((data >> 16) & 0xFF) << 1) | ((data >> 24) & 1));
            sum += found != keys.end() ? found->second : INPUT_KEY_NONE;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_KeyLookup_Peer)->Name("KeyLookup/Peer");

// A frame's messages: captured, then drained as records.
void BM_QueueFrame_Vl(benchmark::State& state) {
    uint32_t sum = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < MESSAGES_PER_FRAME; ++i)
            InputOnWindowMessage(1, WM_MOUSEMOVE, 0, i);
        OsMsg msg;
        while (InputGetOsMsg(&msg))
            sum += static_cast<uint32_t>(msg.x);
        InputEndFrame(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QueueFrame_Vl)->Name("QueueFrame/Vl");

void BM_QueueFrame_Peer(benchmark::State& state) {
    std::deque<InputMsg> queue;
    uint32_t sum = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < MESSAGES_PER_FRAME; ++i)
            queue.push_back(InputMsg{1, WM_MOUSEMOVE, 0, i, nullptr});
        while (!queue.empty()) {
            OsMsg msg;
            if (InputTranslateMessage(&queue.front(), &msg))
                sum += static_cast<uint32_t>(msg.x);
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QueueFrame_Peer)->Name("QueueFrame/Peer");

// A call the compiler neither inlines nor specialises, like one into another
// module.
#if __has_cpp_attribute(gnu::noipa)
#define FLOOR_CALL [[gnu::noipa]]
#else
#define FLOOR_CALL [[gnu::noinline]]
#endif

// What the queue's interface asks of any implementation, on a std::vector:
// the window procedure hands each message over in a call of its own (it
// lives in another module); the capture keeps a record by value that the
// message hook may rewrite (the IME filter, which may too, claims nothing on
// this platform and costs nothing), notes a queued close request
// and appends the record to one growable array; the reader takes one
// translated record per call from a read position, copying the record out
// first (its translation may queue new messages), empties the array once
// everything is read and then asks the pads. Compaction is left out: after
// a full drain it has nothing to move.
class CFloorQueue {
public:
    FLOOR_CALL bool Capture(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
        InputMsg msg = {window, message, wParam, lParam, nullptr};
        if (message != WM_INPUT && m_hook)
            m_hook(&msg);
        if (msg.message == WM_CLOSE)
            m_closeMark = static_cast<int64_t>(m_records.size());
        m_records.push_back(msg);
        return false;
    }
    FLOOR_CALL bool Get(OsMsg* osMsg) {
        while (m_readPos < m_records.size()) {
            const InputMsg msg = m_records[m_readPos++];
            if (m_readPos == m_records.size()) {
                m_records.clear();
                m_readPos = 0;
                m_closeMark = -1;
            }
            if (InputTranslateMessage(&msg, osMsg))
                return true;
        }
        return m_pads && m_pads(osMsg);
    }

private:
    std::vector<InputMsg> m_records;
    size_t m_readPos = 0;
    int64_t m_closeMark = -1;
    void (*m_hook)(InputMsg*) = nullptr;
    bool (*m_pads)(OsMsg*) = nullptr;
};

void BM_QueueFrame_Floor(benchmark::State& state) {
    CFloorQueue queue;
    uint32_t sum = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < MESSAGES_PER_FRAME; ++i)
            queue.Capture(1, WM_MOUSEMOVE, 0, i);
        OsMsg msg;
        while (queue.Get(&msg))
            sum += static_cast<uint32_t>(msg.x);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QueueFrame_Vl)->Name("QueueFrameVsFloor/Vl");
BENCHMARK(BM_QueueFrame_Floor)->Name("QueueFrameVsFloor/Peer");

}  // namespace
