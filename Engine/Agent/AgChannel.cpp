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

// The character messages: creation, the plain state changes, the entry
// into the world, sequences, jumps, moves, turns, teleports, speeds, facing
// and flags. A point is three floats and a section (one quad), a facing two
// angles; a move's trailing part is present with its speed, its duration
// and an optional end point.
constinit MsgFieldDef s_elemMoveTail[] = {Dword(), Dword(), MsgField(MP_OPTIONAL, 0, g_msgElemDword4), MsgEnd()};
#define AGENT_FACING Word(), Word()
#define AGENT_PLAIN(id) constinit MsgFieldDef s_srv##id[] = {AGENT_HEAD(id), MsgEnd()}
constinit MsgFieldDef s_srv27[] = {AGENT_HEAD(27), AGENT_BEHAVIOR, AGENT_MOTION, AGENT_FACING, Dword(), MsgEnd()};
constinit MsgFieldDef s_srv28[] = {AGENT_HEAD(28), AGENT_BEHAVIOR, Byte(), Dword(), Byte(), Byte(), Quad(),
                                   AGENT_FACING, MsgField(MP_DWORD3), Dword(), MsgEnd()};
AGENT_PLAIN(34);
AGENT_PLAIN(35);
AGENT_PLAIN(36);
constinit MsgFieldDef s_srv37[] = {AGENT_HEAD(37), Byte(), Byte(), Quad(), AGENT_FACING, MsgEnd()};
AGENT_PLAIN(39);
AGENT_PLAIN(40);
// No flags byte in 42; 43's flags byte sits in its stamp, its top byte last.
constinit MsgFieldDef s_srv42[] = {MsgId(42), Word(), Dword(), MsgEnd()};
constinit MsgFieldDef s_srv43[] = {MsgId(43), Word(), Dword(), Byte(), MsgEnd()};
constinit MsgFieldDef s_srv44[] = {AGENT_HEAD(44), AGENT_BEHAVIOR, AGENT_MOTION, MsgEnd()};
constinit MsgFieldDef s_srv46[] = {AGENT_HEAD(46),      AGENT_BEHAVIOR, AGENT_MOTION, MsgField(MP_DWORD3),
                                   AGENT_FACING,        MsgField(MP_OPTIONAL, 0, s_elemMoveTail), MsgEnd()};
constinit MsgFieldDef s_srv50[] = {AGENT_HEAD(50), AGENT_BEHAVIOR, Dword(), AGENT_FACING, MsgEnd()};
constinit MsgFieldDef s_srv51[] = {AGENT_HEAD(51), AGENT_BEHAVIOR, Word(), Word(), Word(), MsgEnd()};
constinit MsgFieldDef s_srv53[] = {AGENT_HEAD(53), AGENT_BEHAVIOR, Quad(), AGENT_FACING, Dword(), Dword(), MsgEnd()};
constinit MsgFieldDef s_srv54[] = {AGENT_HEAD(54), AGENT_BEHAVIOR, Quad(), AGENT_FACING, Byte(), MsgEnd()};
constinit MsgFieldDef s_srv59[] = {AGENT_HEAD(59), Byte(), Dword(), MsgEnd()};
AGENT_PLAIN(64);
constinit MsgFieldDef s_srv65[] = {AGENT_HEAD(65), AGENT_BEHAVIOR, AGENT_FACING, MsgEnd()};
constinit MsgFieldDef s_srv72[] = {AGENT_HEAD(72), Byte(), Byte(), MsgEnd()};

// The character's reports: the sync's acknowledgement (no flags byte), the
// action with a facing, jump, move, turn over time, teleport, speed, facing
// and position.
constinit MsgFieldDef s_cli5[] = {MsgId(5), Word(), Dword(), Dword(), MsgEnd()};
constinit MsgFieldDef s_cli7[] = {AGENT_HEAD(7), AGENT_BEHAVIOR, AGENT_MOTION, AGENT_FACING, Dword(), MsgEnd()};
constinit MsgFieldDef s_cli8[] = {AGENT_HEAD(8), AGENT_BEHAVIOR, AGENT_MOTION, MsgEnd()};
constinit MsgFieldDef s_cli9[] = {AGENT_HEAD(9),  AGENT_BEHAVIOR, AGENT_MOTION, MsgField(MP_DWORD3),
                                  AGENT_FACING,   MsgField(MP_OPTIONAL, 0, s_elemMoveTail), MsgEnd()};
constinit MsgFieldDef s_cli12[] = {AGENT_HEAD(12), AGENT_BEHAVIOR, Word(), Word(), Word(), MsgEnd()};
constinit MsgFieldDef s_cli13[] = {AGENT_HEAD(13), AGENT_BEHAVIOR, Quad(), AGENT_FACING, Byte(), MsgEnd()};
constinit MsgFieldDef s_cli14[] = {AGENT_HEAD(14), Byte(), Dword(), MsgEnd()};
constinit MsgFieldDef s_cli17[] = {AGENT_HEAD(17), AGENT_BEHAVIOR, AGENT_FACING, MsgEnd()};
constinit MsgFieldDef s_cli19[] = {AGENT_HEAD(19), Quad(), MsgEnd()};
#undef AGENT_PLAIN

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
#undef AGENT_FACING

MsgFieldDef* const SERVER_DEFS[] = {s_srv24, s_srv25, s_srv26, s_srv27, s_srv28, s_srv29, s_srv31, s_srv32, s_srv33,
                                    s_srv34, s_srv35, s_srv36, s_srv37, s_srv38, s_srv39, s_srv40, s_srv41, s_srv42,
                                    s_srv43, s_srv44, s_srv45, s_srv46, s_srv47, s_srv48, s_srv49, s_srv50, s_srv51,
                                    s_srv52, s_srv53, s_srv54, s_srv55, s_srv57, s_srv58, s_srv59, s_srv60, s_srv64,
                                    s_srv65, s_srv66, s_srv67, s_srv68, s_srv69, s_srv72};
MsgFieldDef* const CLIENT_DEFS[] = {s_cli3, s_cli4,  s_cli5,  s_cli6,  s_cli7,  s_cli8,  s_cli9, s_cli12,
                                    s_cli13, s_cli14, s_cli15, s_cli16, s_cli17, s_cli18, s_cli19};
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
uint32_t s_received = 0;

bool RecvAgentMessage(void*, const void* record) {
    ++s_received;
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

uint32_t AgentMsgChannelGetReceived() { return s_received; }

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
