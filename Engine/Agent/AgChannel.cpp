#include "Engine/Agent/AgChannel.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgWorld.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"

namespace {

// The parts every layout is made of. Points and rotations are four raw
// 32-bit values, floats raw 32-bit values; optional parts are a presence
// byte and their element.
constexpr MsgFieldDef Word() { return MsgField(MP_WORD); }
constexpr MsgFieldDef Dword() { return MsgField(MP_DWORD); }
constexpr MsgFieldDef Byte() { return MsgField(MP_BYTE); }
constexpr MsgFieldDef Quad() { return MsgField(MP_DWORD4); }
constexpr MsgFieldDef BehaviorBytes() { return MsgField(MP_BUFFER_VAR_SMALL, AGENT_BEHAVIOR_MAX_BYTES); }
// The common head: agent id, tick stamp, wire flags.
#define AGENT_HEAD(id) MsgId(id), Word(), Dword(), Byte()
#define AGENT_BEHAVIOR Dword(), BehaviorBytes()

// Where the sender saw the character: position, section, an optional
// second quad and two bytes; the path's form lacks the second quad.
constinit MsgFieldDef s_elemMotion[] = {Quad(), Dword(), MsgField(MP_OPTIONAL, 0, g_msgElemDword4), Byte(), Byte(),
                                        MsgEnd()};
constinit MsgFieldDef s_elemMotionShort[] = {Quad(), Dword(), Byte(), Byte(), MsgEnd()};
// A targeted jump's arc: launch vector, speed, apex, mode.
constinit MsgFieldDef s_elemJump[] = {MsgField(MP_DWORD3), Dword(), Dword(), Byte(), MsgEnd()};
#define AGENT_MOTION MsgField(MP_OPTIONAL, 0, s_elemMotion)

constinit MsgFieldDef s_srv24[] = {AGENT_HEAD(24), MsgEnd()};
constinit MsgFieldDef s_srv25[] = {AGENT_HEAD(25), AGENT_MOTION, MsgEnd()};
constinit MsgFieldDef s_srv26[] = {AGENT_HEAD(26), AGENT_BEHAVIOR, Word(), MsgEnd()};
constinit MsgFieldDef s_srv29[] = {AGENT_HEAD(29), AGENT_BEHAVIOR, Byte(), Dword(), Byte(), Dword(), Quad(), MsgEnd()};
constinit MsgFieldDef s_srv31[] = {AGENT_HEAD(31),
                                   AGENT_BEHAVIOR,
                                   Byte(),
                                   Dword(),
                                   Byte(),
                                   Word(),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword2),
                                   Quad(),
                                   Dword(),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword4),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword2),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword2),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword2),
                                   MsgField(MP_CSTRING, 260),
                                   MsgField(MP_OPTIONAL, 0, g_msgElemDword),
                                   MsgEnd()};
