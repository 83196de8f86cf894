// The character object: flags, names and values from the server, control,
// finalization and the agent's events.

#include "Vara/Char/Cli/CharCliCharacter.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharCommon.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWvwAbility.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Null until CharCliSetAgentMarkers installs a service. The code here tests it before each use, so
// characters work without one and simply go without markers and preloaded models.
IAgentMarkers* s_agentMarkers = nullptr;

// Tested against the flags argument of OnEvent, not against the event's bytes. Events without this
// bit are dropped before their code is read.
constexpr uint8_t AGENT_EVENT_FLAG_CHARACTER = 0x10;
// Compared with byte 0 of an agent event. A new code also needs an entry in AgentEventSize,
// because a size of 0 makes OnEvent return before it reaches its switch.
constexpr uint8_t AGENT_EVENT_STATE_40 = 35;
constexpr uint8_t AGENT_EVENT_DEAD = 37;
constexpr uint8_t AGENT_EVENT_DOWNED = 38;
constexpr uint8_t AGENT_EVENT_STATE_100 = 47;
constexpr uint8_t AGENT_EVENT_ALIVE = 58;
constexpr uint8_t AGENT_EVENT_SCALE = 59;
constexpr uint8_t AGENT_EVENT_STATE_200 = 62;
constexpr uint8_t AGENT_EVENT_BREAK_BAR = 32;
constexpr uint8_t AGENT_EVENT_BREAK_BAR_END = 33;
constexpr uint8_t AGENT_EVENT_BREAK_BAR_VALUE = 34;
constexpr uint8_t AGENT_EVENT_COMBAT = 36;
constexpr uint8_t AGENT_EVENT_FLAG_4000000 = 42;
constexpr uint8_t AGENT_EVENT_FLAG_8000000 = 43;
constexpr uint8_t AGENT_EVENT_STATE_61 = 61;
constexpr uint8_t AGENT_EVENT_EFFECT = 39;
constexpr uint8_t AGENT_EVENT_PLACED_EFFECT = 40;
// Events read as records: at least this many bytes.
constexpr uint32_t AGENT_EVENT_AT_LEAST = 0x80000000;

// The size an event of a code must have (or, with AGENT_EVENT_AT_LEAST, at
// least have); 0 for codes the character ignores.
uint32_t AgentEventSize(uint8_t code) {
    // This table is what lets the cases of OnEvent read the event's bytes without checking again.
    // If a case starts to read further into the event, the size here must grow with it.
    switch (code) {
        case AGENT_EVENT_STATE_40:
        case AGENT_EVENT_STATE_100:
        case AGENT_EVENT_ALIVE:
        case AGENT_EVENT_STATE_200:
        case AGENT_EVENT_FLAG_4000000:
        case AGENT_EVENT_FLAG_8000000:
            // The code byte and one value byte, the event[1] that the handlers read.
            return 2;
        case AGENT_EVENT_SCALE:
            // The code byte and the four bytes of the float that OnEvent copies from event + 1.
            return 5;
        case AGENT_EVENT_BREAK_BAR_VALUE:
            return 6;
        case AGENT_EVENT_DEAD:
        case AGENT_EVENT_DOWNED:
            return 12;
        case AGENT_EVENT_COMBAT:
        case AGENT_EVENT_STATE_61:
            return 22;
        case AGENT_EVENT_BREAK_BAR:
            // The top bit marks a minimum and the other bits hold the size: 0x8000000A accepts 10
            // bytes or more, while a plain 12 accepts 12 and nothing else.
            return AGENT_EVENT_AT_LEAST | 10;
        case AGENT_EVENT_BREAK_BAR_END:
        case 44:
        case 48:
        case 49:
        case 50:
        case 55:
        case 69:
        case 82:
            return AGENT_EVENT_AT_LEAST | 1;
        // Events naming an agent (byte 1) and a content reference (byte 5).
        case 31:
        case 41:
        case 45:
        case 46:
        case 51:
        case 52:
            return AGENT_EVENT_AT_LEAST | 9;
        case 85:
        case 104:
            return 5;
        case 57:
            return 6;
        // The effect context's events and the order manager's.
        case AGENT_EVENT_EFFECT:
            return 5;
        case AGENT_EVENT_PLACED_EFFECT:
            return AGENT_EVENT_AT_LEAST | 5;
        case 53:
        case 54:
        case 56:
            return AGENT_EVENT_AT_LEAST | 1;
        default:
            return 0;
    }
}

}  // namespace

