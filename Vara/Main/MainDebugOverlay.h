#pragma once
// The developer's frame timeline: with VL_DEBUG_TASKS=1 (docs/settings.md)
// every frame ends with the graphics layer's task timeline of the frame
// before it (each task's bar, its share of the frame and its name), drawn
// over the interface with the device's 2D debug layer. Main thread.

// Draws the timeline when the setting is on and a device exists; the 2D
// layer is made at the first such frame.
void MainDebugOverlayRender();
// Lets the 2D layer go (before the device does).
void MainDebugOverlayStop();
