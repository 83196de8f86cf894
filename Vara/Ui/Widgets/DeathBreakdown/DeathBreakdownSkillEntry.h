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
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"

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

// Where the dialog's pages read their hits and the attackers' names: the
// damage log by default (tests set their own; null: the log again).
class IDeathBreakdownSource {
public:
    virtual void ReadHits(TArray<Hit>* out) = 0;
    // The attacker's name (coded or plain), null when it is gone.
    virtual const char16_t* SourceName(int sourceIndex) = 0;

protected:
    ~IDeathBreakdownSource() = default;
};
void DeathBreakdownSetSource(IDeathBreakdownSource* source);
IDeathBreakdownSource& DeathBreakdownSource();

// ---- The pages' widgets ----

constexpr uint32_t DB_TEXT_SKILL_LINE = 48358, DB_TEXT_SOURCE_LINE = 46790;
constexpr int32_t DB_FONT_SKILL = 4, DB_FONT_SOURCE = 6;
constexpr float DB_ICON_SIZE = 64;
enum : uint32_t {
    DB_LIST_CHILD_ITEMS = 0,
    DB_ENTRY_CHILD_INFO = 1,
    DB_ENTRY_CHILD_DAMAGE = 2,
    DB_INFO_CHILD_ICON = 0,
    DB_INFO_CHILD_SKILL = 1,
    DB_INFO_CHILD_SOURCE = 2,
};

void DeathBreakdownSkillListProc(const FrameMsgHeader* hdr, void* in, void* out);
void DeathBreakdownSkillEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void DeathBreakdownSkillInfoProc(const FrameMsgHeader* hdr, void* in, void* out);

// One list of lines: each fill empties it and adds an entry per line, read
// from the source at that moment (a snapshot).
class CDeathBreakdownSkillList final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownSkillListProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

    void ShowHitSequence() { Show(DISPLAY_HIT_SEQUENCE, 0); }
    void ShowTopSkills() { Show(DISPLAY_TOP_SKILLS, 0); }
    void ShowTopSkillTotals() { Show(DISPLAY_TOP_SKILL_TOTALS, 0); }
    void ShowAttackerSkills(uint32_t rank) { Show(DISPLAY_ATTACKERS, rank); }
    unsigned GetLineCount() const;
    // The entry frame of line n (0: none).
    uint32_t GetLine(unsigned n) const;

private:
    void Show(uint32_t displayType, uint32_t rank);
    unsigned m_lines = 0;
};

// A line: the skill's icon and names, the damage column at its right.
class CDeathBreakdownSkillEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownSkillEntryProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    // sourceName null: no source line (the attacker is gone or not told).
    void SetSkillLine(const void* skillDef, const char16_t* sourceName, uint32_t hits, float damage);
};

class CDeathBreakdownSkillInfo final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownSkillInfoProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    // Null names keep their line's text.
    void SetSkillInfo(TextCoded skillName, const char16_t* sourceName, const char16_t* icon);
};

}  // namespace Ui::DeathBreakdown
