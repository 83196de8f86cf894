// The cinematic messages of the game connection: 521 plays a cinematic,
// 522 stops one, 523 plays a dialogue scene; the client's 174 tells the
// server that a cinematic it started ended, and whether it was skipped.

#include "Services/Msg/MsgConn.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliMsg.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Frame/WldMsg.h"

namespace {

// Registers three server messages, with their field layouts and handlers, and sends one client
// message back. A handler casts the raw record to its packed struct, fetches the cinematic context
// and lets the context do the work; 521 and 523 first turn the record's definition id into a
// definition through the host's callback. Nothing is kept here between messages: the state lives
// in the context.
constinit MsgFieldDef s_def521[] = {MsgId(521), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def522[] = {MsgId(522), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def523[] = {MsgId(523), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                    MsgEnd()};
constinit MsgFieldDef s_cli174[] = {MsgId(174), MsgField(MP_BYTE), MsgEnd()};

// Null means either that the host set no callback or that the callback found nothing. The context
// is used untested, so callers check it first.
const CinematicClient::Definition* Find(uint32_t type, uint32_t id) {
    CinematicClient::CContext* context = CinematicClientContext();
    const CinematicClient::Host& host = context->GetHost();
    return host.findDefinition ? host.findDefinition(type, id) : nullptr;
}

void RecvPlay(const void* record) {
    const auto* msg = static_cast<const CinMsgSrv521*>(record);
    CinematicClient::CContext* context = CinematicClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "cinematicContext"))
        return;
    const CinematicClient::Definition* definition = Find(CinematicClient::CONTENT_TYPE_CINEMATIC, msg->definitionId);
    // An unknown definition ends the message here, unlike 523, whose null is passed on to the
    // context.
    if (!WLD_MSG_CHECK(definition, msg->msgId, "cinematicDef"))
        return;
    context->PlayDefinition(definition, 0.0f, msg->starAgentId, true, false);
}

void RecvStop(const void* record) {
    const auto* msg = static_cast<const CinMsgSrv522*>(record);
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->StopByDefinitionId(msg->definitionId);
}

void RecvLimited(const void* record) {
    const auto* msg = static_cast<const CinMsgSrv523*>(record);
    CinematicClient::CContext* context = CinematicClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "cinematicContext"))
        return;
    // A scene that names no record is answered as skipped by the context.
    context->PlayLimited(Find(CinematicClient::CONTENT_TYPE_LIMITED_CINEMATIC, msg->definitionId), msg->starAgentId,
                         msg->startLine);
}

// The sizes are those of the packed structs, 10, 6 and 11 bytes; a struct and its field list have
// to change together.
constexpr WldMsgEntry CINEMATIC_MESSAGES[] = {
    {521, s_def521, sizeof(CinMsgSrv521), &RecvPlay},
    {522, s_def522, sizeof(CinMsgSrv522), &RecvStop},
    {523, s_def523, sizeof(CinMsgSrv523), &RecvLimited},
};
MsgFieldDef* const CINEMATIC_SENDS[] = {s_cli174};

}  // namespace

// True means the record was handed to the connection, not that it arrived.
bool CinematicClientSendEnded(bool skipped) {
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!conn)
        return false;
    const CinMsgCli174 record = {174, static_cast<uint8_t>(skipped ? 1 : 0)};
    MsgConnSend(conn, sizeof record, &record);
    return true;
}

void CinematicClientMsgStartup() {
    // The final 1 is the length of CINEMATIC_SENDS, written by hand.
    WldMsgRegister(CINEMATIC_MSG_MODULE, CINEMATIC_MESSAGES, sizeof CINEMATIC_MESSAGES / sizeof *CINEMATIC_MESSAGES,
                   CINEMATIC_SENDS, 1);
}
