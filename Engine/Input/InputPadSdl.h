#pragma once
// The game pads SDL's game-controller layer knows, as the first pad slot's
// back end: a pad that arrives is opened, and its sticks, triggers, buttons
// and direction pad become the records of kinds 36 to 39 that the input
// queue turns into the frame system's pad events. The controller's events
// come through the window's event pump (InputSdl.cpp), which hands them
// here; the records wait until the input queue asks for them. Pump thread
// only.
//
// Axis kinds: the left stick's x and y 0 and 1 (codes 21 and 22), the right
// stick's 2 and 4 (codes 28 and 29), the triggers 6 and 7 (codes 14 and 15);
// the y axes of both sticks are inverted by the first settings record, so
// up is positive. Buttons: A, B, X, Y, the shoulders, Back, Start, the stick
// presses, Guide and Misc are controls 12 to 23 (codes 4, 2, 3, 1, 5, 8, 6,
// 9, 13, 12, 27, 34); the direction pad is hat 8 (codes 44 up, 45 down,
// 46 right, 47 left). Device codes start at 1 (the first settings record).

#include <cstdint>

#include "Engine/Input/InputPad.h"

union SDL_Event;

// The back end the first slot holds unless a test puts its own there.
IPadBackend* PadSdlBackend();
// One SDL event of the controller kinds; false for any other.
bool PadSdlOnEvent(const SDL_Event& event);
// The records waiting (tests).
unsigned PadSdlPendingCount();
// Forgets every device and record (tests).
void PadSdlReset();

// The instance id the program's own pushed pad events carry (the tour's).
constexpr int32_t PAD_SDL_QUEUED_INSTANCE = 0x7000;
