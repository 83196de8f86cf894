// The world clock message.

#include "Vara/World/TimeOfDay/TimeOfDayCliMsg.h"

#include <bit>
#include <cmath>

#include "Vara/World/TimeOfDay/TimeOfDayCli.h"

namespace {

constinit MsgFieldDef s_defSrv966[] = {MsgId(966), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                       MsgEnd()};

void RecvClock(const void* record) {
    const auto* msg = static_cast<const TimeOfDayMsgSrv966*>(record);
    const uint32_t rateBits = msg->rateBits;  // packed: read by value
    const float rate = std::bit_cast<float>(rateBits);
    // An infinite rate, or none at all, has no clock time to turn into.
    if (!WLD_MSG_CHECK(std::isfinite(rate), msg->msgId, "rate"))
        return;
    TimeOfDayClientContext()->SetClock(msg->clock, rate, msg->frozen != 0);
}

constexpr WldMsgEntry TIME_OF_DAY_MESSAGES[] = {
    {966, s_defSrv966, sizeof(TimeOfDayMsgSrv966), &RecvClock},
};

}  // namespace

void TimeOfDayCliMsgStartup() { WldMsgRegister(TIME_OF_DAY_MSG_MODULE, TIME_OF_DAY_MESSAGES, 1); }
