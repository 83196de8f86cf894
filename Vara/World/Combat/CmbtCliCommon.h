#pragma once
// The combat formulas and checks the client shares with the server's rules:
// attribute points to percentages and back by level, the damage of stacked
// conditions, the map context in which a modifier applies, the buff test of
// buff-dependent effects and the category of an effect type. They keep no
// state.
//
// The formulas read the configuration values 2, 62, 63, 68 and 69 and the
// level scale (the player attribute table, L below). Every function has a
// form that takes those values, for the callers that already hold them and
// for tools; the plain form reads the calling thread's configuration. A
// divisor that is 0 (L(80), one of the configuration values, a stack value
// or a stack count) makes the answer 0: the values come from content.

#include <cstdint>
#include <functional>

namespace CombatClient {
class CBuffManager;
struct BuffData;
struct BuffModifier;
}

struct CombatFormulaConfig {
    float stackDamageScale = 0.0f;  // configuration 2
    int32_t pointsPer62 = 0;        // configuration 62
    int32_t pointsPer63 = 0;        // configuration 63
    float percentBase = 0.0f;       // configuration 68
    int32_t pointsPer69 = 0;        // configuration 69
};

// The calling thread's configuration values.
CombatFormulaConfig CombatFormulaConfigRead();
// L(level) for levels 1 to 80 (0 outside).
float CombatLevelScale(uint32_t level);

// points / (L(level) * (config / L(80))).
float CombatPointsToPercent62(uint32_t points, uint32_t level);
float CombatPointsToPercent63(uint32_t points, uint32_t level);
float CombatPointsToPercent(uint32_t points, uint32_t level, int32_t configPoints);
// points / (L(level) * (config 69 / L(80))) * 0.01 + config 68.
float CombatPointsToPercent69(uint32_t points, uint32_t level);
float CombatPointsToPercent69(uint32_t points, uint32_t level, const CombatFormulaConfig& config);
// The inverse of the above, rounded; 0 for a percent at or below config 68
// when subtractBase is set, and for any percent of 0 or less.
uint32_t CombatPercentToPoints69(uint32_t level, bool subtractBase, float percent);
uint32_t CombatPercentToPoints69(uint32_t level, bool subtractBase, float percent, const CombatFormulaConfig& config);

// The health change of a stack of conditions; never above -0.01 per stack
// value and count. A positive raw delta is the caller's mistake (an
// assertion); a stack count or value of 0 gives 0.
int32_t CombatStackDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float bonusPercent);
int32_t CombatStackDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float bonusPercent,
                          float stackDamageScale);
// The tooltips' step of a stack: from its damage without a bonus and with
// one percent of bonus.
uint32_t CombatStacksForDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue);
uint32_t CombatStacksForDamage(int32_t rawHealthDelta, uint32_t stackCount, float stackValue, float stackDamageScale);

// The map a modifier's context is judged on.
struct CombatMapFacts {
    bool hasMap = false;
    uint32_t pvpType = 14;  // 0 activity, 14 none: the two that are not competitive
    bool isWvw = false;
    uint32_t flags = 0;
};
constexpr uint32_t COMBAT_CONTEXTS = 6;
// The current map of the calling thread's session.
CombatMapFacts CombatCurrentMapFacts();
// 0 always; 1 off competitive maps; 2 on them; 3 on world-versus-world
// maps; 4 on neither kind; 5 with map flag bit 11. Another value is the
// caller's mistake (an assertion) and applies.
bool CombatContextApplies(uint32_t context);
bool CombatContextApplies(uint32_t context, const CombatMapFacts& map);

// Requirement flags of buff-dependent effects.
constexpr uint32_t COMBAT_REQUIRE_CATEGORY_0 = 1u << 1;
constexpr uint32_t COMBAT_REQUIRE_CATEGORY_2 = 1u << 2;
// Whether the combatant's buffs meet the requirement for a buff of the kind
// (its category): with bit 1, the category-0 skills the combatant has,
// beyond the buff itself when it is of category 0; with bit 2 the same for
// category 2. Without a combatant only a requirement without those bits is
// met; a null buff kind with one of them is the caller's mistake.
bool CombatBuffRequirementMet(const CombatClient::CBuffManager* combatant, uint32_t requirementFlags,
                              const uint32_t* buffKind);
// Counts the rule reads, for callers that have them from elsewhere.
bool CombatBuffRequirementMetCounts(uint32_t requirementFlags, uint32_t buffKind, uint32_t category0Count,
                                    uint32_t category2Count);

// Whether one modifier row of a buff of the kind (its category) counts for
// the statistic and the filter (a skill; null for none): its statistic is
// the one asked for, it names no skill or the filter's, its context applies
// on the current map (a context the rules do not know counts, as their
// test answers for it), and the combatant meets its buff requirement. The
// content's rows carry no required traits: none are asked for.
bool CombatModifierCounts(const CombatClient::CBuffManager* combatant, const CombatClient::BuffModifier& row,
                          uint32_t buffKind, uint32_t stat, const void* filter);
// Hands each row that counts (CombatModifierCounts) of the combatant's
// buffs to visit, with the buff it came from: each buff skill once however
// many times it was applied (with eachIntensityStack, a skill of stacking
// kind 1 once for each application); a row with the stop flag is its buff's
// last. Nothing without a combatant.
void CombatForEachCountingModifier(
    const CombatClient::CBuffManager* combatant, uint32_t stat, const void* filter, bool eachIntensityStack,
    const std::function<void(const CombatClient::BuffData& buff, const CombatClient::BuffModifier& row)>& visit);
// The combatant's value of the statistic: the server's values for it (left
// out with skipBase) plus the value of every row that counts, each buff
// skill once (above). None without a combatant.
float CombatSumModifiers(const CombatClient::CBuffManager* combatant, uint32_t stat, const void* filter,
                         bool skipBase);

// The effect category of an effect type (21 for the types that have none).
uint32_t CombatEffectCategory(uint32_t type);
