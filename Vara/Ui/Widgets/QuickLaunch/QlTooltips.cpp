// The guild and WvW buttons' tooltips.

#include "Vara/Ui/Widgets/QuickLaunch/QlTooltips.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"

namespace Ui {

namespace {

constexpr uint32_t QL_TOOLTIP_TITLE = 0, QL_TOOLTIP_NOTE = 1;
constexpr uint32_t QL_TOOLTIP_PLACE = 0x114;  // top left; the rest below it
// The tooltips' text look: one line each, in the tooltip font.
constexpr uint32_t QL_TOOLTIP_TEXT_FLAGS = FRAME_TEXT_SINGLE_LINE;
constexpr int32_t QL_TOOLTIP_TEXT_FONT = 22;

// Makes one text child under the given code, with the look the title, note and lines share; only
// the font can differ. Returns 0 when the frame could not be created, and the look is then
// skipped.
uint32_t QlTooltipText(uint32_t parent, uint32_t child, const char16_t* coded, int32_t font = QL_TOOLTIP_TEXT_FONT) {
    const uint32_t text = FrameCreate(parent, QL_TOOLTIP_LINE_STYLE, child, CtlDialogTextProc, const_cast<char16_t*>(coded));
    if (text) {
        CtlTextSetDrawFlags(text, QL_TOOLTIP_TEXT_FLAGS);
        CtlTextSetFont(text, font);
    }
    return text;
}

}  // namespace

// Collects the description text ids of the controlled character's visible effects in one category.
// The list is cleared first, so it ends up empty, not stale, when there is no character or no buff
// manager. The entries are pointers to the ids, in the order the buff manager yields them.
void QlEffectDescriptions(uint32_t category, TArray<const uint32_t*>* out) {
    out->Clear();
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    const CombatClient::CBuffManager* buffs =
        character ? CombatClient::CombatGetBuffManager(character->GetCombatant()) : nullptr;
    if (!buffs)
        return;
    unsigned cursor = 0;
    while (const CombatClient::BuffData* buff = buffs->NextVisibleBuff(&cursor)) {
        CombatClient::BuffRecord record;
        // A buff without a record is passed over like one of another category, and one without a
        // description adds no entry, so the list can be shorter than the number of matching buffs.
        if (!CombatClient::CmbtSkillGetBuff(buff->skillDef, &record) || record.category != category)
            continue;
        if (const uint32_t* text = CombatClient::CmbtSkillGetBuffDescription(buff->skillDef))
            out->Add(text);
    }
}

// ---- the common part ----

uint32_t CQlEffectTooltip::GetLine(uint32_t index) const {
    ASSERTMSG(index < m_count, "index < m_count");
    // The index is tested again after the assertion, so an index out of range gives 0 rather than
    // some other child's frame.
    return index < m_count ? FrameGetChild(m_frameId, m_firstLine + index) : 0;
}

// With a named key binding the title is a pattern holding the text and the key; with no binding or
// an empty key name it is the text alone.
void CQlEffectTooltip::MakeTitle(uint32_t textId, int32_t binding) {
    TArray<char16_t> key, text;
    if (CtlUiGetKeyName(binding, &key) && key.Count())
        TextSetBufferStrWithParams(&text, QL_TEXT_TOOLTIP_KEY,
                                   {TextParam::Coded(13, TextEncodeStr(textId)), TextParam::Coded(14, TextCoded(key.begin()))});
    else
        TextSetBufferStr(&text, textId);
    // The old title goes first because the new one takes the same child code.
    FrameDestroyIfValid(FrameGetChild(m_frameId, QL_TOOLTIP_TITLE));
    QlTooltipText(m_frameId, QL_TOOLTIP_TITLE, text.begin());
}

void CQlEffectTooltip::MakeLines(uint32_t category) {
    // Uses the old m_count, so it must run before the count is replaced below; otherwise, when the
    // list shrinks from 3 lines to 1, two old lines would stay behind.
    for (uint32_t i = 0; i < m_count; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, m_firstLine + i));
    TArray<const uint32_t*> descriptions;
    QlEffectDescriptions(category, &descriptions);
    m_count = descriptions.Count();
    for (uint32_t i = 0; i < m_count; ++i) {
        TArray<char16_t> text;
        const TextCoded coded = ContentTextEncode(descriptions[i]);
        // The + 1 brings the terminator along, as the text is handed on as a bare pointer without
        // a length.
        text.Append(coded.words, StrLen(coded.words) + 1);
        QlTooltipText(m_frameId, m_firstLine + i, text.begin());
    }
    FrameInvalidateMeasure(m_frameId);
}

