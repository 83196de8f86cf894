// The combat formulas and common checks.

#include "Vara/World/Combat/CmbtCliCommon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace {

// Turns attribute points, stacked damage and buff modifier rows into the numbers the combat rules
// work with. The formulas have cores that take their configuration values as arguments, and thin
// forms that look those values up and call the cores. Unusable content is carried as 0, which the
// cores test for before they divide. The modifier half walks a combatant's visible buffs, filters
// their rows by statistic, skill, map context and buff requirement, and hands the rest to a
// visitor; the summing function uses that walk to add them to the server's own values.
constexpr uint32_t CMBT_CONFIG_STACK_DAMAGE_SCALE = 2;
constexpr uint32_t CMBT_CONFIG_POINTS_62 = 62;
constexpr uint32_t CMBT_CONFIG_POINTS_63 = 63;
constexpr uint32_t CMBT_CONFIG_PERCENT_BASE = 68;
constexpr uint32_t CMBT_CONFIG_POINTS_69 = 69;
// Both the highest level accepted and the reference level at which the configured points are
// stated.
constexpr uint32_t CMBT_LEVEL_MAX = 80;
constexpr uint32_t CMBT_MAP_FLAG_CONTEXT_5 = 1u << 11;
// A buff's modifiers read at most this many (content beyond is not read).
constexpr unsigned CMBT_MAX_MODIFIERS = 64;

// A program part that runs without the configuration table (a tool, a
// window shown before start-up built it) reads every value as 0.
float CmbtConfigNumber(uint32_t config) {
    if (!CfgTableIsBuilt())
        return 0.0f;
    return ContentValueGetNumber(*CfgTableGetValue(config, Content::CONTENT_TYPE_NUMBER));
}
int32_t CmbtConfigInteger(uint32_t config) {
    if (!CfgTableIsBuilt())
        return 0;
    const int32_t value = ContentValueGetInteger(*CfgTableGetValue(config, Content::CONTENT_TYPE_INTEGER));
    // The 0 makes CmbtPointsPerPercent report no rate, so a conversion never runs with a negative
    // one.
    if (value < 0) {
        LogPrintfA(LOG_ERROR, "Combat configuration %u is negative (%i): read as 0", config, value);
        return 0;
    }
    return value;
}

// L(level) * (configPoints / L(80)): the points that make one percent at the
// level; 0 when any part of it is 0.
float CmbtPointsPerPercent(uint32_t level, int32_t configPoints) {
    // At level 80 the rate is configPoints itself. If L(80) were 1000 and L(level) 500,
    // configPoints of 20 would give 500 * (20 / 1000) = 10 points for one percent.
    const float top = CombatLevelScale(CMBT_LEVEL_MAX);
    if (top == 0.0f || configPoints <= 0)
        return 0.0f;
    return CombatLevelScale(level) * (static_cast<float>(configPoints) / top);
}

}  // namespace

// Nothing is cached: each call looks up all five values, so a caller with many conversions should
// read once and pass the result on.
CombatFormulaConfig CombatFormulaConfigRead() {
    CombatFormulaConfig config;
    config.stackDamageScale = CmbtConfigNumber(CMBT_CONFIG_STACK_DAMAGE_SCALE);
    config.pointsPer62 = CmbtConfigInteger(CMBT_CONFIG_POINTS_62);
    config.pointsPer63 = CmbtConfigInteger(CMBT_CONFIG_POINTS_63);
    config.percentBase = CmbtConfigNumber(CMBT_CONFIG_PERCENT_BASE);
    config.pointsPer69 = CmbtConfigInteger(CMBT_CONFIG_POINTS_69);
    return config;
}

float CombatLevelScale(uint32_t level) {
    if (level == 0 || level > CMBT_LEVEL_MAX)
        return 0.0f;
    return static_cast<float>(ConstGetPlayerAttributeMax(level));
}

// The result is in percent, not a fraction: at a rate of 10, 150 points give 15. A rate of 0 is
// caught here because it would be the divisor.
float CombatPointsToPercent(uint32_t points, uint32_t level, int32_t configPoints) {
    const float perPercent = CmbtPointsPerPercent(level, configPoints);
    return perPercent == 0.0f ? 0.0f : static_cast<float>(points) / perPercent;
}

float CombatPointsToPercent62(uint32_t points, uint32_t level) {
    return CombatPointsToPercent(points, level, CmbtConfigInteger(CMBT_CONFIG_POINTS_62));
}

float CombatPointsToPercent63(uint32_t points, uint32_t level) {
    return CombatPointsToPercent(points, level, CmbtConfigInteger(CMBT_CONFIG_POINTS_63));
}

// Unlike the two above, this gives a fraction with the base added: at a rate of 20 and a base of
// 1.5, 400 points are 20 percent, so 0.2 + 1.5 = 1.7. With a rate of 0 the base alone comes back.
float CombatPointsToPercent69(uint32_t points, uint32_t level, const CombatFormulaConfig& config) {
    return CombatPointsToPercent(points, level, config.pointsPer69) * 0.01f + config.percentBase;
}

