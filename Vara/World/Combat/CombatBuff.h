#pragma once
// Buff modifiers: the number one modifier of a buff contributes, from the
// buff (what it reads through IBuffSource), the buff manager's spawn
// scaling and the modifier's base and two coefficients. The buff manager
// and the skill and buff tooltips evaluate them.
//
//   const float bonus = CombatBuffModifierEvaluate(&modifier, instance, manager);

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Vara/World/Rules/RuleConst.h"

namespace CombatClient {

// The formula types of a modifier.
constexpr uint32_t BUFF_FORMULA_TYPES = 14;

struct BuffModifier {
    uint32_t formulaType = 0;
    float base = 0.0f;
    float coefficient1 = 0.0f;
    float coefficient2 = 0.0f;
    // What the descriptions read: the statistic, the flags (CmbtSchema
    // MODIFIER_FLAG_*), the skill the modifier is limited to (null none)
    // and the game mode it applies in (0 every one).
    uint32_t evalType = 0;
    uint32_t flags = 0;
    const void* skillFilter = nullptr;
    uint32_t context = 0;
};

// What a formula reads of a buff, in the order the formulas number them
// (inputs 0 to 7).
class IBuffSource {
public:
    virtual uint32_t GetInputByte() const = 0;
    // 0 when the buff has no source, or its source no combatant.
    virtual uint32_t GetSourceLevel() const = 0;
    virtual uint32_t GetTargetLevel() const = 0;
    // The length of the target agent's vector; 0 without an agent.
    virtual float GetTargetVectorLength() const = 0;
    virtual uint32_t GetSourceStat7() const = 0;
    virtual uint32_t GetSourceStat6() const = 0;
    virtual uint32_t GetSourceStat1() const = 0;
    virtual uint32_t GetActive() const = 0;

protected:
    ~IBuffSource() = default;
};

// What a formula reads of the buff manager.
class IBuffScaling {
public:
    // The client knows no spawn scaling: managers answer 0.
    virtual uint32_t CombatSpawnScalingQuery() const = 0;

protected:
    ~IBuffScaling() = default;
};

// The modifier's value. All three are required (assertions); a formula
// type past 13 is content the client does not know: a data-check line and 0.

// base + coefficient1 * max(1, value / round(coefficient2)), the division
// truncating towards zero; a step width that rounds to 0 counts as 1.
float CombatBuffLevelStep(const BuffModifier* modifier, int32_t value);

// What a formula type past the table reports.
void CombatBuffUnknownFormula(uint32_t formulaType);

namespace BuffDetail {

inline float U(uint32_t value) { return static_cast<float>(value); }

// The square as a 32-bit product (wrapping), read unsigned.
inline float Square(uint32_t value) { return U(value * value); }

// Upper bound for a non-negative slope, lower bound otherwise.
inline float Cap(float value, const BuffModifier& m) {
    if (m.coefficient1 >= 0.0f)
        return value < m.coefficient2 ? value : m.coefficient2;
    return value > m.coefficient2 ? value : m.coefficient2;
}

// x * c1 + b, and that + y * c2, each term in single precision in this order.
inline float Linear(const BuffModifier& m, float x) { return x * m.coefficient1 + m.base; }
inline float Linear2(const BuffModifier& m, float x, float y) { return x * m.coefficient1 + m.base + y * m.coefficient2; }

}  // namespace BuffDetail

inline float CombatBuffModifierEvaluate(const BuffModifier* modifier, const IBuffSource* source, const IBuffScaling* manager) {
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
            return BuffDetail::Linear(m, BuffDetail::U(in.GetInputByte()));
        case 1: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s4 = in.GetSourceStat7();
            return BuffDetail::Linear2(m, BuffDetail::U(s0), BuffDetail::U(s4));
        }
        case 2: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s4 = in.GetSourceStat7();
            return BuffDetail::Linear2(m, BuffDetail::Square(s0), BuffDetail::U(s4));
        }
        case 3: {
            const uint32_t s0 = in.GetInputByte();
            const float s3 = in.GetTargetVectorLength();
            return BuffDetail::Linear2(m, BuffDetail::U(s0), s3);
        }
        case 4:
            return m.base;
        case 5: {
            const uint32_t s1 = in.GetSourceLevel();
            const uint32_t s5 = in.GetSourceStat6();
            return BuffDetail::Linear2(m, BuffDetail::U(s1), BuffDetail::U(s5));
        }
        case 6: {
            const uint32_t s1 = in.GetSourceLevel();
            const uint32_t s5 = in.GetSourceStat6();
            return BuffDetail::Linear2(m, BuffDetail::Square(s1), BuffDetail::U(s5));
        }
        case 7:
            return BuffDetail::Linear(m, BuffDetail::U(manager->CombatSpawnScalingQuery()));
        case 8:
            return BuffDetail::Linear(m, BuffDetail::U(in.GetTargetLevel()));
        case 9:
            return BuffDetail::Cap(BuffDetail::Linear(m, BuffDetail::U(manager->CombatSpawnScalingQuery())), m);
        case 10: {
            const uint32_t v = RuleGetInstanceScale();
            return CombatBuffLevelStep(modifier, static_cast<int32_t>(v ? v : 1));
        }
        case 11: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s6 = in.GetSourceStat1();
            return BuffDetail::Linear2(m, BuffDetail::U(s0), BuffDetail::U(s6));
        }
        case 12: {
            const uint32_t s0 = in.GetInputByte();
            const uint32_t s6 = in.GetSourceStat1();
            return BuffDetail::Linear2(m, BuffDetail::Square(s0), BuffDetail::U(s6));
        }
        case 13: {
            const int32_t v = static_cast<int32_t>(RuleGetInstanceScale());
            return BuffDetail::Cap(BuffDetail::Linear(m, static_cast<float>(v > 1 ? v : 1)), m);
        }
        default:
            break;
    }
    CombatBuffUnknownFormula(m.formulaType);
    return 0.0f;
}

}  // namespace CombatClient
