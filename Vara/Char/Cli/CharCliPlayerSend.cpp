// A player's waypoint markers and the requests it sends toward other users,
// parcels and channels.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Map marker kinds of waypoint types 0 to 3, and the display flag they show
// with.
constexpr uint32_t WAYPOINT_MARKER_KIND_FIRST = 8;
constexpr uint32_t WAYPOINT_MARKER_DISPLAY = 64;
// The account configuration flag that puts everyone in the local group.
constexpr uint32_t ACCOUNT_FLAG_GROUP_ALL = 60;
// The combat state that shows or hides the owned character's marker.
constexpr uint32_t MARKER_COMBAT_STATE = 28;
// What the portal answers when it knows no group of a user.
constexpr uint32_t GROUP_VALUE_NONE = 7;

// Null until CharCliSetUserGroupValueQuery installs a query. GetCharacterGroupValue tests it
// before the call.
CharUserGroupValueQuery s_groupValueQuery = nullptr;

}  // namespace

// The type indexes m_waypointMarkers without a check, so it must be below PLAYER_WAYPOINT_TYPES.
// The new handle overwrites the stored one: remove an older marker of the type first, or its
// handle is lost. Type 2 gets map marker kind 8 + 2 = 10.
void CPlayer::AddWaypointMarker(float x, float y, uint32_t type) {
    if (IAgentMarkers* markers = CharCliGetAgentMarkers())
        m_waypointMarkers[type] = markers->AddMapMarker(WAYPOINT_MARKER_KIND_FIRST + type, x, y, 0.0f,
                                                        WAYPOINT_MARKER_DISPLAY);
}

void CPlayer::RemoveWaypointMarker(uint32_t type) {
    const uint32_t handle = m_waypointMarkers[type];
    // The slot is emptied before the marker interface is asked for, so the handle is gone even
    // when there is no interface, and a second call does nothing.
    m_waypointMarkers[type] = 0;
    if (!handle)
        return;
    if (IAgentMarkers* markers = CharCliGetAgentMarkers())
        markers->RemoveMapMarker(handle);
}

void CPlayer::ClearWaypointMarkers() {
    // A type without a marker has handle 0 and returns early from RemoveWaypointMarker, so the
    // loop needs no test of its own.
    for (uint32_t type = 1; type < PLAYER_WAYPOINT_TYPES; ++type)
        RemoveWaypointMarker(type);
}

bool CPlayer::SendRequest115() {
    // An inactive marker returns false before any message is built.
    if (!IsOwnedCharacterMarkerActive())
        return false;
    return CharRequestSend(CharMsgCli115{115});
}

// Has no precondition of its own, unlike SendRequest115: the values go into the message as passed.
bool CPlayer::SendRequest116(uint32_t a, const CharMsgPos& position, float b) {
    return CharRequestSend(CharMsgCli116{116, a, position, b});
}

bool CPlayer::SendToUser(uint8_t kind, const Guid& targetUserId) {
    if (std::memcmp(&targetUserId, &m_portalUserId, sizeof targetUserId) == 0)
        return CharRequestRefuse(39, "targetUserId != m_portalUserId");
    CharMsgCli39 message = {39, kind, {}};
    // The message holds the id as plain bytes, so it is copied over the zeroed field.
    std::memcpy(message.targetUserId.bytes, &targetUserId, sizeof message.targetUserId.bytes);
    return CharRequestSend(message);
}

bool CPlayer::SendToParcel(uint8_t kind, uint32_t targetParcelId) {
    if (!targetParcelId)
        return CharRequestRefuse(40, "targetParcelId");
    return CharRequestSend(CharMsgCli40{40, kind, targetParcelId});
}

bool CPlayer::SendToChannel(uint8_t kind, const char16_t* channelName, const char16_t* b, const char16_t* c,
                            const char16_t* d, uint32_t value) {
    // The null test must come first, because the second test reads the first character.
    if (!channelName || !channelName[0])
        return CharRequestRefuse(41, "channelName[0]");
    // Only the channel name is required. The other three texts may be null and are then sent as
    // empty texts.
    return CharRequestSend(CharMsgCli41{41, kind, channelName, b ? b : u"", c ? c : u"", d ? d : u"", value});
}

bool CPlayer::IsInGroupWithLocal() const {
    const ICharWorldQuery& world = CharWorld();
    // A PvP map goes on to the tests below even though its mode is not the default one.
    if (world.IsCurrentMapNonDefaultMode() && !world.IsCurrentMapPvp())
        return false;
    const CContext* context = CharClientContext();
    // FLAG_0 counts only for the controlled player. Another player with the flag set still gives
    // false unless the toggle or the account flag is on.
    return context->IsToggleOrAccountFlag() || (context->GetControlledPlayer() == this && (m_flags & FLAG_0));
}

void CPlayer::OnCharacterMarkerState(uint32_t state) {
    if (state == MARKER_COMBAT_STATE && (m_flags & FLAG_2))
        Notify(&IPlayerNotify::OnMarkerStateChanged);
}

// Holds one query at a time: a later call replaces it, and null makes each lookup answer
// GROUP_VALUE_NONE.
void CharCliSetUserGroupValueQuery(CharUserGroupValueQuery query) { s_groupValueQuery = query; }

bool CContext::IsToggleOrAccountFlag() const {
    return IsToggleFlag() || CharWorld().AccountConfigFlag(ACCOUNT_FLAG_GROUP_ALL);
}

uint32_t CContext::GetCharacterGroupValue(const CCharacter* character) const {
    const CPlayer* player = character ? character->GetPlayer() : nullptr;
    // Left unset on purpose of the call below: it is read only after the query returned true, so a
    // query must fill it whenever it returns true.
    uint32_t value;
    if (player && s_groupValueQuery && s_groupValueQuery(*player->GetPortalUserId(), &value))
        return value;
    return GROUP_VALUE_NONE;
}

}  // namespace CharClient
