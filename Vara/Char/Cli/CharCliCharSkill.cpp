// Character meters, ability timelines and the small player helpers.

#include "Vara/Char/Cli/CharCliCharSkill.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"

namespace CharClient {

namespace {

// While no finder is set, every lookup ends without data, and skills get no timeline.
AbilityAnimationFinder s_animationFinder = nullptr;

// NaN fails both comparisons and would pass straight through, so callers must rule it out first.
// The maximum must not be negative, or the result could be.
float ClampMeter(float value, float maximum) { return value < 0.0f ? 0.0f : value > maximum ? maximum : value; }

}  // namespace

// ---- Meter ----

bool CharMeterSetValue(CCharMeter& meter, float value) {
    DATA_CHECK(std::isfinite(value), false, "meter: value %f is not finite", static_cast<double>(value));
    // The server's value can run past the maximum it sent before (or below
    // 0) for a frame; the bar shows the nearest value it can.
    (void)DATA_CHECK_OK(value >= 0.0f && value <= meter.m_valueMax, "meter: value %f outside [0, %f], clamped",
                        static_cast<double>(value), static_cast<double>(meter.m_valueMax));
    // A value out of range is logged but still counts as success: with a maximum of 100, 130 is
    // stored as 100 and -5 as 0.
    meter.current = ClampMeter(value, meter.m_valueMax);
    return true;
}

bool CharMeterSetMax(CCharMeter& meter, float maximum) {
    DATA_CHECK(std::isfinite(maximum) && maximum >= 0.0f, false, "meter: %s (%f)", "valueMax >= 0.0f",
               static_cast<double>(maximum));
    // An unchanged maximum returns early, which spares the current value the rounding of a
    // division and a multiplication.
    if (maximum == meter.m_valueMax)
        return true;
    // The fill fraction is kept, not the amount: 50 of 100 becomes 100 of 200. A meter whose
    // maximum was 0 counts as empty, which also avoids dividing by zero. To end with an exact
    // value, set the maximum first and the value after it.
    float fill = meter.m_valueMax > 0.0f ? meter.current / meter.m_valueMax : 0.0f;
    fill = fill < 0.0f ? 0.0f : fill > 1.0f ? 1.0f : fill;
    meter.m_valueMax = maximum;
    meter.current = ClampMeter(fill * maximum, maximum);
    return true;
}

void CharMeterAdd(CCharMeter& meter, float delta) {
    // A delta that is not finite is dropped without a report, unlike in the setters.
    if (std::isfinite(delta))
        meter.current = ClampMeter(meter.current + delta, meter.m_valueMax);
}

bool CharMeterSetRate(CCharMeter& meter, float rate) {
    DATA_CHECK(std::isfinite(rate), false, "meter: rate %f is not finite", static_cast<double>(rate));
    // The rate is in units per second and may be negative. The next advance applies it to all the
    // time since lastUpdate, so advance the meter first if the elapsed time should still count at
    // the old rate.
    meter.rate = rate;
    return true;
}

void CharMeterAdvance(CCharMeter& meter, uint32_t timeMs) {
    if (timeMs == meter.lastUpdate)
        return;
    // A clock that went back (a restarted world) moves nothing.
    const int32_t elapsed = static_cast<int32_t>(timeMs - meter.lastUpdate);
    // A lastUpdate of 0 means the meter has not started, so the first call only records the time.
    // The signed difference survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (meter.lastUpdate && elapsed > 0) {
        // At 40 with a rate of -10, 500 ms give 35.
        const float next = meter.current + static_cast<float>(elapsed) * 0.001f * meter.rate;
        meter.current = ClampMeter(next, meter.m_valueMax);
    }
    // Stored even when the clock went back, so the next call measures from the new time.
    meter.lastUpdate = timeMs;
}

// ---- Ability animation data ----

void CharCliSetAbilityAnimationFinder(AbilityAnimationFinder finder) { s_animationFinder = finder; }

const AbilityAnimationData* GetSkillAbilityAnimationData(const CharSkillDesc& skill, bool alternate) {
    DATA_CHECK(skill.isAbility, nullptr, "SkillDef is not type: Ability. SkillDef: %u", skill.id);
    // Token and variant are switched together by this one test. A skill without an alternate token
    // uses its normal pair even when the alternate is asked for.
    const bool useAlternate = alternate && skill.altAnimationToken != 0;
    const uint64_t token = useAlternate ? skill.altAnimationToken : skill.animationToken;
    const uint64_t variant = useAlternate ? skill.altAnimationVariant : skill.animationVariant;
    const AbilityAnimationData* data = s_animationFinder ? s_animationFinder(token, variant) : nullptr;
    if (!data && !(skill.defFlags & CHAR_SKILL_DEF_NO_ANIMATION_LOG))
        (void)DataCheckFailed(__FILE__, __LINE__,
                              "GetSkillAbilityAnimationData could not find animation with token '%llx' variant "
                              "'%llx' for skill '%u'",
                              static_cast<unsigned long long>(token), static_cast<unsigned long long>(variant),
                              skill.id);
    return data;
}

