// The visibility pass's compute queues, request lists and pump.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"

namespace {

// Zeroed until hooks are set: without a flags hook every compute counts as normal, and without a
// run hook ComputeRun answers 0.
GrUmbraComputeHooks s_computeHooks = {};
// The queues are filled by workers too: each is guarded by its own section.
struct ComputeQueue {
    // Where s_computeSection is needed as well, it is entered before a queue's lock, and the
    // priority queue's lock before the normal one's. Keep that order, or two threads can deadlock.
    CCriticalSection lock;
    TArray<void*> objects{64};
};
ComputeQueue s_computePriority;
ComputeQueue s_computeNormal;
// The frame's lists, under the compute section.
CCriticalSection s_computeSection;
TArray<void*> s_computeRequestPriority{64};
TArray<void*> s_computeRequestNormal{64};
// Priority computes seen this frame. IGrDeviceVisFrameEnd moves them to s_computeCarryOver, which
// the pump tries first once its queue is empty.
TArray<void*> s_computeVisible{64};
TArray<void*> s_computeCarryOver{64};
std::atomic<uint32_t> s_computeInFlight{0};
std::atomic<uint32_t> s_computePumpRequested{0};
std::atomic<uint32_t> s_computePumpActive{0};
uint32_t s_computeWorkers = 1;
// Used for runs the pump makes; IGrDeviceRunCompute passes its own flags and IGrDeviceVisFrameEnd
// passes 0.
uint32_t s_computePassFlags = 0;
bool s_computeSingleThreaded = false;
std::atomic<void (*)()> s_computeWait{nullptr};

bool ComputeIsPriority(void* compute) {
    return s_computeHooks.flags && (s_computeHooks.flags(compute) & GR_UMBRA_COMPUTE_PRIORITY);
}

// The pump reads a nonzero result as work started, and 0 as leave to try the next object.
int ComputeRun(void* compute, uint32_t passFlags) {
    return s_computeHooks.run ? s_computeHooks.run(compute, passFlags) : 0;
}

void* ComputePop(ComputeQueue& queue) {
    CCriticalSectionScope scope(queue.lock);
    const uint32_t count = queue.objects.Count();
    if (!count)
        return nullptr;
    // Oldest first. The lock is gone before the caller runs the object, so workers can go on
    // queueing meanwhile.
    void* compute = queue.objects[0];
    queue.objects.RemoveAt(0);
    return compute;
}

// The first object of a list, unlinked; null when empty.
void* ComputeTakeFirst(TArray<void*>& list) {
    if (!list.Count())
        return nullptr;
    void* compute = list[0];
    list.RemoveAt(0);
    return compute;
}

}  // namespace

void GrDeviceSetUmbraComputeHooks(const GrUmbraComputeHooks& hooks) { s_computeHooks = hooks; }

void IGrDeviceSetComputeWorkers(uint32_t workers, bool singleThreaded) {
    // At 0 the pump's test of jobs in flight against workers could never pass, so the least is 1.
    s_computeWorkers = workers ? workers : 1;
    s_computeSingleThreaded = singleThreaded;
}

bool IGrDeviceComputeIsSingleThreaded() { return s_computeSingleThreaded; }

void IGrDeviceQueueCompute(void* compute, bool startPump) {
    ComputeQueue& queue = ComputeIsPriority(compute) ? s_computePriority : s_computeNormal;
    {
        CCriticalSectionScope scope(queue.lock);
        queue.objects.Add(compute);
    }
    if (startPump) {
        // Set before the call, since IGrDeviceStartComputePump returns at once while no pump is
        // requested.
        s_computePumpRequested.store(1, std::memory_order_release);
        IGrDeviceStartComputePump();
    }
}

void IGrDeviceQueueComputeVisible(void* const* computes, uint32_t count, bool startPump) {
    if (!count)
        return;
    {
        CCriticalSectionScope section(s_computeSection);
        CCriticalSectionScope priority(s_computePriority.lock);
        // Both queue locks are held across the loop, so each queue receives its share of the batch
        // in one piece.
        CCriticalSectionScope normal(s_computeNormal.lock);
        for (uint32_t i = 0; i < count; ++i) {
            const bool first = ComputeIsPriority(computes[i]);
            (first ? s_computePriority : s_computeNormal).objects.Add(computes[i]);
            if (first)
                s_computeVisible.Add(computes[i]);
        }
    }
    // The pump starts after the scopes have closed, because it takes the priority lock and tries
    // the section itself.
    if (startPump) {
        s_computePumpRequested.store(1, std::memory_order_release);
        IGrDeviceStartComputePump();
    }
}

void IGrDeviceRequestComputePump() {
    s_computePumpRequested.store(1, std::memory_order_release);
    IGrDeviceStartComputePump();
}

void IGrDeviceRunCompute(uint32_t passFlags) {
    for (ComputeQueue* queue : {&s_computePriority, &s_computeNormal})
        while (void* compute = ComputePop(*queue))
            ComputeRun(compute, passFlags);
}

