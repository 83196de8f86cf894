#pragma once
// The gadget messages of the game server (module 20, ids 605 to 639): each
// finds its gadget by agent id and changes it, its kind, its health meter
// or its animation filter; seven print the server's gadget state-machine
// evaluation into the chat log. The module sends nothing.

#include <cstdint>

constexpr uint32_t GD_MSG_MODULE = 20;
// The lists two messages build for a third (corner points for 615, phase
// effects for 634) hold at most this many entries; more are dropped.
constexpr uint32_t GD_MSG_PENDING_MAX = 256;

void GdCliMsgStartup();
// The pending lists' lengths, for tests.
unsigned GdCliMsgPendingCorners();
unsigned GdCliMsgPendingEffects();
