// The death breakdown's attacker page and a line's damage column.

#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMultiSkillList.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"

namespace Ui::DeathBreakdown {

namespace {

// Lays out the attacker page's columns and the two-row damage cell at the end of a line. The
// attacker page creates its skill lists and has each one load the attacker of its own rank, then
// gives them equal widths. The damage cell creates two empty texts, and SetDamage fills them later
// and asks for a new layout. Both measure their children again when arranging instead of keeping
// sizes, so the two passes must use the same gaps.
constexpr uint32_t MULTI_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float MULTI_GAP = 5, DAMAGE_GAP = 5;
constexpr int32_t FONT_DAMAGE = 4, FONT_HITS = 6;

// A missing child counts as zero size, so callers can add sizes without checking, and limits that
// went negative after gaps were taken off become zero.
Coord2f MeasuredIn(uint32_t frame, float w, float h) {
    return frame ? FrameMeasureOrZero(frame, {std::max(w, 0.0f), std::max(h, 0.0f)}) : Coord2f{0, 0};
}

}  // namespace

// ---- three attackers ----

void DeathBreakdownMultiSkillListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownMultiSkillList>::Proc(hdr, in, out);
}

void CDeathBreakdownMultiSkillList::OnCreate(void*) {
    // The child code is also the attacker's rank, which puts the strongest in the leftmost column.
    // A rank with no attacker leaves its list empty. The lists must be filled here, since
    // BuildPage counts their lines right after creating this page.
    for (uint32_t i = 0; i < DEATH_BREAKDOWN_ATTACKER_COLUMNS; ++i) {
        const uint32_t frame = FrameCreate(m_frameId, MULTI_STYLES, i, DeathBreakdownSkillListProc, nullptr);
        auto* list = frame ? static_cast<CDeathBreakdownSkillList*>(FrameGetInstance(frame)) : nullptr;
        ASSERTMSG(list, "skillListFrame != NULL");
        if (list)
            list->ShowAttackerSkills(i);
    }
}

void CDeathBreakdownMultiSkillList::OnMeasure(FrameMeasureRecord* record) {
    // Each list in its third of the width (a list stretches to what it is given).
    const float column = std::max((record->maxWidth - 2 * MULTI_GAP) / DEATH_BREAKDOWN_ATTACKER_COLUMNS, 0.0f);
    // Widths add up and the tallest list decides the height. In a width of 500 a column is (500 -
    // 10) / 3, about 163.3, and a list that asks for more is cut to that.
    float width = 0, height = 0;
    for (uint32_t i = 0; i < DEATH_BREAKDOWN_ATTACKER_COLUMNS; ++i) {
        const Coord2f size = MeasuredIn(FrameGetChild(m_frameId, i), column, record->maxHeight);
        width += std::min(size.x, column);
        height = std::max(height, size.y);
    }
    *record->nativeSize = {width + 2 * MULTI_GAP, height};
}

void CDeathBreakdownMultiSkillList::OnArrange(FrameArrangeRecord* record) {
    // Side by side from the left, a third of the width each, from the top
    // (y grows upward) as tall as their lines.
    const float column = std::max((record->width - 2 * MULTI_GAP) / DEATH_BREAKDOWN_ATTACKER_COLUMNS, 0.0f);
    for (uint32_t i = 0; i < DEATH_BREAKDOWN_ATTACKER_COLUMNS; ++i)
        if (const uint32_t list = FrameGetChild(m_frameId, i)) {
            // A list longer than the page is cut to the page's height, which keeps its bottom edge
            // from going below 0.
            const float h = std::min(MeasuredIn(list, column, record->height).y, record->height);
            // At width 500 the columns start at 0, about 168.3 and about 336.7, and the last ends
            // at 500.
            FrameSetPosSize(list, {float(i) * (column + MULTI_GAP), record->height - h}, {column, h});
        }
}

// ---- the damage column ----

void DeathBreakdownDamageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownDamage>::Proc(hdr, in, out);
}

void CDeathBreakdownDamage::OnCreate(void*) {
    const struct {
        uint32_t code;
        int32_t font;
    } texts[] = {{DB_DAMAGE_CHILD_DAMAGE, FONT_DAMAGE}, {DB_DAMAGE_CHILD_HITS, FONT_HITS}};
    // The child code serves as the depth too, so the two texts get different depths.
    for (const auto& t : texts)
        if (const uint32_t text = FrameCreate(m_frameId, MULTI_STYLES, t.code, CtlTextProc, nullptr)) {
            CtlTextSetFont(text, t.font);
            FrameSetDepth(text, int(t.code));
        }
}

void CDeathBreakdownDamage::OnMeasure(FrameMeasureRecord* record) {
    // A damage text of 60 by 20 over hits of 40 by 14 gives 100 by 39: the minimum width wins, and
    // the height is 20 + 5 + 14.
    const Coord2f damage = MeasuredIn(FrameGetChild(m_frameId, DB_DAMAGE_CHILD_DAMAGE), record->maxWidth, record->maxHeight);
    const Coord2f hits = MeasuredIn(FrameGetChild(m_frameId, DB_DAMAGE_CHILD_HITS), record->maxWidth, record->maxHeight);
    *record->nativeSize = {std::max({damage.x, hits.x, DB_DAMAGE_MIN_WIDTH}), damage.y + DAMAGE_GAP + hits.y};
}

void CDeathBreakdownDamage::OnArrange(FrameArrangeRecord* record) {
    // The damage on top, the hits at the bottom, both centred.
    if (const uint32_t damage = FrameGetChild(m_frameId, DB_DAMAGE_CHILD_DAMAGE)) {
        // In that cell of 100 by 39 the damage goes to x 20, y 19, and the hits to x 30, y 0,
        // which leaves the gap of 5 between them.
        const Coord2f size = MeasuredIn(damage, record->width, record->height);
        FrameSetPosSize(damage, {(record->width - size.x) * 0.5f, record->height - size.y}, size);
    }
    if (const uint32_t hits = FrameGetChild(m_frameId, DB_DAMAGE_CHILD_HITS)) {
        const Coord2f size = MeasuredIn(hits, record->width, record->height);
        FrameSetPosSize(hits, {(record->width - size.x) * 0.5f, 0}, size);
    }
}

void CDeathBreakdownDamage::SetDamage(uint32_t hits, float damage) {
    // The damage is kept unrounded; DamageShown rounds the number for the text alone.
    m_hits = hits, m_damage = damage;
    // The server's sums, rounded over the whole unsigned range.
    CtlTextSetCodedText(FrameGetChild(m_frameId, DB_DAMAGE_CHILD_DAMAGE),
                        TextEncodeStrWithParams(DB_TEXT_DAMAGE, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, DamageShown(damage))}).words);
    CtlTextSetCodedText(FrameGetChild(m_frameId, DB_DAMAGE_CHILD_HITS),
                        TextEncodeStrWithParams(DB_TEXT_HITS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, hits)}).words);
    // New numbers can change the texts' widths, so both the size and the centring have to be
    // worked out again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

}  // namespace Ui::DeathBreakdown
