// The special-event messages: each hands its fields to the context.

#include "Vara/World/SpecialEvent/SeCliMsg.h"

namespace {

// Turns server messages into calls on the special-event context. Each message has a field table
// that tells the unpacker what to read, a packed struct in SeCliMsg.h that receives the result,
// and a handler that casts the record to that struct; SE_MESSAGES joins the three under the
// message id. SeCliMsgStartup registers the table, and from then on messages reach the handlers by
// id. The handlers keep no state of their own, so they do not depend on the order of messages.
constinit MsgFieldDef s_defSeObjective[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The fields stand in the order of SeMsgSrv956. The variable array fills both objectiveCount and
// the objectives pointer, which with the id and eventId makes the 2 + 4 + 1 + 8 = 15 bytes
// asserted in the header.
constinit MsgFieldDef s_defSrv956[] = {MsgId(956), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_ARRAY_VAR_SMALL, SE_CLI_LIST_MAX, s_defSeObjective), MsgEnd()};
constinit MsgFieldDef s_defSrv957[] = {MsgId(957), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv958[] = {MsgId(958), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv959[] = {MsgId(959), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                       MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv960[] = {MsgId(960), MsgField(MP_DWORD_PACKED), MsgEnd()};
// One character more than SE_CLI_TEXT_CHARS, for the terminating null.
constinit MsgFieldDef s_defSrv961[] = {MsgId(961), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_STRING, SE_CLI_TEXT_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_defSrv962[] = {MsgId(962), MsgField(MP_DWORD_PACKED), MsgEnd()};

// SeRecvObjectives hands the array on as plain 32-bit ids; a field added to SeMsgObjective would
// break that cast, so it stops the build here.
static_assert(sizeof(SeMsgObjective) == sizeof(uint32_t));

void SeRecvObjectives(const void* record) {
    const auto* msg = static_cast<const SeMsgSrv956*>(record);
    const SeMsgObjective* objectives = msg->objectives;
    SeCliContextGet()->SetObjectives(msg->eventId, msg->objectiveCount,
                                     reinterpret_cast<const uint32_t*>(objectives));
}

void SeRecvDirectiveMask(const void* record) {
    const auto* msg = static_cast<const SeMsgSrv957*>(record);
    SeCliContextGet()->SetDirectiveMask(msg->eventId, msg->bits);
}

void SeRecvDirectiveEnabled(const void* record) {
    const auto* msg = static_cast<const SeMsgSrv958*>(record);
    SeCliContextGet()->SetDirectiveEnabled(msg->eventId, msg->index, msg->disabled);
}

void SeRecvAdd(const void* record) {
    const auto* msg = static_cast<const SeMsgSrv959*>(record);
    SeCliContextGet()->AddEvent(msg->eventId, msg->flags, msg->value, msg->directiveSetId);
}

void SeRecvReady(const void* record) {
    SeCliContextGet()->SetEventReady(static_cast<const SeMsgSrvEvent*>(record)->eventId);
}

void SeRecvText(const void* record) {
    const auto* msg = static_cast<const SeMsgSrv961*>(record);
    SeCliContextGet()->SetEventText(msg->eventId, msg->text);
}

void SeRecvRemove(const void* record) {
    SeCliContextGet()->RemoveEvent(static_cast<const SeMsgSrvEvent*>(record)->eventId);
}

// Size and handler must belong to the same struct, since the cast from void is unchecked. 960 and
// 962 share SeMsgSrvEvent, as both carry just an event id.
constexpr WldMsgEntry SE_MESSAGES[] = {
    {956, s_defSrv956, sizeof(SeMsgSrv956), &SeRecvObjectives},
    {957, s_defSrv957, sizeof(SeMsgSrv957), &SeRecvDirectiveMask},
    {958, s_defSrv958, sizeof(SeMsgSrv958), &SeRecvDirectiveEnabled},
    {959, s_defSrv959, sizeof(SeMsgSrv959), &SeRecvAdd},
    {960, s_defSrv960, sizeof(SeMsgSrvEvent), &SeRecvReady},
    {961, s_defSrv961, sizeof(SeMsgSrv961), &SeRecvText},
    {962, s_defSrv962, sizeof(SeMsgSrvEvent), &SeRecvRemove},
};

}  // namespace

void SeCliMsgStartup() { WldMsgRegister(SE_MSG_MODULE, SE_MESSAGES, sizeof SE_MESSAGES / sizeof *SE_MESSAGES); }