float CombatPointsToPercent69(uint32_t points, uint32_t level) {
    return CombatPointsToPercent69(points, level, CombatFormulaConfigRead());
}

uint32_t CombatPercentToPoints69(uint32_t level, bool subtractBase, float percent, const CombatFormulaConfig& config) {
    if (subtractBase)
        percent -= config.percentBase;
    // The negated test also stops a NaN, which, like a negative value, must not reach the unsigned
    // cast below.
    if (!(percent > 0.0f))
        return 0;
    // The factor 100 undoes the 0.01 of the forward formula: 1.7 less the base 1.5 is 0.2, and 20
    // * 0.2 * 100 gives the 400 points again. Rounding keeps a float error from losing a point.
    const double points = static_cast<double>(CmbtPointsPerPercent(level, config.pointsPer69)) * percent * 100.0;
    return static_cast<uint32_t>(std::llround(points));
}

uint32_t CombatPercentToPoints69(uint32_t level, bool subtractBase, float percent) {
    return CombatPercentToPoints69(level, subtractBase, percent, CombatFormulaConfigRead());
}

int32_t CombatStackDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float bonusPercent,
                          float stackDamageScale) {
    ASSERTMSG(rawHealthDelta <= 0, "rawHealthDelta <= 0");
    if (stackCount == 0 || stackValue == 0.0f)
        return 0;
    const double count = stackCount;
    // Works per unit of stack value and per stack, then scales back up. A raw delta of -100 with 5
    // stacks of value 10, 10 percent bonus and scale 1 gives -2 + 0.1 = -1.9, and -1.9 * 10 * 5 =
    // -95: a positive bonus shrinks the loss.
    double f = stackDamageScale * (rawHealthDelta / static_cast<double>(stackValue) / count + bonusPercent / 100.0);
    // Stops a large bonus from turning the loss into a gain. The rounding comes afterwards, so a
    // small stack can still end at 0: value 10 and count 2 give -0.2.
    if (f + 0.01 >= 0.0)
        f = -0.01;
    return static_cast<int32_t>(std::lround(f * stackValue * count));
}

int32_t CombatStackDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float bonusPercent) {
    return CombatStackDamage(rawHealthDelta, stackCount, stackValue, bonusPercent,
                             CmbtConfigNumber(CMBT_CONFIG_STACK_DAMAGE_SCALE));
}

uint32_t CombatStacksForDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float stackDamageScale) {
    if (stackCount == 0 || stackValue == 0.0f)
        return 0;
    // Both runs differ only in the bonus, so their difference is what one percent is worth to the
    // whole stack, and d is the whole-point share of one stack.
    const int32_t r0 = CombatStackDamage(rawHealthDelta, stackCount, stackValue, 0.0f, stackDamageScale);
    const int32_t r1 = CombatStackDamage(rawHealthDelta, stackCount, stackValue, 1.0f, stackDamageScale);
    const int32_t difference = r1 - r0;
    const int32_t count = static_cast<int32_t>(stackCount);
    const int32_t d = difference / count;
    // For -1000, 5 stacks of value 100 and scale 1, r0 is -1000 and r1 is -995, so d is 1 and the
    // answer is ceil((1000 - 1) / 1) = 999.
    if (d > 0)
        return static_cast<uint32_t>(std::ceil((std::abs(static_cast<double>(r0)) - stackValue * 0.01) / d));
    // Reached when one percent is worth less than a point per stack, where d cannot be a divisor.
    // With value 40 instead, r1 is -998, the difference 2 and the answer 2 % 5 = 2.
    return static_cast<uint32_t>(difference % count);
}

uint32_t CombatStacksForDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue) {
    return CombatStacksForDamage(rawHealthDelta, stackCount, stackValue, CmbtConfigNumber(CMBT_CONFIG_STACK_DAMAGE_SCALE));
}

CombatMapFacts CombatCurrentMapFacts() {
    CombatMapFacts facts;
    const void* mapDef = MissionCliGetMapDef();
    // The defaults describe no map: contexts 0, 1 and 4 apply to them, and 2, 3 and 5 do not.
    if (!mapDef)
        return facts;
    facts.hasMap = true;
    facts.pvpType = MissionMapDefGetPvpType(mapDef);
    facts.isWvw = MapTypeIsWvw(MissionMapDefGetType(mapDef));
    facts.flags = MissionMapDefGetFlags(mapDef);
    return facts;
}

bool CombatContextApplies(uint32_t context, const CombatMapFacts& map) {
    const bool competitive =
        map.hasMap && map.pvpType != MissionMap::PVP_TYPE_ACTIVITY && map.pvpType != MissionMap::PVP_TYPES;
    switch (context) {
    case 0:
        return true;
    case 1:
        return !competitive;
    case 2:
        return competitive;
    case 3:
        return map.isWvw;
    case 4:
        return !competitive && !map.isWvw;
    case 5:
        return (map.flags & CMBT_MAP_FLAG_CONTEXT_5) != 0;
    default:
        ASSERT_NO_VALID_CASE(context);
        return true;
    }
}

