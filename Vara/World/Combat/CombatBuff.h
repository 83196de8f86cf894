#pragma once
// Buff modifiers: the number one modifier of a buff contributes, from the
// buff (what it reads through IBuffSource), the buff manager's spawn
// scaling and the modifier's base and two coefficients. The buff manager
// and the skill and buff tooltips evaluate them.
//
//   const float bonus = CombatBuffModifierEvaluate(&modifier, instance, manager);

#include <cstdint>

namespace CombatClient {

// The formula types of a modifier.
constexpr uint32_t BUFF_FORMULA_TYPES = 14;

struct BuffModifier {
    uint32_t formulaType = 0;
    float base = 0.0f;
    float coefficient1 = 0.0f;
    float coefficient2 = 0.0f;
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
float CombatBuffModifierEvaluate(const BuffModifier* modifier, const IBuffSource* source, const IBuffScaling* manager);

// base + coefficient1 * max(1, value / round(coefficient2)), the division
// truncating towards zero; a step width that rounds to 0 counts as 1.
float CombatBuffLevelStep(const BuffModifier* modifier, int32_t value);

}  // namespace CombatClient