constinit MsgFieldDef s_srv32[] = {AGENT_HEAD(32), MsgEnd()};
constinit MsgFieldDef s_srv33[] = {AGENT_HEAD(33), AGENT_BEHAVIOR, MsgEnd()};
constinit MsgFieldDef s_srv38[] = {AGENT_HEAD(38), Quad(), Quad(), Word(), Quad(), Dword(), Byte(), MsgEnd()};
constinit MsgFieldDef s_srv41[] = {AGENT_HEAD(41), AGENT_MOTION, MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_srv45[] = {AGENT_HEAD(45), AGENT_BEHAVIOR, AGENT_MOTION, MsgField(MP_DWORD3),
                                   MsgField(MP_OPTIONAL, 0, s_elemJump), MsgEnd()};
constinit MsgFieldDef s_srv47[] = {AGENT_HEAD(47), AGENT_BEHAVIOR, MsgField(MP_OPTIONAL, 0, s_elemMotionShort), Dword(),
                                   Word(), MsgField(MP_OPTIONAL, 0, g_msgElemDword4), MsgEnd()};
constinit MsgFieldDef s_srv48[] = {AGENT_HEAD(48), AGENT_BEHAVIOR, Quad(), Quad(), Quad(), Quad(), Dword(), Byte(),
                                   MsgEnd()};
constinit MsgFieldDef s_srv49[] = {AGENT_HEAD(49), Quad(), Quad(), Byte(), Dword(), MsgEnd()};
constinit MsgFieldDef s_srv52[] = {AGENT_HEAD(52), Quad(), MsgEnd()};
constinit MsgFieldDef s_srv55[] = {AGENT_HEAD(55), AGENT_BEHAVIOR, AGENT_MOTION, Quad(), Quad(), Dword(), Word(), Byte(),
                                   MsgEnd()};
constinit MsgFieldDef s_srv57[] = {AGENT_HEAD(57), AGENT_BEHAVIOR, Quad(), Quad(), Quad(), Quad(), Dword(), MsgEnd()};
constinit MsgFieldDef s_srv58[] = {MsgId(58), Word(), Dword(), Dword(), MsgEnd()};
constinit MsgFieldDef s_srv60[] = {MsgId(60), Word(), MsgEnd()};
constinit MsgFieldDef s_srv66[] = {AGENT_HEAD(66), AGENT_BEHAVIOR, Quad(), MsgEnd()};
constinit MsgFieldDef s_srv67[] = {AGENT_HEAD(67), AGENT_BEHAVIOR, MsgField(MP_DWORD2), MsgEnd()};
constinit MsgFieldDef s_srv68[] = {MsgId(68), Word(), MsgEnd()};
constinit MsgFieldDef s_srv69[] = {AGENT_HEAD(69), AGENT_BEHAVIOR, MsgEnd()};

constinit MsgFieldDef s_cli3[] = {AGENT_HEAD(3), MsgEnd()};
constinit MsgFieldDef s_cli4[] = {AGENT_HEAD(4), AGENT_MOTION, MsgEnd()};
constinit MsgFieldDef s_cli6[] = {AGENT_HEAD(6), AGENT_BEHAVIOR, Word(), MsgEnd()};
constinit MsgFieldDef s_cli15[] = {MsgId(15), Word(), MsgEnd()};
// The state report: no agent id and no flags.
constinit MsgFieldDef s_cli16[] = {MsgId(16), Dword(), Dword(), MsgField(MP_DWORD3), Dword(), Byte(), Byte(), Byte(),
                                   MsgEnd()};
constinit MsgFieldDef s_cli18[] = {AGENT_HEAD(18), AGENT_BEHAVIOR, MsgEnd()};

#undef AGENT_HEAD
#undef AGENT_BEHAVIOR
#undef AGENT_MOTION

MsgFieldDef* const SERVER_DEFS[] = {s_srv24, s_srv25, s_srv26, s_srv29, s_srv31, s_srv32, s_srv33, s_srv38,
                                    s_srv41, s_srv45, s_srv47, s_srv48, s_srv49, s_srv52, s_srv55, s_srv57,
                                    s_srv58, s_srv60, s_srv66, s_srv67, s_srv68, s_srv69};
MsgFieldDef* const CLIENT_DEFS[] = {s_cli3, s_cli4, s_cli6, s_cli15, s_cli16, s_cli18};
constexpr unsigned SERVER_COUNT = sizeof SERVER_DEFS / sizeof SERVER_DEFS[0];
constexpr unsigned CLIENT_COUNT = sizeof CLIENT_DEFS / sizeof CLIENT_DEFS[0];

MsgFieldDef* FindDef(MsgFieldDef* const* defs, unsigned count, uint32_t msgId) {
    for (unsigned i = 0; i < count; ++i) {
        if (defs[i][0].param == msgId)
            return defs[i];
    }
    return nullptr;
}

// The channel has unpacked the message by its definition; its bytes, packed
// again, go through the same checked reader as every agent message, into
// the thread's world.
bool RecvAgentMessage(void*, const void* record) {
    uint16_t msgId = 0;
    std::memcpy(&msgId, record, sizeof msgId);
    MsgFieldDef* def = AgentMsgServerDef(msgId);
    CAgentWorld* world = AgentWorldGet();
    if (!def || !world)
        return true;
    TArray<uint8_t> bytes(256);
    uint32_t size = 0;
    if (const uint8_t* packed = MsgPackToBuffer(&bytes, def, MsgDefGetSize(def), record, &size))
        (void)AgentMsgDispatch(world, packed, size);
    return true;
}

// Whether the game channel has the module already (the network layer
// unregisters its channels when it shuts down).
bool IsRegistered() {
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    if (!channel)
        return false;
    const MsgRecvEntry* entry = MsgChannelGetRecv(channel, AGENT_MSG_SRV_EVENT);
    const bool registered = entry && entry->defArray && entry->moduleId == AGENT_MSG_MODULE;
    MsgChannelRelease(channel);
    return registered;
}

}  // namespace

MsgFieldDef* AgentMsgServerDef(uint32_t msgId) { return FindDef(SERVER_DEFS, SERVER_COUNT, msgId); }
MsgFieldDef* AgentMsgClientDef(uint32_t msgId) { return FindDef(CLIENT_DEFS, CLIENT_COUNT, msgId); }

void AgentMsgChannelStartup() {
    if (IsRegistered())
        return;
    MsgRecvDef recvs[SERVER_COUNT];
    for (unsigned i = 0; i < SERVER_COUNT; ++i) {
        ASSERT(AgentMsgIsHandled(SERVER_DEFS[i][0].param));
        recvs[i] = {SERVER_DEFS[i], &RecvAgentMessage};
    }
    MsgChannelRegister(MSG_PROTOCOL_GAME, 0, CLIENT_COUNT, CLIENT_DEFS, SERVER_COUNT, recvs, AGENT_MSG_MODULE);
}
