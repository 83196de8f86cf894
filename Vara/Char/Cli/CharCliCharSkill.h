#pragma once
// Small shared pieces of the character model: the meter that health-like
// bars use (CCharMeter), the timeline of a skill's ability animation that the
// skill orders play (CCharSkill), the open interactions of a player by kind
// and the player's one-value mode holder.
//
// Ability animation data comes from the content (a server's or a file's
// bytes): a step or an event that does not fit is logged and the skill has
// no timeline; nothing here asserts on it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

class CAgent;

namespace CharClient {

// ---- Meter ----

// A value between 0 and its maximum that moves at a rate per second.
struct CCharMeter {
    uint32_t lastUpdate = 0;  // ms; 0: never advanced
    float current = 0.0f;
    float m_valueMax = 0.0f;
    float rate = 0.0f;
};

// The value clamped into [0, maximum]; false (nothing changes) when it is
// not finite. Server values out of range are logged and clamped.
bool CharMeterSetValue(CCharMeter& meter, float value);
// Keeps the fill (0 when the old maximum was 0); false when the maximum is
// negative or not finite.
bool CharMeterSetMax(CCharMeter& meter, float maximum);
void CharMeterAdd(CCharMeter& meter, float delta);
bool CharMeterSetRate(CCharMeter& meter, float rate);
// Moves the value on with the rate since the last update; the first call
// only records the time.
void CharMeterAdvance(CCharMeter& meter, uint32_t timeMs);

// ---- Ability animation data ----

// Step records of 17 bytes: type (0 or 1) at 0, flags at 5, and at 9 and 13
// the references of the type-0 and the type-1 duration (1-based indexes into
// the duration table; 0: not set). Event records of 9 bytes: type at 0, the
// u32 time in ms at 1 to 4, the value at 5 to 8.
constexpr uint32_t ABILITY_STEP_BYTES = 17;
constexpr uint32_t ABILITY_EVENT_BYTES = 9;
constexpr uint8_t ABILITY_STEP_REPEAT_OPEN = 0x10;
constexpr uint8_t ABILITY_STEP_REPEAT_CLOSE = 0x20;

struct AbilityAnimationData {
    const uint8_t* steps = nullptr;
    uint32_t stepCount = 0;
    const uint8_t* events = nullptr;
    uint32_t eventCount = 0;
    const uint32_t* durations = nullptr;
    uint32_t durationCount = 0;
    const uint32_t* chargeStages = nullptr;
    uint32_t chargeStageCount = 0;
};

// What the skill orders and the timeline read of a skill definition.
constexpr uint32_t CHAR_SKILL_DEF_NO_ANIMATION_LOG = 0x80000;
struct CharSkillDesc {
    uint32_t id = 0;
    bool isAbility = true;
    uint32_t defFlags = 0;   // the definition's flags
    uint32_t dataFlags = 0;  // the skill data's flags
    uint64_t animationToken = 0, animationVariant = 0;
    uint64_t altAnimationToken = 0, altAnimationVariant = 0;
    uint64_t furtherToken = 0, altFurtherToken = 0;
};

// The animation service: the ability animation of a token and variant, or
// null when it has none. Not installed: no animation has data.
using AbilityAnimationFinder = const AbilityAnimationData* (*)(uint64_t token, uint64_t variant);
void CharCliSetAbilityAnimationFinder(AbilityAnimationFinder finder);
const AbilityAnimationData* GetSkillAbilityAnimationData(const CharSkillDesc& skill, bool alternate);

struct AbilityEvent {
    uint8_t type;
    uint32_t timeMs;
    uint32_t value;
};

// The timeline of one skill's ability animation.
class CCharSkill {
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    // Builds the timeline; without animation data, or with a step the walk
    // cannot read (logged), HasTimeline is false and the queries answer an
    // empty timeline.
    void Init(const CharSkillDesc& skill, bool alternate);
    // Builds from the data directly (tests and the fuzz target).
    void InitFromData(const CharSkillDesc& skill, const AbilityAnimationData* data, bool alternate);

    bool HasTimeline() const { return m_valid; }
    const CharSkillDesc* GetSkillDef() const { return m_skillDef; }
    const AbilityAnimationData* GetAnimationData() const { return m_valid ? m_animationData : nullptr; }
    uint32_t GetActivationTime() const { return m_activationTime; }
    // NONE past the stages.
    uint32_t GetChargeStage(uint32_t index) const;
    uint32_t GetStepCount() const { return m_steps.Count(); }
    uint32_t GetActivationStep() const { return m_activationStep; }
    uint32_t GetActivationEvent() const { return m_activationEvent; }
    uint32_t GetLastType3Step() const { return m_type3Step; }
    uint32_t GetLastType3Event() const { return m_type3Event; }
    uint32_t GetRepeatDuration() const { return m_repeatDuration; }
    uint32_t GetRepeatFirstStep() const { return m_repeatFirst; }
    uint32_t GetRepeatEndStep() const { return m_repeatEnd; }
    uint64_t GetAnimationToken() const;
    uint64_t GetFurtherToken() const;
    uint64_t GetAnimationVariant() const;
    // The step's duration; false when neither reference is set or fits.
    bool GetStepDuration(uint32_t step, uint32_t* durationMs) const;
    uint32_t GetStepStart(uint32_t step) const { return step < m_steps.Count() ? m_steps[step].start : 0; }
    uint32_t GetStepFirstEvent(uint32_t step) const { return step < m_steps.Count() ? m_steps[step].firstEvent : 0; }
    uint32_t GetStepEndEvent(uint32_t step) const;
    // False past the end.
    bool GetEvent(uint32_t index, AbilityEvent* event) const;
    uint32_t GetEventCount() const { return m_valid && m_animationData ? m_animationData->eventCount : 0; }
    bool HasType1Step() const { return (m_flags & 1) != 0; }
    bool IsAlternate() const { return (m_flags & 2) != 0; }
    // The whole timeline's length (every step).
    uint32_t GetDuration() const { return m_duration; }

private:
    bool Build(const CharSkillDesc& skill, const AbilityAnimationData* data);
    struct Step {
        uint32_t firstEvent;
        uint32_t start;
    };
    const CharSkillDesc* m_skillDef = nullptr;
    const AbilityAnimationData* m_animationData = nullptr;
    bool m_valid = false;
    uint32_t m_activationTime = 0;
    uint32_t m_activationStep = NONE, m_activationEvent = NONE;
    uint32_t m_type3Step = NONE, m_type3Event = NONE;
    uint32_t m_repeatDuration = 0, m_repeatFirst = NONE, m_repeatEnd = NONE;
    uint32_t m_flags = 0;
    uint32_t m_duration = 0;
    TArray<Step> m_steps{32};
};

// ---- Player helpers ----

// The player's open interactions by kind (agent id 0: without an agent).
class CInteractionAgents {
public:
    bool HasInteractionAgent(uint8_t kind) const { return m_agents.Get(kind) != nullptr; }
    CAgent* GetInteractionAgent(uint8_t kind) const;
    void SetInteractionAgent(uint8_t kind, const CAgent* agent);
    void SetInteractionAgentId(uint8_t kind, uint32_t agentId) { m_agents.Add(kind, agentId); }
    void ClearInteractionAgent(uint8_t kind) { m_agents.Remove(kind); }

private:
    TDictionary<uint8_t, uint32_t> m_agents{8};
};

class CPlayerModeValue {
public:
    uint32_t Get() const { return m_value; }
    bool IsSet() const { return m_value != 2; }
    void Set(uint32_t value) { m_value = value; }

private:
    uint32_t m_value = 2;
};

}  // namespace CharClient
