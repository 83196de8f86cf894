// One combatant's listener: events from its character, meters, warnings.

#include "Vara/Ui/Services/CombatTracker/CombatantHistory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

namespace {

// Hit flags of the server's combat event.
constexpr uint32_t HIT_CRITICAL = 0x1;
constexpr uint32_t HIT_4 = 0x4;
constexpr uint32_t HIT_FUMBLE = 0x10;
constexpr uint32_t HIT_100 = 0x100;

// The server's bits and the event's bits differ in value, so they are mapped one by one instead of
// copied: the server's 0x10 is a fumble, while 0x10 in an event is COMBAT_EVENT_FLAG_HIT_100. A
// hit of 0x111 becomes 0x02 | 0x08 | 0x10 = 0x1A. Bits without a mapping are dropped.
uint32_t EventFlagsFromHit(uint32_t hitFlags) {
    uint32_t flags = 0;
    if (hitFlags & HIT_CRITICAL)
        flags |= COMBAT_EVENT_FLAG_CRITICAL;
    if (hitFlags & HIT_4)
        flags |= COMBAT_EVENT_FLAG_HIT_4;
    if (hitFlags & HIT_FUMBLE)
        flags |= COMBAT_EVENT_FLAG_FUMBLE;
    if (hitFlags & HIT_100)
        flags |= COMBAT_EVENT_FLAG_HIT_100;
    return flags;
}

// Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2. RecordCombatHit therefore
// rounds before it changes the sign.
float RoundHalfUp(float x) { return std::floor(x + 0.5f); }

// The negated comparison also catches a maximum that is NaN, which a test for maximum <= 0 would
// let through to the division.
float Ratio(float current, float maximum) {
    // A pool without a maximum reads empty.
    if (!(maximum > 0.0f))
        return 0.0f;
    return std::clamp(current / maximum, 0.0f, 1.0f);
}

// The output is filled in any case: a null agent or one without a collider reads as the origin.
void AgentPosition(const CAgent* agent, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (IAgentCollider* collider = agent ? agent->GetCollider() : nullptr)
        collider->GetPosition(out);
}

// Id 0, no character context and an id the context has no character for all give null, which
// callers pass on as an event without a source.
CAgent* AgentById(uint32_t agentId) {
    CharClient::CContext* context = agentId ? CharClientContext() : nullptr;
    CharClient::CCharacter* character = context ? context->CharacterGet(agentId) : nullptr;
    return character ? character->GetAgent() : nullptr;
}

}  // namespace

void CombatSpring::Step(float dt) {
    // At rest on its target a step changes nothing (every term is 0).
    if (value == target && velocity == 0.0f)
        return;
    SpringTween::Step(smoothTime, dt, target, &value, &velocity);
}

// A null agent takes the type ~0u, which matches none of the three, so callers need no null check.
bool CCombatantHistory::CanBeCombatant(const CAgent* agent) {
    const uint32_t type = agent ? agent->GetType() : ~0u;
    return type == COMBAT_AGENT_TYPE_CHARACTER || type == COMBAT_AGENT_TYPE_GADGET || type == COMBAT_AGENT_TYPE_ATTACK_TARGET;
}

// The agent must not be null, as the initializers already read its id. The queue is threaded
// through the event's own m_link, so an event has to be unlinked here before another list can take
// it by that link.
CCombatantHistory::CCombatantHistory(CAgent* agent, ICombatEventSink* sink)
    : m_agent(agent),
      m_agentId(agent->GetAgentId()),
      m_queue(static_cast<int>(offsetof(CCombatTrackerEvent, m_link))),
      m_sink(sink) {
    if (agent->GetType() == COMBAT_AGENT_TYPE_CHARACTER) {
        CharClient::CContext* context = CharClientContext();
        // Only a finalized character tells its listeners that it goes.
        m_character = context ? context->CharacterFindFinalized(m_agentId) : nullptr;
        if (m_character) {
            m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
            m_flags |= COMBAT_HISTORY_CHARACTER_REGISTERED;
            if (m_character->IsPlayer())
                m_flags |= COMBAT_HISTORY_PLAYER;
            // Health and stats that exist already are picked up by calling the handlers directly;
            // ones that come later arrive through the same handlers as notifications.
            OnHealthCreated(m_character);
            OnCoreStatsReady(m_character);
            FollowEndurance();
        }
    }
    // Targets are computed before the snap so that the health meters start at the agent's present
    // ratios instead of sweeping up from 0.
    ComputeTargets();
    m_energy.Snap(m_energy.target);
    m_health.Snap(m_health.target);
    m_secondary.Snap(m_secondary.target);
}

