// A skill's timing over generated animation sequences: any steps (kinds,
// durations, loop marks), triggers (kinds, times), charge stages and repeat
// limits. Nothing may reach an assertion or run without end; the execute
// times are numbers, and the bar and a cast time of a number are always
// answered.
//
// Input: a header of four bytes (the minimum and maximum limits as signed
// bytes, the number of triggers, the number of charge stages), then steps
// of four bytes (kind, flags, duration in 10 ms as two bytes), and after
// them the triggers (kind, time in 10 ms) and the stages (duration in 10 ms).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"
#include "fuzz/FuzzSeeds.h"

namespace {

const int SKILL = 1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Limits 1/3, one execute trigger, no stages; a step before, a
        // one-step loop and a step after.
        seeds.Add(FuzzBytes{1, 3, 1, 0, 0, 0, 20, 0, 0, 0x30, 50, 0, 0, 0, 30, 0, 3, 40});
        // A charge: limits 1/4, three stages.
        seeds.Add(FuzzBytes{1, 4, 0, 3, 0, 0x30, 40, 0, 50, 70, 80});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const Ui::SkpRepeatLimits limits{static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1])};
    const size_t triggerCount = data[2] % 8, stageCount = data[3] % 8;
    const size_t tail = triggerCount * 2 + stageCount;
    if (size < 4 + tail)
        return 0;
    const size_t stepCount = (size - 4 - tail) / 4;
    std::vector<PackAnimSequenceStepActionV0> actions(stepCount);
    std::vector<PackAnimSequenceStepMoveV0> moves(stepCount);
    std::vector<PackAnimSequenceStepV0> steps(stepCount);
    const uint8_t* s = data + 4;
    for (size_t i = 0; i < stepCount; ++i, s += 4) {
        const uint32_t ms = (s[2] | s[3] << 8) * 10u;
        actions[i].duration = ms;
        moves[i].duration = ms;
        steps[i] = {static_cast<uint8_t>(s[0] % 3), 1.0f, s[1], s[0] & 0x80 ? nullptr : &actions[i], &moves[i]};
    }
    std::vector<PackAnimSequenceTriggerV0> triggers(triggerCount);
    for (size_t i = 0; i < triggerCount; ++i, s += 2)
        triggers[i] = {static_cast<uint8_t>(s[0] % 16), s[1] * 10u, 0};
    std::vector<PackAnimSequenceChargeStageV0> stages(stageCount);
    for (size_t i = 0; i < stageCount; ++i, ++s)
        stages[i] = {static_cast<uint16_t>(s[0] * 10u), static_cast<uint8_t>(i + 1)};
    PackAnimSequenceDataV0 sequence{};
    sequence.stepCount = static_cast<uint32_t>(stepCount);
    sequence.steps = steps.data();
    sequence.triggerCount = static_cast<uint32_t>(triggerCount);
    sequence.triggers = triggers.data();
    sequence.chargeStageCount = static_cast<uint32_t>(stageCount);
    sequence.chargeStages = stages.data();
    Ui::SkpSkillTiming timing;
    timing.Set(&SKILL, &sequence, limits);
    if (timing.HasExecute1() && (std::isnan(timing.GetExecute1()) || std::isnan(timing.GetExecute2())))
        std::abort();
    for (uint32_t kind : {0u, Ui::SKP_ORDER_KIND_GATHER}) {
        const float cast = Ui::SkpGetCastTime(kind, timing);
        if (std::isnan(cast) || cast < 0)
            std::abort();
        if (Ui::SkpChooseBarKind(kind, timing) > Ui::SKP_BAR_NONE)
            std::abort();
    }
    return 0;
}
