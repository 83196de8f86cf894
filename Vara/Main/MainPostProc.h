#pragma once
// Post-processing of the world's frame in the client program. The world
// draws forward (no deferred lighting, shadows or other effects through the
// chain yet), so of the manager's effects only the colour adjustment is
// enabled, with the environment weight in full: the screen tint the
// gameplay scene starts shows over the world. A frame goes through the
// chain only while an effect is active; otherwise the world draws straight
// into the back buffer, with nothing added to the frame.
//
// Client context thread, with the play's device.

#include <cstdint>

// Starts the manager when nothing runs it yet and the play has a device;
// a manager another renderer started gets the colour adjustment enabled.
void MainPostProcStart();
// Once a frame before the world draws: starts the manager as above (after
// another renderer stopped its own), advances its faded parameters by the
// frame's seconds.
void MainPostProcAdvance(float seconds);
// Before the world's clear: binds the chain's scene surface when this frame
// runs through post-processing (true), else leaves the back buffer bound.
bool MainPostProcBeginWorld();
// After the world drew into the scene surface: the chain, then the image
// into the back buffer. Nothing unless the begin bound the scene surface.
void MainPostProcEndWorld();
// Stops the manager when this module started it.
void MainPostProcStop();
bool MainPostProcIsStarted();

// The screen tint: both tint colours the colour (0xAARRGGBB), its three
// colour-adjustment values, fading in over fadeIn seconds; the stop fades
// back to neutral (0: at once).
void MainPostProcTintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn);
void MainPostProcTintStop(float fadeOut);
