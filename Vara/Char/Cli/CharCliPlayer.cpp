// A player: its characters, per-player state and notifications.

#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"

namespace CharClient {

namespace {

// Keeps the client's state for one player: its characters, flags, ids, location, target, waypoints
// and countdown. Setters store the new value before they notify, so a listener that reads the
// player back sees the new state. SetTarget, the waypoint methods and the record value requests
// also send a request. Character pointers are borrowed from the context and have to be dropped
// through ForgetCharacter, while the reward-track manager is owned here. Listeners must unregister
// before the player is destroyed.
constexpr uint32_t PLAYER_LOCATION_SET = 2;
constexpr uint32_t TEXT_PLAYER_NAME = 49787;
constexpr uint32_t TEXT_NAME_WITHHELD = 179817;

}  // namespace

CPlayer::CPlayer(uint32_t playerId, const char16_t* name, const Guid& portalUserId, uint32_t value)
    : m_playerId(playerId), m_portalUserId(portalUserId) {
    StrCopy(m_name, name, PLAYER_NAME_CHARS);
    // Only bit 0 of the value counts. The agent and map of the location come later, with
    // SetLocation.
    m_locationState = (value & 1) ? PLAYER_LOCATION_SET : PLAYER_LOCATION_NONE;
}

CPlayer::~CPlayer() {
    // The reward-track manager listens to the player: it goes first.
    if (m_rewardTrackMgr)
        MemDelete(m_rewardTrackMgr);
    DestroyPvpMgr();
    CharPlayerFeaturesDestroy(m_features);
    // Checked last, after the managers above have been torn down; a listener still registered
    // would be left pointing at a dead player.
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifyList.IsEmpty()");
}

// Created on first use; later calls return the same manager, which the destructor deletes.
CRewardTrackMgr* CPlayer::CreateRewardTrackMgr() {
    if (!m_rewardTrackMgr)
        m_rewardTrackMgr = MemNew<CRewardTrackMgr>(MemCategoryGetCharClient(), this);
    return m_rewardTrackMgr;
}

CCharacter* CPlayer::GetCharControlled() const {
    return m_charControlled && m_charControlled->IsFinalized() ? m_charControlled : nullptr;
}

// SetCharOwned accepts a character that is not finalized yet, so this can stay null for a while
// after the owner is set.
CCharacter* CPlayer::GetCharOwned() const {
    return m_charOwned && m_charOwned->IsFinalized() ? m_charOwned : nullptr;
}

uint32_t CPlayer::GetCountdownRemaining() const {
    if (!m_countdownMs)
        return 0;
    // Unsigned subtraction survives a wrap of the millisecond clock: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    const uint32_t elapsed = TimeGetMs() - m_countdownStart;
    return elapsed < m_countdownMs ? m_countdownMs - elapsed : 0;
}

TextCoded CPlayer::GetDisplayName() const {
    // Names are checked when they arrive; the world-versus-world team names
    // of nameless players come with that module.
    if (m_name[0] && TextValidateLiteral(m_name))
        return TextEncodeStrWithParams(TEXT_PLAYER_NAME,
                                       {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(m_name))});
    // The constructor copies the name as given, so an empty or invalid one ends up here.
    return TextEncodeStr(TEXT_NAME_WITHHELD);
}

void CPlayer::Advance(uint32_t elapsedMs) {
    m_accountMgr.Advance(elapsedMs);
    // A target can vanish or stop qualifying after it was chosen, so it is tested again on each
    // advance. It is dropped here without OnTargetChanged.
    if (m_targetAgentId && !IsValidTarget(m_targetAgentId))
        m_targetAgentId = 0;
}

bool CPlayer::SetCharOwned(uint32_t agentId) {
    // A new owned character is accepted only after ForgetCharacter has cleared the old one.
    DATA_CHECK(!m_charOwned, false, "player %u: owned character set twice", m_playerId);
    CCharacter* character = CharClientContext()->CharacterGet(agentId);
    DATA_CHECK(character, false, "player %u: owned character %u unknown", m_playerId, agentId);
    m_charOwned = character;
    Notify(&IPlayerNotify::OnCharOwnedSet);
    if (CCoreStats* stats = character->GetCoreStats())
        m_traitMgr.RegisterCoreStats(stats);
    m_questMgr.OnCharacterDataComplete();  // markers that waited for the character
    return true;
}