void CQlEffectTooltip::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f max{record->maxWidth, record->maxHeight};
    const Coord2f title = FrameMeasureOrZero(FrameGetChild(m_frameId, QL_TOOLTIP_TITLE), max);
    Coord2f size = title;
    // Child code 1 is a note only when the lines start above it. When they start at 1, that child
    // is the first line and must not be measured as a note too.
    if (const uint32_t note = m_firstLine > QL_TOOLTIP_NOTE ? FrameGetChild(m_frameId, QL_TOOLTIP_NOTE) : 0) {
        const Coord2f beside = FrameMeasureOrZero(note, max);
        size.x += QL_TOOLTIP_GAP + beside.x;
        size.y = std::max(size.y, beside.y);
    }
    // The gap parts the heading from the lines, so it is added once and only when there are lines.
    // Example with gap g: a title of 100 x 20, a note of 60 x 18 and two lines of 150 x 16 give a
    // width of 160 + g and a height of 20 + g + 32.
    if (m_count)
        size.y += QL_TOOLTIP_GAP;
    for (uint32_t i = 0; i < m_count; ++i) {
        const Coord2f line = FrameMeasureOrZero(FrameGetChild(m_frameId, m_firstLine + i), max);
        size.x = std::max(size.x, line.x);
        size.y += line.y;
    }
    *record->nativeSize = size;
}

void CQlEffectTooltip::OnArrange(FrameArrangeRecord* record) {
    Rect2f rest = record->content;
    const uint32_t title = FrameGetChild(m_frameId, QL_TOOLTIP_TITLE);
    // Kept before the title takes its row from rest, so that the note can be placed in that same
    // row.
    const Rect2f top = rest;
    if (title)
        FrameSetMargins(title, QL_TOOLTIP_PLACE, &rest, nullptr);
    if (const uint32_t note = m_firstLine > QL_TOOLTIP_NOTE ? FrameGetChild(m_frameId, QL_TOOLTIP_NOTE) : 0) {
        // Beside the title, top-aligned with it.
        Rect2f beside = top;
        // Moves the left edge past the title and the gap. The title's native size is used here,
        // the same width OnMeasure reckons with.
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &beside, FrameGetNativeSizeOrZero(title).x + QL_TOOLTIP_GAP);
        FrameSetMargins(note, QL_TOOLTIP_PLACE, &beside, nullptr);
        // The lines go below the lower of the two (the top edge is y1).
        rest.y1 = std::min(rest.y1, beside.y1);
    }
    // Mirrors the gap added in OnMeasure; the two must stay in step or the lines will not fit the
    // measured height.
    if (m_count)
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &rest, QL_TOOLTIP_GAP);
    for (uint32_t i = 0; i < m_count; ++i)
        if (const uint32_t line = FrameGetChild(m_frameId, m_firstLine + i))
            FrameSetMargins(line, QL_TOOLTIP_PLACE, &rest, nullptr);
}

// ---- guild ----

void CQlGuildTooltip::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    MakeLines(CombatClient::CMBT_BUFF_CATEGORY_GUILD);
    MakeTitle(QL_TEXT_GUILD, QL_BIND_GUILD);
}

// ---- WvW ----

void CQlWvwTooltip::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    Set(QlWvwTooltipParam{});
}

// Rebuilds the whole tooltip from the parameter, so nothing of an earlier state remains. The title
// has to be made before the level text is added: starting from a fresh title keeps repeated calls
// from adding the level twice.
void CQlWvwTooltip::Set(const QlWvwTooltipParam& param) {
    MakeLines(CombatClient::CMBT_BUFF_CATEGORY_WVW);
    MakeTitle(QL_TEXT_WVW, QL_BIND_WVW);
    if (param.disabled) {
        // The level it opens at, after the title.
        TArray<char16_t> title;
        CtlTextGetCodedText(FrameGetChild(m_frameId, 0), &title);
        const TextCoded text =
            TextAppendStrWithParams(TextCoded(title.begin()), QL_TEXT_NEEDS_LEVEL,
                                    {TextParam::Number(1, ConstCharLevelRestrictionLevel(QL_RESTRICTION_WVW))});
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), text.words);
    }
    // The note is removed and m_pendingMap zeroed in each case; they come back only for an enabled
    // button with a pending map, so the field is non-zero only when a note was asked for.
    FrameDestroyIfValid(FrameGetChild(m_frameId, QL_TOOLTIP_NOTE));
    m_pendingMap = 0;
    if (!param.disabled && param.pendingMap) {
        QlTooltipText(m_frameId, QL_TOOLTIP_NOTE, TextEncodeStr(QL_TEXT_WVW_PENDING_MAP).words, QL_TOOLTIP_PENDING_FONT);
        m_pendingMap = param.pendingMap;
    }
    // The title and the note changed after MakeLines asked for its measure, and both count towards
    // the size.
    FrameInvalidateMeasure(m_frameId);
}

void CQlWvwTooltip::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    // Lets the tooltip be updated while it exists; the message without a parameter is ignored.
    if (hdr->msgId == QL_WVW_TOOLTIP_MSG_SET && in)
        Set(*static_cast<const QlWvwTooltipParam*>(in));
}

void QlGuildTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlGuildTooltip>::Proc(hdr, in, out); }
void QlWvwTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlWvwTooltip>::Proc(hdr, in, out); }

}  // namespace Ui
