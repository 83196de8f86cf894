// The ride messages: each hands its four words to the calling thread's
// ride context.

#include "Vara/World/Ride/RdCliMsg.h"

#include "Vara/World/Ride/RdCliContext.h"

namespace {

// Binds messages 941 and 942 to the ride context: the table pairs each id with its field list,
// record size and handler, and RdCliMsgStartup registers it under the module. Both share one
// record layout and differ in the context method they call. A message is dropped when the thread
// has no ride context.
constinit MsgFieldDef s_defSrv941[] = {MsgId(941), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv942[] = {MsgId(942), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};

void RecvAttach(const void* record) {
    const auto* msg = static_cast<const RdMsgSrvAttach*>(record);
    if (RdClient::CContext* context = RdClientContext())
        context->OnAttachMessage(msg->riderId, msg->carrierId, msg->seatIndex, msg->flags);
}

void RecvAttachUpdate(const void* record) {
    const auto* msg = static_cast<const RdMsgSrvAttach*>(record);
    if (RdClient::CContext* context = RdClientContext())
        context->OnAttachUpdateMessage(msg->riderId, msg->carrierId, msg->seatIndex, msg->flags);
}

// The size must be that of the struct the handlers cast to: a 2-byte id and four 4-byte words, 18
// bytes.
constexpr WldMsgEntry RIDE_MESSAGES[] = {
    {941, s_defSrv941, sizeof(RdMsgSrvAttach), &RecvAttach},
    {942, s_defSrv942, sizeof(RdMsgSrvAttach), &RecvAttachUpdate},
};

}  // namespace

void RdCliMsgStartup() { WldMsgRegister(RD_MSG_MODULE, RIDE_MESSAGES, sizeof RIDE_MESSAGES / sizeof *RIDE_MESSAGES); }