void IGrDeviceEmptyComputeQueues() {
    // Only the two queues are emptied; the request, visible and carry-over lists keep their
    // objects.
    CCriticalSectionScope section(s_computeSection);
    for (ComputeQueue* queue : {&s_computePriority, &s_computeNormal}) {
        CCriticalSectionScope scope(queue->lock);
        queue->objects.SetCount(0);
    }
}

unsigned IGrDeviceGetQueuedComputeCount() {
    unsigned count = 0;
    for (ComputeQueue* queue : {&s_computePriority, &s_computeNormal}) {
        CCriticalSectionScope scope(queue->lock);
        count += queue->objects.Count();
    }
    return count;
}

void IGrDeviceRequestCompute(void* compute) {
    CCriticalSectionScope scope(s_computeSection);
    (ComputeIsPriority(compute) ? s_computeRequestPriority : s_computeRequestNormal).Add(compute);
}

void IGrDeviceComputeVisible(void* compute) {
    if (!ComputeIsPriority(compute))
        return;
    CCriticalSectionScope scope(s_computeSection);
    s_computeVisible.Add(compute);
}

void IGrDeviceComputeJobStarted() { s_computeInFlight.fetch_add(1, std::memory_order_acq_rel); }

void IGrDeviceComputeJobDone() {
    // Taking 1 from 0 would wrap to 4294967295, and the pump would then find no free worker.
    ASSERTMSG(s_computeInFlight.load(std::memory_order_acquire), "s_computeInFlight");
    s_computeInFlight.fetch_sub(1, std::memory_order_acq_rel);
    // The finished job has freed a place, so an active pump is run again on this thread to fill
    // it.
    if (s_computePumpActive.load(std::memory_order_acquire))
        IGrDeviceComputePump();
}

void IGrDeviceStartComputePump() {
    if (!s_computePumpRequested.load(std::memory_order_acquire))
        return;
    uint32_t idle = 0;
    // The exchange lets one caller through. The flag stays 1 after the pump returns, so that
    // finished jobs keep pumping until IGrDeviceStopComputePump.
    if (s_computePumpActive.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        IGrDeviceComputePump();
}

void IGrDeviceComputePump() {
    // With 2 workers and 1 job in flight the pump goes on; with 2 in flight it returns. One call
    // ends after the first object that starts, and only a result of 0 leads to another.
    while (s_computeInFlight.load(std::memory_order_acquire) < s_computeWorkers) {
        if (void* compute = ComputePop(s_computePriority)) {
            if (ComputeRun(compute, s_computePassFlags))
                return;
            continue;
        }
        // The queue ran dry: the frame's lists, unless someone holds them.
        CCriticalSectionTryScope scope(s_computeSection);
        // IGrDeviceVisFrameEnd holds the section while it runs leftover requests; the pump gives
        // up here rather than wait for it.
        if (!scope.Entered())
            return;
        bool started = false;
        while (!started) {
            // Carry-over goes first, then priority requests. Normal requests are not pumped: they
            // wait for IGrDeviceVisFrameEnd.
            void* compute = ComputeTakeFirst(s_computeCarryOver);
            if (!compute)
                compute = ComputeTakeFirst(s_computeRequestPriority);
            if (!compute)
                return;
            started = ComputeRun(compute, s_computePassFlags) != 0;
        }
        return;
    }
}

void IGrDeviceBeginComputePump(uint32_t passFlags) {
    if (s_computePumpActive.load(std::memory_order_acquire))
        return;
    // Stored before the start, as the pump may run inside that call and read it.
    s_computePassFlags = passFlags;
    s_computePumpRequested.store(1, std::memory_order_release);
    IGrDeviceStartComputePump();
}

void IGrDeviceStopComputePump() {
    s_computePumpRequested.store(0, std::memory_order_release);
    s_computePumpActive.store(0, std::memory_order_release);
}

void IGrDeviceVisFrameEnd() {
    CCriticalSectionScope scope(s_computeSection);
    // Requests the pump did not reach are run now, priority before normal.
    for (TArray<void*>* list : {&s_computeRequestPriority, &s_computeRequestNormal})
        while (void* compute = ComputeTakeFirst(*list))
            ComputeRun(compute, 0);
    // The list is replaced, not extended: with A left over and B and C visible, the next frame
    // carries B and C.
    s_computeCarryOver.SetCount(0);
    for (void* compute : s_computeVisible)
        s_computeCarryOver.Add(compute);
    s_computeVisible.SetCount(0);
}

void GrDeviceSetComputeWait(void (*wait)()) { s_computeWait.store(wait, std::memory_order_release); }

void IGrDeviceWaitForComputes() {
    // Loaded once, so the pointer tested is the pointer called.
    if (void (*const wait)() = s_computeWait.load(std::memory_order_acquire))
        wait();
}