// Events still waiting in the queue belong to the history and are freed without reaching the sink,
// so no listener hears of them.
CCombatantHistory::~CCombatantHistory() {
    Unregister();
    while (CCombatTrackerEvent* event = m_queue.Head()) {
        m_queue.Unlink(event);
        MemDelete(event);
    }
}

// Can run twice: OnCharacterDestroyed calls it and the destructor calls it again. Each pointer is
// cleared once its listener is removed, so the second pass finds nothing to do. With m_character
// null, ComputeTargets holds the meters at 0.
void CCombatantHistory::Unregister() {
    if (m_endurance) {
        m_endurance->UnregisterNotify(static_cast<CharClient::IEnduranceNotify*>(this));
        m_endurance = nullptr;
        m_flags &= ~COMBAT_HISTORY_ENDURANCE_REGISTERED;
    }
    if (m_coreStats) {
        m_coreStats->UnregisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
        m_coreStats = nullptr;
        m_flags &= ~COMBAT_HISTORY_CORE_STATS_REGISTERED;
    }
    if (m_healthObject) {
        m_healthObject->UnregisterNotify(static_cast<CharClient::IHealthNotify*>(this));
        m_healthObject = nullptr;
        m_flags &= ~COMBAT_HISTORY_HEALTH_REGISTERED;
    }
    if (m_character && (m_flags & COMBAT_HISTORY_CHARACTER_REGISTERED))
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_flags &= ~COMBAT_HISTORY_CHARACTER_REGISTERED;
    m_character = nullptr;
}

CharClient::CCharacter* CCombatantHistory::Character() const { return m_character; }

void CCombatantHistory::ForgetAgent(uint32_t agentId) {
    for (CCombatTrackerEvent* event = m_queue.Head(); event;) {
        // Read the successor first, since the event may be freed below.
        CCombatTrackerEvent* next = m_queue.Next(event);
        if (event->Names(agentId)) {
            m_queue.Unlink(event);
            MemDelete(event);
        }
        event = next;
    }
}

// Walks the whole list. Ticks that Queue merged count as one event.
unsigned CCombatantHistory::GetQueuedCount() const {
    unsigned count = 0;
    for (CCombatTrackerEvent* event = m_queue.Head(); event; event = m_queue.Next(event))
        ++count;
    return count;
}

// ---- Events ----

CCombatTrackerEvent* CCombatantHistory::NewEvent(uint32_t type, CAgent* source, CAgent* target) {
    // The caller owns the new event until it hands it to the sink or to Queue. The position is a
    // snapshot taken now, of the target or, without one, of this history's agent, so it does not
    // follow later movement.
    CCombatTrackerEvent* event = MemNew<CCombatTrackerEvent>(MemCategoryGetUI());
    event->m_eventType = type;
    event->SetSource(source);
    event->SetTarget(target);
    AgentPosition(target ? target : m_agent, event->m_position);
    return event;
}

void CCombatantHistory::RecordCombatHit(float amountA, float amountB, const void* skill, CAgent* source,
                                    uint32_t hitFlags) {
    if (!CombatTrackerShouldRecord(source, m_agent))
        return;
    // A hit reports damage as positive amounts while events carry signed health changes, so 12.5
    // becomes 13 and then -13. Subtracting from 0.0f keeps a zero amount at +0, where a plain
    // minus would give -0. The hit count of 0 means the event is not split into ticks.
    MakeHealthEvent(0.0f - RoundHalfUp(amountA), 0.0f - RoundHalfUp(amountB), skill, source, EventFlagsFromHit(hitFlags), 0);
}