// ---- Timeline ----

void CCharSkill::Init(const CharSkillDesc& skill, bool alternate) {
    InitFromData(skill, GetSkillAbilityAnimationData(skill, alternate), alternate);
}

// Everything is reset first, so an object can be initialised again for another skill.
void CCharSkill::InitFromData(const CharSkillDesc& skill, const AbilityAnimationData* data, bool alternate) {
    *this = CCharSkill();
    // Only addresses are kept, of the skill and of its animation data. Both must outlive this
    // object, because the getters read through them.
    m_skillDef = &skill;
    m_animationData = data;
    if (alternate)
        m_flags |= 2;
    if (!data)
        return;
    m_valid = Build(skill, data);
    if (!m_valid) {
        // A walk that stopped leaves an empty timeline: the cast still runs
        // and ends by the server's messages, without timed events.
        const uint32_t flags = m_flags;
        *this = CCharSkill();
        // Build may have stopped halfway with steps already added, hence the full reset. The skill
        // and flags are put back so that the token getters still work.
        m_skillDef = &skill;
        m_flags = flags;
    }
}

// m_animationData must be set before this call, since GetStepDuration reads the member and not the
// argument.
bool CCharSkill::Build(const CharSkillDesc& skill, const AbilityAnimationData* data) {
    DATA_CHECK((data->stepCount == 0 || data->steps) && (data->eventCount == 0 || data->events), false,
               "skill %u: animation data without its records", skill.id);

    // From the last event back: the first release event (3, 4 or 5) met is
    // the last activation event; the walk ends at the first type 3 met.
    for (uint32_t i = data->eventCount; i-- > 0;) {
        // With event types 0, 3, 5, 4 the walk takes event 3 as the activation event, passes event
        // 2, and stops at event 1 as the type 3 event.
        const uint8_t type = data->events[i * ABILITY_EVENT_BYTES];
        if (type >= 3 && type <= 5 && m_activationEvent == NONE)
            m_activationEvent = i;
        if (type == 3) {
            m_type3Event = i;
            break;
        }
    }
    // A separate flag is needed because 0 is a possible time for the marking event.
    bool marked = false;
    uint32_t markedTime = 0;
    for (uint32_t i = 0; i < data->eventCount; ++i) {
        if (data->events[i * ABILITY_EVENT_BYTES] == 0) {
            marked = true;
            markedTime = BytesLoadLe32(data->events + i * ABILITY_EVENT_BYTES + 1);
            break;
        }
    }

    // The durations add up in 64 bits: a timeline past the 32-bit clock is
    // damaged data, not a long animation.
    uint64_t time = 0, repeatEndTime = 0, repeat = 0;
    // Index of the first event not yet assigned to a step. It only moves forward, so the events
    // must be in ascending order of time.
    uint32_t cursor = 0;
    bool open = false;
    for (uint32_t step = 0; step < data->stepCount; ++step) {
        const uint8_t* record = data->steps + step * ABILITY_STEP_BYTES;
        // Recorded before the duration is added, so the step holds its own start time and first
        // event.
        m_steps.Add(Step{cursor, static_cast<uint32_t>(time)});
        const uint8_t type = record[0];
        DATA_CHECK(type <= 1, false, "skill %u: step %u of unknown type %u, no timeline", skill.id, step, type);
        if (type == 1)
            m_flags |= 1;
        uint32_t duration = 0;
        DATA_CHECK(GetStepDuration(step, &duration), false, "skill %u: step %u without a duration, no timeline",
                        skill.id, step);
        const uint8_t flags = record[5];
        if (flags & ABILITY_STEP_REPEAT_OPEN) {
            open = true;
            m_repeatFirst = step;
        }
        // The opening flag is handled before this sum and the closing flag after it, so both end
        // steps count. For durations 100, 200, 300, 400, opened at step 1 and closed at step 2,
        // the repeat is 500 ms and repeatEndTime is 300, the start of the closing step.
        if (open)
            repeat += duration;
        if (flags & ABILITY_STEP_REPEAT_CLOSE) {
            open = false;
            m_repeatEnd = step + 1;
            repeatEndTime = time;
        }
        time += duration;
        DATA_CHECK(time <= 0x7FFFFFFF, false, "skill %u: timeline past %llu ms, no timeline", skill.id,
                        static_cast<unsigned long long>(time));
        // The comparison is strict: an event exactly at a step's end belongs to the next step.
        while (cursor < data->eventCount && BytesLoadLe32(data->events + cursor * ABILITY_EVENT_BYTES + 1) < time)
            ++cursor;
        if (m_activationEvent != NONE && cursor > m_activationEvent)
            m_activationStep = step;
        if (m_type3Event != NONE && cursor > m_type3Event)
            m_type3Step = step;
    }
    // The narrowing loses nothing, as the total was held to 0x7FFFFFFF and the repeat is part of
    // it.
    m_repeatDuration = static_cast<uint32_t>(repeat);
    m_duration = static_cast<uint32_t>(time);
    m_activationTime = static_cast<uint32_t>(time - repeat);
    // By default activation falls at the total less the repeat, 500 of 1000 ms in the example
    // above. A mark at 800 lies after 300 and before the end, so it gives 800 - 500 = 300 instead.
    // A mark smaller than the repeat gives 0 rather than wrapping.
    if (marked && markedTime > repeatEndTime && markedTime < time)
        m_activationTime = markedTime >= repeat ? static_cast<uint32_t>(markedTime - repeat) : 0;
    return true;
}

