// The character's side of the agent and of the combat context: the
// combatant role, the break bar, the combat event, agent state 61, the
// renown and skill-challenge markers with the controlled player's managers,
// and the inventory's timer.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCombatLog.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"

namespace CombatClient {

namespace {
// Held as a bare pointer and not owned here: null until CombatSetContext is called, so a caller of
// CombatGetContext has to expect null.
ICombatContext* s_combatContext = nullptr;
}

void CombatSetContext(ICombatContext* context) { s_combatContext = context; }
ICombatContext* CombatGetContext() { return s_combatContext; }

}  // namespace CombatClient

namespace CharClient {

namespace {

// While this is null, UpdateSkillChallengeMarker takes each challenge as open.
CharChallengeQuery s_challengeQuery = nullptr;
// While this is null, SetOrderTarget depends on the running cast alone.
CharOrderTargetSetter s_orderTargetSetter = nullptr;

constexpr uint8_t EVENT_BREAK_BAR = 32;
constexpr uint8_t EVENT_BREAK_BAR_END = 33;
constexpr uint8_t EVENT_BREAK_BAR_VALUE = 34;
constexpr uint8_t EVENT_FLAG_4000000 = 42;
// The three bits are tested on byte 1 of the state 61 event. For example, 0x3 starts the state
// with FLAG_AGENT_4000000, 0x5 starts it for characters other than the controlled one, and 0x0
// ends it.
constexpr uint8_t AGENT_STATE_61_IGNORE_CONTROLLED = 0x4;
constexpr uint8_t AGENT_STATE_61_START = 0x1;
constexpr uint8_t AGENT_STATE_61_FLAG_4000000 = 0x2;
// The agent states in which the controlled character starts agent state 61.
constexpr uint32_t AGENT_STATE_61_READY_A = 4;
constexpr uint32_t AGENT_STATE_61_READY_B = 5;
constexpr uint32_t CONTENT_TYPE_RENOWN_SUB_REGION = 55;
// The records that agent events 85 and 104 name by id.
constexpr uint32_t CONTENT_TYPE_EVENT_RECORD = 209;
// The longest inventory timer period the agent clock takes, in seconds.
constexpr float INVENTORY_TIMER_MAX_SECONDS = 86400.0f * 30;

// Event fields sit at odd offsets such as 1, 5 and 11, so they are copied out rather than read
// through a cast pointer, which would need alignment. The length is not tested here: the caller
// has to know that sizeof(T) bytes follow.
template <class T>
T Read(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

CPlayer* ControlledPlayer() { return CharClientContext()->GetControlledPlayer(); }

}  // namespace

void CharCliSetChallengeQuery(CharChallengeQuery query) { s_challengeQuery = query; }
void CharCliSetOrderTargetSetter(CharOrderTargetSetter setter) { s_orderTargetSetter = setter; }

// Offers the target to both possible holders of an order and tells the listeners when at least one
// took it. A null target goes to the cast as agent id 0. Returns false, with no notification, when
// neither took it.
bool CCharacter::SetOrderTarget(CAgent* target, uint32_t value) {
    // The character's running cast takes the new target; the order state
    // of the progression modules may hold another order that takes one.
    const bool cast = m_orders.GetOrders().RetargetCast(target ? target->GetAgentId() : 0);
    // Asked even when the cast has already taken the target, so both results are gathered before
    // either is tested.
    const bool other = s_orderTargetSetter && s_orderTargetSetter(*this, target, value);
    if (!cast && !other)
        return false;
    Notify(&ICharacterNotify::OnCharacterEvent118, target, value, 0u);
    return true;
}

// ---- Combatant ----

uint32_t CCharacter::CCombatant::Stat(uint32_t attribute) const {
    // A character can be without core stats; an attribute then reads as 0, and GetLevel below
    // answers 1.
    const CCoreStats* stats = m_character->m_coreStats;
    return stats ? stats->GetAttributeValue(attribute) : 0;
}

uint32_t CCharacter::CCombatant::GetLevel() const {
    const CCoreStats* stats = m_character->m_coreStats;
    return stats ? stats->GetLevel() : 1;
}

// The level as the constant tables index it.
uint32_t CCharacter::CCombatant::GetTableLevel() const {
    const uint32_t level = GetLevel();
    // Levels past the table share its last row: a level equal to CONST_TABLE_LEVELS reads index
    // CONST_TABLE_LEVELS - 1.
    return level < CONST_TABLE_LEVELS ? level : CONST_TABLE_LEVELS - 1;
}

uint32_t CCharacter::CCombatant::GetCappedStat2() const {
    const uint32_t level = GetTableLevel();
    // The cap comes from the player table or the monster table by level. A negative entry means no
    // cap. With a cap of 100, a stat of 150 gives 100 and a stat of 80 stays 80.
    const int32_t cap =
        m_character->IsPlayer() ? ConstGetPlayerAttributeMax(level) : ConstGetMonsterAttribute(level);
    const uint32_t stat = GetStat2();
    return cap < 0 || stat < static_cast<uint32_t>(cap) ? stat : static_cast<uint32_t>(cap);
}

float CCharacter::CCombatant::GetLevelScale() const { return ConstGetCriticalDefense(GetTableLevel()); }

bool CCharacter::CCombatant::AddCombatantNotify(CombatClient::ICombatantNotify* notify) {
    ASSERTMSG(notify, "notify");
    // A second registration is refused, so a listener is not told twice of one event; false tells
    // the caller that it was on the list already.
    if (m_character->m_combatantNotifyList.IsRegistered(notify))
        return false;
    m_character->m_combatantNotifyList.Add(notify);
    return true;
}

bool CCharacter::CCombatant::RemoveCombatantNotify(CombatClient::ICombatantNotify* notify) {
    ASSERTMSG(notify, "notify");
    return m_character->m_combatantNotifyList.Remove(notify);
}

void CCharacter::CCombatant::ForwardEvent(uint32_t event, uint32_t value) {
    using N = CombatClient::ICombatantNotify;
    ASSERTMSG(event == 7 || event == 8, "event");
    // The range is tested again after the assert, so that another event sends nothing even where
    // the assert does not stop the program.
    if (event != 7 && event != 8)
        return;
    m_character->NotifyCombatant(event == 7 ? &N::OnStatusKeyOn : &N::OnStatusKeyOff,
                                 static_cast<CombatClient::ICombatant*>(this), value);
}

void CCharacter::CCombatant::ForwardBuffEvent(uint32_t event, const CombatClient::BuffData& buff) {
    using N = CombatClient::ICombatantNotify;
    // Indexed by event - 3, so the order is fixed: 3 activated, 4 added, 5 updated, 6 removed.
    // Event 5, for example, picks entry 2.
    static constexpr void (N::*const EVENTS[])(CombatClient::ICombatant*, const CombatClient::BuffData&) = {
        &N::OnBuffActivated, &N::OnBuffAdded, &N::OnBuffUpdated, &N::OnBuffRemoved,
    };
    ASSERTMSG(event >= 3 && event <= 6, "event");
    if (event < 3 || event > 6)
        return;
    // The data goes by reference: listeners may keep its address until its
    // removal.
    m_character->NotifyCombatant(EVENTS[event - 3], static_cast<CombatClient::ICombatant*>(this), std::cref(buff));
}

// Sets the bar from outside the event stream, creating it when there was none; the id is left as
// it was. The value is checked before the first assignment, so a refused call changes nothing and
// notifies nobody.
bool CCharacter::UpdateBreakBar(float value, uint8_t kind, uint32_t state) {
    DATA_CHECK(std::isfinite(value), false, "character %u: break bar value not finite", m_agentId);
    m_hasBreakBar = true;
    m_breakBar.value = value;
    m_breakBar.kind = kind;
    m_breakBar.state = state;
    NotifyCombatant(&CombatClient::ICombatantNotify::OnBreakBarChanged, GetCombatant());
    return true;
}

void CCharacter::OnBreakBarEvent(uint8_t code, const uint8_t* event) {
    switch (code) {
        case EVENT_BREAK_BAR:
            m_hasBreakBar = true;
            // Layout after the code byte: id in bytes 1 to 4, kind in byte 5, state in bytes 6 to
            // 9. The stored value is not part of this event and stays as it was.
            m_breakBar.id = Read<uint32_t>(event + 1);
            m_breakBar.kind = event[5];
            m_breakBar.state = Read<uint32_t>(event + 6);
            NotifyCombatant(&CombatClient::ICombatantNotify::OnBreakBarChanged, GetCombatant());
            break;
        case EVENT_BREAK_BAR_END:
            // An end without a bar is dropped, so listeners hear of a removal only for a bar that
            // was present.
            if (!m_hasBreakBar)
                return;
            m_hasBreakBar = false;
            // Cleared before the notification, so a listener that reads the bar back finds it
            // gone.
            m_breakBar = {};
            NotifyCombatant(&CombatClient::ICombatantNotify::OnBreakBarRemoved, GetCombatant());
            break;
        case EVENT_BREAK_BAR_VALUE:
            // This event does not create a bar: without one, its bytes are ignored.
            if (m_hasBreakBar) {
                m_breakBar.state = Read<uint32_t>(event + 1);
                m_breakBar.kind = event[5];
            }
            break;
        default:
            break;
    }
}

// ---- Agent events ----

void CCharacter::OnCombatEvent(const uint8_t* event) {
    // The event names its source agent at byte 1 and its skill at byte 5. Either may fail to
    // resolve, and the null is carried on to the tests below.
    CAgent* source = AgentGet(Read<uint32_t>(event + 1));
    const void* skill = CharCliResolveContent(Read<uint32_t>(event + 5));
    // The two amounts at bytes 11 and 15 are logged as one sum: 120 and 30 give a line of 150.
    const uint32_t a = Read<uint32_t>(event + 11);
    const uint32_t b = Read<uint32_t>(event + 15);
    // A skill the content does not have, or a source gone already, writes
    // no line; the listeners still hear of the event.
    if (skill && source)
        CharClientContext()->GetCombatLog().LogSkillEvent(m_agent, source, a + b, skill);
    // The trait watcher may take it for the source character's sync state.
    if (OfferCombatEventToTraits(source, event))
        return;
    // The event is the deferred-event record: shown now, or held by the
    // context's gate until the causing skill reaches its stamps.
    m_deferredEvents.HandleEvent(event, CHAR_EVENT_BYTES);
}

void CCharacter::OnAgentFlagEvent(uint8_t code, const uint8_t* event) {
    // Both sub-flags have meaning only inside agent state 61, which FLAG_AGENT_2000000 marks.
    // EndAgentState61 clears them with it, so an event that arrives afterwards must not set them
    // again.
    if (!(m_flags & FLAG_AGENT_2000000))
        return;
    // Any code other than 42 falls to the second branch and is taken for the 8000000 flag.
    if (code == EVENT_FLAG_4000000) {
        SetFlag(FLAG_AGENT_4000000, event[1] != 0);
        // The flag keeps only zero or nonzero, while listeners receive the raw byte.
        Notify(&ICharacterNotify::OnCharacterEvent96, event[1]);
    } else {
        SetFlag(FLAG_AGENT_8000000, event[1] != 0);
        Notify(&ICharacterNotify::OnCharacterEvent97, event[1]);
    }
}

// Handles the server's start or end of state 61. Byte 1 holds the bits, bytes 2 to 5 the value,
// and the record begins at byte 6.
void CCharacter::OnAgentState61(const uint8_t* event) {
    const uint8_t a = event[1];
    if ((a & AGENT_STATE_61_IGNORE_CONTROLLED) && IsControlled())
        return;
    if (a & AGENT_STATE_61_START) {
        // A start while the state is running is dropped. This also covers the server's start
        // arriving after EnterTimedState has begun the state locally, so listeners are not told
        // twice.
        if (m_flags & FLAG_AGENT_2000000)
            return;
        const uint32_t state = m_movementState;
        // The controlled character accepts a start only in movement state 4 or 5, as last stored
        // by OnMovementStateChanged; other characters start in whichever state they are.
        if (IsControlled() && state != AGENT_STATE_61_READY_A && state != AGENT_STATE_61_READY_B)
            return;
        BeginAgentState61(Read<uint32_t>(event + 2), (a & AGENT_STATE_61_FLAG_4000000) != 0, event + 6);
        // The server put the character in the state: an offer of it is moot.
        Notify(&ICharacterNotify::OnPromptWithdrawn);
        return;
    }
    // Without the start bit the event is an end, and it counts only when the state is running.
    if (m_flags & FLAG_AGENT_2000000)
        EndAgentState61();
}

// Shared by the server's event and EnterTimedState. Both test FLAG_AGENT_2000000 first, because a
// second call would count another begin and notify again.
void CCharacter::BeginAgentState61(uint32_t value, bool subMode, const uint8_t* record) {
    m_sequenceValue = value;
    m_flags |= FLAG_AGENT_2000000;
    if (subMode)
        m_flags |= FLAG_AGENT_4000000;
    m_flags &= ~FLAG_AGENT_40000000;
    // Flags and counters are set before the notification, so listeners that query the character
    // see it already in the state.
    m_sequenceRunning = true;
    ++m_sequenceBegins;
    // The record pointer leads into the caller's buffer, so a listener that needs the bytes after
    // the call has to copy them.
    Notify(&ICharacterNotify::OnAgentState61, true, value, record);
    SetHudAnimationState(1);
    // The state changes which way the meter moves, so the timer has to be considered again here
    // and at the end of the state.
    ArmMeter();
}

void CCharacter::EndAgentState61() {
    m_sequenceRunning = false;
    m_flags &= ~(FLAG_AGENT_2000000 | FLAG_AGENT_4000000 | FLAG_AGENT_8000000);
    // Zeroed first, so listeners get a record of full length even when the character has no
    // wardrobe manager.
    uint8_t record[WARDROBE_CURRENT_RECORD_BYTES] = {};
    if (m_wardrobeMgr)
        std::memcpy(record, m_wardrobeMgr->GetCurrentRecord(), sizeof record);
    Notify(&ICharacterNotify::OnAgentState61, false, 0u, static_cast<const uint8_t*>(record));
    SetHudAnimationState(2);
    ArmMeter();
}

// Starts the state on the client without waiting for the server. Refused for anyone but the
// controlled player character and while the state is already running.
bool CCharacter::EnterTimedState(bool subMode) {
    if (!IsControlled() || !IsPlayer() || (m_flags & FLAG_AGENT_2000000))
        return false;
    // The client's own start carries no record of the server's.
    static constexpr uint8_t NO_RECORD[WARDROBE_CURRENT_RECORD_BYTES] = {};
    BeginAgentState61(0, subMode, NO_RECORD);
    return true;
}

void CCharacter::LeaveTimedState() {
    // Leaving when not in the state does nothing, so listeners get no end without a begin.
    if (m_flags & FLAG_AGENT_2000000)
        EndAgentState61();
}

void CCharacter::SetHudAnimationState(uint32_t state) {
    // An unchanged state is not reported; otherwise the new state is stored first and listeners
    // receive the previous one.
    if (state == m_hudAnimationState)
        return;
    const uint32_t previous = m_hudAnimationState;
    m_hudAnimationState = state;
    Notify(&ICharacterNotify::OnHudAnimationStateChanged, previous);
}

bool CCharacter::SetMeterValue(float value) {
    // NaN is refused because its comparisons are false and clamp would let it through into the
    // stored value. Infinities are accepted and end at 0 or 1.
    if (std::isnan(value))
        return false;
    const float previous = m_meterValue;
    m_meterValue = std::clamp(value, 0.0f, 1.0f);
    Notify(&ICharacterNotify::OnMeterValueChanged, previous);
    return true;
}

void CCharacter::ArmMeter() {
    // The timer is needed only for the controlled character, and only while it is busy (draining)
    // or the meter is below full (refilling). A full meter at rest stops it.
    if (!IsControlled() || (!IsBusy() && m_meterValue >= 1.0f)) {
        m_meterTimer.Stop();
        return;
    }
    // A step under way goes on: its time counts from the last step.
    if (m_meterTimer.IsQueued() || !AgentWorldGet())
        return;
    m_meterSteppedAt = AgentWorldGetTime();
    m_meterTimer.Start(METER_STEP_MS);
}

void CCharacter::OnMeterTimer() {
    const uint32_t now = AgentWorldGetTime();
    // Steps by the time that really passed, not by METER_STEP_MS, so a late timer loses nothing.
    // The unsigned difference also holds when the clock wraps: from 4294967290 to 10 gives 16.
    const uint32_t elapsed = now - m_meterSteppedAt;
    m_meterSteppedAt = now;
    StepMeter(elapsed);
}

// Drains the meter while busy and fills it otherwise, each at its own rate: a quarter of
// METER_DRAIN_MS takes 0.25 off. The request at zero does not change the state here; if the
// character is still busy at the next step, it is sent again.
void CCharacter::StepMeter(uint32_t elapsedMs) {
    const float step = static_cast<float>(elapsedMs);
    if (IsBusy())
        SetMeterValue(m_meterValue - step / static_cast<float>(METER_DRAIN_MS));
    else if (m_meterValue < 1.0f)
        SetMeterValue(m_meterValue + step / static_cast<float>(METER_FILL_MS));
    // The reserve spent: the character leaves the state and tells the server.
    if (IsBusy() && m_meterValue <= 0.0f && IsControlled())
        GetOrders().RequestCommand17();
    // Decides whether another step follows: the timer is started again, or stopped once the meter
    // is full and the character is not busy.
    ArmMeter();
}

bool CCharacter::HasPrompt() const {
    // The offer stands while its key is held, unless the bar key is held too or the character is
    // busy.
    return !IsBusy() && HandleState(PROMPT_KEY_OFFER) && !HandleState(PROMPT_KEY_BAR);
}

void CCharacter::PromptAction(uint32_t) {
    // Tested again at the moment of the action, since the offer may have ended in the meantime;
    // nothing is then counted or sent.
    if (!HasPrompt())
        return;
    ++m_promptsTaken;
    GetOrders().RequestCommand4(false);
    Notify(&ICharacterNotify::OnPromptTaken);
}

void CCharacter::OnNotifyEvent(uint8_t code, const uint8_t* event, uint32_t bytes) {
    using N = ICharacterNotify;
    // Record events: the agent of byte 1 and the record of the reference at
    // byte 5.
    const auto agentAt1 = [&] { return bytes >= 5 ? AgentGet(Read<uint32_t>(event + 1)) : nullptr; };
    // The reference fills bytes 5 to 8, so the event needs at least 9 bytes; a shorter one gives a
    // null record and the listeners are still notified.
    const auto recordAt5 = [&] { return bytes >= 9 ? CharCliResolveContent(Read<uint32_t>(event + 5)) : nullptr; };
    const auto type209At1 = [&] {
        // Looks the id up under its content type rather than as a content reference, and gives
        // null while there is no content context.
        return ContentContext() ? ContentContext()->FindByDataId(CONTENT_TYPE_EVENT_RECORD, Read<uint32_t>(event + 1))
                                : nullptr;
    };
    switch (code) {
        case 31: Notify(&N::OnCharacterEvent3, recordAt5(), agentAt1()); break;
        case 41: Notify(&N::OnCharacterEvent32, recordAt5(), agentAt1()); break;
        case 45: Notify(&N::OnCharacterEvent49, recordAt5(), agentAt1()); break;
        case 46: Notify(&N::OnCharacterEvent51, recordAt5(), agentAt1()); break;
        case 51: Notify(&N::OnCharacterEvent69, recordAt5(), agentAt1()); break;
        case 52:
            // Unlike the record events above, this one is dropped when its agent is not found, so
            // its listeners do not receive a null agent.
            if (CAgent* agent = agentAt1())
                Notify(&N::OnCharacterEvent70, recordAt5(), agent);
            break;
        case 44: Notify(&N::OnCharacterEvent48); break;
        case 48:
            // Events 48, 49 and 50 are applied to other characters only; for the controlled one
            // they are ignored.
            if (!IsControlled())
                NotifyEvent52(false);
            break;
        case 50:
            if (!IsControlled())
                NotifyEvent54(false);
            break;
        case 49:
            if (IsControlled())
                break;
            // Set before the notification, so listeners already see the flag.
            m_flags |= FLAG_STATE_800;
            Notify(&N::OnCharacterEvent53);
            break;
        case 55: Notify(&N::OnCharacterEvent113); break;
        case 57: Notify(&N::OnCharacterEvent88, event[5], agentAt1()); break;
        case 69:
            Notify(&N::OnCharacterEvent29);
            Notify(&N::OnCharacterEvent30);
            break;
        case 82:
            Notify(&N::OnCharacterEvent65);
            Notify(&N::OnCharacterEvent66);
            break;
        case 85: NotifyEvent68(type209At1(), 1u); break;
        case 104: NotifyEvent132(type209At1(), 1u); break;
        default:
            break;
    }
}

void CCharacter::OnMovementStateChanged(uint32_t, uint32_t, uint32_t state, uint32_t) {
    // Kept for OnAgentState61, which tests it before it lets the controlled character start.
    m_movementState = state;
    const uint32_t previous = m_locale;
    // The new locale depends on the previous one as well as on the state, so the old value has to
    // be read before it is overwritten.
    m_locale = CharCommon::LocaleFromAgentState(state, previous);
    if (m_locale != previous) {
        // The slots are rebuilt before listeners hear of the locale, so they find the skills that
        // belong to it.
        if (m_skillbar)
            m_skillbar->RebuildSlotSkills();
        Notify(&ICharacterNotify::OnLocaleChanged, previous);
    }
    // Sent for each movement state reported, even when the locale stayed the same.
    Notify(&ICharacterNotify::OnCharacterEvent79, state);
}

// ---- Renown sub-regions and skill challenges ----

// The character's listeners on the controlled player's task and skill
// managers, and on the context while it waits for a controlled player.
struct CCharacter::CManagerLinks final : ITaskMgrNotify, ISkillMgrNotify, IContextNotify {
    explicit CManagerLinks(CCharacter* owner) : character(owner) {}

