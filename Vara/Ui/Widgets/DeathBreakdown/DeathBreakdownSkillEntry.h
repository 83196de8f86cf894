#pragma once
// The death breakdown's lines: what hit the player's character, read from
// the damage log and gathered by display type. Runs are consecutive hits of
// one skill (and, where the type says so, one attacker); a hit without a
// skill ends a run and starts none.
//   0  the hits in order, a line a run of skill and attacker;
//   1  the five skills that did the most damage (runs by skill);
//   2  by attacker rank: that attacker's five strongest skills;
//   3  the five strongest skills over every entry's own hit count.
// Sums saturate (hits at 2^32 - 1, damage at the float's largest value) and
// the damage shown rounds over the whole unsigned range: the hits are the
// server's numbers. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace Ui {
class CDamageLog;
}

namespace Ui::DeathBreakdown {

enum DisplayType : uint32_t {
    DISPLAY_HIT_SEQUENCE = 0,
    DISPLAY_TOP_SKILLS = 1,
    DISPLAY_ATTACKERS = 2,
    DISPLAY_TOP_SKILL_TOTALS = 3,
};
constexpr uint32_t DEATH_BREAKDOWN_TOP = 5;
constexpr uint32_t DEATH_BREAKDOWN_ATTACKER_COLUMNS = 3;

// One hit (or counted entry) of the log, oldest first.
struct Hit {
    const void* skill;  // null: a hit without a skill
    int source;
    uint32_t count;
    float damage;
};

// One shown line.
struct SkillRecord {
    int sourceIndex;
    const void* skillDef;
    float damage;
    uint32_t hits;
};

struct AttackerRecord {
    int sourceIndex;
    float damage;
    uint32_t hits;
};

void HitSequence(const Hit* hits, uint32_t count, TArray<SkillRecord>* out);
void TopSkills(const Hit* hits, uint32_t count, TArray<SkillRecord>* out);
void TopSkillTotals(const Hit* hits, uint32_t count, TArray<SkillRecord>* out);
// Nothing for a rank at or past the number of attackers.
void AttackerSkills(const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out);
// The lines of a display type (2: the attacker of the rank).
void Lines(uint32_t displayType, const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out);

// The damage as shown: rounded to the nearest whole number, 0 for nothing
// (or a value that is not a number), 2^32 - 1 at most.
uint32_t DamageShown(float damage);
uint32_t AddHits(uint32_t a, uint32_t b);
float AddDamage(float a, float b);

// The log's entries in the order it keeps them.
void ReadDamageLog(const CDamageLog* log, TArray<Hit>* out);

}  // namespace Ui::DeathBreakdown
