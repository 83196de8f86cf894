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

// The X connection of a window on the X11 driver, null on any other.
struct SDL_Window;
void* InputX11Connection(SDL_Window* window);
// Remembers that the program destroys the window: Xlib's errors about it
// are then logged and ignored.
void InputX11NoteDestroyed(SDL_Window* window);
// Remembers a window the program made, once SDL's video runs: Xlib's errors
// about it once another client destroyed it are logged and ignored, and SDL
// passes the server's events on so that the pump sees it go.
void InputX11NoteCreated(SDL_Window* window);
// Whether the event SDL passed on is the server's news that the window was
// destroyed (by anyone); it is remembered as gone then.
struct SDL_SysWMmsg;
bool InputX11IsWindowDestroyed(SDL_Window* window, const SDL_SysWMmsg* message);
// Whether another client destroyed the window's X window.
bool InputX11IsGone(SDL_Window* window);
// Sends the connection's buffered requests; the descriptor a wait for its
// next event sleeps on, or -1 when events are queued already.
int InputX11PrepareWait(void* connection);

// The queue's bookkeeping for mouse look: drops queued mouse moves.
void InputQueueRemoveMessages(uint32_t message);