void CCombatantHistory::RecordHealthChange(float amount1, float amount2, uint32_t changeKind, const void* skill,
                                        CAgent* source, uint32_t hitCount) {
    // A loss of kind 0 from a skill that is no condition makes no event here; direct hits have
    // their own way in through RecordCombatHit. Gains, condition losses and other kinds go on. The
    // amounts are signed already, so they are neither negated nor rounded.
    if ((amount1 < 0.0f || amount2 < 0.0f) && !CombatTrackerSkillInfo(skill).isCondition && changeKind == 0)
        return;
    if (!CombatTrackerShouldRecord(source, m_agent))
        return;
    MakeHealthEvent(amount1, amount2, skill, source, 0, hitCount);
}

// Makes one event for the whole change and, for condition damage with a hit count, one more for
// each tick by calling itself. The ticks pass a count of 0, which stops the recursion after one
// level. The whole event keeps the original count and is still handed on after its ticks.
void CCombatantHistory::MakeHealthEvent(float first, float second, const void* skill, CAgent* source,
                                        uint32_t flags, uint32_t hitCount) {
    CCombatTrackerEvent* event = NewEvent(COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT, source, m_agent);
    event->m_amount[0] = first;
    event->m_amount[1] = second;
    event->m_skill = skill;
    event->m_flags = flags;
    event->m_hitCount = hitCount;
    if (event->IsConditionDamage() && hitCount > 0) {
        // The server's count can be anything: the ticks are one level deep
        // and capped.
        const uint32_t ticks = std::min(hitCount, COMBAT_HISTORY_MAX_TICKS);
        // The division uses the capped count, so the ticks add up to the whole amount: -300 over 3
        // hits gives three ticks of -100, and -1000 over 200 hits gives 50 ticks of -20.
        for (uint32_t i = 0; i < ticks; ++i)
            if (CombatTrackerShouldRecord(source, m_agent))
                MakeHealthEvent(first / static_cast<float>(ticks), second / static_cast<float>(ticks), skill, source,
                                flags, 0);
    }
    // Both branches give the event away, and Queue may free it at once, so it must not be used
    // after this.
    if (event->IsDisplayedBuffDamage())
        Queue(event);
    else
        m_sink->OnEvent(event);
}

// Takes ownership of the event. Unless the interface flag keeps ticks apart, an event whose skill
// is already waiting is added to the queued one and freed. The queued event keeps its place,
// source, flags and position, and the spacing stays as it was because the count did not change.
void CCombatantHistory::Queue(CCombatTrackerEvent* event) {
    CContext* ui = UiContextGet();
    if (!(ui && ui->IsUiFlagSet(UI_FLAG_SEPARATE_CONDITION_TICKS))) {
        for (CCombatTrackerEvent* queued = m_queue.Head(); queued; queued = m_queue.Next(queued)) {
            if (queued->m_skill != event->m_skill)
                continue;
            queued->m_amount[0] += event->m_amount[0];
            queued->m_amount[1] += event->m_amount[1];
            MemDelete(event);
            return;
        }
    }
    // Has to be read before the insert, after which the queue is never empty.
    const bool hadEvents = !m_queue.IsEmpty();
    m_queue.InsertHead(event);
    // The spacing spreads the waiting events over about one second: 4 events give 0.25 s between
    // them. Into an empty queue the event comes with no wait and leaves at the next Update with
    // time to spend. Otherwise the current wait can only get shorter, so a stream of new ticks
    // does not hold back the older ones.
    m_spacing = 1.0f / static_cast<float>(GetQueuedCount());
    m_remaining = hadEvents ? std::min(m_remaining, m_spacing) : 0.0f;
}

