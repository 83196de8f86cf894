#pragma once
// The message framework's per-thread state, in slot 1 of each property
// context: the block allocator that the thread's connections share for
// unpacked data, the thread's connection per player (the client has one,
// entry 0), and a hook that sees every message sent and received.

#include <cstdint>

struct MsgConn;
class MsgBlockHeap;

constexpr unsigned PROP_SLOT_MSG = 1;

// protocol, module id, message id, first byte (or -1), packed bytes, 1 for
// received and 0 for sent.
using MsgHook = void (*)(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes,
                         uint32_t received);

void MsgPropRecvHook(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes);
void MsgPropSendHook(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes);
void MsgPropSetHook(MsgHook hook);
// The thread's allocator, or null when it has no property context.
MsgBlockHeap* MsgPropGetHeap();
void MsgPropSetConn(MsgConn* conn);
// Must have been set.
MsgConn* MsgPropGetConn();
// The entry must hold the connection.
void MsgPropClearConn(MsgConn* conn, uint32_t playerId);

// Registers the slot's creator and destroyer.
void MsgPropStartup();
