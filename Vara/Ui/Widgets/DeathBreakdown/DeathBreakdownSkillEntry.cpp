// The death breakdown's lines from the damage log.

#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMultiSkillList.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui::DeathBreakdown {
namespace {

// Walks the runs: each a skill's consecutive hits (of one source when
// bySource); fn(skill, source, hits, damage) for each.
template <class Fn>
void Runs(const Hit* hits, uint32_t count, bool bySource, Fn fn) {
    // Take skill A for 10 and 5 from source 1, then for 7 from source 2. By source this gives two
    // runs, 2 hits for 15 and 1 hit for 7. Otherwise it is one run of 3 hits for 22, reported with
    // source 1, the first hit's.
    uint32_t i = 0;
    while (i < count) {
        // An entry without a skill is dropped, but it still ends the run before it: A, none, A
        // makes two runs.
        if (!hits[i].skill) {
            ++i;
            continue;
        }
        const Hit& first = hits[i];
        uint32_t runHits = 1;
        float damage = first.damage;
        // The inner loop moves i past the run, so the outer loop goes on at the first hit that did
        // not fit.
        for (++i; i < count && hits[i].skill == first.skill && (!bySource || hits[i].source == first.source); ++i) {
            // A log entry counts as one hit here, whatever its own count says; TopSkillTotals is
            // the one that adds up the counts.
            runHits = AddHits(runHits, 1);
            damage = AddDamage(damage, hits[i].damage);
        }
        fn(first.skill, first.source, runHits, damage);
    }
}

// Without bySource the source is ignored, so one record stands for a skill from all attackers. The
// pointer leads into the array and must not be kept across an Add.
SkillRecord* Find(TArray<SkillRecord>* records, const void* skill, int source, bool bySource) {
    for (SkillRecord& record : *records)
        if (record.skillDef == skill && (!bySource || record.sourceIndex == source))
            return &record;
    return nullptr;
}

void Merge(TArray<SkillRecord>* records, const void* skill, int source, uint32_t hits, float damage, bool bySource) {
    // Adds to the record with the same key or appends a new one, so records stay in the order of
    // first appearance, which KeepTop relies on for ties.
    if (SkillRecord* record = Find(records, skill, source, bySource)) {
        record->hits = AddHits(record->hits, hits);
        record->damage = AddDamage(record->damage, damage);
        return;
    }
    records->Add(SkillRecord{source, skill, damage, hits});
}

void KeepTop(TArray<SkillRecord>* records) {
    // The stable sort keeps skills of equal damage in the order they first appeared, so the same
    // log gives the same page. Sorting must come before the cut, which drops records from the weak
    // end.
    std::stable_sort(records->begin(), records->end(),
                     [](const SkillRecord& a, const SkillRecord& b) { return a.damage > b.damage; });
    while (records->Count() > DEATH_BREAKDOWN_TOP)
        records->SetCount(records->Count() - 1);
}

}  // namespace

