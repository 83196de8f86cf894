/*
 * Additions from any thread land in an array of live atomics, and the end of a frame copies that
 * array into a new record of a history. A reading is the difference of two records, the newest
 * record itself, or the live value less the newest record, so taking one resets nothing.
 * GrPerfStartup has to run before readings and frame ends, which go through the history it builds.
 * Saving and restoring touch the live array alone.
 */
#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrPerfInt.h"

namespace {

constexpr uint32_t HISTORY_MS = 1000;

struct FrameRecord {
    uint32_t counter[GR_COUNTERS];
    uint32_t time;
};

// The records oldest first, kept in a circular array that grows only when
// a second holds more frames than ever before: steady frames allocate
// nothing.
struct FrameHistory {
    TArray<FrameRecord> records{64};
    unsigned head = 0;
    unsigned count = 0;

    // Index 0 is the oldest record, and the index must be below count. With 8 slots and head 6,
    // index 3 lands in slot (6 + 3) % 8 = 1.
    const FrameRecord& At(unsigned index) const { return records[(head + index) % records.Count()]; }
    const FrameRecord& Oldest() const { return At(0); }
    const FrameRecord& Newest() const { return At(count - 1); }

    // The slot comes back with whatever it held before, so the caller must fill it completely.
    // Growing replaces the array, so references from At do not survive a push.
    FrameRecord& Push() {
        if (count == records.Count()) {
            TArray<FrameRecord> larger(64);
            larger.SetCount(count ? count * 2 : 8);
            // At still reads the old array through the old head here, so both may be replaced only
            // after this copy.
            for (unsigned i = 0; i < count; ++i)
                larger[i] = At(i);
            records = static_cast<TArray<FrameRecord>&&>(larger);
            head = 0;
        }
        ++count;
        return records[(head + count - 1) % records.Count()];
    }
    void PopOldest() {
        head = (head + 1) % records.Count();
        --count;
    }
};

constinit std::atomic<uint32_t> s_counters[GR_COUNTERS] = {};
constinit uint32_t s_saved[GR_COUNTERS] = {};
constinit FrameHistory* s_history = nullptr;

FrameHistory& History() {
    ASSERTMSG(s_history, "GrPerfStartup");
    return *s_history;
}

void Shutdown() {
    MemDelete(s_history);
    s_history = nullptr;
    GrPerfTasksShutdown();
}

uint32_t Live(unsigned counter) { return s_counters[counter].load(std::memory_order_relaxed); }

}  // namespace

void GrPerfStartup() {
    if (s_history)
        return;
    s_history = MemNew<FrameHistory>(MemCategoryGetGr());
    FrameRecord& first = s_history->Push();
    std::memset(&first, 0, sizeof(first));
    // The live values must match the zero record, or the frame count assert in GrPerfEndFrame
    // would fail on the first frame.
    for (std::atomic<uint32_t>& counter : s_counters)
        counter.store(0, std::memory_order_relaxed);
    StartupRegisterExit(&Shutdown);
}

void GrPerfAddCounter(unsigned counter, uint32_t value) {
    ASSERT(counter < GR_COUNTERS);
    s_counters[counter].fetch_add(value, std::memory_order_relaxed);
}

uint32_t GrPerfGetCounter(unsigned counter, uint32_t period) {
    ASSERT(counter < GR_COUNTERS);
    ASSERT(period < GR_PERIODS);
    const FrameHistory& history = History();
    const FrameRecord& newest = history.Newest();
    const FrameRecord& oldest = history.Oldest();
    switch (period) {
        case GR_PERIOD_AVERAGE: {
            // Unsigned differences stay right when a counter wraps. Over 60 frames, a growth of
            // 330 gives (330 + 30) / 60 = 6 and one of 310 gives 340 / 60 = 5.
            const uint32_t frames = newest.counter[GR_COUNTER_FRAMES] - oldest.counter[GR_COUNTER_FRAMES];
            if (!frames)
                return 0;
            return (newest.counter[counter] - oldest.counter[counter] + frames / 2) / frames;
        }
        case GR_PERIOD_CURRENT:
            return Live(counter) - newest.counter[counter];
        case GR_PERIOD_LAST_FRAME:
            if (history.count < 2)
                return 0;
            return newest.counter[counter] - history.At(history.count - 2).counter[counter];
        case GR_PERIOD_HISTORY:
            return newest.counter[counter] - oldest.counter[counter];
        case GR_PERIOD_TOTAL:
            return newest.counter[counter];
        default:
            ASSERT_NO_VALID_CASE(period);
            return 0;
    }
}

void GrPerfEndFrame() {
    FrameHistory& history = History();
    // Counted before the copy, so that the new record includes the frame it closes.
    s_counters[GR_COUNTER_FRAMES].fetch_add(1, std::memory_order_relaxed);
    ASSERTMSG(Live(GR_COUNTER_FRAMES) == history.Newest().counter[GR_COUNTER_FRAMES] + 1,
              "counter[GR_COUNTER_FRAMES] == m_frameList.Tail()->counter[GR_COUNTER_FRAMES] + 1");
    const uint32_t now = TimeGetMs();
    FrameRecord& record = history.Push();
    for (unsigned i = 0; i < GR_COUNTERS; ++i)
        record.counter[i] = Live(i);
    // With records at 0, 400, 1000 and now 1500, the loop drops the one at 0, since 1500 - 400 is
    // at least 1000, and stops there, since 1500 - 1000 is not.
    record.time = now;
    // The oldest record kept is the newest one at least a second old.
    while (history.count > 1 && now - history.At(1).time >= HISTORY_MS)
        history.PopOldest();
    GrPerfTasksEndFrame();
}

void GrPerfSaveCounters() {
    for (unsigned i = 0; i < GR_COUNTERS; ++i)
        s_saved[i] = Live(i);
}

// A save and its restore must lie within one frame: the frame counter is put back too, and
// GrPerfEndFrame expects it to be one above the newest record.
void GrPerfRestoreCounters() {
    for (unsigned i = 0; i < GR_COUNTERS; ++i) {
        // Effect lights, cloud work and texture memory are running state,
        // not work of the bracketed span.
        if (i == 7 || i == 26 || i == GR_COUNTER_TEXTURE_MEMORY)
            continue;
        s_counters[i].store(s_saved[i], std::memory_order_relaxed);
    }
}

void GrPerfReportBlit(const char* sourcePath, unsigned line, const char* caller, uint32_t sourceFormat,
                      uint32_t destFormat, uint32_t bltFlags) {
    (void)sourcePath;
    (void)line;
    (void)caller;
    (void)sourceFormat;
    (void)destFormat;
    (void)bltFlags;
}
