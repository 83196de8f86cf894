#pragma once
// Post-processing of the world's frame in the client program. The world
// draws forward into whatever target is bound (no deferred lighting, depth
// copy or object ids through the manager) and its environment sets no
// bloom, fade or light rays, so of the manager's effects only the colour
// adjustment and the light adaptation run in its frames, with the
// environment weight in full: the screen tint the gameplay scene starts
// shows over the world. A frame goes through the scene surface, at the
// render size of the render sampling, whenever the manager has work for
// it: one of those two active, an anti-aliasing mode, or a render size
// other than the device's; the image then comes to the back buffer at full
// size, and the interface draws over it there. Otherwise the world draws
// straight into the back buffer, with nothing added to the frame.
//
// Client context thread, with the play's device.

#include <cstdint>

// Starts the manager when nothing runs it yet and the play has a device,
// keeping the features the graphics settings enabled, and enables the
// colour adjustment (also of a manager another renderer started).
void MainPostProcStart();
// Once a frame before the world draws: starts the manager as above (after
// another renderer stopped its own), advances its faded parameters by the
// frame's seconds.
void MainPostProcAdvance(float seconds);
// Before the world's clear: binds the chain's scene surface over the whole
// render size when this frame runs through post-processing (true), else
// leaves the back buffer bound. The features the world does not feed are
// suppressed until the end.
bool MainPostProcBeginWorld();
// After the world drew into the scene surface: the chain, then the image
// into the back buffer, scaled to its size, bound for the interface.
// Nothing unless the begin bound the scene surface.
void MainPostProcEndWorld();
// Stops the manager when this module started it.
void MainPostProcStop();
bool MainPostProcIsStarted();

// The screen tint: both tint colours the colour (0xAARRGGBB), its three
// colour-adjustment values, fading in over fadeIn seconds; the stop fades
// back to neutral (0: at once).
void MainPostProcTintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn);
void MainPostProcTintStop(float fadeOut);
