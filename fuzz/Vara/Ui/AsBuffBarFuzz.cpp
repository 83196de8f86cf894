// The buff bar's stacks and the break bar's spring under the server's buff
// and break-bar events in any order: instances added, refreshed, retimed and
// removed by ids the bar may never have seen, of skills of any category and
// stacking type, the clock moving either way; break-bar values of any
// float. After every step the stacks stay sorted and grouped, no stack
// keeps more instances than it counts or than the limit, the count text
// fits, and the spring stays finite for a finite value.
//
// Input: steps of eight bytes: the kind, the skill, the instance, the
// stacking type and category byte, then four bytes of argument.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "fuzz/FuzzSeeds.h"

using namespace Ui::AgentStatus;

namespace {

constexpr size_t STEP = 8;

void Check(const CAsBuffStacks& stacks, uint32_t now) {
    unsigned grouped = 0;
    for (uint32_t g = 0; g < AS_BUFF_GROUPS; ++g) {
        grouped += stacks.GroupCount(g);
        for (const AsBuffStack* stack : stacks.Group(g)) {
            if (!stack || AsBuffGroupOf(stack->skill.category) != g || stacks.Find(stack->skill.skillId) != stack)
                __builtin_trap();
            if (!stack->count || stack->instances.Count() > stack->count ||
                stack->instances.Count() > AS_BUFF_COUNT_LIMIT)
                __builtin_trap();
            char16_t text[8];
            AsBuffCountText(*stack, 0.75f, text);
            AsBuffCountText(*stack, 1.0f, text);
            (void)CAsBuffStacks::Remaining(*stack, now);
        }
    }
    if (grouped != stacks.Count())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Bleeding three times, one removed twice, Might refreshed, time.
        seeds.Add(FuzzBytes{0, 6, 1, 0x21, 0x20, 0x4E, 0, 0,  //
                            0, 6, 2, 0x21, 0x20, 0x4E, 0, 0,  //
                            0, 6, 3, 0x21, 0x20, 0x4E, 0, 0,  //
                            3, 6, 2, 0, 0, 0, 0, 0,           //
                            3, 6, 2, 0, 0, 0, 0, 0,           //
                            1, 5, 9, 0, 0, 0, 0, 0,           //
                            4, 0, 0, 0, 0x10, 0x27, 0, 0});
        // A break bar that drains and breaks, then a value that is not a number.
        seeds.Add(FuzzBytes{5, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,  //
                            5, 0, 0, 0, 0x00, 0x00, 0x00, 0x00,  //
                            5, 0, 0, 0, 0x00, 0x00, 0xC0, 0x7F});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CAsBuffStacks stacks;
    uint32_t now = 100000;
    float value = 0, velocity = 0;
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        uint32_t arg;
        std::memcpy(&arg, s + 4, 4);
        AsBuffSkill skill;
        skill.skillId = s[1];
        skill.icon = 1;
        skill.stacking = s[3] & 0x0F;
        skill.category = s[3] >> 4;
        switch (s[0] % 6) {
        case 0:
            // A skill's stacking and category are the content's: the same
            // skill id keeps what its stack was made with.
            if (const AsBuffStack* stack = stacks.Find(skill.skillId))
                skill = stack->skill;
            // Many instances at once reach the limit quickly.
            for (unsigned n = 0; n < (s[2] & 0x80 ? 300u : 1u); ++n)
                stacks.Add(skill, s[2] + n, now - (arg & 0xFFFF), arg >> 8, s[2], s[3] & 1, now);
            break;
        case 1: stacks.Refresh(skill.skillId, s[2], now); break;
        case 2: stacks.SetDuration(skill.skillId, s[2], arg, now); break;
        case 3: stacks.Remove(skill.skillId, s[2], now); break;
        case 4: now += static_cast<int32_t>(arg) / 16; break;
        default: {
            float target;
            std::memcpy(&target, &arg, 4);
            if (!std::isfinite(target))
                break;
            target = std::fmin(std::fmax(target, 0.0f), 1.0f);
            CtlSpringStep(AS_BREAK_BAR_SMOOTH_TIME, static_cast<float>(s[1]) / 100.0f, target, &value, &velocity);
            if (!std::isfinite(value) || !std::isfinite(velocity))
                __builtin_trap();
            break;
        }
        }
        Check(stacks, now);
    }
    return 0;
}