// ---- Character notifications ----

void CCombatantHistory::OnCharacterEvent14(CharClient::CCharacter*, float a, float b, const void* skill, int32_t,
                                           int32_t, CAgent* source, uint8_t, uint16_t hitFlags) {
    RecordCombatHit(a, b, skill, source, hitFlags);
}

void CCombatantHistory::OnDied(CharClient::CCharacter*, uint32_t) {
    // On a map of a non-default mode the first test fails and the record filter is not asked, so
    // the death is recorded whoever the combatant is.
    if (!CharWorld().IsCurrentMapNonDefaultMode() && !CombatTrackerShouldRecord(nullptr, m_agent))
        return;
    m_sink->OnEvent(NewEvent(COMBAT_TRACKER_EVENT_TYPE_DEATH, nullptr, m_agent));
}

void CCombatantHistory::OnDowned(CharClient::CCharacter*, uint32_t) {
    // Same rule as in OnDied: the filter applies only when the map is not of a non-default mode.
    if (!CharWorld().IsCurrentMapNonDefaultMode() && !CombatTrackerShouldRecord(nullptr, m_agent))
        return;
    m_sink->OnEvent(NewEvent(COMBAT_TRACKER_EVENT_TYPE_DOWNED, nullptr, m_agent));
}

// Called by the constructor and as a notification, so it may see the same object twice; the second
// time is ignored to avoid registering twice. A different object replaces the old one, which loses
// its listener first.
void CCombatantHistory::OnHealthCreated(CharClient::CCharacter* character) {
    CharClient::CHealth* health = character ? character->GetHealth() : nullptr;
    if (!health || health == m_healthObject)
        return;
    if (m_healthObject)
        m_healthObject->UnregisterNotify(static_cast<CharClient::IHealthNotify*>(this));
    m_healthObject = health;
    health->RegisterNotify(static_cast<CharClient::IHealthNotify*>(this));
    m_flags |= COMBAT_HISTORY_HEALTH_REGISTERED;
}

// Follows the same pattern as OnHealthCreated: null or the known object changes nothing, and a new
// one takes over the registration.
void CCombatantHistory::OnCoreStatsReady(CharClient::CCharacter* character) {
    CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!stats || stats == m_coreStats)
        return;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
    m_coreStats = stats;
    stats->RegisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
    m_flags |= COMBAT_HISTORY_CORE_STATS_REGISTERED;
}

void CCombatantHistory::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
    m_coreStats = nullptr;
    m_flags &= ~COMBAT_HISTORY_CORE_STATS_REGISTERED;
}

void CCombatantHistory::OnExperienceChanged(CharClient::CCharacter*, uint32_t previous, uint32_t bonusPart,
                                            uint32_t) {
    if (!m_coreStats || !CombatTrackerShouldRecord(m_agent, m_agent))
        return;
    CCombatTrackerEvent* event = NewEvent(COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT, m_agent, m_agent);
    // The widening to 64 bits keeps the unsigned values from wrapping when the total has dropped
    // below the previous one. With 1500 now, 1000 before and a bonus part of 100, the base amount
    // is 400 and the bonus amount 100.
    event->m_amount[0] = static_cast<float>(static_cast<int64_t>(m_coreStats->GetExperience()) - previous - bonusPart);
    event->m_amount[1] = static_cast<float>(bonusPart);
    m_sink->OnEvent(event);
}

void CCombatantHistory::OnCharacterDestroyed(CharClient::CCharacter*) {
    // The tracker frees this history and the events naming its agent; nothing
    // of this object may be touched after the call.
    Unregister();
    CombatTrackerGet()->RemoveCombatant(m_agent);
}

void CCombatantHistory::OnHealthChange(CharClient::CCharacter*, float healthDelta, float decayingDelta,
                                       uint32_t kind, uint32_t, uint32_t sourceAgentId, uint32_t hitCount) {
    // The source comes as an id and may resolve to null; the event is then judged by the record
    // filter and made without a source.
    RecordHealthChange(healthDelta, decayingDelta, kind, nullptr, AgentById(sourceAgentId), hitCount);
}

