// The server-marker messages: each checks its fields and hands the change
// to the calling thread's marker context.

#include "Vara/World/Marker/MkrCliMsg.h"

#include <cmath>
#include <cstring>

#include "Vara/World/Marker/MkrCliContext.h"

namespace {

using MarkerClient::CMarker;
using MarkerClient::MarkerPoint;
using MarkerClient::MarkerDesc;

// Carries each marker message from its packed record to the marker context. An s_def table names
// the fields, a packed struct in the header gives the record its layout, and a Recv function casts
// the record to that struct and acts on it; MARKER_MESSAGES ties the three together and
// MkrCliMsgStartup registers them. The two messages that add a marker fill a MarkerDesc through
// ReadDesc, while the others look up a marker already held. The definition finder has to be set
// before the add messages arrive, because without it each of them is dropped.
MkrCliDefFinder s_findDef = nullptr;

constinit MsgFieldDef s_def770[] = {MsgId(770),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_STRING, MKR_MSG_TEXT_CHARS),
                                    MsgField(MP_DWORD4),
                                    MsgField(MP_DWORD),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
// The entries follow the members of MkrMsgSrv771 in order, so a field added here needs its member
// at the same place there. The record takes 2 + 12 + 2 + 8 + 8 + 16 + 1 + 12 = 61 bytes, the size
// that the header asserts.
constinit MsgFieldDef s_def771[] = {MsgId(771),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_STRING, MKR_MSG_TEXT_CHARS),
                                    MsgField(MP_DWORD4),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
// The agent id comes first here and the marker id second; message 776 has them the other way
// round.
constinit MsgFieldDef s_def772[] = {MsgId(772), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Shares its record, MkrMsgSrvValue, with 774, so the two tables must keep the same fields.
constinit MsgFieldDef s_def773[] = {MsgId(773), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def774[] = {MsgId(774), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def775[] = {MsgId(775), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, MKR_MSG_TEXT_CHARS),
                                    MsgEnd()};
constinit MsgFieldDef s_def776[] = {MsgId(776),       MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD4), MsgField(MP_BYTE), MsgEnd()};

MarkerClient::CContext* Markers() { return MarkerClientContext(); }

// A finite point, or false. The words sit unaligned in the packed record.
bool ReadPoint(const void* position, MarkerPoint* point) {
    uint32_t words[4];
    // Copied rather than read through a cast pointer: in message 776 the position starts at byte
    // 14, which is no multiple of four.
    std::memcpy(words, position, sizeof words);
    *point = {WldMsgFloat(words[0]), WldMsgFloat(words[1]), WldMsgFloat(words[2]), words[3]};
    // Far past any map, and far enough from the float limit that the glide
    // never overflows.
    constexpr float LIMIT = 1e9f;
    // A NaN fails its comparison and an infinity exceeds the limit, so one test per axis covers
    // both. The section word is not checked, and the point is written even when the answer is
    // false.
    return std::fabs(point->x) <= LIMIT && std::fabs(point->y) <= LIMIT && std::fabs(point->z) <= LIMIT;
}

// Serves 770 and 771, which name their shared members alike. The agent, value, coordinate type and
// further content ids are left to the caller, who must drop the description when the answer is
// false.
template <class M>
bool ReadDesc(const M* msg, MarkerDesc* desc) {
    desc->def = s_findDef ? s_findDef(msg->defId) : nullptr;
    desc->markerType = msg->markerType;
    desc->flags = msg->flags;
    desc->contentId = msg->contentId;
    desc->floor = msg->floor;
    desc->text = msg->text;
    // The checks stop at the first failure, and the position is read only in the last of them, so
    // a description refused for its definition or type has no position filled in.
    return WLD_MSG_CHECK(desc->def, msg->msgId, "markerDef") &&
           WLD_MSG_CHECK(msg->markerType < MarkerClient::MARKER_TYPES, msg->msgId, "markerType") &&
           WLD_MSG_CHECK(ReadPoint(msg->position, &desc->position), msg->msgId, "position");
}

void RecvAgentMarker(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrv770*>(record);
    MarkerDesc desc;
    // Agent 0 is refused because messages 772 and 776 use it to mean a position marker; a marker
    // stored under it could not be reached by them.
    if (!ReadDesc(msg, &desc) || !WLD_MSG_CHECK(msg->agentId, msg->msgId, "agent"))
        return;
    desc.agentId = msg->agentId;
    desc.value = WldMsgFloat(msg->value);
    Markers()->AddServerAgentMarker(msg->markerId, desc, msg->color);
}

void RecvPositionMarker(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrv771*>(record);
    MarkerDesc desc;
    if (!ReadDesc(msg, &desc) ||
        !WLD_MSG_CHECK(msg->coordType < MarkerClient::MARKER_COORD_TYPES, msg->msgId, "coordType"))
        return;
    desc.coordType = msg->coordType;
    desc.value = WldMsgFloat(msg->value);
    desc.secondaryContentId = msg->secondaryContentId;
    desc.extraContentId = msg->extraContentId;
    Markers()->AddServerPositionMarker(msg->markerId, desc, msg->color);
}

void RecvRemove(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrv772*>(record);
    // The agent id chooses the kind of marker: nonzero looks under that agent, 0 among the
    // position markers. A marker that is not held is reported and nothing more happens.
    const bool held = msg->agentId ? Markers()->RemoveServerAgentMarker(msg->agentId, msg->markerId)
                                   : Markers()->RemoveServerPositionMarker(msg->markerId);
    (void)WLD_MSG_CHECK(held, msg->msgId, msg->agentId ? "agentMarkerData" : "markerData");
}

void RecvFloor(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrvValue*>(record);
    // The message carries no agent id, so the marker is sought by its own id alone. An unknown id
    // is passed over without a report, unlike in 772 and 776; colour and text do the same.
    if (CMarker* marker = Markers()->FindServerMarker(msg->markerId))
        Markers()->SetServerMarkerFloor(marker, msg->value);
}

void RecvColor(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrvValue*>(record);
    if (CMarker* marker = Markers()->FindServerMarker(msg->markerId))
        marker->SetColor(msg->value);
}

void RecvText(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrv775*>(record);
    if (CMarker* marker = Markers()->FindServerMarker(msg->markerId))
        marker->SetText(msg->text);
}

void RecvMove(const void* record) {
    const auto* msg = static_cast<const MkrMsgSrv776*>(record);
    MarkerPoint point;
    // The point is judged before the lookup, so a bad position leaves the marker where it was.
    if (!WLD_MSG_CHECK(ReadPoint(msg->position, &point), msg->msgId, "position"))
        return;
    CMarker* marker = msg->agentId ? Markers()->FindServerAgentMarker(msg->agentId, msg->markerId)
                                   : Markers()->FindServerPositionMarker(msg->markerId);
    if (!WLD_MSG_CHECK(marker, msg->msgId, msg->agentId ? "agentMarkerData" : "markerData"))
        return;
    // An agent's marker passes true whatever its jump byte says; a position marker does so only
    // when the byte is nonzero.
    marker->MoveTo(point, msg->extraContentId, msg->agentId || msg->jump);
}

// The size in each row must be that of the struct its handler casts to, since the handler receives
// only an untyped pointer.
constexpr WldMsgEntry MARKER_MESSAGES[] = {
    {770, s_def770, sizeof(MkrMsgSrv770), &RecvAgentMarker},
    {771, s_def771, sizeof(MkrMsgSrv771), &RecvPositionMarker},
    {772, s_def772, sizeof(MkrMsgSrv772), &RecvRemove},
    {773, s_def773, sizeof(MkrMsgSrvValue), &RecvFloor},
    {774, s_def774, sizeof(MkrMsgSrvValue), &RecvColor},
    {775, s_def775, sizeof(MkrMsgSrv775), &RecvText},
    {776, s_def776, sizeof(MkrMsgSrv776), &RecvMove},
};

}  // namespace

// Setting null makes ReadDesc refuse every later 770 and 771; markers already made are not touched
// here.
void MkrCliSetDefFinder(MkrCliDefFinder finder) { s_findDef = finder; }
const MarkerClient::MarkerDef* MkrCliFindDef(uint32_t defId) { return s_findDef ? s_findDef(defId) : nullptr; }

// The count comes from the table itself, so a new row is registered without a change here.
void MkrCliMsgStartup() { WldMsgRegister(MKR_MSG_MODULE, MARKER_MESSAGES, sizeof MARKER_MESSAGES / sizeof *MARKER_MESSAGES); }