// Stops at UINT32_MAX instead of wrapping round to a small count. The test subtracts first because
// a + b could itself overflow.
uint32_t AddHits(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

float AddDamage(float a, float b) {
    // A NaN added to a finite sum leaves that sum as it was, and two values whose sum passes the
    // float range give FLT_MAX. One bad entry thus does not spoil a whole total.
    const float sum = a + b;
    return std::isfinite(sum) ? sum : (std::isnan(sum) ? a : FLT_MAX);
}

uint32_t DamageShown(float damage) {
    // Written as a negated comparison so that NaN, for which every comparison is false, gives 0
    // along with zero and negative damage.
    if (!(damage > 0.0f))
        return 0;
    // Under the default rounding mode halves go to the even number: 2.5 shows 2 and 3.5 shows 4.
    // The work is done in double, which holds UINT32_MAX exactly where a float cannot, and the
    // limit is tested before the cast because casting a larger value is undefined.
    const double rounded = std::nearbyint(double(damage));
    return rounded >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(rounded);
}

void HitSequence(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    // Runs stay in log order and are neither merged nor cut to the top: a skill that returns after
    // another one gets a second line.
    Runs(hits, count, true, [&](const void* skill, int source, uint32_t n, float damage) {
        out->Add(SkillRecord{source, skill, damage, n});
    });
}

void TopSkills(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    // Runs of the same skill that lie apart are merged into one record. Source -1 marks that the
    // record belongs to no single attacker.
    Runs(hits, count, false, [&](const void* skill, int, uint32_t n, float damage) {
        Merge(out, skill, -1, n, damage, false);
    });
    KeepTop(out);
}

void TopSkillTotals(const Hit* hits, uint32_t count, TArray<SkillRecord>* out) {
    out->Clear();
    // Goes over the entries directly, because Runs does not pass on their counts. Two entries of
    // one skill with counts 3 and 2 show 5 hits here and 2 in TopSkills.
    for (uint32_t i = 0; i < count; ++i)
        if (hits[i].skill)
            Merge(out, hits[i].skill, -1, hits[i].count, hits[i].damage, false);
    KeepTop(out);
}

void AttackerSkills(const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out) {
    out->Clear();
    TArray<AttackerRecord> attackers;
    // Keeps two tallies in one pass: out by skill and source, attackers by source alone. The
    // return leaves the lambda for this run, so a new attacker is added only when none matched.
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
    // Checked before attackers is indexed. With two attackers, rank 2 gives an empty list, and out
    // must be cleared because it already holds everyone's skills.
    if (rank >= attackers.Count()) {
        out->Clear();
        return;
    }
    // With source 3 at 40 damage and source 7 at 90, rank 0 is source 7 and rank 1 is source 3.
    // Each column repeats this ranking on its own, and the stable sort makes ties fall the same
    // way for the same hits, so no attacker shows up twice.
    std::stable_sort(attackers.begin(), attackers.end(),
                     [](const AttackerRecord& a, const AttackerRecord& b) { return a.damage > b.damage; });
    const int source = attackers[rank].sourceIndex;
    // The attacker's skills are picked out before KeepTop; cutting first could drop them in favour
    // of stronger skills of others.
    TArray<SkillRecord> kept;
    for (const SkillRecord& record : *out)
        if (record.sourceIndex == source)
            kept.Add(record);
    *out = kept;
    KeepTop(out);
}

void Lines(uint32_t displayType, const Hit* hits, uint32_t count, uint32_t rank, TArray<SkillRecord>* out) {
    // Rank matters to the attacker display alone. An unknown type empties out, so no lines of an
    // earlier call remain.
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
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into 4294967295.
    // Without a log the list stays empty.
    for (const CDamageLogEntry* entry = log->GetFirstEntry(); entry; entry = log->GetNextEntry(entry))
        out->Add(Hit{entry->GetSourceSkillDef(), entry->GetSourceIndex(), uint32_t(std::max(entry->GetCount(), 0)),
                     entry->GetTotal()});
}

// ---- where the pages read ----

namespace {

class CLogSource final : public IDeathBreakdownSource {
public:
    void ReadHits(TArray<Hit>* out) override { ReadDamageLog(DamageLogGet(), out); }
    const char16_t* SourceName(int sourceIndex) override {
        // The log is fetched anew at each call rather than kept, and without one there is no name.
        const CDamageLog* log = DamageLogGet();
        return log ? log->GetSourceName(sourceIndex) : nullptr;
    }
};
CLogSource s_logSource;
IDeathBreakdownSource* s_source = nullptr;

constexpr uint32_t CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float ENTRY_PAD = 10, COLUMN_GAP = 5, INFO_GAP = 8;

// Callers subtract paddings and gaps without checking, so negative limits are raised to zero here;
// a missing frame measures as zero.
Coord2f Measured(uint32_t frame, Coord2f limit) {
    return frame ? FrameMeasureOrZero(frame, {std::max(limit.x, 0.0f), std::max(limit.y, 0.0f)}) : Coord2f{0, 0};
}

// A name as a text parameter: coded names as they are, plain ones literal.
TextParam NameParam(const char16_t* name) {
    // The name must not be null; SetSkillInfo filters out null and empty names before it gets
    // here.
    return TextValidateCoded(name) ? TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name})
                                   : TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{name});
}

}  // namespace

// The pointer is not owned, so the source must live until another one is set; null goes back to
// the damage log. Lists already shown keep their lines, as hits are read in Show alone.
void DeathBreakdownSetSource(IDeathBreakdownSource* source) { s_source = source; }
IDeathBreakdownSource& DeathBreakdownSource() { return s_source ? *s_source : s_logSource; }

// ---- a list ----

void DeathBreakdownSkillListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownSkillList>::Proc(hdr, in, out);
}

void CDeathBreakdownSkillList::OnCreate(void*) {
    // Starts without lines; Show adds them, and does nothing if this child is missing.
    FrameCreate(m_frameId, CHILD_STYLES, DB_LIST_CHILD_ITEMS, CtlFrameListProc, nullptr);
}

void CDeathBreakdownSkillList::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Measured(FrameGetChild(m_frameId, DB_LIST_CHILD_ITEMS), {record->maxWidth, record->maxHeight});
}

void CDeathBreakdownSkillList::OnArrange(FrameArrangeRecord* record) {
    const uint32_t items = FrameGetChild(m_frameId, DB_LIST_CHILD_ITEMS);
    if (!items)
        return;
    // At the top at the full width (y grows upward).
    const float h = std::min(Measured(items, {record->width, record->height}).y, record->height);
    FrameSetPosSize(items, {0, record->height - h}, {record->width, h});
}

unsigned CDeathBreakdownSkillList::GetLineCount() const { return m_lines; }

uint32_t CDeathBreakdownSkillList::GetLine(unsigned n) const {
    const uint32_t items = FrameGetChild(m_frameId, DB_LIST_CHILD_ITEMS);
    // The test against m_lines turns an index past the last line into 0 before the item list is
    // asked.
    return items && n < m_lines ? CtlFrameListGetItemFrameId(items, n) : 0;
}

void CDeathBreakdownSkillList::Show(uint32_t displayType, uint32_t rank) {
    const uint32_t items = FrameGetChild(m_frameId, DB_LIST_CHILD_ITEMS);
    if (!items)
        return;
    // The old lines go first, and m_lines restarts at 0 with them because it is also the code
    // given to the next item.
    CtlFrameListClear(items);
    m_lines = 0;
    TArray<Hit> hits;
    // The hits are copied out once, and the records are worked out before any line is made. The
    // list therefore shows the log as it was at this call and does not follow later hits.
    DeathBreakdownSource().ReadHits(&hits);
    TArray<SkillRecord> lines;
    Lines(displayType, hits.Data(), hits.Count(), rank, &lines);
    // The top skills name no attacker; the sequence and attacker pages do.
    const bool named = displayType == DISPLAY_HIT_SEQUENCE || displayType == DISPLAY_ATTACKERS;
    for (const SkillRecord& line : lines) {
        const uint32_t entry = CtlFrameListAddItem(items, CHILD_STYLES, m_lines, DeathBreakdownSkillEntryProc, nullptr);
        auto* controller = entry ? static_cast<CDeathBreakdownSkillEntry*>(FrameGetInstance(entry)) : nullptr;
        if (!controller)
            continue;
        ++m_lines;
        controller->SetSkillLine(line.skillDef, named ? DeathBreakdownSource().SourceName(line.sourceIndex) : nullptr,
                                 line.hits, line.damage);
    }
    // The number of lines decides the list's height, so whoever holds it has to measure and place
    // it again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// ---- a line ----

void DeathBreakdownSkillEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownSkillEntry>::Proc(hdr, in, out);
}

void CDeathBreakdownSkillEntry::OnCreate(void*) {
    if (const uint32_t info = FrameCreate(m_frameId, CHILD_STYLES, DB_ENTRY_CHILD_INFO, DeathBreakdownSkillInfoProc, nullptr))
        FrameSetDepth(info, 1);
    if (const uint32_t damage = FrameCreate(m_frameId, CHILD_STYLES, DB_ENTRY_CHILD_DAMAGE, DeathBreakdownDamageProc, nullptr))
        FrameSetDepth(damage, 2);
}

