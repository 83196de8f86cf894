#pragma once
// The keyboard display and the hardware lighting in Vl2: the device context
// follows the controlled character, the chat and the world-versus-world
// match; the lighting's effects follow the character and the loading
// screens. Linux has neither a keyboard display manager nor a lighting
// library: both run their absent path, which the start says in one line.

// Makes the device context and (when the lighting service comes up) the
// lighting's effect manager, and puts both on the view's frame steps.
void MainPeripheralsStart(void (*line)(const char* text));
// A map is loaded, or it goes.
void MainPeripheralsMapLoaded();
void MainPeripheralsMapLeft();
void MainPeripheralsStop();
