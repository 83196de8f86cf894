#pragma once
// Between the parts of the Direct3D 9 device.

#include <cstdint>

struct DxContext;

// Settings are being applied (the window procedure does not re-enter).
bool DxIsUpdating();
// Counts a device of the mode in (delta 1) or out (-1) of the visible ones;
// hidden devices do not count.
void DxCountVisible(uint32_t mode, int delta);
uint32_t DxGetVisibleCount();
void DxSetWindowTitle(DxContext* context);
void DxApplyGamma(DxContext* context);
// The window's message queue for one frame; a passed close destroys it.
void DxWindowQueueStep(DxContext* context);
void DxFreeCursor(DxContext* context);
void DxReadWorkArea(DxContext* context);