    // Task manager: the sub-region done, reset, added (activated) or the
    // manager going away.
    void OnTaskCompleted(CTaskMgr*, uint32_t dataId) override {
        // The manager reports all its tasks; only the sub-region this character stands for matters
        // here.
        if (dataId != character->m_renownSubRegionId)
            return;
        character->ReplaceMarker(CHAR_MARKER_RENOWN_OPEN, CHAR_MARKER_RENOWN_DONE, dataId);
        // Completion ends the activation, so a later OnSubRegionAdded for the same sub-region
        // passes its check against a double activation.
        character->m_flags &= ~FLAG_RENOWN_NPC_SUBREGION_ACTIVATED;
    }
    void OnRepeatableTaskReset(CTaskMgr*, uint32_t index) override {
        // Swaps the marker directly: completion cleared the activated flag, and UpdateRenownMarker
        // would return without doing anything.
        if (index == character->m_renownSubRegionId)
            character->ReplaceMarker(CHAR_MARKER_RENOWN_DONE, CHAR_MARKER_RENOWN_OPEN, index);
    }
    void OnSubRegionAdded(CTaskMgr*, uint32_t, uint32_t commonId) override {
        if (commonId != character->m_renownSubRegionId)
            return;
        // A second activation is reported as a data error and leaves flag and marker as they are.
        DATA_CHECK_VOID(!(character->m_flags & FLAG_RENOWN_NPC_SUBREGION_ACTIVATED),
                        "character %u: renown sub-region %u activated twice", character->m_agentId, commonId);
        character->m_flags |= FLAG_RENOWN_NPC_SUBREGION_ACTIVATED;
        character->UpdateRenownMarker();
    }
    void OnTaskMgrDestroyed(CTaskMgr* manager) override {
        // The pointer and the flag are dropped together: UnregisterFromManagers then leaves the
        // departed manager alone, and RegisterWithTaskMgr can register with another one.
        manager->UnregisterNotify(this);
        taskMgr = nullptr;
        character->m_flags &= ~FLAG_TASK_MGR_HAS_REGISTERED;
    }

