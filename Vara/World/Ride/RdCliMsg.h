#pragma once
// The ride messages of the game connection (module 45, server only):
//   941 seat a rider: rider, carrier, seat index, flags,
//   942 the same as an update (flag 4: get off).
// A rider id that names no agent drops the message.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t RD_MSG_MODULE = 45;

#pragma pack(push, 1)
struct RdMsgSrvAttach {
    uint16_t msgId;
    uint32_t riderId;
    uint32_t carrierId;
    uint32_t seatIndex;
    uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(RdMsgSrvAttach) == 18);

void RdCliMsgStartup();
