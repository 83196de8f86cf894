// The WvW messages of module 56: each checks the team, map and objective it
// names and hands the fields to the calling thread's WvW context.

#include "Core/Basics/Assert.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace {

#pragma pack(push, 1)
// Receives sixteen messages and drives the WvW context with them. Each message is described by a
// packed record, a field definition, a handler and a row in WVW_MESSAGES that ties the three
// together; 1008 has no fields and so no record struct. A record starts with the message id, and
// the members after it follow the field order of the definition, so the two must change together.
// WvwCliMsgStartup registers the rows along with the definitions of three outgoing messages. A
// handler that finds no context drops its message.
struct WvwMsgTwoValues {  // 1006
    uint16_t msgId;
    uint8_t outsideHub, onHub;
};
// Serves two messages of the same shape. Only the handler tells them apart: 1007 ends in
// SetCountdownD, 1012 in SetCountdownA.
struct WvwMsgValue {  // 1007, 1012
    uint16_t msgId;
    uint32_t value;
};
struct WvwMsgObjectiveEvent {  // 1009
    uint16_t msgId;
    uint32_t objectiveId;
    uint8_t map;
};
// The two words of xy hold float bit patterns, not integers; WvwRecvObjectivePosition converts
// them with WldMsgFloat before passing them on.
struct WvwMsgObjectivePosition {  // 1010
    uint16_t msgId;
    uint32_t objectiveId;
    uint8_t map;
    uint32_t xy[2];
};
// The objective id is 16 bits wide here but 32 bits in 1009 and 1010, and it comes after team and
// map. Copying the member order of the other objective records would misread the message.
struct WvwMsgOwner {  // 1011
    uint16_t msgId;
    uint8_t team, map;
    uint16_t objectiveId;
    uint32_t ageSeconds;
};
struct WvwMsgTeamValues {  // 1013
    uint16_t msgId;
    uint8_t values[3];
};
// Shared by 1014 and 1017, so a change to this layout needs both definitions and both handlers,
// WvwRecvTeamValue and WvwRecvScore, to follow.
struct WvwMsgTeamValue {  // 1014, 1017
    uint16_t msgId;
    uint8_t team;
    uint32_t value;
};
// A fixed array field appears in the record as a pointer to its elements, not as the elements
// themselves. There is no count member, because the definition sets the length to WVW_MAPS.
struct WvwMsgMapValues {  // 1015
    uint16_t msgId;
    const uint32_t* values;
};
struct WvwMsgTwoWords {  // 1016
    uint16_t msgId;
    uint32_t first, second;
};
struct WvwMsgScores {  // 1018
    uint16_t msgId;
    uint32_t scores[3];
};
struct WvwMsgIndex {  // 1019
    uint16_t msgId;
    uint8_t index;
};
// A variable array field takes two members, a one-byte count and then a pointer to the elements.
// The packing puts each pointer directly behind its count, at an unaligned offset.
struct WvwMsgChoice {  // 1020
    uint16_t msgId;
    uint16_t id, secondValue;
    uint8_t optionCount;
    const uint16_t* options;
    uint8_t valueCount;
    const uint8_t* values;
};
struct WvwMsgTeams {  // 1021
    uint16_t msgId;
    uint32_t matchKey;
    uint32_t worlds[3];
};
#pragma pack(pop)

