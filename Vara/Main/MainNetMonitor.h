#pragma once
// The network usage window: with VL_DEBUG_NETMON=1 (docs/settings.md) the
// game connection's traffic per message id (messages to the left of the
// centre, bytes to the right, refreshed every 5 seconds) is drawn in a
// "Network Usage" panel of 500 x 1000 pixels (as much of it as the device
// holds) at the right edge of every frame, over the interface, with the
// device's 2D debug layer. The monitor counts from the first game join on.

// At a game join: starts the monitor when the setting asks for it.
void MainNetMonitorStart();
// Draws the panel when the monitor runs and a device exists; the 2D layer
// is made at the first such frame.
void MainNetMonitorRender();
// Lets the 2D layer go (before the device does).
void MainNetMonitorStop();
