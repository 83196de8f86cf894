// The server statistics messages.

#include "Vara/World/ServerStats/SsCliContext.h"

namespace {

// Takes the server's statistics messages and keeps two numbers out of them. Message 6 goes through
// RecvStatsCounts into the calling thread's context, where each new pair replaces the last; the
// others end in an empty handler. SsCliContextStartup registers the context's slot and
// SsCliMsgStartup the message table.
constinit MsgFieldDef s_statsSrv6[] = {MsgId(6), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_statsSrv7_entry[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                           MsgField(MP_DWORD_PACKED), MsgEnd()};
// The array takes up to SERVER_STATS_ENTRIES_MAX entries, each laid out by the entry definition
// above.
constinit MsgFieldDef s_statsSrv7[] = {MsgId(7),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_WORD),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_ARRAY_VAR_SMALL, SERVER_STATS_ENTRIES_MAX, s_statsSrv7_entry),
                                     MsgEnd()};
constinit MsgFieldDef s_statsSrv8[] = {MsgId(8),          MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                     MsgField(MP_WORD), MsgField(MP_BYTE),         MsgField(MP_DWORD_PACKED),
                                     MsgEnd()};
constinit MsgFieldDef s_statsSrv9[] = {MsgId(9), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD),
                                     MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_statsSrv10_entry[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED),
                                            MsgEnd()};
constinit MsgFieldDef s_statsSrv10[] = {MsgId(10), MsgField(MP_BYTE16),
                                      MsgField(MP_ARRAY_VAR_SMALL, SERVER_STATS_ENTRIES_MAX, s_statsSrv10_entry),
                                      MsgEnd()};

void RecvStatsCounts(const void* record) {
    const auto* msg = static_cast<const SsMsgSrv6*>(record);
    // When the slot gives no context, the counts are dropped without a log line.
    if (ServerStatsClient::CContext* context = ServerStatsClientContext())
        context->SetCounts(msg->characters, msg->gadgets);
}

// Statistics the client has no use for.
void RecvStatsUnread(const void*) {}

// Rows 7 to 10 give a record size of 0, which suits a handler that ignores its pointer. Reading
// one of them takes a packed struct that matches its definition, the size of that struct in the
// row, and a handler of its own.
constexpr WldMsgEntry SERVER_STATS_MESSAGES[] = {
    {6, s_statsSrv6, sizeof(SsMsgSrv6), &RecvStatsCounts}, {7, s_statsSrv7, 0, &RecvStatsUnread},
    {8, s_statsSrv8, 0, &RecvStatsUnread},                {9, s_statsSrv9, 0, &RecvStatsUnread},
    {10, s_statsSrv10, 0, &RecvStatsUnread},
};

}  // namespace

void SsCliContextStartup() { CServerStatsContextSlot::Register(); }

// The row count is worked out from the array, so a new row needs no change here.
void SsCliMsgStartup() {
    WldMsgRegister(SERVER_STATS_MSG_MODULE, SERVER_STATS_MESSAGES,
                   sizeof SERVER_STATS_MESSAGES / sizeof *SERVER_STATS_MESSAGES);
}