// With constinit the definitions have their values before any dynamic initialisation runs, yet
// they stay writable, which the non-const pointers in WVW_SENDS require.
constinit MsgFieldDef s_def1006[] = {MsgId(1006), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def1007[] = {MsgId(1007), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def1008[] = {MsgId(1008), MsgEnd()};
constinit MsgFieldDef s_def1009[] = {MsgId(1009), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def1010[] = {MsgId(1010), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgField(MP_DWORD2),
                                     MsgEnd()};
constinit MsgFieldDef s_def1011[] = {MsgId(1011), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_WORD),
                                     MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def1012[] = {MsgId(1012), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def1013[] = {MsgId(1013), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def1014[] = {MsgId(1014), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgEnd()};
// WVW_MAPS fixes how many values the receiver gets; SetMapValues is handed the bare pointer and no
// length.
constinit MsgFieldDef s_def1015[] = {MsgId(1015), MsgField(MP_ARRAY_FIXED, WVW_MAPS, g_msgElemDword), MsgEnd()};
constinit MsgFieldDef s_def1016[] = {MsgId(1016), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def1017[] = {MsgId(1017), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def1018[] = {MsgId(1018), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_def1019[] = {MsgId(1019), MsgField(MP_BYTE), MsgEnd()};
// Both arrays are limited to WVW_CHOICE_ENTRIES_MAX, but each has a count of its own, so the two
// lengths may differ.
constinit MsgFieldDef s_def1020[] = {MsgId(1020),
                                     MsgField(MP_WORD),
                                     MsgField(MP_WORD),
                                     MsgField(MP_ARRAY_VAR_SMALL, WvwClient::WVW_CHOICE_ENTRIES_MAX, g_msgElemWord),
                                     MsgField(MP_ARRAY_VAR_SMALL, WvwClient::WVW_CHOICE_ENTRIES_MAX, g_msgElemByte),
                                     MsgEnd()};
constinit MsgFieldDef s_def1021[] = {MsgId(1021), MsgField(MP_DWORD), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_cli365[] = {MsgId(WVW_MSG_CLI_VALUE), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_cli366[] = {MsgId(WVW_MSG_CLI_DECLINE), MsgEnd()};
constinit MsgFieldDef s_cli367[] = {MsgId(WVW_MSG_CLI_ANSWER), MsgField(MP_WORD), MsgEnd()};

// Id 0 gives null, just as an unknown id does, so both fail the objectiveDef checks below.
const void* WvwObjectiveDef(uint32_t id) { return WvwConstFindObjectiveDef(id); }

void WvwRecvTwoValues(const void* record) {
    const auto* msg = static_cast<const WvwMsgTwoValues*>(record);
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetTwoValues(msg->outsideHub, msg->onHub);
}

void WvwRecvCountdownD(const void* record) {
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetCountdownD(static_cast<const WvwMsgValue*>(record)->value);
}

// Takes back what WvwRecvChoice offered. The message has no fields, so the record is ignored.
void WvwRecvClearChoice(const void*) {
    if (WvwClient::CContext* context = WvwClientContext())
        context->ClearChoice();
}

void WvwRecvObjectiveEvent(const void* record) {
    const auto* msg = static_cast<const WvwMsgObjectiveEvent*>(record);
    WvwClient::CContext* context = WvwClientContext();
    const void* def = WvwObjectiveDef(msg->objectiveId);
    // The context is tested first, so without one the message is dropped before any of its fields
    // are checked.
    if (context && WLD_MSG_CHECK(def, msg->msgId, "objectiveDef") &&
        WLD_MSG_CHECK(msg->map < WVW_MAPS, msg->msgId, "wvwMap < WVW_MAPS"))
        context->ObjectiveEvent(def, msg->map);
}

void WvwRecvObjectivePosition(const void* record) {
    const auto* msg = static_cast<const WvwMsgObjectivePosition*>(record);
    WvwClient::CContext* context = WvwClientContext();
    // The definition is looked up only to prove that the id exists; the context gets the id
    // itself, unlike in WvwRecvObjectiveEvent, which passes the definition.
    if (context && WLD_MSG_CHECK(WvwObjectiveDef(msg->objectiveId), msg->msgId, "objectiveDef") &&
        WLD_MSG_CHECK(msg->map < WVW_MAPS, msg->msgId, "wvwMap < WVW_MAPS"))
        context->SetObjectivePosition(msg->objectiveId, msg->map, WldMsgFloat(msg->xy[0]), WldMsgFloat(msg->xy[1]));
}

void WvwRecvOwner(const void* record) {
    const auto* msg = static_cast<const WvwMsgOwner*>(record);
    WvwClient::CContext* context = WvwClientContext();
    // The team is unsigned and only its upper bound is tested, so team 0 passes as well as the
    // numbered teams.
    if (!context || !WLD_MSG_CHECK(msg->team < WVW_TEAM_IDS, msg->msgId, "wvwTeam < WVW_TEAM_IDS") ||
        !WLD_MSG_CHECK(msg->map < WVW_MAPS, msg->msgId, "wvwMap < WVW_MAPS"))
        return;
    // The objective is not looked up here as in 1009 and 1010. SetOwner reports whether it could
    // apply the change, and a false result fails the check below.
    const bool applied = context->SetOwner(msg->team, msg->map, msg->objectiveId, msg->ageSeconds);
    WLD_MSG_CHECK(applied, msg->msgId, "objective && objectiveTypeInfo");
}

void WvwRecvCountdownA(const void* record) {
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetCountdownA(static_cast<const WvwMsgValue*>(record)->value);
}

void WvwRecvTeamValues(const void* record) {
    const auto* msg = static_cast<const WvwMsgTeamValues*>(record);
    // The bytes are widened into a local array because the context takes 32-bit values. The array
    // is gone once the handler returns.
    const uint32_t values[3] = {msg->values[0], msg->values[1], msg->values[2]};
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetTeamValues(values);
}

void WvwRecvTeamValue(const void* record) {
    const auto* msg = static_cast<const WvwMsgTeamValue*>(record);
    WvwClient::CContext* context = WvwClientContext();
    if (context && WLD_MSG_CHECK(msg->team < WVW_TEAM_IDS, msg->msgId, "wvwTeam < WVW_TEAM_IDS"))
        context->SetTeamValue(msg->team, msg->value);
}

void WvwRecvMapValues(const void* record) {
    const auto* msg = static_cast<const WvwMsgMapValues*>(record);
    WvwClient::CContext* context = WvwClientContext();
    // The values arrive through a pointer, so it is tested before the context reads from it.
    if (context && WLD_MSG_CHECK(msg->values, msg->msgId, "values"))
        context->SetMapValues(msg->values);
}

void WvwRecvCountdownB(const void* record) {
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetCountdownB(static_cast<const WvwMsgTwoWords*>(record)->first);
}

void WvwRecvScore(const void* record) {
    const auto* msg = static_cast<const WvwMsgTeamValue*>(record);
    WvwClient::CContext* context = WvwClientContext();
    if (context && WLD_MSG_CHECK(msg->team < WVW_TEAM_IDS, msg->msgId, "wvwTeam < WVW_TEAM_IDS"))
        context->SetScore(msg->team, msg->value);
}

void WvwRecvScores(const void* record) {
    const auto* msg = static_cast<const WvwMsgScores*>(record);
    if (WvwClient::CContext* context = WvwClientContext())
        context->SetScores(msg->scores[0], msg->scores[1], msg->scores[2]);
}

void WvwRecvChatLine(const void* record) {
    if (WvwClient::CContext* context = WvwClientContext())
        context->ShowChatLine(static_cast<const WvwMsgIndex*>(record)->index);
}

void WvwRecvChoice(const void* record) {
    const auto* msg = static_cast<const WvwMsgChoice*>(record);
    WvwClient::CContext* context = WvwClientContext();
    // A null array is accepted only when its count is 0. With optionCount 2 and options null the
    // whole choice is refused, even if the values are fine.
    if (context && WLD_MSG_CHECK((msg->options || !msg->optionCount) && (msg->values || !msg->valueCount), msg->msgId,
                                 "choice"))
        context->OfferChoice(msg->id, msg->secondValue, msg->optionCount, msg->options, msg->valueCount, msg->values);
}

void WvwRecvTeams(const void* record) {
    const auto* msg = static_cast<const WvwMsgTeams*>(record);
    if (WvwClient::CContext* context = WvwClientContext())
        context->AssignTeams(msg->matchKey, msg->worlds[0], msg->worlds[1], msg->worlds[2]);
}

// The handlers cast an untyped record, so the compiler cannot notice a row that pairs an id with
// the wrong definition, size or handler. The size is that of the packed struct, for example 2 + 1
// + 4 = 7 bytes for WvwMsgTeamValue, and 0 for 1008, which has no struct.
constexpr WldMsgEntry WVW_MESSAGES[] = {
    {1006, s_def1006, sizeof(WvwMsgTwoValues), &WvwRecvTwoValues},
    {1007, s_def1007, sizeof(WvwMsgValue), &WvwRecvCountdownD},
    {1008, s_def1008, 0, &WvwRecvClearChoice},
    {1009, s_def1009, sizeof(WvwMsgObjectiveEvent), &WvwRecvObjectiveEvent},
    {1010, s_def1010, sizeof(WvwMsgObjectivePosition), &WvwRecvObjectivePosition},
    {1011, s_def1011, sizeof(WvwMsgOwner), &WvwRecvOwner},
    {1012, s_def1012, sizeof(WvwMsgValue), &WvwRecvCountdownA},
    {1013, s_def1013, sizeof(WvwMsgTeamValues), &WvwRecvTeamValues},
    {1014, s_def1014, sizeof(WvwMsgTeamValue), &WvwRecvTeamValue},
    {1015, s_def1015, sizeof(WvwMsgMapValues), &WvwRecvMapValues},
    {1016, s_def1016, sizeof(WvwMsgTwoWords), &WvwRecvCountdownB},
    {1017, s_def1017, sizeof(WvwMsgTeamValue), &WvwRecvScore},
    {1018, s_def1018, sizeof(WvwMsgScores), &WvwRecvScores},
    {1019, s_def1019, sizeof(WvwMsgIndex), &WvwRecvChatLine},
    {1020, s_def1020, sizeof(WvwMsgChoice), &WvwRecvChoice},
    {1021, s_def1021, sizeof(WvwMsgTeams), &WvwRecvTeams},
};
// Outgoing messages need only a definition, as there is no handler to call for them.
MsgFieldDef* const WVW_SENDS[] = {s_cli365, s_cli366, s_cli367};

}  // namespace

// Both counts are taken from the arrays, so a new row or definition is registered without touching
// this call. The arrays have static storage and remain valid after it returns.
void WvwCliMsgStartup() {
    WldMsgRegister(WVW_MSG_MODULE, WVW_MESSAGES, sizeof WVW_MESSAGES / sizeof *WVW_MESSAGES, WVW_SENDS,
                   sizeof WVW_SENDS / sizeof *WVW_SENDS);
}
