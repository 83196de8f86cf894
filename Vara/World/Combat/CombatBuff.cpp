// The buff modifier formulas. Every term is formed in single precision in
// the order the formulas have always used, so that tooltips show the
// server's numbers to the last bit.

#include "Vara/World/Combat/CombatBuff.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/World/Rules/RuleConst.h"

namespace CombatClient {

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

void CombatBuffUnknownFormula(uint32_t formulaType) {
    (void)DATA_CHECK_OK(false, "No valid case for switch variable 'buffModifier->GetFormulaType()': %u", formulaType);
}

}  // namespace CombatClient
