// The quality-assurance messages: the requests, the bug report's pieces and
// the server's answers.

#include "Vara/World/Qa/QaCliMsg.h"

#include <cstddef>
#include <cstring>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Qa/QaCliBugSubmitter.h"
#include "Vara/World/Qa/QaCliContext.h"

namespace {

#pragma pack(push, 1)
// Translates between the packed records of the quality-assurance messages and the structures the
// QA context works with. Outgoing requests and bug report pieces are built as packed records and
// handed to MissionCliSend, whose result goes back to the caller. Incoming 935 and 936 records
// reach their receive function through the table registered at startup, are repacked into an
// answer structure and go to the QA context with the request id that pairs them with the asker.
// The record structs and the field definitions describe the same layout, so a member and its field
// must change together.
struct QaMsgRequest {  // 315, 316
    uint16_t msgId;
    uint32_t requestId;
    uint32_t agentId;
};
struct QaMsgBugText {  // 317
    uint16_t msgId;
    uint8_t kind;
    const char16_t* text;
    uint8_t final;
};
// Packing leaves no padding, so texts starts at offset 2 + 4 + 4 = 10, which is not aligned for a
// pointer.
struct QaMsgExamine {  // 935
    uint16_t msgId;
    uint32_t requestId;
    uint32_t agentId;
    const char16_t* texts[5];
};
// Each variable list is a count byte followed by a pointer. The attributes carry no count because
// their number is fixed at QA_ATTRIBUTES.
struct QaMsgDetail {  // 936
    uint16_t msgId;
    uint32_t requestId;
    uint32_t agentId;
    uint32_t level;
    const char16_t* handlerName;
    uint32_t position[3];
    uint32_t currentHealth;
    uint32_t maximumHealth;
    const char16_t* teamName;
    const uint32_t* attributes;
    uint8_t skillCount;
    const uint32_t* skills;
    uint8_t statusCount;
    const uint8_t* statuses;
    uint8_t buffCount;
    const uint32_t* buffs;
};
#pragma pack(pop)

constexpr MsgFieldDef QP = MsgField(MP_DWORD_PACKED);
// The + 1 makes room for the terminator, which QA_ANSWER_TEXT_CHARS leaves out: 129 characters
// need a field of 130.
constexpr MsgFieldDef QS = MsgField(MP_STRING, QA_ANSWER_TEXT_CHARS + 1);

constinit MsgFieldDef s_packed[] = {QP, MsgEnd()};
constinit MsgFieldDef s_byte[] = {MsgField(MP_BYTE), MsgEnd()};

constinit MsgFieldDef s_req315[] = {MsgId(315), QP, QP, MsgEnd()};
constinit MsgFieldDef s_req316[] = {MsgId(316), QP, QP, MsgEnd()};
constinit MsgFieldDef s_req317[] = {MsgId(317), MsgField(MP_BYTE),
                                    MsgField(MP_STRING, QaClient::LARGE_STRING_PARTITION_SIZE), MsgField(MP_BYTE),
                                    MsgEnd()};
MsgFieldDef* const QA_REQUESTS[] = {s_req315, s_req316, s_req317};

constinit MsgFieldDef s_def935[] = {MsgId(935), QP, QP, QS, QS, QS, QS, QS, MsgEnd()};
// Skills and their statuses are two arrays with a count each, so the definition cannot force the
// counts to match; Recv936 compares them.
constinit MsgFieldDef s_def936[] = {MsgId(936),
                                    QP,
                                    QP,
                                    QP,
                                    QS,
                                    MsgField(MP_DWORD3),
                                    MsgField(MP_DWORD),
                                    MsgField(MP_DWORD),
                                    QS,
                                    MsgField(MP_ARRAY_FIXED, QA_ATTRIBUTES, s_packed),
                                    MsgField(MP_ARRAY_VAR_SMALL, QA_SKILLS_MAX, s_packed),
                                    MsgField(MP_ARRAY_VAR_SMALL, QA_SKILLS_MAX, s_byte),
                                    MsgField(MP_ARRAY_VAR_SMALL, QA_BUFFS_MAX, s_packed),
                                    MsgEnd()};

void Recv935(const void* record) {
    const auto* msg = static_cast<const QaMsgExamine*>(record);
    // The packed record's fields are copied out, never read in place.
    const char16_t* texts[5];
    std::memcpy(texts, reinterpret_cast<const uint8_t*>(msg) + offsetof(QaMsgExamine, texts), sizeof texts);
    // The texts are assigned by position, so the order of QaExamine's members must stay that of
    // the message. Only the pointers are handed on, not copies of the characters.
    QaClient::QaExamine answer{msg->agentId, texts[0], texts[1], texts[2], texts[3], texts[4]};
    QaClientContext()->OnExamineAnswer(msg->requestId, answer);
}

void Recv936(const void* record) {
    const auto* msg = static_cast<const QaMsgDetail*>(record);
    // The answer has a single skillCount for both lists. With 5 skills and 4 statuses a reader
    // would run past the statuses, so a message with unequal counts is dropped whole.
    if (!WLD_MSG_CHECK(msg->skillCount == msg->statusCount, msg->msgId,
                       "dynamic.skillDataIdsCount == dynamic.skillStatusesCount"))
        return;
    QaClient::QaDetail answer{};
    answer.agentId = msg->agentId;
    answer.level = msg->level;
    answer.handlerName = msg->handlerName;
    uint32_t position[3];
    std::memcpy(position, reinterpret_cast<const uint8_t*>(msg) + offsetof(QaMsgDetail, position), sizeof position);
    for (unsigned i = 0; i < 3; ++i)
        answer.position[i] = WldMsgFloat(position[i]);
    answer.currentHealth = WldMsgFloat(msg->currentHealth);
    answer.maximumHealth = WldMsgFloat(msg->maximumHealth);
    answer.teamName = msg->teamName;
    // The attributes are an array inside the answer, so all 10 x 4 = 40 bytes are copied; the
    // skill, status and buff lists below are passed on as pointers.
    std::memcpy(answer.attributes, msg->attributes, sizeof answer.attributes);
    answer.skillCount = msg->skillCount;
    answer.skills = msg->skills;
    answer.skillStatuses = msg->statuses;
    answer.buffCount = msg->buffCount;
    answer.buffs = msg->buffs;
    QaClientContext()->OnDetailAnswer(msg->requestId, answer);
}

// The record size and the receiver in a row must belong to the same struct, because the receiver
// casts the untyped record to it.
constexpr WldMsgEntry QA_MESSAGES[] = {
    {935, s_def935, sizeof(QaMsgExamine), &Recv935},
    {936, s_def936, sizeof(QaMsgDetail), &Recv936},
};

}  // namespace

bool QaSendExamineRequest(uint32_t requestId, uint32_t agentId) { return MissionCliSend(QaMsgRequest{315, requestId, agentId}); }
bool QaSendDetailRequest(uint32_t requestId, uint32_t agentId) { return MissionCliSend(QaMsgRequest{316, requestId, agentId}); }
// The record holds a pointer to the piece, so the text must stay valid at least until the send
// returns.
bool QaSendBugText(uint8_t kind, const char16_t* piece, bool final) {
    return MissionCliSend(QaMsgBugText{317, kind, piece, static_cast<uint8_t>(final)});
}

void QaCliMsgStartup() {
    WldMsgRegister(QA_MSG_MODULE, QA_MESSAGES, sizeof QA_MESSAGES / sizeof *QA_MESSAGES, QA_REQUESTS,
                   sizeof QA_REQUESTS / sizeof *QA_REQUESTS);
}
