// The game-session requests: their field lists and senders.

#include "Vara/World/Mission/MsCliRequest.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"

namespace {

using MissionClient::CContext;

#pragma pack(push, 1)
struct MsMsgCliEmpty {
    uint16_t msgId;
};
// Members follow the field lists in order and width: the byte here matches MP_BYTE in lists 295,
// 297 and 298, as the word below matches MP_WORD in 302. Change a list and its record together.
struct MsMsgCliByte {
    uint16_t msgId;
    uint8_t value;
};
struct MsMsgCliWord {
    uint16_t msgId;
    uint16_t value;
};
#pragma pack(pop)

// Describes one array element and so has no message id; the arrays of request 280 refer to it.
constinit MsgFieldDef s_reqByte[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_reqPacked[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};

constinit MsgFieldDef s_req276[] = {MsgId(276), MsgEnd()};
constinit MsgFieldDef s_req277[] = {MsgId(277), MsgEnd()};
constinit MsgFieldDef s_req278[] = {MsgId(278), MsgEnd()};
constinit MsgFieldDef s_req279[] = {MsgId(279), MsgEnd()};
// Read side by side with MsMsgCliCreate in MsCliSession.cpp: a fixed array takes one pointer
// there, while the variable one takes a count byte and then a pointer. Its limit of 32 is the one
// the sender checks before it fills the record.
constinit MsgFieldDef s_req280[] = {MsgId(280),
                                    MsgField(MP_STRING, 20),
                                    MsgField(MP_ARRAY_FIXED, 48, s_reqByte),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_ARRAY_VAR_SMALL, 32, s_reqByte),
                                    MsgField(MP_ARRAY_FIXED, 24, s_reqPacked),
                                    MsgEnd()};
constinit MsgFieldDef s_req281[] = {MsgId(281), MsgEnd()};
constinit MsgFieldDef s_req282[] = {MsgId(282), MsgEnd()};
constinit MsgFieldDef s_req283[] = {MsgId(283), MsgField(MP_STRING, 128), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_req284[] = {MsgId(284), MsgEnd()};
constinit MsgFieldDef s_req285[] = {MsgId(285), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// The limits of 64 and 16 are the sizes of the text buffers in MissionCliSend286.
constinit MsgFieldDef s_req286[] = {MsgId(286),         MsgField(MP_STRING, 64), MsgField(MP_STRING, 16),
                                    MsgField(MP_BYTE), MsgField(MP_BYTE),       MsgEnd()};
constinit MsgFieldDef s_req287[] = {MsgId(287), MsgEnd()};
constinit MsgFieldDef s_req288[] = {MsgId(288), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req289[] = {MsgId(289), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req290[] = {MsgId(290), MsgEnd()};
constinit MsgFieldDef s_req291[] = {MsgId(291), MsgEnd()};
constinit MsgFieldDef s_req292[] = {MsgId(292), MsgEnd()};
constinit MsgFieldDef s_req293[] = {MsgId(293), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_req294[] = {MsgId(294), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_req295[] = {MsgId(295), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req296[] = {MsgId(296), MsgEnd()};
constinit MsgFieldDef s_req297[] = {MsgId(297), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req298[] = {MsgId(298), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req299[] = {MsgId(299), MsgEnd()};
constinit MsgFieldDef s_req300[] = {MsgId(300), MsgEnd()};
constinit MsgFieldDef s_req301[] = {MsgId(301), MsgEnd()};
constinit MsgFieldDef s_req302[] = {MsgId(302), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_req303[] = {MsgId(303), MsgEnd()};
constinit MsgFieldDef s_req304[] = {MsgId(304), MsgEnd()};
constinit MsgFieldDef s_req305[] = {MsgId(305), MsgEnd()};

// Ordered by id without gaps, so an entry's index is its id less 276: request 280 is entry 4. A
// list left out or moved would shift the ones behind it.
MsgFieldDef* const REQUESTS[] = {s_req276, s_req277, s_req278, s_req279, s_req280, s_req281, s_req282, s_req283,
                                 s_req284, s_req285, s_req286, s_req287, s_req288, s_req289, s_req290, s_req291,
                                 s_req292, s_req293, s_req294, s_req295, s_req296, s_req297, s_req298, s_req299,
                                 s_req300, s_req301, s_req302, s_req303, s_req304, s_req305};

bool SendEmpty(uint16_t id) { return MissionCliSend(MsMsgCliEmpty{id}); }

// The context must not be null. This tests the player's state, which is a separate condition from
// the game connection that MissionCliSendRecord looks up.
bool Connected(CContext* context) { return context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED; }

// Passes 0, 1 and 2. Callers run it before they touch the queue, so a refused 3 leaves the queue's
// bits as they were.
bool AnswerOk(uint16_t id, uint8_t answer) {
    return DATA_CHECK_OK(answer <= 2, "request %u refused: answer %u past 2", id, answer);
}

}  // namespace

bool MissionCliSendRecord(uint32_t bytes, const void* record) {
    // Looked up for every send and not kept, so no pointer to a closed connection is held here.
    // True means the record was handed to the connection, not that the server has it.
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!conn)
        return false;
    MsgConnSend(conn, bytes, record);
    return true;
}

// The table is static and stays owned by this module; count must point to a variable, as it is
// written unconditionally.
MsgFieldDef* const* MissionCliRequestDefs(unsigned* count) {
    *count = sizeof REQUESTS / sizeof *REQUESTS;
    return REQUESTS;
}

// These senders need only the connection; unlike the queue answers below, they do not look at the
// player's connected flag.
bool MissionCliSend278() { return SendEmpty(278); }
bool MissionCliSend279() { return SendEmpty(279); }
bool MissionCliSend290() { return SendEmpty(290); }
bool MissionCliSend291() { return SendEmpty(291); }
bool MissionCliSend301() { return SendEmpty(301); }
bool MissionCliSend303() { return SendEmpty(303); }
bool MissionCliSend304() { return SendEmpty(304); }
bool MissionCliSend305() { return SendEmpty(305); }
bool MissionCliSend302(uint16_t value) { return MissionCliSend(MsMsgCliWord{302, value}); }

bool MissionCliSendAcceptRedirect() { return SendEmpty(299); }

bool MissionCliAnswerRedirect(uint8_t value) {
    // The redirect records are cleared before the send, so they are gone even when there is no
    // connection and the answer is false.
    MissionCliClearRedirects(true);
    return MissionCliSend(MsMsgCliByte{295, value});
}

// Uses the same message as MissionCliAnswerRedirect but leaves the redirect records alone, and
// depends on a travel target instead.
bool MissionCliRequestTravel(uint8_t flag) {
    if (!MissionCliGetTravelTarget())
        return false;
    return MissionCliSend(MsMsgCliByte{295, flag});
}

bool MissionCliQueueSend297(uint8_t answer) {
    if (!AnswerOk(297, answer))
        return false;
    CContext* context = MissionClientContext();
    // The bit is cleared before the connected test, so an answer given while the player is not
    // connected still uses up the queued entry's bit and returns false. A false result therefore
    // does not mean that nothing changed.
    context->ClearQueuedMapBits(1);
    return Connected(context) && MissionCliSend(MsMsgCliByte{297, answer});
}

bool MissionCliQueueSend296() {
    CContext* context = MissionClientContext();
    // Clears the same bit as 297, in the same order, but has no answer value to check.
    context->ClearQueuedMapBits(1);
    return Connected(context) && SendEmpty(296);
}

bool MissionCliQueueAnswer298(uint8_t answer) {
    if (!AnswerOk(298, answer))
        return false;
    CContext* context = MissionClientContext();
    // Here the result of the clearing matters: without an active entry the function stops and
    // sends nothing. With one, the countdown bit is cleared even if the connected test below then
    // fails.
    if (!context->QueueClearActiveBits(CContext::QUEUE_VALUE_COUNTDOWN))
        return false;
    return Connected(context) && MissionCliSend(MsMsgCliByte{298, answer});
}

// The request has no fields, so the flag reaches the server only through the choice of id.
bool MissionCliSendMapLoaded(bool flag) { return SendEmpty(flag ? 284 : 282); }
