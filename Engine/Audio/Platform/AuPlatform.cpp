// Device-change watch by counting devices, and file-type checks.

#include "Engine/Audio/Platform/AuPlatform.h"

#include <atomic>

#include "Core/Platform/Common/FileSystem.h"
#include "Engine/Audio/AuUtil.h"
#include "Engine/Audio/Mix/AuOutput.h"

namespace {

std::atomic<bool> s_devicesChanged{false};
std::atomic<bool> s_defaultDeviceChanged{false};
std::atomic<AuDeviceCountProc> s_counter{nullptr};
// This and the next two are plain variables because only the audio thread's calls use them; what a
// notifier on another thread touches is atomic.
int s_deviceCount = -1;
uint32_t s_nextPollTime = 0;
bool s_started = false;

int CountDevices() {
    // The installed counter replaces the whole rule, including the test of the chosen output.
    if (AuDeviceCountProc proc = s_counter.load(std::memory_order_acquire))
        return proc();
    // Only a device that plays through SDL has devices to count.
    return AuOutputGetChoice() == AU_OUTPUT_AUTO ? AuSdlCountDevices() : 0;
}

}  // namespace

void AuPlatformSetDeviceCounter(AuDeviceCountProc proc) { s_counter.store(proc, std::memory_order_release); }

bool AuPlatformInitialize() {
    s_nextPollTime = AuTimeGetMs() + AU_PLATFORM_POLL_MS;
    // The first count is the baseline, so devices present at the start are not reported as a
    // change.
    s_deviceCount = CountDevices();
    s_started = true;
    return true;
}

void AuPlatformPoll() {
    if (!s_started)
        return;
    const uint32_t now = AuTimeGetMs();
    // The signed difference stays right when the 32-bit clock wraps: with now at 0xFFFFFF00 and
    // the next poll at 0x100 it is -512, so the poll is not yet due.
    if (static_cast<int32_t>(now - s_nextPollTime) < 0)
        return;
    s_nextPollTime = now + AU_PLATFORM_POLL_MS;
    const int count = CountDevices();
    // A count of -1 is compared like any other, so losing or regaining the audio subsystem is
    // reported too.
    if (count != s_deviceCount) {
        s_deviceCount = count;
        s_devicesChanged.store(true, std::memory_order_release);
    }
}

bool AuPlatformTakeDeviceChanges(bool* devicesChanged, bool* defaultDeviceChanged) {
    // Reading and clearing in one step means that a notification arriving at this moment is either
    // taken now or kept for the next call.
    const bool devices = s_devicesChanged.exchange(false, std::memory_order_acq_rel);
    const bool defaults = s_defaultDeviceChanged.exchange(false, std::memory_order_acq_rel);
    if (devicesChanged)
        *devicesChanged = devices;
    if (defaultDeviceChanged)
        *defaultDeviceChanged = defaults;
    return defaults;
}

void AuPlatformNotifyDeviceChange(bool defaultDeviceChanged) {
    s_devicesChanged.store(true, std::memory_order_release);
    if (defaultDeviceChanged)
        s_defaultDeviceChanged.store(true, std::memory_order_release);
}

void* AuPlatformGetMumbleLink() { return nullptr; }

void AuPlatformShutdown() {
    s_started = false;
    s_deviceCount = -1;
}

bool AuPlatformIsRegularFile(const char16_t* path) { return path && path[0] && FileIsRegular(path); }
