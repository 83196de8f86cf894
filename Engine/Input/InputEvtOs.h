#pragma once
// The OS input events: each frame of an interactive context turns the input
// layer's records into events of the context's queue, and keeps a mirror of
// the input state (keys down, pointer, window size, input-method words).
// Client thread only.

#include <cstdint>

struct EvtContext;
struct OsMsg;
class EvtQueue;

// Modifier word of key and mouse payloads.
constexpr uint32_t EVT_OS_MOD_ALT = 0x1;
constexpr uint32_t EVT_OS_MOD_CTRL = 0x2;
constexpr uint32_t EVT_OS_MOD_SHIFT = 0x4;
constexpr uint32_t EVT_OS_NO_BUTTON = 20;
constexpr unsigned EVT_OS_BUTTONS = 20;

// Polls the pads, pumps the window messages, translates every record; posts
// event 7 when the system asked to quit.
void EvtOsPump(EvtContext* context);
void EvtOsTranslate(const OsMsg* msg, EvtQueue* queue);
// Sees every dispatched event before its handlers.
void EvtOsNote(unsigned id, uint32_t bytes, const void* data);

bool EvtOsIsKeyDown(uint32_t key);
bool EvtOsIsKeyDownNow(uint32_t key);
void EvtOsGetPointer(float* x, float* y);
void EvtOsGetWindowSize(uint32_t* width, uint32_t* height);
void EvtOsGetImeWords(uint32_t* a, uint32_t* b);
void EvtOsSetImeWords(uint32_t a, uint32_t b);

// Cursor capture for the frame system.
bool EvtCaptureCursor();
void EvtCaptureCursorForButton(uint32_t button, EvtQueue* queue);
void EvtReleaseCursor();

// The modifier word the next payload would carry.
uint32_t EvtOsGetModifiers();
// Forgets every state (tests, and a new client context).
void EvtOsReset();
// Installs EvtOsPump and EvtOsNote as the event layer's input procedures.
void EvtOsInstall();