bool CombatContextApplies(uint32_t context) { return CombatContextApplies(context, CombatCurrentMapFacts()); }

bool CombatBuffRequirementMetCounts(uint32_t requirementFlags, uint32_t buffKind, uint32_t category0Count,
                                    uint32_t category2Count) {
    if (requirementFlags & COMBAT_REQUIRE_CATEGORY_0) {
        // The counts include the buff under test when it is of the same category, so it needs a
        // second skill beside it: with one category-0 skill present, a buff of kind 0 fails and
        // one of kind 2 passes.
        if (buffKind != 0 ? category0Count == 0 : category0Count < 2)
            return false;
    }
    if (requirementFlags & COMBAT_REQUIRE_CATEGORY_2) {
        if (buffKind == 2 ? category2Count < 2 : category2Count == 0)
            return false;
    }
    return true;
}

bool CombatBuffRequirementMet(const CombatClient::CBuffManager* combatant, uint32_t requirementFlags,
                              const uint32_t* buffKind) {
    // Tested before the combatant, so that a row without these requirements counts even when there
    // is none.
    if (!(requirementFlags & (COMBAT_REQUIRE_CATEGORY_0 | COMBAT_REQUIRE_CATEGORY_2)))
        return true;
    if (!combatant)
        return false;
    ASSERTMSG(buffKind, "buffDef");
    if (!buffKind)
        return false;
    return CombatBuffRequirementMetCounts(requirementFlags, *buffKind, combatant->CountSkillsOfCategory(0),
                                          combatant->CountSkillsOfCategory(2));
}

bool CombatModifierCounts(const CombatClient::CBuffManager* combatant, const CombatClient::BuffModifier& row,
                          uint32_t buffKind, uint32_t stat, const void* filter) {
    // The cheap comparisons go first; the map lookup and the count over the combatant's buffs run
    // only for rows that pass them.
    if (row.evalType != stat || (row.skillFilter && row.skillFilter != filter))
        return false;
    // Context values come from content, so unknown ones are kept away from CombatContextApplies,
    // which would assert on them.
    if (row.context < COMBAT_CONTEXTS && !CombatContextApplies(row.context))
        return false;
    return CombatBuffRequirementMet(combatant, row.flags, &buffKind);
}

void CombatForEachCountingModifier(
    const CombatClient::CBuffManager* combatant, uint32_t stat, const void* filter, bool eachIntensityStack,
    const std::function<void(const CombatClient::BuffData& buff, const CombatClient::BuffModifier& row)>& visit) {
    if (!combatant)
        return;
    // Skills already handled, compared by record pointer.
    std::vector<const void*> seen;
    unsigned cursor = 0;
    while (const CombatClient::BuffData* entry = combatant->NextVisibleBuff(&cursor)) {
        CombatClient::BuffRecord buff;
        if (!CombatClient::CmbtSkillGetBuff(entry->skillDef, &buff))
            continue;
        // A skill of stacking kind 1 applied three times is visited three times with
        // eachIntensityStack and once without it; other kinds are visited once either way.
        const bool once = !eachIntensityStack || buff.stacking != 1;
        if (once && std::find(seen.begin(), seen.end(), entry->skillDef) != seen.end())
            continue;
        seen.push_back(entry->skillDef);
        const unsigned count = std::min(CombatClient::CmbtSkillGetModifierCount(entry->skillDef), CMBT_MAX_MODIFIERS);
        for (unsigned i = 0; i < count; ++i) {
            CombatClient::BuffModifier row;
            if (!CombatClient::CmbtSkillGetModifier(entry->skillDef, i, &row))
                break;
            // The entry is read again for the following rows, so visit must not cause this buff to
            // be removed.
            if (CombatModifierCounts(combatant, row, buff.category, stat, filter))
                visit(*entry, row);
            // Checked whether or not the row counted: a stop row for another statistic still ends
            // the buff's list.
            if (row.flags & CombatSchema::MODIFIER_FLAG_STOP)
                break;
        }
    }
}

float CombatSumModifiers(const CombatClient::CBuffManager* combatant, uint32_t stat, const void* filter,
                         bool skipBase) {
    if (!combatant)
        return 0.0f;
    float sum = skipBase ? 0.0f : combatant->SumValues(static_cast<int32_t>(stat));
    // Each row is evaluated with the first visible application of its skill, since repeats are
    // skipped; further stacks add nothing to the sum.
    CombatForEachCountingModifier(combatant, stat, filter, false,
                                  [&](const CombatClient::BuffData& buff, const CombatClient::BuffModifier& row) {
                                      sum += combatant->EvaluateBuffModifier(row, buff.buffId);
                                  });
    return sum;
}

// The two numberings do not run in the same order (48 gives 20, 52 gives 16), so the mapping
// cannot be replaced by arithmetic.
uint32_t CombatEffectCategory(uint32_t type) {
    switch (type) {
    case 1: return 0;
    case 3: return 2;
    case 6: return 5;
    case 12: return 6;
    case 15: return 8;
    case 21: return 10;
    case 42: return 18;
    case 48: return 20;
    case 52: return 16;
    default: return 21;
    }
}
