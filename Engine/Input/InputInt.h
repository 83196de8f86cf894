#pragma once
// Inside the input layer: the system side (InputSdl.cpp) that the translator
// and the queue call, and the IME and pad hooks.

#include <cstdint>

#include "Engine/Input/Input.h"

// The mouse capture of the window (held while a button is down).
void InputSysCaptureMouse(bool on);
// The pointer in client coordinates of the focus window; false without one.
bool InputSysGetCursorPos(InputPoint* out);
// The focus window's client rectangle, in client coordinates.
bool InputSysGetFocusClientRect(InputRect* out);
void InputSysWarpCursor(int32_t x, int32_t y);
void InputSysShowCursor(bool show);
void InputSysSetRelativeMode(bool on);
bool InputSysHasFocusWindow();
// The screen size, for absolute raw motion.
void InputSysGetScreenSize(int32_t* width, int32_t* height);

// The queue's bookkeeping for mouse look: drops queued mouse moves.
void InputQueueRemoveMessages(uint32_t message);