// A player's endurance may come after the history: it is looked for again
// each step.
void CCombatantHistory::FollowEndurance() {
    if (!(m_flags & COMBAT_HISTORY_PLAYER) || !m_character)
        return;
    CharClient::CEndurance* endurance = m_character->GetEndurance();
    // Nothing changed in most steps, and this also covers a player who still has no endurance,
    // where both are null.
    if (endurance == m_endurance)
        return;
    if (m_endurance)
        m_endurance->UnregisterNotify(static_cast<CharClient::IEnduranceNotify*>(this));
    m_endurance = endurance;
    if (endurance)
        endurance->RegisterNotify(static_cast<CharClient::IEnduranceNotify*>(this));
    m_flags = endurance ? m_flags | COMBAT_HISTORY_ENDURANCE_REGISTERED : m_flags & ~COMBAT_HISTORY_ENDURANCE_REGISTERED;
}

void CCombatantHistory::OnEndurancePointsChanged(CharClient::CCharacter*, uint32_t previousPoints) {
    if (!m_endurance)
        return;
    // Only the event depends on the record filter; the meter's target below is updated either way.
    // Going from 100 points to 50 gives an amount of -50.
    if (CombatTrackerShouldRecord(nullptr, m_agent)) {
        CCombatTrackerEvent* event = NewEvent(COMBAT_TRACKER_EVENT_TYPE_ENERGY_ADJUSTMENT, nullptr, m_agent);
        event->m_amount[0] = static_cast<float>(m_endurance->GetPoints()) - static_cast<float>(previousPoints);
        m_sink->OnEvent(event);
    }
    m_energy.target = std::clamp(m_endurance->GetFraction(), 0.0f, 1.0f);
}

// Clearing the pointer here keeps FollowEndurance from later unregistering from an object that is
// gone.
void CCombatantHistory::OnEnduranceDestroyed(CharClient::CCharacter*) {
    if (m_endurance)
        m_endurance->UnregisterNotify(static_cast<CharClient::IEnduranceNotify*>(this));
    m_endurance = nullptr;
    m_flags &= ~COMBAT_HISTORY_ENDURANCE_REGISTERED;
}

void CCombatantHistory::OnHealthDestroyed(CharClient::CCharacter*) {
    if (m_healthObject)
        m_healthObject->UnregisterNotify(static_cast<CharClient::IHealthNotify*>(this));
    m_healthObject = nullptr;
    m_flags &= ~COMBAT_HISTORY_HEALTH_REGISTERED;
}

// ---- Meters and warning ----

void CCombatantHistory::ComputeTargets() {
    // Gadgets and attack targets have no character, nor does a history after Unregister. Their
    // meters jump to 0 instead of gliding there.
    if (!m_character) {
        m_energy.Snap(0.0f);
        m_health.Snap(0.0f);
        m_secondary.Snap(0.0f);
        return;
    }
    // Asked of the character each time; m_healthObject serves only to keep track of the
    // registration.
    CharClient::CHealth* health = m_character->GetHealth();
    m_health.target = health ? Ratio(health->GetHealth(), health->GetMaxHealth()) : 0.0f;
    // Measured against maximum health, so both meters share one scale: 5000 against a maximum of
    // 20000 reads 0.25.
    m_secondary.target = health ? Ratio(health->GetDecayingValue(), health->GetMaxHealth()) : 0.0f;
}

// On false the ratio is left untouched, and EvaluateWarning stays with state 1, no warning.
bool CCombatantHistory::WarningRatio(float* ratio) const {
    CharClient::CHealth* health = m_character ? m_character->GetHealth() : nullptr;
    if (!health)
        return false;
    *ratio = Ratio(health->GetHealth(), health->GetMaxHealth());
    return true;
}

