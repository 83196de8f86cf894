#include "Services/Asset/AssetRecentReport.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr unsigned RECENT_REPORT_LINES = 10;
constexpr unsigned RECENT_REPORT_CHARS = 4096;

// Static storage: the ring must be in the process image, not on a heap that a
// dump might leave out.
constinit char16_t s_ring[RECENT_REPORT_LINES][RECENT_REPORT_CHARS] = {};
constinit std::atomic<uint32_t> s_next{0};

}  // namespace

void RecentReportWrite(int severity, const char16_t* text) {
    (void)severity;
    // Reports may come from several threads at once: each takes its own slot.
    uint32_t slot = s_next.load(std::memory_order_seq_cst);
    while (!s_next.compare_exchange_weak(slot, (slot + 1) % RECENT_REPORT_LINES, std::memory_order_seq_cst)) {
    }
    StrCopy(s_ring[slot], text, RECENT_REPORT_CHARS);
}

void RecentReportInstall() { LogSetReportCallback(RecentReportWrite); }

void RecentReportRemove() { LogResetReportCallback(RecentReportWrite); }

const char16_t* RecentReportGetLine(unsigned index) {
    ASSERT(index < RECENT_REPORT_LINES);
    return s_ring[index];
}

unsigned RecentReportGetNext() { return s_next.load(std::memory_order_seq_cst); }
