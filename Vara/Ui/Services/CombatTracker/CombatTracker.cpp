// The interface's combat record: histories by agent id, events newest first.

#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"

#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Text/TextApi.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Services/CombatTracker/CombatantHistory.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Frame/WldChat.h"

namespace Ui {

namespace {

// Keeps a history for each tracked agent and one list of combat events, tells listeners about
// changes and writes chat lines for events that concern the player. EnterVara adds the agents of
// existing character views and registers for later ones; each history gets the tracker as its
// event sink. OnEvent puts an event at the head of the list, tries a chat line and then notifies,
// while Advance updates the histories and drops old events from the tail. Events store agent ids
// and look the agents up on demand. LeaveVara undoes EnterVara, and listeners must unregister
// during its shutdown notice.
constexpr const char* TYPE_NAMES[COMBAT_TRACKER_EVENT_TYPES] = {
    "block",
    "combo",
    "death",
    "downed",
    "energy_adjustment",
    "evade",
    "experience_adjustment",
    "health_adjustment",
    "interrupt",
    "invulnerability_absorb",
    "karma_adjustment",
    "luck_adjustment",
    "missed_by_source",
    "missed_target",
    "pvp_score",
    "resist",
    "skill_absorbed",
    "skill_begin",
    "skill_end",
    "skill_obstructed",
    "skill_out_of_range",
    "wvw_world_experience_adjustment",
};

// Indexed by the resistance value, so the order must follow that numbering. The size is fixed: a
// name left out would shift the later ones and leave a null at the end.
constexpr const char* RESISTANCE_NAMES[COMBAT_TRACKER_RESISTANCES] = {
    "agony",    "bleeding", "blindness", "blowout",    "burning",    "chilled",   "cripple",
    "daze",     "fear",     "float",     "immobilize", "knockback",  "knockdown", "poison",
    "shadowstep", "sink",   "slow",      "stun",       "taunt",      "vulnerability", "weakness",
};

// Installed from outside through CombatTrackerSetSkillQuery; while it is null, skill lookups give
// a default CombatSkillInfo.
CombatSkillQuery s_skillQuery = nullptr;
// Widens CombatTrackerShouldRecord to events between any agents, provided there is a player agent.
bool s_damageMeter = false;

// The name text of an agent with no name of its own.
constexpr uint32_t TEXT_UNKNOWN_AGENT = 115757;
// The coloured number: colour as literal 1, the number text as coded 2.
constexpr uint32_t TEXT_COLOURED = 47773;
constexpr uint32_t TEXT_NUMBER = 49780;
// One past the last log type, so it cannot clash with a real one. If it is still there after
// LogTypeFromChannel, the line has no log colour and stays white.
constexpr uint32_t COMBAT_LOG_FROM_CHANNEL = UI_COMBAT_LOG_TYPES;

// The text is picked by relation (0, 1 or 2), but channel and log type only by direction. A self
// line takes the outgoing entries, because its source counts as the player.
struct LineChoice {
    uint32_t text[3];  // incoming, outgoing, self (0: no line)
    uint32_t channel[2];  // incoming, outgoing
    uint32_t logType[2];  // COMBAT_LOG_FROM_CHANNEL: from the channel
};

// The third text is 0, so an event from the player's side on the player gives no line. Channels 5
// and 10 have no case in LogTypeFromChannel, so the number stays white.
constexpr LineChoice LINE_BLOCK = {{242495, 242496, 0}, {5, 10}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_EVADE = {{242497, 242498, 0}, {5, 10}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
// Shares the channels of LINE_HEAL but names its log types: 5 and 12 here, where the channels
// alone would give 3 and 10.
constexpr LineChoice LINE_HEAL_100 = {{635222, 631266, 631457}, {3, 8}, {5, 12}};
constexpr LineChoice LINE_HEAL = {{242489, 242490, 242491}, {3, 8}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_FUMBLE = {{242486, 242487, 242488}, {6, 11}, {2, 9}};
// The log types are explicit because channels 6 and 11 alone would give 4 and 11, the colours of a
// plain strike.
constexpr LineChoice LINE_CRITICAL = {{242483, 242484, 242485}, {6, 11}, {1, 8}};
constexpr LineChoice LINE_HIT_100 = {{633104, 635615, 632107}, {6, 11}, {6, 13}};
// Uses the same texts as LINE_STRIKE; only the channels differ, which gives log types 0 and 7
// instead of 4 and 11.
constexpr LineChoice LINE_CONDITION = {{114776, 114793, 242482}, {2, 7}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_STRIKE = {{114776, 114793, 242482}, {6, 11}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_INTERRUPT = {{274817, 274818, 0}, {4, 9}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_ABSORB = {{242500, 242499, 0}, {5, 10}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};
constexpr LineChoice LINE_RESIST = {{242501, 242502, 0}, {5, 10}, {COMBAT_LOG_FROM_CHANNEL, COMBAT_LOG_FROM_CHANNEL}};

// Null means that the event gets no chat line. The order of the health tests matters, as the first
// match wins.
const LineChoice* ChooseLine(const CCombatTrackerEvent& event) {
    switch (event.GetEventType()) {
        case COMBAT_TRACKER_EVENT_TYPE_BLOCK:
            return &LINE_BLOCK;
        case COMBAT_TRACKER_EVENT_TYPE_EVADE:
            return &LINE_EVADE;
        case COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT:
            // Tested before anything else, so this kind of damage never reaches the chat through
            // this table.
            if (event.IsDisplayedBuffDamage())
                return nullptr;
            // A positive first amount is healing. It is settled before the fumble and critical
            // tests, so those only count for amounts of 0 or less.
            if (event.GetFirstAmount() > 0.0f)
                return event.HasHitFlag100() ? &LINE_HEAL_100 : &LINE_HEAL;
            // Fumble goes before critical, and critical before hit flag 100: a critical hit that
            // also carries the flag uses LINE_CRITICAL.
            if (event.IsFumble())
                return &LINE_FUMBLE;
            if (event.IsCritical())
                return &LINE_CRITICAL;
            if (event.HasHitFlag100())
                return &LINE_HIT_100;
            // Condition damage gets this far only when IsDisplayedBuffDamage turned it down, for
            // example as a bonus or with a nonzero hit count.
            return event.IsConditionDamage() ? &LINE_CONDITION : &LINE_STRIKE;
        case COMBAT_TRACKER_EVENT_TYPE_INTERRUPT:
            return &LINE_INTERRUPT;
        case COMBAT_TRACKER_EVENT_TYPE_INVULNERABILITY_ABSORB:
        case COMBAT_TRACKER_EVENT_TYPE_SKILL_ABSORBED:
            return &LINE_ABSORB;
        case COMBAT_TRACKER_EVENT_TYPE_RESIST:
            return &LINE_RESIST;
        default:
            return nullptr;
    }
}

// Used only where a LineChoice leaves the log type open. Each outgoing type is the incoming one
// plus 7 (0 and 7, 3 and 10, 4 and 11), as in the explicit pairs of the table. Other channels keep
// the marker value.
uint32_t LogTypeFromChannel(uint32_t channel) {
    switch (channel) {
        case 2:
            return 0;
        case 3:
            return 3;
        case 6:
            return 4;
        case 7:
            return 7;
        case 8:
            return 10;
        case 11:
            return 11;
        default:
            return COMBAT_LOG_FROM_CHANNEL;
    }
}

// Looks the character up by agent id. A null agent, no character context and an agent without a
// character all give null, so callers need just one check.
CharClient::CCharacter* CharacterOf(const CAgent* agent) {
    CharClient::CContext* context = agent ? CharClientContext() : nullptr;
    return context ? context->CharacterGet(agent->GetAgentId()) : nullptr;
}

}  // namespace

// TYPE_NAMES is indexed by the event type and must keep the order of its constants. An
// out-of-range value gives an empty string and not null, so the result can be used as text
// directly.
const char* CombatTrackerEventTypeName(uint32_t type) {
    return type < COMBAT_TRACKER_EVENT_TYPES ? TYPE_NAMES[type] : "";
}

const char* CombatTrackerResistanceName(uint32_t resistance) {
    return resistance < COMBAT_TRACKER_RESISTANCES ? RESISTANCE_NAMES[resistance] : "";
}

void CombatTrackerSetSkillQuery(CombatSkillQuery query) { s_skillQuery = query; }

// A null record or a missing query gives the default info, so callers must cope with absent
// fields, as BuildChatLine does with the name.
CombatSkillInfo CombatTrackerSkillInfo(const void* skillRecord) {
    return skillRecord && s_skillQuery ? s_skillQuery(skillRecord) : CombatSkillInfo{};
}

void CombatTrackerSetDamageMeterActive(bool active) { s_damageMeter = active; }

CAgent* CombatTrackerPlayerAgent() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledAgent() : nullptr;
}

// True for the controlled agent and for its active ranger pet.
bool CombatTrackerInvolvesPlayer(const CAgent* agent) {
    if (!agent)
        return false;
    const CAgent* player = CombatTrackerPlayerAgent();
    if (!player)
        return false;
    if (agent == player)
        return true;
    // The pet is reached from the player's character through its kennel; any missing step means
    // there is no pet to compare with.
    CharClient::CCharacter* viewpoint = CharacterOf(player);
    CharClient::CKennel* kennel = viewpoint ? viewpoint->GetKennel() : nullptr;
    CharClient::CCharacter* pet = kennel ? kennel->GetActiveRangerPetCharacter() : nullptr;
    return pet && pet->GetAgent() == agent;
}

// Without a player agent nothing is recorded, not even with the damage meter active. Either side
// may be null.
bool CombatTrackerShouldRecord(const CAgent* source, const CAgent* target) {
    const CAgent* player = CombatTrackerPlayerAgent();
    if (!player)
        return false;
    if ((source && source == player) || (target && target == player))
        return true;
    if (s_damageMeter)
        return true;
    // Neither side is the player at this point, so what is left to find out is whether one of them
    // is the pet.
    return CombatTrackerInvolvesPlayer(source) || CombatTrackerInvolvesPlayer(target);
}

// ---- Events ----

CCombatTrackerEvent::CCombatTrackerEvent() : m_created(TimeGetMs()) {}

// Counted in seconds from construction, not from the moment the event reached the tracker: 2500 ms
// gives 2.5.
float CCombatTrackerEvent::GetAge() const { return static_cast<float>(TimeGetMs() - m_created) / 1000.0f; }

// What a slot of m_amount means depends on the event type, so each getter asserts its type before
// reading its fixed slot.
#define COMBAT_EVENT_AMOUNT(name, type, index)                                              \
    float CCombatTrackerEvent::name() const {                                              \
        ASSERTMSG(m_eventType == type, "m_eventType == " #type);                           \
        return m_amount[index];                                                            \
    }
// Most of these read slot 0, but luck and world experience read slot 1, as the second parts of
// experience and health do. Code that fills an event must use the same slots.
COMBAT_EVENT_AMOUNT(GetEnergyDelta, COMBAT_TRACKER_EVENT_TYPE_ENERGY_ADJUSTMENT, 0)
COMBAT_EVENT_AMOUNT(GetExperienceBaseDelta, COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT, 0)
COMBAT_EVENT_AMOUNT(GetExperienceBonusDelta, COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT, 1)
COMBAT_EVENT_AMOUNT(GetHealthDelta, COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT, 0)
COMBAT_EVENT_AMOUNT(GetSecondaryHealthDelta, COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT, 1)
COMBAT_EVENT_AMOUNT(GetKarmaDelta, COMBAT_TRACKER_EVENT_TYPE_KARMA_ADJUSTMENT, 0)
COMBAT_EVENT_AMOUNT(GetLuckDelta, COMBAT_TRACKER_EVENT_TYPE_LUCK_ADJUSTMENT, 1)
COMBAT_EVENT_AMOUNT(GetWvwWorldExperienceDelta, COMBAT_TRACKER_EVENT_TYPE_WVW_WORLD_EXPERIENCE_ADJUSTMENT, 1)
#undef COMBAT_EVENT_AMOUNT

void CCombatTrackerEvent::GetPosition(float out[3]) const {
    for (int i = 0; i < 3; ++i)
        out[i] = m_position[i];
}

// Needs a skill and a negative first amount, so healing by a condition skill does not count. The
// skill query runs last, only when the other two hold.
bool CCombatTrackerEvent::IsConditionDamage() const {
    return m_skill && m_amount[0] < 0.0f && CombatTrackerSkillInfo(m_skill).isCondition;
}

// Condition damage that is no bonus, has a hit count of 0 and has the player or the pet on either
// side. ChooseLine leaves such events out of the chat.
bool CCombatTrackerEvent::IsDisplayedBuffDamage() const {
    return IsConditionDamage() && !IsBonus() && m_hitCount == 0 &&
           (CombatTrackerInvolvesPlayer(GetSourceAgent()) || CombatTrackerInvolvesPlayer(GetTargetAgent()));
}

namespace {
// Id 0 stands for no agent and is never looked up.
CAgent* AgentOf(uint32_t agentId) {
    CAgentWorld* world = agentId ? AgentWorldGet() : nullptr;
    return world ? world->GetAgent(agentId) : nullptr;
}
}  // namespace

// Resolved anew on each call, so the result can be null even though an id was stored; callers have
// to check it.
CAgent* CCombatTrackerEvent::GetSourceAgent() const { return AgentOf(m_sourceId); }
CAgent* CCombatTrackerEvent::GetTargetAgent() const { return AgentOf(m_targetId); }

// Only the id is kept, so the event holds no pointer that could outlive the agent.
void CCombatTrackerEvent::SetSource(CAgent* agent) { m_sourceId = agent ? agent->GetAgentId() : 0; }

void CCombatTrackerEvent::SetTarget(CAgent* agent) { m_targetId = agent ? agent->GetAgentId() : 0; }

// ---- The tracker ----

CCombatTracker::CCombatTracker() : m_events(static_cast<int>(offsetof(CCombatTrackerEvent, m_link))) {}

CCombatTracker::~CCombatTracker() {
    // Left in play at exit: nothing is told any more.
    while (CCombatTrackerEvent* event = m_events.Head())
        FreeEvent(event, false);
    // The array holds plain pointers, so each history must be deleted before the storage is
    // released.
    for (unsigned i = 0; i < m_histories.Count(); ++i)
        MemDelete(m_histories[i].value);
    m_histories.Entries().Free();
}

// The cast lets the const getters use Find; the entry is only read here.
CCombatantHistory* CCombatTracker::FindHistory(uint32_t agentId) const {
    auto* self = const_cast<TSortedArray<CCombatantHistory*>*>(&m_histories);
    auto* entry = self->Find(agentId);
    return entry ? entry->value : nullptr;
}

// The caller starts with 0 and passes the same variable until null comes back. Adding or removing
// a combatant shifts the positions, so such a change during the walk can skip or repeat an agent.
CAgent* CCombatTracker::EnumCombatants(unsigned* enumIndex) const {
    ASSERTMSG(enumIndex, "enumIndex");
    if (*enumIndex >= m_histories.Count())
        return nullptr;
    return m_histories[(*enumIndex)++].value->GetAgent();
}

// Reads one value from the agent's history. A null or untracked agent gives the absent value, so a
// health ratio of 0 does not prove that the agent has no health left.
#define COMBAT_TRACKER_READ(name, call, absent)                          \
    float CCombatTracker::name(const CAgent* agent) const {             \
        ASSERTMSG(m_isInitialized, "m_isInitialized");                   \
        CCombatantHistory* history = agent ? FindHistory(agent->GetAgentId()) : nullptr; \
        return history ? history->call : absent;                         \
    }
COMBAT_TRACKER_READ(GetWarningIntensity, GetWarningIntensity(), 0.0f)
COMBAT_TRACKER_READ(GetHealthRatioTarget, GetHealthSpring().target, 0.0f)
COMBAT_TRACKER_READ(GetHealthRatio, GetHealthSpring().value, 0.0f)
COMBAT_TRACKER_READ(GetSecondaryRatioTarget, GetSecondarySpring().target, 0.0f)
COMBAT_TRACKER_READ(GetSecondaryRatio, GetSecondarySpring().value, 0.0f)
COMBAT_TRACKER_READ(GetEnergyRatio, GetEnergySpring().value, 0.0f)
#undef COMBAT_TRACKER_READ

int CCombatTracker::GetWarningState(const CAgent* agent) const {
    ASSERTMSG(m_isInitialized, "m_isInitialized");
    CCombatantHistory* history = agent ? FindHistory(agent->GetAgentId()) : nullptr;
    // An untracked agent and a warning at full intensity both report 1; the history's own state
    // shows only below 1.0.
    if (!history || history->GetWarningIntensity() >= 1.0f)
        return 1;
    return history->GetWarningState();
}

// Leads to the next older event, since new ones are put in at the head.
CCombatTrackerEvent* CCombatTracker::GetNextEvent(const CCombatTrackerEvent* event) const {
    ASSERTMSG(event, "event");
    return m_events.Next(event);
}

// Walks the whole list, as no count is stored.
unsigned CCombatTracker::GetEventCount() const {
    unsigned count = 0;
    for (CCombatTrackerEvent* event = m_events.Head(); event; event = m_events.Next(event))
        ++count;
    return count;
}

// Ignored before EnterVara and for agents that CanBeCombatant refuses.
void CCombatTracker::AddCombatant(CAgent* agent) {
    if (!m_isInitialized || !agent || !CCombatantHistory::CanBeCombatant(agent))
        return;
    // On a miss Find leaves the insert position here, and InsertAt uses it to keep the ids sorted:
    // with 10 and 30 present, 20 goes in at 1.
    unsigned index = 0;
    // A second view of one agent keeps the first history.
    if (m_histories.Find(agent->GetAgentId(), &index))
        return;
    CCombatantHistory* history = MemNew<CCombatantHistory>(MemCategoryGetUI(), agent, static_cast<ICombatEventSink*>(this));
    m_histories.InsertAt(index, agent->GetAgentId()).value = history;
    // Told after the insert, so a listener can already read the new combatant through the getters.
    m_notifier.Notify(&ICombatTrackerNotify::OnCombatantAdded, agent);
}

void CCombatTracker::RemoveCombatant(CAgent* agent) {
    if (agent)
        RemoveCombatantId(agent->GetAgentId(), agent);
}

// The id decides what is removed; the agent pointer is only handed on to the listeners.
void CCombatTracker::RemoveCombatantId(uint32_t agentId, CAgent* agent) {
    unsigned index = 0;
    auto* entry = m_histories.Find(agentId, &index);
    if (!entry)
        return;
    // Listeners are told while the history is still in place, so they can read its last values.
    m_notifier.Notify(&ICombatTrackerNotify::OnCombatantRemoved, agent);
    // Saved first, because the entry is no longer this combatant's after RemoveAt.
    CCombatantHistory* history = entry->value;
    m_histories.RemoveAt(index);
    MemDelete(history);
    // Ticks other histories still hold back go with the agent they name.
    for (unsigned i = 0; i < m_histories.Count(); ++i)
        m_histories[i].value->ForgetAgent(agentId);
    for (CCombatTrackerEvent* event = m_events.Head(); event;) {
        // Taken before the event may be deleted, as its link goes with it.
        CCombatTrackerEvent* next = m_events.Next(event);
        // An event that names the agent goes even if the other agent in it is still tracked.
        if (event->Names(agentId))
            FreeEvent(event, true);
        event = next;
    }
}

// Unlinks and deletes the event. Listeners hear of it while it is still linked and readable, but
// must not keep the pointer.
void CCombatTracker::FreeEvent(CCombatTrackerEvent* event, bool notify) {
    if (notify)
        m_notifier.Notify(&ICombatTrackerNotify::OnEventRemoved, event);
    m_events.Unlink(event);
    MemDelete(event);
}

// The tracker owns the event from here on and releases it with MemDelete, so it has to be
// allocated to match.
void CCombatTracker::OnEvent(CCombatTrackerEvent* event) {
    m_events.InsertHead(event);
    TArray<char16_t> line;
    uint32_t channel = 0;
    if (BuildChatLine(event, &line, &channel)) {
        // The pet counts as the player here too, so its hits take the same direction value, 4, as
        // the player's.
        const uint32_t direction = CombatTrackerInvolvesPlayer(event->GetSourceAgent()) ? 4 : 3;
        WldChatAddCoded(channel, direction, TextCoded(line.Data()));
    }
    m_notifier.Notify(&ICombatTrackerNotify::OnEventAdded, event);
}

void CCombatTracker::Advance(float seconds) {
    if (!m_isInitialized)
        return;
    for (unsigned i = 0; i < m_histories.Count(); ++i)
        m_histories[i].value->Update(seconds);
    // New events enter at the head, so ageing starts at the tail and stops at the first event that
    // is young enough.
    while (CCombatTrackerEvent* oldest = m_events.Tail()) {
        // An event whose age equals the limit is already dropped, because staying needs an age
        // strictly below it.
        if (COMBAT_TRACKER_EVENT_SECONDS > oldest->GetAge())
            break;
        FreeEvent(oldest, true);
    }
}

void CCombatTracker::EnterVara() {
    ASSERTMSG(!m_isInitialized, "!m_isInitialized");
    // Set before the views are walked, since AddCombatant refuses everything until then.
    m_isInitialized = true;
    // Existing views go through the same handler that later ones reach by notification. Without a
    // view context the tracker is still initialized but starts with no combatants.
    if (AgentView::CContext* context = AgentView::AgentViewContextGet()) {
        TArray<AgentView::CAvCharacter*> views;
        context->GetCharacterViews(&views);
        for (AgentView::CAvCharacter* view : views)
            OnCharacterViewCreated(view);
        context->AddNotify(this);
        // Remembers that the registration took place, so LeaveVara takes back only what was added.
        m_avRegistered = true;
    }
}

void CCombatTracker::RegisterNotify(ICombatTrackerNotify* notify) {
    // A second registration is ignored, so a listener is not told twice.
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CCombatTracker::UnregisterNotify(ICombatTrackerNotify* notify) { m_notifier.Remove(notify); }

void CCombatTracker::LeaveVara() {
    ASSERTMSG(m_isInitialized, "m_isInitialized");
    // The last notice, and the moment for listeners to unregister: the next assertion expects none
    // to be left, so the removals below reach nobody.
    m_notifier.Notify(&ICombatTrackerNotify::OnShutdown);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    if (m_avRegistered) {
        if (AgentView::CContext* context = AgentView::AgentViewContextGet())
            context->RemoveNotify(this);
        m_avRegistered = false;
    }
    // Taken from the end, so no remaining entry has to move. The count is read again on each pass
    // because RemoveCombatantId shrinks the array.
    while (m_histories.Count()) {
        const unsigned last = m_histories.Count() - 1;
        RemoveCombatantId(m_histories[last].key, m_histories[last].value->GetAgent());
    }
    m_histories.Entries().Free();
    // Removing the combatants already took the events that name them; this clears the rest.
    while (CCombatTrackerEvent* event = m_events.Head())
        FreeEvent(event, false);
    m_isInitialized = false;
}

// Goes from the view to the character and on to its agent. An agent that is already tracked does
// no harm, as AddCombatant keeps the first history.
void CCombatTracker::OnCharacterViewCreated(AgentView::CAvCharacter* view) {
    CharClient::CContext* context = CharClientContext();
    if (!view || !context)
        return;
    if (CharClient::CCharacter* character = context->CharacterGet(view->GetAgentId()))
        AddCombatant(character->GetAgent());
}

void CCombatTracker::OnCharacterViewDestroyed(AgentView::CAvCharacter* view) {
    if (!view)
        return;
    const uint32_t agentId = view->GetAgentId();
    // The agent comes from the history, so removal does not depend on the character still being
    // found.
    CCombatantHistory* history = FindHistory(agentId);
    if (history)
        RemoveCombatantId(agentId, history->GetAgent());
}

// ---- Chat lines ----

bool CCombatTracker::BuildChatLine(const CCombatTrackerEvent* event, TArray<char16_t>* buffer,
                                   uint32_t* channelOut) const {
    // The channel is meaningful only when the result is true, which is the only case in which
    // OnEvent uses it.
    ASSERTMSG(channelOut, "channelOut");
    *channelOut = 42;
    CAgent* source = event->GetSourceAgent();
    if (!source)
        return false;
    const CombatSkillInfo skill = CombatTrackerSkillInfo(event->GetSourceSkillDef());
    if (!skill.codedName || !skill.codedName[0])
        return false;
    // True for the pet as well, while the target test accepts only the controlled agent. A foe
    // hitting the pet therefore gives no line.
    const bool sourceIsPlayer = CombatTrackerInvolvesPlayer(source);
    CAgent* player = CombatTrackerPlayerAgent();
    const bool targetIsPlayer = player && event->GetTargetAgent() == player;
    // Selects the text: 0 incoming, 1 outgoing, 2 self. The pet hitting its owner also counts as
    // self, with the pet as the other agent.
    unsigned relation;
    // Can be null for an outgoing event whose target is not found; CharacterOf accepts that and
    // the unknown-agent text is used.
    CAgent* other;
    if (sourceIsPlayer && targetIsPlayer)
        relation = 2, other = source;
    else if (sourceIsPlayer)
        relation = 1, other = event->GetTargetAgent();
    else if (targetIsPlayer)
        relation = 0, other = source;
    else
        return false;
    const LineChoice* choice = ChooseLine(*event);
    // A text id of 0 means that this relation has no line, such as a block between the player and
    // the pet.
    if (!choice || !choice->text[relation])
        return false;
    const unsigned way = sourceIsPlayer ? 1 : 0;
    const uint32_t channel = choice->channel[way];
    uint32_t logType = choice->logType[way];
    if (logType == COMBAT_LOG_FROM_CHANNEL)
        logType = LogTypeFromChannel(channel);
    UiColor colour{0xFF, 0xFF, 0xFF, 0xFF};
    // Lets only real log types through; the marker value leaves the number white.
    if (logType < UI_COMBAT_LOG_TYPES) {
        if (CContext* ui = UiContextGet())
            colour = ui->GetCombatLogColor(logType);
        else
            CContext::GetCombatLogDefaultColor(&colour, logType);
    }
    // A negative second amount turns the number grey, whatever colour the log type gave.
    if (event->GetEventType() == COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT && event->GetSecondAmount() < 0.0f)
        colour = UiColor{0xA0, 0xA0, 0xA0, 0xFF};
    // Room for '#', six hex digits and the terminator, as in "#A0A0A0".
    char narrow[8];
    std::snprintf(narrow, sizeof narrow, "#%02X%02X%02X", colour.r, colour.g, colour.b);
    char16_t colourText[8] = {};
    // Seven characters are widened; the eighth was zeroed above and ends the string.
    for (int i = 0; i < 7; ++i)
        colourText[i] = static_cast<char16_t>(narrow[i]);

    // The other agent's name: a character's own, else the unknown-agent text.
    TArray<char16_t> nameBuffer;
    TextCoded name;
    CharClient::CCharacter* otherCharacter = CharacterOf(other);
    const char16_t* plainName = otherCharacter ? otherCharacter->GetName() : nullptr;
    if (plainName && plainName[0])
        name = TextSetBufferStrWithParams(&nameBuffer, UI_TEXT_LITERAL_LINE,
                                          {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(plainName))});
    else
        name = TextSetBufferStr(&nameBuffer, TEXT_UNKNOWN_AGENT);

    // The amounts are added before the sign is dropped, so opposite signs cancel out. Amounts of
    // -100.4 and -20.3 give 120.7, which rounds to 121.
    const double total = std::fabs(static_cast<double>(event->GetFirstAmount()) + event->GetSecondAmount());
    const uint32_t number = static_cast<uint32_t>(std::floor(total + 0.5));
    // The texts nest: the number goes into the coloured text, and that into the line. Their
    // buffers stay in scope until the line is built.
    TArray<char16_t> numberBuffer, colouredBuffer;
    const TextCoded numberText =
        TextSetBufferStrWithParams(&numberBuffer, TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, number)});
    const TextCoded coloured = TextSetBufferStrWithParams(
        &colouredBuffer, TEXT_COLOURED,
        {TextParam::Literal(7, TextLiteral(colourText)), TextParam::Coded(14, numberText)});
    // Each line text gets the same three parameters: the other agent's name, the coloured number
    // and the skill name.
    TextSetBufferStrWithParams(buffer, choice->text[relation],
                               {TextParam::Coded(13, name), TextParam::Coded(14, coloured),
                                TextParam::Coded(15, TextCoded(skill.codedName))});
    *channelOut = channel;
    return buffer->Count() != 0;
}

// Made on the first call and destroyed at program exit, when the destructor releases whatever
// LeaveVara has not.
CCombatTracker* CombatTrackerGet() {
    static CCombatTracker s_tracker;
    return &s_tracker;
}

}  // namespace Ui
