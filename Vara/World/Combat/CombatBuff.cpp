// The buff modifier formulas. Every term is formed in single precision in
// the order the formulas have always used, so that tooltips show the
// server's numbers to the last bit.

#include "Vara/World/Combat/CombatBuff.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/World/Rules/RuleConst.h"

namespace CombatClient {

namespace {

float U(uint32_t value) { return static_cast<float>(value); }

// The square as a 32-bit product (wrapping), read unsigned.
float Square(uint32_t value) { return U(value * value); }

// Upper bound for a non-negative slope, lower bound otherwise.
float Cap(float value, const BuffModifier& m) {
    if (m.coefficient1 >= 0.0f)
        return value < m.coefficient2 ? value : m.coefficient2;
    return value > m.coefficient2 ? value : m.coefficient2;
}

// x * c1 + b, and that + y * c2, each term in single precision in this order.
float Linear(const BuffModifier& m, float x) { return x * m.coefficient1 + m.base; }
float Linear2(const BuffModifier& m, float x, float y) { return x * m.coefficient1 + m.base + y * m.coefficient2; }

}  // namespace

float CombatBuffLevelStep(const BuffModifier* modifier, int32_t value) {
    ASSERTMSG(modifier, "buffModifier");
    if (!modifier)
        return 0.0f;
    const float rounded = std::round(modifier->coefficient2);
    // Content never gives a width below one step; one outside the integers
    // (or rounding to 0) counts as a width of 1.
    int32_t width = 1;
    if (std::isfinite(rounded) && rounded >= -2147483648.0f && rounded < 2147483648.0f && rounded != 0.0f)
        width = static_cast<int32_t>(rounded);
    int32_t steps = (width == -1 && value == INT32_MIN) ? INT32_MAX : value / width;
    if (steps < 1)
        steps = 1;
    return modifier->base + modifier->coefficient1 * static_cast<float>(steps);
}

float CombatBuffModifierEvaluate(const BuffModifier* modifier, const IBuffSource* source, const IBuffScaling* manager) {
    ASSERTMSG(modifier, "buffModifier");
    ASSERTMSG(source, "buffInstance");
    ASSERTMSG(manager, "buffManager");
    if (!modifier || !source || !manager)
        return 0.0f;
    // The buff's inputs are read first, as integers, and the coefficients
    // after: no float has to outlive a call into the buff.
    const BuffModifier& m = *modifier;
    const IBuffSource& in = *source;
    switch (m.formulaType) {
        case 0:
            return Linear(m, U(in.GetInputByte()));
        case 1: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s4 = in.GetSourceStat7();
            return Linear2(m, U(s0), U(s4));
        }
        case 2: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s4 = in.GetSourceStat7();
            return Linear2(m, Square(s0), U(s4));
        }
        case 3: {
            const uint32_t s0 = in.GetInputByte();
            const float s3 = in.GetTargetVectorLength();
            return Linear2(m, U(s0), s3);
        }
        case 4:
            return m.base;
        case 5: {
            const uint32_t s1 = in.GetSourceLevel();
            const uint32_t s5 = in.GetSourceStat6();
            return Linear2(m, U(s1), U(s5));
        }
        case 6: {
            const uint32_t s1 = in.GetSourceLevel();
            const uint32_t s5 = in.GetSourceStat6();
            return Linear2(m, Square(s1), U(s5));
        }
        case 7:
            return Linear(m, U(manager->CombatSpawnScalingQuery()));
        case 8:
            return Linear(m, U(in.GetTargetLevel()));
        case 9:
            return Cap(Linear(m, U(manager->CombatSpawnScalingQuery())), m);
        case 10: {
            const uint32_t v = RuleGetInstanceScale();
            return CombatBuffLevelStep(modifier, static_cast<int32_t>(v ? v : 1));
        }
        case 11: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s6 = in.GetSourceStat1();
            return Linear2(m, U(s0), U(s6));
        }
        case 12: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s6 = in.GetSourceStat1();
            return Linear2(m, Square(s0), U(s6));
        }
        case 13: {
            const int32_t v = static_cast<int32_t>(RuleGetInstanceScale());
            return Cap(Linear(m, static_cast<float>(v > 1 ? v : 1)), m);
        }
        default:
            break;
    }
    (void)DATA_CHECK_OK(false, "No valid case for switch variable 'buffModifier->GetFormulaType()': %u", m.formulaType);
    return 0.0f;
}

}  // namespace CombatClient
