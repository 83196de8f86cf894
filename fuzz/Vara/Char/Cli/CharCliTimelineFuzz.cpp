// The ability timeline builder over random step, event, duration and charge
// stage records, then a cast of the skill played over the timeline on the
// agent clock. Input: four count bytes (steps, events, durations, charge
// stages; each modulo 64) and the records in that order, 17, 9, 4 and 4
// bytes each; what the input lacks is zeros. The timeline must answer
// inside its own bounds or say it has none.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliOrderTrace.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

AbilityAnimationData s_ability;
const AbilityAnimationData* FindAnimation(uint64_t, uint64_t) { return &s_ability; }

void Put32(FuzzBytes& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // Steps of 100, 200 (opens the loop) and 300 ms (closes it), a type-0
    // event at 40 ms, a release at 450 and two charge stages.
    FuzzBytes bytes{3, 2, 3, 2};
    const uint8_t flags[3] = {0, 0x10, 0x20};
    for (uint8_t i = 0; i < 3; ++i) {
        uint8_t step[ABILITY_STEP_BYTES] = {};
        step[0] = i == 2;
        step[5] = flags[i];
        step[i == 2 ? 13 : 9] = static_cast<uint8_t>(i + 1);
        bytes.insert(bytes.end(), step, step + sizeof step);
    }
    for (auto [type, time] : {std::pair<uint8_t, uint32_t>{0, 40}, {3, 450}}) {
        bytes.push_back(type);
        Put32(bytes, time);
        Put32(bytes, 0);
    }
    for (uint32_t v : {100u, 200u, 300u, 150u, 450u})
        Put32(bytes, v);
    seeds.Add(bytes);
}

std::vector<uint8_t> Take(const uint8_t*& data, size_t& size, size_t bytes) {
    std::vector<uint8_t> out(bytes ? bytes : 1, 0);
    const size_t n = bytes < size ? bytes : size;
    if (n)
        std::memcpy(out.data(), data, n);
    data += n;
    size -= n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    TestPlatformStartup();
    // The orders' timers run on the agent world of the process's property context.
    chartest::AgentsStartup();
    PropContextSet(PropContextCreate(0));
    chartest::AgentsStart();
    CharCliSetAbilityAnimationFinder(FindAnimation);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t steps = data[0] % 64, events = data[1] % 64, durations = data[2] % 64, stages = data[3] % 64;
    data += 4;
    size -= 4;
    const std::vector<uint8_t> stepBytes = Take(data, size, steps * ABILITY_STEP_BYTES);
    const std::vector<uint8_t> eventBytes = Take(data, size, events * ABILITY_EVENT_BYTES);
    const std::vector<uint8_t> durationBytes = Take(data, size, durations * 4);
    const std::vector<uint8_t> stageBytes = Take(data, size, stages * 4);
    std::vector<uint32_t> durationValues(durations + 1), stageValues(stages + 1);
    std::memcpy(durationValues.data(), durationBytes.data(), durations * 4);
    std::memcpy(stageValues.data(), stageBytes.data(), stages * 4);
    s_ability = {stepBytes.data(), steps, eventBytes.data(), events, durationValues.data(), durations,
                 stageValues.data(), stages};

    CharSkillDesc skill;
    skill.id = 5;
    skill.animationToken = 1;
    CCharSkill timeline;
    timeline.InitFromData(skill, &s_ability, data[-1] & 1);
    if (timeline.HasTimeline()) {
        if (timeline.GetStepCount() != steps || timeline.GetActivationTime() > timeline.GetDuration() ||
            timeline.GetRepeatDuration() > timeline.GetDuration())
            std::abort();
        for (uint32_t i = 0; i < steps; ++i) {
            if (timeline.GetStepFirstEvent(i) > timeline.GetStepEndEvent(i) || timeline.GetStepEndEvent(i) > events ||
                timeline.GetStepStart(i) > timeline.GetDuration())
                std::abort();
        }
        const uint32_t activation = timeline.GetActivationStep();
        if (activation != CCharSkill::NONE && activation >= steps)
            std::abort();
    } else if (timeline.GetStepCount() || timeline.GetEventCount() || timeline.GetDuration()) {
        std::abort();
    }
    (void)timeline.GetChargeStage(stages ? stages - 1 : 0);

    // A cast of the skill through each phase, on the agent clock.
    static COrderTraceHost host(nullptr, nullptr);
    if (!host.skills.Count())
        host.skills.Add(&skill);
    host.skills[0] = &skill;
    COrderMgr orders(&host);
    OrderBehavior cast;
    cast.id = 1;
    const uint8_t record[13] = {99, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1};
    cast.Set(record, sizeof record);
    orders.OnBehaviorBegin(ORDER_COMMAND_REPLACES, cast);
    for (uint32_t phase = 1; phase <= steps && phase < 8; ++phase) {
        AgentWorldStepBy(timeline.GetDuration() / (steps + 1) + 1);
        const uint8_t update[4] = {99, ORDER_BASE_FLAG_UPDATE, static_cast<uint8_t>(phase), 3};
        OrderBehavior behavior;
        behavior.id = 1;
        behavior.Set(update, sizeof update);
        orders.OnBehaviorBegin(ORDER_COMMAND_REPLACES, behavior);
    }
    orders.OnBehaviorComplete(ORDER_COMMAND_REPLACES, cast);
    return 0;
}
