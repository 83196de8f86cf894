#pragma once
// The graphics device of a benchmark program. The device layer keeps one
// device at a time, and benchmarks of several files need one, some with the
// render thread and some without: each benchmark asks for the device it
// needs, under its file's name, and gets it. The device up is kept when it
// was made for the same file and kind, and is released and made anew
// otherwise; `made` then tells the file to redo what its benchmarks set up
// on the device (kits, materials, registrations), which went with the old
// one. Benchmarks run one at a time, on the program's main thread.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"

struct BenchGrDeviceKind {
    const char* owner;  // the file that set the device up
    bool renderThread;
    uint32_t width, height;
};

inline CGrDevice*& BenchGrDeviceSlot() {
    static CGrDevice* device = nullptr;
    return device;
}

inline BenchGrDeviceKind& BenchGrDeviceCurrent() {
    static BenchGrDeviceKind kind{};
    return kind;
}

// Releases the program's device, if one is up.
inline void BenchGrDeviceDrop() {
    CGrDevice*& device = BenchGrDeviceSlot();
    if (!device)
        return;
    GrDeviceFlush();
    GrDeviceRelease(device);
    device = nullptr;
    BenchGrDeviceCurrent() = BenchGrDeviceKind{};
    DdiSetRenderThreadEnabled(true);
}

// The device of that kind, hidden, of the back end selected before the call.
inline CGrDevice* BenchGrDevice(const BenchGrDeviceKind& kind, bool* made = nullptr) {
    CGrDevice*& device = BenchGrDeviceSlot();
    BenchGrDeviceKind& current = BenchGrDeviceCurrent();
    if (made)
        *made = false;
    if (device && current.owner && std::strcmp(current.owner, kind.owner) == 0 &&
        current.renderThread == kind.renderThread && current.width == kind.width && current.height == kind.height)
        return device;
    BenchGrDeviceDrop();
    DdiSetRenderThreadEnabled(true);
    uint32_t error = 0;
    const uint32_t size[2] = {kind.width, kind.height};
    device = GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, kind.renderThread ? 0 : DDI_OPEN_NO_RENDER_THREAD, size);
    if (!device)
        std::abort();
    current = kind;
    if (made)
        *made = true;
    return device;
}
