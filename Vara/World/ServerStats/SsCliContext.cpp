// The server statistics messages.

#include "Vara/World/ServerStats/SsCliContext.h"

namespace {

constinit MsgFieldDef s_defSrv6[] = {MsgId(6), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv7_entry[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                           MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv7[] = {MsgId(7),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_WORD),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_ARRAY_VAR_SMALL, SERVER_STATS_ENTRIES_MAX, s_defSrv7_entry),
                                     MsgEnd()};
constinit MsgFieldDef s_defSrv8[] = {MsgId(8),          MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                     MsgField(MP_WORD), MsgField(MP_BYTE),         MsgField(MP_DWORD_PACKED),
                                     MsgEnd()};
constinit MsgFieldDef s_defSrv9[] = {MsgId(9), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD),
                                     MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv10_entry[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED),
                                            MsgEnd()};
constinit MsgFieldDef s_defSrv10[] = {MsgId(10), MsgField(MP_BYTE16),
                                      MsgField(MP_ARRAY_VAR_SMALL, SERVER_STATS_ENTRIES_MAX, s_defSrv10_entry),
                                      MsgEnd()};

void RecvCounts(const void* record) {
    const auto* msg = static_cast<const SsMsgSrv6*>(record);
    if (ServerStatsClient::CContext* context = ServerStatsClientContext())
        context->SetCounts(msg->characters, msg->gadgets);
}

// Statistics the client has no use for.
void RecvIgnored(const void*) {}

constexpr WldMsgEntry SERVER_STATS_MESSAGES[] = {
    {6, s_defSrv6, sizeof(SsMsgSrv6), &RecvCounts}, {7, s_defSrv7, 0, &RecvIgnored},
    {8, s_defSrv8, 0, &RecvIgnored},                {9, s_defSrv9, 0, &RecvIgnored},
    {10, s_defSrv10, 0, &RecvIgnored},
};

}  // namespace

void SsCliContextStartup() { CServerStatsContextSlot::Register(); }

void SsCliMsgStartup() {
    WldMsgRegister(SERVER_STATS_MSG_MODULE, SERVER_STATS_MESSAGES,
                   sizeof SERVER_STATS_MESSAGES / sizeof *SERVER_STATS_MESSAGES);
}
