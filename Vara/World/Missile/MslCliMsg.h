#pragma once
// The missile messages of the game connection (module 33, server only, ids
// 777-782). Each handler passes the unpacked fields to one operation of the
// calling thread's missile client (MslCliContext.h), which judges the ids
// and records; the content records are looked up here.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Missile/MslCliContext.h"

constexpr uint32_t MISSILE_MSG_MODULE = 33;
constexpr uint16_t MISSILE_MSG_FIRST = 777;
constexpr uint16_t MISSILE_MSG_LAST = 782;

#pragma pack(push, 1)
struct MslMsgPoint {
    float x, y, z;
    uint32_t section;
};
struct MslMsgSrv777 {
    uint16_t msgId;
    uint32_t missileId;
    uint32_t effectId;
    uint32_t number;
    uint32_t target;
    const uint64_t* targetPoint;
};
struct MslMsgSrv778 {
    uint16_t msgId;
    uint32_t missileId;
    uint32_t number;
};
struct MslMsgSrv779 {
    uint16_t msgId;
    uint32_t missileId;
    uint32_t ownerAgentId;
    uint32_t skillId;
    uint32_t itemId;
    MslMsgPoint position;
    uint8_t motionByte;
    uint8_t flags;
};
struct MslMsgSrvMissile {  // 780, 781
    uint16_t msgId;
    uint32_t missileId;
};
struct MslMsgSrv782 {
    uint16_t msgId;
    uint32_t missileId;
    uint8_t motion;
    uint32_t startOffsetMs;
    uint32_t targetAgentId;
    MslMsgPoint targetPoint;
    uint32_t speedBits;
    uint32_t flags;
    uint64_t launchPointName;
    uint8_t launchType;
    const uint32_t* radiusBits;
};
#pragma pack(pop)
static_assert(sizeof(MslMsgSrv777) == 26 && sizeof(MslMsgSrv778) == 10 && sizeof(MslMsgSrv779) == 36 &&
              sizeof(MslMsgSrvMissile) == 6 && sizeof(MslMsgSrv782) == 56);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void MslCliMsgStartup();
