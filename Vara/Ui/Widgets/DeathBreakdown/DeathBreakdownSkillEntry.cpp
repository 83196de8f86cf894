// The death breakdown's lines from the damage log.

#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Vara/Ui/Services/CombatTracker/DamageLog.h"

namespace Ui::DeathBreakdown {
namespace {

// Walks the runs: each a skill's consecutive hits (of one source when
// bySource); fn(skill, source, hits, damage) for each.
template <class Fn>
void Runs(const Hit* hits, uint32_t count, bool bySource, Fn fn) {
    uint32_t i = 0;
    while (i < count) {
        if (!hits[i].skill) {
            ++i;
            continue;
        }
        const Hit& first = hits[i];
        uint32_t runHits = 1;
        float damage = first.damage;
        for (++i; i < count && hits[i].skill == first.skill && (!bySource || hits[i].source == first.source); ++i) {
            runHits = AddHits(runHits, 1);
            damage = AddDamage(damage, hits[i].damage);
        }
        fn(first.skill, first.source, runHits, damage);
    }
}

SkillRecord* Find(TArray<SkillRecord>* records, const void* skill, int source, bool bySource) {
    for (SkillRecord& record : *records)
        if (record.skillDef == skill && (!bySource || record.sourceIndex == source))
            return &record;
    return nullptr;
}

void Merge(TArray<SkillRecord>* records, const void* skill, int source, uint32_t hits, float damage, bool bySource) {
    if (SkillRecord* record = Find(records, skill, source, bySource)) {
        record->hits = AddHits(record->hits, hits);
        record->damage = AddDamage(record->damage, damage);
        return;
    }
    records->Add(SkillRecord{source, skill, damage, hits});
}

void KeepTop(TArray<SkillRecord>* records) {
    std::stable_sort(records->begin(), records->end(),
                     [](const SkillRecord& a, const SkillRecord& b) { return a.damage > b.damage; });
    while (records->Count() > DEATH_BREAKDOWN_TOP)
        records->SetCount(records->Count() - 1);
}

}  // namespace

uint32_t AddHits(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

float AddDamage(float a, float b) {
    const float sum = a + b;
    return std::isfinite(sum) ? sum : (std::isnan(sum) ? a : FLT_MAX);
}

uint32_t DamageShown(float damage) {
    if (!(damage > 0.0f))
        return 0;
    const double rounded = std::nearbyint(double(damage));
    return rounded >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(rounded);
}

void HitSequence(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    Runs(hits, count, true, [&](const void* skill, int source, uint32_t n, float damage) {
        out->Add(SkillRecord{source, skill, damage, n});
    });
}

void TopSkills(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    Runs(hits, count, false, [&](const void* skill, int, uint32_t n, float damage) {
        Merge(out, skill, -1, n, damage, false);
    });
    KeepTop(out);
}

void TopSkillTotals(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    for (uint32_t i = 0; i < count; ++i)
        if (hits[i].skill)
            Merge(out, hits[i].skill, -1, hits[i].count, hits[i].damage, false);
    KeepTop(out);
}

void AttackerSkills(const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out) {
    out->Clear();
    TArray<AttackerRecord> attackers;
    Runs(hits, count, true, [&](const void* skill, int source, uint32_t n, float damage) {
        Merge(out, skill, source, n, damage, true);
        for (AttackerRecord& attacker : attackers)
            if (attacker.sourceIndex == source) {
                attacker.hits = AddHits(attacker.hits, n);
                attacker.damage = AddDamage(attacker.damage, damage);
                return;
            }
        attackers.Add(AttackerRecord{source, damage, n});
    });
    if (rank >= attackers.Count()) {
        out->Clear();
        return;
    }
    std::stable_sort(attackers.begin(), attackers.end(),
                     [](const AttackerRecord& a, const AttackerRecord& b) { return a.damage > b.damage; });
    const int source = attackers[rank].sourceIndex;
    TArray<SkillRecord> kept;
    for (const SkillRecord& record : *out)
        if (record.sourceIndex == source)
            kept.Add(record);
    *out = kept;
    KeepTop(out);
}

void Lines(uint32_t displayType, const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out) {
    switch (displayType) {
    case DISPLAY_HIT_SEQUENCE: HitSequence(hits, count, out); break;
    case DISPLAY_TOP_SKILLS: TopSkills(hits, count, out); break;
    case DISPLAY_ATTACKERS: AttackerSkills(hits, count, rank, out); break;
    case DISPLAY_TOP_SKILL_TOTALS: TopSkillTotals(hits, count, out); break;
    default: out->Clear(); break;
    }
}

void ReadDamageLog(const CDamageLog* log, TArray<Hit>* out) {
    out->Clear();
    if (!log)
        return;
    for (const CDamageLogEntry* entry = log->GetFirstEntry(); entry; entry = log->GetNextEntry(entry))
        out->Add(Hit{entry->GetSourceSkillDef(), entry->GetSourceIndex(), uint32_t(std::max(entry->GetCount(), 0)),
                     entry->GetTotal()});
}

}  // namespace Ui::DeathBreakdown
