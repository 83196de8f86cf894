#pragma once
// Buff modifiers worked out for a description's source: the evaluation
// context the modifiers' formulas read (the source's level and
// attributes), the sum the user's current buffs give to one statistic,
// and the line a group of a buff's modifiers shows in a buff fact.
// Client context thread only.

#include <cstdint>

#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"
#include "Vara/World/Combat/CombatBuff.h"

namespace Ui {

// What the formulas read for a source at a level: the level for the input
// byte and both levels, the length of the source's agent's vector, its
// attributes 7, 6 and 1, and always active.
class CSdEvalContext final : public CombatClient::IBuffSource, public CombatClient::IBuffScaling {
public:
    CSdEvalContext(const CSdSource* source, uint32_t level);

    uint32_t GetInputByte() const override { return m_level; }
    uint32_t GetSourceLevel() const override { return m_level; }
    uint32_t GetTargetLevel() const override { return m_level; }
    float GetTargetVectorLength() const override { return m_vectorLength; }
    uint32_t GetSourceStat7() const override { return m_attribute7; }
    uint32_t GetSourceStat6() const override { return m_attribute6; }
    uint32_t GetSourceStat1() const override { return m_attribute1; }
    uint32_t GetActive() const override { return 1; }
    uint32_t CombatSpawnScalingQuery() const override { return 0; }

    float Evaluate(const CombatClient::BuffModifier& modifier) const {
        return CombatClient::CombatBuffModifierEvaluate(&modifier, this, this);
    }

private:
    uint32_t m_attribute7, m_attribute6, m_level, m_attribute1;
    float m_vectorLength;
};

// The sum the user's current buffs give to the statistic, over the
// modifiers limited to no skill or to the filter skill; the number of
// modifiers counted goes to outCount when given. A buff whose stacking
// kind is not 1 counts once however many times it is on; a modifier with
// the stop flag ends its own buff's walk.
float SdSumBuffModifiers(uint32_t evalType, const void* filterSkill, const CSdSource* source, uint32_t* outCount);

// Appends to text (49789 for none yet) the line of a group of modifiers of one
// statistic: their sum for the source, times the stacks and ticks the
// stacking kind and duration (seconds) call for, as the modifier's line
// text, or as the override text with the rounded number. newLine puts the
// line separator first. An empty group appends nothing.
TextCoded SdFactAppendModifierLine(TextCoded text, const CombatClient::BuffModifier* modifiers, unsigned count,
                                   const CSdSource* source, uint32_t stacks, uint32_t stackingKind, float duration,
                                   bool newLine, uint32_t overrideText);

// A buff skill's modifier lines for a fact (one line a statistic and skill
// filter, in the order of their first modifier; the walk ends after a
// modifier with the stop flag); an empty text (IsEmpty) when it has none.
TextCoded SdBuffModifierLines(const void* buffSkill, const CSdSource* source, uint32_t stacks, float duration);

}  // namespace Ui
