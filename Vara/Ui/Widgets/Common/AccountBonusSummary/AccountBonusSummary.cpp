// The account bonus summary and its entries.

#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

// Turns a reward's bonus records into a row of icon-and-number entries. SetBonusList sums the
// records by kind and passes the four sums to AddBonuses, which creates a child for each positive
// sum under consecutive codes and counts it in m_childCount. Measuring and arranging walk those
// same codes, so the count and the children must stay in step. An entry gets its icon and number
// from Set, derives its size from theirs, and keeps its name text for the tooltip that a
// mouse-over message creates or removes.
uint32_t AccountBonusShown(float sum) {
    // Content data: held within what the rounding takes before it rounds.
    const float v = std::fabs(sum);
    // NaN fails both comparisons and so becomes 0. A negative sum counts by its size: -2.5 and 2.5
    // both give 3, while 2.0 stays 2.
    return MathCeilToUnsigned(v >= MathDetail::MATH_ROUND_UNSIGNED_MAX ? MathDetail::MATH_ROUND_UNSIGNED_MAX : (v > 0 ? v : 0.0f));
}

void AccountBonusSummaryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AccountBonusSummary>::Proc(hdr, in, out);
}

void AccountBonusEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AccountBonusEntry>::Proc(hdr, in, out);
}

void AccountBonusSummary::SetBonusList(const AccountBonusRecord* entries, unsigned count) {
    if (!entries)
        return;
    // Slot k belongs to ACCOUNT_BONUS_KINDS[k], which is also the order of AddBonuses' parameters;
    // reordering one without the other would mislabel the sums. Records of other kinds, or with an
    // infinite or NaN value, add nothing. Records {85, 1.5}, {85, 2} and {73, 0} give 3.5, 0, 0,
    // 0: one entry, showing 4.
    float sums[4] = {};
    for (unsigned i = 0; i < count; ++i)
        for (unsigned k = 0; k < 4; ++k)
            if (entries[i].kind == ACCOUNT_BONUS_KINDS[k].kind && std::isfinite(entries[i].value))
                sums[k] += entries[i].value;
    AddBonuses(sums[0], sums[1], sums[2], sums[3]);
}

void AccountBonusSummary::AddBonuses(float sum85, float sum73, float sum80, float sum72) {
    const float sums[4] = {sum85, sum73, sum80, sum72};
    for (unsigned k = 0; k < 4; ++k) {
        // Written as a negated test so that a NaN sum is left out too; a test for <= 0 would let
        // it through.
        if (!(sums[k] > 0))
            continue;
        // The next free code is the count itself, as codes run without gaps. A failed creation
        // leaves the count alone, so the next kind takes the same code. A second call appends
        // after the existing entries and does not merge equal kinds.
        ASSERTMSG(FrameGetChild(m_frameId, CHILD_BUFF_START + m_childCount) == 0,
                  "GetChildFrame(CHILD_BUFF_START + m_childCount) == 0");
        auto* entry = CtlInstanceCreateChild<AccountBonusEntry>(m_frameId, 0x30, CHILD_BUFF_START + m_childCount,
                                                                nullptr);
        if (!entry)
            continue;
        entry->Set(ACCOUNT_BONUS_KINDS[k].iconFile, ACCOUNT_BONUS_KINDS[k].nameText, sums[k]);
        ++m_childCount;
    }
    FrameInvalidateMeasure(m_frameId);
}

// Columns are all as wide as the widest entry, with 4 between neighbours: three entries, the
// widest 50, ask for 3 * 50 + 4 * 2 = 158. Without entries the width is 0 but the margins still
// give a height.
void AccountBonusSummary::OnMeasure(FrameMeasureRecord* record) {
    float w = 0, h = 0;
    for (uint32_t i = 0; i < m_childCount; ++i) {
        const Coord2f s = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CHILD_BUFF_START + i));
        w = std::max(w, s.x);
        h = std::max(h, s.y);
    }
    const float n = static_cast<float>(m_childCount);
    const float width = m_childCount >= 2 ? n * w + 4 * (n - 1) : (m_childCount == 1 ? w : 0);
    // The added height is the sum of OnArrange's bottom and top margins, 6 + 6 or 10 + 12, so the
    // two places must change together.
    const bool compact = FrameTestStyles(m_frameId, ACCOUNT_BONUS_STYLE_COMPACT) != 0;
    *record->nativeSize = Coord2f{width, h + (compact ? 12.0f : 22.0f)};
}