void CCombatantHistory::EvaluateWarning() {
    float ratio = 0.0f;
    int computed = 1;
    // State 2 is below 0.33, state 0 from 0.33 up to but not including 0.5, and state 1 is no
    // warning. A ratio of 0.4 gives 0.
    if (m_character && m_character->IsAlive() && WarningRatio(&ratio))
        computed = ratio < 0.33f ? 2 : ratio < 0.5f ? 0 : 1;
    // From no warning, a low ratio is first only pending, with a random delay of up to half a
    // second. If health recovers before the delay has run out, the pending warning is dropped and
    // nothing is published. A change between 0 and 2 during the delay swaps the pending state
    // without restarting the timer.
    if (m_warningState == 1) {
        if (m_warningPending == 1 && computed != 1) {
            m_warningPending = computed;
            m_warningTimer = RandomFloat01() * 0.5f;
            return;
        }
        if (m_warningPending != 1 && computed == 1) {
            m_warningPending = 1;
            m_warningTimer = 0.0f;
            return;
        }
    }
    m_warningPending = computed;
}

void CCombatantHistory::PublishWarning() {
    // The exact comparison with 0 works because Update clamps the timer there.
    if (m_warningTimer != 0.0f || m_warningPending == 1)
        return;
    m_warningState = m_warningPending;
    // The timer now measures the pulse: 1 s for state 0 and 0.5 s for state 2. While a warning
    // stays pending, each timer run ends in another publication, so listeners are called once per
    // pulse, even with the same state.
    m_warningTimer = m_warningState == 0 ? 1.0f : 0.5f;
    m_sink->GetNotifier().Notify(&ICombatTrackerNotify::OnWarningStateChanged, m_agent, m_warningState);
}

// Derived from the time left in the pulse: the intensity climbs from 0 to 1 over the first half
// and holds at 1 for the second. In state 0 a timer of 0.75 gives t = 0.25 and an intensity of
// 0.5; in state 2 a timer of 0.4 gives t = 0.1 and 0.4.
float CCombatantHistory::GetWarningIntensity() const {
    if (m_warningState == 0) {
        const float t = 1.0f - m_warningTimer;
        return t < 0.5f ? t * 2.0f : 1.0f;
    }
    if (m_warningState == 2) {
        const float t = 0.5f - m_warningTimer;
        return t < 0.25f ? t * 4.0f : 1.0f;
    }
    return 0.0f;
}

void CCombatantHistory::Update(float seconds) {
    // Warning and endurance are kept up only for the player's own agent. The timer runs down
    // first, so that a delay ending in this step can publish in this step.
    if ((m_flags & COMBAT_HISTORY_PLAYER) && m_agent == CombatTrackerPlayerAgent()) {
        m_warningTimer = std::max(0.0f, m_warningTimer - seconds);
        EvaluateWarning();
        PublishWarning();
        // Comes before the fraction is read, so that the target is taken from the character's
        // present endurance object.
        FollowEndurance();
        m_energy.target = m_endurance ? std::clamp(m_endurance->GetFraction(), 0.0f, 1.0f) : 0.0f;
        m_energy.Step(seconds);
    }
    ComputeTargets();
    m_health.Step(seconds);
    m_secondary.Step(seconds);
    float dt = seconds;
    // One long step can release several events. The spacing is above 0 whenever the queue holds
    // something, because Queue sets it on each insert, so the loop ends.
    while (!m_queue.IsEmpty() && dt > 0.0f) {
        if (dt < m_remaining) {
            m_remaining -= dt;
            dt = 0.0f;
            break;
        }
        // New events enter at the head, so the tail is the oldest and events leave in order of
        // arrival. It is unlinked before the sink gets it, as ownership passes with the call.
        CCombatTrackerEvent* oldest = m_queue.Tail();
        m_queue.Unlink(oldest);
        m_sink->OnEvent(oldest);
        m_remaining = m_spacing;
        dt -= m_spacing;
    }
}

}  // namespace Ui
