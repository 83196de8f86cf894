#pragma once
// A skill's timing from its animation sequence: when it executes (its first
// and last execute trigger), how long its repeatable loop lasts at the
// skill's minimum and maximum repeat counts, and how long the parts before
// and after the loop last. A small value built on the stack; it allocates
// nothing and keeps pointers to records it does not own.
//
// A sequence that cannot be read (a loop that starts past its end, a step
// or trigger of a kind the sequences do not have, a step without its
// duration record) gives no timing: no bar and no cast time, and one log
// line for the process.
//
// Client context thread only.

#include <cmath>
#include <cstdint>

#include "Vara/Animation/AnimPack.h"

namespace Ui {

// The skill's repeat limits of its loop (signed: 0 or less ends the loop
// at its first step).
struct SkpRepeatLimits {
    int32_t minimum = 0, maximum = 0;
};

constexpr uint32_t SKP_TRIGGER_EXECUTE = 3;
constexpr uint32_t SKP_TRIGGER_KINDS = 14;
constexpr uint32_t SKP_STEP_LOOP_FIRST = 0x10, SKP_STEP_LOOP_LAST = 0x20, SKP_STEP_ACTIVATION = 0xF;

class SkpSkillTiming {
public:
    SkpSkillTiming() = default;

    // Nothing when the skill is the one held; a null skill empties it. A
    // null sequence keeps the skill with no steps.
    void Set(const void* skill, const PackAnimSequenceDataV0* sequence, SkpRepeatLimits limits);
    void Reset() { *this = SkpSkillTiming(); }

    uint32_t GetStepCount() const { return m_sequence ? m_sequence->stepCount : 0; }
    bool HasExecute1() const { return !std::isinf(m_execute1); }
    float GetExecute1() const;
    float GetExecute2() const;
    bool HasLoop() const { return m_loopFirstStepIndex < m_loopTermStepIndex; }
    uint32_t GetActivationMs() const { return m_activationMs; }
    float GetMinLoopTime() const { return m_minLoopTime; }
    float GetMaxLoopTime() const { return m_maxLoopTime; }
    uint32_t GetMinLoopCount() const { return m_minLoopCount; }
    uint32_t GetMaxLoopCount() const { return m_maxLoopCount; }
    uint32_t GetLoopFirstStepIndex() const { return m_loopFirstStepIndex; }
    uint32_t GetLoopTermStepIndex() const { return m_loopTermStepIndex; }
    float GetPreLoopTime() const { return m_preLoopTime; }
    uint32_t GetPreLoopCount() const { return m_preLoopCount; }
    float GetPostLoopTime() const { return m_postLoopTime; }
    uint32_t GetPostLoopCount() const { return m_postLoopCount; }
    const PackAnimSequenceDataV0* GetSequence() const { return m_sequence; }
    const void* GetSkill() const { return m_skillDef; }

private:
    // False for a sequence that cannot be read.
    bool Compute(SkpRepeatLimits limits);

    uint32_t m_activationMs = 0;
    uint32_t m_loopFirstStepIndex = 0;
    float m_maxLoopTime = 0;
    uint32_t m_maxLoopCount = 0;
    float m_minLoopTime = 0;
    uint32_t m_minLoopCount = 0;
    uint32_t m_loopTermStepIndex = 0;
    float m_postLoopTime = 0;
    uint32_t m_postLoopCount = 0;
    float m_execute1 = INFINITY;
    float m_execute2 = INFINITY;
    float m_preLoopTime = 0;
    uint32_t m_preLoopCount = 0;
    const PackAnimSequenceDataV0* m_sequence = nullptr;
    const void* m_skillDef = nullptr;
};

// The bar a skill use shows.
enum SkpBarKind : uint32_t {
    SKP_BAR_CHANNEL = 0,
    SKP_BAR_CHARGE = 1,
    SKP_BAR_GATHER = 2,
    SKP_BAR_WARMUP = 3,
    SKP_BAR_NONE = 4,
};
constexpr uint32_t SKP_ORDER_KIND_GATHER = 17;

SkpBarKind SkpChooseBarKind(uint32_t orderKind, const SkpSkillTiming& timing);
// Sets the timing from the skill record's sequence in the loaded animation
// pack: its alternate key when asked for and the skill has one, the other
// key when the first is not in the pack. False (the timing empty) for a
// skill with no sequence there.
bool SkpSetSkillTiming(SkpSkillTiming* timing, const void* skill, bool alternate);
// The cast time the interface prints, in seconds (0 for none, and for a
// charge without charge stages).
float SkpGetCastTime(uint32_t orderKind, const SkpSkillTiming& timing);

}  // namespace Ui
