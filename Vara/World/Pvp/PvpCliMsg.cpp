// The PvP game's state message.

#include "Vara/World/Pvp/PvpCliMsg.h"

#include "Vara/World/Pvp/PvpCliTeam.h"

namespace {

constexpr uint32_t PVP_STATES = 8;

constinit MsgFieldDef s_defSrv929[] = {MsgId(929), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgEnd()};

void RecvState(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv929*>(record);
    PvpVaraClient::CContext* context = PvpVaraClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "context") || !WLD_MSG_CHECK(msg->state < PVP_STATES, msg->msgId, "state"))
        return;
    // The server never takes a game back; an earlier state is its mistake.
    (void)WLD_MSG_CHECK(context->SetVaraState(msg->state), msg->msgId, "state >= m_varaState");
}

constexpr WldMsgEntry PVP_MESSAGES[] = {
    {929, s_defSrv929, sizeof(PvpMsgSrv929), &RecvState},
};

}  // namespace

void PvpCliMsgStartup() { WldMsgRegister(PVP_MSG_MODULE, PVP_MESSAGES, 1); }
