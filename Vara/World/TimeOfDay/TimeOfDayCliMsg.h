#pragma once
// The time-of-day message of the game connection (module 52, server only):
// 966 sets the world clock {clock ms (packed), rate (float bits), frozen}.
// A rate that is not a finite number is dropped.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t TIME_OF_DAY_MSG_MODULE = 52;

#pragma pack(push, 1)
struct TimeOfDayMsgSrv966 {
    uint16_t msgId;
    uint32_t clock;
    uint32_t rateBits;
    uint8_t frozen;
};
#pragma pack(pop)
static_assert(sizeof(TimeOfDayMsgSrv966) == 11);

void TimeOfDayCliMsgStartup();
