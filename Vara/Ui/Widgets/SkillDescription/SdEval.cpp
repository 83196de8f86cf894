// Buff modifiers worked out for a description's source.

#include "Vara/Ui/Widgets/SkillDescription/SdEval.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/SkillDescription/SdBuffModifier.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliCommon.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Combat/CombatGeometry.h"

namespace Ui {

namespace {

// Turns buff modifiers into numbers and text for one source. SdBuffModifierLines reads a buff
// skill's modifiers, drops those that do not count, groups the rest and hands each group to
// SdFactAppendModifierLine, which sums, scales and formats it. SdSumBuffModifiers takes another
// path: it walks the buffs already on the source's character and returns a bare sum. Both paths
// value a modifier through a CSdEvalContext, which copies the level and attributes when it is
// built, so a changed source needs a new context.
constexpr uint32_t SD_EVAL_TEXT_EMPTY = 49789, SD_EVAL_TEXT_LINE_BREAK = 49779;
constexpr uint32_t SD_EVAL_TEXT_NUMBER = 49780, SD_EVAL_TEXT_NEGATIVE = 49784;
constexpr uint32_t SD_EVAL_K1 = TEXT_PARAM_CODED_FIRST, SD_EVAL_N1 = TEXT_PARAM_NUMBER_FIRST;
// A buff's modifiers read at most this many (content beyond is not shown).
constexpr unsigned SD_EVAL_MAX_MODIFIERS = 64;

// A modifier that cannot be read is left out, so the list can be shorter than the count and its
// indices need not match the skill's.
std::vector<CombatClient::BuffModifier> SD_EVAL_Modifiers(const void* buffSkill) {
    std::vector<CombatClient::BuffModifier> modifiers;
    const unsigned count = std::min(CombatClient::CmbtSkillGetModifierCount(buffSkill), SD_EVAL_MAX_MODIFIERS);
    for (unsigned i = 0; i < count; ++i) {
        CombatClient::BuffModifier m;
        if (CombatClient::CmbtSkillGetModifier(buffSkill, i, &m))
            modifiers.push_back(m);
    }
    return modifiers;
}

// The tick count of a buff of the duration (seconds) for the statistic.
float SD_EVAL_Ticks(uint32_t evalType, float duration) {
    switch (evalType) {
    // No minimum here, unlike the two cases below: 7.5 seconds give 7 ticks, but 0.5 seconds give
    // 0 and so clear the whole sum.
    case 52: case 53: case 54: case 67: return std::floor(duration);
    // 7.5 seconds give 2.5, rounded to 3; 1 second gives 0.33, rounded to 0 and raised to 1.
    case 55: return std::max(1.0f, std::round(duration / 3));
    case 56: return std::max(1.0f, std::round(duration / 10));
    default: return 1;
    }
}

// Kind 0 multiplies just the statistics that SD_EVAL_Ticks names. With a kind other than 0 or 1
// the stacks leave the sum as it is.
bool SD_EVAL_StacksMultiply(uint32_t stackingKind, uint32_t evalType) {
    if (stackingKind == 1)
        return SdBuffModifierIsCountScaled(evalType);
    if (stackingKind == 0)
        return (evalType >= 52 && evalType <= 56) || evalType == 67;
    return false;
}

// Whether the modifier counts now, for its own statistic and skill: in the
// current game mode and with the buffs it needs.
bool SD_EVAL_Applies(const CombatClient::BuffModifier& m, const CombatClient::CBuffManager* buffs, uint32_t buffKind) {
    return CombatModifierCounts(buffs, m, buffKind, m.evalType, m.skillFilter);
}

}  // namespace

CSdEvalContext::CSdEvalContext(const CSdSource* source, uint32_t level)
    : m_attribute7(source ? source->GetAttribute(7) : 0),
      m_attribute6(source ? source->GetAttribute(6) : 0),
      m_level(level),
      m_attribute1(source ? source->GetAttribute(1) : 0),
      m_vectorLength(0) {
    const CharClient::CCharacter* character = source ? source->GetCharacter() : nullptr;
    // Without a source, a character or an agent the length stays 0.
    if (character && character->GetAgent())
        m_vectorLength = CombatClient::CombatAgentVectorLength(character->GetAgent());
}

float SdSumBuffModifiers(uint32_t evalType, const void* filterSkill, const CSdSource* source, uint32_t* outCount) {
    float sum = 0;
    uint32_t count = 0;
    CharClient::CCharacter* character = source ? source->GetCharacter() : nullptr;
    const CombatClient::CBuffManager* buffs =
        character ? CombatClient::CombatGetBuffManager(character->GetCombatant()) : nullptr;
    // A manager is found only through a source, so the source needs no null check of its own in
    // here.
    if (buffs) {
        // The rows the combat rules count, valued for the source; a buff that
        // stacks in intensity counts for each of its applications.
        const CSdEvalContext context(source, source->GetLevel());
        CombatForEachCountingModifier(buffs, evalType, filterSkill, true,
                                      [&](const CombatClient::BuffData&, const CombatClient::BuffModifier& m) {
                                          sum += context.Evaluate(m);
                                          ++count;
                                      });
    }
    // Written on the empty path too, as 0. The count tells a sum of 0 from modifiers that cancel
    // out apart from no modifier at all.
    if (outCount)
        *outCount = count;
    return sum;
}

TextCoded SdFactAppendModifierLine(TextCoded text, const CombatClient::BuffModifier* modifiers, unsigned count,
                                   const CSdSource* source, uint32_t stacks, uint32_t stackingKind, float duration,
                                   bool newLine, uint32_t overrideText) {
    // Returns before the line break is added, so an empty group leaves no blank line.
    if (!count)
        return text;
    // Without a source the formulas read level 1 and attributes of 0.
    const CSdEvalContext context(source, source ? source->GetLevel() : 1);
    if (newLine)
        text = TextAppendStr(text, SD_EVAL_TEXT_LINE_BREAK);
    // The first modifier's statistic decides scaling and wording for the whole group, so callers
    // must not mix statistics.
    const uint32_t evalType = modifiers[0].evalType;
    float sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum += context.Evaluate(modifiers[i]);
    // Scaling comes after the sum. Values 10 and 5 of statistic 52 with stacking kind 0, 3 stacks
    // and 4.5 seconds give 15 * 3 * 4 = 180.
    if (SD_EVAL_StacksMultiply(stackingKind, evalType))
        sum *= static_cast<float>(stacks);
    // A duration of 0 means no tick scaling; passed on, it would give 0 ticks for statistics such
    // as 52.
    if (duration != 0)
        sum *= SD_EVAL_Ticks(evalType, duration);
    if (overrideText) {
        // Rounds up, not away from zero: 2.1 becomes 3 and -2.7 becomes -2. An infinite or NaN sum
        // shows as 0.
        const float n = std::isfinite(sum) ? std::ceil(sum) : 0;
        // The limit is the largest float below 2^32; converting a larger one to uint32_t is
        // undefined. The sign is carried by the choice of text below.
        const uint32_t magnitude = static_cast<uint32_t>(std::min(std::fabs(n), 4294967040.0f));
        const TextCoded number =
            TextEncodeStrWithParams(n < 0 ? SD_EVAL_TEXT_NEGATIVE : SD_EVAL_TEXT_NUMBER,
                                    {TextParam::Number(SD_EVAL_N1, magnitude)});
        return TextAppendStrWithParams(text, overrideText, {TextParam::Coded(SD_EVAL_K1, number)});
    }
    const uint32_t profession = source ? source->GetProfession() : 0;
    return SdBuffModifierAppendLineText(text, evalType, profession, sum);
}

TextCoded SdBuffModifierLines(const void* buffSkill, const CSdSource* source, uint32_t stacks, float duration) {
    // If the buff cannot be read the list is empty, and the fields of this record are then not
    // used below.
    CombatClient::BuffRecord buff;
    std::vector<CombatClient::BuffModifier> all =
        CombatClient::CmbtSkillGetBuff(buffSkill, &buff) ? SD_EVAL_Modifiers(buffSkill)
                                                         : std::vector<CombatClient::BuffModifier>{};
    // The modifiers that count end with the first one that has the stop flag.
    const auto stop = std::find_if(all.begin(), all.end(), [](const CombatClient::BuffModifier& m) {
        return (m.flags & CombatSchema::MODIFIER_FLAG_STOP) != 0;
    });
    // Keeps the flagged modifier itself: with the flag on the second of four, two remain. This
    // must come before the filter below, which could remove the flagged modifier and let later
    // ones through.
    if (stop != all.end())
        all.erase(stop + 1, all.end());
    // A modifier shows only where it would count: in the current game mode
    // and with the buffs it needs on the source's character.
    CharClient::CCharacter* character = source ? source->GetCharacter() : nullptr;
    const CombatClient::CBuffManager* buffs =
        character ? CombatClient::CombatGetBuffManager(character->GetCombatant()) : nullptr;
    std::erase_if(all, [&](const CombatClient::BuffModifier& m) { return !SD_EVAL_Applies(m, buffs, buff.category); });
    // Sized after both removals, because it is indexed like the final list.
    std::vector<bool> used(all.size(), false);
    TextCoded text = TextEncodeStr(SD_EVAL_TEXT_EMPTY);
    unsigned lines = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (used[i])
            continue;
        // The modifiers of the same statistic and skill filter make one line.
        std::vector<CombatClient::BuffModifier> group;
        // Starts at i, so the group holds at least its leader. Statistics A, B, A with equal
        // filters give a line for A from the first and third, then one for B.
        for (size_t j = i; j < all.size(); ++j) {
            if (used[j] || all[j].evalType != all[i].evalType || all[j].skillFilter != all[i].skillFilter)
                continue;
            group.push_back(all[j]);
            used[j] = true;
        }
        // The separator goes in front of each line but the first. The override text 0 selects the
        // statistic's own wording.
        text = SdFactAppendModifierLine(text, group.data(), static_cast<unsigned>(group.size()), source, stacks,
                                        buff.stacking, duration, lines > 0, 0);
        ++lines;
    }
    return lines ? text : TextCoded();
}

}  // namespace Ui
