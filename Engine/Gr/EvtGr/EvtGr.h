#pragma once
// The event layer's hold on the graphics device the interface draws with:
// bound once while the frame system starts, released when the interactive
// event context goes away.

#include <cstdint>

class CGrDevice;

// Binds the device (asserts "device" and "!s_grDevice") and returns the
// device validation's result: 0, logged, when the device is not usable.
uint32_t EvtGrInitialize(CGrDevice* device);
// The event layer's shutdown hook: releases the bound device (asserts "s_grDevice").
void EvtGrShutdown();
bool EvtGrIsBound();

// The validation of the current device: non-zero when a device is active and
// usable. The device layer installs its own; by default a device counts as
// usable while one is active.
using EvtGrValidator = uint32_t (*)();
void EvtGrSetValidator(EvtGrValidator validator);
