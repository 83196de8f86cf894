#pragma once
// Message channels: per protocol, the messages the client may send (with
// their definitions) and the ones it accepts (with definitions and
// handlers). Modules register their parts of a channel at start-up; each
// connection opens its channel when it is created and looks messages up by
// id. Protocol 0 is the game server, protocol 3 the login server; the client
// registers and opens side 0 only.
//
// Registration errors are programming errors (assertions). Registering into
// a channel that a connection has opened is one of them.

#include <cstdint>

#include "Services/Msg/MsgDef.h"

constexpr uint32_t MSG_PROTOCOL_GAME = 0;
constexpr uint32_t MSG_PROTOCOL_LOGIN = 3;

// False rejects the message and fails the dispatch. Dispatch type 1 passes
// the value the connection's owner hands to the dispatch call, type 0 its
// address.
using MsgHandler = bool (*)(void* context, const void* record);

struct MsgRecvDef {
    MsgFieldDef* defArray;
    MsgHandler dispatch;
};

struct MsgSendEntry {
    uint32_t moduleId;
    MsgFieldDef* defArray;  // null: the id is unused
};

struct MsgRecvEntry {
    uint32_t moduleId;
    MsgFieldDef* defArray;  // null: the id is unused
    uint32_t dispatchType;
    MsgHandler dispatch;
};

// The flood guard's hooks; each may be null. Limit: the most counted
// messages a connection may receive per window (null: no limit). Counts:
// whether a message id counts (null: all do). Report: told when a
// connection passes the limit.
struct MsgFloodHooks {
    uint32_t (*limit)();
    bool (*counts)(uint32_t msgId);
    void (*report)(void* dispatchValue, uint32_t msgId);
};

struct MsgChannel;

void MsgChannelRegister(uint32_t protocol, uint32_t side, unsigned sendCount, MsgFieldDef* const* sendList,
                        unsigned recvCount, const MsgRecvDef* recvList, uint32_t moduleId);
void MsgChannelRegisterRecv(uint32_t protocol, uint32_t side, unsigned recvCount, const MsgRecvDef* recvList,
                            uint32_t moduleId);
void MsgChannelRegisterRaw(uint32_t protocol, uint32_t side, unsigned sendCount, MsgFieldDef* const* sendList,
                           unsigned recvCount, const MsgRecvDef* recvList, uint32_t moduleId);
void MsgChannelRegisterRecvRaw(uint32_t protocol, uint32_t side, unsigned recvCount, const MsgRecvDef* recvList,
                               uint32_t moduleId);
// Installs the flood hooks of a registered channel (before it is opened).
void MsgChannelSetFloodHooks(uint32_t protocol, uint32_t side, const MsgFloodHooks& hooks);

// The channel with one reference added and the largest receive maxSize;
// null and 0 when nothing was registered for it.
MsgChannel* MsgChannelOpen(uint32_t protocol, uint32_t side, uint32_t* outMaxSize);
void MsgChannelRelease(MsgChannel* channel);
// Unlinks the channel from the registry and drops the registry's reference;
// connections that still hold it keep it until they go.
void MsgChannelUnregister(uint32_t protocol, uint32_t side);
// Unlinks and releases every channel (process exit).
void MsgChannelDestroyAll();

// Null for an id beyond the table or without a definition.
const MsgRecvEntry* MsgChannelGetRecv(const MsgChannel* channel, uint32_t msgId);
const MsgSendEntry* MsgChannelGetSend(const MsgChannel* channel, uint32_t msgId);
uint32_t MsgChannelGetProtocol(const MsgChannel* channel);
const MsgFloodHooks& MsgChannelGetFloodHooks(const MsgChannel* channel);
// The receive table's length (the largest registered id + 1).
unsigned MsgChannelGetRecvCount(const MsgChannel* channel);