bool CPlayer::SetCharControlled(uint32_t agentId) {
    CContext* context = CharClientContext();
    CCharacter* character = context->CharacterGet(agentId);
    DATA_CHECK(character, false, "player %u: controlled character %u unknown", m_playerId, agentId);
    // The context keeps only finalized characters under control.
    DATA_CHECK(character->IsFinalized(), false, "player %u: controlled character %u not finalized", m_playerId,
               agentId);
    // Read before the assignment below. Later changes of character skip the local-player setup,
    // unless ForgetCharacter has emptied the pointer in between.
    const bool first = !m_charControlled;
    m_charControlled = character;
    context->SetControlledCharacter(character);
    if (first) {
        context->SetControlledPlayer(this);
        m_flags |= FLAG_LOCAL;
    }
    return true;
}

// The same character may be both controlled and owned, so both pointers are tested. No listener is
// told.
void CPlayer::ForgetCharacter(const CCharacter* character) {
    if (m_charControlled == character)
        m_charControlled = nullptr;
    if (m_charOwned == character)
        m_charOwned = nullptr;
}

void CPlayer::SetServerValues(uint32_t a, uint32_t b, uint32_t c) {
    m_serverValues[0] = a, m_serverValues[1] = b, m_serverValues[2] = c;
}

void CPlayer::SetStatus(uint32_t status, bool flag) {
    m_statusValue = status;
    m_flags = flag ? m_flags | FLAG_STATUS : m_flags & ~FLAG_STATUS;
    Notify(&IPlayerNotify::OnStatusChanged, status, flag);
}

void CPlayer::SetFlag0(bool flag) {
    m_flags = flag ? m_flags | FLAG_0 : m_flags & ~FLAG_0;
    NotifyBare(&IPlayerNotify::OnGroupStateChanged);
}

void CPlayer::SetFlag1(bool flag) {
    m_flags = flag ? m_flags | FLAG_1 : m_flags & ~FLAG_1;
    Notify(&IPlayerNotify::OnFlag1Changed, flag);
}

bool CPlayer::IsOwnedCharacterMarkerActive() const { return (m_flags & FLAG_2) && GetCharOwned(); }

// The marker needs both the flag and a finalized owned character, so listeners hear only of a
// change in the combination. Setting the flag while there is no such character raises nothing.
void CPlayer::SetFlag2(bool flag) {
    const bool before = IsOwnedCharacterMarkerActive();
    m_flags = flag ? m_flags | FLAG_2 : m_flags & ~FLAG_2;
    if (before != IsOwnedCharacterMarkerActive())
        Notify(&IPlayerNotify::OnMarkerStateChanged);
}

void CPlayer::SetFlag7(bool flag) {
    m_flags = flag ? m_flags | FLAG_7 : m_flags & ~FLAG_7;
    Notify(&IPlayerNotify::OnFlag7Changed, flag);
}

// Bit 0 goes to FLAG_5 and bit 1 to FLAG_3: a value of 2 sets FLAG_3 and clears FLAG_5.
void CPlayer::SetFlags35(uint8_t bits) {
    m_flags = (m_flags & ~(FLAG_5 | FLAG_3)) | ((bits & 1) ? FLAG_5 : 0) | ((bits & 2) ? FLAG_3 : 0);
}

void CPlayer::SetRecordValue(uint32_t value) {
    if (value == m_recordValue)
        return;
    // Listeners are handed the old value, since the new one can be read from the player.
    const uint32_t old = m_recordValue;
    m_recordValue = value;
    Notify(&IPlayerNotify::OnRecordValueChanged, old);
}

void CPlayer::SetSecondId(const Guid& id) {
    if (std::memcmp(&id, &m_secondId, sizeof id) == 0)
        return;
    const Guid old = m_secondId;
    m_secondId = id;
    Notify(&IPlayerNotify::OnSecondIdChanged, old);
}

void CPlayer::SetThirdId(const Guid& id) {
    if (std::memcmp(&id, &m_thirdId, sizeof id) == 0)
        return;
    const Guid old = m_thirdId;
    m_thirdId = id;
    Notify(&IPlayerNotify::OnThirdIdChanged, old);
}

// A duration of 0 ends the countdown, as GetCountdownRemaining then returns 0 at once.
void CPlayer::SetCountdown(uint32_t duration) {
    m_countdownMs = duration;
    m_countdownStart = TimeGetMs();
    Notify(&IPlayerNotify::OnCountdownChanged, duration);
}

