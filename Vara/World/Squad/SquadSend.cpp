// The squad requests and their gates.

#include "Vara/World/Squad/SquadSend.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Squad/SquadCli.h"

namespace {

// Sends the squad's requests and takes in the server's marker messages. A request passes its
// account gate, is packed into a small struct with its message id in front and goes to
// MissionCliSend; a closed gate answers false before anything is sent. The marker handlers run the
// other way: they ask MarkerContext for the thread's context, check the record and hand the values
// on. SquadMsgStartup ties both directions to the module by registering the two tables.
constexpr uint32_t ACCOUNT_FLAG_SQUADS = 32;
constexpr uint32_t ACCOUNT_FLAG_SQUAD_MARKS = 33;

#pragma pack(push, 1)
struct SquadMsgFlag {  // 322
    uint16_t msgId;
    uint16_t value;
};
struct SquadMsgSubgroupLock {  // 323
    uint16_t msgId;
    uint16_t subgroup;
    uint16_t locked;
};
// With packing, the members lie as s_req324 lists them, without padding: 2 + 16 + 1 = 19 bytes.
struct SquadMsgMemberFlag {  // 324
    uint16_t msgId;
    uint8_t member[16];
    uint8_t flag;
};
struct SquadMsgMemberValues {  // 325
    uint16_t msgId;
    uint8_t member[16];
    uint16_t a;
    uint16_t b;
};
// Unpacked, id would start at offset 4 instead of 2, out of step with s_req326. A change to a
// struct here needs the same change in its field list.
struct SquadMsgId {  // 326
    uint16_t msgId;
    uint32_t id;
};
struct SquadMsgPositionMark {  // 327
    uint16_t msgId;
    SquadVec4 position;
    uint16_t value;
};
struct SquadMsgAgentMark {  // 328
    uint16_t msgId;
    uint32_t agentId;
    uint16_t value;
};
#pragma pack(pop)

constexpr MsgFieldDef SP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef SW = MsgField(MP_WORD);

constinit MsgFieldDef s_req322[] = {MsgId(322), SW, MsgEnd()};
constinit MsgFieldDef s_req323[] = {MsgId(323), SW, SW, MsgEnd()};
constinit MsgFieldDef s_req324[] = {MsgId(324), MsgField(MP_BYTE16), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_req325[] = {MsgId(325), MsgField(MP_BYTE16), SW, SW, MsgEnd()};
constinit MsgFieldDef s_req326[] = {MsgId(326), SP, MsgEnd()};
constinit MsgFieldDef s_req327[] = {MsgId(327), MsgField(MP_DWORD4), SW, MsgEnd()};
constinit MsgFieldDef s_req328[] = {MsgId(328), SP, SW, MsgEnd()};
MsgFieldDef* const SQUAD_REQUESTS[] = {s_req322, s_req323, s_req324, s_req325, s_req326, s_req327, s_req328};

constinit MsgFieldDef s_defSrv963[] = {MsgId(963), SP, SW, MsgField(MP_DWORD4), MsgEnd()};
constinit MsgFieldDef s_defSrv964[] = {MsgId(964), SP, SW, SP, MsgEnd()};
// The two lists describe one element of the arrays in 965. The message has no count field: the
// length is fixed at MARKER_COUNT, and the record holds a pointer to the elements.
constinit MsgFieldDef s_defSrv965_agent[] = {SP, MsgEnd()};
constinit MsgFieldDef s_defSrv965_location[] = {MsgField(MP_DWORD4), MsgEnd()};
constinit MsgFieldDef s_defSrv965[] = {MsgId(965), SP, MsgField(MP_ARRAY_FIXED, SquadCommon::MARKER_COUNT, s_defSrv965_agent),
                                       MsgField(MP_ARRAY_FIXED, SquadCommon::MARKER_COUNT, s_defSrv965_location),
                                       MsgEnd()};

bool MayUseSquads() { return CharWorld().AccountConfigFlag(ACCOUNT_FLAG_SQUADS); }
// Takes both flags: with 33 set but 32 clear it still answers false.
bool MayMark() { return MayUseSquads() && CharWorld().AccountConfigFlag(ACCOUNT_FLAG_SQUAD_MARKS); }

// The markers reach a context only while the account may use squads and
// their marks; otherwise the message is taken and does nothing.
SquadClient::CContext* MarkerContext() { return MayMark() ? SquadClientContext() : nullptr; }

void SquadRecvLocationMarker(const void* record) {
    const auto* msg = static_cast<const SquadMsgSrv963*>(record);
    SquadClient::CContext* context = MarkerContext();
    // The context is tested first, so a slot is checked just when there is someone to receive it.
    // Slot 7 passes, slot 8 is dropped.
    if (!context || !WLD_MSG_CHECK(msg->slot < SquadCommon::MARKER_COUNT, msg->msgId, "markerSlot"))
        return;
    // Copied out of the packed record, so the context is given an aligned object.
    const SquadVec4 location = msg->location;
    context->SetLocationMarker(msg->value, msg->slot, location);
}

void SquadRecvAgentMarker(const void* record) {
    const auto* msg = static_cast<const SquadMsgSrv964*>(record);
    SquadClient::CContext* context = MarkerContext();
    if (!context || !WLD_MSG_CHECK(msg->slot < SquadCommon::MARKER_COUNT, msg->msgId, "markerSlot"))
        return;
    context->SetAgentMarker(msg->value, msg->slot, msg->agentId);
}

void SquadRecvAllMarkers(const void* record) {
    const auto* msg = static_cast<const SquadMsgSrv965*>(record);
    SquadClient::CContext* context = MarkerContext();
    if (!context || !WLD_MSG_CHECK(msg->agents && msg->locations, msg->msgId, "markers"))
        return;
    // Filled completely before the context sees it, so the eight slots change in one call. The
    // message's value travels beside the state and does not go into leading.
    SquadMarkerState state;
    for (uint32_t i = 0; i < SquadCommon::MARKER_COUNT; ++i) {
        state.agentIds[i] = msg->agents[i].agentId;
        // Copied as bytes, which asks nothing of the alignment of the received array.
        std::memcpy(&state.locations[i], &msg->locations[i], sizeof state.locations[i]);
    }
    context->SetAllMarkers(msg->value, state);
}

constexpr WldMsgEntry SQUAD_MESSAGES[] = {
    {963, s_defSrv963, sizeof(SquadMsgSrv963), &SquadRecvLocationMarker},
    {964, s_defSrv964, sizeof(SquadMsgSrv964), &SquadRecvAgentMarker},
    {965, s_defSrv965, sizeof(SquadMsgSrv965), &SquadRecvAllMarkers},
};

// Taking the array by reference fixes its size at 16, so sizeof out is the full length and not
// that of a pointer.
void CopyGuid(uint8_t (&out)[16], const Guid& guid) {
    static_assert(sizeof(Guid) == 16);
    std::memcpy(out, &guid, sizeof out);
}

}  // namespace

bool SquadSendFlag(uint32_t value) {
    // Compared before the cast: 65536 cut to 16 bits would be 0, but travels as 1.
    return MayUseSquads() && MissionCliSend(SquadMsgFlag{322, static_cast<uint16_t>(value != 0)});
}

bool SquadSendSubgroupLock(uint32_t subgroup, bool locked) {
    // The limit is that of the 16-bit field, so 15, which stands for all subgroups, passes. It is
    // tested before the account gate.
    ASSERTMSG(subgroup <= 0xFFFF, "value == TTo(0) || (value > TTo(0) && value <= TTo(~TTo(0)))");
    return MayUseSquads() &&
           MissionCliSend(SquadMsgSubgroupLock{323, static_cast<uint16_t>(subgroup), static_cast<uint16_t>(locked)});
}

bool SquadSendMemberFlag(const Guid& member, uint32_t flag) {
    if (!MayUseSquads())
        return false;
    // As in SquadSendFlag, the comparison comes before the cast: 256 cut to a byte would be 0.
    SquadMsgMemberFlag msg{324, {}, static_cast<uint8_t>(flag != 0)};
    CopyGuid(msg.member, member);
    return MissionCliSend(msg);
}

bool SquadSendMemberValues(const Guid& member, uint32_t a, int32_t b) {
    if (!MayUseSquads())
        return false;
    // b is signed, so it needs a lower bound too: -1 cast to 16 bits would be 65535.
    ASSERTMSG(a <= 0xFFFF && b >= 0 && b <= 0xFFFF, "member values within 0..0xFFFF");
    SquadMsgMemberValues msg{325, {}, static_cast<uint16_t>(a), static_cast<uint16_t>(b)};
    CopyGuid(msg.member, member);
    return MissionCliSend(msg);
}

bool SquadSendId(uint32_t id) { return MayMark() && MissionCliSend(SquadMsgId{326, id}); }

bool SquadSendPositionMark(const SquadVec4& position, uint32_t value) {
    return MayMark() && MissionCliSend(SquadMsgPositionMark{327, position, static_cast<uint16_t>(value)});
}

bool SquadSendAgentMark(uint32_t agentId, uint32_t value) {
    // Agent 0 is how an empty marker is written, so it is refused before the account is asked.
    return agentId && MayMark() && MissionCliSend(SquadMsgAgentMark{328, agentId, static_cast<uint16_t>(value)});
}

void SquadMsgStartup() {
    // The counts come from the tables themselves, here 3 messages and 7 requests, so a new entry
    // needs no change at this place.
    WldMsgRegister(SQUAD_MSG_MODULE, SQUAD_MESSAGES, sizeof SQUAD_MESSAGES / sizeof *SQUAD_MESSAGES, SQUAD_REQUESTS,
                   sizeof SQUAD_REQUESTS / sizeof *SQUAD_REQUESTS);
}