void CDeathBreakdownSkillEntry::OnMeasure(FrameMeasureRecord* record) {
    // The padding is taken off on both sides before the children are measured and added back to
    // the result.
    const Coord2f limit{record->maxWidth - 2 * ENTRY_PAD, record->maxHeight - 2 * ENTRY_PAD};
    const Coord2f info = Measured(FrameGetChild(m_frameId, DB_ENTRY_CHILD_INFO), limit);
    const uint32_t column = FrameGetChild(m_frameId, DB_ENTRY_CHILD_DAMAGE);
    const Coord2f damage = Measured(column, {limit.x - info.x, limit.y - COLUMN_GAP});
    // Too narrow for both side by side (an attacker's column): the damage
    // goes under the names, measured in the whole width.
    if (info.x + COLUMN_GAP + damage.x > limit.x) {
        // In a width of 163 the limit is 143. Names of 130 by 40 and damage of 100 by 39 need 235
        // side by side, so they are stacked, and the line asks for 150 by 104.
        const Coord2f under = Measured(column, {limit.x, limit.y - info.y - COLUMN_GAP});
        *record->nativeSize = {std::max(info.x, under.x) + 2 * ENTRY_PAD, info.y + COLUMN_GAP + under.y + 2 * ENTRY_PAD};
    } else {
        *record->nativeSize = {info.x + damage.x + 2 * ENTRY_PAD, std::max(info.y + COLUMN_GAP, damage.y) + 2 * ENTRY_PAD};
    }
}

void CDeathBreakdownSkillEntry::OnArrange(FrameArrangeRecord* record) {
    // The area inside the padding; y0 is its lower edge and y1 its upper one.
    Rect2f r{ENTRY_PAD, ENTRY_PAD, record->width - ENTRY_PAD, record->height - ENTRY_PAD};
    const uint32_t info = FrameGetChild(m_frameId, DB_ENTRY_CHILD_INFO);
    const uint32_t damage = FrameGetChild(m_frameId, DB_ENTRY_CHILD_DAMAGE);
    const Coord2f infoSize = Measured(info, {r.x1 - r.x0, r.y1 - r.y0});
    const Coord2f damageSize = Measured(damage, {r.x1 - r.x0, r.y1 - r.y0});
    // For the same names and damage at 163 by 104, the names go to y 54 and the damage to x 53, y
    // 10, which is just on the bottom padding.
    if (infoSize.x + COLUMN_GAP + damageSize.x > r.x1 - r.x0) {
        // Stacked: the names at the top, the damage under them at the right.
        if (info)
            FrameSetPosSize(info, {r.x0, r.y1 - infoSize.y}, {std::max(r.x1 - r.x0, 0.0f), infoSize.y});
        if (damage)
            FrameSetPosSize(damage, {r.x1 - damageSize.x, r.y1 - infoSize.y - COLUMN_GAP - damageSize.y}, damageSize);
        return;
    }
    // The damage column at the right, centred on the height; the names fill the rest.
    if (damage) {
        // In a line of 480 by 64 a damage column of 100 by 39 goes to x 370, y 12.5.
        FrameSetPosSize(damage, {r.x1 - damageSize.x, (r.y0 + r.y1 - damageSize.y) * 0.5f}, damageSize);
        // Takes the column and its gap off the area, so in that line the names get the width from
        // 10 to 365. This has to happen before the names are placed.
        r.x1 -= damageSize.x + COLUMN_GAP;
    }
    if (info) {
        // Names taller than the padded area are cut to it, so they do not run into the padding.
        const float h = std::min(infoSize.y, r.y1 - r.y0);
        FrameSetPosSize(info, {r.x0, (r.y0 + r.y1 - h) * 0.5f}, {std::max(r.x1 - r.x0, 0.0f), h});
    }
}

void CDeathBreakdownSkillEntry::SetSkillLine(const void* skillDef, const char16_t* sourceName, uint32_t hits,
                                             float damage) {
    ASSERTMSG(skillDef, "skillDef != NULL");
    // Without a skill the line stays as it was, since the name and the icon are both looked up
    // from it.
    if (!skillDef)
        return;
    if (auto* info = static_cast<CDeathBreakdownSkillInfo*>(FrameGetInstance(FrameGetChild(m_frameId, DB_ENTRY_CHILD_INFO))))
        info->SetSkillInfo(SdSkillName(skillDef), sourceName, ItemConstRecordText(skillDef, ContentSchema::SKILL_ICON_FILE));
    if (auto* column = static_cast<CDeathBreakdownDamage*>(FrameGetInstance(FrameGetChild(m_frameId, DB_ENTRY_CHILD_DAMAGE))))
        column->SetDamage(hits, damage);
    FrameInvalidateMeasure(m_frameId);
}

// ---- the icon and names ----

void DeathBreakdownSkillInfoProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownSkillInfo>::Proc(hdr, in, out);
}