void CharCliSetAgentMarkers(IAgentMarkers* markers) { s_agentMarkers = markers; }
IAgentMarkers* CharCliGetAgentMarkers() { return s_agentMarkers; }

// The initializers follow the order in which the members are declared: m_movementState comes
// before m_locale, which is computed from it. The body runs after all members exist, so
// &m_combatant is a complete object when the combat context receives it.
CCharacter::CCharacter(CAgent* agent)
    : m_agent(agent),
      m_agentId(agent->GetAgentId()),
      m_characterKey(agent->GetOwnerValue()),
      m_movementState(CharAgentGetMovementState(agent)),
      m_locale(CharCommon::LocaleFromAgentState(m_movementState, CHAR_LOCALE_LAND)) {
    if (CombatClient::ICombatContext* combat = CombatClient::CombatGetContext())
        m_combatHandle = combat->RegisterCombatant(&m_combatant);
    // A monster starts with a default profession. SetProfession takes ownership of the new object,
    // so nothing here frees it.
    if (m_characterKey >> CHAR_KEY_KIND_SHIFT == CHAR_KEY_KIND_MONSTER)
        SetProfession(MemNew<CProfession>(MemCategoryGetCharClient(), PROF_KIND_DEFAULT, nullptr, 0u));
}

// Tears down in a fixed order: the preloaded model, the managers and the timers go first, so no
// timer fires into a half-destroyed character. Then the components go, and after them the
// listeners are told. A character that was never finalized leaves without these notifications.
CCharacter::~CCharacter() {
    if (IAgentMarkers* markers = CharCliGetAgentMarkers(); markers && (m_flags & FLAG_MODEL_PRELOADED))
        markers->ReleaseModel(m_agentId);
    UnregisterFromManagers();
    m_markerTimer.Stop();
    m_preloadTimer.Stop();
    m_inventoryTimer.Stop();
    m_meterTimer.Stop();
    m_hasBreakBar = false;
    DestroyComponents();
    if (IsFinalized()) {
        // Sent after DestroyComponents, so a listener must not count on the character's components
        // here. It is also the listener's last chance to remove itself before the list is checked
        // below.
        Notify(&ICharacterNotify::OnCharacterDestroyed);
        NotifyCombatant(&CombatClient::ICombatantNotify::OnCombatantDestroyed, GetCombatant());
        ASSERTMSG(m_combatantNotifyList.IsEmpty(), "m_combatantNotifyList.IsEmpty()");
    }
    if (CombatClient::ICombatContext* combat = CombatClient::CombatGetContext(); combat && m_combatHandle)
        combat->ReleaseCombatant(std::exchange(m_combatHandle, nullptr));
    // Listeners leave on the going-away notification; the list reports any
    // that stayed.
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

// The override set by SetControlled wins over the key. Otherwise the top four bits of the key are
// the kind and the low 28 the id: key 0x30000005 has kind 3, a player, and gives id 5. A monster's
// key gives 0, which GetPlayer turns into null.
uint32_t CCharacter::GetPlayerId() const {
    if (m_playerIdOverride)
        return m_playerIdOverride;
    return m_characterKey >> 28 == CHAR_KIND_PLAYER ? m_characterKey & 0x0FFFFFFF : 0;
}

CPlayer* CCharacter::GetPlayer() const {
    const uint32_t playerId = GetPlayerId();
    return playerId ? CharClientContext()->PlayerFind(playerId) : nullptr;
}

// Each lookup runs only if the one before it succeeded, so a missing player, content context or
// ability record ends in false. The player pointer is safe to use in the last line because ability
// can't be set without it.
bool CCharacter::HasAbility(uint32_t abilityId) const {
    CPlayer* player = GetPlayer();
    const Content::CContext* content = player ? ContentContext() : nullptr;
    const void* ability = content ? content->FindByDataId(CONTENT_TYPE_WVW_ABILITY, abilityId) : nullptr;
    return ability && player->GetWvwAbilityMgr().GetRank(ability) > 0;
}

// An empty first unit means that a text is not set, so the result falls through from one source to
// the next. It is never null: without a name or a player it is an empty string.
const char16_t* CCharacter::GetName() const {
    if (m_nameOverride[0])
        return m_nameOverride;
    if (m_monsterName[0])
        return m_monsterName;
    const CPlayer* player = GetPlayer();
    return player ? player->GetName() : u"";
}

// Looks the master up by agent id on each call instead of keeping a pointer, so a master that has
// gone away gives null. One that is not finalized yet does too.
CCharacter* CCharacter::GetMaster() const {
    return m_masterAgentId ? CharClientContext()->CharacterFindFinalized(m_masterAgentId) : nullptr;
}

// All checks come before the first change, so a refused call leaves the character as it was. A
// player must already be known to the context, because GetPlayer is looked up here.
bool CCharacter::FinalizeCreate() {
    DATA_CHECK(!IsFinalized(), false, "character %u: finalized twice", m_agentId);
    DATA_CHECK(IsPlayer() || IsMonster(), false, "character %u: neither player nor monster (key %08x)", m_agentId,
               m_characterKey);
    DATA_CHECK(!IsPlayer() || GetPlayer(), false, "character %u: player %u unknown", m_agentId, GetPlayerId());
    // Set before the calls below: the context and its listeners then see a finalized character,
    // and UpdateLifeMarker does nothing for an unfinished one that has no marker.
    m_flags |= FLAG_CREATE_FINALIZED;
    RegisterChatter();
    // Core stats can be created before finalization; their inventory registration is caught up
    // here if it has not happened yet.
    if (m_coreStats && !m_coreStats->IsInventoryRegistered())
        m_coreStats->RegisterInventory();
    CharClientContext()->OnCharacterFinalized(this);
    // A character can arrive already dead or downed. Changes made before finalization left no
    // marker, so the marker is worked out now.
    UpdateLifeMarker();
    return true;
}

// The caller must pass a real change; repeating the current state trips the assertion. The
// override is replaced on release as well, so a nonzero playerId given there would keep
// GetPlayerId and IsPlayer answering for that player.
void CCharacter::SetControlled(bool controlled, uint32_t playerId) {
    ASSERTMSG(controlled != IsControlled(), controlled ? "!IsControlled()" : "IsControlled()");
    SetFlag(FLAG_CONTROLLED, controlled);
    m_orders.GetOrders().SetControlled(controlled);
    m_playerIdOverride = playerId;
    // Forgetting the last sample makes the next SamplePosition notify even if the character has
    // not moved, so listeners get a starting position.
    m_positionSampled = false;
    Notify(&ICharacterNotify::OnControlledChanged, controlled);
}

void CCharacter::Advance(uint32_t elapsedMs) {
    if (m_health)
        m_health->Advance();
    // Through the override, more than one character can resolve to the same player. The comparison
    // lets just the character that the player owns pass the time on, so the player does not
    // advance twice in a frame.
    if (CPlayer* player = GetPlayer(); player && player->GetCharOwned() == this)
        player->Advance(elapsedMs);
    if (IsControlled())
        SamplePosition();
}

// Only the controlled character is followed where it walks (the content
// guide measures from it): its agent is asked once an advance.
void CCharacter::SamplePosition() {
    // An agent outside the world, or without a character body, has no position to read. The last
    // sample is kept in that case.
    const CAgentChar* body = m_agent && m_agent->IsInWorld() ? m_agent->AsChar() : nullptr;
    if (!body)
        return;
    float position[3];
    body->GetPosition(position);
    // The comparison is exact: the smallest change in one coordinate counts as a move, and
    // standing still stays silent.
    if (m_positionSampled && position[0] == m_sampledPosition[0] && position[1] == m_sampledPosition[1] &&
        position[2] == m_sampledPosition[2])
        return;
    std::memcpy(m_sampledPosition, position, sizeof position);
    m_positionSampled = true;
    Notify(&ICharacterNotify::OnCharacterMoved);
}

void CCharacter::SetValueB(uint64_t value) {
    if (value == m_valueB)
        return;
    m_valueB = value;
    Notify(&ICharacterNotify::OnValueBChanged, value);
}

// Listeners are told even when the attitude is the same as before. The value must be below
// AFFINITY_ATTITUDES, so 0 to 3 pass and 4 is refused without a change.
bool CCharacter::SetAttitude(uint32_t attitude) {
    DATA_CHECK(attitude < AFFINITY_ATTITUDES, false, "character %u: attitude %u", m_agentId, attitude);
    m_attitude = attitude;
    Notify(&ICharacterNotify::OnAttitudeChanged, attitude);
    NotifyCombatant(&CombatClient::ICombatantNotify::OnCombatantAttitudeChanged, attitude);
    UpdateLifeMarker();
    return true;
}

// Listeners hear of setting but not of clearing. The life marker is worked out again in both
// cases, as this flag is one of the two that allow a marker.
void CCharacter::SetState2(bool on) {
    SetFlag(FLAG_STATE_2, on);
    if (on)
        Notify(&ICharacterNotify::OnState2Set);
    UpdateLifeMarker();
}

void CCharacter::SetState10000000(bool on) {
    SetFlag(FLAG_STATE_10000000, on);
    Notify(&ICharacterNotify::OnState10000000Changed, on);
    UpdateLifeMarker();
}

void CCharacter::SetState20(bool on) {
    SetFlag(FLAG_STATE_20, on);
    Notify(&ICharacterNotify::OnState20Changed, on);
    if (CPlayer* player = GetPlayer())
        CharClientContext()->Notify(&IContextNotify::OnPlayerCharacterFlagChanged, player, on);
}

// The flag comes from bit 3 of bits, while listeners receive notified untouched. The two arguments
// are independent, so the caller must keep them consistent.
void CCharacter::SetState40(uint32_t bits, uint32_t notified) {
    SetFlag(FLAG_STATE_40, (bits & 0x8) != 0);
    Notify(&ICharacterNotify::OnState40Changed, notified);
}

// Unlike most of the state setters, this one tells the context's listeners, not the character's,
// and only when the flag really changed.
void CCharacter::SetState1000000(bool on) {
    const bool before = (m_flags & FLAG_STATE_1000000) != 0;
    SetFlag(FLAG_STATE_1000000, on);
    if (before != on)
        CharClientContext()->Notify(&IContextNotify::OnCharacterFlagAChanged, this, on);
}

void CCharacter::SetState2b(bool on) { m_flags2 = on ? m_flags2 | FLAG2_STATE_2B : m_flags2 & ~FLAG2_STATE_2B; }

void CCharacter::MarkState80000() {
    m_flags |= FLAG_STATE_80000;
    Notify(&ICharacterNotify::OnState80000Set);
}

bool CCharacter::SetMonsterFlag(uint32_t flag, bool on) {
    // A zero flag or one outside MONSTER_FLAGS is a mistake of the calling code, hence an
    // assertion. A character that is not a monster can result from server data, so that is logged
    // and refused instead.
    ASSERT(flag && (flag & ~MONSTER_FLAGS) == 0);
    DATA_CHECK(IsMonster(), false, "character %u: monster flag %x for a non-monster", m_agentId, flag);
    SetFlag(flag, on);
    return true;
}

// Checks everything before writing, so a refused text leaves out unchanged. Null or empty text
// clears out and counts as success. The limit includes the terminator: with a limit of 32, 31
// units fit and 32 are refused. The flag coded selects the validator, coded or literal text, and
// what names the field in the log.
bool CCharacter::CheckedText(const char16_t* text, bool coded, unsigned limit, char16_t* out, const char* what) {
    if (!text || !text[0]) {
        out[0] = 0;
        return true;
    }
    const unsigned length = StrLen(text);
    DATA_CHECK(length < limit, false, "character %u: %s of %u units", m_agentId, what, length);
    DATA_CHECK(coded ? TextValidateCoded(text) : TextValidateLiteral(text), false, "character %u: bad %s", m_agentId,
               what);
    // The extra unit copies the terminator, which the length check above left room for.
    std::memcpy(out, text, (length + 1) * sizeof(char16_t));
    return true;
}

bool CCharacter::SetMonsterName(const char16_t* name) {
    DATA_CHECK(IsMonster(), false, "character %u: monster name for a non-monster", m_agentId);
    if (!CheckedText(name, false, CHAR_TEXT_CHARS, m_monsterName, "monster name"))
        return false;
    Notify(&ICharacterNotify::OnNameChanged);
    return true;
}

// Passing null or an empty text removes the override, and GetName falls back to the monster name.
bool CCharacter::SetNameOverride(const char16_t* name) {
    DATA_CHECK(IsMonster(), false, "character %u: name override for a non-monster", m_agentId);
    if (!CheckedText(name, false, CHAR_NAME_CHARS, m_nameOverride, "name override"))
        return false;
    Notify(&ICharacterNotify::OnNameChanged);
    return true;
}

// The name is stored in the player object, not here, and the player applies its own checks in
// SetName. The character's listeners are told only once the player has accepted it.
bool CCharacter::SetPlayerName(const char16_t* name) {
    DATA_CHECK(IsPlayer(), false, "character %u: player name for a non-player", m_agentId);
    DATA_CHECK(name, false, "character %u: no player name", m_agentId);
    CPlayer* player = GetPlayer();
    DATA_CHECK(player, false, "character %u: player %u unknown", m_agentId, GetPlayerId());
    if (!player->SetName(name))
        return false;
    Notify(&ICharacterNotify::OnPlayerNameChanged);
    return true;
}

bool CCharacter::SetTitleText(const char16_t* text) {
    return CheckedText(text, true, CHAR_TEXT_CHARS, m_titleText, "title text");
}

// The text is checked first, so a refused text leaves the four values of the previous one in
// place.
bool CCharacter::SetInfoText(const char16_t* text, uint32_t a, uint32_t b, uint8_t c, uint8_t d) {
    if (!CheckedText(text, true, CHAR_TEXT_CHARS, m_infoText, "info text"))
        return false;
    m_infoValues[0] = a, m_infoValues[1] = b, m_infoValues[2] = c, m_infoValues[3] = d;
    Notify(&ICharacterNotify::OnInfoTextChanged);
    return true;
}

// Accepted once, and only before finalization. Later, OnTimer passes on to the preload whether
// such data exists.
bool CCharacter::SetCompositeData(const uint32_t (&values)[6]) {
    DATA_CHECK(!IsFinalized(), false, "character %u: composite data after finalization", m_agentId);
    DATA_CHECK(!m_hasComposite, false, "character %u: second composite data", m_agentId);
    std::memcpy(m_composite, values, sizeof m_composite);
    m_hasComposite = true;
    return true;
}

// Passes the previous factor to listeners, who can read the new one from the character. SetScale
// below passes the new scale instead.
void CCharacter::SetScaleFactor(float scale) {
    const float previous = m_scaleFactor;
    m_scaleFactor = scale;
    Notify(&ICharacterNotify::OnScaleFactorChanged, previous);
}

void CCharacter::SetScale(float scale) {
    m_scale = scale;
    Notify(&ICharacterNotify::OnScaleChanged, scale);
}

void CCharacter::SetMasterGuid(const Guid& record) {
    m_masterRecord = record;
    Notify(&ICharacterNotify::OnMasterGuidChanged, record);
}

// Stores the values without telling anyone; SetMasterGuid is the setter that notifies.
void CCharacter::SetMaster(uint32_t masterAgentId, const Guid& record, uint8_t value, uint8_t value2) {
    m_masterAgentId = masterAgentId;
    m_masterRecord = record;
    m_masterValue = value;
    m_value62 = value2;
}

// The first notification depends on a new record id, the second is sent on every call. Listeners
// of the first still read the old world value, because it is stored afterwards. The context's
// listeners hear of finalized characters only.
void CCharacter::SetValueDAndWorld(uint32_t recordId, uint32_t worldValue) {
    if (recordId != m_valueDId) {
        m_valueDId = recordId;
        Notify(&ICharacterNotify::OnCharacterEvent128);
    }
    m_worldValue = worldValue;
    Notify(&ICharacterNotify::OnCharacterEvent129);
    if (IsFinalized())
        CharClientContext()->Notify(&IContextNotify::OnCharacterWorldValueChanged, this);
}

// Wanting a model starts a delay of PRELOAD_DELAY_MS, and the load itself happens in OnTimer.
// Withdrawing the wish stops the delay and releases a model that was already loaded. Repeated
// calls are fine, and the context is told only when the wish changes.
bool CCharacter::SetPreloadWanted(bool wanted) {
    DATA_CHECK(IsFinalized(), false, "character %u: preload before finalization", m_agentId);
    if (wanted) {
        // Players' models are always loaded; others wait to be wanted a while.
        if (!IsPlayer() && !m_preloadTimer.IsQueued())
            m_preloadTimer.Start(PRELOAD_DELAY_MS);
    } else {
        m_preloadTimer.Stop();
        // The release pairs with the PreloadModel in OnTimer, so it depends on the loaded flag.
        // Clearing the flag afterwards keeps the destructor from releasing the model a second
        // time.
        if (IAgentMarkers* markers = CharCliGetAgentMarkers(); markers && (m_flags & FLAG_MODEL_PRELOADED))
            markers->ReleaseModel(m_agentId);
        m_flags &= ~FLAG_MODEL_PRELOADED;
    }
    const bool before = (m_flags & FLAG_PRELOAD_WANTED) != 0;
    SetFlag(FLAG_PRELOAD_WANTED, wanted);
    if (before != wanted)
        CharClientContext()->Notify(&IContextNotify::OnCharacterPreloadWantedChanged, this, wanted);
    return true;
}

// A marker that is already shown is not added again, but the timer is started on each call.
// OnTimer with key 0 removes the marker.
void CCharacter::ShowTemporaryMarker() {
    if (IAgentMarkers* markers = CharCliGetAgentMarkers();
        markers && !markers->HasMarker(m_agentId, CHAR_MARKER_TEMPORARY))
        markers->AddMarker(m_agentId, CHAR_MARKER_TEMPORARY, false);
    m_markerTimer.Start(TEMPORARY_MARKER_MS);
}

// Works out the marker from the current state and changes nothing. Past the first check the
// character is dead or downed. With FLAG_STATE_2 set, a downed player gives 2 under relation 7 and
// 4 under relation 1, and a dead one gives none and 6. A monster gives 1 under relation 1 and none
// under relation 7.
uint32_t CCharacter::GetLifeMarkerKind() const {
    if (!IsFinalized() || IsAlive())
        return CHAR_MARKER_NONE;
    // The current map's marker rule belongs to the map context, which is not
    // built: it reads as off.
    const bool mapRule = false;
    const bool state2 = (m_flags & (FLAG_STATE_2 | FLAG_STATE_10000000)) != 0;
    if (!state2 && !mapRule)
        return CHAR_MARKER_NONE;
    if (mapRule && !IsPlayer())
        return CHAR_MARKER_NONE;
    const uint32_t relation = CharClientContext()->GetCharacterRelation(const_cast<CCharacter*>(this));
    if (relation != 0 && relation != 7 && relation != 8 && relation != 9) {
        if (!IsPlayer())
            return 1;
        return (IsDead() ? 6 : 4) + (mapRule ? 1 : 0);
    }
    if (!IsPlayer())
        return CHAR_MARKER_NONE;
    return IsDowned() ? (mapRule ? 3 : 2) : CHAR_MARKER_NONE;
}

// Swaps the old marker for the new one, asking the service first so that nothing is added or
// removed twice. The kind is remembered even without a service, so an equal kind returns early
// next time.
void CCharacter::ChangeLifeMarker() {
    const uint32_t kind = GetLifeMarkerKind();
    if (kind == m_markerState)
        return;
    if (IAgentMarkers* markers = CharCliGetAgentMarkers()) {
        if (m_markerState != CHAR_MARKER_NONE && markers->HasMarker(m_agentId, m_markerState))
            markers->RemoveMarker(m_agentId, m_markerState);
        if (kind != CHAR_MARKER_NONE && !markers->HasMarker(m_agentId, kind))
            markers->AddMarker(m_agentId, kind, (m_flags & FLAG_MONSTER_20000) != 0);
    }
    m_markerState = kind;
}

// Receives the expiry of all four timers, told apart by the key they were built with. Keys 0, 1
// and 3 return early, and the rest of the method belongs to key 2, so a new key needs its own
// branch above that point.
void CCharacter::OnTimer(unsigned key) {
    IAgentMarkers* markers = CharCliGetAgentMarkers();
    if (key == 0) {
        if (markers && markers->HasMarker(m_agentId, CHAR_MARKER_TEMPORARY))
            markers->RemoveMarker(m_agentId, CHAR_MARKER_TEMPORARY);
        return;
    }
    if (key == 1) {
        OnInventoryTimerExpired();
        return;
    }
    if (key == 3) {
        OnMeterTimer();
        return;
    }
    // Key 2 runs for non-players only (SetPreloadWanted).
    ASSERTMSG(!IsPlayer(), "!IsPlayer()");
    // SetPreloadWanted may start the delay again after the model was loaded. Stopping here keeps a
    // single load for the single release.
    if (m_flags & FLAG_MODEL_PRELOADED)
        return;
    m_flags |= FLAG_MODEL_PRELOADED;
    if (markers)
        markers->PreloadModel(m_agentId, m_hasComposite);
}

// The state is stored before listeners are told, so they can read it through GetAiState.
void CCharacter::UpdateAi(const AiState& state) {
    m_aiState = state;
    Notify(&ICharacterNotify::OnAiUpdate);
}

// Registering a listener twice would be refused with false, so a caller can tell whether it was
// this call that added it.
bool CCharacter::AddNotify(ICharacterNotify* notify) {
    ASSERTMSG(notify, "notify");
    if (m_notifier.IsRegistered(notify))
        return false;
    m_notifier.Add(notify);
    return true;
}

bool CCharacter::RemoveNotify(ICharacterNotify* notify) {
    ASSERTMSG(notify, "notify");
    return m_notifier.Remove(notify);
}

// The context deletes this character, so nothing may touch its members after the call.
void CCharacter::OnDetached() { CharClientContext()->CharacterRemove(this); }

// Filters in steps: the character flag, a non-empty event, a known code, then the size. Only then
// are bytes beyond the first read. Unknown codes are ignored silently, while a wrong size is
// logged and the event dropped.
void CCharacter::OnEvent(uint32_t flags, const AgentBehavior& behavior) {
    const uint32_t bytes = behavior.size;
    if (!(flags & AGENT_EVENT_FLAG_CHARACTER) || !bytes)
        return;
    const uint8_t* event = behavior.Data();
    const uint8_t code = event[0];
    const uint32_t size = AgentEventSize(code);
    if (!size)
        return;
    // With the top bit set, the remaining bits are a minimum and longer events pass. Otherwise the
    // size must match exactly, so a scale event of 6 bytes is refused just like one of 4.
    if (size & AGENT_EVENT_AT_LEAST)
        DATA_CHECK_VOID(bytes >= (size & ~AGENT_EVENT_AT_LEAST), "character %u: agent event %u of %u bytes", m_agentId,
                        code, bytes);
    else
        DATA_CHECK_VOID(bytes == size, "character %u: agent event %u of %u bytes, not %u", m_agentId, code, bytes,
                        size);
    // Kept before the switch changes the life state, because the listeners of death, downing and
    // revival are given the state the character came from.
    const uint32_t previous = m_lifeState;
    switch (code) {
        case AGENT_EVENT_STATE_40: {
            const uint8_t b = event[1];
            SetFlag(FLAG_STATE_40, (b & 1) != 0);
            // Rearranges the event's bits for listeners: bit 0 moves to bit 3, bit 1 to bit 0, and
            // bit 2 stays. A byte of 3 gives 9, and 7 gives 13. Bit 3 of the result thus matches
            // the flag, as it does for the bits of SetState40.
            Notify(&ICharacterNotify::OnState40Changed, uint32_t((b & 1) << 3 | (b >> 1 & 1) | (b & 4)));
            break;
        }
        case AGENT_EVENT_DEAD:
            // A repeated event for the current life state ends here, so listeners hear of each
            // death once. Downing and revival do the same.
            if (m_lifeState == CHAR_LIFE_DEAD)
                return;
            // The state is set first, so that the order manager, the listeners and the marker all
            // see the new one. The order manager comes before the listeners, and the marker is
            // worked out last.
            SetLifeState(CHAR_LIFE_DEAD);
            TellOrderManagerOfLife(CHAR_LIFE_DEAD);
            CharClientContext()->Notify(&IContextNotify::OnCharacterDied, this);
            Notify(&ICharacterNotify::OnDied, previous);
            UpdateLifeMarker();
            break;
        case AGENT_EVENT_DOWNED:
            if (m_lifeState == CHAR_LIFE_DOWNED)
                return;
            SetLifeState(CHAR_LIFE_DOWNED);
            TellOrderManagerOfLife(CHAR_LIFE_DOWNED);
            Notify(&ICharacterNotify::OnDowned, previous);
            UpdateLifeMarker();
            break;
        case AGENT_EVENT_STATE_100:
            // Setting this flag clears FLAG_STATE_200, so the two are not left set together here.
            // Clearing it leaves the other alone.
            m_flags = event[1] ? (m_flags | FLAG_STATE_100) & ~FLAG_STATE_200 : m_flags & ~FLAG_STATE_100;
            Notify(&ICharacterNotify::OnCharacterEvent41, event[1]);
            break;
        case AGENT_EVENT_ALIVE:
            if (m_lifeState == CHAR_LIFE_ALIVE)
                return;
            SetLifeState(CHAR_LIFE_ALIVE);
            // Cleared before the marker update, so a later death does not show a marker on the
            // strength of the old flag.
            m_flags &= ~FLAG_STATE_2;
            // The downed palette gives way to the character's own skills.
            if (m_skillbar)
                m_skillbar->RebuildSlotSkills();
            Notify(&ICharacterNotify::OnRevived, previous, event[1]);
            UpdateLifeMarker();
            break;
        case AGENT_EVENT_SCALE: {
            float scale;
            // The float starts at an odd offset in the event, so it is copied out instead of being
            // read through a cast pointer.
            std::memcpy(&scale, event + 1, sizeof scale);
            // A value that is infinite or not a number is dropped before it can reach the stored
            // scale or a listener.
            DATA_CHECK_VOID(std::isfinite(scale), "character %u: scale not finite", m_agentId);
            SetScale(scale);
            break;
        }
        case AGENT_EVENT_STATE_200:
            SetState200(event[1]);
            break;
        case AGENT_EVENT_BREAK_BAR:
        case AGENT_EVENT_BREAK_BAR_END:
        case AGENT_EVENT_BREAK_BAR_VALUE:
            OnBreakBarEvent(code, event);
            break;
        case AGENT_EVENT_COMBAT:
            OnCombatEvent(event);
            break;
        case AGENT_EVENT_FLAG_4000000:
        case AGENT_EVENT_FLAG_8000000:
            OnAgentFlagEvent(code, event);
            break;
        case AGENT_EVENT_STATE_61:
            OnAgentState61(event);
            break;
        case AGENT_EVENT_EFFECT:
        case AGENT_EVENT_PLACED_EFFECT:
            OnEffectEvent(code, event, bytes);
            break;
        case 53:
        case 54:
        case 56:
            OnOrderEvent(flags, behavior);
            break;
        // Reached by codes that have a size in AgentEventSize but no case of their own, such as 31
        // or 85. Codes without a size have already returned.
        default:
            OnNotifyEvent(code, event, bytes);
            break;
    }
}

}  // namespace CharClient
