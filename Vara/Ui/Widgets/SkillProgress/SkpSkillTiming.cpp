// A skill's timing from its animation sequence.

#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

namespace Ui {

namespace {

// Turns a skill's animation sequence into the times a cast bar needs. SkpSetSkillTiming finds the
// sequence, with a second key to fall back on, and hands it to Set, whose Compute walks the steps
// with their loop repeats and then places the first and last execute on that longer timeline.
// SkpChooseBarKind reads the result to pick a bar, and SkpGetCastTime turns that choice into
// seconds. A sequence that cannot be read leaves the timing without one.
constexpr int64_t SKP_MAX_LOOP_VISITS = 1 << 16;

// Logs the first failure of the run and no later one, whatever its reason; the atomic exchange
// lets one caller through even when several arrive together.
void SkpLogUnreadable(const char* why) {
    static std::atomic<bool> s_logged{false};
    if (!s_logged.exchange(true, std::memory_order_relaxed))
        LogPrintfA(LOG_ERROR, "a skill's animation sequence cannot be timed: %s", why);
}

// A step's duration record, or null for a kind the sequences do not have.
bool SkpStepMs(const PackAnimSequenceStepV0& step, uint32_t* ms) {
    // A step whose matching record is null is refused like an unknown type, so callers never read
    // a duration through null.
    if (step.type == 0 && step.action) {
        *ms = step.action->duration;
        return true;
    }
    if (step.type == 1 && step.move) {
        *ms = step.move->duration;
        return true;
    }
    return false;
}

}  // namespace

// Infinity marks an execute that was not found, so callers ask HasExecute1 first.
float SkpSkillTiming::GetExecute1() const {
    ASSERTMSG(HasExecute1(), "HasExecute1()");
    return m_execute1;
}

float SkpSkillTiming::GetExecute2() const {
    // One check covers both times, since the same trigger sets the first and the last.
    ASSERTMSG(HasExecute1(), "HasExecute1()");
    return m_execute2;
}

void SkpSkillTiming::Set(const void* skill, const PackAnimSequenceDataV0* sequence, SkpRepeatLimits limits) {
    // The skill pointer alone decides: other limits or another sequence for the same skill change
    // nothing unless the caller resets first, as SkpSetSkillTiming does.
    if (skill && skill == m_skillDef)
        return;
    if (!skill) {
        Reset();
        return;
    }
    Reset();
    m_skillDef = skill;
    if (!sequence)
        return;
    m_sequence = sequence;
    // Compute may fail after filling some of the sums, so they are cleared again. The skill is put
    // back afterwards so that Set does not retry it.
    if (!Compute(limits)) {
        // Unreadable: the skill with no steps and no execute.
        Reset();
        m_skillDef = skill;
    }
}

bool SkpSkillTiming::Compute(SkpRepeatLimits limits) {
    const PackAnimSequenceDataV0& seq = *m_sequence;
    const uint32_t steps = seq.steps ? seq.stepCount : 0;
    if (seq.stepCount && !seq.steps) {
        SkpLogUnreadable("its steps are missing");
        return false;
    }
    // The loop: from the last step marked first to one past the last
    // marked last.
    uint32_t first = 0, term = 0;
    // The loop walk may visit a step thousands of times, so durations are kept for sequences of up
    // to 256 steps; longer ones are looked up again each time.
    uint32_t ms[256];
    const bool small = steps <= sizeof ms / sizeof ms[0];
    for (uint32_t i = 0; i < steps; ++i) {
        uint32_t d = 0;
        if (!SkpStepMs(seq.steps[i], &d)) {
            SkpLogUnreadable("a step of an unknown kind");
            return false;
        }
        if (small)
            ms[i] = d;
        // Marks on steps 1 and 2 give first = 1 and term = 3. Without marks both stay 0, which
        // means no loop.
        if (seq.steps[i].flags & SKP_STEP_LOOP_FIRST)
            first = i;
        if (seq.steps[i].flags & SKP_STEP_LOOP_LAST)
            term = i + 1;
    }
    if (first > term) {
        SkpLogUnreadable("its loop starts past its end");
        return false;
    }
    m_loopFirstStepIndex = first;
    m_loopTermStepIndex = term;
    const auto stepMs = [&](uint32_t i) {
        if (small)
            return ms[i];
        uint32_t d = 0;
        SkpStepMs(seq.steps[i], &d);
        return d;
    };
    // Activation time is added on each visit, so a repeated step counts again. stepMs can ignore
    // failure because the pass above has already accepted all the steps.
    const auto visit = [&](uint32_t i) {
        if (seq.steps[i].flags & SKP_STEP_ACTIVATION)
            m_activationMs += stepMs(i);
        return static_cast<float>(stepMs(i)) / 1000;
    };
    if (first == term) {
        for (uint32_t i = 0; i < steps; ++i) {
            m_preLoopTime += visit(i);
            ++m_preLoopCount;
        }
    } else {
        bool minDone = false, maxDone = false;
        uint32_t n = 0;
        // The limits count visited loop steps, not whole passes. With steps A, B, C, a loop of B
        // alone, a minimum of 1 and a maximum of 3, B adds to the minimum time once and to the
        // maximum time three times; the next visit finds the limit reached, adds no loop time and
        // moves on to C.
        while (n < steps) {
            const float d = visit(n);
            const bool inLoop = n >= first && n < term;
            if (n < first) {
                m_preLoopTime += d;
                ++m_preLoopCount;
            }
            if (inLoop && !minDone) {
                if (static_cast<int64_t>(m_minLoopCount) < limits.minimum) {
                    ++m_minLoopCount;
                    m_minLoopTime += d;
                } else {
                    minDone = true;
                }
            }
            if (inLoop && !maxDone) {
                // A limit from content far past any animation's length ends
                // the walk as if reached, so the walk always ends.
                if (static_cast<int64_t>(m_maxLoopCount) < std::min<int64_t>(limits.maximum, SKP_MAX_LOOP_VISITS)) {
                    ++m_maxLoopCount;
                    m_maxLoopTime += d;
                } else {
                    maxDone = true;
                }
            }
            if (n >= term) {
                m_postLoopTime += d;
                ++m_postLoopCount;
            }
            // Leaving must be tested before wrapping, or the loop's last step would jump back to
            // the first forever.
            if (inLoop && maxDone)
                n = term;
            else if (n == term - 1)
                n = first;
            else
                ++n;
        }
    }
    // Execute triggers: the first and the last.
    if (seq.triggerCount && !seq.triggers) {
        SkpLogUnreadable("its triggers are missing");
        return false;
    }
    for (uint32_t i = 0; i < seq.triggerCount; ++i) {
        const PackAnimSequenceTriggerV0& trigger = seq.triggers[i];
        if (trigger.trigger >= SKP_TRIGGER_KINDS) {
            SkpLogUnreadable("a trigger of an unknown kind");
            return false;
        }
        if (trigger.trigger != SKP_TRIGGER_EXECUTE)
            continue;
        const float t = static_cast<float>(trigger.time) / 1000;
        // The infinity test matters most for the last execute: a plain max with infinity would
        // never come down to a real time.
        m_execute1 = std::isinf(m_execute1) ? t : std::min(m_execute1, t);
        m_execute2 = std::isinf(m_execute2) ? t : std::max(m_execute2, t);
    }
    // Triggers are timed over one loop pass: the last execute moves with the
    // extra passes, the first only when it lies after the loop.
    float pass = 0;
    for (uint32_t i = first; i < term; ++i)
        pass += static_cast<float>(stepMs(i)) / 1000;
    // With 0.5 s before the loop, a pass of 1 s and 3 s of looping, an execute at 2.0 lies after
    // the loop and moves to 4.0, while one at 1.2 stays. As the last execute, 1.2 would move to
    // 3.2. Without a loop the shift is zero.
    if (!std::isinf(m_execute1) && m_execute1 > pass + m_preLoopTime)
        m_execute1 = (m_maxLoopTime - pass) + m_execute1;
    if (!std::isinf(m_execute2) && m_execute2 >= m_preLoopTime)
        m_execute2 = (m_maxLoopTime - pass) + m_execute2;
    return true;
}

SkpBarKind SkpChooseBarKind(uint32_t orderKind, const SkpSkillTiming& timing) {
    if (orderKind == SKP_ORDER_KIND_GATHER)
        return SKP_BAR_GATHER;
    // A loop that may run longer than its minimum can be held, which makes it a charge even when
    // the sequence has no execute.
    if (timing.GetMaxLoopTime() > timing.GetMinLoopTime() && timing.GetStepCount())
        return SKP_BAR_CHARGE;
    // Must come before the tests below, whose getters assert that an execute exists.
    if (!timing.HasExecute1())
        return SKP_BAR_NONE;
    // Executes at 0.5 and 2.0 make a channel; at 0.5 and 1.2 they are too close together and fall
    // through to a warm-up. A single execute at 0.2 shows no bar.
    if (timing.GetExecute2() - timing.GetExecute1() >= 1.0f && timing.GetMaxLoopTime() <= 15.0f)
        return SKP_BAR_CHANNEL;
    if (timing.GetExecute1() >= 0.25f)
        return SKP_BAR_WARMUP;
    return SKP_BAR_NONE;
}

bool SkpSetSkillTiming(SkpSkillTiming* timing, const void* skill, bool alternate) {
    // Clearing first makes Set compute again for the same skill, which may now be asked for with
    // the other sequence.
    timing->Reset();
    const CAnimManager* manager = AnimManagerGet();
    if (!skill || !manager || !CharClient::SkillHasAbility(skill))
        return false;
    CharClient::SkillSequenceKey key;
    const bool altChosen = alternate && CharClient::SkillHasAltSequence(skill);
    const PackAnimSequenceDataV0* sequence =
        CharClient::SkillGetSequenceKey(skill, alternate, &key)
            ? manager->FindSequenceData(Token64(key.sequence), Token64(key.animation))
            : nullptr;
    if (!sequence) {
        // The other key: the alternate when the primary was asked and the
        // skill has one, otherwise the primary.
        CharClient::SkillSequenceKey other;
        if (CharClient::SkillGetSequenceKey(skill, !altChosen && CharClient::SkillHasAltSequence(skill), &other))
            sequence = manager->FindSequenceData(Token64(other.sequence), Token64(other.animation));
    }
    if (!sequence)
        return false;
    // The repeat limits follow the first choice, not the retry.
    timing->Set(skill, sequence, SkpRepeatLimits{key.repeatMin, key.repeatMax});
    // Set drops a sequence it cannot read, so this also reports a failed computation.
    return timing->GetSequence() != nullptr;
}

float SkpGetCastTime(uint32_t orderKind, const SkpSkillTiming& timing) {
    switch (SkpChooseBarKind(orderKind, timing)) {
    case SKP_BAR_CHANNEL:
        return timing.GetExecute2();
    case SKP_BAR_CHARGE: {
        // A charge without charge stages has no cast time to show.
        const PackAnimSequenceDataV0* seq = timing.GetSequence();
        if (!seq || !seq->chargeStageCount || !seq->chargeStages)
            return 0;
        float total = 0;
        // The stages run one after another, so their times add up: 500, 500 and 1000 ms give 2 s.
        for (uint32_t i = 0; i < seq->chargeStageCount; ++i)
            total += static_cast<float>(seq->chargeStages[i].duration) / 1000;
        return total;
    }
    case SKP_BAR_GATHER:
        // The gather kind is chosen before executes are looked at, so the check is needed here; a
        // warm-up is chosen only when one exists.
        return timing.HasExecute1() ? timing.GetExecute1() : 0;
    case SKP_BAR_WARMUP:
        return timing.GetExecute1();
    default:
        return 0;
    }
}

}  // namespace Ui