void CDeathBreakdownSkillInfo::OnCreate(void*) {
    // The size is set at once with no image, and SetSkillInfo supplies the texture later.
    if (const uint32_t icon = FrameCreate(m_frameId, CHILD_STYLES, DB_INFO_CHILD_ICON, SimpleImageProc, nullptr))
        if (auto* image = static_cast<SimpleImage*>(FrameGetInstance(icon)))
            image->SetImageWhole(nullptr, {DB_ICON_SIZE, DB_ICON_SIZE});
    const struct {
        uint32_t code;
        int32_t font;
    } texts[] = {{DB_INFO_CHILD_SKILL, DB_FONT_SKILL}, {DB_INFO_CHILD_SOURCE, DB_FONT_SOURCE}};
    for (const auto& t : texts)
        if (const uint32_t text = FrameCreate(m_frameId, CHILD_STYLES, t.code, CtlTextProc, nullptr))
            CtlTextSetFont(text, t.font);
}

void CDeathBreakdownSkillInfo::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    const Coord2f icon = Measured(FrameGetChild(m_frameId, DB_INFO_CHILD_ICON), limit);
    // The texts share what the icon leaves: an icon 40 wide in 300 leaves 252. The height is the
    // larger of the icon and the two texts with their gap.
    const Coord2f rest{limit.x - icon.x - INFO_GAP, limit.y};
    const Coord2f skill = Measured(FrameGetChild(m_frameId, DB_INFO_CHILD_SKILL), rest);
    const Coord2f source = Measured(FrameGetChild(m_frameId, DB_INFO_CHILD_SOURCE), rest);
    *record->nativeSize = {icon.x + INFO_GAP + std::max(skill.x, source.x),
                           std::max(icon.y, skill.y + INFO_GAP + source.y)};
}

void CDeathBreakdownSkillInfo::OnArrange(FrameArrangeRecord* record) {
    // Stays 0 without an icon, so the texts then start at the left edge.
    float x = 0;
    if (const uint32_t icon = FrameGetChild(m_frameId, DB_INFO_CHILD_ICON)) {
        const Coord2f size = Measured(icon, {record->width, record->height});
        FrameSetPosSize(icon, {0, (record->height - size.y) * 0.5f}, size);
        x = size.x + INFO_GAP;
    }
    // The skill's line over the attacker's, the pair centred on the height.
    const uint32_t skill = FrameGetChild(m_frameId, DB_INFO_CHILD_SKILL);
    const uint32_t source = FrameGetChild(m_frameId, DB_INFO_CHILD_SOURCE);
    const Coord2f room{std::max(record->width - x, 0.0f), record->height};
    const Coord2f a = Measured(skill, room), b = Measured(source, room);
    // The upper edge of the pair. At height 60 with texts of 18 and 14 it is (60 + 40) / 2 = 50;
    // the skill goes to y 32 and the attacker to y 10, leaving 10 free above and below.
    float top = (record->height + a.y + INFO_GAP + b.y) * 0.5f;
    if (skill)
        FrameSetPosSize(skill, {x, top - a.y}, {room.x, a.y});
    top -= a.y + INFO_GAP;
    if (source)
        FrameSetPosSize(source, {x, top - b.y}, {room.x, b.y});
}

void CDeathBreakdownSkillInfo::SetSkillInfo(TextCoded skillName, const char16_t* sourceName, const char16_t* icon) {
    // An empty or null name leaves its text as it is and does not clear it. Show makes new entries
    // each time, so a page without attacker names has nothing old in that text.
    if (skillName.words && *skillName.words)
        CtlTextSetCodedText(FrameGetChild(m_frameId, DB_INFO_CHILD_SKILL),
                            TextEncodeStrWithParams(DB_TEXT_SKILL_LINE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, skillName)}).words);
    if (sourceName && *sourceName)
        CtlTextSetCodedText(FrameGetChild(m_frameId, DB_INFO_CHILD_SOURCE),
                            TextEncodeStrWithParams(DB_TEXT_SOURCE_LINE, {NameParam(sourceName)}).words);
    if (auto* image = static_cast<SimpleImage*>(FrameGetInstance(FrameGetChild(m_frameId, DB_INFO_CHILD_ICON))))
        image->SetTexture(icon);
    // Names and icon can change both the size and the places of the children, so both passes are
    // asked for.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

}  // namespace Ui::DeathBreakdown