    // Skill manager: a challenge changed, or the manager going away.
    void OnChallengeChanged(const Guid& challenge, const void*) override {
        if (GuidEqual(challenge, character->m_skillChallengeBit))
            character->UpdateSkillChallengeMarker();
    }
    void OnSkillMgrDestroyed(CSkillMgr* manager) override {
        // Same order as for the task manager: unregister, forget the pointer, then clear the flag
        // so that a later registration is possible.
        manager->UnregisterNotify(this);
        skillMgr = nullptr;
        character->m_flags &= ~FLAG_SKILL_MGR_HAS_REGISTERED;
    }

    // Context: the controlled player arrived.
    void OnControlledPlayerChanged(CPlayer*) override {
        // Registers for whatever was set while no player was there. The first registration that
        // finds a player also takes these links off the context, through WaitForControlledPlayer.
        if (character->m_renownSubRegionId)
            character->RegisterWithTaskMgr();
        if (!GuidIsZero(character->m_skillChallengeBit))
            character->RegisterWithSkillMgr();
        character->UpdateRenownMarker();
        character->UpdateSkillChallengeMarker();
    }

    CCharacter* character;
    // Both manager pointers are null while not registered; the managers belong to the controlled
    // player, not to the links.
    CTaskMgr* taskMgr = nullptr;
    CSkillMgr* skillMgr = nullptr;
};

CCharacter::CManagerLinks& CCharacter::Links() {
    // Created on first use, since a character without a sub-region or challenge needs none. The
    // character owns the object until UnregisterFromManagers deletes it.
    if (!m_links)
        m_links = MemNew<CManagerLinks>(MemCategoryGetCharClient(), this);
    return *m_links;
}

// True when the character may register now; otherwise it waits on the
// context for a controlled player.
bool CCharacter::WaitForControlledPlayer() {
    CManagerLinks& links = Links();
    if (!ControlledPlayer()) {
        // The flag keeps the context registration single: a character waiting for both managers is
        // added once, and that one callback serves both.
        if (!(m_flags & FLAG_CONTEXT_PENDING)) {
            CharClientContext()->AddNotify(&links);
            m_flags |= FLAG_CONTEXT_PENDING;
        }
        return false;
    }
    if (m_flags & FLAG_CONTEXT_PENDING) {
        CharClientContext()->RemoveNotify(&links);
        m_flags &= ~FLAG_CONTEXT_PENDING;
    }
    return true;
}

void CCharacter::RegisterWithTaskMgr() {
    // The wait comes first in the test on purpose: it also drops a pending context registration,
    // which would be skipped if the registered flag were tested before it.
    if (!WaitForControlledPlayer() || (m_flags & FLAG_TASK_MGR_HAS_REGISTERED))
        return;
    CManagerLinks& links = Links();
    // Guards against registering twice with the same manager; it is cleared when the manager goes
    // away or the links are deleted.
    m_flags |= FLAG_TASK_MGR_HAS_REGISTERED;
    links.taskMgr = &ControlledPlayer()->GetTaskMgr();
    links.taskMgr->RegisterNotify(&links);
}

void CCharacter::RegisterWithSkillMgr() {
    if (!WaitForControlledPlayer() || (m_flags & FLAG_SKILL_MGR_HAS_REGISTERED))
        return;
    CManagerLinks& links = Links();
    m_flags |= FLAG_SKILL_MGR_HAS_REGISTERED;
    links.skillMgr = &ControlledPlayer()->GetSkillMgr();
    links.skillMgr->RegisterNotify(&links);
}

void CCharacter::UnregisterFromManagers() {
    if (!m_links)
        return;
    // Each place that may still hold the links' address has to let go before the object is
    // deleted, or it would call into freed memory.
    if (m_flags & FLAG_CONTEXT_PENDING)
        CharClientContext()->RemoveNotify(m_links);
    if (m_links->taskMgr)
        m_links->taskMgr->UnregisterNotify(m_links);
    if (m_links->skillMgr)
        m_links->skillMgr->UnregisterNotify(m_links);
    // Clearing the flags with the links lets the character register afresh later, with a new
    // object from Links.
    m_flags &= ~(FLAG_CONTEXT_PENDING | FLAG_TASK_MGR_HAS_REGISTERED | FLAG_SKILL_MGR_HAS_REGISTERED);
    MemDelete(std::exchange(m_links, nullptr));
}

void CCharacter::ReplaceMarker(uint32_t from, uint32_t to, uint32_t value) {
    IAgentMarkers* markers = CharCliGetAgentMarkers();
    if (!markers)
        return;
    // Both steps test first, so repeating a call adds no second marker. A target marker that is
    // already there keeps the value it had.
    if (markers->HasMarker(m_agentId, from))
        markers->RemoveMarker(m_agentId, from);
    if (!markers->HasMarker(m_agentId, to))
        markers->AddMarkerWithValue(m_agentId, to, value);
}

void CCharacter::UpdateRenownMarker() {
    CPlayer* player = ControlledPlayer();
    // Shows nothing until the sub-region is activated for the controlled player; before that the
    // character carries neither marker through this path.
    if (!m_renownSubRegionId || !(m_flags & FLAG_RENOWN_NPC_SUBREGION_ACTIVATED) || !player)
        return;
    const bool done = player->GetTaskMgr().IsTaskCompleted(m_renownSubRegionId);
    if (done)
        ReplaceMarker(CHAR_MARKER_RENOWN_OPEN, CHAR_MARKER_RENOWN_DONE, m_renownSubRegionId);
    else
        ReplaceMarker(CHAR_MARKER_RENOWN_DONE, CHAR_MARKER_RENOWN_OPEN, m_renownSubRegionId);
}

void CCharacter::UpdateSkillChallengeMarker() {
    CPlayer* player = ControlledPlayer();
    if (GuidIsZero(m_skillChallengeBit) || !player)
        return;
    // The answer comes from the installed query, asked anew at each update; no result is stored in
    // the character.
    const bool done = s_challengeQuery && s_challengeQuery(*player, m_skillChallengeBit);
    if (done)
        ReplaceMarker(CHAR_MARKER_CHALLENGE_OPEN, CHAR_MARKER_CHALLENGE_DONE, 0);
    else
        ReplaceMarker(CHAR_MARKER_CHALLENGE_DONE, CHAR_MARKER_CHALLENGE_OPEN, 0);
}

bool CCharacter::SetRenownSubRegion(uint32_t subRegionId) {
    DATA_CHECK(subRegionId, false, "character %u: renown sub-region 0", m_agentId);
    DATA_CHECK(ContentContext() && ContentContext()->FindByDataId(CONTENT_TYPE_RENOWN_SUB_REGION, subRegionId), false,
               "character %u: m_renownSubRegion (%u)", m_agentId, subRegionId);
    // Naming the same sub-region again is accepted, a different one is not: after 12, another 12
    // returns true and 13 returns false. The checks all precede the assignment, so a refused call
    // leaves the character unchanged.
    DATA_CHECK(!m_renownSubRegionId || m_renownSubRegionId == subRegionId, false,
               "character %u: second renown sub-region %u", m_agentId, subRegionId);
    m_renownSubRegionId = subRegionId;
    RegisterWithTaskMgr();
    CPlayer* player = ControlledPlayer();
    if (player && !(m_flags & FLAG_RENOWN_NPC_SUBREGION_ACTIVATED)) {
        CTaskMgr& tasks = player->GetTaskMgr();
        // The controlled player may already have the region or have finished the task, in which
        // case no further OnSubRegionAdded need come, so the activation is taken up here.
        // Otherwise that callback does it.
        if (tasks.HasRegionForSubRegion(subRegionId) || tasks.IsTaskCompleted(subRegionId)) {
            m_flags |= FLAG_RENOWN_NPC_SUBREGION_ACTIVATED;
            UpdateRenownMarker();
        }
    }
    return true;
}

bool CCharacter::SetSkillChallenge(const Guid& bit) {
    DATA_CHECK(!GuidIsZero(bit), false, "character %u: skill challenge 0", m_agentId);
    // As with the sub-region, repeating the same challenge is allowed and a different one is
    // refused before anything is stored.
    DATA_CHECK(GuidIsZero(m_skillChallengeBit) || GuidEqual(m_skillChallengeBit, bit), false,
               "character %u: second skill challenge", m_agentId);
    m_skillChallengeBit = bit;
    RegisterWithSkillMgr();
    // Without a controlled player this returns at once; OnControlledPlayerChanged updates the
    // marker when one arrives.
    UpdateSkillChallengeMarker();
    return true;
}

// ---- Inventory timer ----

void CCharacter::SetInventoryTimer(bool enabled, float seconds) {
    if (!IsPlayer())
        return;
    if (!enabled) {
        m_inventoryTimer.Stop();
        return;
    }
    // The limit of 30 days is 2592000 seconds, or 2592000000 milliseconds, which still fits the
    // 32-bit period below. Converting an infinite or larger float could overflow it.
    DATA_CHECK_VOID(std::isfinite(seconds) && seconds <= INVENTORY_TIMER_MAX_SECONDS,
                    "character %u: inventory timer period %g", m_agentId, static_cast<double>(seconds));
    // Zero and negative periods start nothing and leave a running timer as it is; only enabled ==
    // false stops it. A period of 1.5 becomes 1500 milliseconds.
    if (seconds > 0.0f)
        m_inventoryTimer.Start(static_cast<uint32_t>(seconds * 1000.0f));
}

void CCharacter::OnInventoryTimerExpired() {
    if (!m_inventory)
        return;
    // The inventory does its refresh and answers the seconds until the next one; an answer of zero
    // or less ends the chain.
    const float next = m_inventory->RefreshTimer();
    // Goes through SetInventoryTimer, so the period the inventory gives passes the same range
    // check as one set from outside.
    if (next > 0.0f)
        SetInventoryTimer(true, next);
}

}  // namespace CharClient
