// The one device and its thread binding.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixDevice.h"

namespace {

std::atomic<bool> s_updateActive{false};
std::atomic<uint64_t> s_threadId{0};
std::atomic<IAudioDevice*> s_installed{nullptr};

CAuMixDevice& MixDevice() {
    static CAuMixDevice s_device;
    return s_device;
}

}  // namespace

IAudioDevice* AudioDeviceGet() {
    ASSERTMSG(s_updateActive.load(std::memory_order_acquire), "s_updateActive");
    const uint64_t id = ThreadGetCurrentId();
    // Bound once; every later fetch only compares (no locked write per call).
    uint64_t bound = s_threadId.load(std::memory_order_acquire);
    if (bound != id && (bound != 0 || !s_threadId.compare_exchange_strong(bound, id, std::memory_order_acq_rel)))
        ASSERTMSG(bound == id, "id == s_threadId");
    IAudioDevice* installed = s_installed.load(std::memory_order_acquire);
    return installed ? installed : &MixDevice();
}

void AudioDeviceSetUpdateActive(bool active) { s_updateActive.store(active, std::memory_order_release); }

void AudioDeviceInstall(IAudioDevice* device) { s_installed.store(device, std::memory_order_release); }

// After a shut-down the device may be bound to a new audio thread.
void AudioDeviceUnbindThread() { s_threadId.store(0, std::memory_order_release); }
