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
    const BuffModifier& m = *modifier;
    const float b = m.base;
    const float c1 = m.coefficient1;
    const float c2 = m.coefficient2;
    switch (m.formulaType) {
        case 0:
            return U(source->GetInputByte()) * c1 + b;
        case 1:
            return U(source->GetInputByte()) * c1 + b + U(source->GetSourceStat7()) * c2;
        case 2:
            return Square(source->GetInputByte()) * c1 + b + U(source->GetSourceStat7()) * c2;
        case 3:
            return U(source->GetInputByte()) * c1 + b + source->GetTargetVectorLength() * c2;
        case 4:
            return b;
        case 5:
            return U(source->GetSourceLevel()) * c1 + b + U(source->GetSourceStat6()) * c2;
        case 6:
            return Square(source->GetSourceLevel()) * c1 + b + U(source->GetSourceStat6()) * c2;
        case 7:
            return U(manager->CombatSpawnScalingQuery()) * c1 + b;
        case 8:
            return U(source->GetTargetLevel()) * c1 + b;
        case 9:
            return Cap(U(manager->CombatSpawnScalingQuery()) * c1 + b, m);
        case 10: {
            const uint32_t v = RuleGetInstanceScale();
            return CombatBuffLevelStep(modifier, static_cast<int32_t>(v ? v : 1));
        }
        case 11:
            return U(source->GetInputByte()) * c1 + b + U(source->GetSourceStat1()) * c2;
        case 12:
            return Square(source->GetInputByte()) * c1 + b + U(source->GetSourceStat1()) * c2;
        case 13: {
            const int32_t v = static_cast<int32_t>(RuleGetInstanceScale());
            return Cap(static_cast<float>(v > 1 ? v : 1) * c1 + b, m);
        }
        default:
            break;
    }
    (void)DATA_CHECK_OK(false, "No valid case for switch variable 'buffModifier->GetFormulaType()': %u", m.formulaType);
    return 0.0f;
}

}  // namespace CombatClient