uint32_t CCharSkill::GetChargeStage(uint32_t index) const {
    if (!m_valid || !m_animationData || index >= m_animationData->chargeStageCount || !m_animationData->chargeStages)
        return NONE;
    return m_animationData->chargeStages[index];
}

uint64_t CCharSkill::GetAnimationToken() const {
    if (!m_skillDef)
        return 0;
    // Has to choose as GetSkillAbilityAnimationData does, or the token would not match the loaded
    // data.
    return IsAlternate() && m_skillDef->altAnimationToken ? m_skillDef->altAnimationToken
                                                          : m_skillDef->animationToken;
}

uint64_t CCharSkill::GetFurtherToken() const {
    if (!m_skillDef)
        return 0;
    return IsAlternate() && m_skillDef->altFurtherToken ? m_skillDef->altFurtherToken : m_skillDef->furtherToken;
}

uint64_t CCharSkill::GetAnimationVariant() const {
    if (!m_skillDef)
        return 0;
    // The alternate token decides here too, so an alternate variant of 0 is returned as it is.
    return IsAlternate() && m_skillDef->altAnimationToken ? m_skillDef->altAnimationVariant
                                                          : m_skillDef->animationVariant;
}

bool CCharSkill::GetStepDuration(uint32_t step, uint32_t* durationMs) const {
    const AbilityAnimationData* data = m_animationData;
    if (!data || step >= data->stepCount)
        return false;
    const uint8_t* record = data->steps + step * ABILITY_STEP_BYTES;
    for (unsigned offset : {9u, 13u}) {
        const uint32_t reference = BytesLoadLe32(record + offset);
        // References count from 1, and 0 means none: reference 3 reads durations[2]. The one at
        // offset 9 is preferred; if it is 0 or out of range, the one at offset 13 is tried.
        if (reference && reference <= data->durationCount && data->durations) {
            *durationMs = data->durations[reference - 1];
            return true;
        }
    }
    return false;
}

uint32_t CCharSkill::GetStepEndEvent(uint32_t step) const {
    // A step's events end where the next step's begin. The last step takes all that remain,
    // including those at or past the end of the timeline.
    if (step + 1 < m_steps.Count())
        return m_steps[step + 1].firstEvent;
    return GetEventCount();
}

bool CCharSkill::GetEvent(uint32_t index, AbilityEvent* event) const {
    if (index >= GetEventCount())
        return false;
    const uint8_t* record = m_animationData->events + index * ABILITY_EVENT_BYTES;
    *event = {record[0], BytesLoadLe32(record + 1), BytesLoadLe32(record + 5)};
    return true;
}

// ---- Player helpers ----

CAgent* CInteractionAgents::GetInteractionAgent(uint8_t kind) const {
    const uint32_t* id = m_agents.Get(kind);
    CAgentWorld* world = AgentWorldGet();
    // Ids are stored instead of pointers and looked up on each call, so no agent pointer is held
    // between calls. An id of 0 means no agent.
    return id && *id && world ? world->GetAgent(*id) : nullptr;
}

void CInteractionAgents::SetInteractionAgent(uint8_t kind, const CAgent* agent) {
    // A null agent is stored as id 0, which the getter answers with null.
    m_agents.Add(kind, agent ? agent->GetAgentId() : 0);
}

}  // namespace CharClient