void CPlayer::SetLocation(uint32_t agentId, uint32_t mapId, uint32_t state) {
    m_locationAgentId = agentId;
    m_locationMapId = mapId;
    m_locationState = state;
    Notify(&IPlayerNotify::OnLocationSet);
    CharClientContext()->Notify(&IContextNotify::OnPlayerLocationChanged, this);
}

// The map id is kept; only the state and the agent are reset.
void CPlayer::ClearLocation() {
    m_locationState = PLAYER_LOCATION_NONE;
    m_locationAgentId = 0;
    Notify(&IPlayerNotify::OnLocationCleared);
    CharClientContext()->Notify(&IContextNotify::OnPlayerLocationCleared, this);
}

// Agents outside the character category qualify as soon as they exist, and so do those with no
// character record. A known character is turned down only when its attitude value is 0 and it is
// neither player nor monster.
bool CPlayer::IsValidTarget(uint32_t agentId) const {
    CContext* context = CharClientContext();
    const CAgent* agent = AgentGet(agentId);
    if (!agent)
        return false;
    if (agent->GetCategory() != AGENT_CATEGORY_CHAR)
        return true;
    const CCharacter* character = context->CharacterFind(agent);
    return !character || context->GetAttitudeToward(agent) != 0 || character->IsPlayer() || character->IsMonster();
}

void CPlayer::SetTargetAgent(uint32_t playerId, uint32_t agentId) {
    const uint32_t before = m_targetAgentId;
    // An agent that does not qualify clears the target instead of keeping the previous one.
    m_targetAgentId = IsValidTarget(agentId) ? agentId : 0;
    if (before == m_targetAgentId)
        return;
    Notify(&IPlayerNotify::OnTargetChanged, playerId, agentId);
    if (const CAgent* target = AgentGet(m_targetAgentId)) {
        MapPoint point;
        float at[3];
        CharAgentGetPosition(target, at);
        point.x = at[0];
        point.y = at[1];
        CharClientContext()->Notify(&IContextNotify::OnMapPoints, static_cast<const MapPoint*>(&point), 1u,
                                    uint32_t{0}, true);
    }
}

bool CPlayer::SetName(const char16_t* name) {
    // The strict bound leaves room for the terminator. A rejected name leaves the old one in
    // place.
    DATA_CHECK(name && StrLen(name) < PLAYER_NAME_CHARS && TextValidateLiteral(name), false,
               "player %u: bad name", m_playerId);
    StrCopy(m_name, name, PLAYER_NAME_CHARS);
    return true;
}

// Applies the choice locally and then sends it, without waiting for an answer. An id of 0 is
// ignored, so this cannot clear the target.
void CPlayer::SetTarget(uint32_t agentId) {
    if (!agentId || agentId == m_targetAgentId || !IsValidTarget(agentId))
        return;
    SetTargetAgent(m_playerId, agentId);
    CharRequestSetTarget(agentId);
}

void CPlayer::ClearWaypoint(uint32_t type) {
    ASSERTMSG(type < PLAYER_WAYPOINT_TYPES, "type < PLAYER_WAYPOINT_TYPES");
    m_waypoints[type] = false;
    RemoveWaypointMarker(type);
    CharRequestClearWaypoint(type);
}

void CPlayer::SetWaypoint(float x, float y, uint32_t type) {
    ASSERTMSG(type < PLAYER_WAYPOINT_TYPES, "type < PLAYER_WAYPOINT_TYPES");
    // The old marker of this type goes first, so that moving a waypoint does not leave two.
    RemoveWaypointMarker(type);
    CharRequestSetWaypoint(x, y, type);
    AddWaypointMarker(x, y, type);
    m_waypoints[type] = true;
}

// Changes nothing locally; m_recordValue moves only through SetRecordValue. A nonzero value must
// be in the account's second set, while 0 skips that test.
void CPlayer::RequestRecordValue(uint32_t value) {
    if (value == m_recordValue)
        return;
    if (value && !m_accountMgr.IsIdInSecondSet(value))
        return;
    CharRequestRecordValue(value);
}

void CPlayer::ClearRecordValueRequest() {
    if (m_recordValue)
        CharRequestRecordValue(0);
}

// A listener must be non-null and may be registered only once at a time.
void CPlayer::AddNotify(IPlayerNotify* notify) {
    ASSERTMSG(notify && !m_notifyList.IsRegistered(notify), "added");
    m_notifyList.Add(notify);
}

void CPlayer::RemoveNotify(IPlayerNotify* notify) { ASSERTMSG(m_notifyList.Remove(notify), "removed"); }

}  // namespace CharClient
