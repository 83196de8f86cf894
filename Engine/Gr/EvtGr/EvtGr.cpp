#include "Engine/Gr/EvtGr/EvtGr.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Event/Evt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"

namespace {

CGrDevice* s_grDevice;

uint32_t ValidateActiveDevice() {
    return GrDeviceIsAvailable() ? 1 : 0;
}

EvtGrValidator s_validator = ValidateActiveDevice;

void OnContextDestroyed(EvtContext*) {
    EvtGrShutdown();
}

}  // namespace

uint32_t EvtGrInitialize(CGrDevice* device) {
    ASSERT(device);
    ASSERT(!s_grDevice);
    device->AddRef();
    s_grDevice = device;
    EvtSetDestroyHook(OnContextDestroyed);
    // A device lost at this moment comes back through the device's own
    // reset; the binding stands and the caller learns of it.
    const uint32_t result = s_validator();
    if (!result)
        LogPrintfA(LOG_ERROR, "Failed to validate Gr device");
    return result;
}

void EvtGrShutdown() {
    ASSERT(s_grDevice);
    // Let go of the binding once: the context's end no longer needs to.
    EvtSetDestroyHook(nullptr);
    GrDeviceRelease(s_grDevice);
    s_grDevice = nullptr;
}

bool EvtGrIsBound() {
    return s_grDevice != nullptr;
}

void EvtGrSetValidator(EvtGrValidator validator) {
    s_validator = validator ? validator : ValidateActiveDevice;
}