void AccountBonusSummary::OnArrange(FrameArrangeRecord* record) {
    if (!m_childCount)
        return;
    const bool compact = FrameTestStyles(m_frameId, ACCOUNT_BONUS_STYLE_COMPACT) != 0;
    // y grows upwards: the top edge is the rectangle's far one.
    const float bottom = compact ? 6.0f : 10.0f, top = record->height - (compact ? 6.0f : 12.0f);
    // The gaps are not placed separately but fall into equal columns: 158 over three entries gives
    // about 52.7 each, with the entry at its column's left edge. The early return above keeps this
    // from dividing by zero.
    const float column = record->width / static_cast<float>(m_childCount);
    for (uint32_t i = 0; i < m_childCount; ++i) {
        const uint32_t child = FrameGetChild(m_frameId, CHILD_BUFF_START + i);
        const Coord2f s = FrameGetNativeSizeOrZero(child);
        // An entry shrinks to its column and to the room between the margins; the inner maximum
        // keeps that room from going negative in a very low frame.
        const float w = std::min(s.x, column), h = std::min(s.y, std::max(0.0f, top - bottom));
        FrameSetPosSize(child, Coord2f{column * static_cast<float>(i), bottom + (top - bottom - h) / 2}, Coord2f{w, h});
    }
}

// AddBonuses calls this once, right after creating the entry, since both children are made here
// under fixed codes.
void AccountBonusEntry::Set(uint32_t iconFile, uint32_t nameText, float value) {
    m_nameText = nameText;
    auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x30, ACCOUNT_BONUS_ENTRY_CHILD_ICON, nullptr);
    if (icon)
        icon->SetImageWhole(CtlArtFileName(iconFile).chars, Coord2f{ACCOUNT_BONUS_ICON_SIDE, ACCOUNT_BONUS_ICON_SIDE});
    const uint32_t text = FrameCreate(m_frameId, 0x30, ACCOUNT_BONUS_ENTRY_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, 3);
    CtlTextSetCodedText(text,
                        TextEncodeStrWithParams(ACCOUNT_BONUS_NUMBER_TEXT, {TextParam::Number(1, AccountBonusShown(value))})
                            .words);
    FrameSetMouseInput(m_frameId, 0x100);
    FrameInvalidateMeasure(m_frameId);
}

void AccountBonusEntry::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f icon = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_ICON));
    const Coord2f text = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_TEXT));
    *record->nativeSize = Coord2f{icon.x + text.x, std::max(icon.y, text.y)};
}

void AccountBonusEntry::OnArrange(FrameArrangeRecord* record) {
    const uint32_t iconFrame = FrameGetChild(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_ICON);
    const uint32_t textFrame = FrameGetChild(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_TEXT);
    const Coord2f icon = FrameGetNativeSizeOrZero(iconFrame), text = FrameGetNativeSizeOrZero(textFrame);
    const float h = record->height;
    if (iconFrame)
        FrameSetPosSize(iconFrame, Coord2f{0, (h - icon.y) / 2}, icon);
    // What the icon leaves, its top moved in by 4.
    const float top = h - 4, th = std::min(text.y, std::max(0.0f, top));
    // With height 24 and a text 16 high, top is 20 and the text sits at y 2, where centring over
    // the full height would give 4. The width is cut to what remains beside the icon, never below
    // 0.
    if (textFrame)
        FrameSetPosSize(textFrame, Coord2f{icon.x, (top - th) / 2},
                        Coord2f{std::min(text.x, std::max(0.0f, record->width - icon.x)), th});
}

void AccountBonusEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // A nonzero value means the mouse is over the entry. On zero the tooltip is found by its child
    // code, and nothing happens if there is none.
    if (CtlMsgUnsigned(in)) {
        CtlTooltipCreateText(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_TOOLTIP,
                             CtlTooltipText{TextEncodeStr(m_nameText).words, 0});
    } else if (const uint32_t tip = FrameGetChild(m_frameId, ACCOUNT_BONUS_ENTRY_CHILD_TOOLTIP)) {
        FrameDestroy(tip);
    }
}

}  // namespace Ui
